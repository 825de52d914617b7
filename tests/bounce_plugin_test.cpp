// The built plug-in, loaded and driven through the stand-in host as the host would: registration,
// creation, help labels, messages, the DSP hookup, and rendering against the engine.
#include "bounce_engine.h"
#include "plugin_fixture.h"
#include "standin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using standin::make_float;
using standin::make_long;
using standin::make_sym;
using record = bounce_state;

// The tests pair one instance of the plug-in, driven through the host, with rec(x), which reads
// its record directly. A message or DSP start goes in through standin calls and the result is read
// from the fields, so the field names and types used here must stay in step with bounce_state.
class Plugin : public plugin_test {
  protected:
    // Looks only at counters that must be 0 at any moment, so it can run while instances are
    // alive. Live blocks are left out because a living instance still owns some. The counters run
    // from the last reset, so a failure may come from an earlier step of the same test.
    void check_memory_now() {
        const standin::memory_stats m = standin::memory();
        EXPECT_EQ(m.size_mismatches, 0u);
        EXPECT_EQ(m.allocations_in_perform, 0u);
    }

    // The check is an EXPECT because gtest's ASSERT macros need a function that returns void. A
    // null is therefore reported and still returned, and a caller that wants to stop there must
    // assert on the result itself.
    t_object *create(const std::vector<t_atom> &args) {
        t_object *x = standin::new_instance(bounce_class(), args);
        EXPECT_NE(x, nullptr);
        return x;
    }
};

// The class's methods are compared by position, so registering the same selectors in another order
// fails here. Each selector has exactly one type code.
TEST_F(Plugin, LoadingRegistersTheClassAndPostsThreeLines) {
    ASSERT_NE(bounce_class(), nullptr);
    const std::vector<std::pair<std::string, short>> expected = {
        {"dsp64", A_CANT}, {"assist", A_CANT}, {"bang", A_FLOAT},  {"float", A_FLOAT},
        {"dc", A_GIMME},   {"fm", A_GIMME},    {"fmoff", A_GIMME}, {"shape", A_GIMME},
        {"fmax", A_GIMME}, {"exact", A_GIMME}};
    const auto methods = standin::class_methods(bounce_class());
    // Must stop the test on a mismatch, because the loop below indexes methods by the length of
    // expected.
    ASSERT_EQ(methods.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(methods[i].selector, expected[i].first);
        EXPECT_EQ(methods[i].types, std::vector<short>{expected[i].second});
    }
    // The plug-in's main runs once, at the first load, so its console lines come from a kept list
    // and cannot be captured again here. Only the number of lines and the text of the third are
    // fixed.
    const auto &lines = bounce_load_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "args:- TODO - MORE INFO HERE ");
}

