// Lifecycle stress through the binding: thousands of creations and releases with random arguments,
// several instances alive at once, DSP restarts with changed connections, vector sizes and
// sample rates, zero-length blocks, and allocation failures at creation. Nothing may leak or
// crash, and with ordinary inputs every output sample is finite.
#include "plugin_harness.h"

#include <cstdint>

namespace robustness {
namespace {

using standin::make_float;
using standin::make_long;
using standin::make_sym;

// One creation argument of a random atom type; values stay ordinary so the output must stay
// finite, and voice counts and modes go well past their ranges.
t_atom random_creation_atom(int position, std::mt19937_64 &rng) {
    auto pick = [&](long a, long b) { return std::uniform_int_distribution<long>(a, b)(rng); };
    auto uni = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(rng);
    };
    // One draw decides the type for every position: kind 0 gives a symbol one time in ten, and at
    // position 0 kind 1 gives an extreme integer, kinds 2 to 4 a small integer and 5 to 9 a float.
    const long kind = pick(0, 9);
    if (kind == 0) return make_sym("x");
    switch (position) {
    case 0:
        if (kind == 1) return make_long(pick(0, 1) ? INTPTR_MAX : INTPTR_MIN);
        return kind < 5 ? make_long(pick(-5, 15)) : make_float(uni(-5.0, 15.0));
    case 1:
    case 2:
        return kind < 4 ? make_long(pick(-10, 10)) : make_float(uni(-10.0, 10.0));
    case 3:
        return kind < 6 ? make_long(pick(-3, 4)) : make_float(uni(-3.0, 4.0));
    default:
        return make_float(uni(-1.0, 1.0)); // ignored
    }
}

// One call in four draws from the whole continuous range, so rates outside the table turn up too.
double random_rate(std::mt19937_64 &rng) {
    static const double rates[] = {8000,  11025, 22050, 32000,  44100,
                                   48000, 88200, 96000, 192000, 384000};
    if (rng() % 4 == 0) return std::uniform_real_distribution<double>(1000.0, 400000.0)(rng);
    return rates[rng() % std::size(rates)];
}

// n must be at least 1, because pick(1, n) needs its lower bound not above its upper.
void random_ordinary_message(t_object *x, int n, std::mt19937_64 &rng) {
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    auto uni = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(rng);
    };
    switch (pick(0, 5)) {
    case 0:
        // Inlets run from 0 to 2n + 1, so 0 to 7 for three voices. Half the values stay within 3
        // of zero, the others reach 15000 either way.
        standin::send(x, pick(0, 2 * n + 1), "float",
                      {make_float(uni(-3.0, 3.0) * (pick(0, 1) ? 1 : 5000))});
        break;
    case 1:
        // Three flags are sent whatever n is, so the list can be longer or shorter than the voice
        // count.
        standin::send(x, 0, "dc",
                      {make_long(pick(0, 1)), make_long(pick(0, 1)), make_long(pick(0, 1))});
        break;
    case 2:
        standin::send(x, 0, "fm",
                      {make_long(pick(1, n)), make_long(pick(1, n)), make_float(uni(-40, 40))});
        break;
    case 3:
        standin::send(x, 0, "shape", {make_long(pick(1, n)), make_float(uni(-1, 1))});
        break;
    case 4:
        standin::send(x, 0, "fmax", {make_float(uni(1, 15000))});
        break;
    default:
        standin::send(x, 0, "fmoff", {});
        break;
    }
}

// The pool entry owns x until release frees it; r.x is a second copy of the same pointer.
struct live {
    t_object *x;
    running r; // r.started false until the first DSP start
};

