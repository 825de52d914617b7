// The arguments of a unit command, read as the Max binding reads its atoms: an integer where a
// voice number or a flag is read (a float truncated toward zero, saturating; NaN reads 0), a
// 64-bit float where a value is read. A number may come with the OSC type tag i, h, f or d, or
// as a string holding a decimal number (sclang sends its Floats as 32-bit, so the class file
// sends them as text with 17 digits). Anything else reads 0, as a symbol does in Max.
//
// The message is untrusted bytes: every read is checked against its end, whatever the type tags
// claim, and an unknown tag ends the list, since its size is unknown. Host-free, so that a test
// can hand it exact-size buffers.
#pragma once

#include "bounce_types.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

enum class atom_kind : unsigned char { integer, real, other };

struct cmd_atom {
    atom_kind kind;
    t_int integer;
    t_double real;
};

// "dc" reads at most ten atoms (one per voice), the others at most three; further atoms are only
// counted.
constexpr int kMaxCmdAtoms = 10;

struct cmd_args {
    int count;
    cmd_atom atoms[kMaxCmdAtoms];
};

namespace command_args_detail {

inline std::uint32_t big_endian_32(const char *p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
}

inline std::uint64_t big_endian_64(const char *p) {
    return (static_cast<std::uint64_t>(big_endian_32(p)) << 32) | big_endian_32(p + 4);
}

template <class From> t_int saturate(From v) {
    if (v >= static_cast<From>(std::numeric_limits<t_int>::max()))
        return std::numeric_limits<t_int>::max();
    if (v <= static_cast<From>(std::numeric_limits<t_int>::min()))
        return std::numeric_limits<t_int>::min();
    return static_cast<t_int>(v);
}

// A decimal number filling the whole string; anything else is no number.
inline cmd_atom parse_decimal(const char *text, std::size_t length) {
    t_double v = 0.0;
    const auto [at, ec] = std::from_chars(text, text + length, v);
    if (length == 0 || ec != std::errc() || at != text + length) return {atom_kind::other, 0, 0.0};
    return {atom_kind::real, 0, v};
}

} // namespace command_args_detail

// The atoms of tags (the type tags left, NUL-terminated) over the data from pos to end.
inline cmd_args read_command_args(const char *tags, const char *pos, const char *end) {
    using namespace command_args_detail;
    cmd_args a{};
    if (!tags || !pos || !end || end < pos) return a;
    for (const char *tag = tags; *tag; ++tag) {
        const std::uint64_t left = static_cast<std::uint64_t>(end - pos);
        std::uint64_t size = 0;
        switch (*tag) {
        case 'i':
        case 'f':
        case 'c':
        case 'r':
        case 'm':
            size = 4;
            break;
        case 'h':
        case 'd':
        case 't':
            size = 8;
            break;
        case 's':
        case 'S': {
            const void *nul = std::memchr(pos, 0, static_cast<std::size_t>(left));
            if (!nul) return a;
            // The string, its NUL and the padding to four bytes.
            size = (static_cast<std::uint64_t>(static_cast<const char *>(nul) - pos) + 4) & ~3ull;
            break;
        }
        case 'b':
            if (left < 4) return a;
            size = 4 + ((static_cast<std::uint64_t>(big_endian_32(pos)) + 3) & ~3ull);
            break;
        case 'T':
        case 'F':
        case 'N':
        case 'I':
            break;
        default:
            return a;
        }
        if (size > left) return a;
        cmd_atom atom{atom_kind::other, 0, 0.0};
        switch (*tag) {
        case 'i':
            atom = {atom_kind::integer, static_cast<std::int32_t>(big_endian_32(pos)), 0.0};
            break;
        case 'h':
            atom = {atom_kind::integer, saturate(static_cast<std::int64_t>(big_endian_64(pos))),
                    0.0};
            break;
        case 'f':
            atom = {atom_kind::real, 0,
                    static_cast<t_double>(std::bit_cast<float>(big_endian_32(pos)))};
            break;
        case 'd':
            atom = {atom_kind::real, 0, std::bit_cast<t_double>(big_endian_64(pos))};
            break;
        case 's':
        case 'S':
            atom = parse_decimal(pos, std::strlen(pos));
            break;
        default:
            break;
        }
        pos += size;
        if (a.count < kMaxCmdAtoms) a.atoms[a.count] = atom;
        ++a.count;
    }
    return a;
}

// Atom i as an integer; a missing atom reads 0.
inline t_int int_arg(const cmd_args &a, int i) {
    if (i < 0 || i >= a.count || i >= kMaxCmdAtoms) return 0;
    const cmd_atom &atom = a.atoms[i];
    if (atom.kind == atom_kind::integer) return atom.integer;
    if (atom.kind == atom_kind::real && atom.real == atom.real)
        return command_args_detail::saturate(atom.real);
    return 0;
}

// Atom i as a 64-bit float; a missing atom leaves `fallback`.
inline t_double float_arg(const cmd_args &a, int i, t_double fallback) {
    if (i < 0 || i >= a.count || i >= kMaxCmdAtoms) return fallback;
    const cmd_atom &atom = a.atoms[i];
    if (atom.kind == atom_kind::integer) return static_cast<t_double>(atom.integer);
    if (atom.kind == atom_kind::real) return atom.real;
    return 0.0;
}
