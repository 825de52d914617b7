// bounce-render: plays a score through the plug-in on the stand-in host and writes what its signal
// outlets produced. Exit 0 on success, 2 for faulty input (usage, score, input file, plug-in, an
// output path that cannot be used), 1 for a failure of the machine (a full disk, a file-size
// limit, an I/O error, no memory), 128 + N when signal N ends it (interrupt.h). A failure leaves
// no output file behind (a FIFO, a device or standard output keeps what was written to it), and
// every message names the file at fault: `PATH: fault` or `SCORE:LINE: fault`.
#include "audio_file.h"
#include "interrupt.h"
#include "player.h"
#include "progress.h"
#include "score.h"
#include "standard_streams.h"
#include "standin.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <getopt.h>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

const char usage_text[] =
    "usage: bounce-render [OPTION]... SCORE -o OUT\n"
    "  -o, --output=OUT   the output: .wav (WAV) or .f64 (raw little-endian interleaved\n"
    "                     float64); - is standard output (WAV). A FIFO or a device is written\n"
    "                     straight into (WAV when its name has no extension), a symlink is\n"
    "                     followed; a WAV output past 4 GiB is RF64\n"
    "  -i, --input=IN     the input that connect reads: any file libsndfile reads, or .f64\n"
    "      --channels=N   the channel count of a .f64 input (required for one)\n"
    "      --frames=N     the render's length, overriding the score's frames\n"
    "      --plugin=PATH  the plug-in to load (default: bounce.so, bounce.mxe64 or bounce.mxe\n"
    "                     beside this program, or where an install puts it)\n"
    "      --class=NAME   the class to create (default: tovi.bounce~)\n"
    "  -q, --quiet        leave out the lines the plug-in posts as it loads\n"
    "  -h, --help         this text\n"
    "      --version      the version\n"
    "  --                 the end of the options: a SCORE named with a leading - follows\n";

struct arguments {
    std::string score_path;
    std::string out_path;
    std::string in_path;
    std::string plugin_path;
    std::string class_name = "tovi.bounce~";
    std::optional<std::int64_t> frames;
    int channels = 0;
    bool quiet = false;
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

// The plug-in beside the program (the build's bin/), else where `cmake --install` puts it
// relative to the program (BOUNCE_INSTALLED_PLUGIN_DIR); the first when neither has it, so that
// the message names the usual place.
std::string default_plugin_path(const char *argv0) {
    const std::filesystem::path dir = program_dir(argv0);
    const std::filesystem::path beside = dir / default_plugin_file();
#if defined(BOUNCE_INSTALLED_PLUGIN_DIR)
    std::error_code ec;
    const std::filesystem::path installed =
        dir / BOUNCE_INSTALLED_PLUGIN_DIR / default_plugin_file();
    if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec))
        return installed.lexically_normal().string();
#endif
    return beside.string();
}

// The options, read by getopt_long (glibc and mingw-w64 both have it). Each has a usage message
// for a missing or faulty value.
enum option_id : int {
    opt_output = 'o',
    opt_input = 'i',
    opt_quiet = 'q',
    opt_help = 'h',
    opt_plugin = 256, // long only from here
    opt_class,
    opt_frames,
    opt_channels,
    opt_version,
};

const option long_options[] = {
    {"output", required_argument, nullptr, opt_output},
    {"input", required_argument, nullptr, opt_input},
    {"plugin", required_argument, nullptr, opt_plugin},
    {"class", required_argument, nullptr, opt_class},
    {"frames", required_argument, nullptr, opt_frames},
    {"channels", required_argument, nullptr, opt_channels},
    {"quiet", no_argument, nullptr, opt_quiet},
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {nullptr, 0, nullptr, 0},
};
// "-": operands come back in order as option 1, so the score may stand anywhere and no
// POSIXLY_CORRECT changes that; ":": a missing value is told from an unknown option.
const char short_options[] = "-:o:i:qh";

std::string needs(int id) {
    switch (id) {
    case opt_output:
    case opt_input:
        return "needs a file";
    case opt_plugin:
        return "needs a path";
    case opt_class:
        return "needs a name";
    case opt_frames:
        return "needs a count of 0 or more";
    case opt_channels:
        return "needs a count from 1 to 65535";
    default:
        return "takes no value";
    }
}