TEST_F(Robust, CreateReleaseCyclesWithDspRestarts) {
    const long cycles = static_cast<long>(env_number("BOUNCE_LIFECYCLE_CYCLES", 3000));
    SCOPED_TRACE(bounce_seed_note());
    // Every random choice comes from this one generator, so adding or removing a draw changes the
    // rest of the run for a given seed.
    std::mt19937_64 rng(bounce_test_seed());
    std::vector<live> pool;
    long created = 0, failed_creations = 0, restarts = 0, blocks = 0, empty_blocks = 0;

    // The block count covers all instances together, so it can be checked against zero only once
    // the pool is empty. A failed ASSERT here leaves just the lambda, not the test.
    auto release = [&](size_t i) {
        standin::free_instance(pool[i].x);
        pool.erase(pool.begin() + static_cast<long>(i));
        if (pool.empty()) {
            const standin::memory_stats m = standin::memory();
            ASSERT_EQ(m.live_blocks, 0u) << "after " << created << " creations";
            ASSERT_EQ(standin::live_instances(), 0u);
        }
    };

    for (long cycle = 0; cycle < cycles; ++cycle) {
        std::vector<t_atom> args;
        for (int i = static_cast<int>(rng() % 7); i > 0; --i)
            args.push_back(random_creation_atom(static_cast<int>(args.size()), rng));
        standin::set_sample_rate(random_rate(rng));
        // One creation in eight has one of its allocations fail.
        const bool arm = rng() % 8 == 0;
        const standin::memory_stats before = standin::memory();
        if (arm) standin::fail_allocation_after(1 + static_cast<long>(rng() % 40));
        t_object *x = standin::new_instance(bounce_class(), args);
        standin::fail_allocation_after(0);
        // The counter decides, not arm: a count of up to 40 may lie beyond the allocations a
        // creation makes, and then creation must succeed.
        if (standin::memory().failed_allocations > before.failed_allocations) {
            ASSERT_EQ(x, nullptr) << "an allocation failed, yet creation succeeded";
            // Compared with the count before creation, not with zero, since pooled instances hold
            // blocks of their own.
            ASSERT_EQ(standin::memory().live_blocks, before.live_blocks)
                << "failed creation leaked";
            ++failed_creations;
            continue;
        }
        ASSERT_NE(x, nullptr);
        ++created;
        pool.push_back({x, {}});

        // A few rounds on random live instances: messages, restarts, blocks, releases.
        for (int round = static_cast<int>(rng() % 6); round >= 0 && !pool.empty(); --round) {
            live &l = pool[rng() % pool.size()];
            // Read back from the instance, because the requested count may have been out of range,
            // a symbol or absent.
            const int n = static_cast<int>(rec(l.x)->voice_count);
            for (int m = static_cast<int>(rng() % 4); m > 0; --m)
                random_ordinary_message(l.x, n, rng);
            // A new instance must start here before its first block, as its r has no inlets or
            // vector size yet; later rounds restart it one time in three.
            if (!l.r.started || rng() % 3 == 0) {
                std::vector<short> counts(standin::signal_inlets(l.x));
                for (short &c : counts)
                    c = static_cast<short>(rng() % 2);
                if (rng() % 2) standin::set_sample_rate(random_rate(rng));
                const int vs = rng() % 5 == 0 ? 4096 : 1 + static_cast<int>(rng() % 256);
                l.r = running(l.x, counts, vs);
                ASSERT_TRUE(l.r.started);
                ++restarts;
            }
            for (int b = static_cast<int>(rng() % 4); b > 0; --b) {
                // Never more than the started vector size: with vs 64 the remainder is 0 to 64.
                const int frames = rng() % 4 == 0 ? 0 : static_cast<int>(rng() % (l.r.vs + 1));
                // The factor runs from 1.0 to 1.7, so inlet 0 stays at or below -1 and inlet 1 at
                // or above 1, and the two never cross.
                for (int k = 0; k < l.r.inlets; ++k)
                    l.r.fill(
                        k, ordinary_input(l.r.n, k) * (1.0 + 0.1 * static_cast<double>(rng() % 8)),
                        frames);
                ASSERT_TRUE(standin::perform(l.x, frames));
                frames == 0 ? ++empty_blocks : ++blocks;
                // The index is voice-major: with 64 frames, 130 means voice 2, frame 2. An empty
                // block yields -1, so the division by frames is not reached.
                const long bad = l.r.first_bad_output(frames);
                ASSERT_EQ(bad, -1) << "cycle " << cycle << ": output "
                                   << (bad >= 0 ? l.r.out(bad / frames)[bad % frames] : 0.0);
            }
            ASSERT_EQ(standin::memory().allocations_in_perform, 0u);
        }
        // Keep at most four alive; sometimes release all.
        while (pool.size() > 4 || (!pool.empty() && rng() % 3 == 0))
            release(rng() % pool.size());
        // Ends the test after a fatal failure inside release, which would otherwise let the cycles
        // go on.
        if (HasFatalFailure()) return;
    }
    // Emptying the pool makes the last release run the leak check once more.
    while (!pool.empty())
        release(pool.size() - 1);
    std::printf("lifecycle: %ld cycles, %ld instances, %ld failed creations, %ld DSP starts, "
                "%ld blocks, %ld empty blocks\n",
                cycles, created, failed_creations, restarts, blocks, empty_blocks);
    // Shows that the failure branch really ran; a run of very few cycles may not reach it.
    EXPECT_GT(failed_creations, 0);
    EXPECT_EQ(standin::memory().size_mismatches, 0u);
}

} // namespace
} // namespace robustness
