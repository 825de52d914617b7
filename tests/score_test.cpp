// The score parser of bounce-render: tokens to atoms, directives to records, faults to lines.
#include "score.h"

#include "from_chars_fallback.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

using render::atom_kind;
using render::event_kind;

// Uses EXPECT because a GoogleTest ASSERT cannot return from a function with a result. After a
// failed parse the caller goes on with whatever s holds, so callers assert sizes before indexing.
render::score parse_ok(const std::string &text) {
    render::score s;
    render::score_error e;
    EXPECT_TRUE(render::parse_score(text, &s, &e)) << "line " << e.line << ": " << e.message;
    return s;
}

// A token is a number only if the whole of it reads as one; otherwise it is a symbol, as 1.5x, 1e
// and 0x10 show. Digits with at most one sign make an integer, so 007 is 7, while a decimal point,
// an exponent or inf makes a real: 5. is real, 5 is not.
TEST(ScoreAtoms, ClassifiesEveryToken) {
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        const char *token;
        atom_kind kind;
        double value; // integer or real value
    } cases[] = {
        {"5", atom_kind::integer, 5},      {"-5", atom_kind::integer, -5},
        {"+7", atom_kind::integer, 7},     {"007", atom_kind::integer, 7},
        {"-0", atom_kind::integer, 0},     {"1.5", atom_kind::real, 1.5},
        {"-0.25", atom_kind::real, -0.25}, {"1e3", atom_kind::real, 1000},
        {".5", atom_kind::real, 0.5},      {"5.", atom_kind::real, 5},
        {"+2.5", atom_kind::real, 2.5},    {"inf", atom_kind::real, inf},
        {"-inf", atom_kind::real, -inf},   {"4.9e-324", atom_kind::real, 4.9e-324},
        {"foo", atom_kind::symbol, 0},     {"1e", atom_kind::symbol, 0},
        {"1.5x", atom_kind::symbol, 0},    {"0x10", atom_kind::symbol, 0},
        {"-", atom_kind::symbol, 0},       {"+-5", atom_kind::symbol, 0},
        {"5-", atom_kind::symbol, 0},      {"tovi.bounce~", atom_kind::symbol, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.token);
        render::score_atom a;
        std::string fault;
        ASSERT_TRUE(render::parse_atom(c.token, &a, &fault)) << fault;
        EXPECT_EQ(a.kind, c.kind);
        if (c.kind == atom_kind::integer) {
            EXPECT_EQ(a.integer, static_cast<t_atom_long>(c.value));
        } else if (c.kind == atom_kind::real) {
            EXPECT_EQ(a.real, c.value);
        } else {
            EXPECT_EQ(a.symbol, c.token);
        }
    }
    // NaN stands apart from the table because it never equals itself, so the EXPECT_EQ on values
    // would fail.
    render::score_atom nan;
    std::string fault;
    ASSERT_TRUE(render::parse_atom("nan", &nan, &fault));
    EXPECT_EQ(nan.kind, atom_kind::real);
    EXPECT_TRUE(std::isnan(nan.real));
}

TEST(ScoreAtoms, RefusesNumbersBeyondTheirRange) {
    // These have the form of numbers, so they must be refused, not passed on as symbols. Twenty
    // nines exceed even a 64-bit integer, whose largest value is about 9.2e18, and 1e999 exceeds
    // the largest double, about 1.8e308.
    for (const char *token : {"99999999999999999999", "-99999999999999999999", "1e999", "-1e999"}) {
        render::score_atom a;
        std::string fault;
        EXPECT_FALSE(render::parse_atom(token, &a, &fault)) << token;
        EXPECT_NE(fault.find("out of range"), std::string::npos) << fault;
    }
}

