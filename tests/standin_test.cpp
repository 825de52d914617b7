// The stand-in host's behaviour, seen through the fixture plug-in (tests/fixtures) and through
// direct calls of the host operations.
#include "fixture_object.h"
#include "standin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using standin::make_float;
using standin::make_long;
using standin::make_sym;

class Standin : public ::testing::Test {
  protected:
    // Fatal assertions end SetUp early and GoogleTest then skips the test body, so tests can rely
    // on cls. Capture is switched on for every test because one of them turns it off.
    void SetUp() override {
        standin::reset();
        std::string error;
        ASSERT_TRUE(standin::load_plugin(STANDIN_FIXTURE_PATH, &error)) << error;
        cls = standin::find_class("box", "fixture.gain~");
        ASSERT_NE(cls, nullptr);
        standin::capture_console(true);
    }
    // Runs after failed tests too, so instances left behind by an early ASSERT do not reach the
    // next test.
    void TearDown() override { standin::reset(); }

    // The cast relies on the object header lying at the start of the record. A null from a failed
    // constructor passes through, so callers check for it before using obj.
    t_fixture *make(const std::vector<t_atom> &args = {}) {
        return reinterpret_cast<t_fixture *>(standin::new_instance(cls, args));
    }
    static t_object *obj(t_fixture *x) { return &x->ob.z_ob; }

    t_class *cls = nullptr;
};

// --- registry ---

TEST_F(Standin, GensymInternsByText) {
    t_symbol *a = gensym("alpha");
    // The std::string copy has an address of its own, so equal pointers prove that the text is
    // compared. The copy dies at the end of this statement, which is why the symbol must own its
    // text.
    EXPECT_EQ(a, gensym(std::string("alpha").c_str()));
    EXPECT_NE(a, gensym("beta"));
    EXPECT_STREQ(a->s_name, "alpha");
    EXPECT_EQ(gensym(nullptr), gensym(""));
}

