#include "player.h"

#include "standin.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace render {

namespace {

bool fail(play_error *error, int line, std::string message, int exit_code = 2) {
    *error = {line, std::move(message), exit_code};
    return false;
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
    if (f > std::numeric_limits<std::int64_t>::max() - vs)
        return std::numeric_limits<std::int64_t>::max();
    return (f / vs + (f % vs != 0)) * vs;
}

bool check_channel(const audio_buffer *input, int line, int channel, play_error *error) {
    if (!input)
        return fail(error, line, "channel " + std::to_string(channel) + " but no input file (-i)");
    if (channel >= input->channels)
        return fail(error, line,
                    "channel " + std::to_string(channel) + " but the input has " +
                        std::to_string(input->channels));
    return true;
}

bool check_inlet(int line, t_host_long inlet, int inlets, const std::string &name,
                 play_error *error) {
    if (inlet < inlets) return true;
    return fail(error, line,
                "inlet " + std::to_string(inlet) + " is not a signal inlet (" + name + " has " +
                    std::to_string(inlets) + ")");
}

// Frees the instance on every way out of play.
struct instance_guard {
    t_object *x;
    ~instance_guard() {
        if (x) standin::free_instance(x);
    }
};

std::vector<short> counts_of(const std::vector<int> &active) {
    std::vector<short> counts;
    for (int c : active)
        counts.push_back(c >= 0 ? 1 : 0);
    return counts;
}

} // namespace

std::optional<std::int64_t> render_length(const score &s, const audio_buffer *input,
                                          const play_options &options) {
    if (options.frames) return options.frames;
    if (s.frames) return s.frames;
    if (input) return input->frames;
    return std::nullopt;
}

bool play(const score &s, const audio_buffer *input, const play_options &options,
          const render_sink &sink, play_error *error) {
    std::optional<std::int64_t> length = render_length(s, input, options);
    if (!length) return fail(error, 0, "no length: give frames N, --frames N or an input file");
    if (*length < 0) return fail(error, 0, "negative length");
    for (const auto &c : s.connections)
        if (!check_channel(input, c.line, c.channel, error)) return false;
    for (const auto &e : s.events)
        if (e.kind == event_kind::connect && !check_channel(input, e.line, e.channel, error))
            return false;

    std::string why;
    if (!standin::load_plugin(options.plugin_path, &why))
        return fail(error, 0, "cannot load the plug-in " + options.plugin_path + ": " + why);
    t_class *c = standin::find_class("box", options.class_name.c_str());
    if (!c) return fail(error, 0, options.plugin_path + " has no class " + options.class_name);

    standin::set_sample_rate(s.sample_rate);
    instance_guard guard{standin::new_instance(c, to_atoms(s.args))};
    t_object *x = guard.x;
    if (!x) return fail(error, s.new_line, "could not create " + options.class_name);
    int inlets = standin::signal_inlets(x);
    int outlets = standin::signal_outlets(x);
    for (const auto &k : s.connections)
        if (!check_inlet(k.line, k.inlet, inlets, options.class_name, error)) return false;
    for (const auto &e : s.events)
        if ((e.kind == event_kind::connect || e.kind == event_kind::disconnect) &&
            !check_inlet(e.line, e.inlet, inlets, options.class_name, error))
            return false;
    if (outlets < 1) return fail(error, 0, options.class_name + " has no signal outlets");

    const int vs = s.vector_size;
    std::vector<int> pending(inlets, -1); // channel per signal inlet, -1: not connected
    for (const auto &k : s.connections)
        pending[k.inlet] = k.channel;
    std::vector<int> active = pending;
    if (!standin::start_dsp(x, counts_of(active), vs))
        return fail(error, 0, options.class_name + " did not set up signal processing");
    if (!sink.begin(outlets, s.sample_rate, *length, &why)) return fail(error, 0, why, 1);

    // Events run in the order written among those due before the same block.
    std::vector<std::size_t> order(s.events.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return due_block(s.events[a].frame, vs) < due_block(s.events[b].frame, vs);
    });
    std::size_t next = 0;

    std::vector<double> block(static_cast<std::size_t>(vs) * outlets);
    for (std::int64_t start = 0, n = 0; start < *length; start += n) {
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
                    return fail(error, e.line, "the DSP chain could not be rebuilt");
                break;
            }
        }
        n = std::min<std::int64_t>(vs, *length - start);
        for (int k = 0; k < inlets; ++k) {
            double *in = standin::input_buffer(x, k);
            std::fill(in, in + n, 0.0);
            if (active[k] < 0) continue;
            std::int64_t have = std::clamp<std::int64_t>(input->frames - start, 0, n);
            for (std::int64_t i = 0; i < have; ++i)
                in[i] = input->samples[static_cast<std::size_t>(start + i) * input->channels +
                                       active[k]];
        }
        if (!standin::perform(x, static_cast<int>(n)))
            return fail(error, 0, "the DSP chain stopped");
        for (int k = 0; k < outlets; ++k) {
            const double *out = standin::output_buffer(x, k);
            for (std::int64_t i = 0; i < n; ++i)
                block[static_cast<std::size_t>(i) * outlets + k] = out[i];
        }
        if (!sink.write(block.data(), static_cast<int>(n), &why)) return fail(error, 0, why, 1);
    }
    return true;
}

bool render_to_buffer(const score &s, const audio_buffer *input, const play_options &options,
                      audio_buffer *out, play_error *error) {
    *out = audio_buffer{};
    render_sink sink;
    sink.begin = [out](int channels, double rate, std::int64_t frames, std::string *) {
        out->channels = channels;
        out->sample_rate = rate;
        // Only a modest guess: a huge length would fail here rather than where memory runs out.
        out->samples.reserve(static_cast<std::size_t>(std::min<std::int64_t>(frames, 1 << 20)) *
                             channels);
        return true;
    };
    sink.write = [out](const double *interleaved, int frames, std::string *) {
        out->samples.insert(out->samples.end(), interleaved,
                            interleaved + static_cast<std::size_t>(frames) * out->channels);
        out->frames += frames;
        return true;
    };
    return play(s, input, options, sink, error);
}

} // namespace render