// The reader of doubles for a standard library without a floating-point from_chars (the
// WebAssembly build's) must accept, refuse and round exactly as from_chars does.
TEST(ScoreNumbers, FallbackReadsDoublesAsFromCharsDoes) {
    // No expected values are listed, since std::from_chars supplies them. Several tokens sit on
    // rounding edges: 9007199254740993 is 2^53 + 1, a tie that goes to the even 9007199254740992,
    // and 2.4e-324 lies just below half the smallest subnormal, 2.5e-324 just above.
    const char *tokens[] = {
        "5",
        "-5",
        "0",
        "-0",
        "1.5",
        ".5",
        "5.",
        "-.25",
        "1e3",
        "1E-3",
        "1e",
        "1e+",
        "e5",
        ".",
        "",
        "-",
        "+1",
        "++1",
        "-+1",
        " 1",
        "1 ",
        "1.5x",
        "1_0",
        "0x10",
        "-0x1p3",
        "0X",
        "inf",
        "-inf",
        "INF",
        "Infinity",
        "infinit",
        "nan",
        "-nan",
        "NaN",
        "nan(123)",
        "nan(",
        "1e999",
        "-1e999",
        "1e-400",
        "-1e-400",
        "4.9e-324",
        "2.4e-324",
        "2.5e-324",
        "0e999999",
        "0.0000e-999",
        "2.2250738585072011e-308",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "0.1",
        "0.30000000000000004",
        "123456789012345678901234567890",
        "9007199254740993",
        "1.00000000000000011102230246251565404236316680908203125",
    };
    for (const char *token : tokens) {
        SCOPED_TRACE(std::string("\"") + token + "\"");
        const char *end = token + std::strlen(token);
        // Both results start from the same 7.0, because from_chars leaves its output untouched on
        // failure. A fallback that wrote 0 when refusing a token would show up in the bit
        // comparison.
        double want = 7.0, got = 7.0;
        const std::from_chars_result a = std::from_chars(token, end, want);
        const std::from_chars_result b = render::from_chars_double(token, end, got);
        EXPECT_EQ(b.ec, a.ec);
        // Where reading stops counts too: for 1.5x the number ends after three characters, and the
        // caller needs that position to see that text is left over.
        EXPECT_EQ(b.ptr - token, a.ptr - token);
        // Comparing bits tells -0 from 0 and lets two NaNs compare equal, neither of which == on
        // doubles would do.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want));
    }
}

// Integer atoms have the width of the build's t_atom_long: a 32-bit build refuses what a 64-bit
// one takes, and says so.
TEST(ScoreAtoms, IntegersBeyond32BitsDependOnTheBuild) {
    const bool wide = sizeof(t_atom_long) == 8;
    // The first two lie one step outside the 32-bit range at either end; the third is the largest
    // 64-bit integer.
    for (const char *token : {"2147483648", "-2147483649", "9223372036854775807"}) {
        SCOPED_TRACE(token);
        render::score_atom a;
        std::string fault;
        EXPECT_EQ(render::parse_atom(token, &a, &fault), wide) << fault;
        if (wide) {
            EXPECT_EQ(a.kind, atom_kind::integer);
            // Turning the integer back into text shows that no digit was lost to truncation.
            EXPECT_EQ(std::to_string(a.integer), token);
        } else {
            EXPECT_NE(fault.find("a 32-bit build takes -2^31 to 2^31-1; a 64-bit build takes"),
                      std::string::npos)
                << fault;
        }
    }
}

