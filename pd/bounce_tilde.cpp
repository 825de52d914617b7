// The bounce~ class for Pure Data: reads Pd's arguments and vectors, tells floats from signals,
// calls the engine. docs/pd.md has the whole story of the floats.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

// The engine's t_int is intptr_t; Pd's is long unless told otherwise. Both are pointer-sized on
// every platform, so the calling convention is the same.
#define PD_LONGINTTYPE intptr_t
#include <m_pd.h>

#include "bounce_engine.h"

static_assert(sizeof(t_sample) == sizeof(float) && sizeof(t_float) == sizeof(float),
              "bounce~ is built for Pd with single-precision samples");

// Pd hands every signal inlet a vector, filled with the inlet's float while nothing is connected,
// and says nothing about connections. The engine, like the Max host, reads a float only while no
// signal is connected. To tell the two apart, every inlet's float is kept at a NaN that no
// arithmetic produces ("idle"): an inlet whose vector holds it is unconnected. Any other value in
// an unconnected inlet's vector is a float that arrived since the last block; it goes to the
// engine's float setter, and the inlet is set back to idle.
constexpr std::uint32_t kIdleBits = 0x7fd0b1ceu;

// What is known of an inlet's connection since the DSP graph was last built.
enum class inlet_state : unsigned char {
    unknown,     // nothing seen yet
    unconnected, // its vector has held the idle value
    connected,   // its vector held neither idle nor a float's constant
    first_float, // the first block held a constant, taken as a float; the next block decides
};

// Pd's object header, the binding's own fields, then the engine's record.
struct t_bounce_pd {
    t_object obj;
    t_float left_value; // the left inlet's float (Pd stores it here)
    std::size_t buffer_doubles;
    t_double *buffer; // engine-side copies of the inputs, then the engine's outputs
    t_sample *in_vec[kMaxInlets];
    t_sample *out_vec[kMaxVoices];
    t_double *in_d[kMaxInlets];
    t_double *out_d[kMaxVoices];
    inlet_state state[kMaxInlets];
    t_atom idle_list[kMaxInlets]; // sets every inlet back to idle, through Pd's list distribution
    bounce_state s;
};

// The class handle; the binding's one global.
static t_class *bounce_tilde_class;

static bounce_allocator pd_allocator() {
    return {[](void *, std::size_t size) { return getbytes(size); },
            [](void *, void *block, std::size_t size) { freebytes(block, size); }, nullptr};
}

static t_float idle_value() {
    return std::bit_cast<t_float>(kIdleBits);
}

static int inlet_count(const t_bounce_pd *x) {
    return static_cast<int>(bounce_inlet_count(bounce_voice_count(&x->s)));
}

// A float read as an integer, as the Max host reads one: truncated toward zero; NaN reads 0 and
// values beyond the range saturate, so no argument is undefined behaviour.
static t_int truncate_to_int(t_float f) {
    const double v = f;
    if (v != v) return 0;
    if (v >= static_cast<double>(std::numeric_limits<t_int>::max()))
        return std::numeric_limits<t_int>::max();
    if (v <= static_cast<double>(std::numeric_limits<t_int>::min()))
        return std::numeric_limits<t_int>::min();
    return static_cast<t_int>(v);
}

// Atom i as an integer; a symbol or a missing atom reads 0.
static t_int int_arg(int argc, t_atom *argv, int i) {
    return truncate_to_int(atom_getfloatarg(i, argc, argv));
}

static t_double float_arg(int argc, t_atom *argv, int i) {
    return static_cast<t_double>(atom_getfloatarg(i, argc, argv));
}

static bool holds_constant(const t_sample *in, int frames) {
    const std::uint32_t first = std::bit_cast<std::uint32_t>(in[0]);
    for (int i = 1; i < frames; ++i) {
        if (std::bit_cast<std::uint32_t>(in[i]) != first) return false;
    }
    return true;
}

// Reads inlet k for this block and returns its connection flag. A float found in an unconnected
// inlet is stored as the engine's float handler stores it; a signal is copied for the engine.
static t_int read_inlet(t_bounce_pd *x, int k, int frames) {
    const t_sample *in = x->in_vec[k];
    inlet_state &state = x->state[k];
    if (std::bit_cast<std::uint32_t>(in[0]) == kIdleBits) {
        state = inlet_state::unconnected;
        return 0;
    }
    // Right after a DSP build a constant is a float or a constant signal; Pd cannot say which.
    // Taking it as a float is right for floats sent before DSP starts; a constant signal shows
    // itself in the next block, because only an unconnected inlet turns idle again.
    if (state == inlet_state::unconnected ||
        (state == inlet_state::unknown && holds_constant(in, frames))) {
        bounce_store_float(&x->s, k, static_cast<t_double>(in[0]));
        if (state == inlet_state::unknown) state = inlet_state::first_float;
        return 0;
    }
    state = inlet_state::connected;
    t_double *copy = x->in_d[k];
    for (int i = 0; i < frames; ++i)
        copy[i] = static_cast<t_double>(in[i]);
    return 1;
}

