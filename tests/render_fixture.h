// bounce-render run as a program with the fixture plug-in (tests/fixtures) in a scratch directory
// of its own per test: writing inputs, running the renderer, reading what it wrote.
#pragma once

#include "audio_file.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class RenderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto *info = testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(SCRATCH_DIR) /
              (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ext = render::has_wav_support() ? ".wav" : ".f64";
    }

    std::string path(const std::string &name) const { return (dir / name).string(); }

    void write_text(const std::string &name, const std::string &text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    std::string read_bytes(const std::string &name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Two channels: channel 0 is 0.1 + f / 1000, channel 1 is -f, for `frames` frames.
    void write_input(const std::string &name, int frames) const {
        std::vector<double> samples;
        for (int f = 0; f < frames; ++f) {
            samples.push_back(0.1 + f / 1000.0);
            samples.push_back(-f);
        }
        render::audio_writer w;
        render::file_error error;
        ASSERT_TRUE(render::open_writer(&w, path(name), 2, 48000, frames, &error)) << error.message;
        ASSERT_TRUE(render::write_frames(&w, samples.data(), frames, &error)) << error.message;
        ASSERT_TRUE(render::commit_writer(&w, &error)) << error.message;
    }

    // The command line that runs bounce-render with the fixture plug-in in the scratch directory,
    // its stderr into stderr.txt.
    std::string command(const std::string &args) const {
#if defined(_WIN32)
        // cmd.exe: double quotes, and one more pair around the whole line, which cmd /c strips.
        auto native = [](const std::string &p) {
            return std::filesystem::path(p).make_preferred().string();
        };
        return "\"cd /d \"" + native(dir.string()) + "\" && \"" + native(BOUNCE_RENDER_PATH) +
               "\" --plugin \"" + native(STANDIN_FIXTURE_PATH) + "\" --class fixture.gain~ " +
               args + " 2> \"" + native(path("stderr.txt")) + "\"\"";
#else
        return "'" + std::string(BOUNCE_RENDER_PATH) + "' --plugin '" + STANDIN_FIXTURE_PATH +
               "' --class fixture.gain~ " + args + " 2> '" + path("stderr.txt") + "'";
#endif
    }

    // Runs bounce-render; returns its exit code, its stderr in *err. On POSIX, `beside` is a shell
    // command run in the background in the same directory while it runs (a reader of a FIFO), and
    // waited for.
    int run(const std::string &args, std::string *err = nullptr,
            const std::string &beside = "") const {
#if defined(_WIN32)
        (void)beside;
        int status = std::system(command(args).c_str());
        int code = status; // the program's exit code itself
#else
        std::string line = "cd '" + dir.string() + "' && { " +
                           (beside.empty() ? "" : "{ " + beside + " & } ; ") + command(args) +
                           "; s=$?; wait; exit $s; }";
        int status = std::system(line.c_str());
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        if (err) *err = read_bytes("stderr.txt");
        return code;
    }

    render::audio_buffer read_output(const std::string &name, int channels) const {
        render::audio_buffer out;
        render::file_error error;
        EXPECT_TRUE(render::read_audio(path(name), channels, &out, &error)) << error.message;
        return out;
    }

    // The names in the scratch directory, hidden ones too, but for stderr.txt: the test's own
    // files, and whatever the renderer left.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(dir))
            if (e.path().filename() != "stderr.txt") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir;
    std::string ext;
};

// The fixture with `new 1 4`: outlet 0 is input * gain + dc, 1 the block length, 2 the count of
// inlet 0, 3 the rate dsp64 was given.
inline double sample(const render::audio_buffer &b, std::int64_t frame, int channel) {
    return b.samples[static_cast<std::size_t>(frame) * b.channels + channel];
}