// For n voices there are 2n + 2 signal inlets and n outlets: three voices give 8 and 3. The voice
// count is held to 1..10, so 0 and -4 give 4 inlets and 1 outlet, while 11 gives 22 and 10. The
// mode is held to 0..1, so 5 becomes 1 and -3 becomes 0.
TEST_F(Plugin, CreationArgumentsGiveInletsOutletsAndMode) {
    // The atoms in args are positional: voice count, lower bound, upper bound, mode. Atoms left
    // off the end take the defaults 1, -1.0, 1.0 and 0.
    struct Case {
        const char *name;
        std::vector<t_atom> args;
        int inlets, outlets;
        t_int mode;
        double lo, hi;
    } cases[] = {
        {"no arguments", {}, 4, 1, 0, -1.0, 1.0},
        {"voice count 0", {make_long(0)}, 4, 1, 0, -1.0, 1.0},
        {"negative voice count", {make_long(-4)}, 4, 1, 0, -1.0, 1.0},
        {"voice count 11", {make_long(11)}, 22, 10, 0, -1.0, 1.0},
        {"three voices and bounds",
         {make_long(3), make_float(-0.5), make_float(0.5)},
         8,
         3,
         0,
         -0.5,
         0.5},
        {"float voice count truncates", {make_float(2.9)}, 6, 2, 0, -1.0, 1.0},
        {"symbol voice count reads 0", {make_sym("many")}, 4, 1, 0, -1.0, 1.0},
        {"integer bounds convert", {make_long(1), make_long(0), make_long(2)}, 4, 1, 0, 0.0, 2.0},
        {"mode 5 gives PTR",
         {make_long(2), make_float(-1), make_float(1), make_long(5)},
         6,
         2,
         1,
         -1.0,
         1.0},
        {"mode -3 gives shaper",
         {make_long(2), make_float(-1), make_float(1), make_long(-3)},
         6,
         2,
         0,
         -1.0,
         1.0},
        {"extra atoms ignored",
         {make_long(1), make_float(0), make_float(1), make_long(1), make_sym("x")},
         4,
         1,
         1,
         0.0,
         1.0},
    };
    for (const Case &c : cases) {
        t_object *x = create(c.args);
        // Stops before rec(x) reads through a null pointer. The checks after it go on after a
        // failure, so one wrong field does not hide the others.
        ASSERT_NE(x, nullptr) << c.name;
        EXPECT_EQ(standin::signal_inlets(x), c.inlets) << c.name;
        EXPECT_EQ(standin::signal_outlets(x), c.outlets) << c.name;
        EXPECT_EQ(rec(x)->mode, c.mode) << c.name;
        EXPECT_EQ(rec(x)->bound_lo, c.lo) << c.name;
        EXPECT_EQ(rec(x)->bound_hi, c.hi) << c.name;
        // With this flag clear the host would give output 0 the same buffer as input 0, the lower
        // bound, and writing the first voice would overwrite that input.
        EXPECT_TRUE(reinterpret_cast<t_pxobject *>(x)->z_misc & Z_NO_INPLACE) << c.name;
        standin::free_instance(x);
    }
}

// The rate is set before creation because the constructor reads it; no DSP start happens here.
// 48000 fits a float exactly, so passing through the host's float rate loses nothing and the
// fields can be compared for equality.
TEST_F(Plugin, CreationTakesTheHostRate) {
    standin::set_sample_rate(48000.0);
    t_object *x = create({});
    EXPECT_EQ(rec(x)->srate, 48000.0);
    EXPECT_EQ(rec(x)->slx4, 4.0 / 48000.0);
}

// Every allocation of creation can fail; the host then gets no instance and nothing leaks.
TEST_F(Plugin, FailedAllocationGivesNoInstanceAndNoLeak) {
    for (int voices : {1, 4, 10}) {
        // Walks the failure point forward one allocation at a time and has no upper limit of its
        // own: it ends at the first k that creation never reaches.
        for (long k = 1;; ++k) {
            // Comes before arming, since a reset also disarms the failure. It clears the failure
            // count as well, so the test below sees this round only.
            standin::reset();
            standin::fail_allocation_after(k);
            t_object *x = standin::new_instance(bounce_class(), {make_long(voices)});
            // Tells whether the armed allocation was reached. If it was not, creation ran
            // undisturbed and must have produced an instance.
            const bool failed = standin::memory().failed_allocations > 0;
            if (!failed) {
                ASSERT_NE(x, nullptr);
                standin::free_instance(x);
                // At this point creation made k - 1 allocations, so k > 19 asks for at least 19 of
                // them even with one voice. Without this the loop could end at k = 1 and test
                // nothing, for example if the allocations stopped going through t_getbytes.
                EXPECT_GT(k, 19) << "every allocation was tried";
                break;
            }
            EXPECT_EQ(x, nullptr) << voices << " voices, allocation " << k;
            // The two counts cover different leftovers: blocks from t_getbytes that the
            // constructor had already obtained, and the object record itself, which the host
            // releases when a constructor fails.
            EXPECT_EQ(standin::memory().live_blocks, 0u) << voices << " voices, allocation " << k;
            EXPECT_EQ(standin::live_instances(), 0u);
        }
    }
}

