#include "interrupt.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace render {

namespace {

// Read by the handler: a lock-free atomic is safe to touch in one, a std::string is not.
std::atomic<char *> doomed{nullptr};
std::atomic<int> pending{0};
std::atomic<bool> in_place{false};
static_assert(std::atomic<char *>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

#if !defined(_WIN32)
// The signals that end a program by default and that come from a user or the system rather than
// from a fault of the program itself (SIGSEGV and the like, which leave nothing safe to do).
// SIGPROF is left alone: a profiler of the program installs its own handler for it.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGALRM,  SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM};
// Ignored, so that the write fails with EPIPE or EFBIG and says so.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndingSignals)
        sigaddset(&set, s);
    return set;
}

// unlink and _exit are async-signal-safe; nothing else is called here.
extern "C" void on_signal(int signal) {
    if (in_place.load()) ::_exit(0);
    if (char *path = doomed.load()) ::unlink(path);
    ::_exit(128 + signal);
}
#else
extern "C" void on_signal(int signal) {
    pending.store(signal);
}
#endif

} // namespace

void install_interrupt_handlers() {
#if !defined(_WIN32)
    struct sigaction a {};
    a.sa_handler = on_signal;
    // The others wait while one handler runs, so the file is removed once.
    a.sa_mask = ending_set();
    // A signal ignored from the start stays ignored: nohup's SIGHUP, SIGINT of a background job.
    for (int s : kEndingSignals) {
        struct sigaction before {};
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(s, &a, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int s : kIgnoredSignals)
        sigaction(s, &ignore, nullptr);
#else
    for (int s : {SIGINT, SIGTERM, SIGBREAK})
        if (std::signal(s, on_signal) == SIG_IGN) std::signal(s, SIG_IGN);
#endif
}

void remove_on_interrupt(const char *path) {
    char *copy = nullptr;
    if (path) {
        std::size_t n = std::strlen(path) + 1;
        copy = static_cast<char *>(std::malloc(n));
        if (copy) std::memcpy(copy, path, n);
    }
    // The handler sees the old name or the new one, never a half-written one; it runs on this
    // thread (POSIX) and ends the program, so the old copy can go once the new one is in.
    std::free(doomed.exchange(copy));
}

int pending_interrupt() {
    return in_place.load() ? 0 : pending.load();
}

void output_in_place() {
    in_place.store(true);
}

bool uninterrupted(const std::function<bool()> &step) {
#if !defined(_WIN32)
    // Restores the mask on every way out; a signal held back meanwhile is delivered then.
    struct held {
        sigset_t before;
        held() {
            sigset_t set = ending_set();
            sigprocmask(SIG_BLOCK, &set, &before);
        }
        ~held() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    } hold;
#endif
    return step();
}

} // namespace render