static t_int *bounce_perform(t_int *w) {
    auto *x = reinterpret_cast<t_bounce_pd *>(w[1]);
    const int frames = static_cast<int>(w[2]);
    const int n = static_cast<int>(bounce_voice_count(&x->s));
    const int inlets = inlet_count(x);
    // Pd runs DSP with flush-to-zero and denormals-are-zero set: the block runs without them.
    const bounce_ieee_section ieee;

    // Every input is read before any output is written: Pd may give an outlet an inlet's vector.
    t_int conn[kMaxInlets];
    bool any_value = false;
    for (int k = 0; k < inlets; ++k) {
        conn[k] = read_inlet(x, k, frames);
        any_value = any_value || std::bit_cast<std::uint32_t>(x->in_vec[k][0]) != kIdleBits;
    }
    // Also discards a float sent to a connected inlet, which the engine would not use either.
    if (any_value) obj_list(&x->obj, &s_list, inlets, x->idle_list);

    bounce_set_connections(&x->s, conn);
    bounce_render_block(&x->s, x->in_d, x->out_d, frames);

    for (int v = 0; v < n; ++v) {
        const t_double *result = x->out_d[v];
        t_sample *out = x->out_vec[v];
        for (int i = 0; i < frames; ++i)
            out[i] = static_cast<t_sample>(result[i]);
    }
    return w + 3;
}

static void release_buffer(t_bounce_pd *x) {
    if (x->buffer) freebytes(x->buffer, x->buffer_doubles * sizeof(t_double));
    x->buffer = nullptr;
    x->buffer_doubles = 0;
}

// The buffer holds 2n+2 input copies and n outputs of one block each; it is kept while the block
// size stays, so perform never allocates.
static bool reserve_buffer(t_bounce_pd *x, int frames) {
    const int inlets = inlet_count(x);
    const int n = static_cast<int>(bounce_voice_count(&x->s));
    const std::size_t doubles = static_cast<std::size_t>(inlets + n) * frames;
    if (doubles != x->buffer_doubles) {
        release_buffer(x);
        x->buffer = static_cast<t_double *>(getbytes(doubles * sizeof(t_double)));
        if (!x->buffer) return false;
        x->buffer_doubles = doubles;
    }
    for (int k = 0; k < inlets; ++k)
        x->in_d[k] = x->buffer + k * frames;
    for (int v = 0; v < n; ++v)
        x->out_d[v] = x->buffer + (inlets + v) * frames;
    return true;
}

static void bounce_dsp(t_bounce_pd *x, t_signal **sp) {
    const int inlets = inlet_count(x);
    const int n = static_cast<int>(bounce_voice_count(&x->s));
    const int frames = sp[0]->s_n;
    // The rate of this graph, which a subpatch may resample.
    const t_double srate = static_cast<t_double>(sp[0]->s_sr);
    if (srate != bounce_srate(&x->s)) bounce_set_srate(&x->s, srate);
    for (int k = 0; k < inlets; ++k)
        x->in_vec[k] = sp[k]->s_vec;
    for (int v = 0; v < n; ++v)
        x->out_vec[v] = sp[inlets + v]->s_vec;
    if (!reserve_buffer(x, frames)) {
        pd_error(x, "bounce~: out of memory for a block of %d; the outlets stay silent", frames);
        for (int v = 0; v < n; ++v)
            dsp_add_zero(x->out_vec[v], frames);
        return;
    }
    for (int k = 0; k < inlets; ++k)
        x->state[k] = inlet_state::unknown;
    dsp_add(bounce_perform, 2, reinterpret_cast<t_int>(x), static_cast<t_int>(frames));
}

// "dc f1 f2 ...": the DC-blocker flags of the first voices.
static void bounce_dc(t_bounce_pd *x, t_symbol *, int argc, t_atom *argv) {
    for (int i = 0; i < argc && i < bounce_voice_count(&x->s); ++i) {
        bounce_store_dc(&x->s, i, int_arg(argc, argv, i));
    }
}

// "fm in out depth": voice `in` modulates the frequency of voice `out` (both from 1).
static void bounce_fm(t_bounce_pd *x, t_symbol *, int argc, t_atom *argv) {
    if (argc != 3) return;
    if (!bounce_store_fm(&x->s, int_arg(argc, argv, 0), int_arg(argc, argv, 1),
                         float_arg(argc, argv, 2))) {
        pd_error(x, "ERROR - invalid cross mod argument");
    }
}

