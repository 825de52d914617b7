// Scalar types shared by the engine and the host bindings. They repeat the host header's
// typedefs to the letter, so that both may be seen in one translation unit.
#pragma once

#include <cstddef>
#include <cstdint>

typedef intptr_t t_int;  // signed, pointer width
typedef double t_double; // 64-bit IEEE
typedef unsigned char t_bool;

// Where the engine's memory comes from: the host binding hands it the host's allocator, tests
// hand it counting or failing ones. A block is always returned with the size it was taken with.
struct bounce_allocator {
    void *(*getbytes)(void *context, std::size_t size);
    void (*freebytes)(void *context, void *block, std::size_t size);
    void *context;
};

// An allocator over the C heap, for host-free use.
bounce_allocator bounce_heap_allocator();
