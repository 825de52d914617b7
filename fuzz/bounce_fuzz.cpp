// libFuzzer target: one byte stream drives the built plug-in through the stand-in host, decoded
// into creation arguments and a sequence of operations (messages, connections, rates, blocks of
// raw-bit samples, re-creation, allocation failures). After every block it checks the invariants
// below; any failure aborts, so libFuzzer keeps the input.
#include "ball_range.h"
#include "plugin_record.h"
#include "standin.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using record = bounce_state;

t_class *bounce_class;

// Byte format (fuzz/make_seeds.py writes it; past the end every byte reads 0):
//   rate byte: bit 0 set means a VALUE follows, the host rate before creation
//   creation: count byte (mod 7), then that many ATOMs
//   operations until the end, op byte mod 8:
//     0 float: inlet (signed byte), VALUE        1 message: selector, inlet, count (mod 6), ATOMs
//     2 connections: one byte per inlet (bit 0), vector size (2 bytes, 1 + mod 4096), DSP start
//     3 rate: VALUE, DSP start                   4, 5 block: frames (2 bytes, mod vector size + 1),
//       then per inlet a fill byte: 0 ordinary, 1 one VALUE held, 2 up to 8 VALUEs, 3 a sine
//     6 empty block                              7 re-creation: flag byte (bit 0: fail one of its
//       allocations, a byte k follows: the 1 + k mod 40th), then a creation as above
//   VALUE: a tag byte below 0x80 picks from the table in reader::value, else 8 raw bytes follow
//   ATOM: type byte mod 4: 0 long (8 bytes), 1 small long (1 byte), 2 symbol, 3 float (VALUE)
// Reads the stream; past its end every read gives zeros.
struct reader {
    const uint8_t *p;
    size_t n;
    bool empty() const { return n == 0; }
    uint8_t u8() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    uint64_t u64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(u8()) << (8 * i);
        return v;
    }
    double raw() {
        const uint64_t bits = u64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // A tag byte below 0x80 picks one of the values that matter most; above it, 8 raw bytes.
    double value() {
        static const double table[] = {0.0,
                                       -0.0,
                                       1.0,
                                       -1.0,
                                       0.5,
                                       0.4,
                                       2.0,
                                       100.0,
                                       440.0,
                                       20000.0,
                                       44100.0,
                                       1e6,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       1e308,
                                       -1e308,
                                       1e-310,
                                       -1e-310,
                                       std::numeric_limits<double>::min(),
                                       std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::denorm_min(),
                                       0.001,
                                       0.999,
                                       1e-9,
                                       3e38,
                                       15000.0,
                                       40.0};
        const uint8_t tag = u8();
        if (tag < 0x80) return table[tag % std::size(table)];
        return raw();
    }
    t_atom atom() {
        const uint8_t type = u8();
        switch (type % 4) {
        case 0:
            return standin::make_long(static_cast<t_atom_long>(u64()));
        case 1:
            return standin::make_long(static_cast<int8_t>(u8())); // small integers
        case 2:
            return standin::make_sym(type & 0x80 ? "" : "x");
        default:
            return standin::make_float(value());
        }
    }
};

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "bounce_fuzz: %s\n", what.c_str());
    std::abort();
}

bool ordinary(double v) {
    return std::isfinite(v) && std::fabs(v) <= 1e6;
}

// The instance under test and what the driver knows of its DSP state.
struct session {
    t_object *x = nullptr;
    std::vector<short> counts;
    int vs = 64;
    bool running = false;
    int ordinary_blocks = 0; // consecutive blocks with ordinary inputs and rate

    record *r() const { return rec(x); }
    int n() const { return static_cast<int>(r()->voice_count); }

    void create(reader &in) {
        release();
        std::vector<t_atom> args;
        for (int i = in.u8() % 7; i > 0; --i)
            args.push_back(in.atom());
        const standin::memory_stats before = standin::memory();
        x = standin::new_instance(bounce_class, args);
        const standin::memory_stats after = standin::memory();
        standin::fail_allocation_after(0);
        if (after.failed_allocations > before.failed_allocations) {
            if (x) fail("creation succeeded though an allocation failed");
            if (after.live_blocks != before.live_blocks) fail("failed creation leaked");
            x = standin::new_instance(bounce_class, args);
        }
        if (!x) fail("creation failed with every allocation granted");
        counts.assign(standin::signal_inlets(x), 0);
        running = false;
        ordinary_blocks = 0;
    }
    void release() {
        if (x) standin::free_instance(x);
        x = nullptr;
        running = false;
        if (standin::live_instances() != 0) fail("an instance outlived its release");
        const standin::memory_stats m = standin::memory();
        if (m.live_blocks != 0) fail("leak: " + std::to_string(m.live_blocks) + " blocks");
        if (m.size_mismatches || m.double_frees || m.unknown_frees) fail("bad free");
    }
    void restart() {
        running = standin::start_dsp(x, counts, vs);
        if (!running) fail("DSP start refused");
        ordinary_blocks = 0;
    }

