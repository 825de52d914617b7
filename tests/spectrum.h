// Spectral measures of rendered test signals: a Kaiser window, a radix-2 FFT, the
// signal-to-alias ratio of a periodic tone and its frequency from zero crossings.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

// The zeroth-order modified Bessel function, by its power series (converges for any x used here).
inline double bessel_i0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 500 && term > sum * 1e-17; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

inline std::vector<double> kaiser_window(std::size_t n, double beta) {
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double r = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
        w[i] = bessel_i0(beta * std::sqrt(1.0 - r * r)) / bessel_i0(beta);
    }
    return w;
}

// In-place iterative FFT; the length must be a power of two.
inline void fft(std::vector<std::complex<double>> &a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        for (std::size_t i = 0; i < n; i += len) {
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Power in the bins within `guard` of a harmonic of f0 (below Nyquist) over the power in every
// other bin up to `top` Hz, in dB, for a Kaiser-windowed signal.
inline double signal_to_alias_db(const std::vector<double> &x, double f0, double rate,
                                 double beta = 24.0, double top = 20000.0, long guard = 10) {
    const std::size_t n = x.size();
    const std::vector<double> w = kaiser_window(n, beta);
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = x[i] * w[i];
    fft(a);
    const double bin = rate / static_cast<double>(n);
    std::vector<bool> harmonic(n / 2 + 1, false);
    for (double f = f0; f < rate / 2; f += f0) {
        const long centre = std::lround(f / bin);
        for (long k = centre - guard; k <= centre + guard; ++k)
            if (k >= 0 && k <= static_cast<long>(n / 2))
                harmonic[static_cast<std::size_t>(k)] = true;
    }
    double signal = 0, alias = 0;
    for (std::size_t k = 0; k <= n / 2 && static_cast<double>(k) * bin <= top; ++k)
        (harmonic[k] ? signal : alias) += std::norm(a[k]);
    return 10.0 * std::log10(signal / alias);
}

// Frequency from the rising zero crossings (linearly interpolated) from frame `skip` on.
inline double zero_crossing_frequency(const std::vector<double> &x, double rate, std::size_t skip) {
    double first = -1, last = -1;
    long crossings = 0;
    for (std::size_t i = skip; i + 1 < x.size(); ++i) {
        if (x[i] < 0 && x[i + 1] >= 0) {
            const double at = static_cast<double>(i) + (-x[i]) / (x[i + 1] - x[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return static_cast<double>(crossings - 1) / (last - first) * rate;
}
