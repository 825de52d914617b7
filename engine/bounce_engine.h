// The oscillator engine's door, the one engine header a host binding includes: the record,
// creation and release, the signal hookup, the block render and the control setters. Host-free;
// a binding brings the memory, the sample rate, the connection counts and the vectors.
#pragma once

#include "bounce_record.h"
#include "ieee_section.h"

#include <optional>

// The four creation values as a binding read them; an empty one is absent.
struct bounce_creation_args {
    std::optional<t_int> voice_count;
    std::optional<t_double> bound_lo;
    std::optional<t_double> bound_hi;
    std::optional<t_int> mode;
};

// The creation values after the defaults and the clamps: 1 .. kMaxVoices voices, mode 0 or 1.
struct bounce_creation {
    t_int voice_count;
    t_double bound_lo, bound_hi;
    t_int mode;
};

// Defaults for absent values (1 voice, bounds -1 and 1, mode 0), then the clamps. Pure, so that a
// binding knows the inlet count before it creates anything.
bounce_creation bounce_clamp_creation(const bounce_creation_args &args);

// Fills the record from the creation values and the sample rate (Hz): arrays, tables, the first
// ball layout, every connection flag clear. Whatever the record held is overwritten. Returns false
// on an allocation failure, with nothing left allocated. Values out of range are clamped again.
bool bounce_create(bounce_state *s, const bounce_creation &c, t_double srate,
                   const bounce_allocator &a);

// Frees every array creation took, each with its size. Safe after a failed creation.
void bounce_release(bounce_state *s, const bounce_allocator &a);

// What creation made of the instance: its voice count (1 .. kMaxVoices) and mode (0 shaper, 1
// PTR), fixed for its life, and the sample rate in Hz it renders at.
t_int bounce_voice_count(const bounce_state *s);
t_int bounce_mode(const bounce_state *s);
t_double bounce_srate(const bounce_state *s);

// The signal inlets of an instance of voice_count voices: 2n+2.
t_int bounce_inlet_count(t_int voice_count);
// The signal inlets of the largest instance, for bindings that keep per-inlet state in place.
constexpr t_int kMaxInlets = 2 * kMaxVoices + 2;

// What a signal inlet carries; voice counts from 0.
enum class bounce_inlet_kind : unsigned char {
    none,
    lower_bound,
    upper_bound,
    frequency,
    symmetry
};
struct bounce_inlet_role {
    bounce_inlet_kind kind;
    t_int voice;
};

// Inlet k of an instance of n voices: 0 and 1 the outer bounds, 2 .. n+1 the voices' frequencies,
// from n+2 on their symmetries. An index past 2n+1 names a symmetry of a voice past the last (a
// help label still numbers it; the setters ignore it); a negative one is none.
bounce_inlet_role bounce_inlet_of(t_int voice_count, t_int inlet);

// A sample rate in Hz for the loop. One that is not a positive finite number keeps the rate there
// was (44100 at creation).
void bounce_set_srate(bounce_state *s, t_double srate);

// The connection state of every signal inlet, 2n+2 entries in inlet order: nonzero while a signal
// is connected, and the loop then reads that inlet's vector instead of the stored value.
void bounce_set_connections(bounce_state *s, const short *counts);
void bounce_set_connections(bounce_state *s, const t_int *flags);

// Renders one block of `frames` frames with the voice step of the instance's mode. ins holds 2n+2
// vectors in inlet order (only connected ones are read), outs n vectors, none shared with an input.
void bounce_render_block(bounce_state *s, t_double **ins, t_double **outs, long frames);

// The control setters: each validates or clamps its values and stores them. A control thread may
// call them while the audio thread renders.
// A float at inlet k: a bound, a voice's frequency (its magnitude) or its symmetry (held to 0.001
// .. 0.999). Any other inlet changes nothing.
void bounce_store_float(bounce_state *s, t_int inlet, t_double f);
// The DC-blocker flag of voice voice0 (from 0), kept to its low 8 bits; other voices are ignored.
void bounce_store_dc(bounce_state *s, t_int voice0, t_int flag);
// Voice in1 modulates the frequency of voice out1 (both from 1) by depth, at most 40. Returns
// false, leaving the matrix as it was, when a voice number is out of range.
bool bounce_store_fm(bounce_state *s, t_int in1, t_int out1, t_double depth);
// Clears the modulation matrix row by row, then its flag.
void bounce_clear_fm(bounce_state *s);
// The shaping amount of voice voice1 (from 1): its sign kept, its magnitude held to 0.05 .. 1.
void bounce_store_shape(bounce_state *s, t_int voice1, t_double amount);
// The bounce-frequency ceiling in Hz, 0.001 to 15000; other values are ignored.
void bounce_store_fmax(bounce_state *s, t_double hz);
// Exact contacts between neighbouring balls in mode 1: a nonzero value turns them on, 0 (or a
// value that is not a finite number) off. Stored in mode 0 too, where it changes nothing.
void bounce_store_exact(bounce_state *s, t_double on);
// The frequency ceiling per unit of range width, Hz: half the last ceiling stored.
t_double bounce_get_fmax(const bounce_state *s);