TEST_F(Standin, FindsOnlyRegisteredClassesInTheirNameSpace) {
    struct {
        const char *name_space, *name;
        bool found;
    } cases[] = {
        {"box", "fixture.gain~", true},    {"box", "fixture.plain", true},
        {"box", "fixture.hidden", false}, // created, never registered
        {"nobox", "fixture.gain~", false}, {"box", "nonesuch", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(standin::find_class(c.name_space, c.name) != nullptr, c.found)
            << c.name_space << " " << c.name;
}

TEST_F(Standin, KeepsMethodsInRegistrationOrder) {
    std::vector<standin::method_entry> expected = {
        {"float", {A_FLOAT}},
        {"dc", {A_FLOAT}},
        {"bang", {A_FLOAT}},
        {"int", {A_LONG}},
        {"set", {A_SYM}},
        {"list", {A_GIMME}},
        {"perform_alloc", {A_FLOAT}},
        {"dsp64", {A_CANT}},
        {"assist", {A_CANT}},
    };
    auto got = standin::class_methods(cls);
    // Fatal, because the loop indexes both lists by the same position. Comparing position by
    // position is what checks the order.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].selector, expected[i].selector) << i;
        EXPECT_EQ(got[i].types, expected[i].types) << i;
    }
}

TEST_F(Standin, LoadingAgainDoesNotRegisterAgain) {
    // Taken before the second load: a repeated registration would either replace the class pointer
    // or make this count grow.
    std::size_t methods = standin::class_methods(cls).size();
    std::string error;
    ASSERT_TRUE(standin::load_plugin(STANDIN_FIXTURE_PATH, &error)) << error;
    EXPECT_EQ(standin::find_class("box", "fixture.gain~"), cls);
    EXPECT_EQ(standin::class_methods(cls).size(), methods);
}

TEST_F(Standin, ReportsAPluginThatCannotBeLoaded) {
    std::string error;
    EXPECT_FALSE(standin::load_plugin("/nonexistent/plugin.so", &error));
    EXPECT_FALSE(error.empty());
}

// A plug-in linked into the program (as in the WebAssembly build): its main runs once, at the
// first load by its name, and registers its classes like a loaded plug-in's.
int linked_main_calls = 0;
// Stands in for a plug-in's main function. Its constructor returns null, which is enough because
// the test only looks the class up and creates no instance.
int linked_main() {
    ++linked_main_calls;
    auto ctor =
        reinterpret_cast<method>(reinterpret_cast<void (*)()>(+[]() -> void * { return nullptr; }));
    class_register(gensym("box"),
                   class_new("linked.thing", ctor, nullptr, 64, nullptr, A_GIMME, 0));
    return 0;
}

TEST_F(Standin, LoadsALinkedPluginByItsNameOnce) {
    standin::link_plugin("linked-plugin", &linked_main);
    std::string error;
    // The second load must also report success, although it does not run main again.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(standin::load_plugin("linked-plugin", &error)) << error;
    EXPECT_EQ(linked_main_calls, 1);
    EXPECT_NE(standin::find_class("box", "linked.thing"), nullptr);
    // Other names are still files.
    EXPECT_FALSE(standin::load_plugin("linked-plugin-not", &error));
}

TEST_F(Standin, RejectsBadClassDefinitions) {
    auto ctor =
        reinterpret_cast<method>(reinterpret_cast<void (*)()>(+[]() -> void * { return nullptr; }));
    // The three definitions differ in one point each: a negative record size is refused, a
    // constructor typed A_FLOAT is refused, and the same size of 64 with A_GIMME is accepted.
    EXPECT_EQ(class_new("bad.size", ctor, nullptr, -1, nullptr, A_GIMME, 0), nullptr);
    EXPECT_EQ(class_new("bad.ctor", ctor, nullptr, 64, nullptr, A_FLOAT, 0), nullptr);
    t_class *c = class_new("bad.methods", ctor, nullptr, 64, nullptr, A_GIMME, 0);
    ASSERT_NE(c, nullptr);
    // A non-zero return means refusal. Two typed arguments and the unknown type 77 are both turned
    // down, and the count of 1 below shows that a refused method leaves no entry behind.
    EXPECT_NE(class_addmethod(c, ctor, "two", A_FLOAT, A_FLOAT, 0), 0);
    EXPECT_NE(class_addmethod(c, ctor, "odd", 77, 0), 0);
    EXPECT_EQ(class_addmethod(c, ctor, "fine", A_FLOAT, 0), 0);
    EXPECT_EQ(standin::class_methods(c).size(), 1u);
    EXPECT_EQ(class_register(gensym("box"), c), 0);
    // Same name in the same name space: refused, the first stays.
    t_class *twin = class_new("bad.methods", ctor, nullptr, 64, nullptr, A_GIMME, 0);
    EXPECT_NE(class_register(gensym("box"), twin), 0);
    EXPECT_EQ(standin::find_class("box", "bad.methods"), c);
}

// --- instances ---

TEST_F(Standin, CountsSignalInletsAndOutletsFromCreation) {
    // The first creation argument sets the signal inlets and the second the signal outlets;
    // without arguments the fixture has one of each. Zero inlets is a valid layout.
    struct {
        std::vector<t_atom> args;
        int inlets, outlets;
    } cases[] = {
        {{}, 1, 1},
        {{make_long(2), make_long(3)}, 2, 3},
        {{make_long(0), make_long(2)}, 0, 2},
    };
    for (const auto &c : cases) {
        t_fixture *x = make(c.args);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(standin::signal_inlets(obj(x)), c.inlets);
        EXPECT_EQ(standin::signal_outlets(obj(x)), c.outlets); // the message outlet not counted
        EXPECT_EQ(x->ob.z_sigins, c.inlets);
        standin::free_instance(obj(x));
    }
}

TEST_F(Standin, AllocatesAZeroFilledRecordOfTheClass) {
    t_fixture *x = make();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->ob.z_ob.o_class, cls);
    EXPECT_EQ(x->messages, 0);
    EXPECT_EQ(x->dc, 0.0);
    EXPECT_EQ(x->dsp_calls, 0);
    EXPECT_EQ(standin::live_instances(), 1u);
    standin::free_instance(obj(x));
    EXPECT_EQ(standin::live_instances(), 0u);
    // Here obj only forms an address and reads nothing from the freed record; the host has to
    // recognise the pointer as no longer live.
    standin::free_instance(obj(x)); // stale pointer: ignored
}

TEST_F(Standin, ResetFreesWhatIsLeft) {
    ASSERT_NE(make(), nullptr);
    ASSERT_NE(make(), nullptr);
    standin::reset();
    EXPECT_EQ(standin::live_instances(), 0u);
    // Each constructor holds a scratch block, so zero live blocks shows that reset ran the
    // destructors' cleanup and did not merely forget the instances.
    EXPECT_EQ(standin::memory().live_blocks, 0u);
}

// --- delivery ---

