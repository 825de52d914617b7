// A message takes effect at a block's start: another thread stores values while blocks render, and
// each block must equal one rendered from the same state with one stored value for all of it.
#include "engine_fixture.h"
#include "sample_loop.h"
#include "wavefront_loop.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// The motion state a block starts from.
struct block_start {
    std::vector<t_double> ball, fold;
    std::vector<t_int> direction, fold_dir;
    t_double bound_hi;

    explicit block_start(const bounce_state &x) : bound_hi(x.bound_hi) {
        for (t_int v = 0; v < x.voice_count; ++v) {
            ball.push_back(x.ball_loc[v]);
            fold.push_back(x.ptr_fold[v]);
            direction.push_back(x.direction[v]);
            fold_dir.push_back(x.ptr_fold_dir[v]);
        }
    }
    void restore(bounce_state &x) const {
        x.bound_hi = bound_hi;
        for (t_int v = 0; v < x.voice_count; ++v) {
            x.ball_loc[v] = ball[v];
            x.ptr_fold[v] = fold[v];
            x.direction[v] = direction[v];
            x.ptr_fold_dir[v] = fold_dir[v];
        }
    }
};

// Three voices that take the fast loop, voice 1 fast enough for the limiter to act on every frame,
// so that its frames go through the plain per-voice code.
void set_patch(bounce_state &x) {
    const double hz[] = {10000.0, 220.0, 330.0};
    const double symmetry[] = {0.1, 0.5, 0.3};
    for (int v = 0; v < 3; ++v) {
        bounce_store_float(&x, frequency_inlet(v), hz[v]);
        bounce_store_float(&x, symmetry_inlet(3, v), symmetry[v]);
        bounce_store_shape(&x, v + 1, 0.5);
    }
}

TEST(MessageTiming, AShapeLandingMidBlockWaitsForTheNextBlock) {
    constexpr double kAmounts[] = {0.5, -0.8};
    constexpr long kFrames = 64;
    engine_instance live({3, {}, {}, 0}), ref({3, {}, {}, 0});
    set_patch(live.x);
    set_patch(ref.x);
    block_buffers bl(3, kFrames);

    std::atomic<bool> stop{false};
    std::thread messages([&] {
        for (unsigned k = 0; !stop.load(std::memory_order_relaxed); ++k)
            for (int v = 1; v <= 3; ++v)
                bounce_store_shape(&live.x, v, kAmounts[k % 2]);
    });
    // Shaping leaves the motion alone, so each voice's samples must follow one amount from the
    // block's start, whichever the other voices follow.
    block_buffers by[2] = {block_buffers(3, kFrames), block_buffers(3, kFrames)};
    int mixed = 0, blocks = 0;
    for (; blocks < 3000 && mixed == 0; ++blocks) {
        const block_start start(live.x);
        ASSERT_TRUE(bounce_wavefront_block(&live.x, bl.ins.data(), bl.outs.data(), kFrames));
        for (int k = 0; k < 2; ++k) {
            start.restore(ref.x);
            for (int v = 1; v <= 3; ++v)
                bounce_store_shape(&ref.x, v, kAmounts[k]);
            bounce_render_block_plain(&ref.x, by[k].ins.data(), by[k].outs.data(), kFrames);
        }
        for (int v = 0; v < 3; ++v) {
            const std::size_t bytes = kFrames * sizeof(double);
            if (std::memcmp(bl.out[v].data(), by[0].out[v].data(), bytes) != 0 &&
                std::memcmp(bl.out[v].data(), by[1].out[v].data(), bytes) != 0)
                ++mixed;
        }
    }
    stop = true;
    messages.join();
    EXPECT_EQ(mixed, 0) << "block " << blocks << " mixed two shaping amounts in a voice";
}

} // namespace
