/*
 * Renders a frame as fixed-height plain text and appends it to a log file under a numbered
 * heading. Writing needs a successful open first; without one it returns false and counts nothing.
 * Opening again closes the earlier file and restarts the numbering.
 */
#include "platform/screen_log.h"

#include <cerrno>
#include <cstring>

#include "platform/quoted_argument.h"

namespace hydral {

namespace {

char loggedChar(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == 0) return ' ';
    if (byte < 32 || byte > 126) return '?';
    return ch;
}

std::string rowText(const Framebuffer& frame, int row) {
    std::string line;
    // A row below the frame's last stays empty, so a short frame still gives kLogRows lines.
    if (row < frame.rows) {
        const int columns = frame.columns < kLogColumns ? frame.columns : kLogColumns;
        for (int column = 0; column < columns; ++column) {
            line += loggedChar(frame.cell(column, row).ch);
        }
    }
    const std::size_t end = line.find_last_not_of(' ');
    // "AB  " has its last non-blank at 1 and is cut from 2; an all-blank row is cut from 0.
    line.erase(end == std::string::npos ? 0 : end + 1);
    return line;
}

}  // namespace

std::string screenText(const Framebuffer& frame) {
    std::string text;
    for (int row = 0; row < kLogRows; ++row) {
        text += rowText(frame, row);
        text += '\n';
    }
    return text;
}

ScreenLog::~ScreenLog() {
    close();
}

bool ScreenLog::open(const std::string& path, std::string& error) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error = "cannot write screen log " + quotedArgument(path) + ": " + std::strerror(errno);
        return false;
    }
    waits_ = 0;
    return true;
}

bool ScreenLog::write(const Framebuffer& frame) {
    if (file_ == nullptr) return false;
    ++waits_;
    const std::string entry = "--- wait " + std::to_string(waits_) + "\n" + screenText(frame);
    const bool written = std::fwrite(entry.data(), 1, entry.size(), file_) == entry.size();
    // The flush comes first in the test so that it runs even after a short fwrite.
    return std::fflush(file_) == 0 && written;
}

void ScreenLog::close() {
    if (file_ != nullptr) std::fclose(file_);
    // Null makes a second close, such as the destructor's, do nothing.
    file_ = nullptr;
}

}  // namespace hydral