    // One block, then the invariants: perform allocated nothing, every ball is inside its range
    // when the block's inputs were finite, and the output is finite when the inputs and the rate
    // have been ordinary for two blocks.
    void block(reader &in) {
        if (!running) restart();
        const int frames = in.u16() % (vs + 1);
        const int inlets = static_cast<int>(counts.size());
        bool finite = true, plain = true;
        for (int k = 0; k < inlets; ++k) {
            double *buf = standin::input_buffer(x, k);
            const uint8_t how = in.u8();
            const double base = k == 0 ? -1.0 : k == 1 ? 1.0 : k < n() + 2 ? 300.0 : 0.4;
            for (int f = 0; f < frames; ++f) {
                switch (how % 4) {
                case 0:
                    buf[f] = base;
                    break;
                case 1:
                    buf[f] = f == 0 ? in.value() : buf[0];
                    break;
                case 2:
                    buf[f] = f < 8 ? in.value() : base;
                    break;
                default:
                    buf[f] = base * (1.0 + 0.5 * std::sin(0.01 * f + k));
                    break;
                }
                if (counts[k]) {
                    finite = finite && std::isfinite(buf[f]);
                    plain = plain && ordinary(buf[f]);
                }
            }
        }
        const record *e = r();
        auto stored_ok = [&](double v, bool used) {
            if (!used) return;
            finite = finite && std::isfinite(v);
            plain = plain && ordinary(v);
        };
        stored_ok(e->bound_lo, !counts[0]);
        stored_ok(e->bound_hi, !counts[1]);
        for (int v = 0; v < n(); ++v) {
            stored_ok(e->hzFloat[v], !counts[v + 2]);
            stored_ok(e->grad[v], !counts[n() + 2 + v]);
            stored_ok(e->shape[v], true);
            for (int i = 0; i < n(); ++i)
                stored_ok(e->fm[i][v], true);
        }
        const double rate = e->srate;
        plain = plain && rate >= 1.0 && rate <= 1e7;

        if (!standin::perform(x, frames)) fail("perform refused a block");
        const standin::memory_stats m = standin::memory();
        if (m.allocations_in_perform || m.frees_in_perform) fail("allocation during perform");
        if (frames == 0) return;
        if (finite) {
            double lo, hi;
            robustness::last_frame_range(e, standin::input_buffer(x, 0),
                                         standin::input_buffer(x, 1), frames, &lo, &hi);
            const std::string outside = robustness::balls_outside(e, lo, hi);
            if (!outside.empty()) fail(outside);
        }
        ordinary_blocks = plain ? ordinary_blocks + 1 : 0;
        if (ordinary_blocks >= 2) {
            for (int v = 0; v < n(); ++v) {
                const double *out = standin::output_buffer(x, v);
                for (int f = 0; f < frames; ++f)
                    if (!std::isfinite(out[f]))
                        fail("output " + std::to_string(out[f]) + " at voice " +
                             std::to_string(v + 1) + ", frame " + std::to_string(f) +
                             " with ordinary inputs");
            }
        }
    }
};

const char *const selectors[] = {"float", "dc",   "fm",   "fmoff", "shape",
                                 "fmax",  "bang", "list", "int"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    standin::capture_console(true);
    std::string error;
    if (!standin::load_plugin(BOUNCE_PLUGIN_PATH, &error)) fail(error);
    bounce_class = standin::find_class("box", "tovi.bounce~");
    if (!bounce_class) fail("no class tovi.bounce~");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    standin::reset();
    standin::capture_console(true);
    reader in{data, size};
    const uint8_t rate_tag = in.u8();
    if (rate_tag & 1) standin::set_sample_rate(in.value());
    session s;
    s.create(in);
    // Bounds the work of one input: block sizes add up to at most this.
    long frames_budget = 1L << 16;
    for (int op = 0; op < 512 && !in.empty() && frames_budget > 0; ++op) {
        const int n = s.n();
        switch (in.u8() % 8) {
        case 0: {
            const int inlet = static_cast<int8_t>(in.u8()) % (2 * n + 4);
            standin::send(s.x, inlet, "float", {standin::make_float(in.value())});
            break;
        }
        case 1: {
            const char *sel = selectors[in.u8() % std::size(selectors)];
            const int inlet = in.u8() % (2 * n + 2);
            std::vector<t_atom> args;
            for (int i = in.u8() % 6; i > 0; --i)
                args.push_back(in.atom());
            standin::send(s.x, inlet, sel, args);
            break;
        }
        case 2: // new connections and vector size, then a DSP start
            for (short &c : s.counts)
                c = static_cast<short>(in.u8() & 1);
            s.vs = 1 + in.u16() % standin::max_vector_size_limit;
            s.restart();
            break;
        case 3:
            standin::set_sample_rate(in.value());
            s.restart();
            break;
        case 4:
        case 5: {
            const int before = s.vs;
            s.block(in);
            frames_budget -= before;
            break;
        }
        case 6:
            if (s.running && !standin::perform(s.x, 0)) fail("perform refused an empty block");
            break;
        default: // a new instance, maybe with one of its allocations failing
            if (in.u8() & 1) standin::fail_allocation_after(1 + in.u8() % 40);
            s.create(in);
            break;
        }
        standin::clear_console();
    }
    s.release();
    return 0;
}