// With three voices, inlets 0 and 1 are the bounds, 2 to 4 the frequencies and 5 to 7 the
// symmetries. Labels number voices from 1, so inlet 4 reads freq 4 - 2 + 1 = 3 and inlet 7 reads
// symmetry 7 - 5 + 1 = 3.
TEST_F(Plugin, HelpLabels) {
    t_object *x = create({make_long(3)});
    struct Case {
        t_host_long msg, arg;
        const char *label;
    } cases[] = {
        {1, 0, "(signal/float) Lower Bound"},
        {1, 1, "(signal/float) Upper Bound"},
        {1, 2, "(signal/float) freq 1"},
        {1, 4, "(signal/float) freq 3"},
        {1, 5, "(signal/float) symmetry 1, (0-1)"},
        {1, 7, "(signal/float) symmetry 3, (0-1)"},
        {2, 0, "(signal) Wave Output"},
        {2, 2, "(signal) Wave Output"},
    };
    for (const Case &c : cases) {
        std::string label;
        EXPECT_TRUE(standin::assist(x, c.msg, c.arg, &label)) << c.msg << "/" << c.arg;
        EXPECT_EQ(label, c.label);
    }
    // Message 3 asks for neither an inlet nor an outlet. The object must leave the label buffer
    // without a terminated string, which the host reports as false.
    std::string untouched;
    EXPECT_FALSE(standin::assist(x, 3, 0, &untouched));
}

TEST_F(Plugin, BangPostsTheCeilingAndChangesNothing) {
    t_object *x = create({});
    // Drops whatever was posted up to now, so the comparison sees only the lines of this message.
    standin::clear_console();
    EXPECT_TRUE(standin::send(x, 0, "bang", {}));
    EXPECT_EQ(standin::console_lines(),
              (std::vector<std::string>{"7500.000000", "bang does nowt"}));
    // The ceiling is stored as half the value given to the fmax message, so 7500 here stands for
    // an fmax of 15000. The posted number is the stored half.
    EXPECT_EQ(rec(x)->fmax, 7500.0);
}

