// Two message threads and an audio thread on the same instances at once, all three released by
// one start gate. Built with -fsanitize=thread this shows the shared fields free of data races; in
// every build it shows the output finite while any mix of messages arrives.
#include "plugin_harness.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace robustness {
namespace {

using standin::make_float;
using standin::make_long;

// One random message of any kind, with ordinary values (so the output must stay finite), to a
// random inlet of an n-voice instance.
void send_random_message(t_object *x, int n, std::mt19937_64 &rng) {
    auto uni = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(rng);
    };
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    const int inlet = pick(0, 2 * n + 1);
    switch (pick(0, 10)) {
    case 0:
        standin::send(x, inlet, "float", {make_float(uni(-2.0, 2.0))});
        break; // any role
    case 1:
        standin::send(x, pick(0, 1), "float", {make_float(uni(-2.0, 2.0))});
        break;
    case 2:
        standin::send(x, pick(2, n + 1), "float", {make_float(uni(-22000.0, 22000.0))});
        break;
    case 3:
        standin::send(x, pick(n + 2, 2 * n + 1), "float", {make_float(uni(-0.2, 1.2))});
        break;
    case 4: {
        std::vector<t_atom> flags;
        for (int i = pick(0, n + 1); i > 0; --i)
            flags.push_back(make_long(pick(-3, 300)));
        standin::send(x, inlet, "dc", flags);
        break;
    }
    case 5: // mostly valid voices; an invalid one posts a line
        standin::send(x, inlet, "fm",
                      {make_long(pick(0, 15) ? pick(1, n) : 0), make_long(pick(1, n)),
                       make_float(uni(-60.0, 60.0))});
        break;
    case 6:
        standin::send(x, inlet, "fmoff", {});
        break;
    case 7:
        standin::send(x, inlet, "shape", {make_long(pick(0, n + 1)), make_float(uni(-1.5, 1.5))});
        break;
    case 8:
        standin::send(x, inlet, "fmax", {make_float(uni(-10.0, 20000.0))});
        break;
    case 9:
        standin::send(x, inlet, "exact", {make_long(pick(0, 1))});
        break;
    default:
        standin::send(x, inlet, "bang", {});
        break;
    }
}

TEST_F(Robust, MessageStormWhileRendering) {
    const double seconds = env_number("BOUNCE_STORM_SECONDS", 2.0);
    SCOPED_TRACE(bounce_seed_note());
    struct target {
        running r;
        int signal_lo; // an inlet whose signal the renderer writes
    };
    // A shaper instance with bound, frequency and symmetry signals, and a PTR one with an upper
    // bound signal and floats elsewhere.
    t_object *a = standin::new_instance(
        bounce_class(), {make_long(4), make_float(-1), make_float(1), make_long(0)});
    t_object *b = standin::new_instance(
        bounce_class(), {make_long(3), make_float(-0.5), make_float(0.7), make_long(1)});
    ASSERT_TRUE(a && b);
    std::vector<running> targets;
    targets.emplace_back(a, std::vector<short>{1, 0, 0, 1, 0, 0, 0, 0, 1, 0}, 64);
    targets.emplace_back(b, std::vector<short>{0, 1, 0, 0, 0, 0, 0, 0}, 64);
    for (const running &t : targets)
        ASSERT_TRUE(t.started);

    // A start gate for the three threads. Not std::barrier: libstdc++ 12's atomic wait can miss a
    // wake-up on Windows and hang there.
    std::mutex gate_mutex;
    std::condition_variable gate;
    int arrived = 0;
    auto start_together = [&] {
        std::unique_lock<std::mutex> lock(gate_mutex);
        if (++arrived == 3) {
            gate.notify_all();
        } else {
            gate.wait(lock, [&] { return arrived == 3; });
        }
    };
    std::atomic<bool> stop{false};
    std::atomic<long> sent[2] = {0, 0};
    long blocks = 0, frames_total = 0, bad_samples = 0;
    std::string first_bad;

    auto sender = [&](int id) {
        std::mt19937_64 rng(bounce_test_seed() + 1 + id);
        start_together();
        long count = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            const running &t = targets[rng() % targets.size()];
            send_random_message(t.x, t.n, rng);
            // Keep the captured console small: invalid "fm" and "bang" post lines.
            if (++count % 512 == 0) standin::clear_console();
        }
        sent[id] = count;
    };
    std::thread s0(sender, 0), s1(sender, 1);
    std::thread renderer([&] {
        std::mt19937_64 rng(bounce_test_seed());
        start_together();
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            for (const running &t : targets) {
                const int frames = 1 + static_cast<int>(rng() % 64);
                for (int k = 0; k < t.inlets; ++k) {
                    if (!t.connected(k)) continue;
                    double *in = t.in(k);
                    const double base = ordinary_input(t.n, k);
                    for (int f = 0; f < frames; ++f)
                        in[f] = base +
                                0.3 * std::sin(0.001 * static_cast<double>(frames_total + f) + k);
                }
                if (!standin::perform(t.x, frames)) {
                    first_bad = "perform refused a block";
                    ++bad_samples;
                    continue;
                }
                const long bad = t.first_bad_output(frames);
                if (bad >= 0) {
                    ++bad_samples;
                    if (first_bad.empty())
                        first_bad = "block " + std::to_string(blocks) + ", sample " +
                                    std::to_string(bad) + " is " +
                                    std::to_string(t.out(bad / frames)[bad % frames]);
                }
                ++blocks;
                frames_total += frames;
            }
        }
        stop = true;
    });
    s0.join();
    s1.join();
    renderer.join();

    std::printf("storm: %.1f s, %ld + %ld messages, %ld blocks, %ld frames\n", seconds,
                sent[0].load(), sent[1].load(), blocks, frames_total);
    EXPECT_GT(sent[0].load(), 0);
    EXPECT_GT(sent[1].load(), 0);
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(bad_samples, 0) << first_bad;
    for (running &t : targets)
        standin::free_instance(t.x);
}

} // namespace
} // namespace robustness
