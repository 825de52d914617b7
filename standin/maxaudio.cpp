// MaxAudio of the stand-in host: signal classes, the DSP chain and its buffers, the sample rate
// and the accounted memory blocks.
#include "host_state.h"
#include "standin.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

using namespace standin::detail;

namespace {

constexpr double default_rate = 44100.0;

// sample_rate is atomic and read without a lock; memory_mutex guards all the other fields.
struct audio_state {
    std::atomic<double> sample_rate{default_rate};

    std::mutex memory_mutex;
    std::unordered_map<void *, t_ptr_size> live;
    // The latest frees, to tell a double free from a stray pointer: each block with the number
    // of its free, and the frees in order, so that the oldest is forgotten first. Bounded: a
    // long run of create/free cycles must not grow the host.
    std::unordered_map<void *, std::uint64_t> freed;
    // A block freed, handed out again and freed again has two entries here, while freed keeps just
    // the later number.
    std::deque<std::pair<void *, std::uint64_t>> freed_order;
    std::uint64_t free_number = 0;
    // Holds one entry per open perform_scope, so a thread inside nested scopes is listed more than
    // once.
    std::vector<std::thread::id> performing;
    standin::memory_stats counts;
    long fail_countdown = 0;
};

// Never destroyed, like MaxAPI's state.
audio_state &state() {
    static audio_state &s = *new audio_state;
    return s;
}

// The caller must hold memory_mutex, as performing changes whenever a scope opens or closes on
// some thread.
bool in_perform(const audio_state &s) {
    return std::find(s.performing.begin(), s.performing.end(), std::this_thread::get_id()) !=
           s.performing.end();
}

// Marks the calling thread as running a perform routine, so its allocations are counted.
struct perform_scope {
    perform_scope() {
        audio_state &s = state();
        std::lock_guard lock(s.memory_mutex);
        s.performing.push_back(std::this_thread::get_id());
    }
    // Removes a single entry, so an outer scope on the same thread still counts. It must run on
    // the thread that opened the scope.
    ~perform_scope() {
        audio_state &s = state();
        std::lock_guard lock(s.memory_mutex);
        s.performing.erase(
            std::find(s.performing.begin(), s.performing.end(), std::this_thread::get_id()));
    }
    perform_scope(const perform_scope &) = delete;
    perform_scope &operator=(const perform_scope &) = delete;
};

signal_state *running_signal(t_object *x) {
    instance_record *rec = find_instance(x);
    if (!rec || !rec->signal || !rec->signal->running) return nullptr;
    return rec->signal.get();
}

} // namespace