TEST_F(Standin, SetsZInToTheInletBeforeTheHandler) {
    t_fixture *x = make();
    // Numbers beyond the fixture's single inlet are delivered unchanged. The two extremes would
    // come out different if the host narrowed the inlet to a smaller integer on the way.
    const t_host_long inlets[] = {0,
                                  1,
                                  5,
                                  -1,
                                  std::numeric_limits<t_host_long>::max(),
                                  std::numeric_limits<t_host_long>::min()};
    for (t_host_long inlet : inlets) {
        ASSERT_TRUE(standin::send(obj(x), inlet, "dc", {make_float(1)}));
        EXPECT_EQ(x->last_inlet, inlet);
    }
    EXPECT_EQ(x->messages, 6);
}

TEST_F(Standin, ConvertsTheFirstAtomForAFloatHandler) {
    struct {
        std::vector<t_atom> args;
        double dc;
    } cases[] = {
        {{}, 0.0},
        {{make_long(3)}, 3.0},
        {{make_float(2.5)}, 2.5},
        {{make_sym("x")}, 0.0},
        {{make_float(-1.25), make_float(9)}, -1.25}, // the rest ignored
    };
    t_fixture *x = make();
    for (const auto &c : cases) {
        // Presetting 99 tells a delivered 0.0 from a handler that was not called, which matters
        // for the empty and the symbol rows.
        x->dc = 99;
        ASSERT_TRUE(standin::send(obj(x), 0, "dc", c.args));
        EXPECT_EQ(x->dc, c.dc);
    }
    ASSERT_TRUE(standin::send(obj(x), 0, "bang", {}));
    EXPECT_EQ(x->bangs, 1);
    EXPECT_EQ(x->bang_value, 0.0);
}

TEST_F(Standin, DeliversLongSymbolAndGimmeHandlers) {
    t_fixture *x = make();
    ASSERT_TRUE(standin::send(obj(x), 0, "int", {make_float(-2.9)}));
    // Conversion cuts towards zero: -2.9 becomes -2, where rounding down would give -3.
    EXPECT_EQ(x->last_long, -2);
    ASSERT_TRUE(standin::send(obj(x), 0, "set", {make_sym("foo")}));
    EXPECT_EQ(x->last_sym, gensym("foo"));
    ASSERT_TRUE(standin::send(obj(x), 0, "set", {}));
    // A missing symbol argument arrives as the empty symbol, not as a null pointer.
    EXPECT_EQ(x->last_sym, gensym(""));

    ASSERT_TRUE(standin::send(obj(x), 2, "list", {make_long(4), make_float(0.5), make_sym("s")}));
    EXPECT_EQ(x->list_selector, gensym("list"));
    // Fatal, because the lines below index list_atoms.
    ASSERT_EQ(x->list_argc, 3);
    EXPECT_EQ(x->list_atoms[0].a_type, A_LONG);
    EXPECT_EQ(x->list_atoms[0].a_w.w_long, 4);
    EXPECT_EQ(x->list_atoms[1].a_w.w_float, 0.5);
    EXPECT_EQ(x->list_atoms[2].a_w.w_sym, gensym("s"));
    ASSERT_TRUE(standin::send(obj(x), 0, "list", {}));
    EXPECT_EQ(x->list_argc, 0);
}

TEST_F(Standin, PostsOneLineForAnUnknownSelectorAndChangesNothing) {
    t_fixture *x = make();
    // One accepted message first gives the record known values: one message, inlet 3, dc 1. The
    // refused sends use inlet 7 and value 5, so any leak of either would show.
    ASSERT_TRUE(standin::send(obj(x), 3, "dc", {make_float(1)}));
    standin::clear_console();
    for (const char *selector : {"foo", "dsp64"}) { // A_CANT is not for messages either
        EXPECT_FALSE(standin::send(obj(x), 7, selector, {make_float(5)}));
        EXPECT_EQ(x->messages, 1);
        EXPECT_EQ(x->ob.z_in, 3);
        EXPECT_EQ(x->dc, 1.0);
    }
    EXPECT_EQ(standin::console_lines(),
              (std::vector<std::string>{"fixture.gain~: doesn't understand \"foo\"",
                                        "fixture.gain~: doesn't understand \"dsp64\""}));
}

