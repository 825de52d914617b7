// Scores rendered through the real plug-in by the renderer's player: vector-size invariance,
// event timing, and equality with the engine driven directly.
#include "bounce_engine.h"
#include "player.h"
#include "plugin_fixture.h"
#include "standin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Parses the score, then plays it through the plug-in. Failures are reported with EXPECT, since
// the function returns a value, so a buffer comes back even after an error. A null input means the
// score has no input file.
render::audio_buffer render_score(const std::string &text,
                                  const render::audio_buffer *input = nullptr) {
    render::score s;
    render::score_error parse_error;
    EXPECT_TRUE(render::parse_score(text, &s, &parse_error))
        << parse_error.line << ": " << parse_error.message;
    render::play_options options;
    options.plugin_path = BOUNCE_PLUGIN_PATH;
    render::audio_buffer out;
    render::play_error error;
    EXPECT_TRUE(render::render_to_buffer(s, input, options, &out, &error))
        << error.line << ": " << error.message;
    return out;
}

// The shapes are compared first, so memcmp is reached only when channels and frames agree; the
// samples must then match bit for bit.
bool same_samples(const render::audio_buffer &a, const render::audio_buffer &b) {
    return a.channels == b.channels && a.frames == b.frames &&
           std::memcmp(a.samples.data(), b.samples.data(), a.samples.size() * sizeof(double)) == 0;
}

using Render = plugin_test;

// Every event at frame 0: the vector size cannot change a sample.
TEST_F(Render, VectorSizeDoesNotChangeTheOutput) {
    for (const char *mode : {"0", "1"}) {
        const std::string body =
            std::string("new 4 -0.9 0.8 ") + mode +
            "\nframes 5000\n"
            "@0 2 float 180\n@0 3 float 265.5\n@0 5 float 1234\n"
            "@0 7 float 0.2\n@0 9 float 0.85\n@0 0 fm 1 3 0.8\n@0 0 fm 4 2 -1.5\n"
            "@0 0 dc 1 0 1\n@0 0 shape 2 -0.9\n@0 0 shape 3 0.6\n@0 0 fmax 9000\n";
        // The reference is rendered with vectors of 64. As 5000 is a multiple of neither 64 nor 7,
        // the frame count also ends inside a vector: 78 * 64 is 4992, leaving 8 frames.
        const render::audio_buffer reference = render_score("vs 64\n" + body);
        // Two empty buffers would compare equal, so the size of the reference is checked before it
        // is used.
        ASSERT_EQ(reference.channels, 4);
        ASSERT_EQ(reference.frames, 5000);
        for (const char *vs : {"1", "7"}) {
            EXPECT_TRUE(
                same_samples(render_score(std::string("vs ") + vs + "\n" + body), reference))
                << "mode " << mode << ", vs " << vs;
        }
    }
}

// The engine, given the same values and the same event timing, computes the same samples: a
// message at frame 300 with vs 1 takes effect from frame 300 on.
TEST_F(Render, RenderEqualsTheEngineDrivenDirectly) {
    for (t_int mode : {0, 1}) {
        const long frames = 2000, at = 300;
        // A vector size of 1 lets an event take effect on its exact frame.
        const render::audio_buffer out = render_score(
            "new 2 -1 1 " + std::to_string(mode) +
            "\nvs 1\nframes 2000\n@0 2 float 440\n"
            "@0 0 shape 1 0.7\n@300 3 float 90\n@300 0 fm 2 1 0.3\n@300 5 float 0.1\n");

        bounce_state x{};
        const bounce_allocator heap = bounce_heap_allocator();
        ASSERT_TRUE(bounce_create(&x, bounce_clamp_creation({2, -1.0, 1.0, mode}), 44100.0f, heap));
        // The score has no connect line, so all inlets count as unconnected.
        x.bound_lo_conn = x.bound_hi_conn = 0;
        for (int v = 0; v < 2; ++v)
            x.hz_conn[v] = x.symm_conn[v] = 0;
        bounce_store_float(&x, 2, 440);
        bounce_store_shape(&x, 1, 0.7);
        std::vector<double> a(frames), b(frames), zeros(frames);
        // Two voices have 2 * 2 + 2 = 6 inlets, and all can share one block of zeros.
        std::vector<double *> ins(6, zeros.data());
        double *outs[2] = {a.data(), b.data()};
        // Renders frames 0 to 299 with the first values only; the stores that follow match the
        // events at frame 300.
        bounce_render_block(&x, ins.data(), outs, at);
        bounce_store_float(&x, 3, 90);
        bounce_store_fm(&x, 2, 1, 0.3);
        bounce_store_float(&x, 5, 0.1);
        // The second call writes on behind the first 300 frames, and x carries its state across
        // the gap, so the two calls make one continuous signal.
        double *rest[2] = {a.data() + at, b.data() + at};
        bounce_render_block(&x, ins.data(), rest, frames - at);
        bounce_release(&x, heap);

        for (long f = 0; f < frames; ++f) {
            // The buffer is interleaved: voice v of frame f is at 2 * f + v.
            ASSERT_EQ(out.samples[2 * f], a[f]) << "mode " << mode << ", frame " << f;
            ASSERT_EQ(out.samples[2 * f + 1], b[f]) << "mode " << mode << ", frame " << f;
        }
    }
}

// A connected inlet reads the input file frame by frame, and zeros past its end.
TEST_F(Render, ConnectedInletReadsTheInputFile) {
    // One channel with 100 distinct values, so a shift by even one frame would change the output.
    render::audio_buffer input;
    input.channels = 1;
    input.frames = 100;
    for (int f = 0; f < 100; ++f)
        input.samples.push_back(1000.0 + f);
    // Inlet 2, the frequency of the only voice, reads input channel 0. With vectors of 16 the
    // input ends at frame 100, inside the vector that begins at 96, so the change to zeros is
    // tested in mid-vector.
    const render::audio_buffer out =
        render_score("new 1\nvs 16\nframes 256\nconnect 2 0\n", &input);

    bounce_state x{};
    const bounce_allocator heap = bounce_heap_allocator();
    // Default creation arguments stand for the score's "new 1": one voice, bounds -1 and 1, mode
    // 0.
    ASSERT_TRUE(bounce_create(&x, bounce_clamp_creation({}), 44100.0f, heap));
    x.bound_lo_conn = x.bound_hi_conn = x.symm_conn[0] = 0;
    x.hz_conn[0] = 1;
    // Frames 100 to 255 stay 0, as the player is expected to deliver them.
    std::vector<double> hz(256, 0.0), zeros(256), expected(256);
    std::copy(input.samples.begin(), input.samples.end(), hz.begin());
    double *ins[4] = {zeros.data(), zeros.data(), hz.data(), zeros.data()};
    double *outs[1] = {expected.data()};
    bounce_render_block(&x, ins, outs, 256);
    bounce_release(&x, heap);
    EXPECT_EQ(std::memcmp(out.samples.data(), expected.data(), 256 * sizeof(double)), 0);
}

} // namespace
