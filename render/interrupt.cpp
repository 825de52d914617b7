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
static_assert(std::atomic<char *>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

#if !defined(_WIN32)
// unlink and _exit are async-signal-safe; nothing else is called here.
extern "C" void on_signal(int signal) {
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
    sigemptyset(&a.sa_mask);
    // The other two wait while one handler runs, so the file is removed once.
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&a.sa_mask, s);
    // A signal ignored from the start stays ignored: nohup's SIGHUP, SIGINT of a background job.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(s, &a, nullptr);
    }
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
    return pending.load();
}

} // namespace render
