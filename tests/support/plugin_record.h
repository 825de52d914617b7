// The plug-in's record as host/bounce.cpp declares it, for drivers that look at an instance's
// engine state through the stand-in host. No test framework here: the fuzzer uses it too.
#pragma once

#include "bounce_engine.h"
#include "host_api.h"

struct bounce_max_record {
    t_pxobject obj;
    bounce_state s;
};

inline bounce_state *rec(t_object *x) {
    return &reinterpret_cast<bounce_max_record *>(x)->s;
}
