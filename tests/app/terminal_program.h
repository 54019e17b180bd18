#pragma once
// The program on a pseudo-terminal of its own, driven as a user at a terminal drives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "run_program.h"
#include "support/pseudo_terminal.h"

namespace hydral::testing {

namespace fs = std::filesystem;

// What the terminal display writes without its escape sequences: the characters of the cells it
// draws, blanks too.
inline std::string cellsWritten(const std::string& out) {
    std::string cells;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
            i += 2;
            while (i < out.size() && !(out[i] >= '@' && out[i] <= '~')) ++i;
            continue;
        }
        cells += out[i];
    }
    return cells;
}

// The terminal display writes only the cells that change, so a text on the screen arrives with
// cursor moves in place of blanks that were there already: compare without both.
inline std::string lettersOf(const std::string& out) {
    std::string letters = cellsWritten(out);
    std::erase(letters, ' ');
    return letters;
}

// The program as a user in a terminal runs it: its own session with the pseudo-terminal as its
// controlling terminal and as standard input and output; standard error goes to a file.
// The program on a terminal of its own, asked for the terminal display; or, given a key script,
// with the script on standard input (--keys -), no display named and no window system.
//
// The test moves on when the program is provably where it should be, never after a pause: the
// kernel shows which system call the program sleeps in (/proc/PID/syscall), and the program
// sleeps in poll() only while it waits for a key, and in write() only when the terminal does not
// take its output.
// Where the program's standard output goes: the terminal, or a pipe the test reads (or closes).
enum class StandardOutput { Terminal, Pipe };

