#pragma once
// A virtual X server of our own for the window tests and benchmark: Xvfb on the first free
// display number from :91, ready for connections when this is constructed, stopped again when it
// goes out of scope. Given a folder, the server keeps its screen there as a file (Xvfb_screen0,
// in the XWD format), so that a test can look at what it shows (readScreen).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hydral::testing {

class VirtualScreen {
  public:
    explicit VirtualScreen(std::string size = "1024x768x24", std::string screenFolder = "")
        : size_(std::move(size)), screenFolder_(std::move(screenFolder)) {
        if (!xvfbInstalled()) return;
        for (int number = 91; number < 120; ++number) {
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
            if (start(number)) return;
        }
    }
    ~VirtualScreen() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    static bool xvfbInstalled() { return installed("Xvfb"); }
    // Whether a program of that name is on the PATH.
    static bool installed(const char* program) {
        const char* path = std::getenv("PATH");
        std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
        std::size_t start = 0;
        while (start <= dirs.size()) {
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            if (std::filesystem::exists(std::filesystem::path(dirs.substr(start, end - start)) /
                                        program))
                return true;
            start = end + 1;
        }
        return false;
    }
    const std::optional<std::string>& display() const { return display_; }

  private:
    // Starts Xvfb on the display and waits until it takes connections: given -displayfd it
    // writes the display's number to that descriptor once it is ready, and it closes it without
    // a word when it gives up (the display is taken after all).
    bool start(int number) {
        int ready[2];
        if (::pipe(ready) != 0) return false;
        const std::string name = ":" + std::to_string(number);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The server keeps none of our descriptors but its end of the pipe (a test's pipes
            // would stay open in it), and its messages stay out of the test output.
            ::dup2(ready[1], kReadyDescriptor);
            for (int fd = kReadyDescriptor + 1; fd < 1024; ++fd) ::close(fd);
            const int quiet = ::open("/dev/null", O_RDWR);
            if (quiet >= 0) {
                ::dup2(quiet, STDOUT_FILENO);
                ::dup2(quiet, STDERR_FILENO);
            }
            const std::string readyDescriptor = std::to_string(kReadyDescriptor);
            if (screenFolder_.empty()) {
                ::execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", readyDescriptor.c_str(),
                         "-screen", "0", size_.c_str(), "-nolisten", "tcp", "-noreset",
                         static_cast<char*>(nullptr));
            } else {
                ::execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", readyDescriptor.c_str(),
                         "-screen", "0", size_.c_str(), "-fbdir", screenFolder_.c_str(),
                         "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        ::close(ready[1]);
        const bool up = pid > 0 && firstLine(ready[0]) == std::to_string(number);
        ::close(ready[0]);
        if (up) {
            pid_ = pid;
            display_ = name;
            return true;
        }
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        return false;
    }

    // The first line read from the descriptor; what came before the end when there is none. A
    // server that has said nothing for a minute has hung.
    static std::string firstLine(int fd) {
        std::string line;
        for (;;) {
            pollfd readable{fd, POLLIN, 0};
            char c = 0;
            if (::poll(&readable, 1, 60000) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    static constexpr int kReadyDescriptor = 3;
    std::string size_;
    std::string screenFolder_;
    pid_t pid_ = -1;
    std::optional<std::string> display_;
};

// The picture Xvfb shows, from the screen file it keeps in its screen folder (XWD: a header of
// big-endian 32-bit words, a colour table, then the rows), as 0xRRGGBB; empty while it is not
// a 32-bit picture.
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
};

inline ScreenPicture readScreen(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    const auto word = [&bytes](std::size_t index) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | bytes[index * 4 + i];
        return value;
    };
    ScreenPicture picture;
    if (bytes.size() < 100 || word(11) != 32 || word(7) != 0) return picture;  // LSB first
    const std::size_t start = word(0) + word(19) * 12;
    const std::size_t pitch = word(12);
    const int width = static_cast<int>(word(4));
    const int height = static_cast<int>(word(5));
    if (bytes.size() < start + pitch * static_cast<std::size_t>(height)) return picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &bytes[start + pitch * static_cast<std::size_t>(y) +
                                            4 * static_cast<std::size_t>(x)];
            picture.rgb.push_back(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
        }
    }
    return picture;
}

}  // namespace hydral::testing
