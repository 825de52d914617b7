// Shared helpers for the engine tests: an allocator that checks every block and can fail on
// demand, and an instance that frees itself.
#pragma once

#include "bounce_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

// Checks that every block comes back once with its size; fails the k-th allocation when asked.
struct checked_heap {
    std::map<void *, std::size_t> live;
    int allocations = 0;
    int fail_at = -1; // 0-based index of the allocation to refuse, -1 for none
    int mismatches = 0;

    bounce_allocator allocator() {
        return {[](void *c, std::size_t size) -> void * {
                    auto *h = static_cast<checked_heap *>(c);
                    if (h->allocations++ == h->fail_at) return nullptr;
                    void *p = std::malloc(size);
                    h->live[p] = size;
                    return p;
                },
                [](void *c, void *block, std::size_t size) {
                    auto *h = static_cast<checked_heap *>(c);
                    auto it = h->live.find(block);
                    if (it == h->live.end() || it->second != size) {
                        ++h->mismatches;
                        return;
                    }
                    h->live.erase(it);
                    std::free(block);
                },
                this};
    }
};

// An engine instance on a checked heap; every connection flag starts clear.
struct engine_instance {
    checked_heap heap;
    bounce_state x{};
    bool created = false;

    explicit engine_instance(bounce_creation_args args = {}, float srate = 44100.0f) {
        created = bounce_create(&x, bounce_clamp_creation(args), srate, heap.allocator());
        if (created) disconnect_all();
    }
    ~engine_instance() {
        if (created) bounce_release(&x, heap.allocator());
        EXPECT_TRUE(heap.live.empty()) << heap.live.size() << " blocks leaked";
        EXPECT_EQ(heap.mismatches, 0);
    }
    engine_instance(const engine_instance &) = delete;
    engine_instance &operator=(const engine_instance &) = delete;

    int n() const { return static_cast<int>(x.voice_count); }
    void disconnect_all() {
        x.bound_lo_conn = x.bound_hi_conn = 0;
        for (int v = 0; v < n(); ++v)
            x.hz_conn[v] = x.symm_conn[v] = 0;
    }
};

// Each buffer's pointer at frame `offset`.
inline std::vector<t_double *> pointers_from(std::vector<std::vector<t_double>> &buffers,
                                             long offset) {
    std::vector<t_double *> p;
    for (auto &b : buffers)
        p.push_back(b.data() + offset);
    return p;
}

// Input and output vectors for blocks of an instance; inputs hold a constant per inlet unless set.
struct block_buffers {
    std::vector<std::vector<t_double>> in, out;
    std::vector<t_double *> ins, outs;

    block_buffers(int voices, long frames)
        : in(2 * voices + 2, std::vector<t_double>(frames > 0 ? frames : 1)),
          out(voices, std::vector<t_double>(frames > 0 ? frames : 1)), ins(pointers_from(in, 0)),
          outs(pointers_from(out, 0)) {}

    // The pointers from frame `offset` on: one block of a longer render.
    std::vector<t_double *> ins_at(long offset) { return pointers_from(in, offset); }
    std::vector<t_double *> outs_at(long offset) { return pointers_from(out, offset); }
};

// Renders `frames` frames in blocks of `block` and returns voice-interleaved output.
inline std::vector<t_double> render_blocks(bounce_state &x, long frames, long block,
                                           const std::vector<std::vector<t_double>> &inputs = {}) {
    const int n = static_cast<int>(x.voice_count);
    std::vector<t_double> result;
    block_buffers b(n, block);
    for (long start = 0; start < frames; start += block) {
        const long len = std::min(block, frames - start);
        for (size_t k = 0; k < inputs.size(); ++k)
            for (long f = 0; f < len; ++f)
                b.in[k][f] = inputs[k].empty() ? 0.0 : inputs[k][(start + f) % inputs[k].size()];
        bounce_render_block(&x, b.ins.data(), b.outs.data(), len);
        for (long f = 0; f < len; ++f)
            for (int v = 0; v < n; ++v)
                result.push_back(b.out[v][f]);
    }
    return result;
}
