// Renders a fixed number of blocks of one benchmark configuration, for counting instructions
// under callgrind (repeatable where hardware counters are not available).
//   instruction_count VOICES MODE MATRIX HZ_SIGNALS BLOCKS     the engine
//   instruction_count VOICES floor 0 0 BLOCKS                  the plain triangle bank
#include "bounce_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr long kBlock = 64;

void triangle_floor(int voices, long blocks) {
    std::vector<double> phase(voices), step(voices);
    std::vector<std::vector<double>> out(voices, std::vector<double>(kBlock));
    for (int v = 0; v < voices; ++v) {
        phase[v] = -0.9 + 0.01 * v;
        step[v] = 4.0 * 110.0 * (v + 1) / 44100.0;
    }
    for (long b = 0; b < blocks; ++b) {
        for (long f = 0; f < kBlock; ++f) {
            for (int v = 0; v < voices; ++v) {
                double p = phase[v] + step[v];
                if (p > 1.0) {
                    p = 2.0 - p;
                    step[v] = -step[v];
                } else if (p < -1.0) {
                    p = -2.0 - p;
                    step[v] = -step[v];
                }
                phase[v] = p;
                out[v][f] = p;
            }
        }
    }
    std::printf("%g\n", out[0][kBlock - 1]);
}

void engine(int voices, t_int mode, bool matrix, bool hz_signals, long blocks) {
    t_bounce<> x{};
    const bounce_allocator heap = bounce_heap_allocator();
    bounce_new(&x, {voices, {}, {}, mode}, 44100.0f, heap);
    x.bound_lo_conn = x.bound_hi_conn = 0;
    std::vector<std::vector<double>> in(2 * voices + 2, std::vector<double>(kBlock));
    std::vector<std::vector<double>> out(voices, std::vector<double>(kBlock));
    for (int v = 0; v < voices; ++v) {
        x.hz_conn[v] = hz_signals;
        x.symm_conn[v] = 0;
        x.hzFloat[v] = 110.0 * (v + 1);
        for (long f = 0; f < kBlock; ++f) in[v + 2][f] = 110.0 * (v + 1) + f * 0.5;
    }
    if (matrix) {
        for (int i = 0; i < voices; ++i)
            for (int v = 0; v < voices; ++v) x.fm[i][v] = 0.01 * (i + 1);
        x.fm_on = 1;
    }
    std::vector<double *> ins, outs;
    for (auto &b : in) ins.push_back(b.data());
    for (auto &b : out) outs.push_back(b.data());
    for (long b = 0; b < blocks; ++b) bounce_perform_block(&x, ins.data(), outs.data(), kBlock);
    std::printf("%g\n", out[0][kBlock - 1]);
    bounce_dsp_free(&x, heap);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: instruction_count VOICES MODE|floor MATRIX HZ_SIGNALS BLOCKS\n");
        return 2;
    }
    const int voices = std::atoi(argv[1]);
    const long blocks = std::atol(argv[5]);
    if (std::strcmp(argv[2], "floor") == 0) {
        triangle_floor(voices, blocks);
    } else {
        engine(voices, std::atoi(argv[2]), std::atoi(argv[3]) != 0, std::atoi(argv[4]) != 0, blocks);
    }
    return 0;
}
