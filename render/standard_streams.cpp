#include "standard_streams.h"

#if !defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace render {

standard_streams open_missing_standard_streams() {
    standard_streams s;
#if !defined(_WIN32)
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        s.closed[fd] = true;
        // Reads see an end, writes go nowhere. The lower ones are open by now, so this takes
        // the number itself; dup2 only if it did not.
        int null_fd = ::open("/dev/null", O_RDWR);
        if (null_fd < 0) {
            s.ok = false;
        } else if (null_fd != fd) {
            if (::dup2(null_fd, fd) < 0) s.ok = false;
            ::close(null_fd);
        }
    }
#endif
    return s;
}

} // namespace render
