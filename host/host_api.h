/* The host operations that the tovi.bounce~ binding calls, with the types they pass.
 *
 * We write this header ourselves: it declares only what the binding uses, with the meanings the
 * binding relies on. A build against another implementation of the host libraries changes this
 * header and nothing else. The stand-in host (standin/) implements every operation here.
 *
 * Widths: the host's `long` is 32-bit on every build (t_host_long), unlike C's long, which is
 * 64-bit on 64-bit Linux. t_int and t_atom_long follow the pointer width of the build. */
#ifndef BOUNCE_HOST_API_H
#define BOUNCE_HOST_API_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(HOST_API_BUILDING)
#define HOST_API __declspec(dllexport)
#else
#define HOST_API __declspec(dllimport)
#endif
#else
#define HOST_API __attribute__((visibility("default")))
#endif

/* Marks the plug-in's exported entry point. */
#if defined(_WIN32)
#define HOST_EXPORT __declspec(dllexport)
#else
#define HOST_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef intptr_t t_int;
typedef intptr_t t_atom_long;
typedef uintptr_t t_ptr_size;
typedef int32_t t_host_long;
typedef t_host_long t_max_err;
typedef double t_double;
typedef double t_atom_float;
typedef unsigned char t_bool;

/* A handler as the host stores it; the host calls it back with the signature its type codes
 * describe (see the type codes below). */
typedef void *(*method)(void *, ...);

typedef struct host_class t_class;
typedef struct host_symbol {
    const char *s_name;
} t_symbol;

/* The head of every object record. */
typedef struct host_object {
    t_class *o_class;
    void *o_host; /* host bookkeeping */
} t_object;

/* The head of every signal object record. */
typedef struct host_pxobject {
    t_object z_ob;
    t_host_long z_in;     /* index of the inlet the current message arrived at */
    t_host_long z_sigins; /* signal inlets declared by z_dsp_setup */
    void *z_host;         /* host bookkeeping of the signal object */
    short z_disabled;
    short z_misc; /* flags, see Z_NO_INPLACE */
} t_pxobject;

/* z_misc bit: never hand the perform routine an output buffer that is also an input buffer. */
enum { Z_NO_INPLACE = 1 };

/* Atom and method type codes; every type list closes with A_NOTHING. */
enum {
    A_NOTHING = 0,
    A_LONG = 1,
    A_FLOAT = 2, /* method: one double argument */
    A_SYM = 3,
    A_GIMME = 8, /* method: (x, t_symbol *s, short argc, t_atom *argv) */
    A_CANT = 9   /* method: a signature agreed per selector, never called from a patch */
};

typedef struct host_atom {
    short a_type;
    union {
        t_atom_long w_long;
        t_atom_float w_float;
        t_symbol *w_sym;
        t_object *w_obj;
    } a_w;
} t_atom;

/* The signatures the host calls back with, by selector:
 *   constructor (A_GIMME)  void *new(t_symbol *s, short argc, t_atom *argv)
 *   destructor             void free(x)
 *   A_FLOAT selector       void m(x, double f); "bang" and "float" are A_FLOAT here, and a
 *                          message without an argument passes 0
 *   A_GIMME selector       void m(x, t_symbol *s, short argc, t_atom *argv)
 *   "dsp64" (A_CANT)       void m(x, t_object *dsp64, short *count, double samplerate,
 *                                 t_host_long maxvectorsize, t_host_long flags)
 *   "assist" (A_CANT)      void m(x, void *box, t_host_long msg, t_host_long arg, char *dst),
 *                          dst holding 512 bytes
 * "dsp_add64" sent to the chain object installs a perform routine:
 *   object_method(dsp64, gensym("dsp_add64"), x, perform, flags, userparam), flags passed as a
 *   t_host_long and userparam as a pointer (the host reads them back with those types), with
 *   void perform(x, t_object *dsp64, double **ins, t_host_long numins, double **outs,
 *                t_host_long numouts, t_host_long sampleframes, t_host_long flags,
 *                void *userparam) */
typedef void (*t_perfroutine64)(t_object *x, t_object *dsp64, double **ins, t_host_long numins,
                                double **outs, t_host_long numouts, t_host_long sampleframes,
                                t_host_long flags, void *userparam);

/* MaxAPI: classes, objects, messages, atoms, console, outlets. */
/* `type` is an int, not a short: the last named parameter before `...` must not be one that
 * promotes, or va_start is undefined. Callers pass the same codes either way. */
HOST_API t_class *class_new(const char *name, method mnew, method mfree, t_host_long size,
                            method mmenu, int type, ...);
HOST_API t_max_err class_addmethod(t_class *c, method m, const char *name, ...);
HOST_API t_max_err class_register(t_symbol *name_space, t_class *c);
HOST_API t_symbol *gensym(const char *s);
HOST_API void *object_alloc(t_class *c);
HOST_API void *object_method(void *x, t_symbol *s, ...);
/* The 64-bit calling form of object_method: eight argument words, unused ones 0. */
HOST_API void *object_method_imp(void *x, void *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                                 void *p6, void *p7, void *p8);
HOST_API void object_post(t_object *x, const char *fmt, ...);
HOST_API void *outlet_new(void *x, const char *type);
/* Set *c from atom idx when it exists; otherwise leave *c untouched. */
HOST_API t_max_err atom_arg_getlong(t_atom_long *c, t_host_long idx, t_host_long ac,
                                    const t_atom *av);
HOST_API t_max_err atom_arg_getdouble(double *c, t_host_long idx, t_host_long ac, const t_atom *av);

/* MaxAudio: signal classes and headers, the DSP chain, the sample rate, memory. */
HOST_API void class_dspinit(t_class *c);
HOST_API void z_dsp_setup(t_pxobject *x, t_host_long nsignals);
HOST_API void z_dsp_free(t_pxobject *x);
HOST_API float sys_getsr(void);
/* The integer value of atom `which`; 0 when it is absent. */
HOST_API t_atom_long atom_getintarg(short which, short argc, const t_atom *argv);
HOST_API void *t_getbytes(t_ptr_size size);
HOST_API void t_freebytes(void *b, t_ptr_size size);

#ifdef __cplusplus
}
#endif

#endif
