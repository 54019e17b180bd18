#pragma once
// Both sides of a pseudo-terminal of 80 x 25 cells, for the tests that put a display or the whole
// program on a terminal. The test holds the master side (what is written to the terminal arrives
// there; what the test writes there is typed) and a descriptor of its own on the terminal itself.
// Through that one it learns when it has read everything written so far, and it can stop and
// resume the terminal's output.
//
// The kernel hands bytes between the two sides later, in a worker of its own: what a program has
// written is not yet readable at the master side when write() returns, and no pause is long
// enough to be sure of it on a loaded machine. A mark written to the terminal after the program's
// bytes comes out behind them, so reading up to the mark is reading all of them.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace hydral::testing {

class PseudoTerminalPair {
  public:
    PseudoTerminalPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        name_ = ::ptsname(master_);
        // Not blocking: a mark written while the output is stopped fails instead of hanging.
        own_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        if (::ioctl(master_, TIOCSWINSZ, &size) != 0) closeMaster();
    }
    ~PseudoTerminalPair() {
        closeMaster();
        if (own_ >= 0) ::close(own_);
    }
    PseudoTerminalPair(const PseudoTerminalPair&) = delete;
    PseudoTerminalPair& operator=(const PseudoTerminalPair&) = delete;

    bool opened() const { return master_ >= 0 && own_ >= 0; }
    // The terminal's device name, for whoever opens the terminal itself.
    const std::string& name() const { return name_; }
    int master() const { return master_; }

    // The terminal's modes as the side that uses it sees them (the master side answers for it).
    termios modes() const {
        termios now{};
        ::tcgetattr(master_, &now);
        return now;
    }

    bool type(const std::string& keys) const {
        return ::write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }

    // Appends what has come out of the terminal, waiting up to waitMs for the first of it. False
    // when nothing came.
    bool readInto(std::string& out, int waitMs) const {
        pollfd ready{master_, POLLIN, 0};
        if (::poll(&ready, 1, waitMs) <= 0) return false;
        char buffer[65536];
        const ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count <= 0) return false;
        out.append(buffer, static_cast<std::size_t>(count));
        return true;
    }

    // Appends everything written to the terminal until now. False when the mark cannot be written
    // (the output is stopped) or has not come out within a minute.
    bool readEverythingWritten(std::string& out) const {
        const std::size_t from = out.size();
        if (::write(own_, kMark, kMarkLength) != static_cast<ssize_t>(kMarkLength)) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (;;) {
            const std::size_t at = out.find(kMark, from);
            if (at != std::string::npos) {
                out.erase(at, kMarkLength);
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            readInto(out, 100);
        }
    }

    // The terminal stops passing on what is written to it, as a terminal does on XOFF or a
    // connection that has stalled: a write to it waits until the output is resumed.
    bool stopOutput() const { return ::tcflow(own_, TCOOFF) == 0; }
    bool resumeOutput() const { return ::tcflow(own_, TCOON) == 0; }

    // The terminal hangs up: nobody is left at the other side.
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

  private:
    // An application-program string, which nothing we test ever writes.
    static constexpr char kMark[] = "\x1b_read up to here\x1b\\";
    static constexpr std::size_t kMarkLength = sizeof kMark - 1;

    int master_ = -1;
    int own_ = -1;
    std::string name_;
};

}  // namespace hydral::testing
