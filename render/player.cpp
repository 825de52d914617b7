#include "player.h"

#include "standin.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace render {

namespace {

// Samples per read of the input: a block of many channels is read in pieces.
constexpr std::int64_t kInputChunkSamples = 65536;

// Returns false whatever it is given, so a caller can fill in the error and leave in one `return
// fail(...)`. The default exit code 2 stands for faulty input.
bool fail(play_error *error, std::string file, int line, std::string message, int exit_code = 2) {
    *error = {std::move(file), line, std::move(message), exit_code};
    return false;
}

// A fault of the score at `line` (0: the score as a whole).
bool score_fault(play_error *error, int line, std::string message) {
    // The empty file name stands for the score, whose path is not known here; run() puts it in
    // when it reports.
    return fail(error, "", line, std::move(message));
}

bool file_fault(play_error *error, const std::string &file, const file_error &e) {
    // Keeps the distinction the program's exit code makes: 1 when the machine failed, 2 when the
    // file is at fault.
    return fail(error, file, 0, e.message, e.machine ? 1 : 2);
}

t_atom to_atom(const score_atom &a) {
    switch (a.kind) {
    case atom_kind::integer:
        return standin::make_long(a.integer);
    case atom_kind::real:
        return standin::make_float(a.real);
    default:
        return standin::make_sym(a.symbol.c_str());
    }
}

std::vector<t_atom> to_atoms(const std::vector<score_atom> &atoms) {
    std::vector<t_atom> out;
    out.reserve(atoms.size());
    for (const auto &a : atoms)
        out.push_back(to_atom(a));
    return out;
}

// The first block start at or after frame f; blocks start at multiples of vs.
std::int64_t due_block(std::int64_t f, int vs) {
    // Rounding up could overflow here. The maximum is a block start never reached, since starts
    // stay below the length, so such an event simply does not run.
    if (f > std::numeric_limits<std::int64_t>::max() - vs)
        return std::numeric_limits<std::int64_t>::max();
    // With vs 64, frame 64 gives 1 * 64 = 64 and frame 65 gives (1 + 1) * 64 = 128. Adding the
    // remainder test to the quotient avoids forming f + vs - 1. vs must not be 0.
    return (f / vs + (f % vs != 0)) * vs;
}

bool check_channel(const render_input *input, int line, int channel, play_error *error) {
    if (!input)
        return score_fault(error, line,
                           "channel " + std::to_string(channel) + " but no input file (-i)");
    // Channels count from 0: an input of 2 channels has 0 and 1, and 2 is refused. The read loop
    // in play() indexes the chunk with this number unchecked.
    if (channel >= input->channels)
        return score_fault(error, line,
                           "channel " + std::to_string(channel) + " but the input has " +
                               std::to_string(input->channels));
    return true;
}

bool check_inlet(int line, t_host_long inlet, int inlets, const std::string &name,
                 play_error *error) {
    if (inlet < inlets) return true;
    return score_fault(error, line,
                       "inlet " + std::to_string(inlet) + " is not a signal inlet (" + name +
                           " has " + std::to_string(inlets) + ")");
}

// Frees the instance on every way out of play.
struct instance_guard {
    // Null when creation failed; there is nothing to free then. Since the instance goes as play()
    // returns, run() can count the plug-in's leftover memory afterwards.
    t_object *x;
    ~instance_guard() {
        if (x) standin::free_instance(x);
    }
};

// One count per signal inlet, in inlet order: channels {0, -1, 3} become {1, 0, 1}. Which channel
// feeds an inlet does not matter to the DSP chain, only whether one does.
std::vector<short> counts_of(const std::vector<int> &active) {
    std::vector<short> counts;
    for (int c : active)
        counts.push_back(c >= 0 ? 1 : 0);
    return counts;
}

} // namespace

// The first length given wins: the options', then the score's, then the input's. Empty when none
// is set, which includes an input whose own length is unknown.
std::optional<std::int64_t> render_length(const score &s, const render_input *input,
                                          const play_options &options) {
    if (options.frames) return options.frames;
    if (s.frames) return s.frames;
    if (input) return input->frames;
    return std::nullopt;
}

