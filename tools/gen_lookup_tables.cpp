// Writes engine/lookup_tables.cpp: the sine and hyperbolic-sine tables as exact hex-float literals.
// Run it on Linux x86-64 only; other math libraries round some entries differently.
#include "lookup_tables.h"

#include <cmath>
#include <cstdio>

static void print_table(const char *name, double (*f)(double)) {
    std::printf("const t_double %s[kTableSize] = {\n", name);
    for (int i = 0; i < kTableSize; ++i)
        std::printf("    %a,%s", f(lookup_table_argument(i)), (i % 3 == 2) ? "\n" : "");
    std::printf("\n};\n");
}

int main() {
    std::printf("// Written by tools/gen_lookup_tables; do not edit.\n"
                "// clang-format off\n#include \"lookup_tables.h\"\n\n");
    print_table("bounce_sin_values", [](double a) { return std::sin(a); });
    std::printf("\n");
    print_table("bounce_sinh_values", [](double a) { return std::sinh(a); });
    return 0;
}