TEST_F(Standin, DeliversToANonSignalClassWithoutTouchingZIn) {
    // The plain record is smaller than a t_pxobject; writing z_in there would overrun it.
    t_class *plain = standin::find_class("box", "fixture.plain");
    t_object *p = standin::new_instance(plain, {});
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(standin::send(p, 4, "float", {make_float(2)}));
    EXPECT_EQ(standin::signal_inlets(p), 0);
    EXPECT_FALSE(standin::start_dsp(p, {}, 64));
    standin::free_instance(p);
}

TEST_F(Standin, CallsMethodsDirectlyThroughObjectMethod) {
    t_fixture *x = make();
    // A value that no inlet delivery set. The check near the end shows that direct calls leave
    // z_in alone, so a handler called this way sees whatever inlet was there before.
    x->ob.z_in = 5;
    object_method(obj(x), gensym("dc"), 1.5);
    EXPECT_EQ(x->dc, 1.5);
    object_method(obj(x), gensym("int"), t_atom_long{-7});
    EXPECT_EQ(x->last_long, -7);
    // This form takes pointer-sized slots, so the integer 9 travels inside a pointer and the
    // unused slots are null.
    object_method_imp(obj(x), gensym("int"), reinterpret_cast<void *>(intptr_t{9}), nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(x->last_long, 9);
    char label[512] = {};
    // An A_CANT method such as assist can be called directly, although send refuses that kind of
    // method as a message.
    object_method(obj(x), gensym("assist"), static_cast<void *>(nullptr), t_host_long{1},
                  t_host_long{3}, label);
    EXPECT_STREQ(label, "in 3");
    EXPECT_EQ(x->ob.z_in, 5); // not an inlet delivery
    standin::clear_console();
    // The handler is typed A_GIMME and expects a selector, a count and atoms, which this call does
    // not supply; the host posts a line instead of calling it.
    object_method(obj(x), gensym("list"));
    object_method(obj(x), gensym("nonesuch"));
    EXPECT_EQ(
        standin::console_lines(),
        (std::vector<std::string>{"fixture.gain~: \"list\" cannot be called through object_method",
                                  "fixture.gain~: doesn't understand \"nonesuch\""}));
}

// --- atom readers ---

TEST(AtomReaders, ConvertEveryAtomWithoutUndefinedBehaviour) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const t_atom_long max = std::numeric_limits<t_atom_long>::max();
    const t_atom_long min = std::numeric_limits<t_atom_long>::min();
    // Converting an out-of-range double to an integer is undefined in C++, so the readers must
    // clamp first. 2^63 = 9223372036854775808 is one more than the largest long and yields max,
    // while -2^63 is exactly min. NaN and symbols read as 0.
    struct {
        t_atom atom;
        t_atom_long as_long;
        double as_double; // NaN: expect NaN
    } cases[] = {
        {make_long(5), 5, 5.0},
        {make_long(-7), -7, -7.0},
        {make_long(max), max, static_cast<double>(max)},
        {make_float(2.9), 2, 2.9},
        {make_float(-2.9), -2, -2.9},
        {make_float(-0.0), 0, -0.0},
        {make_float(nan), 0, nan},
        {make_float(inf), max, inf},
        {make_float(-inf), min, -inf},
        {make_float(1e30), max, 1e30},
        {make_float(-1e30), min, -1e30},
        {make_float(9223372036854775808.0), max, 9223372036854775808.0},
        {make_float(-9223372036854775808.0), min, -9223372036854775808.0},
        {make_sym("seven"), 0, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.atom.a_type << " long " << c.as_long);
        EXPECT_EQ(atom_getintarg(0, 1, &c.atom), c.as_long);
        // Any value absent from the table would do; it shows that the reader wrote its result.
        t_atom_long l = 42;
        EXPECT_EQ(atom_arg_getlong(&l, 0, 1, &c.atom), 0);
        EXPECT_EQ(l, c.as_long);
        double d = 42;
        EXPECT_EQ(atom_arg_getdouble(&d, 0, 1, &c.atom), 0);
        if (std::isnan(c.as_double)) {
            EXPECT_TRUE(std::isnan(d));
        } else {
            EXPECT_EQ(d, c.as_double);
        }
    }
}

