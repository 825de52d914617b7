// The tovi.bounce~ class for the Max host: the binding between the host's operations and the
// engine. It fills the engine record, validates and stores message values, and calls the sample
// loop from perform; all signal arithmetic is the engine's.
#include "host_api.h"

#include "bounce_engine.h"
#include "controls.h"

#include <cstdio>

using t_bounce_max = t_bounce<t_pxobject>;

// The class handle the host needs for object_alloc; the binding's one global.
static t_class *bounce_class;

constexpr int kLabelSize = 512;

static bounce_allocator host_allocator() {
    return {[](void *, std::size_t size) { return t_getbytes(size); },
            [](void *, void *block, std::size_t size) { t_freebytes(block, size); }, nullptr};
}

// Perform: the engine's loop with the voice step of the mode, picked once for the block.
static void bounce_PerformWrapper(t_bounce_max *x, t_object *, double **ins, t_host_long,
                                  double **outs, t_host_long, t_host_long sampleframes,
                                  t_host_long, void *) {
    bounce_perform_block(x, ins, outs, sampleframes);
}

// DSP setup: refresh the sample rate, install perform, record which inlets carry a signal.
static void bounce_dsp64(t_bounce_max *x, t_object *dsp64, short *count, double, t_host_long,
                         t_host_long) {
    if (static_cast<t_double>(sys_getsr()) != load_relaxed(x->srate)) {
        bounce_set_srate(x, static_cast<t_double>(sys_getsr()));
    }
#if INTPTR_MAX == INT64_MAX
    object_method_imp(dsp64, gensym("dsp_add64"), x,
                      reinterpret_cast<void *>(&bounce_PerformWrapper), nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr);
#else
    object_method(dsp64, gensym("dsp_add64"), x, &bounce_PerformWrapper, t_host_long{0}, nullptr);
#endif
    const t_int n = x->voice_count;
    store_relaxed(x->bound_lo_conn, static_cast<t_int>(count[0]));
    store_relaxed(x->bound_hi_conn, static_cast<t_int>(count[1]));
    for (t_int v = 0; v < n; ++v) {
        store_relaxed(x->hz_conn[v], static_cast<t_int>(count[v + 2]));
        store_relaxed(x->symm_conn[v], static_cast<t_int>(count[n + 2 + v]));
    }
}

// A float on an inlet: a bound, a voice's frequency or a voice's symmetry, by the inlet.
static void bounce_float(t_bounce_max *x, double f) { bounce_store_float(x, x->obj.z_in, f); }

// "dc f1 f2 ...": the DC-blocker flags of the first voices.
static void bounce_dcblock_set(t_bounce_max *x, t_symbol *, short argc, t_atom *argv) {
    for (short i = 0; i < argc && i < x->voice_count; ++i) {
        bounce_store_dc(x, i, atom_getintarg(i, argc, argv));
    }
}

// "fm in out depth": voice `in` modulates the frequency of voice `out` (both from 1).
static void bounce_fm_set(t_bounce_max *x, t_symbol *, short argc, t_atom *argv) {
    double val = 0;
    if (argc != 3) return;
    const t_atom_long in = atom_getintarg(0, argc, argv);
    const t_atom_long out = atom_getintarg(1, argc, argv);
    atom_arg_getdouble(&val, 2, argc, argv);
    if (!bounce_store_fm(x, in, out, val)) object_post(nullptr, "ERROR - invalid cross mod argument");
}

// "fmoff": clears the whole matrix; its arguments are not read.
static void bounce_fm_onoff(t_bounce_max *x, t_symbol *, short, t_atom *) { bounce_clear_fm(x); }

// "shape voice amount"; a missing amount counts as 0.
static void bounce_shape_set(t_bounce_max *x, t_symbol *, short argc, t_atom *argv) {
    double amt = 0;
    const t_atom_long v = atom_getintarg(0, argc, argv);
    atom_arg_getdouble(&amt, 1, argc, argv);
    if (argc >= 1) bounce_store_shape(x, v, amt);
}

// "fmax hz": the ceiling of every voice's bounce frequency.
static void bounce_fmax_set(t_bounce_max *x, t_symbol *, short argc, t_atom *argv) {
    double value = 0;
    if (argc < 1) return;
    atom_arg_getdouble(&value, 0, argc, argv);
    bounce_store_fmax(x, value);
}

