// The inlet layout as the engine's door gives it: the count, what each inlet carries, and the
// connection flags in inlet order from counts of either width.
#include "engine_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

TEST(InletLayout, CountAndRoleOfEveryInlet) {
    EXPECT_EQ(bounce_inlet_count(1), 4);
    EXPECT_EQ(bounce_inlet_count(10), 22);
    EXPECT_EQ(bounce_inlet_count(kMaxVoices), kMaxInlets);
    using k = bounce_inlet_kind;
    struct Case {
        t_int voices, inlet;
        bounce_inlet_kind kind;
        t_int voice;
    } cases[] = {
        {1, -1, k::none, 0},
        {1, 0, k::lower_bound, 0},
        {1, 1, k::upper_bound, 0},
        {1, 2, k::frequency, 0},
        {1, 3, k::symmetry, 0},
        {3, 2, k::frequency, 0},
        {3, 4, k::frequency, 2},
        {3, 5, k::symmetry, 0},
        {3, 7, k::symmetry, 2},
        {10, 11, k::frequency, 9},
        {10, 12, k::symmetry, 0},
        {10, 21, k::symmetry, 9},
        // Past the last inlet: a symmetry of a voice past the last, which setters ignore.
        {3, 8, k::symmetry, 3},
    };
    for (const Case &c : cases) {
        const bounce_inlet_role r = bounce_inlet_of(c.voices, c.inlet);
        EXPECT_EQ(r.kind, c.kind) << c.voices << " voices, inlet " << c.inlet;
        if (c.kind != k::none && c.kind != k::lower_bound && c.kind != k::upper_bound) {
            EXPECT_EQ(r.voice, c.voice) << c.voices << " voices, inlet " << c.inlet;
        }
    }
}

// Signals on inlets 1, 3 and 7 of three voices: the upper bound, voice 1's frequency and voice
// 2's symmetry; a negative count is a connection too.
TEST(InletLayout, ConnectionsFollowTheInletOrder) {
    engine_instance e({3, {}, {}, {}});
    const short counts[] = {0, 1, 0, 2, 0, 0, 0, -1};
    const t_int flags[] = {0, 1, 0, 2, 0, 0, 0, -1};
    for (int width = 0; width < 2; ++width) {
        e.disconnect_all();
        if (width == 0) {
            bounce_set_connections(&e.x, counts);
        } else {
            bounce_set_connections(&e.x, flags);
        }
        EXPECT_EQ(e.x.bound_lo_conn, 0);
        EXPECT_NE(e.x.bound_hi_conn, 0);
        for (int v = 0; v < 3; ++v) {
            EXPECT_EQ(e.x.hz_conn[v] != 0, v == 1) << "voice " << v;
            EXPECT_EQ(e.x.symm_conn[v] != 0, v == 2) << "voice " << v;
        }
    }
}

// Creation overwrites whatever the record held and leaves every inlet unconnected, so a block
// rendered before any DSP start reads the stored values.
TEST(InletLayout, CreationLeavesEveryInletUnconnected) {
    checked_heap heap;
    bounce_state x;
    std::memset(static_cast<void *>(&x), 0xff, sizeof x);
    ASSERT_TRUE(
        bounce_create(&x, bounce_clamp_creation({3, {}, {}, {}}), 44100.0, heap.allocator()));
    EXPECT_EQ(x.srate, 44100.0);
    EXPECT_EQ(x.bound_lo_conn, 0);
    EXPECT_EQ(x.bound_hi_conn, 0);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(x.hz_conn[v], 0);
        EXPECT_EQ(x.symm_conn[v], 0);
    }
    block_buffers b(3, 64);
    for (auto &in : b.in)
        std::fill(in.begin(), in.end(), 1e300); // never read
    bounce_render_block(&x, b.ins.data(), b.outs.data(), 64);
    for (int v = 0; v < 3; ++v) {
        for (double s : b.out[v])
            ASSERT_TRUE(s >= -1.0 && s <= 1.0) << "voice " << v;
    }
    bounce_release(&x, heap.allocator());
    EXPECT_TRUE(heap.live.empty());
}

} // namespace