TEST(AtomReaders, LeaveTargetsAloneAtAnAbsentPosition) {
    const t_atom atoms[2] = {make_long(1), make_long(2)};
    // The rows are an index below zero, an index equal to the count, an empty list, and a null
    // list with a count of 2. The reader that returns its value gives 0; the other two return
    // non-zero and must leave the 42 in place.
    struct {
        t_host_long idx, argc;
        const t_atom *argv;
    } cases[] = {{-1, 2, atoms}, {2, 2, atoms}, {0, 0, atoms}, {0, 2, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "idx " << c.idx << " argc " << c.argc);
        EXPECT_EQ(atom_getintarg(static_cast<short>(c.idx), static_cast<short>(c.argc), c.argv), 0);
        t_atom_long l = 42;
        EXPECT_NE(atom_arg_getlong(&l, c.idx, c.argc, c.argv), 0);
        EXPECT_EQ(l, 42);
        double d = 42;
        EXPECT_NE(atom_arg_getdouble(&d, c.idx, c.argc, c.argv), 0);
        EXPECT_EQ(d, 42);
    }
    EXPECT_NE(atom_arg_getlong(nullptr, 0, 2, atoms), 0);
}

// --- console ---

TEST_F(Standin, PostsFormattedLinesPrefixedWithTheClass) {
    t_fixture *x = make();
    standin::clear_console();
    object_post(obj(x), "%d %s %.1f", 3, "three", 3.0);
    // Without an object there is no class name, so the line carries no prefix.
    object_post(nullptr, "no %s", "object");
    // The line break turns into a space, so one post remains one console line.
    object_post(obj(x), "two\nlines");
    EXPECT_EQ(standin::console_lines(),
              (std::vector<std::string>{"fixture.gain~: 3 three 3.0", "no object",
                                        "fixture.gain~: two lines"}));
}

TEST_F(Standin, CutsAVeryLongLineInsteadOfOverflowing) {
    std::string huge(100000, 'x');
    object_post(nullptr, "%s", huge.c_str());
    // Here the length comes from the field width and not from a long argument, so measuring the
    // arguments would not be enough to bound the output.
    object_post(nullptr, "%100000d", 1);
    auto lines = standin::console_lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto &line : lines) {
        EXPECT_GT(line.size(), 1000u);
        EXPECT_LE(line.size(), 16384u);
    }
}

