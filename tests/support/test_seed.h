// The seed of a run's random tests: BOUNCE_TEST_SEED when set (decimal, or hex with 0x), else a
// fresh one, the same for every test of the process. Tests print it when they fail.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

inline std::uint64_t bounce_test_seed() {
    static const std::uint64_t seed = []() -> std::uint64_t {
        if (const char *s = std::getenv("BOUNCE_TEST_SEED")) {
            char *end = nullptr;
            const std::uint64_t v = std::strtoull(s, &end, 0);
            if (*s != '\0' && *end == '\0') return v;
        }
        return (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    }();
    return seed;
}

inline std::string bounce_seed_note() {
    return "BOUNCE_TEST_SEED=" + std::to_string(bounce_test_seed());
}