// "fmoff": its arguments are not read.
static void bounce_fmoff(t_bounce_pd *x, t_symbol *, int, t_atom *) {
    bounce_clear_fm(&x->s);
}

// "shape voice amount"; a missing amount counts as 0.
static void bounce_shape(t_bounce_pd *x, t_symbol *, int argc, t_atom *argv) {
    if (argc >= 1) bounce_store_shape(&x->s, int_arg(argc, argv, 0), float_arg(argc, argv, 1));
}

// "fmax hz": the ceiling of every voice's bounce frequency.
static void bounce_fmax(t_bounce_pd *x, t_symbol *, int argc, t_atom *argv) {
    if (argc >= 1) bounce_store_fmax(&x->s, float_arg(argc, argv, 0));
}

// "exact on": exact contacts between neighbouring balls in mode 1, nonzero on, 0 off.
static void bounce_exact(t_bounce_pd *x, t_symbol *, int argc, t_atom *argv) {
    if (argc >= 1) bounce_store_exact(&x->s, float_arg(argc, argv, 0));
}

static void bounce_bang(t_bounce_pd *x) {
    post("%f", bounce_get_fmax(&x->s));
    post("bang does nowt");
}

// Creation arguments: voice count, lower bound, upper bound, mode; the engine clamps them.
static void *bounce_tilde_new(t_symbol *, int argc, t_atom *argv) {
    auto *x = reinterpret_cast<t_bounce_pd *>(pd_new(bounce_tilde_class));
    if (!x) return nullptr;
    bounce_creation_args args;
    if (argc > 0) args.voice_count = int_arg(argc, argv, 0);
    if (argc > 1) args.bound_lo = float_arg(argc, argv, 1);
    if (argc > 2) args.bound_hi = float_arg(argc, argv, 2);
    args.mode = int_arg(argc, argv, 3);
    if (!bounce_create(&x->s, bounce_clamp_creation(args), static_cast<t_double>(sys_getsr()),
                       pd_allocator())) {
        pd_error(nullptr, "bounce~: out of memory");
        pd_free(&x->obj.ob_pd);
        return nullptr;
    }

    const int inlets = inlet_count(x);
    x->left_value = idle_value();
    for (int k = 1; k < inlets; ++k)
        signalinlet_new(&x->obj, idle_value());
    for (int k = 0; k < inlets; ++k)
        SETFLOAT(&x->idle_list[k], idle_value());
    for (int v = 0; v < bounce_voice_count(&x->s); ++v)
        outlet_new(&x->obj, &s_signal);
    return x;
}

static void bounce_tilde_free(t_bounce_pd *x) {
    release_buffer(x);
    bounce_release(&x->s, pd_allocator());
}

// Pd stores handlers as its generic method types and calls each back with the signature its
// argument types stand for. The detour through void (*)() is the cast compilers accept between
// unrelated function types.
template <class To, class F> static To as_method(F f) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(f));
}

extern "C" __attribute__((visibility("default"))) void bounce_tilde_setup() {
    bounce_tilde_class = class_new(gensym("bounce~"), as_method<t_newmethod>(&bounce_tilde_new),
                                   as_method<t_method>(&bounce_tilde_free), sizeof(t_bounce_pd),
                                   CLASS_DEFAULT, A_GIMME, A_NULL);
    class_domainsignalin(bounce_tilde_class, static_cast<int>(offsetof(t_bounce_pd, left_value)));
    class_addmethod(bounce_tilde_class, as_method<t_method>(&bounce_dsp), gensym("dsp"), A_CANT,
                    A_NULL);
    class_addbang(bounce_tilde_class, as_method<t_method>(&bounce_bang));
    class_addmethod(bounce_tilde_class, as_method<t_method>(&bounce_dc), gensym("dc"), A_GIMME,
                    A_NULL);
    class_addmethod(bounce_tilde_class, as_method<t_method>(&bounce_fm), gensym("fm"), A_GIMME,
                    A_NULL);
    class_addmethod(bounce_tilde_class, as_method<t_method>(&bounce_fmoff), gensym("fmoff"),
                    A_GIMME, A_NULL);
    class_addmethod(bounce_tilde_class, as_method<t_method>(&bounce_shape), gensym("shape"),
                    A_GIMME, A_NULL);
    class_addmethod(bounce_tilde_class, as_method<t_method>(&bounce_fmax), gensym("fmax"), A_GIMME,
                    A_NULL);
    class_addmethod(bounce_tilde_class, as_method<t_method>(&bounce_exact), gensym("exact"),
                    A_GIMME, A_NULL);
}
