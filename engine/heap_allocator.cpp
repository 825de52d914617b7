/*
 * Backs the engine's arrays with malloc and free, ignoring context and size.
 */
#include "bounce_types.h"

#include <cstdlib>

bounce_allocator bounce_heap_allocator() {
    return {[](void *, std::size_t size) { return std::malloc(size); },
            [](void *, void *block, std::size_t) { std::free(block); }, nullptr};
}
