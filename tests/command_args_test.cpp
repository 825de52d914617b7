// The SuperCollider unit's reader of command arguments (sc/command_args.h), on messages built
// byte by byte in buffers of exactly their size, so that a read past the end is a sanitizer
// fault, not a lucky one.
#include "command_args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<char>;

// Writes the highest byte first, the byte order of OSC, whatever the order of the machine.
bytes be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The high word goes first, so the eight bytes are big-endian as a whole.
bytes be64(std::uint64_t v) {
    bytes hi = be32(static_cast<std::uint32_t>(v >> 32)), lo = be32(static_cast<std::uint32_t>(v));
    hi.insert(hi.end(), lo.begin(), lo.end());
    return hi;
}

bytes f32(float f) {
    std::uint32_t u;
    // Copies the bit pattern; a pointer cast would break the aliasing rules.
    std::memcpy(&u, &f, 4);
    return be32(u);
}

bytes f64(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return be64(u);
}

// An OSC string: its characters, a NUL and padding to four bytes.
bytes str(const std::string &s) {
    bytes b(s.begin(), s.end());
    b.push_back('\0');
    // The NUL is always there, and padding follows only if needed: "abc" takes 4 bytes, "1234"
    // takes 8.
    while (b.size() % 4)
        b.push_back('\0');
    return b;
}

// Adds neither NUL nor padding, for blob contents and for strings that lack their end.
bytes raw(const std::string &s) {
    return bytes(s.begin(), s.end());
}

bytes zeros(std::size_t n) {
    return bytes(n, '\0');
}

bytes cat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct expect_atom {
    atom_kind kind;
    t_int integer;
    double real; // compared bit for bit; NaN matches NaN
};

