// The signal inlets seen from outside: how many, what each carries, and their connection flags.
#include "inlet_layout.h"
#include "bounce_engine.h"
#include "relaxed.h"

static_assert(inlet_count(kMaxVoices) == kMaxInlets);

namespace {

// Counts are widened with their sign; any nonzero count is a connection.
template <class Count> void set_connections(bounce_state *x, const Count *counts) {
    // The array must hold 2 * n + 2 entries: the last one read is the symmetry of voice n - 1, at
    // index 2 * n + 1.
    const t_int n = x->voice_count;
    store_relaxed(x->bound_lo_conn, static_cast<t_int>(counts[kLowerBoundInlet]));
    store_relaxed(x->bound_hi_conn, static_cast<t_int>(counts[kUpperBoundInlet]));
    for (t_int v = 0; v < n; ++v) {
        store_relaxed(x->hz_conn[v], static_cast<t_int>(counts[frequency_inlet(v)]));
        store_relaxed(x->symm_conn[v], static_cast<t_int>(counts[symmetry_inlet(n, v)]));
    }
}

} // namespace

t_int bounce_inlet_count(t_int voice_count) {
    return inlet_count(voice_count);
}

// With 3 voices, inlets 2 to 4 are frequencies and 5 to 7 symmetries, so inlet 6 gives the
// symmetry of voice 1, counted from 0.
bounce_inlet_role bounce_inlet_of(t_int voice_count, t_int inlet) {
    if (inlet == kLowerBoundInlet) return {bounce_inlet_kind::lower_bound, 0};
    if (inlet == kUpperBoundInlet) return {bounce_inlet_kind::upper_bound, 0};
    if (inlet >= frequency_inlet(0) && inlet < frequency_inlet(voice_count))
        return {bounce_inlet_kind::frequency, inlet - frequency_inlet(0)};
    if (inlet >= symmetry_inlet(voice_count, 0))
        return {bounce_inlet_kind::symmetry, inlet - symmetry_inlet(voice_count, 0)};
    // Only a negative inlet gets here, given a voice count of at least 0.
    return {bounce_inlet_kind::none, 0};
}

// Both overloads read the counts during the call and keep no pointer to them.
void bounce_set_connections(bounce_state *x, const short *counts) {
    set_connections(x, counts);
}
void bounce_set_connections(bounce_state *x, const t_int *flags) {
    set_connections(x, flags);
}
