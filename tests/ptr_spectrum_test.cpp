// Mode 1 as heard: in tune at any frequency, and its aliasing that of the one-frame mean of the
// ideal triangle (a box filter over each sample), where mode 0 unshaped is the trivial triangle.
// Deterministic measures of exact renders, one voice over -1 .. 1 with symmetry 0.5.
#include "engine_fixture.h"
#include "spectrum.h"

#include <cmath>

namespace {

constexpr double kRate = 44100.0;

std::vector<double> render_tone(t_int mode, double hz, long frames, double shape = 0.05) {
    engine_instance e({1, {}, {}, mode});
    bounce_store_float(&e.x, 2, hz);
    bounce_store_shape(&e.x, 1, shape);
    return render_blocks(e.x, frames, 64);
}

TEST(PtrSpectrum, PlaysInTune) {
    for (double hz : {100.0, 440.0, 980.0, 2000.0, 4016.0, 8000.0, 12000.0}) {
        const std::vector<double> x = render_tone(1, hz, 20 * 44100);
        const double cents = 1200.0 * std::log2(zero_crossing_frequency(x, kRate, 4410) / hz);
        EXPECT_LT(std::fabs(cents), 0.01) << hz << " Hz is off by " << cents << " cents";
    }
}

// 2^17 samples after 0.5 s, Kaiser window beta 24, harmonics +-10 bins; frequencies off the
// harmonic grid by 1.0013 so that aliases fall between harmonics. The box and trivial figures are
// those of the ideal signals under the same measure.
TEST(PtrSpectrum, AliasingIsThatOfTheBoxFilter) {
    const struct {
        double hz, box_db, trivial_db;
    } cases[] = {
        {500, 66.5, 58.3},  {1000, 57.5, 49.3}, {2000, 48.6, 40.3},
        {4000, 40.1, 31.5}, {8000, 43.9, 26.3}, {12000, 30.9, 18.3},
    };
    const long skip = 22050, length = 1L << 17;
    for (const auto &c : cases) {
        const double hz = c.hz * 1.0013;
        for (t_int mode : {0, 1}) {
            std::vector<double> x = render_tone(mode, hz, skip + length);
            x.erase(x.begin(), x.begin() + skip);
            const double expected = mode == 1 ? c.box_db : c.trivial_db;
            EXPECT_NEAR(signal_to_alias_db(x, hz, kRate), expected, 0.3)
                << "mode " << mode << " at " << hz << " Hz";
        }
    }
}

} // namespace
