// The tovi.bounce~ class for the Max host: reads the host's arguments, sets up the host object
// and hands everything else to the engine.
#include "host_api.h"

#include "bounce_engine.h"

#include <cstdio>
#include <optional>

// The host's signal header first, as the host requires, then the engine's record.
struct t_bounce {
    t_pxobject obj;
    bounce_state s;
};

// The class handle the host needs for object_alloc; the binding's one global.
static t_class *bounce_class;

constexpr int kLabelSize = 512;

static bounce_allocator host_allocator() {
    return {[](void *, std::size_t size) { return t_getbytes(size); },
            [](void *, void *block, std::size_t size) { t_freebytes(block, size); }, nullptr};
}

static void bounce_PerformWrapper(t_bounce *x, t_object *, double **ins, t_host_long, double **outs,
                                  t_host_long, t_host_long sampleframes, t_host_long, void *) {
    bounce_render_block(&x->s, ins, outs, sampleframes);
}

// DSP setup: refresh the sample rate, install perform, record which inlets carry a signal. Only
// this thread writes the rate, so it is read here plainly.
static void bounce_dsp64(t_bounce *x, t_object *dsp64, short *count, double, t_host_long,
                         t_host_long) {
    if (static_cast<t_double>(sys_getsr()) != bounce_srate(&x->s)) {
        bounce_set_srate(&x->s, static_cast<t_double>(sys_getsr()));
    }
#if INTPTR_MAX == INT64_MAX
    object_method_imp(dsp64, gensym("dsp_add64"), x,
                      reinterpret_cast<void *>(&bounce_PerformWrapper), nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr);
#else
    object_method(dsp64, gensym("dsp_add64"), x, &bounce_PerformWrapper, t_host_long{0}, nullptr);
#endif
    bounce_set_connections(&x->s, count);
}

static void bounce_float(t_bounce *x, double f) {
    bounce_store_float(&x->s, x->obj.z_in, f);
}

// "dc f1 f2 ...": the DC-blocker flags of the first voices.
static void bounce_dcblock_set(t_bounce *x, t_symbol *, short argc, t_atom *argv) {
    for (short i = 0; i < argc && i < bounce_voice_count(&x->s); ++i) {
        bounce_store_dc(&x->s, i, atom_getintarg(i, argc, argv));
    }
}

// "fm in out depth": voice `in` modulates the frequency of voice `out` (both from 1).
static void bounce_fm_set(t_bounce *x, t_symbol *, short argc, t_atom *argv) {
    double val = 0;
    if (argc != 3) return;
    const t_atom_long in = atom_getintarg(0, argc, argv);
    const t_atom_long out = atom_getintarg(1, argc, argv);
    atom_arg_getdouble(&val, 2, argc, argv);
    if (!bounce_store_fm(&x->s, in, out, val)) {
        object_post(nullptr, "ERROR - invalid cross mod argument");
    }
}

// "fmoff": its arguments are not read.
static void bounce_fm_onoff(t_bounce *x, t_symbol *, short, t_atom *) {
    bounce_clear_fm(&x->s);
}

// "shape voice amount"; a missing amount counts as 0.
static void bounce_shape_set(t_bounce *x, t_symbol *, short argc, t_atom *argv) {
    double amt = 0;
    const t_atom_long v = atom_getintarg(0, argc, argv);
    atom_arg_getdouble(&amt, 1, argc, argv);
    if (argc >= 1) bounce_store_shape(&x->s, v, amt);
}

// "fmax hz": the ceiling of every voice's bounce frequency.
static void bounce_fmax_set(t_bounce *x, t_symbol *, short argc, t_atom *argv) {
    double value = 0;
    if (argc < 1) return;
    atom_arg_getdouble(&value, 0, argc, argv);
    bounce_store_fmax(&x->s, value);
}

// "exact on": exact contacts between neighbouring balls in mode 1, nonzero on, 0 off.
static void bounce_exact_set(t_bounce *x, t_symbol *, short argc, t_atom *argv) {
    double value = 0;
    if (argc < 1) return;
    atom_arg_getdouble(&value, 0, argc, argv);
    bounce_store_exact(&x->s, value);
}

static void bounce_bang(t_bounce *x, double) {
    object_post(nullptr, "%f", bounce_get_fmax(&x->s));
    object_post(nullptr, "bang does nowt");
}

