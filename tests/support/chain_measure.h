// A chain's render beside its near-ideal: the same patch rendered at an odd multiple R of the
// rate, each frame's window (half a frame either side of its instant) averaged over the R fine
// frames that tile it. Windows restart the render from the near-ideal's state at their start, so
// the two do not drift apart; the long run is compared by spectra, 2-voice pairs by their period.
// No test framework here: the report program uses it too.
#pragma once

#include "bounce_engine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace chain {

// One voice's frequency list over -1 .. 1, one symmetry for every voice.
struct patch {
    std::vector<double> hz;
    double symmetry = 0.5;
};

// How a render is made: mode 0 unshaped (the trivial triangle), mode 1, mode 1 with exact on.
enum class method { trivial, ptr, exact };

// The balls' motion at an instant: what a window restarts from.
struct motion_state {
    std::vector<double> ball;
    std::vector<long> direction;
};

// An instance on the C heap, released with it.
class instance {
  public:
    instance(const patch &p, method m, double rate) {
        bounce_creation_args a;
        a.voice_count = static_cast<t_int>(p.hz.size());
        a.mode = m == method::trivial ? 0 : 1;
        ok_ = bounce_create(&x_, bounce_clamp_creation(a), rate, bounce_heap_allocator());
        const t_int n = x_.voice_count;
        for (t_int v = 0; v < n; ++v) {
            bounce_store_float(&x_, 2 + v, p.hz[static_cast<size_t>(v)]);
            bounce_store_float(&x_, 2 + n + v, p.symmetry);
            bounce_store_shape(&x_, v + 1, 0.05);
        }
        bounce_store_exact(&x_, m == method::exact ? 1.0 : 0.0);
        ins_.assign(static_cast<size_t>(2 * n + 2), std::vector<double>(kBlock));
        outs_.assign(static_cast<size_t>(n), std::vector<double>(kBlock));
    }
    ~instance() {
        if (ok_) bounce_release(&x_, bounce_heap_allocator());
    }
    instance(const instance &) = delete;
    instance &operator=(const instance &) = delete;

    int voices() const { return static_cast<int>(x_.voice_count); }
    bounce_state &record() { return x_; }

    // Renders `frames` frames and appends them to out, frame by frame, voice-interleaved.
    void render(long frames, std::vector<double> &out) {
        std::vector<double *> ip, op;
        for (auto &b : ins_)
            ip.push_back(b.data());
        for (auto &b : outs_)
            op.push_back(b.data());
        const int n = voices();
        for (long done = 0; done < frames;) {
            const long len = std::min<long>(kBlock, frames - done);
            bounce_render_block(&x_, ip.data(), op.data(), len);
            for (long f = 0; f < len; ++f)
                for (int v = 0; v < n; ++v)
                    out.push_back(outs_[static_cast<size_t>(v)][static_cast<size_t>(f)]);
            done += len;
        }
    }

    motion_state state() const {
        motion_state s;
        for (int v = 0; v < voices(); ++v) {
            s.ball.push_back(x_.ball_loc[v]);
            s.direction.push_back(static_cast<long>(x_.direction[v]));
        }
        return s;
    }

    // The test-only door: the balls' positions and directions set as given, no fold kept.
    void set_state(const motion_state &s) {
        for (int v = 0; v < voices(); ++v) {
            x_.ball_loc[v] = s.ball[static_cast<size_t>(v)];
            x_.direction[v] = s.direction[static_cast<size_t>(v)] == 1 ? 1 : -1;
            x_.ptr_fold_dir[v] = 0;
        }
    }

  private:
    static constexpr long kBlock = 64;
    bounce_state x_{};
    bool ok_ = false;
    std::vector<std::vector<double>> ins_, outs_;
};

constexpr double kRate = 44100.0;

// The near-ideal of `frames` frames from creation: the patch at R times the rate (R odd), every
// frame's window the mean of the R fine frames whose own windows tile it. The fine render's
// states at the instants `at` (in frames) are kept for restarts.
struct near_ideal {
    std::vector<double> samples; // voice-interleaved
    std::vector<motion_state> states;
};