// The message table, three voices, from a fresh instance each.
TEST_F(Plugin, MessagesStoreWhatTheyShould) {
    // A case sends one message to a new three-voice instance and then runs its check. The check is
    // a plain function pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        const char *name;
        t_host_long inlet;
        const char *selector;
        std::vector<t_atom> args;
        void (*check)(record *);
        const char *posted; // the console line, or null for none
    };
    // Messages number voices from 1 and the arrays from 0, so shape for voice 2 lands in shape[1].
    // Values that arrive as floats may be rounded on the way, which is why 0.05 is expected as
    // 0.05000000074505806.
    const Case cases[] = {
        {"symmetry 0.5",
         5,
         "float",
         {make_float(0.5)},
         [](record *r) {
             // For a symmetry s, grad is 1/s and gradb is 1/(s - 1), and the other two are their
             // quotients. With s = 0.5 that is 2, -2, 2/-2 = -1 and -2/2 = -1.
             EXPECT_EQ(r->grad[0], 2.0);
             EXPECT_EQ(r->gradb[0], -2.0);
             EXPECT_EQ(r->aOverb[0], -1.0);
             EXPECT_EQ(r->bOvera[0], -1.0);
         },
         nullptr},
        {"symmetry 0",
         6,
         "float",
         {make_float(0.0)},
         [](record *r) {
             // Symmetry 0 is taken as 0.001, which keeps 1/s finite: 1/0.001 = 1000 and 1/(0.001 -
             // 1) = -1.001001. The doubles are compared exactly, so a formula that is equal on
             // paper but rounds differently fails here.
             EXPECT_EQ(r->grad[1], 1000.0);
             EXPECT_EQ(r->gradb[1], -1.001001001001001);
             EXPECT_EQ(r->aOverb[1], -998.9999999999999);
             EXPECT_EQ(r->bOvera[1], -0.001001001001001001);
         },
         nullptr},
        {"symmetry negative",
         7,
         "float",
         {make_float(-3.0)},
         [](record *r) { EXPECT_EQ(r->grad[2], 1000.0); },
         nullptr},
        {"symmetry 1 and above",
         5,
         "float",
         {make_float(1.0)},
         [](record *r) {
             // Symmetry 1 is taken as 0.999, so 1/(s - 1) stays finite at about -1000. The
             // trailing digits are rounding from the subtraction of nearly equal numbers and
             // belong to the expected result.
             EXPECT_EQ(r->grad[0], 1.001001001001001);
             EXPECT_EQ(r->gradb[0], -999.9999999999117);
             EXPECT_EQ(r->aOverb[0], -0.0010010010010010895);
             EXPECT_EQ(r->bOvera[0], -998.9999999999117);
         },
         nullptr},
        {"symmetry as an integer atom",
         5,
         "float",
         {make_long(7)},
         [](record *r) { EXPECT_EQ(r->grad[0], 1.001001001001001); },
         nullptr},
        {"negative frequency",
         2,
         "float",
         {make_float(-220.0)},
         [](record *r) { EXPECT_EQ(r->hzFloat[0], 220.0); },
         nullptr},
        {"lower bound above upper",
         0,
         "float",
         {make_float(3.0)},
         [](record *r) {
             // The bounds are stored as given, with no swap or ordering, so code that reads them
             // must allow for a lower bound above the upper one.
             EXPECT_EQ(r->bound_lo, 3.0);
             EXPECT_EQ(r->bound_hi, 1.0);
         },
         nullptr},
        {"upper bound",
         1,
         "float",
         {make_float(0.25)},
         [](record *r) { EXPECT_EQ(r->bound_hi, 0.25); },
         nullptr},
        {"float past the last inlet",
         8,
         "float",
         {make_float(5.0)},
         [](record *r) {
             // Three voices have inlets 0 to 7, so 8 is the first one past the end. Every kind of
             // target is read to show the 5.0 went nowhere; the values expected are the defaults,
             // where grad 2.0 is symmetry 0.5.
             for (int v = 0; v < 3; ++v) {
                 EXPECT_EQ(r->hzFloat[v], 100.0);
                 EXPECT_EQ(r->grad[v], 2.0);
             }
             EXPECT_EQ(r->bound_lo, -1.0);
             EXPECT_EQ(r->bound_hi, 1.0);
         },
         nullptr},
        {"float at a negative inlet",
         -1,
         "float",
         {make_float(5.0)},
         [](record *r) { EXPECT_EQ(r->bound_lo, -1.0); },
         nullptr},
        {"shape without amount",
         0,
         "shape",
         {make_long(1)},
         [](record *r) { EXPECT_EQ(r->shape[0], 0.05000000074505806); },
         nullptr},
        {"shape 0.05",
         0,
         "shape",
         {make_long(1), make_float(0.05)},
         [](record *r) { EXPECT_EQ(r->shape[0], 0.05000000074505806); },
         nullptr},
        {"shape small negative",
         0,
         "shape",
         {make_long(2), make_float(-0.01)},
         [](record *r) { EXPECT_EQ(r->shape[1], -0.05000000074505806); },
         nullptr},
        {"shape above 1",
         0,
         "shape",
         {make_long(1), make_float(7)},
         [](record *r) { EXPECT_EQ(r->shape[0], 1.0); },
         nullptr},
        {"shape below -1",
         0,
         "shape",
         {make_long(1), make_float(-3)},
         [](record *r) { EXPECT_EQ(r->shape[0], -1.0); },
         nullptr},
        {"shape voice 0",
         0,
         "shape",
         {make_long(0), make_float(0.5)},
         [](record *r) { EXPECT_EQ(r->shape[0], 0.10000000149011612); },
         nullptr},
        {"shape voice 4",
         0,
         "shape",
         {make_long(4), make_float(0.5)},
         [](record *r) { EXPECT_EQ(r->shape[2], 0.10000000149011612); },
         nullptr},
        {"shape with a float voice number",
         0,
         "shape",
         {make_float(2.7), make_float(0.5)},
         [](record *r) { EXPECT_EQ(r->shape[1], 0.5); },
         nullptr},
        {"fm depth capped",
         0,
         "fm",
         {make_long(1), make_long(2), make_float(50)},
         [](record *r) {
             // The first number picks the row and the second the column, both counted from 1. The
             // depth is limited from above only: 50 becomes 40, while the next case keeps -50.
             EXPECT_EQ(r->fm[0][1], 40.0);
             EXPECT_EQ(r->fm_on, 1);
         },
         nullptr},
        {"fm negative depth kept",
         0,
         "fm",
         {make_long(1), make_long(2), make_float(-50)},
         [](record *r) {
             EXPECT_EQ(r->fm[0][1], -50.0);
             EXPECT_EQ(r->fm_on, 1);
         },
         nullptr},
        {"fm with two atoms",
         0,
         "fm",
         {make_long(1), make_long(2)},
         [](record *r) { EXPECT_EQ(r->fm_on, 0); },
         nullptr},
        {"fm with four atoms",
         0,
         "fm",
         {make_long(1), make_long(2), make_float(0.5), make_long(9)},
         [](record *r) { EXPECT_EQ(r->fm[0][1], 0.0); },
         nullptr},
        {"fm voice 0",
         0,
         "fm",
         {make_long(0), make_long(1), make_float(0.5)},
         [](record *r) { EXPECT_EQ(r->fm_on, 0); },
         "ERROR - invalid cross mod argument"},
        {"fm voice 4",
         0,
         "fm",
         {make_long(1), make_long(4), make_float(0.5)},
         [](record *r) {
             // Target voice 4 would be column index 3, one past the last voice. The whole matrix
             // is read, so a write that landed in another voice's cell would show too.
             for (int i = 0; i < 3; ++i)
                 for (int j = 0; j < 3; ++j)
                     EXPECT_EQ(r->fm[i][j], 0.0);
         },
         "ERROR - invalid cross mod argument"},
        {"fmax 15000",
         0,
         "fmax",
         {make_float(15000)},
         [](record *r) { EXPECT_EQ(r->fmax, 7500.0); },
         nullptr},
        {"fmax 0.001",
         0,
         "fmax",
         {make_float(0.001)},
         [](record *r) { EXPECT_EQ(r->fmax, 0.0005); },
         nullptr},
        {"fmax above range",
         0,
         "fmax",
         {make_float(15000.5)},
         [](record *r) { EXPECT_EQ(r->fmax, 7500.0); },
         nullptr},
        {"fmax 0",
         0,
         "fmax",
         {make_float(0)},
         [](record *r) { EXPECT_EQ(r->fmax, 7500.0); },
         nullptr},
        {"fmax negative",
         0,
         "fmax",
         {make_float(-100)},
         [](record *r) { EXPECT_EQ(r->fmax, 7500.0); },
         nullptr},
        {"fmax without argument",
         0,
         "fmax",
         {},
         [](record *r) { EXPECT_EQ(r->fmax, 7500.0); },
         nullptr},
        {"exact 1", 0, "exact", {make_long(1)}, [](record *r) { EXPECT_EQ(r->exact, 1); }, nullptr},
        {"exact 0.5 on another inlet",
         5,
         "exact",
         {make_float(0.5)},
         [](record *r) { EXPECT_EQ(r->exact, 1); },
         nullptr},
        {"exact nan",
         0,
         "exact",
         {make_float(std::numeric_limits<double>::quiet_NaN())},
         [](record *r) { EXPECT_EQ(r->exact, 0); },
         nullptr},
        {"exact without argument",
         0,
         "exact",
         {},
         [](record *r) { EXPECT_EQ(r->exact, 0); },
         nullptr},
        {"dc one flag",
         0,
         "dc",
         {make_long(1)},
         [](record *r) {
             // A list shorter than the voice count sets the voices it reaches; the others keep the
             // 0 they were created with.
             EXPECT_EQ(r->dcblock_on[0], 1);
             EXPECT_EQ(r->dcblock_on[1], 0);
             EXPECT_EQ(r->dcblock_on[2], 0);
         },
         nullptr},
        {"dc more flags than voices",
         0,
         "dc",
         {make_long(1), make_long(1), make_long(1), make_long(1), make_long(1)},
         [](record *r) {
             // Five flags for three voices: the surplus is dropped without a console line.
             for (int v = 0; v < 3; ++v)
                 EXPECT_EQ(r->dcblock_on[v], 1);
         },
         nullptr},
        {"dc 256 keeps its low 8 bits",
         0,
         "dc",
         {make_long(256)},
         [](record *r) { EXPECT_EQ(r->dcblock_on[0], 0); },
         nullptr},
        {"dc 257",
         0,
         "dc",
         {make_long(257)},
         [](record *r) { EXPECT_EQ(r->dcblock_on[0], 1); },
         nullptr},
        {"dc without atoms",
         0,
         "dc",
         {},
         [](record *r) { EXPECT_EQ(r->dcblock_on[0], 0); },
         nullptr},
        {"list message on another inlet",
         6,
         "fmax",
         {make_float(1000)},
         [](record *r) { EXPECT_EQ(r->fmax, 500.0); },
         nullptr},
        {"list message past the last inlet",
         99,
         "dc",
         {make_long(1)},
         [](record *r) { EXPECT_EQ(r->dcblock_on[0], 1); },
         nullptr},
    };
    for (const Case &c : cases) {
        // A new instance for each case keeps a value stored by one case from satisfying the check
        // of the next.
        t_object *x = create({make_long(3)});
        standin::clear_console();
        // True means that the handler was called, not that it accepted the value. Refused
        // arguments and inlets out of range also return true.
        EXPECT_TRUE(standin::send(x, c.inlet, c.selector, c.args)) << c.name;
        // The checks are lambdas that do not know the case, so the trace is what puts its name
        // into their failure messages.
        SCOPED_TRACE(c.name);
        c.check(rec(x));
        const auto lines = standin::console_lines();
        if (c.posted) {
            EXPECT_EQ(lines, std::vector<std::string>{c.posted});
        } else {
            // The streamed part is evaluated only when the check fails, and then the list has at
            // least one line, so front() is never called on an empty list.
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
        standin::free_instance(x);
    }
}

