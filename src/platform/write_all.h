#pragma once
// Writing a whole buffer to a file descriptor, through short writes, interrupted calls and a
// descriptor that would block. Uses only calls that are safe inside a signal handler.
#include <cstddef>

namespace hydral {

// Whether every byte was written.
bool writeAllBytes(int fd, const char* data, std::size_t length);

}  // namespace hydral
