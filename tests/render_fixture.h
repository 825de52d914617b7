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
        return bare_command("--plugin " + quoted(STANDIN_FIXTURE_PATH) + " --class fixture.gain~ " +
                            args);
    }

    // The same with nothing but `args`: the plug-in beside the program, standard output into
    // stdout.txt as well.
    std::string bare_command(const std::string &args, bool keep_stdout = true) const {
        const std::string out = keep_stdout ? "" : " > " + quoted(path("stdout.txt"));
#if defined(_WIN32)
        // cmd.exe: one more pair of quotes around the whole line, which cmd /c strips.
        return "\"cd /d " + quoted(dir.string()) + " && " + quoted(BOUNCE_RENDER_PATH) + " " +
               args + out + " 2> " + quoted(path("stderr.txt")) + "\"";
#else
        return quoted(BOUNCE_RENDER_PATH) + " " + args + out + " 2> " + quoted(path("stderr.txt"));
#endif
    }

    // A path quoted for the shell that runs the command lines.
    static std::string quoted(const std::string &p) {
#if defined(_WIN32)
        return "\"" + std::filesystem::path(p).make_preferred().string() + "\"";
#else
        return "'" + p + "'";
#endif
    }

    // Runs bounce-render; returns its exit code, its stderr in *err. On POSIX, `beside` is a shell
    // command run in the background in the same directory while it runs (a reader of a FIFO), and
    // waited for.
    int run(const std::string &args, std::string *err = nullptr,
            const std::string &beside = "") const {
        return run_line(command(args), err, beside);
    }

    // Runs bounce-render with `args` alone (bare_command); its stdout in *out, stderr in *err.
    int run_bare(const std::string &args, std::string *out, std::string *err) const {
        const int code = run_line(bare_command(args, false), err);
        *out = read_bytes("stdout.txt");
        return code;
    }

    int run_line(const std::string &command_line, std::string *err = nullptr,
                 const std::string &beside = "") const {
#if defined(_WIN32)
        (void)beside;
        int status = std::system(command_line.c_str());
        int code = status; // the program's exit code itself
#else
        std::string line = "cd '" + dir.string() + "' && { " +
                           (beside.empty() ? "" : "{ " + beside + " & } ; ") + command_line +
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

    // The names in the scratch directory, hidden ones too, but for stderr.txt and stdout.txt: the
    // test's own files, and whatever the renderer left.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(dir))
            if (e.path().filename() != "stderr.txt" && e.path().filename() != "stdout.txt")
                names.push_back(e.path().filename().string());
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