TEST(Score, TakesDefaultsAndSetupDirectives) {
    render::score d = parse_ok("new\n");
    EXPECT_EQ(d.new_line, 1);
    EXPECT_TRUE(d.args.empty());
    EXPECT_EQ(d.sample_rate, 44100);
    EXPECT_EQ(d.vector_size, 64);
    // An absent frames directive is distinct from frames 0, which the second score below sets and
    // reads back as 0.
    EXPECT_FALSE(d.frames);

    render::score s = parse_ok("# a score\n"
                               "\n"
                               "  new 1\t2.5 saw   # trailing comment\r\n"
                               "sr 48000.5\n"
                               "vs 1\n"
                               "frames 0\n"
                               "connect 0 1\n"
                               "connect 2 0\n");
    EXPECT_EQ(s.new_line, 3);
    ASSERT_EQ(s.args.size(), 3u);
    EXPECT_EQ(s.args[0].integer, 1);
    EXPECT_EQ(s.args[1].real, 2.5);
    EXPECT_EQ(s.args[2].symbol, "saw");
    EXPECT_EQ(s.sample_rate, 48000.5);
    EXPECT_EQ(s.vector_size, 1);
    EXPECT_EQ(s.frames, 0);
    ASSERT_EQ(s.connections.size(), 2u);
    EXPECT_EQ(s.connections[0].line, 7);
    EXPECT_EQ(s.connections[0].inlet, 0);
    EXPECT_EQ(s.connections[0].channel, 1);
    EXPECT_EQ(s.connections[1].inlet, 2);
}

TEST(Score, ReadsTimedEventsInTheOrderWritten) {
    render::score s = parse_ok("new\n"
                               "@10 -1 foo a 1.5\n"
                               "@0 0 float 3\n"
                               "@5 connect 1 0\n"
                               "@6 disconnect 1\n"
                               "@7 sr 96000\n"
                               "@8 dsp\n"
                               "@9 2147483647 bang\n"
                               "@9 -2147483648 fmax 2\n");
    // Events keep the order of the text, so frame 10 comes before frame 0. Kinds without an inlet
    // or selector are expected to hold 0 and an empty string. The last inlet is written
    // -2147483647 - 1 because 2147483648 does not fit an int, even with a minus in front.
    struct {
        int line;
        std::int64_t frame;
        event_kind kind;
        t_host_long inlet;
        const char *selector;
        std::size_t atoms;
    } expected[] = {
        {2, 10, event_kind::message, -1, "foo", 2},
        {3, 0, event_kind::message, 0, "float", 1},
        {4, 5, event_kind::connect, 1, "", 0},
        {5, 6, event_kind::disconnect, 1, "", 0},
        {6, 7, event_kind::sample_rate, 0, "", 0},
        {7, 8, event_kind::dsp, 0, "", 0},
        {8, 9, event_kind::message, 2147483647, "bang", 0},
        {9, 9, event_kind::message, -2147483647 - 1, "fmax", 1},
    };
    ASSERT_EQ(s.events.size(), std::size(expected));
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        SCOPED_TRACE(i);
        const auto &e = s.events[i];
        EXPECT_EQ(e.line, expected[i].line);
        EXPECT_EQ(e.frame, expected[i].frame);
        EXPECT_EQ(e.kind, expected[i].kind);
        EXPECT_EQ(e.inlet, expected[i].inlet);
        EXPECT_EQ(e.selector, expected[i].selector);
        EXPECT_EQ(e.atoms.size(), expected[i].atoms);
    }
    EXPECT_EQ(s.events[0].atoms[0].symbol, "a");
    EXPECT_EQ(s.events[0].atoms[1].real, 1.5);
    // Channel and rate belong to one kind of event each, so they are checked here and not in the
    // table.
    EXPECT_EQ(s.events[2].channel, 0);
    EXPECT_EQ(s.events[4].rate, 96000);
}