// The count is what the reader must report; atoms may list fewer entries, and only those listed
// are compared.
struct reader_case {
    const char *name;
    std::string tags;
    bytes data;
    int count;
    std::vector<expect_atom> atoms; // the first ones read
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr auto I = atom_kind::integer;
constexpr auto R = atom_kind::real;
constexpr auto O = atom_kind::other;

// A blob is a size, its bytes and padding: 5 bytes take 3 of padding, so the integer behind it
// starts at offset 12. Tags without data still count as atoms. Data cut short, an unknown tag or a
// bracket ends the reading, and the atoms before it stay valid. "1e400" is out of range and "3 "
// has a character left over, so neither is a number.
std::vector<reader_case> reader_cases() {
    return {
        {"nothing", "", {}, 0, {}},
        {"every number type",
         "ifdh",
         cat({be32(0xfffffffeu), f32(0.5f), f64(0.9), be64(0xfffffffffffffffbull)}),
         4,
         {{I, -2, 0}, {R, 0, 0.5}, {R, 0, 0.9}, {I, -5, 0}}},
        {"decimal strings at full width",
         "ssss",
         cat({str("0.90000000000000002"), str("-inf"), str("nan"), str("1e-310")}),
         4,
         {{R, 0, 0.9}, {R, 0, -kInf}, {R, 0, kNaN}, {R, 0, 1e-310}}},
        {"strings that are no number",
         "SSss",
         cat({str("abc"), str(""), str("1e400"), str("3 ")}),
         4,
         {{O, 0, 0}, {O, 0, 0}, {O, 0, 0}, {O, 0, 0}}},
        {"a blob, then an integer",
         "bi",
         cat({be32(5), raw("abcde"), zeros(3), be32(7)}),
         2,
         {{O, 0, 0}, {I, 7, 0}}},
        {"tags without data",
         "TFNIi",
         be32(3),
         5,
         {{O, 0, 0}, {O, 0, 0}, {O, 0, 0}, {O, 0, 0}, {I, 3, 0}}},
        {"other four- and eight-byte types",
         "crmt",
         cat({be32(1), be32(2), be32(3), be64(4)}),
         4,
         {{O, 0, 0}, {O, 0, 0}, {O, 0, 0}, {O, 0, 0}}},
        {"a double cut short", "id", cat({be32(1), zeros(4)}), 1, {{I, 1, 0}}},
        {"an integer cut short", "i", zeros(2), 0, {}},
        {"more tags than data", "iii", be32(9), 1, {{I, 9, 0}}},
        {"a string without its end", "s", raw("1234"), 0, {}},
        {"a blob longer than the message", "b", cat({be32(0x7fffffffu), raw("ab")}), 0, {}},
        {"a blob of a negative size", "b", cat({be32(0xffffffffu), raw("abcd")}), 0, {}},
        {"a blob header cut short", "b", zeros(2), 0, {}},
        {"an unknown tag ends the list", "iqi", cat({be32(1), be32(2), be32(3)}), 1, {{I, 1, 0}}},
        {"an array bracket ends the list", "i[i]", cat({be32(1), be32(2)}), 1, {{I, 1, 0}}},
        {"64-bit integers at the limits",
         "hh",
         cat({be64(0x8000000000000000ull), be64(0x7fffffffffffffffull)}),
         2,
         {{I, std::numeric_limits<t_int>::min(), 0}, {I, std::numeric_limits<t_int>::max(), 0}}},
    };
}

// Any NaN matches any other, whatever its bits. Everything else is compared by bits, so 0.0 and
// -0.0 differ.
bool same_bits(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CommandArgs, ReadsEveryTypeAndStopsAtTheEnd) {
    for (const reader_case &c : reader_cases()) {
        SCOPED_TRACE(c.name);
        // Exact-size copies: a read past either end is out of bounds.
        std::vector<char> tags(c.tags.begin(), c.tags.end());
        // The reader is given no length for the tags, so the NUL has to mark their end.
        tags.push_back('\0');
        std::vector<char> data(c.data);
        // The data pointer of an empty vector may be null. The address of the closing NUL of the
        // tags gives an empty range that is not null.
        const char *begin = data.empty() ? tags.data() + tags.size() - 1 : data.data();
        const cmd_args a = read_command_args(tags.data(), begin, begin + data.size());
        EXPECT_EQ(a.count, c.count);
        for (std::size_t k = 0; k < c.atoms.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(a.atoms[k].kind, c.atoms[k].kind);
            // Only the field that belongs to the kind is compared; the other one is left open.
            if (c.atoms[k].kind == I) {
                EXPECT_EQ(a.atoms[k].integer, c.atoms[k].integer);
            }
            if (c.atoms[k].kind == R) {
                EXPECT_TRUE(same_bits(a.atoms[k].real, c.atoms[k].real))
                    << a.atoms[k].real << " against " << c.atoms[k].real;
            }
        }
    }
}

TEST(CommandArgs, CountsAtomsBeyondTheOnesItKeeps) {
    // Five more than the reader keeps, to separate the count of atoms from the number stored.
    const int n = kMaxCmdAtoms + 5;
    std::vector<char> tags(n, 'i');
    tags.push_back('\0');
    bytes data;
    for (int k = 0; k < n; ++k) {
        // Values start at 1 because int_arg returns 0 for a missing atom, and a lost first atom
        // would otherwise go unnoticed.
        const bytes v = be32(static_cast<std::uint32_t>(k + 1));
        data.insert(data.end(), v.begin(), v.end());
    }
    const cmd_args a = read_command_args(tags.data(), data.data(), data.data() + data.size());
    EXPECT_EQ(a.count, n);
    for (int k = 0; k < kMaxCmdAtoms; ++k)
        EXPECT_EQ(int_arg(a, k), k + 1);
    // This index is below the count but was not stored, so it must read as missing: 0, or the
    // caller's fallback.
    EXPECT_EQ(int_arg(a, kMaxCmdAtoms), 0);
    EXPECT_EQ(float_arg(a, kMaxCmdAtoms, -1.0), -1.0);
}

TEST(CommandArgs, ReadsAtomsAsTheMaxBindingDoes) {
    // Filled by hand, without the reader, so the conversions are tested by themselves.
    cmd_args a{};
    a.count = 8;
    a.atoms[0] = {R, 0, 2.9};
    a.atoms[1] = {R, 0, -2.9};
    a.atoms[2] = {R, 0, kNaN};
    a.atoms[3] = {R, 0, 1e300};
    a.atoms[4] = {R, 0, -kInf};
    a.atoms[5] = {I, -7, 0};
    a.atoms[6] = {O, 0, 0};
    a.atoms[7] = {R, 0, -0.0};
    // Reals are truncated toward zero, so -2.9 gives -2. NaN gives 0, and values out of range stop
    // at the limits of t_int; a plain cast would be undefined for these.
    const t_int expect_int[] = {
        2, -2, 0, std::numeric_limits<t_int>::max(), std::numeric_limits<t_int>::min(), -7, 0, 0};
    // The atom that is no number reads as 0.0, not as the fallback of 5.0: the fallback is for
    // missing atoms only.
    const double expect_real[] = {2.9, -2.9, kNaN, 1e300, -kInf, -7.0, 0.0, -0.0};
    for (int k = 0; k < a.count; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(int_arg(a, k), expect_int[k]);
        EXPECT_TRUE(same_bits(float_arg(a, k, 5.0), expect_real[k]));
    }
    // Missing atoms: 0 as an integer, the caller's fallback as a float.
    EXPECT_EQ(int_arg(a, 8), 0);
    // A negative index counts as missing too, and must not reach the array.
    EXPECT_EQ(int_arg(a, -1), 0);
    EXPECT_EQ(float_arg(a, 8, 5.0), 5.0);
}

TEST(CommandArgs, RefusesAbsentBuffers) {
    // Tag and data form a valid message of one integer, so a count of 0 below can come only from
    // the bad pointers.
    const char tags[] = "i";
    const char data[4] = {0, 0, 0, 1};
    EXPECT_EQ(read_command_args(nullptr, data, data + 4).count, 0);
    EXPECT_EQ(read_command_args(tags, nullptr, nullptr).count, 0);
    // An end that lies before the beginning is treated like an absent buffer.
    EXPECT_EQ(read_command_args(tags, data + 4, data).count, 0);
}

} // namespace
