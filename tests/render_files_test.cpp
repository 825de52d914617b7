// bounce-render never loses or corrupts a file: WAV turns to RF64 past plain WAV's 4 GiB (tried
// here at a lowered limit; tools/long_check.sh writes a real one), outputs that are not regular
// files, signals during a render, inputs and scores larger than memory, the messages of bad
// files, and the progress line on a terminal.
#include "render_fixture.h"
#include "score.h"
#include "test_seed.h"
#include "wav_header.h"

#include <bit>
#include <cstring>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#endif

namespace {

namespace fs = std::filesystem;

using RenderFiles = RenderFixture;

std::uint64_t le_at(const std::string &bytes, std::size_t at, int size) {
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i)
        v |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return v;
}

std::string hex(const std::vector<unsigned char> &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// The headers libsndfile wrote for these files before bounce-render wrote its own (3 frames at
// 44100 Hz, as `xxd -p` shows them): a small render must not change by a byte.
TEST(WavHeader, SmallFilesKeepTheHeaderOfEarlierRenders) {
    struct {
        int channels;
        const char *header;
    } cases[] = {
        {1, "524946466000000057415645666d7420100000000300010044ac00002062050008004000"
            "66616374040000000300000050414420100000000000000000000000000000000000000064617461"
            "18000000"},
        {3, "52494646a000000057415645666d7420100000000300030044ac00006026100018004000"
            "66616374040000000300000050414420200000000000000000000000000000000000000000000000"
            "0000000000000000000000006461746148000000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channels);
        std::vector<unsigned char> header;
        std::string error;
        ASSERT_TRUE(
            render::wav_header(c.channels, 44100, 3, render::kPlainWavLimit, &header, &error))
            << error;
        EXPECT_EQ(hex(header), c.header);
    }
    std::vector<unsigned char> header;
    std::string error;
    EXPECT_FALSE(render::wav_header(8192, 44100, 3, render::kPlainWavLimit, &header, &error));
    EXPECT_FALSE(render::wav_header(2, 44100, std::uint64_t{1} << 61, render::kPlainWavLimit,
                                    &header, &error));
}

// At a lowered limit a small file shows both sides of it: plain WAV up to the limit, RF64 one
// frame past it, read back by libsndfile with every bit.
TEST_F(RenderFiles, WavIsPlainUpToItsLimitAndRf64Past) {
    if (!render::has_wav_support()) GTEST_SKIP() << "built without libsndfile";
    const std::uint64_t patterns[] = {0x7ff8000000000123, 0x8000000000000000, 0x0000000000000001,
                                      0xfff0000000000000, 0x3fb999999999999a, 0x7e37e43c8800759c};
    const int channels = 3;
    const std::uint64_t plain_riff_header = 72 + 8 * channels - 8; // the RIFF size of no frames
    struct {
        std::int64_t frames;
        std::uint64_t limit;
        bool rf64;
    } cases[] = {
        {5, plain_riff_header + 5 * 24, false},
        {5, plain_riff_header + 5 * 24 - 1, true},
        {0, plain_riff_header - 1, true},
        {1001, render::kPlainWavLimit, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, limit " << c.limit);
        std::vector<double> samples;
        for (std::int64_t i = 0; i < c.frames * channels; ++i)
            samples.push_back(std::bit_cast<double>(patterns[i % 6]));
        render::audio_writer w;
        render::file_error error;
        ASSERT_TRUE(
            render::open_writer(&w, path("out.wav"), channels, 48000, c.frames, &error, c.limit))
            << error.message;
        // In two pieces, as blocks come.
        const std::int64_t first = c.frames / 2;
        ASSERT_TRUE(render::write_frames(&w, samples.data(), first, &error)) << error.message;
        ASSERT_TRUE(
            render::write_frames(&w, samples.data() + first * channels, c.frames - first, &error))
            << error.message;
        ASSERT_TRUE(render::commit_writer(&w, &error)) << error.message;

        const std::string bytes = read_bytes("out.wav");
        const std::uint64_t data = static_cast<std::uint64_t>(c.frames) * 24;
        ASSERT_GE(bytes.size(), 100u);
        EXPECT_EQ(bytes.substr(0, 4), c.rf64 ? "RF64" : "RIFF");
        if (c.rf64) {
            EXPECT_EQ(le_at(bytes, 4, 4), 0xffffffffu);
            EXPECT_EQ(bytes.substr(12, 4), "ds64");
            EXPECT_EQ(le_at(bytes, 20, 8), bytes.size() - 8);
            EXPECT_EQ(le_at(bytes, 28, 8), data);
            EXPECT_EQ(le_at(bytes, 36, 8), static_cast<std::uint64_t>(c.frames));
            EXPECT_EQ(bytes.substr(bytes.size() - data - 8, 4), "data");
            EXPECT_EQ(le_at(bytes, bytes.size() - data - 4, 4), 0xffffffffu);
        } else {
            EXPECT_EQ(le_at(bytes, 4, 4), bytes.size() - 8);
        }
        render::audio_buffer back = read_output("out.wav", 0);
        EXPECT_EQ(back.channels, channels);
        EXPECT_EQ(back.frames, c.frames);
        EXPECT_EQ(back.sample_rate, 48000);
        ASSERT_EQ(back.samples.size(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(back.samples[i]), patterns[i % 6]) << i;
    }
}

// The writer writes exactly the frames its header announced: one more is refused, one fewer
// fails the commit, and neither leaves a file.
TEST_F(RenderFiles, WriterHoldsToTheLengthItAnnounced) {
    const double samples[4] = {1, 2, 3, 4};
    for (std::int64_t written : {3, 5}) {
        SCOPED_TRACE(written);
        render::audio_writer w;
        render::file_error error;
        ASSERT_TRUE(render::open_writer(&w, path("out" + ext), 1, 44100, 4, &error));
        bool ok = render::write_frames(&w, samples, std::min<std::int64_t>(written, 4), &error) &&
                  render::write_frames(&w, samples, written - std::min<std::int64_t>(written, 4),
                                       &error) &&
                  render::commit_writer(&w, &error);
        EXPECT_FALSE(ok);
        EXPECT_NE(error.message.find("announced"), std::string::npos) << error.message;
        render::abort_writer(&w);
        EXPECT_TRUE(files().empty());
    }
}

#if !defined(_WIN32)

bool running_under_a_sanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// A device node with the numbers of a system one, made in the scratch folder: only root can,
// and only where the file system allows device nodes. Empty when made, else why not.
std::string make_device(const std::string &path, unsigned major, unsigned minor) {
    if (::geteuid() != 0) return "making a device node needs root";
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0)
        return std::string("mknod: ") + std::strerror(errno);
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) {
        std::string why =
            std::string("the scratch folder cannot open device nodes: ") + std::strerror(errno);
        ::unlink(path.c_str());
        return why;
    }
    ::close(fd);
    return "";
}

char kind_of(const std::string &path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return '-';
    if (S_ISLNK(st.st_mode)) return 'l';
    if (S_ISFIFO(st.st_mode)) return 'p';
    if (S_ISCHR(st.st_mode)) return 'c';
    if (S_ISREG(st.st_mode)) return 'f';
    if (S_ISDIR(st.st_mode)) return 'd';
    return '?';
}

// The renderer's hidden file, by the part of its name every version has had.
bool is_partial_file(const fs::path &p) {
    return p.filename().string().find(".partial") != std::string::npos;
}

bool leaves_a_partial_file(const fs::path &dir) {
    for (const auto &e : fs::recursive_directory_iterator(dir))
        if (is_partial_file(e.path())) return true;
    return false;
}

// Every kind of -o target, each in a folder of its own: what it must receive, what it must stay.
TEST_F(RenderFiles, WritesIntoEveryKindOfTarget) {
    // Larger than a pipe's buffer, so that a FIFO really streams.
    write_text("score.txt", "new 0 2\nvs 7\nframes 100000\n");
    ASSERT_EQ(run("score.txt -o ref" + ext), 0);
    const std::string ref = read_bytes("ref" + ext);
    const std::string t = "t" + ext;
    struct {
        const char *name;
        std::string make;   // shell commands that make the target, in the row's folder
        std::string device; // or: a device node named t, with these numbers ("1 3")
        std::string out;    // -o, in the row's folder
        std::string beside; // run beside the renderer, in the row's folder
        int exit_code;
        const char *message;  // a part of stderr
        std::string receives; // the file that must then hold the render
        char stays;           // what `out` must still be: l(ink), p (FIFO), c(haracter device)
        bool wav_only;
    } cases[] = {
        {"a regular file", "echo old > " + t, "", t, "", 0, "", t, 'f', false},
        {"a FIFO", "mkfifo " + t, "", t, "timeout 20 cat " + t + " > got", 0, "", "got", 'p',
         false},
        {"a symlink to a file", "echo old > real" + ext + " && ln -s real" + ext + " " + t, "", t,
         "", 0, "", "real" + ext, 'l', false},
        {"a relative symlink into another folder",
         "mkdir sub && echo old > sub/real" + ext + " && ln -s sub/real" + ext + " " + t, "", t, "",
         0, "", "sub/real" + ext, 'l', false},
        {"a dangling symlink", "ln -s new" + ext + " " + t, "", t, "", 0, "", "new" + ext, 'l',
         false},
        {"a symlink to a FIFO", "mkfifo fifo && ln -s fifo " + t, "", t,
         "timeout 20 cat fifo > got", 0, "", "got", 'l', false},
        {"a symlink loop", "ln -s a " + t + " && ln -s " + t + " a", "", t, "", 2,
         "too many levels of symbolic links", "", 'l', false},
        {"a directory", "mkdir " + t, "", t, "", 2, "it is a directory", "", 'd', false},
        {"a missing folder", "", "", "none/" + t, "", 2, "No such file or directory", "", '-',
         false},
        {"a copy of /dev/null", "", "1 3", t, "", 0, "", "", 'c', false},
        {"a copy of /dev/full", "", "1 7", t, "", 1, "write failed: No space left on device", "",
         'c', false},
        {"a copy of /dev/full, .f64", "", "1 7", "t.f64", "", 1,
         "write failed: No space left on device", "", 'c', false},
        {"standard output", "", "", "-", "", 0, "", "got", '-', true},
        // A node named without an extension (/dev/null, /dev/stdout) gets WAV, as standard
        // output does; one named for another format is refused.
        {"a FIFO without an extension", "mkfifo t", "", "t", "timeout 20 cat t > got", 0, "", "got",
         'p', true},
        {"a copy of /dev/null without an extension", "", "1 3", "null", "", 0, "", "", 'c', true},
        {"a copy of /dev/null named .mp3", "", "1 3", "t.mp3", "", 2,
         "t.mp3: the output's name must end in .wav or .f64", "", 'c', false},
    };
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = "row" + std::to_string(row++);
        fs::create_directory(dir / folder);
        if (c.wav_only && ext != ".wav") {
            std::cout << "[ SKIPPED  ] " << c.name << ": writes WAV, and this build has no WAV\n";
            continue;
        }
        if (!c.make.empty()) {
            ASSERT_EQ(std::system(("cd '" + path(folder) + "' && " + c.make).c_str()), 0);
        }
        if (!c.device.empty()) {
            unsigned major = 0, minor = 0;
            std::sscanf(c.device.c_str(), "%u %u", &major, &minor);
            std::string why = make_device(path(folder + "/" + c.out), major, minor);
            if (!why.empty()) {
                std::cout << "[ SKIPPED  ] " << c.name << ": " << why << "\n";
                continue;
            }
        }
        std::string err;
        std::string beside = c.beside.empty() ? "" : "cd " + folder + " && " + c.beside;
        const std::string out = c.out == "-" ? "- > " + folder + "/got" : folder + "/" + c.out;
        EXPECT_EQ(run("score.txt -o " + out, &err, beside), c.exit_code) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        if (!c.receives.empty()) {
            EXPECT_TRUE(read_bytes(folder + "/" + c.receives) == ref) << c.receives;
        }
        if (c.out != "-") {
            EXPECT_EQ(kind_of(path(folder + "/" + c.out)), c.stays);
        }
        EXPECT_FALSE(leaves_a_partial_file(dir / folder));
    }
}

// Scores and inputs that cannot be used say which file and why, exit 2 and leave no output;
// inputs that can be read only as they come (a FIFO) are read so.
TEST_F(RenderFiles, NamesTheFileAndTheFault) {
    write_text("score.txt", "new 1 1\nframes 4\nconnect 0 0\n");
    write_text("bom.score", "\xEF\xBB\xBFnew 1 1\nframes 4\nconnect 0 0\n");
    write_text("unknown_length.score", "new 1 1\nconnect 0 0\n");
    fs::create_directory(dir / "score.d");
    fs::create_directory(dir / "in.d");
    {
        std::ofstream f(path("big.score"), std::ios::binary);
        const std::string comment = "#" + std::string(1000, '-') + "\n";
        for (std::size_t n = 0; n <= render::kMaxScoreBytes; n += comment.size())
            f << comment;
    }
    const double whole[4] = {0.5, -0.25, 3, 1e300};
    std::ofstream(path("whole.f64"), std::ios::binary)
        .write(reinterpret_cast<const char *>(whole), sizeof whole);
    std::ofstream(path("partial.f64"), std::ios::binary)
        .write(reinterpret_cast<const char *>(whole), 12);
    const std::string zero_why = make_device(path("zero"), 1, 5);
    struct {
        const char *name;
        std::string args;
        std::string fifo; // the input is a FIFO fed from this file
        int exit_code;
        const char *message; // a part of stderr
    } cases[] = {
        {"a directory as the score", "score.d", "", 2,
         "score.d: cannot read the score: it is a directory"},
        {"a missing score", "missing.score", "", 2,
         "missing.score: cannot read the score: No such file or directory"},
        {"a score past 16 MiB", "big.score", "", 2, "big.score: the score is larger than 16 MiB"},
        {"a copy of /dev/zero as the score", "zero", "", 2,
         "zero: the score is larger than 16 MiB"},
        {"a directory as the input", "score.txt -i in.d", "", 2,
         "in.d: cannot read it: it is a directory"},
        {"a .f64 input of a part frame", "score.txt -i partial.f64 --channels 1", "", 2,
         "partial.f64: not a whole number of 1-channel frames"},
        {"a FIFO input of unknown length", "unknown_length.score -i in.f64 --channels 1",
         "whole.f64", 2, "unknown_length.score: no length: give frames N or --frames N"},
        {"a FIFO input ending in a frame", "score.txt -i in.f64 --channels 1", "partial.f64", 2,
         "in.f64: ends inside a frame"},
        {"a FIFO input", "score.txt -i in.f64 --channels 1", "whole.f64", 0, ""},
        {"a score after a byte-order mark", "bom.score -i whole.f64 --channels 1", "", 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.args == "zero" && !zero_why.empty()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": " << zero_why << "\n";
            continue;
        }
        if (!c.fifo.empty()) {
            ASSERT_EQ(::mkfifo(path("in.f64").c_str(), 0644), 0);
        }
        std::string err;
        EXPECT_EQ(run(c.args + " -o out.f64", &err,
                      c.fifo.empty() ? "" : "timeout 20 cat " + c.fifo + " > in.f64"),
                  c.exit_code)
            << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        if (c.exit_code == 0) {
            render::audio_buffer out = read_output("out.f64", 1);
            EXPECT_EQ(out.samples, std::vector<double>(whole, whole + 4));
        } else {
            EXPECT_FALSE(fs::exists(dir / "out.f64"));
        }
        fs::remove(dir / "out.f64");
        fs::remove(dir / "in.f64");
        EXPECT_FALSE(leaves_a_partial_file(dir));
    }
}

// bounce-render as a child process in the scratch directory, its stderr on err_fd; `ignored`
// is a signal it starts with ignored, as nohup starts a program (0: none).
pid_t spawn(const fs::path &dir, std::vector<std::string> args, int err_fd, int ignored = 0) {
    std::vector<std::string> all = {BOUNCE_RENDER_PATH, "--plugin", STANDIN_FIXTURE_PATH, "--class",
                                    "fixture.gain~"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string where = dir.string();
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(where.c_str()) != 0 || ::dup2(err_fd, 2) < 0) ::_exit(127);
        if (ignored) ::signal(ignored, SIG_IGN);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// The exit code, or 1000 + the signal that killed it.
int exit_code_of(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Every signal that ends a program by default and that a user or the system sends ends a render
// into a regular file without leaving the hidden file: the exit status is 128 + the signal.
// SIGPIPE and SIGXFSZ are ignored, so that the write they stand for fails and says why; a signal
// the render started with ignored (nohup) stays so.
TEST_F(RenderFiles, ASignalRemovesThePartialFile) {
    write_text("long.score", "new 0 4\nvs 4096\nframes 100000000000\n"); // hours of rendering
    struct {
        int signal;
        int ignored; // from the start
        bool ends;
    } cases[] = {
        {SIGINT, 0, true},       {SIGTERM, 0, true},        {SIGHUP, 0, true},
        {SIGQUIT, 0, true},      {SIGALRM, 0, true},        {SIGUSR1, 0, true},
        {SIGUSR2, 0, true},      {SIGXCPU, 0, true},        {SIGVTALRM, 0, true},
        {SIGPIPE, 0, false},     {SIGXFSZ, 0, false},       {SIGHUP, SIGHUP, false},
        {SIGINT, SIGINT, false}, {SIGQUIT, SIGQUIT, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << strsignal(c.signal) << (c.ignored ? ", ignored" : ""));
        int err = ::open(path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = spawn(dir, {"long.score", "-o", "out" + ext}, err, c.ignored);
        ::close(err);
        ASSERT_GT(pid, 0);
        // Until the hidden file holds samples.
        auto partial_size = [&] {
            std::uintmax_t size = 0;
            for (const auto &e : fs::directory_iterator(dir)) {
                std::error_code ec;
                if (is_partial_file(e.path()))
                    size = std::max<std::uintmax_t>(size, fs::file_size(e.path(), ec));
            }
            return size;
        };
        for (int i = 0; i < 2000 && partial_size() < 100000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(partial_size(), 100000u) << "no partial file appeared";
        ::kill(pid, c.signal);
        if (!c.ends) {
            // Still rendering a while later; SIGTERM then ends it as it would any render.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the signal ended it";
            EXPECT_GE(partial_size(), 100000u);
            ::kill(pid, SIGTERM);
            EXPECT_EQ(exit_code_of(pid), 128 + SIGTERM) << read_bytes("stderr.txt");
        } else {
            EXPECT_EQ(exit_code_of(pid), 128 + c.signal) << read_bytes("stderr.txt");
        }
        EXPECT_EQ(files(), std::vector<std::string>{"long.score"});
    }
}

// A signal that lands as a render ends: either the render failed, exit 128 + N, and the file of
// that name is what it was, or it succeeded, exit 0, and the file is the render; never a failure
// reported with the new file in place. The signal comes at random times around the render's
// usual length.
TEST_F(RenderFiles, ASignalAsTheRenderEndsTellsWhatHappened) {
    using namespace std::chrono;
    write_text("score.txt", "new 0 1\nvs 1\nframes 20000\n");
    ASSERT_EQ(run("score.txt -o ref.f64"), 0);
    const std::string ref = read_bytes("ref.f64");
    auto start_render = [&] {
        int err = ::open(path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = spawn(dir, {"score.txt", "-o", "out.f64"}, err);
        ::close(err);
        return pid;
    };
    const auto t0 = steady_clock::now();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(exit_code_of(start_render()), 0);
    const auto usual = duration_cast<microseconds>(steady_clock::now() - t0) / 3;
    std::mt19937_64 rng(bounce_test_seed());
    std::uniform_int_distribution<long> when(usual.count() / 2, usual.count() * 3 / 2);
    int failed = 0, succeeded = 0;
    const auto stop_at = steady_clock::now() + seconds(4); // fewer runs in a slow (sanitizer) build
    for (int i = 0; i < 150 && steady_clock::now() < stop_at; ++i) {
        SCOPED_TRACE(testing::Message() << "run " << i << ", " << bounce_seed_note());
        write_text("out.f64", "the earlier file");
        const pid_t pid = start_render();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(microseconds(when(rng)));
        ::kill(pid, SIGTERM);
        const int code = exit_code_of(pid);
        const std::string now = read_bytes("out.f64");
        if (code == 0) {
            ++succeeded;
            EXPECT_TRUE(now == ref) << "exit 0, but the file is not the render";
        } else {
            ++failed;
            // Killed outright when it came before the handlers were in place.
            EXPECT_TRUE(code == 128 + SIGTERM || code == 1000 + SIGTERM)
                << code << ": " << read_bytes("stderr.txt");
            EXPECT_TRUE(now == "the earlier file")
                << "exit " << code << ", but the file is "
                << (now == ref ? "the new render" : "neither the render nor the earlier file");
        }
        EXPECT_FALSE(leaves_a_partial_file(dir));
        if (testing::Test::HasFailure()) break;
    }
    std::cout << "[          ] renders of about " << usual.count() << " us: " << failed
              << " ended by the signal, " << succeeded << " done\n";
}

// A file-size limit (ulimit -f) is a failure of the machine like a full disk: "File too large",
// exit 1, no hidden file left.
TEST_F(RenderFiles, AFileSizeLimitFailsTheRender) {
    write_text("big.score", "new 0 4\nframes 100000\n"); // 3.2 MB of samples
    for (const std::string &out : {std::string("out.f64"), "out" + ext}) {
        SCOPED_TRACE(out);
        const std::string line = "ulimit -f 64 && " + command("big.score -o " + out);
        std::string err;
        EXPECT_EQ(run_line(line, &err), 1) << err;
        EXPECT_NE(err.find(out + ": write failed: File too large"), std::string::npos) << err;
        EXPECT_EQ(files(), std::vector<std::string>{"big.score"});
    }
}

// Standard streams that are closed, full or read by no one: the render still writes exactly its
// samples (no output file takes descriptor 2 and receives the console lines), and a console line
// that cannot be written does not fail it.
TEST_F(RenderFiles, ConsoleLinesThatCannotBeWrittenChangeNothing) {
    // The fixture posts a line for the message it does not understand, once the output is open.
    write_text("score.txt", "new 0 2\nframes 3000\n@0 3 foo 1\n@1500 3 foo 2\n");
    ASSERT_EQ(run("score.txt -o ref" + ext), 0);
    const std::string ref = read_bytes("ref" + ext);
    const std::string base = bare_command("--plugin " + quoted(STANDIN_FIXTURE_PATH) +
                                          " --class fixture.gain~ score.txt -o out" + ext);
    // bare_command ends with its own redirection of stderr; these come after it.
    const char *closings[] = {"2>&-", "0<&- 1>&- 2>&-", "1>&- 2>&-", "2>/dev/full"};
    for (const char *closing : closings) {
        SCOPED_TRACE(closing);
        EXPECT_EQ(run_line(base + " " + closing), 0);
        EXPECT_TRUE(read_bytes("out" + ext) == ref) << "the output differs";
        fs::remove(dir / ("out" + ext));
        EXPECT_FALSE(leaves_a_partial_file(dir));
    }
    {
        SCOPED_TRACE("standard error a pipe that no one reads");
        int p[2];
        ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
        pid_t pid = spawn(dir, {"score.txt", "-o", "out" + ext}, p[1]);
        ::close(p[0]);
        ::close(p[1]);
        EXPECT_EQ(exit_code_of(pid), 0);
        EXPECT_TRUE(read_bytes("out" + ext) == ref) << "the output differs";
        fs::remove(dir / ("out" + ext));
        EXPECT_FALSE(leaves_a_partial_file(dir));
    }
    if (ext == ".wav") {
        SCOPED_TRACE("-o - with standard output closed");
        std::string err;
        EXPECT_EQ(run("score.txt -o - >&-", &err), 2);
        EXPECT_NE(err.find("-: standard output is closed"), std::string::npos) << err;
    }
}

// The hidden file's name is short whatever the output's, so every name the file system takes is
// written; one longer than it takes is refused up front, saying so.
TEST_F(RenderFiles, TakesEveryNameTheFileSystemTakes) {
    const long name_max = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(name_max, 16);
    write_text("score.txt", "new 0 1\nframes 7\n");
    const std::string longest = std::string(static_cast<std::size_t>(name_max) - 4, 'a') + ".f64";
    std::string err;
    EXPECT_EQ(run("score.txt -o " + longest, &err), 0) << err;
    EXPECT_EQ(read_output(longest, 1).frames, 7);
    fs::remove(dir / longest);
    const std::string too_long = "a" + longest;
    EXPECT_EQ(run("score.txt -o " + too_long, &err), 2);
    EXPECT_NE(err.find(too_long + ": the name is longer than the " + std::to_string(name_max) +
                       " bytes this file system allows"),
              std::string::npos)
        << err;
    EXPECT_EQ(files(), std::vector<std::string>{"score.txt"});
}

// A FIFO or device output swapped for something else between the renderer's look at it and its
// open (here a copy of /dev/null, and in turns a hard link to one file and a symlink to another)
// is refused, never written into: the two files keep every byte.
TEST_F(RenderFiles, NeverWritesIntoAFileSwappedInForADevice) {
    const std::string why = make_device(path("probe"), 1, 3);
    if (!why.empty()) GTEST_SKIP() << why;
    ::unlink(path("probe").c_str());
    write_text("score.txt", "new 0 1\nframes 16\n");
    const std::string original(4096, 'x');
    write_text("linked", original);
    write_text("pointed", original);
    // The files as they were made: a rename over either name leaves these untouched.
    const int linked = ::open(path("linked").c_str(), O_RDONLY);
    const int pointed = ::open(path("pointed").c_str(), O_RDONLY);
    ASSERT_GE(linked, 0);
    ASSERT_GE(pointed, 0);
    auto unchanged = [&original](int fd) {
        std::string now(original.size() + 1, '\0');
        return ::pread(fd, now.data(), now.size(), 0) == static_cast<ssize_t>(original.size()) &&
               now.compare(0, original.size(), original) == 0;
    };
    ASSERT_EQ(make_device(path("t.f64"), 1, 3), "");

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const std::string t = path("t.f64"), tmp = path("swap.tmp");
        for (int turn = 0; !stop.load(); ++turn) {
            ::unlink(tmp.c_str());
            bool made = turn % 2 == 0   ? ::mknod(tmp.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0
                        : turn % 4 == 1 ? ::link(path("linked").c_str(), tmp.c_str()) == 0
                                        : ::symlink("pointed", tmp.c_str()) == 0;
            if (made) ::rename(tmp.c_str(), t.c_str());
        }
    });
    int refused = 0, renders = 0;
    const auto start = std::chrono::steady_clock::now();
    for (; renders < 300 && std::chrono::steady_clock::now() - start < std::chrono::seconds(4);
         ++renders) {
        std::string err;
        const int code = run("score.txt -o t.f64", &err);
        EXPECT_TRUE(code == 0 || code == 2) << code << ": " << err;
        if (code == 2) {
            ++refused;
            EXPECT_NE(err.find("t.f64: it changed while it was opened"), std::string::npos) << err;
        }
        if (!unchanged(linked) || !unchanged(pointed)) break;
    }
    stop = true;
    swapper.join();
    EXPECT_TRUE(unchanged(linked))
        << "written into the hard-linked file after " << renders << " renders";
    EXPECT_TRUE(unchanged(pointed))
        << "written into the file a symlink named after " << renders << " renders";
    std::cout << "[          ] " << renders << " renders, " << refused << " refused\n";
    ::close(linked);
    ::close(pointed);
    EXPECT_FALSE(leaves_a_partial_file(dir));
}

// The progress line: on a terminal, once the render has run a second; never on a file; not for a
// render that ends sooner. The output is a FIFO that the test drains, so nothing fills the disk.
TEST_F(RenderFiles, ShowsProgressOnlyOnATerminalAfterASecond) {
    using namespace std::chrono;
    write_text("long.score", "new 0 1\nvs 1\nframes 100000000000\n");
    write_text("short.score", "new 0 1\nframes 1000\n");
    struct {
        const char *name;
        const char *score;
        bool terminal;
        bool shown;
    } cases[] = {
        {"a long render on a terminal", "long.score", true, true},
        {"a long render, stderr a file", "long.score", false, false},
        {"a short render on a terminal", "short.score", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "out.f64");
        ASSERT_EQ(::mkfifo(path("out.f64").c_str(), 0644), 0);
        int fifo = ::open(path("out.f64").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fifo, 0);
        int master = -1, err = -1;
        std::string slave;
        if (c.terminal) {
            master = ::posix_openpt(O_RDWR | O_NOCTTY);
            ASSERT_GE(master, 0);
            ASSERT_EQ(::grantpt(master), 0);
            ASSERT_EQ(::unlockpt(master), 0);
            slave = ::ptsname(master);
            ::fcntl(master, F_SETFL, O_NONBLOCK);
            err = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        } else {
            err = ::open(path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        ASSERT_GE(err, 0);
        pid_t pid = spawn(dir, {c.score, "-o", "out.f64"}, err);
        ::close(err); // the child holds the terminal now: its exit ends the reads
        ASSERT_GT(pid, 0);
        const auto start = steady_clock::now();
        std::string text;
        bool stopped = false, exited = false;
        int code = -1;
        char buf[65536];
        while (!exited && steady_clock::now() - start < seconds(30)) {
            while (::read(fifo, buf, sizeof buf) > 0) {
            }
            ssize_t n;
            while (master >= 0 && (n = ::read(master, buf, sizeof buf)) > 0)
                text.append(buf, static_cast<std::size_t>(n));
            // A long render is stopped once its line shows, or after 2 s where none may.
            bool done_watching = text.find("real time") != std::string::npos ||
                                 (!c.shown && steady_clock::now() - start > seconds(2));
            if (!stopped && done_watching) {
                ::kill(pid, SIGINT);
                stopped = true;
            }
            int status;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            } else {
                std::this_thread::sleep_for(milliseconds(2));
            }
        }
        if (!exited) {
            ::kill(pid, SIGKILL);
            exit_code_of(pid);
        }
        ssize_t n;
        while (master >= 0 && (n = ::read(master, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<std::size_t>(n));
        if (master >= 0) ::close(master);
        ::close(fifo);
        if (!c.terminal) text = read_bytes("stderr.txt");
        EXPECT_TRUE(exited);
        const bool short_render = std::string(c.score) == "short.score";
        EXPECT_EQ(code, short_render ? 0 : 128 + SIGINT) << text;
        const bool shown = text.find("frames (") != std::string::npos;
        EXPECT_EQ(shown, c.shown) << text;
        if (c.shown) {
            EXPECT_NE(text.find("\rbounce-render: "), std::string::npos) << text;
            EXPECT_NE(text.find(" of 100000000000 frames ("), std::string::npos) << text;
            EXPECT_NE(text.find("x real time"), std::string::npos) << text;
        }
    }
}

// Inputs and scores far larger than memory, under an address-space limit that the whole input
// or a score of that size would pass: a long input is read as the render goes, and running out
// of memory is a message and exit 1, not an abort.
TEST_F(RenderFiles, StaysWithinMemoryWhateverTheInput) {
    if (running_under_a_sanitizer())
        GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#if defined(BOUNCE_RENDER_EMULATED)
    // The limit would count the emulator's own memory, which it reserves by the hundreds of MB.
    GTEST_SKIP() << "bounce-render runs under an emulator";
#endif
    // An input that claims 4 GiB, almost all of it a hole in the file.
    const std::uint64_t data = 0xffffff00 - 0x100;
    {
        std::ofstream f(path("huge" + ext), std::ios::binary);
        if (ext == ".wav") {
            auto u32 = [&](std::uint32_t v) {
                for (int i = 0; i < 4; ++i)
                    f.put(static_cast<char>(v >> (8 * i)));
            };
            auto u16 = [&](std::uint16_t v) {
                f.put(static_cast<char>(v));
                f.put(static_cast<char>(v >> 8));
            };
            f << "RIFF";
            u32(static_cast<std::uint32_t>(36 + data));
            f << "WAVEfmt ";
            u32(16);
            u16(3), u16(1), u32(44100), u32(44100 * 4), u16(4), u16(32);
            f << "data";
            u32(static_cast<std::uint32_t>(data));
        }
    }
    fs::resize_file(path("huge" + ext), data + (ext == ".wav" ? 44 : 0));
    write_text("copy.score", "new 1 1\nframes 100\nconnect 0 0\n");
    // 256 lines of 32000 atoms each: under 16 MiB of text, hundreds of MB as records.
    {
        std::ofstream f(path("atoms.score"), std::ios::binary);
        f << "new 1 1\nframes 10\n";
        std::string line = "@0 0 list";
        for (int i = 0; i < 32000; ++i)
            line += " a";
        for (int i = 0; i < 256; ++i)
            f << line << "\n";
    }
    struct {
        const char *args;
        int exit_code;
        const char *message;
    } cases[] = {
        {"copy.score -i huge{ext} --channels 1 -o out{ext}", 0, ""},
        {"atoms.score -o out{ext}", 1, "bounce-render: out of memory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        std::string args = c.args;
        for (std::size_t at; (at = args.find("{ext}")) != std::string::npos;)
            args.replace(at, 5, ext);
        // 150 MB: the program and its libraries with room to spare, but neither 4 GiB of input
        // nor the atoms as records.
        const std::string line =
            "cd '" + dir.string() + "' && ulimit -v 150000 && " + command(args);
        const int status = std::system(line.c_str());
        const std::string err = read_bytes("stderr.txt");
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        if (c.exit_code == 0) {
            render::audio_buffer out = read_output("out" + ext, 1);
            EXPECT_EQ(out.frames, 100);
            fs::remove(dir / ("out" + ext));
        }
        EXPECT_EQ(files(), (std::vector<std::string>{"atoms.score", "copy.score", "huge" + ext}));
    }
}

#endif // !_WIN32

} // namespace
