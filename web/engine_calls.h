// The web binding's calls into the engine, all of them in engine_calls.cpp: a change of the
// engine's entry points touches that one file.
#pragma once

#include "bounce_types.h"

// One engine instance; every inlet unconnected (the page sets every parameter by value).
struct web_engine;

// The creation values are clamped as the object clamps them (voices 1..10, mode 0..1). Null
// when memory runs out.
web_engine *web_engine_new(t_int voices, t_double bound_lo, t_double bound_hi, t_int mode,
                           t_double srate);
void web_engine_free(web_engine *e);
t_int web_engine_voices(const web_engine *e);
t_int web_engine_mode(const web_engine *e);

// One block: ins holds 2n+2 vectors (never read while unconnected), outs n vectors.
void web_engine_render(web_engine *e, t_double **ins, t_double **outs, long frames);

// The messages, with the object's validation and clamps.
void web_engine_float(web_engine *e, t_int inlet, t_double f);
void web_engine_dc(web_engine *e, t_int voice, t_int flag);             // voice from 0
bool web_engine_fm(web_engine *e, t_int in, t_int out, t_double depth); // from 1; false: invalid
void web_engine_fmoff(web_engine *e);
void web_engine_shape(web_engine *e, t_int voice, t_double amount); // voice from 1
void web_engine_fmax(web_engine *e, t_double hz);
void web_engine_exact(web_engine *e, t_double on);
t_double web_engine_get_fmax(const web_engine *e);
