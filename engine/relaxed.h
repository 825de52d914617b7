// Access to fields that the audio thread and the message threads share. A plain double written on
// one thread while another reads it is a data race in C++; relaxed atomic accesses make every read
// see a whole value, with no lock and no fence (on x86 the same plain loads and stores). No
// ordering between different fields is needed.
#pragma once

#include <atomic>
#include <cstdint>
#include <version>

#if defined(__cpp_lib_atomic_ref)

template <class T> inline T load_relaxed(const T &field) {
    return std::atomic_ref<T>(const_cast<T &>(field)).load(std::memory_order_relaxed);
}

template <class T> inline void store_relaxed(T &field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

static_assert(std::atomic_ref<double>::is_always_lock_free);
static_assert(std::atomic_ref<unsigned char>::is_always_lock_free);
static_assert(std::atomic_ref<intptr_t>::is_always_lock_free);
// On 32-bit x86 a double is only 4-byte aligned by default; an 8-byte access that straddles a
// cache line is not atomic, so every shared double must sit on an 8-byte boundary.
static_assert(std::atomic_ref<double>::required_alignment <= 8);

#else

// A standard library without std::atomic_ref (the WebAssembly toolchain's): the compiler's own
// atomic builtins, which std::atomic_ref is built on where it exists.
template <class T> inline T load_relaxed(const T &field) {
    T value;
    __atomic_load(&field, &value, __ATOMIC_RELAXED);
    return value;
}

template <class T> inline void store_relaxed(T &field, T value) {
    __atomic_store(&field, &value, __ATOMIC_RELAXED);
}

static_assert(__atomic_always_lock_free(sizeof(double), nullptr));
static_assert(__atomic_always_lock_free(sizeof(unsigned char), nullptr));
static_assert(__atomic_always_lock_free(sizeof(intptr_t), nullptr));
static_assert(alignof(double) <= 8);

#endif