TEST_F(Plugin, FmFlagFollowsTheMatrix) {
    t_object *x = create({make_long(3)});
    auto fm = [&](t_atom_long in, t_atom_long out, double val) {
        standin::send(x, 0, "fm", {make_long(in), make_long(out), make_float(val)});
    };
    fm(1, 2, 0.5);
    fm(1, 2, 0.0);
    EXPECT_EQ(rec(x)->fm[0][1], 0.0);
    EXPECT_EQ(rec(x)->fm_on, 0);
    // A depth as small as 0.00005 is enough to switch the flag on when it is stored.
    fm(1, 1, 0.00005);
    EXPECT_EQ(rec(x)->fm_on, 1);
    fm(2, 2, 0.0);
    // Storing a 0 in another cell switches the flag off although fm[0][0] still holds 0.00005. The
    // flag is therefore not the same as having some nonzero cell.
    EXPECT_EQ(rec(x)->fm_on, 0);
    EXPECT_EQ(rec(x)->fm[0][0], 0.00005);
    fm(3, 1, 2.0);
    // Sent to a frequency inlet and with three atoms, to show that neither the inlet nor the
    // arguments limit what is cleared.
    standin::send(x, 4, "fmoff", {make_long(1), make_long(2), make_long(3)});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(rec(x)->fm[i][j], 0.0);
    EXPECT_EQ(rec(x)->fm_on, 0);
}

