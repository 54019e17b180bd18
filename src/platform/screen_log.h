#pragma once
// The text of the screen each time the program waits for a key, as a plain text log:
//   --- wait N          (N counts the waits from 1)
//   25 lines: the characters of the 80 columns of each text row, trailing blanks removed.
// Cells without a recorded character count as blanks; a recorded byte that is not printable
// ASCII is written as '?' so the log stays one line per row.
#include <cstdio>
#include <string>

#include "platform/framebuffer.h"

namespace hydral {

inline constexpr int kLogColumns = 80;
inline constexpr int kLogRows = 25;

// The 25 rows of text of a frame, each ended by '\n'.
std::string screenText(const Framebuffer& frame);

class ScreenLog {
  public:
    ScreenLog() = default;
    ~ScreenLog();
    ScreenLog(const ScreenLog&) = delete;
    ScreenLog& operator=(const ScreenLog&) = delete;

    // Creates (or empties) the log file. On failure, error is a one-line message.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return file_ != nullptr; }

    // Appends the next wait's heading and the frame's text, flushed at once so the log is
    // complete up to the last wait however the program ends. False if the write failed.
    bool write(const Framebuffer& frame);

    // Waits written so far.
    int waits() const { return waits_; }
    void close();

  private:
    std::FILE* file_ = nullptr;
    int waits_ = 0;
};

}  // namespace hydral
