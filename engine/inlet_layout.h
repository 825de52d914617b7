// The signal inlets in order: the two outer bounds, each voice's frequency, each voice's
// symmetry. Every part of the engine that numbers inlets takes the numbers from here.
#pragma once

#include "bounce_types.h"

constexpr t_int kLowerBoundInlet = 0;
constexpr t_int kUpperBoundInlet = 1;

constexpr t_int frequency_inlet(t_int voice) {
    return 2 + voice;
}
constexpr t_int symmetry_inlet(t_int voice_count, t_int voice) {
    return voice_count + 2 + voice;
}
constexpr t_int inlet_count(t_int voice_count) {
    return 2 * voice_count + 2;
}
