// The Bounce unit generator for scsynth: reads SuperCollider's input buffers and unit commands,
// calls the engine.
//
// A Bounce unit has 2n+2 inputs (lower bound, upper bound, n frequencies, n symmetries) and n
// outputs, n from 1 to 10; the mode (0 shaper, 1 PTR) is the unit's special index. All three are
// fixed in the SynthDef. An audio-rate input is a connected signal, as a patch cord is in Max; a
// control-rate or constant input is a float: its value goes to the engine's float handler when
// the unit is built and again whenever it changes, at the start of a block. docs/sc.md has the
// whole story.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "bounce_engine.h"
#include "command_args.h"

// After the engine: the plug-in headers define macros (IN, OUT, Print) that the engine must not
// see.
#include <SC_PlugIn.h>

// The server's function table; the plug-in headers' macros call through it. The one global.
static InterfaceTable *ft;

constexpr int kMaxInputs = kMaxInlets;

// The binding's record: its own fields, then the engine's record, which knows nothing of the
// server. It lies inside the server's unit (below), at its own alignment.
struct t_bounce_sc {
    Unit *unit;
    bool ready; // the engine state exists
    int frames; // frames per block that the buffers hold
    std::size_t buffer_doubles;
    t_double *buffer; // engine-side copies of the audio inputs, then the engine's outputs
    t_double *in_d[kMaxInputs];
    t_double *out_d[kMaxVoices];
    bool audio[kMaxInputs];              // the input is a signal
    std::uint32_t last_bits[kMaxInputs]; // a float input's value as last stored
    bounce_state engine;
};

// The unit as the server allocates it: its Unit, then room for the binding's record. The server
// lays a synth's units out after its arrays of controls, 4 bytes apart per control, so a unit
// lies 4 bytes off an 8-byte boundary whenever that count is odd. The engine's shared doubles
// must be whole 8-byte words, read and written atomically, its rows are aligned from the
// record's own boundary, and it reads the binding's arrays of vectors: so the record is placed
// in the room at its alignment, from the address the server gave.
struct bounce_sc_unit {
    Unit unit;
    unsigned char room[sizeof(t_bounce_sc) + alignof(t_bounce_sc) - 1];
};

// The server allocates the unit as plain memory and reads its Unit at the start.
static_assert(std::is_standard_layout_v<bounce_sc_unit> && std::is_trivial_v<bounce_sc_unit>);
static_assert(std::is_trivial_v<t_bounce_sc> && alignof(t_bounce_sc) >= alignof(bounce_state));

// The record of a unit: the first boundary of its alignment in the room. std::align works from
// the address itself, since the unit's declared alignment is not what the server gives.
static t_bounce_sc *record_of(Unit *unit) {
    void *at = reinterpret_cast<unsigned char *>(unit) + offsetof(bounce_sc_unit, room);
    std::size_t room = sizeof(bounce_sc_unit::room);
    return static_cast<t_bounce_sc *>(
        std::align(alignof(t_bounce_sc), sizeof(t_bounce_sc), at, room));
}

// ---- The engine, all in one place ---------------------------------------------------------------
// Creation and release take the server's real-time memory as the engine's allocator; every other
// call goes to the engine's door directly.

static bounce_allocator sc_allocator(World *world) {
    return {[](void *w, std::size_t size) { return RTAlloc(static_cast<World *>(w), size); },
            [](void *w, void *block, std::size_t) { RTFree(static_cast<World *>(w), block); },
            world};
}

// The voice count must be in range already; the mode is clamped as Max clamps it.
static bool engine_create(t_bounce_sc *x, t_int voices, t_int mode, t_double srate) {
    return bounce_create(&x->engine, bounce_clamp_creation({voices, {}, {}, mode}), srate,
                         sc_allocator(x->unit->mWorld));
}

static void engine_release(t_bounce_sc *x) {
    bounce_release(&x->engine, sc_allocator(x->unit->mWorld));
}

// ---- Floating-point state ---------------------------------------------------------------------

// scsynth runs its units with flush-to-zero and denormals-are-zero set; the engine's section
// clears them around the engine and around the conversions from and to the server's floats (under
// denormals-are-zero a subnormal float would widen to 0).
using ieee_section = bounce_ieee_section;

// ---- Perform ----------------------------------------------------------------------------------