TEST_F(Standin, PrintsInsteadOfCapturingWhenCaptureIsOff) {
    standin::capture_console(false);
    // GoogleTest's own capture must be on before the post, or the line goes to the real stderr.
    testing::internal::CaptureStderr();
    object_post(nullptr, "to stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
    EXPECT_TRUE(standin::console_lines().empty());
}

// --- sample rate and the DSP chain ---

TEST_F(Standin, ReportsTheRateAsAFloatAndPassesTheDoubleToDsp64) {
    // 44100.3 has no exact float: the nearest is 44100.30078125. It therefore separates the float
    // that sys_getsr returns from the double that dsp64 must receive unrounded.
    for (double hz : {48000.0, 44100.3, 1.0}) {
        standin::set_sample_rate(hz);
        EXPECT_EQ(sys_getsr(), static_cast<float>(hz));
        t_fixture *x = make();
        ASSERT_TRUE(standin::start_dsp(obj(x), {1}, 64));
        EXPECT_EQ(x->dsp_rate, hz);
        standin::free_instance(obj(x));
    }
}

TEST_F(Standin, BuildsTheChainThroughEitherCallingForm) {
    for (bool imp : {false, true}) {
        SCOPED_TRACE(imp ? "object_method_imp" : "object_method");
        std::vector<t_atom> args = {make_long(2), make_long(3)};
        if (imp) args.push_back(make_sym("imp"));
        t_fixture *x = make(args);
        // The list holds one connection count per signal inlet, here inlet 0 connected and inlet 1
        // not, and 32 is the largest block that perform may then ask for.
        ASSERT_TRUE(standin::start_dsp(obj(x), {1, 0}, 32));
        EXPECT_EQ(x->dsp_calls, 1);
        EXPECT_EQ(x->counts[0], 1);
        EXPECT_EQ(x->counts[1], 0);
        EXPECT_EQ(x->dsp_maxvs, 32);
        EXPECT_EQ(x->dsp_flags, 0);
        ASSERT_TRUE(standin::perform(obj(x), 20));
        EXPECT_EQ(x->performs, 1);
        EXPECT_EQ(x->perf_numins, 2);
        EXPECT_EQ(x->perf_numouts, 3);
        EXPECT_EQ(x->perf_frames, 20);
        // The flags and the user pointer given when the routine was added must come back unchanged
        // in the perform call.
        EXPECT_EQ(x->perf_flags, fixture_dsp_flags);
        EXPECT_EQ(x->perf_userparam, &x->marker);
        ASSERT_TRUE(standin::perform(obj(x), 0)); // zero-length blocks are allowed
        EXPECT_EQ(x->perf_frames, 0);
        standin::free_instance(obj(x));
    }
    EXPECT_TRUE(standin::console_lines().empty());
}

TEST_F(Standin, RefusesDspArgumentsThatDoNotFit) {
    t_fixture *x = make({make_long(2), make_long(1)});
    // Each refusal has one cause: perform before start_dsp, too few counts, a vector size of 0,
    // and one above the limit. After a valid start at 16, blocks of 17 and -1 frames are refused
    // too.
    EXPECT_FALSE(standin::perform(obj(x), 8));         // not started
    EXPECT_FALSE(standin::start_dsp(obj(x), {1}, 64)); // one count for two inlets
    EXPECT_FALSE(standin::start_dsp(obj(x), {1, 1}, 0));
    EXPECT_FALSE(standin::start_dsp(obj(x), {1, 1}, standin::max_vector_size_limit + 1));
    ASSERT_TRUE(standin::start_dsp(obj(x), {1, 1}, 16));
    EXPECT_FALSE(standin::perform(obj(x), 17));
    EXPECT_FALSE(standin::perform(obj(x), -1));
    // A refused block must not reach the perform routine at all.
    EXPECT_EQ(x->performs, 0);
    // Buffer indices start at 0, so with two inlets and one outlet these are the first ones out of
    // range.
    EXPECT_EQ(standin::input_buffer(obj(x), 2), nullptr);
    EXPECT_EQ(standin::output_buffer(obj(x), 1), nullptr);
}

TEST_F(Standin, AliasesOutputsToInputsUnlessZNoInplaceIsSet) {
    for (bool no_inplace : {false, true}) {
        SCOPED_TRACE(no_inplace ? "Z_NO_INPLACE" : "in place allowed");
        std::vector<t_atom> args = {make_long(2), make_long(3)};
        if (no_inplace) args.push_back(make_sym("noinplace"));
        t_fixture *x = make(args);
        ASSERT_TRUE(standin::start_dsp(obj(x), {1, 1}, 8));
        ASSERT_TRUE(standin::perform(obj(x), 8));
        // Output i shares the buffer of input i unless the object forbids it. A perform routine
        // that allows this must read an input sample before writing the output at the same
        // position.
        EXPECT_EQ(x->perf_outs[0] == x->perf_ins[0], !no_inplace);
        EXPECT_EQ(x->perf_outs[1] == x->perf_ins[1], !no_inplace);
        // The third output has no input of the same number, so it needs a buffer of its own in
        // both modes.
        for (double *in : {x->perf_ins[0], x->perf_ins[1]})
            EXPECT_NE(x->perf_outs[2], in);
        EXPECT_EQ(standin::output_buffer(obj(x), 0) == standin::input_buffer(obj(x), 0),
                  !no_inplace);
        standin::free_instance(obj(x));
    }
}

TEST_F(Standin, RunsPerformOnTheDriversBuffers) {
    t_fixture *x = make({make_long(1), make_long(4)});
    ASSERT_TRUE(standin::send(obj(x), 0, "float", {make_float(2)}));
    ASSERT_TRUE(standin::send(obj(x), 0, "dc", {make_float(0.5)}));
    // Set before start_dsp, because dsp64 receives the rate at that moment and the fourth output
    // repeats it.
    standin::set_sample_rate(22050);
    ASSERT_TRUE(standin::start_dsp(obj(x), {1}, 8));
    double *in = standin::input_buffer(obj(x), 0);
    for (int i = 0; i < 8; ++i)
        in[i] = i;
    ASSERT_TRUE(standin::perform(obj(x), 5));
    for (int i = 0; i < 5; ++i) {
        // Gain 2 and offset 0.5 turn sample 3 into 6.5. The expected value is computed from i and
        // not read from the input, since output 0 may have overwritten that buffer.
        EXPECT_EQ(standin::output_buffer(obj(x), 0)[i], i * 2 + 0.5);
        EXPECT_EQ(standin::output_buffer(obj(x), 1)[i], 5.0);     // block length
        EXPECT_EQ(standin::output_buffer(obj(x), 2)[i], 1.0);     // count of inlet 0
        EXPECT_EQ(standin::output_buffer(obj(x), 3)[i], 22050.0); // dsp64's rate
    }
}

TEST_F(Standin, StopsCallingPerformAfterZDspFree) {
    t_fixture *x = make();
    ASSERT_TRUE(standin::start_dsp(obj(x), {1}, 8));
    ASSERT_TRUE(standin::perform(obj(x), 8));
    z_dsp_free(&x->ob);
    // Once the signal state is released the host refuses to perform, hands out no buffers and does
    // not let the chain start again.
    EXPECT_FALSE(standin::perform(obj(x), 8));
    EXPECT_EQ(x->performs, 1);
    EXPECT_EQ(standin::input_buffer(obj(x), 0), nullptr);
    EXPECT_FALSE(standin::start_dsp(obj(x), {1}, 8));
    standin::free_instance(obj(x)); // its destructor frees again: harmless
    EXPECT_EQ(standin::memory().unreleased_signal_states, 0);
}

TEST_F(Standin, CountsAnObjectReleasedWithoutZDspFree) {
    // The "nofree" argument makes the fixture leave out z_dsp_free when it is destroyed, which the
    // host counts once the instance is gone.
    t_fixture *x = make({make_sym("nofree")});
    standin::free_instance(obj(x));
    EXPECT_EQ(standin::memory().unreleased_signal_states, 1);
}

TEST_F(Standin, IgnoresDspAdd64OutsideDsp64) {
    t_fixture *x = make();
    ASSERT_TRUE(standin::start_dsp(obj(x), {1}, 8));
    standin::clear_console();
    int late_calls = 0;
    // A lambda without captures converts to the plain routine pointer, so the counter has to
    // travel through the user pointer.
    t_perfroutine64 late = [](t_object *, t_object *, double **, t_host_long, double **,
                              t_host_long, t_host_long, t_host_long,
                              void *calls) { ++*static_cast<int *>(calls); };
    // The chain pointer was kept from the dsp64 call, which has returned by now. The late request
    // costs one console line, and the routine added earlier stays in place.
    object_method(x->dsp_chain, gensym("dsp_add64"), obj(x), late, t_host_long{0},
                  static_cast<void *>(&late_calls));
    EXPECT_EQ(standin::console_lines().size(), 1u);
    ASSERT_TRUE(standin::perform(obj(x), 8));
    EXPECT_EQ(x->performs, 1);
    EXPECT_EQ(late_calls, 0);
}

// --- assist ---

TEST_F(Standin, ReportsWhetherAssistWroteATerminatedLabel) {
    t_fixture *x = make();
    struct {
        t_host_long msg, arg;
        bool wrote;
        const char *label;
        bool posts;
    } cases[] = {
        {1, 0, true, "in 0", false}, {2, 1, true, "out 1", false},
        {1, 99, false, "", false}, // wrote nothing
        {1, 97, false, "", true},  // 512 bytes, no terminator
        {1, 98, false, "", true},  // past the 512 bytes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "arg " << c.arg);
        standin::clear_console();
        // A fresh string for each row, so a label from an earlier row cannot pass for this one's
        // result.
        std::string label;
        EXPECT_EQ(standin::assist(obj(x), c.msg, c.arg, &label), c.wrote);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(standin::console_lines().size(), c.posts ? 1u : 0u);
    }
}

// --- memory ---

TEST_F(Standin, AccountsEveryBlock) {
    void *a = t_getbytes(16);
    // A request for zero bytes still yields a real block: it counts as live, adds nothing to the
    // byte total and has to be freed.
    void *b = t_getbytes(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(standin::memory().live_blocks, 2u);
    EXPECT_EQ(standin::memory().live_bytes, 16u);
    t_freebytes(a, 16);
    t_freebytes(b, 0);
    standin::memory_stats m = standin::memory();
    EXPECT_EQ(m.live_blocks, 0u);
    EXPECT_EQ(m.allocations, 2u);
    EXPECT_EQ(m.frees, 2u);
    EXPECT_EQ(m.size_mismatches + m.double_frees + m.unknown_frees, 0u);
}

TEST_F(Standin, RecordsBadFreesWithoutCorruptingTheHeap) {
    void *a = t_getbytes(16);
    t_freebytes(a, 8); // wrong size: still released
    void *b = t_getbytes(8);
    t_freebytes(b, 8);
    t_freebytes(b, 8); // again
    int local = 0;
    t_freebytes(&local, sizeof local); // never handed out
    t_freebytes(nullptr, 4);           // like free(NULL): nothing
    standin::memory_stats m = standin::memory();
    EXPECT_EQ(m.size_mismatches, 1u);
    EXPECT_EQ(m.double_frees, 1u);
    EXPECT_EQ(m.unknown_frees, 1u);
    // Only the two real releases count: a, despite its wrong size, and the first free of b. The
    // repeated and the unknown free go to counters of their own.
    EXPECT_EQ(m.frees, 2u);
    EXPECT_EQ(m.live_blocks, 0u);
}

// The record of freed blocks is bounded: a double free of a recent block is still caught, one of
// a block freed long ago counts as an unknown free.
TEST_F(Standin, RemembersOnlyTheLatestFrees) {
    const std::size_t count = standin::remembered_frees_limit + 100;
    std::vector<void *> blocks;
    // All blocks are allocated before the first is freed, so no address is reused and each one
    // stands for a single block.
    for (std::size_t i = 0; i < count; ++i)
        blocks.push_back(t_getbytes(8));
    for (void *b : blocks)
        t_freebytes(b, 8);
    standin::memory_stats m = standin::memory();
    EXPECT_EQ(m.remembered_frees, standin::remembered_frees_limit);
    // The latest block is still on record, so this is a double free. The first was pushed out by
    // the 100 frees beyond the limit, so the next line counts as unknown.
    t_freebytes(blocks.back(), 8);
    t_freebytes(blocks.front(), 8);
    m = standin::memory();
    EXPECT_EQ(m.double_frees, 1u);
    EXPECT_EQ(m.unknown_frees, 1u);
    EXPECT_EQ(m.remembered_frees, standin::remembered_frees_limit);
}

TEST_F(Standin, LeavesNothingBehindAfterAnInstance) {
    t_fixture *x = make({make_long(2), make_long(2)});
    ASSERT_TRUE(standin::start_dsp(obj(x), {1, 1}, 64));
    ASSERT_TRUE(standin::perform(obj(x), 64));
    // Only memory taken through the host's allocator counts, so neither the instance record nor
    // the signal buffers appear here.
    EXPECT_EQ(standin::memory().live_blocks, 1u); // the fixture's scratch block
    standin::free_instance(obj(x));
    standin::memory_stats m = standin::memory();
    EXPECT_EQ(m.live_blocks, 0u);
    EXPECT_EQ(m.size_mismatches, 0u);
    EXPECT_EQ(m.allocations_in_perform, 0u);
}

TEST_F(Standin, CountsAllocationsMadeDuringPerformOnly) {
    t_fixture *x = make();
    ASSERT_TRUE(standin::start_dsp(obj(x), {1}, 8));
    // The message only sets a switch; from then on each block allocates and frees once, which
    // gives 2 and 2 after two blocks.
    ASSERT_TRUE(standin::send(obj(x), 0, "perform_alloc", {make_long(1)}));
    EXPECT_EQ(standin::memory().allocations_in_perform, 0u); // the constructor's doesn't count
    ASSERT_TRUE(standin::perform(obj(x), 8));
    ASSERT_TRUE(standin::perform(obj(x), 8));
    standin::memory_stats m = standin::memory();
    EXPECT_EQ(m.allocations_in_perform, 2u);
    EXPECT_EQ(m.frees_in_perform, 2u);
}

TEST_F(Standin, FailsTheKthAllocationOnce) {
    // The count starts at this call: the first request succeeds, the second returns null, and the
    // failure then disarms itself, so the third succeeds.
    standin::fail_allocation_after(2);
    void *a = t_getbytes(4);
    void *b = t_getbytes(4);
    void *c = t_getbytes(4);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(standin::memory().failed_allocations, 1u);
    t_freebytes(a, 4);
    t_freebytes(c, 4);
    standin::fail_allocation_after(1);
    // Zero cancels the pending failure, which would otherwise hit the next request.
    standin::fail_allocation_after(0); // disarmed
    void *d = t_getbytes(4);
    EXPECT_NE(d, nullptr);
    t_freebytes(d, 4);
}

TEST_F(Standin, ReleasesTheRecordOfAConstructorThatFails) {
    // The record itself is not a counted allocation, so the first one to fail is the constructor's
    // own. The host must then drop the half-built record and return null.
    standin::fail_allocation_after(1); // the constructor's scratch block
    EXPECT_EQ(make(), nullptr);
    EXPECT_EQ(standin::live_instances(), 0u);
    EXPECT_EQ(standin::memory().live_blocks, 0u);
    // The failure was used up by the first attempt, so creation works again without a reset.
    t_fixture *x = make();
    EXPECT_NE(x, nullptr);
}

} // namespace