static void bounce_assist(t_bounce *x, void *, t_host_long msg, t_host_long arg, char *dst) {
    if (msg == 2) std::snprintf(dst, kLabelSize, "(signal) Wave Output");
    if (msg != 1) return;
    const bounce_inlet_role in = bounce_inlet_of(bounce_voice_count(&x->s), arg);
    if (in.kind == bounce_inlet_kind::lower_bound) {
        std::snprintf(dst, kLabelSize, "(signal/float) Lower Bound");
    } else if (in.kind == bounce_inlet_kind::upper_bound) {
        std::snprintf(dst, kLabelSize, "(signal/float) Upper Bound");
    } else if (in.kind == bounce_inlet_kind::frequency) {
        std::snprintf(dst, kLabelSize, "(signal/float) freq %ld", static_cast<long>(in.voice + 1));
    } else if (in.kind == bounce_inlet_kind::symmetry) {
        std::snprintf(dst, kLabelSize, "(signal/float) symmetry %d, (0-1)",
                      static_cast<int>(in.voice + 1));
    }
}

// Atom i read by the host's reader, or absent past the list.
template <class T, class Reader>
static std::optional<T> creation_arg(short argc, t_atom *argv, short i, Reader read) {
    if (i >= argc) return std::nullopt;
    T v = 0;
    read(&v, i, argc, argv);
    return v;
}

// Returns no instance when the host gives no record or an engine allocation fails, and leaves
// nothing allocated then.
static void *bounce_new(t_symbol *, short argc, t_atom *argv) {
    auto *x = static_cast<t_bounce *>(object_alloc(bounce_class));
    if (!x) return nullptr;
    const bounce_creation c = bounce_clamp_creation(
        {creation_arg<t_atom_long>(argc, argv, 0, atom_arg_getlong),
         creation_arg<double>(argc, argv, 1, atom_arg_getdouble),
         creation_arg<double>(argc, argv, 2, atom_arg_getdouble), atom_getintarg(3, argc, argv)});
    z_dsp_setup(&x->obj, static_cast<t_host_long>(bounce_inlet_count(c.voice_count)));
    x->obj.z_misc |= Z_NO_INPLACE;
    if (!bounce_create(&x->s, c, static_cast<t_double>(sys_getsr()), host_allocator())) {
        z_dsp_free(&x->obj);
        return nullptr;
    }
    for (t_int v = 0; v < c.voice_count; ++v)
        outlet_new(x, "signal");
    return x;
}

static void bounce_dsp_free(t_bounce *x) {
    z_dsp_free(&x->obj);
    bounce_release(&x->s, host_allocator());
}

// Handlers are stored as the host's generic method type; the host calls each back with the
// signature its type code stands for. The detour through void (*)() is the cast compilers accept
// between unrelated function types.
template <class F> static method as_method(F f) {
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

extern "C" HOST_EXPORT int main() {
    bounce_class = class_new("tovi.bounce~", as_method(&bounce_new), as_method(&bounce_dsp_free),
                             static_cast<t_host_long>(sizeof(t_bounce)), nullptr, A_GIMME, 0);
    class_addmethod(bounce_class, as_method(&bounce_dsp64), "dsp64", A_CANT, 0);
    class_addmethod(bounce_class, as_method(&bounce_assist), "assist", A_CANT, 0);
    class_addmethod(bounce_class, as_method(&bounce_bang), "bang", A_FLOAT, 0);
    class_addmethod(bounce_class, as_method(&bounce_float), "float", A_FLOAT, 0);
    class_addmethod(bounce_class, as_method(&bounce_dcblock_set), "dc", A_GIMME, 0);
    class_addmethod(bounce_class, as_method(&bounce_fm_set), "fm", A_GIMME, 0);
    class_addmethod(bounce_class, as_method(&bounce_fm_onoff), "fmoff", A_GIMME, 0);
    class_addmethod(bounce_class, as_method(&bounce_shape_set), "shape", A_GIMME, 0);
    class_addmethod(bounce_class, as_method(&bounce_fmax_set), "fmax", A_GIMME, 0);
    class_addmethod(bounce_class, as_method(&bounce_exact_set), "exact", A_GIMME, 0);
    class_dspinit(bounce_class);
    class_register(gensym("box"), bounce_class);
    object_post(nullptr, "tovi.bounce~ - the tovi project's chained bouncing-ball oscillator");
    object_post(nullptr, "after the classic variable-symmetry triangle oscillator, with "
                         "polynomial transition regions at its corners");
    object_post(nullptr, "args:- TODO - MORE INFO HERE ");
    return 0;
}
