// The page's WebAssembly module: what JavaScript calls.
//
// The live instance (bw_new ... bw_delete) is the web binding: the audio worklet renders it
// block by block and sends it the controls between blocks. Score renders (bw_render_score) run
// the renderer's own score reader and player on the stand-in host, with the Max binding linked
// in, so a score renders here as bounce-render renders it.
#include "bounce_engine.h"
#include "player.h"
#include "score.h"
#include "standin.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#define WEB_EXPORT(name) extern "C" __attribute__((export_name(name)))

extern "C" int (*bounce_max_entry())();

namespace {

constexpr long kMaxBlockFrames = 4096;

// A live instance with its vectors: one zero vector stands for every (unconnected) input, the
// outputs lie voice after voice, max_frames each.
struct web_instance {
    bounce_state x{};
    bounce_allocator heap = bounce_heap_allocator();
    t_int voices = 0;
    long max_frames = 0;
    std::vector<double> zeros;
    std::vector<double> outputs;
    std::vector<double *> ins;
    std::vector<double *> outs;
};

// A finished score render, read by JavaScript through the getters below.
struct web_render {
    int status = 0; // 0, or bounce-render's exit code for the fault
    int line = 0;   // the score line of the fault; 0: none
    std::string message;
    std::string console; // the host's console lines, one per line
    int channels = 0;
    double rate = 0;
    std::int64_t frames = 0;
    std::vector<double> samples; // interleaved
    std::vector<float> samples32;
};

} // namespace

// ---- memory for JavaScript's arguments and results

WEB_EXPORT("bw_alloc") void *bw_alloc(std::size_t bytes) {
    return std::malloc(bytes ? bytes : 1);
}
WEB_EXPORT("bw_release") void bw_release(void *p) {
    std::free(p);
}

// ---- the live instance

// Null when a value is unusable (max_frames outside 1..4096) or memory runs out.
WEB_EXPORT("bw_new")
web_instance *bw_new(t_int voices, double bound_lo, double bound_hi, t_int mode, double srate,
                     long max_frames) {
    if (max_frames < 1 || max_frames > kMaxBlockFrames) return nullptr;
    auto *w = new (std::nothrow) web_instance;
    if (!w) return nullptr;
    // The rate in single precision, as the Max host gives it; creation leaves every inlet
    // unconnected, and the page sets every parameter by value.
    if (!bounce_create(&w->x, bounce_clamp_creation({voices, bound_lo, bound_hi, mode}),
                       static_cast<float>(srate), w->heap)) {
        delete w;
        return nullptr;
    }
    const t_int n = bounce_voice_count(&w->x);
    w->voices = n;
    w->max_frames = max_frames;
    w->zeros.assign(static_cast<std::size_t>(max_frames), 0.0);
    w->outputs.assign(static_cast<std::size_t>(n * max_frames), 0.0);
    w->ins.assign(static_cast<std::size_t>(2 * n + 2), w->zeros.data());
    for (t_int v = 0; v < n; ++v)
        w->outs.push_back(w->outputs.data() + v * max_frames);
    return w;
}

WEB_EXPORT("bw_delete") void bw_delete(web_instance *w) {
    if (!w) return;
    bounce_release(&w->x, w->heap);
    delete w;
}

WEB_EXPORT("bw_voices") t_int bw_voices(const web_instance *w) {
    return w->voices;
}
WEB_EXPORT("bw_mode") t_int bw_mode(const web_instance *w) {
    return bounce_mode(&w->x);
}
WEB_EXPORT("bw_outputs") double *bw_outputs(web_instance *w) {
    return w->outputs.data();
}

// Renders `frames` (held to 0..max_frames) into the outputs; returns the frames rendered.
WEB_EXPORT("bw_render") long bw_render(web_instance *w, long frames) {
    frames = std::clamp(frames, 0L, w->max_frames);
    bounce_render_block(&w->x, w->ins.data(), w->outs.data(), frames);
    return frames;
}

WEB_EXPORT("bw_float") void bw_float(web_instance *w, t_int inlet, double f) {
    bounce_store_float(&w->x, inlet, f);
}
WEB_EXPORT("bw_dc") void bw_dc(web_instance *w, t_int voice, t_int flag) {
    bounce_store_dc(&w->x, voice, flag);
}
WEB_EXPORT("bw_fm") int bw_fm(web_instance *w, t_int in, t_int out, double depth) {
    return bounce_store_fm(&w->x, in, out, depth) ? 1 : 0;
}
WEB_EXPORT("bw_fmoff") void bw_fmoff(web_instance *w) {
    bounce_clear_fm(&w->x);
}
WEB_EXPORT("bw_shape") void bw_shape(web_instance *w, t_int voice, double amount) {
    bounce_store_shape(&w->x, voice, amount);
}
WEB_EXPORT("bw_fmax") void bw_fmax(web_instance *w, double hz) {
    bounce_store_fmax(&w->x, hz);
}
WEB_EXPORT("bw_exact") void bw_exact(web_instance *w, double on) {
    bounce_store_exact(&w->x, on);
}
WEB_EXPORT("bw_get_fmax") double bw_get_fmax(const web_instance *w) {
    return bounce_get_fmax(&w->x);
}

