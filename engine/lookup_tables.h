// The waveshaper's table values, held as data so that every build, whatever its math library,
// shapes with the same bits. Entry i is sin (sinh) of ((i * 3.141592653589793) * 0.5) / 2047.0 as
// Linux x86-64 computes it; tools/gen_lookup_tables writes lookup_tables.cpp.
#pragma once

#include "bounce_record.h"

extern const t_double bounce_sin_values[kTableSize];
extern const t_double bounce_sinh_values[kTableSize];

// The argument of table entry i, in the order of operations the values were computed with.
inline t_double lookup_table_argument(int i) {
    return ((static_cast<t_double>(i) * 3.141592653589793) * 0.5) / 2047.0;
}