static void bounce_next(Unit *unit, int frames) {
    t_bounce_sc *x = record_of(unit);
    const ieee_section ieee;
    const int inputs = static_cast<int>(unit->mNumInputs);
    const int n = static_cast<int>(bounce_voice_count(&x->engine));
    if (frames > x->frames) frames = x->frames;
    // A float input counts when its value changes; the bits decide, so a NaN is stored once.
    for (int k = 0; k < inputs; ++k) {
        if (x->audio[k]) continue;
        const float value = IN0(k);
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        if (bits != x->last_bits[k]) {
            x->last_bits[k] = bits;
            bounce_store_float(&x->engine, k, static_cast<t_double>(value));
        }
    }
    // Every input is copied before any output is written: the server may give an output the
    // buffer of an input.
    for (int k = 0; k < inputs; ++k) {
        if (!x->audio[k]) continue;
        const float *in = IN(k);
        t_double *copy = x->in_d[k];
        for (int i = 0; i < frames; ++i)
            copy[i] = static_cast<t_double>(in[i]);
    }
    bounce_render_block(&x->engine, x->in_d, x->out_d, frames);
    for (int v = 0; v < n; ++v) {
        const t_double *result = x->out_d[v];
        float *out = OUT(v);
        for (int i = 0; i < frames; ++i)
            out[i] = static_cast<float>(result[i]);
    }
}

// ---- Unit commands ------------------------------------------------------------------------------
// The arguments are read as the Max binding reads its atoms (command_args.h).

static cmd_args read_args(sc_msg_iter *it) {
    if (!it->tags) return cmd_args{};
    return read_command_args(it->tags + it->count, it->rdpos, it->endpos);
}

static t_bounce_sc *ready_unit(Unit *unit) {
    t_bounce_sc *x = record_of(unit);
    return x->ready ? x : nullptr;
}

// "float input value": what a float on that inlet does in Max; the next change of a control-rate
// input there overrides it.
static void bounce_cmd_float(Unit *unit, sc_msg_iter *it) {
    t_bounce_sc *x = ready_unit(unit);
    if (!x) return;
    const cmd_args a = read_args(it);
    if (a.count < 2) return;
    const ieee_section ieee;
    bounce_store_float(&x->engine, int_arg(a, 0), float_arg(a, 1, 0.0));
}

// "dc f1 f2 ...": the DC-blocker flags of the first voices.
static void bounce_cmd_dc(Unit *unit, sc_msg_iter *it) {
    t_bounce_sc *x = ready_unit(unit);
    if (!x) return;
    const cmd_args a = read_args(it);
    for (int i = 0; i < a.count && i < bounce_voice_count(&x->engine); ++i)
        bounce_store_dc(&x->engine, i, int_arg(a, i));
}

// "fm in out depth": voice `in` modulates the frequency of voice `out` (both from 1).
static void bounce_cmd_fm(Unit *unit, sc_msg_iter *it) {
    t_bounce_sc *x = ready_unit(unit);
    if (!x) return;
    const cmd_args a = read_args(it);
    if (a.count != 3) return;
    const ieee_section ieee;
    if (!bounce_store_fm(&x->engine, int_arg(a, 0), int_arg(a, 1), float_arg(a, 2, 0.0)))
        Print("ERROR - invalid cross mod argument\n");
}

// "fmoff": clears the whole matrix; its arguments are not read.
static void bounce_cmd_fmoff(Unit *unit, sc_msg_iter *) {
    if (t_bounce_sc *x = ready_unit(unit)) bounce_clear_fm(&x->engine);
}

// "shape voice amount"; a missing amount counts as 0.
static void bounce_cmd_shape(Unit *unit, sc_msg_iter *it) {
    t_bounce_sc *x = ready_unit(unit);
    if (!x) return;
    const cmd_args a = read_args(it);
    if (a.count < 1) return;
    const ieee_section ieee;
    bounce_store_shape(&x->engine, int_arg(a, 0), float_arg(a, 1, 0.0));
}

// "fmax hz": the ceiling of every voice's bounce frequency.
static void bounce_cmd_fmax(Unit *unit, sc_msg_iter *it) {
    t_bounce_sc *x = ready_unit(unit);
    if (!x) return;
    const cmd_args a = read_args(it);
    if (a.count < 1) return;
    const ieee_section ieee;
    bounce_store_fmax(&x->engine, float_arg(a, 0, 0.0));
}

// "exact on": exact contacts between neighbouring balls in mode 1, nonzero on, 0 off.
static void bounce_cmd_exact(Unit *unit, sc_msg_iter *it) {
    t_bounce_sc *x = ready_unit(unit);
    if (!x) return;
    const cmd_args a = read_args(it);
    if (a.count < 1) return;
    const ieee_section ieee;
    bounce_store_exact(&x->engine, float_arg(a, 0, 0.0));
}

static void bounce_cmd_bang(Unit *unit, sc_msg_iter *) {
    t_bounce_sc *x = ready_unit(unit);
    if (!x) return;
    Print("%f\n", bounce_get_fmax(&x->engine));
    Print("bang does nowt\n");
}

// ---- Creation and release -----------------------------------------------------------------------

