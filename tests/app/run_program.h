#pragma once
// Runs the hydral executable as a user would, capturing both output streams and the exit status.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace hydral::testing {

// What the program writes on standard output when it is interrupted.
inline const std::string kInterruptLines = "Control-C pressed\nHydral terminating.\n";

// A text as a terminal in its own modes passes it on: every line end as \r\n.
inline std::string withTerminalLineEnds(const std::string& text) {
    std::string shown;
    for (char c : text) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return shown;
}

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string hydralPath() {
    return std::string(HYDRAL_BUILD_DIR) + "/src/app/hydral";
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// env is a list of NAME=VALUE put in front of the command; cwd the directory it runs in.
inline ProgramResult runProgram(
    const std::string& exe, const std::vector<std::string>& args,
    const std::filesystem::path& cwd = std::filesystem::temp_directory_path(),
    const std::vector<std::string>& env = {}, const std::string& stdinText = "") {
    static int counter = 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("hydral-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "stdin") << stdinText;
    std::string cmd = "cd " + shellQuote(cwd.string()) + " && env";
    for (const auto& e : env) cmd += " " + shellQuote(e);
    cmd += " " + shellQuote(exe);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " <" + shellQuote((dir / "stdin").string()) + " >" + shellQuote((dir / "out").string()) +
           " 2>" + shellQuote((dir / "err").string());
    ProgramResult r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(dir / "out");
    r.err = readFile(dir / "err");
    std::filesystem::remove_all(dir);
    return r;
}

// A folder of its own for one test, removed afterwards.
struct Scratch {
    std::filesystem::path dir;
    explicit Scratch(const std::string& name)
        : dir(std::filesystem::temp_directory_path() /
              ("hydral-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string file(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

// Width x height of a PNG file from its IHDR chunk, which a PNG always starts with; "" when the
// file is not a PNG.
inline std::string pngSize(const std::string& path) {
    const std::string bytes = readFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return "";
    auto word = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return std::to_string(word(16)) + "x" + std::to_string(word(20));
}

// A headless session that stays in its run until it is killed: typed keys that start a run,
// paced at a simulated day in 24 seconds, with its session file and results table kept.
class RunningSession {
  public:
    RunningSession(const Scratch& scratch, const std::string& typed, const std::string& session,
                   const std::string& results)
        : results_(results) {
        const std::string keys = scratch.file("running.keys", typed);
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::chdir(scratch.dir.c_str()) != 0) ::_exit(126);
        const std::string exe = hydralPath();
        ::execl(exe.c_str(), exe.c_str(), "--display", "headless", "--keys", keys.c_str(),
                "--session", session.c_str(), "--results", results.c_str(), "--pace", "24",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ~RunningSession() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    RunningSession(const RunningSession&) = delete;
    RunningSession& operator=(const RunningSession&) = delete;

    // Waits until the results table has a row that starts with row (a line end, then the
    // row's day, hour and minute); false if it never comes.
    bool awaitRow(const std::string& row) const {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (readFile(results_).find(row) == std::string::npos) {
            if (pid_ < 0 || std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Kills it: whether it was still running then.
    bool kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status);
    }

  private:
    std::string results_;
    pid_t pid_ = -1;
};

}  // namespace hydral::testing
