// bounce-render: plays a score through the plug-in on the stand-in host and writes what its signal
// outlets produced. Exit 0 on success, 2 for faulty input (usage, score, input file, plug-in, an
// output path that cannot be used), 1 for a failure of the machine (a full disk, an I/O error,
// no memory), 128 + N when signal N (SIGINT, SIGTERM, SIGHUP) ends it. A failure leaves no output
// file behind (a FIFO, a device or standard output keeps what was written to it), and every
// message names the file at fault: `PATH: fault` or `SCORE:LINE: fault`.
#include "audio_file.h"
#include "interrupt.h"
#include "player.h"
#include "progress.h"
#include "score.h"
#include "standin.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <system_error>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

const char usage_text[] =
    "usage: bounce-render SCORE -o OUT [-i IN] [--plugin PATH] [--class NAME] [--frames N]\n"
    "                     [--channels N]\n"
    "  OUT, IN     .wav (IN: any file libsndfile reads), or .f64: raw little-endian\n"
    "              interleaved float64. OUT may be - (standard output, WAV), a FIFO or a\n"
    "              device, which are written straight into, or a symlink, which is followed;\n"
    "              a WAV output past 4 GiB is RF64\n"
    "  --plugin    the plug-in to load (default: bounce.so, bounce.mxe64 or bounce.mxe\n"
    "              beside this program)\n"
    "  --class     the class to create (default: tovi.bounce~)\n"
    "  --frames    render length, overriding the score's frames\n"
    "  --channels  channel count of a .f64 input (required for one)\n";

struct arguments {
    std::string score_path;
    std::string out_path;
    std::string in_path;
    std::string plugin_path;
    std::string class_name = "tovi.bounce~";
    std::optional<std::int64_t> frames;
    int channels = 0;
};

int usage(const std::string &why) {
    std::cerr << "bounce-render: " << why << "\n" << usage_text;
    return 2;
}

bool to_count(const std::string &text, std::int64_t *v) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *v);
    return ec == std::errc() && end == text.data() + text.size() && *v >= 0;
}

// The directory of this program, for the default plug-in path.
std::filesystem::path program_dir(const char *argv0) {
    std::error_code ec;
    std::filesystem::path self;
#if defined(_WIN32)
    std::wstring name(32768, L'\0');
    DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n > 0 && n < name.size()) {
        name.resize(n);
        self = name;
    } else {
        self = std::filesystem::absolute(argv0, ec);
    }
#else
    self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
#endif
    return self.parent_path();
}

const char *default_plugin_file() {
#if defined(_WIN64)
    return "bounce.mxe64";
#elif defined(_WIN32)
    return "bounce.mxe";
#elif defined(__APPLE__)
    return "bounce.dylib";
#else
    return "bounce.so";
#endif
}

// 0 when the arguments are usable; else the exit code, after the usage text.
int parse_arguments(int argc, char **argv, arguments *a) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string *out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "-h" || arg == "--help") {
            std::cout << usage_text;
            std::exit(0);
        } else if (arg == "-o") {
            if (!value(&a->out_path)) return usage("-o needs a file");
        } else if (arg == "-i") {
            if (!value(&a->in_path)) return usage("-i needs a file");
        } else if (arg == "--plugin") {
            if (!value(&a->plugin_path)) return usage("--plugin needs a path");
        } else if (arg == "--class") {
            if (!value(&a->class_name)) return usage("--class needs a name");
        } else if (arg == "--frames") {
            std::int64_t n;
            if (!value(&v) || !to_count(v, &n)) return usage("--frames needs a count of 0 or more");
            a->frames = n;
        } else if (arg == "--channels") {
            std::int64_t n;
            if (!value(&v) || !to_count(v, &n) || n < 1 || n > 65535)
                return usage("--channels needs a count from 1 to 65535");
            a->channels = static_cast<int>(n);
        } else if (!arg.empty() && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else if (a->score_path.empty()) {
            a->score_path = arg;
        } else {
            return usage("more than one score");
        }
    }
    if (a->score_path.empty()) return usage("no score");
    if (a->out_path.empty()) return usage("no output file (-o)");
    return 0;
}

