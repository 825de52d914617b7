// Bad input on every path into the plug-in, as one table: non-finite, huge, subnormal, zero and
// negative values on every inlet (float and signal), message and creation argument, and messages
// with too few, too many or symbol arguments. None may crash; once the inputs are ordinary again,
// every ball must be inside its range and every output sample finite.
#include "plugin_harness.h"

#include <cstdint>
#include <functional>
#include <limits>

namespace robustness {
namespace {

using standin::make_float;
using standin::make_long;
using standin::make_sym;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int kVoices = 3;
constexpr int kBlock = 32;

struct bad_value {
    const char *name;
    t_atom atom;
    double as_double; // the value a signal carries
    bool moderate;    // finite and small: the output must stay finite even while it is applied
};

std::vector<bad_value> bad_values() {
    std::vector<bad_value> v;
    auto f = [&](const char *name, double d, bool moderate) {
        v.push_back({name, make_float(d), d, moderate});
    };
    f("NaN", nan, false);
    f("+inf", inf, false);
    f("-inf", -inf, false);
    f("+1e308", 1e308, false);
    f("-1e308", -1e308, false);
    f("+1e-310", 1e-310, true);
    f("-1e-310", -1e-310, true);
    f("0", 0.0, true);
    f("-0", -0.0, true);
    f("-1", -1.0, true);
    v.push_back({"long min", make_long(INTPTR_MIN), static_cast<double>(INTPTR_MIN), false});
    v.push_back({"long max", make_long(INTPTR_MAX), static_cast<double>(INTPTR_MAX), false});
    v.push_back({"long -1", make_long(-1), -1.0, true});
    v.push_back({"symbol", make_sym("nowt"), 0.0, true});
    return v;
}

// The ordinary messages a case's instance starts with; a case that spoils one sends it again to
// restore it.
const std::vector<std::pair<const char *, std::vector<t_atom>>> &ordinary_messages() {
    static const std::vector<std::pair<const char *, std::vector<t_atom>>> m = {
        {"dc", {make_long(1), make_long(1), make_long(1)}},
        {"fm", {make_long(2), make_long(1), make_float(0.5)}},
        {"shape", {make_long(3), make_float(-0.6)}},
        {"shape", {make_long(1), make_float(0.7)}},
        {"fmax", {make_float(15000)}},
    };
    return m;
}

struct bad_case {
    std::string name;
    std::vector<t_atom> creation; // empty: the ordinary creation arguments
    int signal_inlet = -1;        // connected and fed the bad value
    double signal_value = 0.0;
    std::function<void(t_object *)> spoil; // applied after the first block, may be empty
    bool moderate = false;
};

std::vector<t_atom> ordinary_creation(t_int mode) {
    return {make_long(kVoices), make_float(-1.0), make_float(1.0), make_long(mode)};
}

// The table: every bad value at every place it can enter, and the argument-count cases.
std::vector<bad_case> bad_cases(t_int mode) {
    std::vector<bad_case> cases;
    const int inlets = 2 * kVoices + 2;
    for (const bad_value &b : bad_values()) {
        const std::string tag = std::string(" = ") + b.name;
        for (int k = 0; k < inlets; ++k) {
            cases.push_back({"float on inlet " + std::to_string(k) + tag,
                             {},
                             -1,
                             0.0,
                             [k, a = b.atom](t_object *x) { standin::send(x, k, "float", {a}); },
                             b.moderate});
            if (b.atom.a_type == A_FLOAT) {
                cases.push_back({"signal on inlet " + std::to_string(k) + tag,
                                 {},
                                 k,
                                 b.as_double,
                                 nullptr,
                                 b.moderate});
            }
        }
        for (const auto &[selector, args] : ordinary_messages()) {
            for (size_t i = 0; i < args.size(); ++i) {
                std::vector<t_atom> spoilt = args;
                spoilt[i] = b.atom;
                cases.push_back(
                    {std::string(selector) + " argument " + std::to_string(i + 1) + tag,
                     {},
                     -1,
                     0.0,
                     [sel = selector, spoilt](t_object *x) { standin::send(x, 0, sel, spoilt); },
                     b.moderate});
            }
        }
        for (const char *selector : {"fmoff", "bang", "float"}) {
            cases.push_back({std::string(selector) + " with extra argument" + tag,
                             {},
                             -1,
                             0.0,
                             [selector, a = b.atom](t_object *x) {
                                 standin::send(x, 2, selector, {make_float(300), a, a});
                             },
                             b.moderate});
        }
        for (int i = 0; i < 4; ++i) {
            std::vector<t_atom> creation = ordinary_creation(mode);
            creation[i] = b.atom;
            cases.push_back({"creation argument " + std::to_string(i + 1) + tag, creation, -1, 0.0,
                             nullptr, b.moderate});
        }
    }
    // Argument counts: none, too few, too many.
    const std::vector<t_atom> many(40, make_float(0.75));
    for (const char *selector : {"float", "dc", "fm", "fmoff", "shape", "fmax", "exact", "bang"}) {
        for (size_t argc : {0u, 1u, 2u, 4u, 40u}) {
            std::vector<t_atom> args(many.begin(), many.begin() + argc);
            for (int inlet : {0, 2, 2 * kVoices + 1}) {
                cases.push_back({std::string(selector) + " with " + std::to_string(argc) +
                                     " arguments on inlet " + std::to_string(inlet),
                                 {},
                                 -1,
                                 0.0,
                                 [selector, args, inlet](t_object *x) {
                                     standin::send(x, inlet, selector, args);
                                 },
                                 true});
            }
        }
    }
    for (size_t argc : {0u, 1u, 2u, 5u, 6u, 40u}) {
        std::vector<t_atom> creation = ordinary_creation(mode);
        creation.resize(argc, make_sym("extra"));
        cases.push_back({"creation with " + std::to_string(argc) + " arguments", creation, -1, 0.0,
                         nullptr, true});
    }
    return cases;
}

// Sends what the case may have spoilt back to its ordinary value.
void restore(const running &r) {
    for (int k = 0; k < r.inlets; ++k)
        standin::send(r.x, k, "float", {make_float(ordinary_input(r.n, k))});
    for (const auto &[selector, args] : ordinary_messages())
        standin::send(r.x, 0, selector, args);
}

TEST_F(Robust, BadInputEverywhereThenRecovery) {
    long runs = 0;
    for (t_int mode : {0, 1}) {
        for (const bad_case &c : bad_cases(mode)) {
            const std::string what = c.name + ", mode " + std::to_string(mode);
            SCOPED_TRACE(what);
            standin::reset();
            standin::capture_console(true);
            t_object *x = standin::new_instance(
                bounce_class(), c.creation.empty() ? ordinary_creation(mode) : c.creation);
            ASSERT_NE(x, nullptr);
            std::vector<short> counts(standin::signal_inlets(x), 0);
            if (c.signal_inlet >= 0) counts[c.signal_inlet] = 1;
            running r(x, counts, kBlock);
            ASSERT_TRUE(r.started);
            for (const auto &[selector, args] : ordinary_messages())
                standin::send(x, 0, selector, args);

            r.fill_ordinary(kBlock);
            ASSERT_TRUE(standin::perform(x, kBlock));
            if (c.spoil) c.spoil(x);
            if (c.signal_inlet >= 0) r.fill(c.signal_inlet, c.signal_value, kBlock);
            for (int b = 0; b < 2; ++b) {
                ASSERT_TRUE(standin::perform(x, kBlock));
                if (c.moderate) {
                    EXPECT_EQ(r.first_bad_output(kBlock), -1) << "while applied, block " << b;
                }
            }
            restore(r);
            r.fill_ordinary(kBlock);
            for (int b = 0; b < 4; ++b) {
                ASSERT_TRUE(standin::perform(x, kBlock));
                const long bad = r.first_bad_output(kBlock);
                EXPECT_EQ(bad, -1) << "after recovery, block " << b << ": "
                                   << (bad >= 0 ? r.out(bad / kBlock)[bad % kBlock] : 0.0);
                EXPECT_EQ(r.balls_outside_range(kBlock), "") << "after recovery, block " << b;
            }
            standin::free_instance(x);
            const standin::memory_stats m = standin::memory();
            EXPECT_EQ(m.live_blocks, 0u);
            EXPECT_EQ(m.allocations_in_perform, 0u);
            ++runs;
            if (HasFailure()) return; // one case's story is enough to read
        }
    }
    std::printf("bad input: %ld cases run\n", runs);
}

// The host's sample rate is an input too: whatever it reports (a host may report 0 before its
// audio is set up), the output stays finite, and after a DSP start at an ordinary rate every ball
// is back in range with finite output.
TEST_F(Robust, AnyHostRateGivesFiniteOutput) {
    const double rates[] = {0.0, -0.0, nan, inf, -44100.0, 1e-30, 1e-45, 1.0, 3e38, 1e39};
    for (t_int mode : {0, 1}) {
        for (double rate : rates) {
            SCOPED_TRACE("rate " + std::to_string(rate) + ", mode " + std::to_string(mode));
            standin::set_sample_rate(rate);
            t_object *x = standin::new_instance(bounce_class(), ordinary_creation(mode));
            ASSERT_NE(x, nullptr);
            for (const auto &[selector, args] : ordinary_messages())
                standin::send(x, 0, selector, args);
            running r(x, {}, kBlock);
            ASSERT_TRUE(r.started);
            long bad_blocks = 0;
            for (int b = 0; b < 8; ++b) {
                ASSERT_TRUE(standin::perform(x, kBlock));
                bad_blocks += r.first_bad_output(kBlock) >= 0;
            }
            EXPECT_EQ(bad_blocks, 0) << "blocks with non-finite output, of 8";
            standin::set_sample_rate(44100.0);
            r = running(x, {}, kBlock);
            ASSERT_TRUE(r.started);
            for (int b = 0; b < 4; ++b) {
                ASSERT_TRUE(standin::perform(x, kBlock));
                EXPECT_EQ(r.first_bad_output(kBlock), -1) << "at 44.1 kHz again, block " << b;
                EXPECT_EQ(r.balls_outside_range(kBlock), "") << "at 44.1 kHz again, block " << b;
            }
            standin::free_instance(x);
        }
    }
}

// A range that moves away from its ball: in the next frame the ball is put back into the new
// range, and the output must stay near that range too. (In mode 1 the corner correction, taken at
// the ball's old far-off position, once gave a one-frame spike of about (p - hi)^2 / t, and -inf
// after a huge bound.)
TEST_F(Robust, PtrOutputAfterABoundJump) {
    struct jump_case {
        const char *name;
        double lo0, hi0; // the range the ball travels in first
        int direction;   // wait until the ball heads this way ...
        double beyond;   // ... and is past this position (in that direction)
        double lo1, hi1; // the range it then jumps to
    } cases[] = {
        {"upper bound drops below a rising ball", -1000, 1000, 1, 400, -1, 1},
        {"lower bound rises above a falling ball", -1000, 1000, -1, -400, -1, 1},
        {"from a huge lower bound back to ordinary", 1e308, 1, 1, 1e300, -1, 1},
    };
    for (t_int mode : {0, 1}) {
        for (const jump_case &c : cases) {
            const std::string what = std::string(c.name) + ", mode " + std::to_string(mode);
            SCOPED_TRACE(what);
            t_object *x =
                standin::new_instance(bounce_class(), {make_long(1), make_float(c.lo0),
                                                       make_float(c.hi0), make_long(mode)});
            ASSERT_NE(x, nullptr);
            standin::send(x, 2, "float", {make_float(2000.0)});
            running r(x, {}, 16);
            ASSERT_TRUE(r.started);
            const record *e = rec(x);
            auto past = [&] {
                return e->direction[0] == c.direction &&
                       (c.direction > 0 ? e->ball_loc[0] > c.beyond : e->ball_loc[0] < c.beyond);
            };
            for (int f = 0; f < 100000 && !past(); ++f)
                ASSERT_TRUE(standin::perform(x, 1));
            ASSERT_TRUE(past()) << "ball at " << e->ball_loc[0];
            const double from = e->ball_loc[0];
            standin::send(x, 0, "float", {make_float(c.lo1)});
            standin::send(x, 1, "float", {make_float(c.hi1)});
            ASSERT_TRUE(standin::perform(x, 16));
            const double width = c.hi1 - c.lo1;
            for (int f = 0; f < 16; ++f) {
                EXPECT_TRUE(r.out(0)[f] >= c.lo1 - width && r.out(0)[f] <= c.hi1 + width)
                    << "frame " << f << ": " << r.out(0)[f] << ", the ball was at " << from;
            }
            EXPECT_EQ(r.balls_outside_range(16), "");
            standin::free_instance(x);
        }
    }
}

} // namespace
} // namespace robustness
