// Every engine call of the web binding.
#include "engine_calls.h"

#include "bounce_engine.h"

#include <new>

// Keeps the allocator beside the state it served, so that web_engine_free hands bounce_release the
// same one bounce_create was given.
struct web_engine {
    bounce_state x{};
    bounce_allocator heap = bounce_heap_allocator();
};

web_engine *web_engine_new(t_int voices, t_double bound_lo, t_double bound_hi, t_int mode,
                           t_double srate) {
    // The nothrow form turns a failed allocation into null, so callers test one result for both
    // ways creation can fail.
    auto *e = new (std::nothrow) web_engine;
    if (!e) return nullptr;
    // The rate in single precision, as the Max host gives it; creation leaves every inlet
    // unconnected.
    if (!bounce_create(&e->x, bounce_clamp_creation({voices, bound_lo, bound_hi, mode}),
                       static_cast<float>(srate), e->heap)) {
        // Only the handle is freed here; bounce_release runs only on a state whose creation
        // succeeded.
        delete e;
        return nullptr;
    }
    return e;
}

void web_engine_free(web_engine *e) {
    if (!e) return;
    // The state and its allocator live inside the handle, so the release has to come before the
    // delete.
    bounce_release(&e->x, e->heap);
    delete e;
}

// From here on no call tests the handle for null, unlike web_engine_free.
t_int web_engine_voices(const web_engine *e) {
    return e->x.voice_count;
}
t_int web_engine_mode(const web_engine *e) {
    return e->x.mode;
}

void web_engine_render(web_engine *e, t_double **ins, t_double **outs, long frames) {
    bounce_render_block(&e->x, ins, outs, frames);
}

void web_engine_float(web_engine *e, t_int inlet, t_double f) {
    bounce_store_float(&e->x, inlet, f);
}
void web_engine_dc(web_engine *e, t_int voice, t_int flag) {
    bounce_store_dc(&e->x, voice, flag);
}
bool web_engine_fm(web_engine *e, t_int in, t_int out, t_double depth) {
    return bounce_store_fm(&e->x, in, out, depth);
}
void web_engine_fmoff(web_engine *e) {
    bounce_clear_fm(&e->x);
}
// The number passes through unshifted: the first voice is 1 here but 0 in web_engine_dc.
void web_engine_shape(web_engine *e, t_int voice, t_double amount) {
    bounce_store_shape(&e->x, voice, amount);
}
void web_engine_fmax(web_engine *e, t_double hz) {
    bounce_store_fmax(&e->x, hz);
}
void web_engine_exact(web_engine *e, t_double on) {
    bounce_store_exact(&e->x, on);
}
t_double web_engine_get_fmax(const web_engine *e) {
    return bounce_get_fmax(&e->x);
}
