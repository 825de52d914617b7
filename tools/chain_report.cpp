// Chains beside their near-ideal (tests/support/chain_measure.h): the tables of the section
// "Chains" of docs/aliasing.md, in Markdown on standard output, and the long-run spectra for its
// picture. tools/chain_report.py runs it and writes the section.
//   chain_report [--factor R] [--pitch-factor R] [--spectra FILE]
// R: the near-ideal's multiple of the rate, odd: 1025 for the windows, 4097 for the long run and
// the pitch by default. FILE receives, per
// chain, the bins up to 2.5 kHz of the near-ideal and the three renders, as float64.
#include "chain_measure.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct named_patch {
    const char *name;
    chain::patch p;
};

const chain::method kMethods[] = {chain::method::trivial, chain::method::ptr, chain::method::exact};

std::vector<named_patch> symmetric_chains() {
    return {{"2 voices, 220/330 Hz", {{220, 330}}},
            {"3 voices, 110/165/220 Hz", {{110, 165, 220}}},
            {"5 voices, 100-300 Hz", {{100, 150, 200, 250, 300}}},
            {"10 voices, 50-500 Hz", {{50, 100, 150, 200, 250, 300, 350, 400, 450, 500}}}};
}

} // namespace

int main(int argc, char **argv) {
    int factor = 1025, pitch_factor = 4097;
    const char *spectra_path = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--factor")) factor = std::atoi(argv[i + 1]) | 1;
        if (!std::strcmp(argv[i], "--pitch-factor")) pitch_factor = std::atoi(argv[i + 1]) | 1;
        if (!std::strcmp(argv[i], "--spectra")) spectra_path = argv[i + 1];
    }

    // Windows restarted from 16 states of the near-ideal, 10 ms apart from 0.1 s.
    std::vector<long> starts;
    for (int k = 0; k < 16; ++k)
        starts.push_back(4410 + 441 * k);
    std::printf("### Restarted windows\n\n"
                "Signal (the near-ideal, %dx the rate) to error, all voices, median of 16 "
                "windows, in dB.\n\n"
                "| chain, symmetry 0.5 | mode 0 unshaped, 3 ms | mode 1, 3 ms | mode 1 exact, 3 ms "
                "| mode 0 unshaped, 23 ms | mode 1, 23 ms | mode 1 exact, 23 ms |\n"
                "|---|---|---|---|---|---|---|\n",
                factor);
    for (const named_patch &c : symmetric_chains()) {
        const chain::near_ideal ideal =
            chain::render_near_ideal(c.p, factor, starts.back() + 1100, starts);
        double db[3][2];
        for (int m = 0; m < 3; ++m) {
            const std::vector<double> r =
                chain::restarted_ser(c.p, kMethods[m], ideal, starts, {132, 1014});
            db[m][0] = r[0];
            db[m][1] = r[1];
        }
        std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n", c.name, db[0][0],
                    db[1][0], db[2][0], db[0][1], db[1][1], db[2][1]);
        std::fflush(stdout);
    }

    // The long run: 2^15 frames restarted from the near-ideal's state at 0.1 s.
    const long skip = 4410, length = 1L << 15;
    std::vector<named_patch> long_run = symmetric_chains();
    long_run.push_back({"3 voices, 110/165/220 Hz, symmetry 0.3", {{110, 165, 220}, 0.3}});
    long_run.push_back({"5 voices, 100-300 Hz, symmetry 0.7", {{100, 150, 200, 250, 300}, 0.7}});
    std::FILE *spectra = spectra_path ? std::fopen(spectra_path, "wb") : nullptr;
    const long top_bin = static_cast<long>(2500.0 / (chain::kRate / length));
    std::printf("\n### Long run\n\n"
                "Median bin between the lines, 20 Hz to 2 kHz, of the voices' sum, 2^15 frames "
                "restarted from the near-ideal's state at 0.1 s (near-ideal at %dx the rate): the "
                "near-ideal's in dB below its "
                "strongest bin, the renders' in dB against it.\n\n"
                "| chain | near-ideal | mode 0 unshaped | mode 1 | mode 1 exact |\n"
                "|---|---|---|---|---|\n",
                pitch_factor);
    for (const named_patch &c : long_run) {
        const int n = static_cast<int>(c.p.hz.size());
        const chain::near_ideal ideal =
            chain::render_near_ideal(c.p, pitch_factor, skip + length, {skip});
        const std::vector<double> ref = chain::mix_spectrum(ideal.samples, n, skip, length);
        const std::vector<bool> keep = chain::between_lines(ref, chain::kRate, length);
        const double scale = *std::max_element(ref.begin(), ref.end());
        const double ref_db = chain::median_between_db(ref, keep, scale);
        if (spectra) std::fwrite(ref.data(), sizeof(double), static_cast<size_t>(top_bin), spectra);
        std::printf("| %s | %.1f |", c.name, ref_db);
        for (chain::method m : kMethods) {
            const std::vector<double> out = chain::restarted_run(c.p, m, ideal, length);
            const std::vector<double> power = chain::mix_spectrum(out, n, 0, length);
            if (spectra)
                std::fwrite(power.data(), sizeof(double), static_cast<size_t>(top_bin), spectra);
            std::printf(" %+.1f |", chain::median_between_db(power, keep, scale) - ref_db);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    if (spectra) std::fclose(spectra);

    // 2-voice pairs, from 0.5 s to 1 s after creation.
    std::printf(
        "\n### 2-voice pairs\n\n"
        "Pitch against the near-ideal (%dx the rate), in cents, from 0.5 s to 1 s after creation: "
        "the near-ideal's period from its crossings of its mean, each render's from the lag at "
        "which it best matches itself near ever more whole periods.\n\n"
        "| pair, symmetry 0.5 | near-ideal, Hz | mode 0 unshaped | mode 1 | mode 1 exact |\n"
        "|---|---|---|---|---|\n",
        pitch_factor);
    const double pairs[][2] = {{110, 165}, {220, 330}, {300, 500}, {1000, 1500}, {440, 440}};
    for (const auto &pair : pairs) {
        const chain::patch p{{pair[0], pair[1]}};
        const long frames = 44100, lead = 22050;
        // The box filter keeps the period: the near-ideal's samples give it.
        const chain::near_ideal fine = chain::render_near_ideal(p, pitch_factor, frames, {});
        const double ideal = chain::period_frames(fine.samples, 2, lead);
        std::printf("| %g/%g | %.3f |", pair[0], pair[1], chain::kRate / ideal);
        for (chain::method m : kMethods) {
            chain::instance x(p, m, chain::kRate);
            std::vector<double> out;
            x.render(frames, out);
            std::printf(" %+.2f |",
                        1200.0 * std::log2(ideal / chain::period_near(out, 2, lead, ideal)));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