extern "C" {

void class_dspinit(t_class *c) {
    if (!c) return;
    c->signal_class = true;
    // z_dsp_setup and z_dsp_free write t_pxobject fields, so an instance smaller than that would
    // be written past its end.
    c->size = std::max(c->size, sizeof(t_pxobject));
}

void z_dsp_setup(t_pxobject *x, t_host_long nsignals) {
    instance_record *rec = find_instance(x);
    if (!rec || !rec->cls->signal_class) {
        object_post(&x->z_ob, "z_dsp_setup: not an object of a signal class, ignored");
        return;
    }
    if (nsignals < 0) nsignals = 0;
    rec->signal = std::make_unique<signal_state>(nsignals);
    x->z_sigins = nsignals;
    x->z_host = rec->signal.get();
}

void z_dsp_free(t_pxobject *x) {
    instance_record *rec = find_instance(x);
    if (!rec) return;
    // From here running_signal returns null, so perform and the buffer getters refuse the object.
    // z_host is cleared because it pointed into the state destroyed here.
    rec->signal.reset();
    x->z_host = nullptr;
}

float sys_getsr(void) {
    // Converting a double beyond float's range is undefined: saturate it to an infinity.
    const double rate = state().sample_rate.load();
    if (rate > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (rate < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(rate);
}

t_atom_long atom_getintarg(short which, short argc, const t_atom *argv) {
    if (!argv || which < 0 || which >= argc) return 0;
    return atom_long_value(argv[which]);
}

void *t_getbytes(t_ptr_size size) {
    audio_state &s = state();
    std::lock_guard lock(s.memory_mutex);
    if (in_perform(s)) ++s.counts.allocations_in_perform;
    // With a countdown of 3, two calls leave 2 and 1 and succeed; the third reaches 0 and returns
    // null. At 0 the first test fails, so later calls are unaffected.
    if (s.fail_countdown > 0 && --s.fail_countdown == 0) {
        ++s.counts.failed_allocations;
        return nullptr;
    }
    // malloc(0) may return null, which would look like a failure, so one byte is requested. The
    // block is still recorded with size 0, the size its free must name.
    void *p = std::malloc(size ? size : 1);
    if (!p) return nullptr;
    s.live[p] = size;
    s.freed.erase(p); // its order entry goes when it is the oldest
    ++s.counts.allocations;
    return p;
}

void t_freebytes(void *b, t_ptr_size size) {
    if (!b) return;
    audio_state &s = state();
    std::lock_guard lock(s.memory_mutex);
    if (in_perform(s)) ++s.counts.frees_in_perform;
    auto it = s.live.find(b);
    if (it == s.live.end()) {
        // Not ours (or no longer): freeing it would corrupt the heap, so it is only counted.
        ++(s.freed.count(b) ? s.counts.double_frees : s.counts.unknown_frees);
        return;
    }
    // The size is only checked for the count; a mismatched block is still released.
    if (it->second != size) ++s.counts.size_mismatches;
    s.live.erase(it);
    s.freed[b] = ++s.free_number;
    s.freed_order.emplace_back(b, s.free_number);
    // Each free adds one entry, so dropping one keeps the bound. The number guards reused
    // addresses: if A was freed as 1 and again as 5, dropping (A, 1) finds 5 in freed and leaves A
    // remembered until (A, 5) is the oldest.
    if (s.freed_order.size() > standin::remembered_frees_limit) {
        const auto [oldest, number] = s.freed_order.front();
        s.freed_order.pop_front();
        const auto kept = s.freed.find(oldest);
        if (kept != s.freed.end() && kept->second == number) s.freed.erase(kept);
    }
    ++s.counts.frees;
    // Released last and under the lock: otherwise another thread could be given this address while
    // its old record was still being removed.
    std::free(b);
}

} // extern "C"

namespace standin {

void set_sample_rate(double hz) {
    state().sample_rate.store(hz);
}

double sample_rate() {
    return state().sample_rate.load();
}

bool start_dsp(t_object *x, const std::vector<short> &counts, int max_vector_size) {
    instance_record *rec = find_instance(x);
    if (!rec || !rec->signal) return false;
    signal_state &sig = *rec->signal;
    // All arguments are checked before anything changes, so a refused call leaves the previous
    // chain running.
    if (counts.size() != static_cast<std::size_t>(sig.inlets) || max_vector_size < 1 ||
        max_vector_size > max_vector_size_limit)
        return false;

    // While the chain is rebuilt, perform and the buffer getters refuse the object, even when
    // called from its own dsp64 handler.
    sig.running = false;
    sig.counts = counts;
    sig.max_vector_size = max_vector_size;
    auto n_in = static_cast<std::size_t>(sig.inlets);
    auto n_out = static_cast<std::size_t>(rec->signal_outlets);
    bool may_alias = !(reinterpret_cast<t_pxobject *>(x)->z_misc & Z_NO_INPLACE);
    sig.in_storage.assign(n_in, std::vector<double>(max_vector_size, 0.0));
    sig.out_storage.clear();
    sig.out_storage.reserve(n_out);
    sig.ins.clear();
    sig.outs.clear();
    for (auto &b : sig.in_storage)
        sig.ins.push_back(b.data());
    for (std::size_t k = 0; k < n_out; ++k) {
        // With one inlet and two outlets, output 0 shares input 0 and output 1 gets its own
        // buffer. out_storage then holds one vector, so its index is not the outlet number; use
        // outs for that.
        if (may_alias && k < n_in) {
            sig.outs.push_back(sig.ins[k]); // as a real host may: output k reuses input k
        } else {
            sig.out_storage.emplace_back(max_vector_size, 0.0);
            sig.outs.push_back(sig.out_storage.back().data());
        }
    }
    // The routine gets copies of the pointer arrays, so it cannot repoint the host's buffers.
    sig.ins_arg = sig.ins;
    // These copies also fix the sizes perform relies on when it refills them.
    sig.outs_arg = sig.outs;

    sig.chain.entries.clear();
    sig.chain.building = true;
    const method_record *m = find_method(rec->cls, gensym("dsp64"));
    // data() of an empty vector may be null, so an object without signal inlets gets a pointer to
    // this zero instead.
    short no_counts = 0;
    // The cast is valid only for a handler registered as A_CANT alone. Without one the chain stays
    // empty, yet DSP still counts as running and perform produces silence.
    if (m && m->types.size() == 1 && m->types[0] == A_CANT)
        as_handler<handler_dsp64>(m->handler)(x, &sig.chain.head,
                                              sig.counts.empty() ? &no_counts : sig.counts.data(),
                                              sample_rate(), max_vector_size, 0);
    sig.chain.building = false;
    sig.running = true;
    return true;
}

bool perform(t_object *x, int frames) {
    signal_state *sig = running_signal(x);
    if (!sig || frames < 0 || frames > sig->max_vector_size) return false;
    // Where an output shares an input's buffer, the silence overwrites that input too.
    if (sig->chain.entries.empty()) {
        // Nothing installed: the outlets carry silence.
        for (double *out : sig->outs)
            std::fill(out, out + frames, 0.0);
        return true;
    }
    perform_scope scope;
    for (const chain_entry &e : sig->chain.entries) {
        // Refilled for each entry, so a routine that changed its pointer array doesn't affect the
        // next. The samples are not reset: a later routine sees what earlier ones wrote.
        std::copy(sig->ins.begin(), sig->ins.end(), sig->ins_arg.begin());
        std::copy(sig->outs.begin(), sig->outs.end(), sig->outs_arg.begin());
        e.perform(e.x, &sig->chain.head, sig->ins_arg.data(),
                  static_cast<t_host_long>(sig->ins_arg.size()), sig->outs_arg.data(),
                  static_cast<t_host_long>(sig->outs_arg.size()), frames, e.flags, e.userparam);
    }
    return true;
}

double *input_buffer(t_object *x, int inlet) {
    signal_state *sig = running_signal(x);
    if (!sig || inlet < 0 || static_cast<std::size_t>(inlet) >= sig->ins.size()) return nullptr;
    return sig->ins[inlet];
}

// For a shared output this is the same address input_buffer returns, so refilling the input
// destroys the result; read it first.
const double *output_buffer(t_object *x, int outlet) {
    signal_state *sig = running_signal(x);
    if (!sig || outlet < 0 || static_cast<std::size_t>(outlet) >= sig->outs.size()) return nullptr;
    return sig->outs[outlet];
}

memory_stats memory() {
    audio_state &s = state();
    memory_stats out;
    {
        std::lock_guard lock(s.memory_mutex);
        out = s.counts;
        out.live_blocks = s.live.size();
        out.remembered_frees = s.freed.size();
        // Sums the requested sizes, so a zero-size block adds to live_blocks but not to
        // live_bytes.
        out.live_bytes =
            std::accumulate(s.live.begin(), s.live.end(), std::size_t{0},
                            [](std::size_t sum, const auto &b) { return sum + b.second; });
    }
    out.unreleased_signal_states = unreleased_signal_states();
    return out;
}

void fail_allocation_after(long k) {
    audio_state &s = state();
    std::lock_guard lock(s.memory_mutex);
    s.fail_countdown = k > 0 ? k : 0;
}

void reset() {
    // Must come before the lock and the clearing: destructors may call t_freebytes, which takes
    // the non-recursive memory_mutex, and their frees should not show in the new counts.
    reset_api();
    audio_state &s = state();
    s.sample_rate.store(default_rate);
    std::lock_guard lock(s.memory_mutex);
    // live is kept, so blocks still outstanding can be freed normally and still appear in
    // memory().
    s.counts = {};
    s.freed.clear();
    s.freed_order.clear();
    s.fail_countdown = 0;
}

} // namespace standin
