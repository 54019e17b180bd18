#pragma once
// A virtual X server of our own for the window display's test and benchmark: Xvfb on the first
// free display number from :91, stopped again when this goes out of scope.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace hydral::testing {

class VirtualScreen {
  public:
    VirtualScreen() {
        if (!xvfbInstalled()) return;
        for (int number = 91; number < 120; ++number) {
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
            if (start(number, socket)) return;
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

    static bool xvfbInstalled() {
        const char* path = std::getenv("PATH");
        std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
        std::size_t start = 0;
        while (start <= dirs.size()) {
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            if (std::filesystem::exists(std::filesystem::path(dirs.substr(start, end - start)) /
                                        "Xvfb"))
                return true;
            start = end + 1;
        }
        return false;
    }
    const std::optional<std::string>& display() const { return display_; }

  private:
    bool start(int number, const std::string& socket) {
        const std::string name = ":" + std::to_string(number);
        const pid_t pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) {
            // The server keeps none of our descriptors (a test's pipes would stay open in it),
            // and its messages stay out of the test output.
            for (int fd = 3; fd < 1024; ++fd) ::close(fd);
            const int quiet = ::open("/dev/null", O_RDWR);
            if (quiet >= 0) {
                ::dup2(quiet, STDOUT_FILENO);
                ::dup2(quiet, STDERR_FILENO);
            }
            ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                     "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int tries = 0; tries < 100; ++tries) {
            if (std::filesystem::exists(socket)) {
                pid_ = pid;
                display_ = name;
                return true;
            }
            if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;  // it gave up
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return false;
    }

    pid_t pid_ = -1;
    std::optional<std::string> display_;
};

}  // namespace hydral::testing