inline near_ideal render_near_ideal(const patch &p, int r, long frames, const std::vector<long> &at,
                                    method m = method::ptr) {
    instance fine(p, m, kRate * r);
    const int n = fine.voices();
    near_ideal result;
    result.samples.assign(static_cast<size_t>(frames * n), 0.0);
    // Fine frame k has its instant at (k + 1) / R frames; frame i's window, from i + 1/2 to
    // i + 3/2, is tiled by the fine frames R i + (R - 1) / 2 .. R i + (R - 1) / 2 + R - 1. The fine
    // frames are summed into their windows as they come, a run at a time.
    const long lead = (r - 1) / 2;
    std::vector<long> stops = at;
    std::sort(stops.begin(), stops.end());
    size_t next_stop = 0;
    const long total = (frames + 1) * r;
    std::vector<double> out;
    for (long done = 0; done < total;) {
        long run = std::min<long>(64L * r, total - done);
        if (next_stop < stops.size()) run = std::min(run, stops[next_stop] * r - done);
        out.clear();
        fine.render(run, out);
        for (long k = 0; k < run; ++k) {
            const long i = (done + k - lead) / r;
            if (done + k < lead || i >= frames) continue;
            for (int v = 0; v < n; ++v)
                result.samples[static_cast<size_t>(i * n + v)] +=
                    out[static_cast<size_t>(k * n + v)];
        }
        done += run;
        while (next_stop < stops.size() && stops[next_stop] * r == done) {
            result.states.push_back(fine.state());
            ++next_stop;
        }
    }
    for (double &s : result.samples)
        s /= r;
    return result;
}

// Signal (the near-ideal) over error, in dB, over every voice's samples of a window.
inline double signal_to_error_db(const std::vector<double> &x, const std::vector<double> &ref) {
    double signal = 0, error = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        signal += ref[i] * ref[i];
        error += (x[i] - ref[i]) * (x[i] - ref[i]);
    }
    return error > 0 ? 10.0 * std::log10(signal / error) : 400.0;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

// Windows of `lengths` frames restarted from the near-ideal's states at `starts`: for each
// length, the median over the starts of the signal-to-error ratio.
inline std::vector<double> restarted_ser(const patch &p, method m, const near_ideal &ideal,
                                         const std::vector<long> &starts,
                                         const std::vector<long> &lengths) {
    const int n = static_cast<int>(p.hz.size());
    std::vector<std::vector<double>> ratios(lengths.size());
    instance coarse(p, m, kRate);
    std::vector<double> warm;
    coarse.render(64, warm);
    const long longest = *std::max_element(lengths.begin(), lengths.end());
    for (size_t k = 0; k < starts.size(); ++k) {
        coarse.set_state(ideal.states[k]);
        std::vector<double> x;
        coarse.render(longest, x);
        for (size_t l = 0; l < lengths.size(); ++l) {
            const size_t from = static_cast<size_t>(starts[k] * n);
            const size_t len = static_cast<size_t>(lengths[l] * n);
            std::vector<double> a(x.begin(), x.begin() + static_cast<long>(len));
            std::vector<double> b(ideal.samples.begin() + static_cast<long>(from),
                                  ideal.samples.begin() + static_cast<long>(from + len));
            ratios[l].push_back(signal_to_error_db(a, b));
        }
    }
    std::vector<double> medians;
    for (auto &r : ratios)
        medians.push_back(median(r));
    return medians;
}

// The long run of a render restarted from the near-ideal's first kept state: `length` frames,
// voice-interleaved. Restarted after the start-up squeeze, whose crowded balls set which of a
// chain's many orbits it falls into, so that both play the same orbit.
inline std::vector<double> restarted_run(const patch &p, method m, const near_ideal &ideal,
                                         long length) {
    instance x(p, m, kRate);
    std::vector<double> out;
    x.render(64, out);
    out.clear();
    x.set_state(ideal.states[0]);
    x.render(length, out);
    return out;
}