static void silence(Unit *unit) {
    unit->mCalcFunc = ft->fClearUnitOutputs;
    ClearUnitOutputs(unit, 1);
}

static void release_buffer(t_bounce_sc *x) {
    if (x->buffer) RTFree(x->unit->mWorld, x->buffer);
    x->buffer = nullptr;
    x->buffer_doubles = 0;
}

// The buffer holds a copy of each audio input and the n outputs, a block of each.
static bool reserve_buffer(t_bounce_sc *x) {
    const int inputs = static_cast<int>(x->unit->mNumInputs);
    const int n = static_cast<int>(bounce_voice_count(&x->engine));
    const int frames = x->frames;
    int copies = 0;
    for (int k = 0; k < inputs; ++k)
        copies += x->audio[k] ? 1 : 0;
    const std::size_t doubles = static_cast<std::size_t>(copies + n) * frames;
    x->buffer = static_cast<t_double *>(RTAlloc(x->unit->mWorld, doubles * sizeof(t_double)));
    if (!x->buffer) return false;
    x->buffer_doubles = doubles;
    t_double *next = x->buffer;
    for (int k = 0; k < inputs; ++k) {
        x->in_d[k] = nullptr;
        if (x->audio[k]) {
            x->in_d[k] = next;
            next += frames;
        }
    }
    for (int v = 0; v < n; ++v, next += frames)
        x->out_d[v] = next;
    return true;
}

static void Bounce_Ctor(Unit *unit) {
    // The server fills in its own fields only; the engine wants a zero-filled record.
    t_bounce_sc *x = ::new (record_of(unit)) t_bounce_sc{};
    x->unit = unit;
    const ieee_section ieee;
    const int inputs = static_cast<int>(unit->mNumInputs);
    const int outputs = static_cast<int>(unit->mNumOutputs);
    if (outputs < 1 || outputs > kMaxVoices || inputs != 2 * outputs + 2) {
        Print("Bounce: %d inputs and %d outputs; n outputs (1 to %d) take 2n+2 inputs. "
              "The unit is silent.\n",
              inputs, outputs, kMaxVoices);
        silence(unit);
        return;
    }
    // The mode, as the creation argument, clamped at creation as in Max.
    const t_int mode = unit->mSpecialIndex;
    x->frames = BUFLENGTH;
    for (int k = 0; k < inputs; ++k)
        x->audio[k] = INRATE(k) == calc_FullRate;
    if (!engine_create(x, outputs, mode, SAMPLERATE)) {
        Print("Bounce: out of real-time memory (raise the server's memSize); the unit is "
              "silent.\n");
        silence(unit);
        return;
    }
    if (!reserve_buffer(x)) {
        engine_release(x);
        Print("Bounce: out of real-time memory (raise the server's memSize); the unit is "
              "silent.\n");
        silence(unit);
        return;
    }
    t_int flags[kMaxInputs];
    for (int k = 0; k < inputs; ++k)
        flags[k] = x->audio[k] ? 1 : 0;
    bounce_set_connections(&x->engine, flags);
    // Float inputs are stored as they stand when the synth is built, as creation arguments and
    // floats sent before DSP starts are in Max.
    for (int k = 0; k < inputs; ++k) {
        if (x->audio[k]) continue;
        x->last_bits[k] = std::bit_cast<std::uint32_t>(IN0(k));
        bounce_store_float(&x->engine, k, static_cast<t_double>(IN0(k)));
    }
    x->ready = true;
    unit->mCalcFunc = &bounce_next;
    // The first output sample before the first block, without moving any ball.
    ClearUnitOutputs(unit, 1);
}

static void Bounce_Dtor(Unit *unit) {
    t_bounce_sc *x = record_of(unit);
    if (!x->ready) return;
    x->ready = false;
    release_buffer(x);
    engine_release(x);
}

// ---- Registration -------------------------------------------------------------------------------

PluginLoad(Bounce) {
    ft = inTable;
    // Inputs are copied before outputs are written, so the unit can share buffers.
    (*ft->fDefineUnit)("Bounce", sizeof(bounce_sc_unit), &Bounce_Ctor, &Bounce_Dtor, 0);
    DefineUnitCmd("Bounce", "float", &bounce_cmd_float);
    DefineUnitCmd("Bounce", "dc", &bounce_cmd_dc);
    DefineUnitCmd("Bounce", "fm", &bounce_cmd_fm);
    DefineUnitCmd("Bounce", "fmoff", &bounce_cmd_fmoff);
    DefineUnitCmd("Bounce", "shape", &bounce_cmd_shape);
    DefineUnitCmd("Bounce", "fmax", &bounce_cmd_fmax);
    DefineUnitCmd("Bounce", "exact", &bounce_cmd_exact);
    DefineUnitCmd("Bounce", "bang", &bounce_cmd_bang);
}