TEST(Score, NamesTheLineAndTheFault) {
    struct {
        const char *text;
        int line;
        const char *message; // a part of it
    } cases[] = {
        {"new\nfoo 1", 2, "unknown directive \"foo\""},
        {"new\nsr abc", 2, "malformed sample rate"},
        {"new\nsr 0", 2, "sample rate must be"},
        {"new\nsr -44100", 2, "sample rate must be"},
        {"new\nsr inf", 2, "sample rate must be"},
        {"new\nsr nan", 2, "sample rate must be"},
        {"new\nsr", 2, "expected sr HZ"},
        {"new\nsr 1\nsr 2", 3, "sr given twice"},
        {"new\nvs 0", 2, "vector size must be 1 to 4096"},
        {"new\nvs 4097", 2, "vector size must be 1 to 4096"},
        {"new\nvs 1.5", 2, "malformed vector size"},
        {"new\nframes -1", 2, "negative frame count"},
        {"new\nframes 10 20", 2, "expected frames N"},
        {"new\nconnect 0", 2, "expected connect K C"},
        {"new\nconnect 0 -1", 2, "negative channel"},
        {"new\nconnect -1 0", 2, "negative signal inlet"},
        {"new\nconnect 0 x", 2, "malformed channel"},
        {"new\n@-1 0 float 1", 2, "negative frame"},
        {"new\n@x 0 float 1", 2, "malformed frame number"},
        {"new\n@1.5 0 float 1", 2, "malformed frame number"},
        {"new\n@ 0 float 1", 2, "malformed frame number"},
        {"new\n@99999999999999999999 0 float", 2, "frame out of range"},
        {"new\n@0", 2, "expected an event after @0"},
        {"new\n@0 0", 2, "expected @F K SELECTOR"},
        {"new\n@0 a float", 2, "malformed inlet"},
        {"new\n@0 2147483648 float 1", 2, "inlet out of the 32-bit range"},
        {"new\n@0 -2147483649 float 1", 2, "inlet out of the 32-bit range"},
        {"new\n@0 0 float 99999999999999999999", 2, "integer out of range"},
        {"new\n@0 connect 1", 2, "expected @F connect K C"},
        {"new\n@0 disconnect", 2, "expected @F disconnect K"},
        {"new\n@0 sr 0", 2, "sample rate must be"},
        {"new\n@0 dsp now", 2, "expected @F dsp"},
        {"new 1e999", 1, "number out of range"},
        {"new\n\nnew", 3, "new given twice (first on line 1)"},
        {"@0 0 bang\nnew", 2, "new after an @ line"},
        {"sr 48000\n", 0, "no new directive"},
        {"", 0, "no new directive"},
        {"\xEF\xBB\xBF", 0, "no new directive"},
        {"new\n\xEF\xBB\xBF"
         "frames 1",
         2,
         "unknown directive \"\xEF\xBB\xBF"
         "frames\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        render::score s;
        render::score_error e;
        // Stops at the first text wrongly accepted, since the line and message would then mean
        // nothing.
        ASSERT_FALSE(render::parse_score(c.text, &s, &e));
        EXPECT_EQ(e.line, c.line);
        EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
    }
}

// A UTF-8 byte-order mark, as some Windows editors save, is no part of the first directive.
TEST(Score, SkipsAByteOrderMark) {
    render::score s = parse_ok("\xEF\xBB\xBFnew 3\r\nframes 7\r\n");
    EXPECT_EQ(s.new_line, 1);
    ASSERT_EQ(s.args.size(), 1u);
    EXPECT_EQ(s.args[0].integer, 3);
    EXPECT_EQ(s.frames, 7);
}

// A line may be as long as kMaxLineBytes, not longer: the parser's memory stays in proportion.
TEST(Score, BoundsTheLengthOfALine) {
    // Builds an event line of exactly the limit. The start has 9 characters and each atom adds 2,
    // so with an even limit such as 65536 the loop ends one byte short, and resize fills that byte
    // with b.
    std::string longest = "@0 0 list";
    while (longest.size() + 2 <= render::kMaxLineBytes)
        longest += " a";
    longest.resize(render::kMaxLineBytes, 'b'); // the last atom may be "ab"
    // The line ending does not count towards the limit, or this line would already be refused.
    parse_ok("new 1\n" + longest + "\n");

    render::score s;
    render::score_error e;
    // One more byte on the same line crosses the limit, so the two calls together pin it down
    // exactly.
    ASSERT_FALSE(render::parse_score("new 1\n" + longest + "a\n", &s, &e));
    EXPECT_EQ(e.line, 2);
    EXPECT_EQ(e.message, "line longer than 64 KiB");
}

} // namespace