class TerminalProgram {
  public:
    explicit TerminalProgram(const std::vector<std::string>& args,
                             const std::optional<std::string>& scriptOnStandardInput = {},
                             StandardOutput output = StandardOutput::Terminal) {
        if (!pty_.opened()) return;
        int outputPipe[2] = {-1, -1};
        if (output == StandardOutput::Pipe && ::pipe2(outputPipe, O_CLOEXEC) != 0) return;
        const std::string slave = pty_.name();
        errPath_ = fs::temp_directory_path() / ("hydral-pty-err-" + std::to_string(::getpid()));
        std::vector<std::string> argv{hydralPath(), "--display", "terminal"};
        if (scriptOnStandardInput) {
            argv = {hydralPath(), "--keys", "-"};
            scriptPath_ =
                fs::temp_directory_path() / ("hydral-pty-keys-" + std::to_string(::getpid()));
            std::ofstream(scriptPath_, std::ios::binary) << *scriptOnStandardInput;
        }
        argv.insert(argv.end(), args.begin(), args.end());
        before_ = pty_.modes();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            const int fd = ::open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
            const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || err < 0) ::_exit(120);
            ::dup2(fd, 0);
            ::dup2(output == StandardOutput::Pipe ? outputPipe[1] : fd, 1);
            ::dup2(err, 2);
            if (scriptOnStandardInput) {
                const int script = ::open(scriptPath_.c_str(), O_RDONLY);
                if (script < 0) ::_exit(122);
                ::dup2(script, 0);
                ::unsetenv("DISPLAY");
                ::unsetenv("WAYLAND_DISPLAY");
            }
            std::vector<char*> raw;
            for (std::string& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            ::execv(raw[0], raw.data());
            ::_exit(121);
        }
        if (outputPipe[1] >= 0) ::close(outputPipe[1]);
        outputReader_ = outputPipe[0];
        if (pid_ < 0) return;
        systemCalls_ = "/proc/" + std::to_string(pid_) + "/syscall";
        std::string firstWord;
        observable_ = static_cast<bool>(std::ifstream(systemCalls_) >> firstWord);
        if (!observable_)
            ADD_FAILURE() << "cannot read " << systemCalls_
                          << ": the test cannot tell when the program waits";
    }
    ~TerminalProgram() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        closeOutputReader();
        std::error_code ec;
        fs::remove(errPath_, ec);
        if (!scriptPath_.empty()) fs::remove(scriptPath_, ec);
    }
    TerminalProgram(const TerminalProgram&) = delete;
    TerminalProgram& operator=(const TerminalProgram&) = delete;

    bool started() const { return pty_.opened() && pid_ > 0 && observable_; }

    // Reads what the program writes until it waits for a key, having answered the keys typed
    // last: it has written something since (with `shown` among it, in letters as lettersOf keeps
    // them, when given) and then sleeps in its key wait. All it wrote before the wait is read.
    void awaitKeyWait(const std::string& shown = "") {
        const auto answered = [&] {
            if (output_.size() == typedAt_) return false;
            return shown.empty() || lettersOf(output_.substr(typedAt_)).find(shown) != npos;
        };
        await(shown.empty() ? "a key wait" : "a key wait showing " + shown,
              [&] { return answered() && waitsForAKey(); });
        readEverythingWritten();
    }

    void type(const std::string& keys) {
        typedAt_ = output_.size();
        ASSERT_TRUE(pty_.type(keys));
    }
    void signal(int number) { ::kill(pid_, number); }
    // Nobody reads the pipe on the program's standard output any more (`| head -c 10` is done).
    void closeOutputReader() {
        if (outputReader_ >= 0) ::close(outputReader_);
        outputReader_ = -1;
    }

    // While the output is stopped the program's next write to the screen does not return.
    void stopOutput() { ASSERT_TRUE(pty_.stopOutput()); }
    void resumeOutput() { ASSERT_TRUE(pty_.resumeOutput()); }
    void awaitHeldWrite() {
        await("a write held by the stopped terminal", [&] {
            const SystemCall call = sleepsIn();
            return call.number == SYS_write && call.firstArgument == STDOUT_FILENO;
        });
    }

    // Waits for the end; reads everything written until then.
    int finish() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!lost_ && !ended()) {
            if (std::chrono::steady_clock::now() >= deadline) giveUp("the program did not end");
            pty_.readInto(output_, kLookAgainMs);
        }
        if (lost_) return -1;
        readEverythingWritten();
        return status_;
    }

    const std::string& output() const { return output_; }
    std::string errors() const { return readFile(errPath_); }
    // Whether the terminal's modes are those it had before the program started.
    bool terminalRestored() const {
        const termios now = pty_.modes();
        return now.c_lflag == before_.c_lflag && now.c_iflag == before_.c_iflag &&
               now.c_oflag == before_.c_oflag;
    }

  private:
    static constexpr auto kPatience = std::chrono::minutes(1);
    // How often the kernel is asked again while nothing is written.
    static constexpr int kLookAgainMs = 10;
    static constexpr std::size_t npos = std::string::npos;

    struct SystemCall {
        long number = -1;  // -1 while the program runs
        long firstArgument = 0;
    };
    // The system call the program sleeps in, as the kernel shows it: the number in decimal, then
    // the arguments in hexadecimal.
    SystemCall sleepsIn() const {
        std::ifstream calls(systemCalls_);
        std::string number;
        std::string first;
        SystemCall call;
        if (!(calls >> number >> first)) return call;  // "running" has no arguments
        call.number = std::strtol(number.c_str(), nullptr, 10);
        call.firstArgument = std::strtol(first.c_str(), nullptr, 16);
        return call;
    }

    // The key wait polls the terminal a tenth of a second at a time (poll() is ppoll() where the
    // kernel has no poll).
    bool waitsForAKey() const {
        const long call = sleepsIn().number;
#ifdef SYS_poll
        if (call == SYS_poll) return true;
#endif
        return call == SYS_ppoll;
    }

    bool ended() {
        if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        return exited_;
    }

    // Reads the program's output until `reached`; a failure if the program ends first or a
    // minute passes, and the program is given up: the waits after it return at once.
    template <typename Condition>
    void await(const std::string& what, Condition reached) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!lost_ && !reached()) {
            if (ended())
                giveUp("the program ended before " + what);
            else if (std::chrono::steady_clock::now() >= deadline)
                giveUp("no " + what + " within a minute");
            else
                pty_.readInto(output_, kLookAgainMs);
        }
    }

    void readEverythingWritten() {
        if (!lost_ && !pty_.readEverythingWritten(output_))
            giveUp("the terminal's output did not all come through");
    }

    void giveUp(const std::string& why) {
        ADD_FAILURE() << why;
        lost_ = true;
    }

    PseudoTerminalPair pty_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    bool observable_ = false;
    bool lost_ = false;
    std::string systemCalls_;
    termios before_{};
    fs::path errPath_;
    fs::path scriptPath_;
    int outputReader_ = -1;  // the pipe on the program's standard output, when it has one
    std::string output_;
    std::size_t typedAt_ = 0;
};

inline int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

inline constexpr char kLeaveAlternateScreen[] = "\x1b[?1049l";
inline constexpr char kEnterAlternateScreen[] = "\x1b[?1049h";
inline constexpr char kReportHeading[] = "Finalvaluesrecorded";
inline constexpr char kPressAnyKey[] = "Pressanykeytocontinue";
inline constexpr char kStopInTheOptionMenu[] = "6.Stop";

// Through the title pages and the start-up questions (g and mg, normal rhythm), the pause after
// the settling run and the two pages of its report, to the option menu.
inline void toTheOptionMenu(TerminalProgram& program) {
    program.awaitKeyWait();
    for (const char* keys : {" ", " ", "1\r", "1\r", "1\r", " ", " "}) {
        program.type(keys);
        program.awaitKeyWait();
    }
    program.type(" ");
    program.awaitKeyWait(kStopInTheOptionMenu);
}

}  // namespace hydral::testing
