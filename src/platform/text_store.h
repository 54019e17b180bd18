#pragma once
// Where a text that grows as the program goes is kept: a session's keys, a results table. A file
// on this machine; in a browser the page's own storage.
#include <cstddef>
#include <string_view>

namespace hydral {

class TextStore {
  public:
    virtual ~TextStore() = default;

    // Adds text at the end. False when it could not all be kept; the text kept before is then
    // as it was (no half-written piece is left behind).
    virtual bool append(std::string_view text) = 0;

    // Keeps only the first size bytes. False when that could not be done.
    virtual bool truncate(std::size_t size) = 0;
};

}  // namespace hydral
