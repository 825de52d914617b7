// bounce-render: plays a score through the plug-in on the stand-in host and writes what its signal
// outlets produced. Exit 0 on success, 2 for faulty input (usage, score, input file, plug-in),
// 1 when the output cannot be written.
#include "audio_file.h"
#include "player.h"
#include "score.h"
#include "standin.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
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
    "              interleaved float64\n"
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

bool read_text(const std::string &path, std::string *text) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    if (f.bad()) return false;
    *text = s.str();
    return true;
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

} // namespace

int main(int argc, char **argv) {
    arguments a;
    if (int code = parse_arguments(argc, argv, &a)) return code;
    if (a.plugin_path.empty())
        a.plugin_path = (program_dir(argv[0]) / default_plugin_file()).string();

    std::string text;
    if (!read_text(a.score_path, &text)) {
        std::cerr << a.score_path << ": cannot read the score\n";
        return 2;
    }
    render::score s;
    render::score_error se;
    if (!render::parse_score(text, &s, &se)) {
        std::cerr << a.score_path << ":" << (se.line ? std::to_string(se.line) + ":" : "") << " "
                  << se.message << "\n";
        return 2;
    }

    render::audio_buffer input;
    bool have_input = !a.in_path.empty();
    std::string why;
    if (have_input && !render::read_audio(a.in_path, a.channels, &input, &why)) {
        std::cerr << why << "\n";
        return 2;
    }

    render::play_options options;
    options.plugin_path = a.plugin_path;
    options.class_name = a.class_name;
    options.frames = a.frames;
    render::audio_writer writer;
    render::render_sink sink;
    sink.begin = [&](int channels, double rate, std::int64_t, std::string *error) {
        return render::open_writer(&writer, a.out_path, channels, rate, error);
    };
    sink.write = [&](const double *interleaved, int frames, std::string *error) {
        return render::write_frames(&writer, interleaved, frames, error);
    };
    render::play_error pe;
    bool ok = render::play(s, have_input ? &input : nullptr, options, sink, &pe);
    if (ok && !render::commit_writer(&writer, &why)) {
        ok = false;
        pe = {0, why, 1};
    }
    if (!ok) {
        render::abort_writer(&writer);
        if (pe.line)
            std::cerr << a.score_path << ":" << pe.line << ": " << pe.message << "\n";
        else
            std::cerr << "bounce-render: " << pe.message << "\n";
        return pe.exit_code;
    }
    warn_about_memory();
    return 0;
}
