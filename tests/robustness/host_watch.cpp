// Host operations defined in the test program: the dynamic linker binds the plug-in's imports to
// them before the stand-in's, so each call is counted, then forwarded to the stand-in's definition
// (the next in lookup order). The perform routine installed through "dsp_add64" is wrapped to mark
// its thread as inside perform, a real-time context for RealtimeSanitizer.
#include "host_watch.h"

#include "host_api.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

#if defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#define BOUNCE_RTSAN 1
#endif
#endif

namespace {

thread_local int in_perform = 0;
std::atomic<long> performs{0}, calls_in{0}, calls_out{0};
std::atomic<const char *> last_in{nullptr};

void note(const char *name) {
    if (in_perform) {
        calls_in.fetch_add(1, std::memory_order_relaxed);
        last_in.store(name, std::memory_order_relaxed);
    } else {
        calls_out.fetch_add(1, std::memory_order_relaxed);
    }
}

// The stand-in's definition of `name`, looked up once; no lock, so it is safe from any thread.
template <class F> F next_definition(std::atomic<void *> &cache, const char *name) {
    void *p = cache.load(std::memory_order_relaxed);
    if (!p) {
        p = dlsym(RTLD_NEXT, name);
        if (!p) {
            std::fprintf(stderr, "host_watch: no definition of %s after the program's\n", name);
            std::abort();
        }
        cache.store(p, std::memory_order_relaxed);
    }
    return reinterpret_cast<F>(p);
}

// A perform routine the plug-in installed, with its own user parameter; one per object.
struct installed {
    std::atomic<const void *> object{nullptr};
    t_perfroutine64 perform = nullptr;
    void *userparam = nullptr;
};
installed routines[64];

// An object's entry is given back when it frees its signal state, so addresses can be reused.
void forget_routine(const void *x) {
    for (installed &r : routines) {
        if (r.object.load() == x) {
            r.perform = nullptr;
            r.userparam = nullptr;
            r.object.store(nullptr);
        }
    }
}

installed &routine_of(const void *x) {
    for (installed &r : routines) {
        const void *o = r.object.load();
        if (o == x) return r;
        if (!o) {
            const void *none = nullptr;
            if (r.object.compare_exchange_strong(none, x) || none == x) return r;
        }
    }
    std::fprintf(stderr, "host_watch: more than %zu live objects installed a perform routine\n",
                 std::size(routines));
    std::abort();
}

#ifdef BOUNCE_RTSAN
// The wrapper is the real-time context; what it calls is what RealtimeSanitizer checks.
#pragma clang diagnostic ignored "-Wfunction-effects"
#define BOUNCE_NONBLOCKING [[clang::nonblocking]]
#else
#define BOUNCE_NONBLOCKING
#endif

void watched_perform(t_object *x, t_object *dsp64, double **ins, t_host_long numins, double **outs,
                     t_host_long numouts, t_host_long frames, t_host_long flags,
                     void *userparam) BOUNCE_NONBLOCKING {
    const installed *r = static_cast<const installed *>(userparam);
    ++in_perform;
    performs.fetch_add(1, std::memory_order_relaxed);
    r->perform(x, dsp64, ins, numins, outs, numouts, frames, flags, r->userparam);
    --in_perform;
}

// What call_as_perform runs, as the perform routine of no object.
struct plain_call {
    void (*fn)();
};
void run_plain_call(t_object *, t_object *, double **, t_host_long, double **, t_host_long,
                    t_host_long, t_host_long, void *userparam) {
    static_cast<const plain_call *>(userparam)->fn();
}

} // namespace

namespace host_watch {
void call_as_perform(void (*fn)()) {
    const plain_call call{fn};
    installed r;
    r.perform = &run_plain_call;
    r.userparam = const_cast<plain_call *>(&call);
    watched_perform(nullptr, nullptr, nullptr, 0, nullptr, 0, 0, 0, &r);
}

long perform_calls() {
    return performs.load();
}
long host_calls_in_perform() {
    return calls_in.load();
}
const char *last_call_in_perform() {
    return last_in.load();
}
long host_calls_outside_perform() {
    return calls_out.load();
}
void clear() {
    performs = 0;
    calls_in = 0;
    calls_out = 0;
    last_in = nullptr;
}
} // namespace host_watch

#define BOUNCE_FORWARD(ret, name, params, args)                                                    \
    ret name params {                                                                              \
        note(#name);                                                                               \
        static std::atomic<void *> next{nullptr};                                                  \
        return next_definition<ret(*) params>(next, #name) args;                                   \
    }

// Not covered: class_new, class_addmethod and object_method take argument lists that only their
// caller knows, so they cannot be forwarded; the plug-in calls the first two at loading only,
// and object_method on 32-bit builds only.
extern "C" {

BOUNCE_FORWARD(t_max_err, class_register, (t_symbol * name_space, t_class *c), (name_space, c))
BOUNCE_FORWARD(t_symbol *, gensym, (const char *s), (s))
BOUNCE_FORWARD(void *, object_alloc, (t_class * c), (c))
BOUNCE_FORWARD(void *, outlet_new, (void *x, const char *type), (x, type))
BOUNCE_FORWARD(t_max_err, atom_arg_getlong,
               (t_atom_long * c, t_host_long idx, t_host_long ac, const t_atom *av),
               (c, idx, ac, av))
BOUNCE_FORWARD(t_max_err, atom_arg_getdouble,
               (double *c, t_host_long idx, t_host_long ac, const t_atom *av), (c, idx, ac, av))
BOUNCE_FORWARD(void, class_dspinit, (t_class * c), (c))
BOUNCE_FORWARD(void, z_dsp_setup, (t_pxobject * x, t_host_long n), (x, n))

void z_dsp_free(t_pxobject *x) {
    note("z_dsp_free");
    forget_routine(x);
    static std::atomic<void *> next{nullptr};
    next_definition<void (*)(t_pxobject *)>(next, "z_dsp_free")(x);
}
BOUNCE_FORWARD(float, sys_getsr, (void), ())
BOUNCE_FORWARD(t_atom_long, atom_getintarg, (short which, short argc, const t_atom *argv),
               (which, argc, argv))
BOUNCE_FORWARD(void *, t_getbytes, (t_ptr_size size), (size))
BOUNCE_FORWARD(void, t_freebytes, (void *b, t_ptr_size size), (b, size))

void object_post(t_object *x, const char *fmt, ...) {
    note("object_post");
    static std::atomic<void *> next{nullptr};
    char line[4096];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt ? fmt : "", ap);
    va_end(ap);
    next_definition<void (*)(t_object *, const char *, ...)>(next, "object_post")(x, "%s", line);
}

// Swaps the wrapper in for a perform routine on its way to the chain.
void *object_method_imp(void *x, void *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                        void *p6, void *p7, void *p8) {
    note("object_method_imp");
    static std::atomic<void *> next{nullptr};
    const auto *sel = static_cast<const t_symbol *>(s);
    if (sel && sel->s_name && std::strcmp(sel->s_name, "dsp_add64") == 0 && p2) {
        installed &r = routine_of(p1);
        r.perform = reinterpret_cast<t_perfroutine64>(p2);
        r.userparam = p4;
        p2 = reinterpret_cast<void *>(&watched_perform);
        p4 = &r;
    }
    return next_definition<void *(*)(void *, void *, void *, void *, void *, void *, void *, void *,
                                     void *, void *)>(next, "object_method_imp")(
        x, s, p1, p2, p3, p4, p5, p6, p7, p8);
}

} // extern "C"