TEST_F(Plugin, UnknownSelectorChangesNothing) {
    t_object *x = create({});
    standin::clear_console();
    EXPECT_FALSE(standin::send(x, 0, "wobble", {make_float(1)}));
    // The single line is the host's own notice about the missing selector.
    EXPECT_EQ(standin::console_lines().size(), 1u);
}

TEST_F(Plugin, DspStartRecordsConnectionsAndRate) {
    t_object *x = create({make_long(3)});
    record *r = rec(x);
    // Signals on inlets 1, 3 and 7 only.
    ASSERT_TRUE(standin::start_dsp(x, {0, 1, 0, 1, 0, 0, 0, 1}, 64));
    // Inlet 1 is the upper bound, 3 is frequency index 3 - 2 = 1 and 7 is symmetry index 7 - 5 =
    // 2. The flags next to them must stay 0, which catches an index that is off by one.
    EXPECT_EQ(r->bound_lo_conn, 0);
    EXPECT_NE(r->bound_hi_conn, 0);
    EXPECT_EQ(std::vector<t_int>(r->hz_conn, r->hz_conn + 3), (std::vector<t_int>{0, 1, 0}));
    EXPECT_EQ(std::vector<t_int>(r->symm_conn, r->symm_conn + 3), (std::vector<t_int>{0, 0, 1}));
    // A restart with nothing connected must clear the flags of the previous chain; a stale flag
    // would make the renderer read an inlet that no longer carries a signal.
    ASSERT_TRUE(standin::start_dsp(x, std::vector<short>(8, 0), 64));
    EXPECT_EQ(r->bound_hi_conn, 0);
    EXPECT_EQ(r->hz_conn[1], 0);
    EXPECT_EQ(r->symm_conn[2], 0);
    // The same rate leaves both fields alone; another rate sets both.
    r->slx4 = 123.0;
    // 123.0 is a marker no real rate here would give. Recomputing the field would replace it, so
    // its survival shows the update was skipped.
    ASSERT_TRUE(standin::start_dsp(x, std::vector<short>(8, 0), 64));
    EXPECT_EQ(r->slx4, 123.0);
    standin::set_sample_rate(96000.0);
    ASSERT_TRUE(standin::start_dsp(x, std::vector<short>(8, 0), 64));
    EXPECT_EQ(r->srate, 96000.0);
    EXPECT_EQ(r->slx4, 4.0 / 96000.0);
}

