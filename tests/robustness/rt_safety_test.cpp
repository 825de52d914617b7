// Real-time safety of the perform path: over every mode, connection pattern and control setting,
// perform allocates nothing, frees nothing, posts nothing and calls no host operation (the
// stand-in counts allocations, host_watch on Linux the host calls). Built with -fsanitize=realtime
// any allocation, lock or blocking system call in perform also stops the test.
#include "plugin_harness.h"

#ifdef BOUNCE_HOST_WATCH
#include "host_watch.h"
#endif

namespace robustness {
namespace {

using standin::make_float;
using standin::make_long;

#if defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#define BOUNCE_RTSAN 1
#endif
#endif

// 32-bit builds install perform through object_method, which the watch cannot forward.
#if defined(BOUNCE_HOST_WATCH) && INTPTR_MAX == INT64_MAX
constexpr bool kWatched = true;
#else
constexpr bool kWatched = false;
#endif
#ifndef BOUNCE_HOST_WATCH
namespace host_watch {
inline long perform_calls() {
    return 0;
}
inline long host_calls_in_perform() {
    return 0;
}
inline const char *last_call_in_perform() {
    return nullptr;
}
inline void clear() {}
} // namespace host_watch
#endif

// The watch itself: it sees the plug-in's host calls and its perform routine, and a host call
// from a perform routine counts (and, under RealtimeSanitizer, the allocation and the lock the
// stand-in's t_getbytes makes in its own library stop the program).
TEST_F(Robust, HostOperationsAreSeenByTheWatch) {
#if !defined(BOUNCE_HOST_WATCH) || INTPTR_MAX != INT64_MAX
    GTEST_SKIP() << "the perform path is watched on 64-bit Linux only";
#else
    host_watch::clear();
    t_object *x = standin::new_instance(bounce_class(), {make_long(2)});
    ASSERT_NE(x, nullptr);
    // Creation allocates through the host: the watch sees the plug-in's calls.
    EXPECT_GT(host_watch::host_calls_outside_perform(), 0);
    running r(x, {}, 16);
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(standin::perform(x, 16));
    EXPECT_EQ(host_watch::perform_calls(), 1) << "the perform routine was not wrapped";
    standin::free_instance(x);

    auto allocate = [] { t_freebytes(t_getbytes(16), 16); };
#ifdef BOUNCE_RTSAN
    EXPECT_DEATH(host_watch::call_as_perform(allocate), "RealtimeSanitizer");
#else
    const long before = host_watch::host_calls_in_perform();
    host_watch::call_as_perform(allocate);
    EXPECT_EQ(host_watch::host_calls_in_perform() - before, 2);
#endif
#endif
}

TEST_F(Robust, PerformAllocatesNothingAndCallsNoHostOperation) {
    enum connections { none, all, mixed };
    long configurations = 0, blocks = 0;
    host_watch::clear();
    for (t_int mode : {0, 1}) {
        for (connections c : {none, all, mixed}) {
            for (bool fm : {false, true}) {
                for (bool dc : {false, true}) {
                    for (double shape : {0.7, -0.7, 0.05}) {
                        const int n = 1 + static_cast<int>(configurations % 10);
                        const std::string what =
                            "mode " + std::to_string(mode) + ", connections " + std::to_string(c) +
                            ", fm " + std::to_string(fm) + ", dc " + std::to_string(dc) +
                            ", shape " + std::to_string(shape) + ", voices " + std::to_string(n);
                        SCOPED_TRACE(what);
                        t_object *x =
                            standin::new_instance(bounce_class(), {make_long(n), make_float(-1),
                                                                   make_float(1), make_long(mode)});
                        ASSERT_NE(x, nullptr);
                        std::vector<short> counts(2 * n + 2, 0);
                        for (size_t k = 0; k < counts.size(); ++k)
                            counts[k] = c == all || (c == mixed && k % 3 == 1);
                        for (int v = 1; v <= n; ++v) {
                            standin::send(x, 0, "shape", {make_long(v), make_float(shape)});
                            if (fm)
                                standin::send(
                                    x, 0, "fm",
                                    {make_long(v), make_long(n + 1 - v), make_float(0.8)});
                        }
                        if (dc) standin::send(x, 0, "dc", std::vector<t_atom>(n, make_long(1)));
                        for (int vs : {1, 64, 4096}) {
                            running r(x, counts, vs);
                            ASSERT_TRUE(r.started);
                            for (int frames : {0, 1, vs / 2, vs}) {
                                r.fill_ordinary(frames);
                                standin::clear_console();
                                ASSERT_TRUE(standin::perform(x, frames));
                                ++blocks;
                                EXPECT_TRUE(standin::console_lines().empty())
                                    << standin::console_lines().front();
                            }
                            // Between blocks the host changes the rate and a message arrives.
                            standin::set_sample_rate(vs == 64 ? 96000.0 : 44100.0);
                            standin::send(x, 2, "float", {make_float(1000.0 * vs)});
                        }
                        const standin::memory_stats m = standin::memory();
                        ASSERT_EQ(m.allocations_in_perform, 0u);
                        ASSERT_EQ(m.frees_in_perform, 0u);
                        const char *last = host_watch::last_call_in_perform();
                        ASSERT_EQ(host_watch::host_calls_in_perform(), 0)
                            << "last: " << (last ? last : "");
                        standin::free_instance(x);
                        ++configurations;
                    }
                }
            }
        }
    }
    if (kWatched) {
        EXPECT_EQ(host_watch::perform_calls(), blocks) << "every block went through the wrapper";
    }
    std::printf("real-time safety: %ld configurations, %ld blocks\n", configurations, blocks);
}

} // namespace
} // namespace robustness
