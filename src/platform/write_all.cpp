#include "platform/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace hydral {

namespace {
// How long one wait for a descriptor that would block may take before writing is tried again.
constexpr int kWouldBlockWaitMs = 100;
}  // namespace

bool writeAllBytes(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd wait{fd, POLLOUT, 0};
            ::poll(&wait, 1, kWouldBlockWaitMs);
            continue;
        }
        if (written <= 0) return false;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace hydral
