// Records that MaxAPI and MaxAudio share, and the few MaxAPI calls MaxAudio makes. Not part of the
// driver interface: only the two stand-in libraries include this.
#pragma once

#include "host_api.h"

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin::detail {

struct method_record {
    t_symbol *selector;
    method handler;
    std::vector<short> types; // without the closing A_NOTHING
};

} // namespace standin::detail

struct host_class {
    std::string name;
    method constructor = nullptr;
    method destructor = nullptr;
    std::size_t size = 0;
    std::vector<short> constructor_types;
    std::vector<standin::detail::method_record> methods;
    bool signal_class = false;
    t_symbol *name_space = nullptr; // set by class_register
};

namespace standin::detail {

struct chain_entry {
    t_object *x;
    t_perfroutine64 perform;
    t_host_long flags;
    void *userparam;
};

// The object handed to "dsp64"; "dsp_add64" is accepted only while `building`.
struct chain_record {
    t_object head{};
    bool building = false;
    std::vector<chain_entry> entries;
};

HOST_API void register_chain(chain_record *chain);
HOST_API void unregister_chain(chain_record *chain);

struct signal_state {
    explicit signal_state(t_host_long n) : inlets(n) { register_chain(&chain); }
    ~signal_state() { unregister_chain(&chain); }
    signal_state(const signal_state &) = delete;
    signal_state &operator=(const signal_state &) = delete;

    t_host_long inlets;
    chain_record chain;
    bool running = false;
    int max_vector_size = 0;
    std::vector<short> counts;
    std::vector<std::vector<double>> in_storage;
    std::vector<std::vector<double>> out_storage;
    std::vector<double *> ins;
    std::vector<double *> outs;
    std::vector<double *> ins_arg; // what perform receives, refilled before every call
    std::vector<double *> outs_arg;
};

struct outlet_record {
    bool signal;
};

struct instance_record {
    t_class *cls = nullptr;
    std::thread::id creator;
    bool constructed = false; // the constructor returned this record
    std::vector<std::unique_ptr<outlet_record>> outlets;
    int signal_outlets = 0;
    std::unique_ptr<signal_state> signal;
    // One message at a time per object, so z_in names the one being handled; recursive, so a
    // handler that has the host deliver to the same object again does not deadlock.
    std::recursive_mutex delivery;
};

// The live record of x, or null when x is not an object of this host. The record stays valid
// until the driver frees the instance.
HOST_API instance_record *find_instance(const void *x);
HOST_API const method_record *find_method(const t_class *c, const t_symbol *selector);
// Frees every live instance and clears the console capture.
HOST_API void reset_api();
HOST_API long unreleased_signal_states();

// The handler of "dsp64", which both libraries call.
using handler_dsp64 = void (*)(void *, t_object *, short *, double, t_host_long, t_host_long);

// A stored handler as the signature it was registered with. The detour through void (*)() is the
// one cast between function types that compilers accept without a warning.
template <class F> F as_handler(method m) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(m));
}

// A float read as an integer: truncated toward zero; NaN reads 0, and values beyond the type's
// range saturate to its limits, so no input is undefined behaviour.
template <class T> T saturating_truncate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (v <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return static_cast<T>(v);
}

inline t_atom_long atom_long_value(const t_atom &a) {
    if (a.a_type == A_LONG) return a.a_w.w_long;
    if (a.a_type == A_FLOAT) return saturating_truncate<t_atom_long>(a.a_w.w_float);
    return 0;
}

inline double atom_float_value(const t_atom &a) {
    if (a.a_type == A_LONG) return static_cast<double>(a.a_w.w_long);
    if (a.a_type == A_FLOAT) return a.a_w.w_float;
    return 0;
}

} // namespace standin::detail