static void bounce_bang(t_bounce_max *x, double) {
    object_post(nullptr, "%f", load_relaxed(x->fmax));
    object_post(nullptr, "bang does nowt");
}

static void bounce_assist(t_bounce_max *x, void *, t_host_long msg, t_host_long arg, char *dst) {
    const t_int n = x->voice_count;
    if (msg == 1) {
        if (arg == 0) {
            std::snprintf(dst, kLabelSize, "(signal/float) Lower Bound");
        } else if (arg == 1) {
            std::snprintf(dst, kLabelSize, "(signal/float) Upper Bound");
        } else if (arg >= 2 && arg <= n + 1) {
            std::snprintf(dst, kLabelSize, "(signal/float) freq %ld", static_cast<long>(arg - 1));
        } else if (arg >= n + 2) {
            std::snprintf(dst, kLabelSize, "(signal/float) symmetry %d, (0-1)",
                          static_cast<int>(arg - n - 1));
        }
    } else if (msg == 2) {
        std::snprintf(dst, kLabelSize, "(signal) Wave Output");
    }
}

// Creation: the host's steps interleaved with the engine's. Returns no instance when the host
// gives no record or an engine allocation fails, and leaves nothing allocated then.
static void *bounce_new(t_symbol *, short argc, t_atom *argv) {
    auto *x = static_cast<t_bounce_max *>(object_alloc(bounce_class));
    if (!x) return nullptr;
    bounce_set_presets(x);
    atom_arg_getlong(&x->voice_count, 0, argc, argv);
    atom_arg_getdouble(&x->bound_lo, 1, argc, argv);
    atom_arg_getdouble(&x->bound_hi, 2, argc, argv);
    x->mode = atom_getintarg(3, argc, argv);
    bounce_clamp_creation_values(x);
    const t_int n = x->voice_count;

    z_dsp_setup(&x->obj, static_cast<t_host_long>(2 * n + 2));
    x->obj.z_misc |= Z_NO_INPLACE;
    if (!bounce_alloc_voices(x, host_allocator())) {
        z_dsp_free(&x->obj);
        return nullptr;
    }
    for (t_int v = 0; v < n; ++v) outlet_new(x, "signal");
    bounce_set_srate(x, static_cast<t_double>(sys_getsr()));
    x->fm_on = 0;
    return x;
}

static void bounce_dsp_free(t_bounce_max *x) {
    z_dsp_free(&x->obj);
    bounce_dsp_free(x, host_allocator());
}

// Handlers are stored as the host's generic method type; the host calls each back with the
// signature its type code stands for. The detour through void (*)() is the cast compilers accept
// between unrelated function types.
template <class F> static method as_method(F f) {
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

extern "C" HOST_EXPORT int main() {
    bounce_class = class_new("tovi.bounce~", as_method(static_cast<void *(*)(t_symbol *, short, t_atom *)>(&bounce_new)),
                             as_method(static_cast<void (*)(t_bounce_max *)>(&bounce_dsp_free)),
                             static_cast<t_host_long>(sizeof(t_bounce_max)), nullptr, A_GIMME,
                             0);
    class_addmethod(bounce_class, as_method(&bounce_dsp64), "dsp64", A_CANT, 0);
    class_addmethod(bounce_class, as_method(&bounce_assist), "assist", A_CANT, 0);
    class_addmethod(bounce_class, as_method(&bounce_bang), "bang", A_FLOAT, 0);
    class_addmethod(bounce_class, as_method(&bounce_float), "float", A_FLOAT, 0);
    class_addmethod(bounce_class, as_method(&bounce_dcblock_set), "dc", A_GIMME, 0);
    class_addmethod(bounce_class, as_method(&bounce_fm_set), "fm", A_GIMME, 0);
    class_addmethod(bounce_class, as_method(&bounce_fm_onoff), "fmoff", A_GIMME, 0);
    class_addmethod(bounce_class, as_method(&bounce_shape_set), "shape", A_GIMME, 0);
    class_addmethod(bounce_class, as_method(&bounce_fmax_set), "fmax", A_GIMME, 0);
    class_dspinit(bounce_class);
    class_register(gensym("box"), bounce_class);
    object_post(nullptr, "tovi.bounce~ - the tovi project's chained bouncing-ball oscillator");
    object_post(nullptr, "after the classic variable-symmetry triangle oscillator, with "
                         "polynomial transition regions at its corners");
    object_post(nullptr, "args:- TODO - MORE INFO HERE ");
    return 0;
}
