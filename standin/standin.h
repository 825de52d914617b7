// The driver side of the stand-in host: what the renderer, the tests and the fuzzer use to load a
// plug-in, make instances, send them messages and run their signal processing. The plug-in side is
// host_api.h; both are served by libMaxAPI and libMaxAudio.
#pragma once

#include "host_api.h"

#include <cstddef>
#include <string>
#include <vector>

// Threads: load plug-ins before starting threads (the class registry is not changed after that).
// Messages may then come from several threads while one thread runs perform; messages to one
// object are delivered one at a time. Instance creation, release and DSP starts are not meant to
// race with calls on the same instance.
namespace standin {

struct method_entry {
    std::string selector;
    std::vector<short> types; // registration order, without the closing A_NOTHING
};

// Counters since the last reset(); live_blocks and live_bytes are what is outstanding now.
struct memory_stats {
    std::size_t live_blocks = 0;
    std::size_t live_bytes = 0;
    std::size_t allocations = 0;
    std::size_t frees = 0;
    std::size_t size_mismatches = 0; // freed with a size other than the one allocated
    std::size_t double_frees = 0;
    std::size_t unknown_frees = 0; // a pointer t_getbytes never returned
    std::size_t allocations_in_perform = 0;
    std::size_t frees_in_perform = 0;
    std::size_t failed_allocations = 0; // the ones fail_allocation_after made fail
    std::size_t remembered_frees = 0;   // freed blocks still told apart from stray pointers
    long unreleased_signal_states = 0;  // instances released without z_dsp_free
};

// Loads the plug-in at `path` (a bare file name means the current directory, not the library
// search path) and calls its exported `int main(void)` once. Loading the same file again does
// nothing and succeeds.
HOST_API bool load_plugin(const std::string &path, std::string *error);
// Makes `name` a plug-in linked into the program, for builds that open no library files
// (WebAssembly): load_plugin(name) then calls `entry` as the plug-in's main. Call it before
// starting threads.
HOST_API void link_plugin(const std::string &name, int (*entry)());
HOST_API t_class *find_class(const char *name_space, const char *name);
HOST_API std::vector<method_entry> class_methods(t_class *c);

// Null when the class is unknown or its constructor returns null. A constructor that fails after
// object_alloc gets its record (and signal state) released by the host; the destructor is not
// called for it.
HOST_API t_object *new_instance(t_class *c, const std::vector<t_atom> &args);
// Calls the destructor, then releases the record. Unknown pointers are ignored.
HOST_API void free_instance(t_object *x);
// Instances created and not yet freed, including records a constructor allocated.
HOST_API std::size_t live_instances();
HOST_API int signal_inlets(t_object *x);
HOST_API int signal_outlets(t_object *x);

// Delivers a message to an inlet: sets z_in to `inlet` (any value) and calls the handler. False,
// with a console line, when the class has no such selector (or only an A_CANT one).
HOST_API bool send(t_object *x, t_host_long inlet, const char *selector,
                   const std::vector<t_atom> &args);
// Asks for the label of inlet (msg 1) or outlet (msg 2) `arg`. True when the object wrote a
// terminated label within its 512 bytes.
HOST_API bool assist(t_object *x, t_host_long msg, t_host_long arg, std::string *label);

// The host's rate; sys_getsr returns it as a float. Default 44100.
HOST_API void set_sample_rate(double hz);
HOST_API double sample_rate();

inline constexpr int max_vector_size_limit = 4096;
// How many of the latest frees the host remembers, to count a second free of one of those blocks
// as a double free; an older block freed again counts as an unknown free.
inline constexpr std::size_t remembered_frees_limit = 4096;

// Rebuilds the object's chain: one count per signal inlet, max_vector_size in
// 1..max_vector_size_limit. Calls "dsp64" and sizes the buffers. False when the object has no
// signal state or the arguments don't fit it.
HOST_API bool start_dsp(t_object *x, const std::vector<short> &counts, int max_vector_size);
// One call of the installed perform routines on the driver's buffers; frames in
// 0..max_vector_size. False when DSP is not running for x (never started, or z_dsp_free).
HOST_API bool perform(t_object *x, int frames);
// The buffers perform uses, valid until the next start_dsp or release. With Z_NO_INPLACE clear,
// output k is input k's buffer, so fill the inputs before every block.
HOST_API double *input_buffer(t_object *x, int inlet);
HOST_API const double *output_buffer(t_object *x, int outlet);

// While capturing, console lines go to the list instead of standard error.
HOST_API void capture_console(bool on);
HOST_API std::vector<std::string> console_lines();
HOST_API void clear_console();

HOST_API memory_stats memory();
// Makes the k-th t_getbytes from now (1 = the next) return null, once; 0 disarms.
HOST_API void fail_allocation_after(long k);

// Frees every live instance, clears the counters and the console, disarms the allocation
// failure and sets the rate back to 44100. Loaded plug-ins and their classes stay.
HOST_API void reset();

inline t_atom make_long(t_atom_long v) {
    t_atom a{};
    a.a_type = A_LONG;
    a.a_w.w_long = v;
    return a;
}

inline t_atom make_float(double v) {
    t_atom a{};
    a.a_type = A_FLOAT;
    a.a_w.w_float = v;
    return a;
}

inline t_atom make_sym(const char *s) {
    t_atom a{};
    a.a_type = A_SYM;
    a.a_w.w_sym = gensym(s);
    return a;
}

} // namespace standin