render_input input_of(const audio_buffer &samples) {
    render_input in;
    in.name = "input";
    in.channels = samples.channels;
    in.frames = samples.frames;
    std::int64_t at = 0; // frames given so far
    // Holds the buffer by reference, so `samples` must outlive the returned input. The position is
    // kept in the closure and only moves forward: with 10 frames held and 8 given, a request for 4
    // gets 2, and later ones get 0.
    in.read = [&samples, at](double *interleaved, std::int64_t frames, std::int64_t *got,
                             file_error *) mutable {
        *got = std::clamp<std::int64_t>(samples.frames - at, 0, frames);
        const double *from =
            samples.samples.data() + static_cast<std::size_t>(at) * samples.channels;
        std::copy(from, from + static_cast<std::size_t>(*got) * samples.channels, interleaved);
        at += *got;
        return true;
    };
    return in;
}

bool play(const score &s, const render_input *input, const play_options &options,
          const render_sink &sink, play_error *error) {
    std::optional<std::int64_t> length = render_length(s, input, options);
    if (!length && input)
        return score_fault(error, 0,
                           "no length: give frames N or --frames N (the length of " + input->name +
                               " cannot be known ahead)");
    if (!length)
        return score_fault(error, 0, "no length: give frames N, --frames N or an input file");
    if (*length < 0) return score_fault(error, 0, "negative length");
    // Channels need only the score and the input, so they are checked before the plug-in is
    // loaded; inlets have to wait for an instance.
    for (const auto &c : s.connections)
        if (!check_channel(input, c.line, c.channel, error)) return false;
    for (const auto &e : s.events)
        if (e.kind == event_kind::connect && !check_channel(input, e.line, e.channel, error))
            return false;

    std::string why;
    const std::string &plugin = options.plugin_path;
    if (options.quiet_load) standin::capture_console(true);
    const bool loaded = standin::load_plugin(plugin, &why);
    // Undone before `loaded` is looked at, so a failed load does not leave the console captured.
    if (options.quiet_load) {
        standin::capture_console(false);
        standin::clear_console();
    }
    if (!loaded) return fail(error, plugin, 0, "cannot load the plug-in: " + why);
    t_class *c = standin::find_class("box", options.class_name.c_str());
    if (!c) return fail(error, plugin, 0, "has no class " + options.class_name);

    standin::set_sample_rate(s.sample_rate);
    instance_guard guard{standin::new_instance(c, to_atoms(s.args))};
    t_object *x = guard.x;
    if (!x) return score_fault(error, s.new_line, "could not create " + options.class_name);
    int inlets = standin::signal_inlets(x);
    int outlets = standin::signal_outlets(x);
    for (const auto &k : s.connections)
        if (!check_inlet(k.line, k.inlet, inlets, options.class_name, error)) return false;
    // Events past the render's end are checked too, though they will not run.
    for (const auto &e : s.events)
        if ((e.kind == event_kind::connect || e.kind == event_kind::disconnect) &&
            !check_inlet(e.line, e.inlet, inlets, options.class_name, error))
            return false;
    if (outlets < 1) return fail(error, plugin, 0, options.class_name + " has no signal outlets");

    const int vs = s.vector_size;
    // Connections as the score has them now, against `active`, those the running DSP chain was
    // built with. A connect or disconnect changes only `pending`; a dsp event copies it over and
    // restarts the chain. Until then the sound keeps its old routing.
    std::vector<int> pending(inlets, -1); // channel per signal inlet, -1: not connected
    for (const auto &k : s.connections)
        pending[k.inlet] = k.channel;
    std::vector<int> active = pending;
    if (!standin::start_dsp(x, counts_of(active), vs))
        return fail(error, plugin, 0, options.class_name + " did not set up signal processing");
    file_error fe;
    if (!sink.begin(outlets, s.sample_rate, *length, &fe)) return file_fault(error, sink.name, fe);

    // The input is read a block at a time, in pieces of at most kInputChunkSamples samples.
    bool input_ended = !input;
    const int in_channels = input ? std::max(input->channels, 1) : 1;
    // With vs 64, a stereo input allows 32768 frames, cut to 64, a whole block; 2048 channels
    // allow 32, so a block takes two reads.
    const std::int64_t chunk_frames =
        std::clamp<std::int64_t>(kInputChunkSamples / in_channels, 1, vs);
    std::vector<double> chunk(input ? static_cast<std::size_t>(chunk_frames) * in_channels : 0);

    // Events run in the order written among those due before the same block.
    std::vector<std::size_t> order(s.events.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return due_block(s.events[a].frame, vs) < due_block(s.events[b].frame, vs);
    });
    std::size_t next = 0;

    std::vector<double> block(static_cast<std::size_t>(vs) * outlets);
    for (std::int64_t start = 0, n = 0; start < *length; start += n) {
        // With vs 64, an event at frame 100 runs before the block at 128. If the length is 100 the
        // last block starts at 64, and that event is never applied.
        for (; next < order.size() && due_block(s.events[order[next]].frame, vs) <= start; ++next) {
            const score_event &e = s.events[order[next]];
            switch (e.kind) {
            case event_kind::message:
                standin::send(x, e.inlet, e.selector.c_str(), to_atoms(e.atoms));
                break;
            case event_kind::connect:
                pending[e.inlet] = e.channel;
                break;
            case event_kind::disconnect:
                pending[e.inlet] = -1;
                break;
            case event_kind::sample_rate:
                standin::set_sample_rate(e.rate);
                break;
            case event_kind::dsp:
                active = pending;
                if (!standin::start_dsp(x, counts_of(active), vs))
                    return score_fault(error, e.line, "the DSP chain could not be rebuilt");
                break;
            }
        }
        // The last block may be short: length 100 with vs 64 gives 64, then 36 frames.
        n = std::min<std::int64_t>(vs, *length - start);
        for (int k = 0; k < inlets; ++k) {
            double *in = standin::input_buffer(x, k);
            // Silence first: unconnected inlets, and whatever follows the input's end, are not
            // written below.
            std::fill(in, in + n, 0.0);
        }
        // Reads go on even with no inlet connected, so the input stays in step with the render and
        // a later connection picks it up at the current time.
        for (std::int64_t done = 0; done < n && !input_ended;) {
            const std::int64_t want = std::min(chunk_frames, n - done);
            std::int64_t got = 0;
            if (!input->read(chunk.data(), want, &got, &fe))
                return file_fault(error, input->name, fe);
            for (int k = 0; k < inlets; ++k) {
                if (active[k] < 0) continue;
                double *in = standin::input_buffer(x, k) + done;
                for (std::int64_t i = 0; i < got; ++i)
                    in[i] = chunk[static_cast<std::size_t>(i) * in_channels + active[k]];
            }
            done += got;
            // A short read is taken as the end; the input is not asked again.
            input_ended = got < want;
        }
        if (!standin::perform(x, static_cast<int>(n)))
            return fail(error, plugin, 0, "the DSP chain stopped");
        for (int k = 0; k < outlets; ++k) {
            const double *out = standin::output_buffer(x, k);
            // Interleaves by frame: with 2 outlets, frame 3 of outlet 1 lands at 3 * 2 + 1 = 7.
            for (std::int64_t i = 0; i < n; ++i)
                block[static_cast<std::size_t>(i) * outlets + k] = out[i];
        }
        if (!sink.write(block.data(), static_cast<int>(n), &fe))
            return file_fault(error, sink.name, fe);
    }
    return true;
}

// Clears `out` first; after a failure it holds the blocks rendered up to then.
bool render_to_buffer(const score &s, const audio_buffer *input, const play_options &options,
                      audio_buffer *out, play_error *error) {
    *out = audio_buffer{};
    render_sink sink;
    sink.name = "output";
    sink.begin = [out](int channels, double rate, std::int64_t frames, file_error *) {
        out->channels = channels;
        out->sample_rate = rate;
        // Only a modest guess: a huge length would fail here rather than where memory runs out.
        out->samples.reserve(static_cast<std::size_t>(std::min<std::int64_t>(frames, 1 << 20)) *
                             channels);
        return true;
    };
    sink.write = [out](const double *interleaved, int frames, file_error *) {
        out->samples.insert(out->samples.end(), interleaved,
                            interleaved + static_cast<std::size_t>(frames) * out->channels);
        out->frames += frames;
        return true;
    };
    if (!input) return play(s, nullptr, options, sink, error);
    const render_input in = input_of(*input);
    return play(s, &in, options, sink, error);
}

} // namespace render