// The power spectrum of the voices' sum over `length` frames (a power of two) from `skip`, Kaiser
// window with beta 24.
inline std::vector<double> mix_spectrum(const std::vector<double> &samples, int n, long skip,
                                        long length) {
    std::vector<std::complex<double>> a(static_cast<size_t>(length));
    const double beta = 24.0;
    const auto i0 = [](double z) {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 500 && term > sum * 1e-17; ++k) {
            term *= (z / (2.0 * k)) * (z / (2.0 * k));
            sum += term;
        }
        return sum;
    };
    const double norm = i0(beta);
    for (long i = 0; i < length; ++i) {
        double mix = 0;
        for (int v = 0; v < n; ++v)
            mix += samples[static_cast<size_t>((skip + i) * n + v)];
        const double r = 2.0 * static_cast<double>(i) / static_cast<double>(length - 1) - 1.0;
        a[static_cast<size_t>(i)] = mix * (i0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm);
    }
    const size_t len = a.size();
    for (size_t i = 1, j = 0; i < len; ++i) {
        size_t bit = len >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t h = 2; h <= len; h <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(h);
        for (size_t i = 0; i < len; i += h) {
            for (size_t k = 0; k < h / 2; ++k) {
                const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
                const std::complex<double> u = a[i + k], t = a[i + k + h / 2] * w;
                a[i + k] = u + t;
                a[i + k + h / 2] = u - t;
            }
        }
    }
    std::vector<double> power(len / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(a[k]);
    return power;
}

// The bins between the lines, 20 Hz to `top` Hz: every bin farther than `guard` bins from a line
// of the reference spectrum, a line being a local peak 30 dB or more above the band's median.
inline std::vector<bool> between_lines(const std::vector<double> &ref, double rate, long length,
                                       double top = 2000.0, long guard = 10) {
    const double bin = rate / static_cast<double>(length);
    const long first = static_cast<long>(std::ceil(20.0 / bin));
    const long last = static_cast<long>(top / bin);
    std::vector<double> band(ref.begin() + first, ref.begin() + last + 1);
    const double floor = median(band);
    std::vector<bool> keep(ref.size(), false);
    for (long k = first; k <= last; ++k)
        keep[static_cast<size_t>(k)] = true;
    for (long k = 1; k + 1 < static_cast<long>(ref.size()); ++k) {
        const double p = ref[static_cast<size_t>(k)];
        if (p > floor * 1e3 && p >= ref[static_cast<size_t>(k - 1)] &&
            p >= ref[static_cast<size_t>(k + 1)]) {
            for (long j = std::max(0L, k - guard);
                 j <= std::min<long>(static_cast<long>(ref.size()) - 1, k + guard); ++j)
                keep[static_cast<size_t>(j)] = false;
        }
    }
    return keep;
}

// The median bin between the lines, in dB relative to the spectrum's strongest bin of the ref.
inline double median_between_db(const std::vector<double> &power, const std::vector<bool> &keep,
                                double scale) {
    std::vector<double> v;
    for (size_t k = 0; k < power.size(); ++k)
        if (keep[k]) v.push_back(power[k]);
    return 10.0 * std::log10(median(v) / scale);
}