// The long option that `arg` (--name or --name=value) names, as getopt_long matches it: exactly,
// else by a prefix only one has. Null when none or several.
const option *long_option_of(const std::string &arg, bool *ambiguous) {
    const std::string name = arg.substr(2, arg.find('=') - 2);
    const option *found = nullptr;
    int prefixed = 0;
    *ambiguous = false;
    for (const option *o = long_options; o->name; ++o) {
        if (name == o->name) return o;
        if (!name.empty() && std::strncmp(o->name, name.c_str(), name.size()) == 0) {
            found = o;
            ++prefixed;
        }
    }
    *ambiguous = prefixed > 1;
    return prefixed == 1 ? found : nullptr;
}

// The usage message for what getopt_long refused in argv[at]; `c` is the option character it
// reported (optopt) for a short option.
int refuse_option(const char *arg, int c) {
    const std::string a = arg ? arg : "";
    if (a.rfind("--", 0) == 0) {
        bool ambiguous = false;
        const option *o = long_option_of(a, &ambiguous);
        const std::string name = a.substr(0, a.find('='));
        if (!o) return usage((ambiguous ? "ambiguous option " : "unknown option ") + name);
        return usage("--" + std::string(o->name) + " " + needs(o->val));
    }
    const std::string name = std::string("-") + static_cast<char>(c);
    if (c && std::strchr(short_options + 2, c)) return usage(name + " " + needs(c));
    return usage("unknown option " + name);
}

// 0 when the arguments are usable; else the exit code, after the usage text. --help and
// --version exit here.
int parse_arguments(int argc, char **argv, arguments *a) {
    opterr = 0; // the messages are ours, the same on every build
    std::int64_t n = 0;
    std::vector<std::string> scores;
    for (;;) {
        const int at = optind;
        const int c = getopt_long(argc, argv, short_options, long_options, nullptr);
        if (c == -1) break;
        switch (c) {
        case 1: // an operand
            scores.push_back(optarg);
            break;
        case opt_output:
            a->out_path = optarg;
            break;
        case opt_input:
            a->in_path = optarg;
            break;
        case opt_plugin:
            a->plugin_path = optarg;
            break;
        case opt_class:
            a->class_name = optarg;
            break;
        case opt_frames:
            if (!to_count(optarg, &n)) return usage("--frames " + needs(c));
            a->frames = n;
            break;
        case opt_channels:
            if (!to_count(optarg, &n) || n < 1 || n > 65535) return usage("--channels " + needs(c));
            a->channels = static_cast<int>(n);
            break;
        case opt_quiet:
            a->quiet = true;
            break;
        case opt_help:
            std::cout << usage_text;
            std::exit(0);
        case opt_version:
            std::cout << "bounce-render " << BOUNCE_VERSION << "\n";
            std::exit(0);
        default: // '?' or ':'
            return refuse_option(at < argc ? argv[at] : nullptr, optopt);
        }
    }
    for (int i = optind; i < argc; ++i) // after --
        scores.push_back(argv[i]);
    if (scores.size() > 1) return usage("more than one score");
    if (scores.empty()) return usage("no score");
    a->score_path = scores[0];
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
    const render::standard_streams streams = render::open_missing_standard_streams();
    if (!streams.ok) {
        std::cerr << "bounce-render: cannot open /dev/null on a closed standard stream\n";
        return 1;
    }
    render::install_interrupt_handlers();
    arguments a;
    if (int code = parse_arguments(argc, argv, &a)) return code;
    if (a.plugin_path.empty()) a.plugin_path = default_plugin_path(argv[0]);
    // The output's name before anything is loaded or read: a refusal costs nothing then.
    render::file_error fe;
    if (a.out_path == "-" && streams.closed[1]) {
        report(a.out_path, 0, "standard output is closed");
        return 2;
    }
    if (!render::check_output_name(a.out_path, &fe)) {
        report(a.out_path, 0, fe.message);
        return fe.machine ? 1 : 2;
    }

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
    options.quiet_load = a.quiet;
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
    // Windows: a signal after the last block still stops the render short of its commit.
    if (ok && render::pending_interrupt()) ok = false;
    if (ok && !render::commit_writer(&files.writer, &fe)) {
        ok = false;
        pe = {a.out_path, 0, fe.message, fe.machine ? 1 : 2};
    }
    render::progress_finish(&progress, done);
    // Once the output is in place, none is pending any more: the render succeeded.
    if (int signal = render::pending_interrupt()) {
        render::abort_writer(&files.writer);
        return 128 + signal;
    }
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
