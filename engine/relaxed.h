// Access to fields that the audio thread and the message threads share. A plain double written on
// one thread while another reads it is a data race in C++; relaxed atomic accesses make every read
// see a whole value, with no lock and no fence (on x86 the same plain loads and stores). No
// ordering between different fields is needed.
#pragma once

#include <atomic>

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