// The period of voice 0 in frames: its crossings of its own mean, linearly placed, grouped by the
// least count per period that makes every such span alike (or by `force` crossings, where given);
// the span over the most periods. `count` receives the crossings per period. Forced, it is the
// mean span between crossings times `force`. A finite `level` is crossed instead of the mean.
inline double period_frames(const std::vector<double> &samples, int n, long skip,
                            size_t *count = nullptr, size_t force = 0, double *level = nullptr) {
    const long frames = static_cast<long>(samples.size()) / n;
    double mean = 0;
    for (long i = skip; i < frames; ++i)
        mean += samples[static_cast<size_t>(i * n)];
    mean /= static_cast<double>(frames - skip);
    // The crossings of a level given, or of the signal's own mean (which `level` then receives).
    if (level && std::isfinite(*level)) {
        mean = *level;
    } else if (level) {
        *level = mean;
    }
    std::vector<double> at;
    for (long i = skip; i + 1 < frames; ++i) {
        const double a = samples[static_cast<size_t>(i * n)] - mean;
        const double b = samples[static_cast<size_t>((i + 1) * n)] - mean;
        if (a < 0 && b >= 0) at.push_back(static_cast<double>(i) + (-a) / (b - a));
    }
    // The least count whose spans are alike; failing that, the count whose spans vary least.
    size_t best = force;
    double best_spread = 1e300;
    for (size_t c = 1; !force && c <= 16 && c < at.size(); ++c) {
        double lo = 1e300, hi = -1e300;
        for (size_t k = 0; k + c < at.size(); ++k) {
            lo = std::min(lo, at[k + c] - at[k]);
            hi = std::max(hi, at[k + c] - at[k]);
        }
        const double spread = (hi - lo) / hi;
        if (spread < best_spread) {
            best = c;
            best_spread = spread;
        }
        if (spread < 0.1) break;
    }
    if (count) *count = best;
    // Forced, the mean span: a render that wanders between orbits has no one period.
    if (force && at.size() > 1)
        return (at.back() - at.front()) / static_cast<double>(at.size() - 1) *
               static_cast<double>(force);
    if (best && best < at.size()) {
        const size_t periods = (at.size() - 1) / best;
        return (at[periods * best] - at[0]) / static_cast<double>(periods);
    }
    return NAN;
}

// The period of voice 0 in frames near `guess` (within 3 %), from `skip` on: the lag at which the
// signal best matches itself, placed between frames by a parabola, first near one period, then
// near ever more whole periods (each search narrower than a period, so it keeps to the same peak),
// over the number of periods. For renders that wander between orbits, whose crossings mislead.
inline double period_near(const std::vector<double> &samples, int n, long skip, double guess) {
    std::vector<double> x;
    for (size_t i = static_cast<size_t>(skip * n); i < samples.size(); i += static_cast<size_t>(n))
        x.push_back(samples[i]);
    double mean = 0;
    for (double s : x)
        mean += s;
    mean /= static_cast<double>(x.size());
    for (double &s : x)
        s -= mean;
    const long count = static_cast<long>(x.size());
    const auto match = [&](long lag) {
        double xy = 0, xx = 0, yy = 0;
        for (long i = 0; i + lag < count; ++i) {
            xy += x[static_cast<size_t>(i)] * x[static_cast<size_t>(i + lag)];
            xx += x[static_cast<size_t>(i)] * x[static_cast<size_t>(i)];
            yy += x[static_cast<size_t>(i + lag)] * x[static_cast<size_t>(i + lag)];
        }
        return xy / std::sqrt(xx * yy);
    };
    const double most = std::floor(static_cast<double>(count) * 0.5 / guess);
    double period = guess;
    for (double m = 1; m <= most; m = m * 4 > most && m < most ? most : m * 4) {
        const double reach = m == 1 ? 0.03 * guess + 1 : 0.3 * period;
        const long from = static_cast<long>(m * period - reach);
        const long to = static_cast<long>(m * period + reach) + 1;
        long best = from;
        double best_match = -2;
        for (long lag = from < 2 ? 2 : from; lag <= to; ++lag) {
            const double c = match(lag);
            if (c > best_match) {
                best_match = c;
                best = lag;
            }
        }
        const double a = match(best - 1), c = match(best + 1);
        const double denom = a - 2 * best_match + c;
        const double shift = denom < 0 ? 0.5 * (a - c) / denom : 0.0;
        period = (static_cast<double>(best) + shift) / m;
        if (m == most) break;
    }
    return period;
}

} // namespace chain