// The plug-in's leftovers, once its instance is gone: worth a warning, not a failed render.
void warn_about_memory() {
    standin::memory_stats m = standin::memory();
    auto warn = [](std::size_t n, const char *what) {
        if (n) std::cerr << "bounce-render: warning: " << n << " " << what << "\n";
    };
    warn(m.live_blocks, "memory blocks left allocated by the plug-in");
    warn(m.size_mismatches, "blocks freed with the wrong size");
    warn(m.double_frees + m.unknown_frees, "frees of blocks the host did not hand out");
    warn(m.allocations_in_perform, "allocations during perform");
    warn(static_cast<std::size_t>(m.unreleased_signal_states),
         "objects released without z_dsp_free");
}

// Whatever is open when run() leaves, by any way out: no temporary file stays behind.
struct open_files {
    render::audio_reader reader;
    render::audio_writer writer;
    ~open_files() {
        render::abort_writer(&writer);
        render::close_reader(&reader);
    }
};

void report(const std::string &file, int line, const std::string &message) {
    std::cerr << file << (line ? ":" + std::to_string(line) : "") << ": " << message << "\n";
}

int run(int argc, char **argv) {
    render::install_interrupt_handlers();
    arguments a;
    if (int code = parse_arguments(argc, argv, &a)) return code;
    if (a.plugin_path.empty())
        a.plugin_path = (program_dir(argv[0]) / default_plugin_file()).string();

    std::string text, why;
    if (!render::read_score_file(a.score_path, &text, &why)) {
        report(a.score_path, 0, why);
        return 2;
    }
    render::score s;
    render::score_error se;
    if (!render::parse_score(text, &s, &se)) {
        report(a.score_path, se.line, se.message);
        return 2;
    }
    text = std::string();

    open_files files;
    render::render_input input;
    bool have_input = !a.in_path.empty();
    render::file_error fe;
    if (have_input) {
        if (!render::open_reader(&files.reader, a.in_path, a.channels, &fe)) {
            report(a.in_path, 0, fe.message);
            return fe.machine ? 1 : 2;
        }
        input.name = a.in_path;
        input.channels = files.reader.channels;
        input.frames = files.reader.frames;
        input.read = [&](double *interleaved, std::int64_t frames, std::int64_t *got,
                         render::file_error *error) {
            return render::read_frames(&files.reader, interleaved, frames, got, error);
        };
    }

    render::play_options options;
    options.plugin_path = a.plugin_path;
    options.class_name = a.class_name;
    options.frames = a.frames;
    render::progress_meter progress;
    std::int64_t done = 0;
    render::render_sink sink;
    sink.name = a.out_path;
    sink.begin = [&](int channels, double rate, std::int64_t frames, render::file_error *error) {
        render::progress_start(&progress, render::stderr_is_terminal(), frames, rate);
        return render::open_writer(&files.writer, a.out_path, channels, rate, frames, error);
    };
    sink.write = [&](const double *interleaved, int frames, render::file_error *error) {
        if (render::pending_interrupt()) return false; // Windows: a signal came
        if (!render::write_frames(&files.writer, interleaved, frames, error)) return false;
        done += frames;
        render::progress_update(&progress, done);
        return true;
    };
    render::play_error pe;
    bool ok = render::play(s, have_input ? &input : nullptr, options, sink, &pe);
    if (ok && !render::commit_writer(&files.writer, &fe)) {
        ok = false;
        pe = {a.out_path, 0, fe.message, fe.machine ? 1 : 2};
    }
    render::progress_finish(&progress, done);
    if (int signal = render::pending_interrupt()) return 128 + signal;
    if (!ok) {
        render::abort_writer(&files.writer);
        report(pe.file.empty() ? a.score_path : pe.file, pe.line, pe.message);
        return pe.exit_code;
    }
    warn_about_memory();
    return 0;
}

} // namespace

// No exception leaves: a failure is a message and an exit code, and the output's temporary file
// is gone (open_files) before the message is written.
int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        std::cerr << "bounce-render: out of memory\n";
    } catch (const std::exception &e) {
        std::cerr << "bounce-render: " << e.what() << "\n";
    }
    return 1;
}