// Runs `blocks` blocks with every input buffer filled with `fill(inlet, frame)`.
template <class Fill> void run_blocks(t_object *x, int inlets, int frames, int blocks, Fill fill) {
    // The frame number given to fill runs on across blocks: with 16 frames, block 1 starts at
    // frame 16. A failed ASSERT inside returns from this helper only, and the calling test goes
    // on.
    for (int b = 0; b < blocks; ++b) {
        for (int k = 0; k < inlets; ++k) {
            double *in = standin::input_buffer(x, k);
            for (int f = 0; f < frames; ++f)
                in[f] = fill(k, b * frames + f);
        }
        ASSERT_TRUE(standin::perform(x, frames));
    }
}

TEST_F(Plugin, FloatOnConnectedFrequencyIsOverwrittenAndDisconnectedVoiceKeepsLastValue) {
    t_object *x = create({make_long(1)});
    record *r = rec(x);
    ASSERT_TRUE(standin::start_dsp(x, {0, 0, 1, 0}, 16));
    run_blocks(x, 4, 16, 2, [](int k, int f) { return k == 2 ? 300.0 + f : 0.0; });
    // The stored value is that of the last frame rendered: two blocks of 16 end at frame 31, and
    // 300 + 31 = 331.
    EXPECT_EQ(r->hzFloat[0], 331.0);
    standin::send(x, 2, "float", {make_float(50.0)});
    EXPECT_EQ(r->hzFloat[0], 50.0);
    // A single frame is enough for the signal to replace the 50 from the message.
    run_blocks(x, 4, 1, 1, [](int k, int) { return k == 2 ? 400.0 : 0.0; });
    EXPECT_EQ(r->hzFloat[0], 400.0);
    ASSERT_TRUE(standin::start_dsp(x, {0, 0, 0, 0}, 16));
    // The buffers hold 999 on every inlet, so reading a disconnected one would show up as a
    // changed frequency.
    run_blocks(x, 4, 16, 1, [](int, int) { return 999.0; });
    EXPECT_EQ(r->hzFloat[0], 400.0);
}