// ---- score renders

// Renders a score (text of text_length bytes) with an optional input (interleaved, channels
// per frame), as bounce-render would, which refuses a score over 16 MiB. A render that would hold
// more than max_samples samples is refused before it starts. Null only when memory runs out.
WEB_EXPORT("bw_render_score")
web_render *bw_render_score(const char *text, std::size_t text_length, const double *input,
                            int input_channels, int input_frames, double max_samples) {
    auto *r = new (std::nothrow) web_render;
    if (!r) return nullptr;
    // bounce-render refuses a larger score file before reading it, in these words.
    if (text_length > render::kMaxScoreBytes) {
        r->status = 2;
        r->message =
            "the score is larger than " + std::to_string(render::kMaxScoreBytes >> 20) + " MiB";
        return r;
    }
    render::score s;
    render::score_error se;
    if (!render::parse_score(std::string_view(text, text_length), &s, &se)) {
        r->status = 2;
        r->line = se.line;
        r->message = se.message;
        return r;
    }
    render::audio_buffer in;
    const bool have_input = input && input_channels > 0 && input_frames >= 0;
    if (have_input) {
        in.channels = input_channels;
        in.frames = input_frames;
        in.samples.assign(input, input + static_cast<std::size_t>(input_channels) * input_frames);
    }

    standin::link_plugin("bounce", bounce_max_entry());
    standin::clear_console();
    standin::capture_console(true);
    render::play_options options;
    options.plugin_path = "bounce";
    render::render_sink sink;
    sink.begin = [&](int channels, double rate, std::int64_t frames, render::file_error *error) {
        const double samples = static_cast<double>(channels) * static_cast<double>(frames);
        if (samples > max_samples) {
            error->message = "the render would hold " + std::to_string(channels) + " x " +
                             std::to_string(frames) + " samples; the page holds at most " +
                             std::to_string(static_cast<std::int64_t>(max_samples));
            return false;
        }
        r->channels = channels;
        r->rate = rate;
        r->samples.reserve(static_cast<std::size_t>(samples));
        return true;
    };
    sink.write = [&](const double *interleaved, int frames, render::file_error *) {
        r->samples.insert(r->samples.end(), interleaved,
                          interleaved + static_cast<std::size_t>(frames) * r->channels);
        r->frames += frames;
        return true;
    };
    render::play_error pe;
    const render::render_input input_stream = render::input_of(in);
    if (!render::play(s, have_input ? &input_stream : nullptr, options, sink, &pe)) {
        r->status = pe.exit_code;
        r->line = pe.line;
        r->message = pe.message;
        r->samples.clear();
        r->frames = 0;
    }
    standin::capture_console(false);
    for (const std::string &line : standin::console_lines())
        r->console += line + "\n";
    standin::clear_console();
    return r;
}

WEB_EXPORT("bw_render_status") int bw_render_status(const web_render *r) {
    return r->status;
}
WEB_EXPORT("bw_render_line") int bw_render_line(const web_render *r) {
    return r->line;
}
WEB_EXPORT("bw_render_message") const char *bw_render_message(const web_render *r) {
    return r->message.c_str();
}
WEB_EXPORT("bw_render_console") const char *bw_render_console(const web_render *r) {
    return r->console.c_str();
}
WEB_EXPORT("bw_render_channels") int bw_render_channels(const web_render *r) {
    return r->channels;
}
WEB_EXPORT("bw_render_rate") double bw_render_rate(const web_render *r) {
    return r->rate;
}
WEB_EXPORT("bw_render_frames") double bw_render_frames(const web_render *r) {
    return static_cast<double>(r->frames);
}
WEB_EXPORT("bw_render_samples") const double *bw_render_samples(const web_render *r) {
    return r->samples.data();
}
// The samples rounded to float32, as a WAV file of float32 holds them.
WEB_EXPORT("bw_render_samples32") const float *bw_render_samples32(web_render *r) {
    if (r->samples32.size() != r->samples.size()) {
        r->samples32.resize(r->samples.size());
        for (std::size_t i = 0; i < r->samples.size(); ++i)
            r->samples32[i] = static_cast<float>(r->samples[i]);
    }
    return r->samples32.data();
}
WEB_EXPORT("bw_render_delete") void bw_render_delete(web_render *r) {
    delete r;
}