// The plug-in's output equals the engine's, driven directly with the same values.
TEST_F(Plugin, RenderEqualsTheEngineDrivenDirectly) {
    for (int variant = 0; variant < 4; ++variant) {
        // Each mode with exact contacts off and on.
        const t_int mode = variant / 2;
        const bool exact = variant % 2 != 0;
        const int n = 3, frames = 64, blocks = 40;
        t_object *x = create({make_long(n), make_float(-0.8), make_float(0.9), make_long(mode)});
        // The messages set one value of each kind, on different voices: inlet 2 is the frequency
        // of voice 1 and inlet 6 the symmetry of voice 2.
        standin::send(x, 2, "float", {make_float(220.0)});
        standin::send(x, 6, "float", {make_float(0.3)});
        standin::send(x, 0, "fm", {make_long(1), make_long(3), make_float(0.7)});
        standin::send(x, 0, "dc", {make_long(0), make_long(1)});
        standin::send(x, 0, "shape", {make_long(3), make_float(-0.7)});
        standin::send(x, 0, "exact", {make_long(exact ? 1 : 0)});
        // A symmetry signal on voice 3 and a frequency signal on voice 2.
        const std::vector<short> counts = {0, 0, 0, 1, 0, 0, 0, 1};
        ASSERT_TRUE(standin::start_dsp(x, counts, frames));

        bounce_state e{};
        const bounce_allocator heap = bounce_heap_allocator();
        // The rate must equal the one the host gave the plug-in, here the default 44100, or the
        // two would advance at different speeds.
        ASSERT_TRUE(bounce_create(&e, bounce_clamp_creation({n, -0.8, 0.9, mode}), 44100.0f, heap));
        bounce_store_float(&e, 2, 220.0);
        bounce_store_float(&e, 6, 0.3);
        bounce_store_fm(&e, 1, 3, 0.7);
        // This call takes the voice as an index from 0, unlike the fm and shape calls beside it,
        // which count from 1. Index 1 matches the second flag of the dc list sent above.
        bounce_store_dc(&e, 1, 1);
        bounce_store_shape(&e, 3, -0.7);
        bounce_store_exact(&e, exact ? 1.0 : 0.0);
        // No host fills the connection flags for the directly driven engine, so they are set by
        // hand from the same counts: counts[3] gives hz_conn[1] and counts[7] gives symm_conn[2].
        e.bound_lo_conn = e.bound_hi_conn = 0;
        for (int v = 0; v < n; ++v)
            e.hz_conn[v] = counts[v + 2], e.symm_conn[v] = counts[n + 2 + v];

        // Inlet 3 sweeps between 200 and 800 as a frequency. The rest stay between 0.1 and 0.9,
        // inside the symmetry range.
        auto fill = [](int k, int f) {
            return k == 3 ? 500.0 + 300.0 * std::sin(f * 0.01) : 0.5 + 0.4 * std::sin(f * 0.003);
        };
        std::vector<std::vector<double>> in(2 * n + 2, std::vector<double>(frames)),
            out(n, std::vector<double>(frames));
        // The pointers are taken once the buffers have their final size; resizing one later would
        // leave them dangling.
        std::vector<double *> ins, outs;
        for (auto &b : in)
            ins.push_back(b.data());
        for (auto &b : out)
            outs.push_back(b.data());
        for (int b = 0; b < blocks; ++b) {
            for (int k = 0; k < 2 * n + 2; ++k) {
                for (int f = 0; f < frames; ++f)
                    in[k][f] = fill(k, b * frames + f);
                // Copying the computed samples, instead of calling fill twice, gives both sides
                // the same bits.
                std::memcpy(standin::input_buffer(x, k), in[k].data(), frames * sizeof(double));
            }
            ASSERT_TRUE(standin::perform(x, frames));
            bounce_render_block(&e, ins.data(), outs.data(), frames);
            for (int v = 0; v < n; ++v) {
                // Compares bits, not values, so even 0.0 against -0.0 counts as a difference. It
                // stops at the first one, since the state carried from block to block would make
                // later blocks differ as well.
                ASSERT_EQ(std::memcmp(standin::output_buffer(x, v), out[v].data(),
                                      frames * sizeof(double)),
                          0)
                    << "mode " << mode << (exact ? " exact" : "") << ", block " << b << ", voice "
                    << v;
            }
        }
        // The engine state is local to this test and unknown to the host, so freeing the plug-in
        // instance does not release it. It must go back through the allocator that created it.
        bounce_release(&e, heap);
        check_memory_now();
        standin::free_instance(x);
    }
}

} // namespace
