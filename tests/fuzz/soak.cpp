// The soak: one long session of the whole dialogue in the headless display, typed by a small
// scripted user who reads the screen. It cycles through the normal subject and the four preset
// patients; for each it sets runs of 240 hours at 5-minute iterations, orders parenteral fluids
// (an infusion of saline and a withdrawal of whole blood) and continues again and again. A death
// is answered in turn by continuing with the dead patient and by backtracking. It ends with Stop,
// so the leak check sees the program's own way out.
//
//   hydral_soak [RUNS]     (default 1000)
//
// Prints the runs, the simulated hours, deaths, backtracks and the peak memory (VmHWM) after the
// first run, after 100 runs and at the end; fails when the session gets stuck, when a run does not
// advance the clock as asked, or when memory grows after the first 100 runs. Run it with
// AddressSanitizer's quarantine off (ASAN_OPTIONS=quarantine_size_mb=0), or the freed blocks the
// sanitizer holds back count as growth.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "dialogue/main_program.h"
#include "dialogue/session.h"
#include "graphics/startup.h"
#include "platform/headless_display.h"
#include "platform/key_script.h"
#include "platform/screen_log.h"

namespace {

class NullBuffer final : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
};

constexpr char kOptionMenu[] = " Do you want to  1.Change, 2.Continue, 3.Restart, 4.Inspect";
constexpr char kDeathMenu[] = " ..1.Backtrack, 2.Continue, 3.Restart, 4.Inspect, 5.Stop";
constexpr char kEmptyAnswer[] = " ->";

constexpr int kRunHours = 240;
constexpr int kRunsPerSubject = 4;
constexpr std::int16_t kIterationsPerRun = (kRunHours * 60 + 1) / 5;
constexpr float kFiveMinutesInDays = 5.0f / 1440.0f;
// Fallback keys in a row before the user gives up: nothing in the dialogue needs so many.
constexpr int kMostFallbacks = 200;
// By then every subject, the fluids, a death, a dead continue and a backtrack have been through
// the session at least once, so every buffer the dialogue keeps has reached its size.
constexpr int kSettledRuns = 100;
// How much the peak memory may grow from then to the end (kB): nothing should, but the
// allocator may round up.
constexpr long kMostGrowthKb = 2 * 1024;

long peakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

std::vector<std::string> rowsOf(const hydral::Framebuffer& frame) {
    std::vector<std::string> rows;
    std::istringstream text(hydral::screenText(frame));
    std::string line;
    while (std::getline(text, line)) rows.push_back(line);
    rows.resize(25);
    return rows;
}

// The scripted user: at each key wait with nothing typed ahead, it looks at the screen and types
// the next answer.
class SoakUser {
  public:
    SoakUser(hydral::Kit& kit, int runs) : kit_(kit), runsWanted_(runs) {}

    // The title pages come before the session exists.
    void attach(const hydral::Session& session) { session_ = &session; }

    // Every key wait takes one key: while keys of the last answer are queued, the wait takes the
    // next of them.
    void onKeyWait(const hydral::Framebuffer& frame) {
        if (queued_ > 0) {
            --queued_;
            return;
        }
        if (session_ == nullptr) {
            type(" ");
            return;
        }
        const std::vector<std::string> rows = rowsOf(frame);
        if (std::getenv("HYDRAL_SOAK_SHOW") != nullptr)  // to watch the session
            std::fprintf(stderr, "--- run %d\n%s", runs, hydral::screenText(frame).c_str());
        const bool answering = rows[22] == kEmptyAnswer;
        if (answering && rows[20].rfind(kOptionMenu, 0) == 0) {
            atOptionMenu();
        } else if (answering && rows[17] == kDeathMenu) {
            atDeathMenu();
        } else {
            // A pause or a page that waits: any key. Another question (the start-up ones):
            // ENTER alone, which they take as their usual answer.
            ++fallbacks_;
            if (fallbacks_ > kMostFallbacks) {
                std::fprintf(stderr, "soak: stuck; the screen is:\n%s",
                             hydral::screenText(frame).c_str());
                std::abort();
            }
            type(answering ? "\n" : " ");
            return;
        }
        fallbacks_ = 0;
    }

    int runs = 0;
    long simulatedHours = 0;
    int deaths = 0;
    int backtracks = 0;
    int deadContinues = 0;
    long peakAfterFirstRun = -1;
    long peakAfterSettling = -1;
    int shortRuns = 0;  // runs a death ended before their 240 hours

  private:
    int clockHours() const {
        const hydral::RunSettings& s = session_->patient.settings;
        return (s.day - 1) * 24 + s.hour;
    }

    void noteRunEnd() {
        if (!runPending_) return;
        runPending_ = false;
        const int advanced = clockHours() - hoursAtRunStart_;
        simulatedHours += advanced;
        if (advanced != kRunHours) {
            if (session_->status != hydral::PatientStatus::Died) {
                std::fprintf(stderr, "soak: a run of %d hours advanced the clock %d hours\n",
                             kRunHours, advanced);
                std::abort();
            }
            ++shortRuns;
        }
        if (runs == 1) peakAfterFirstRun = peakMemoryKb();
        if (runs == kSettledRuns) peakAfterSettling = peakMemoryKb();
    }

    void startRun() {
        const hydral::Patient& patient = session_->patient;
        if (patient.settings.iterationsPerRun != kIterationsPerRun ||
            patient.state.V(81) != kFiveMinutesInDays) {
            std::fprintf(stderr, "soak: run %d would be %d iterations of %g days\n", runs + 1,
                         patient.settings.iterationsPerRun,
                         static_cast<double>(patient.state.V(81)));
            std::abort();
        }
        ++runs;
        ++runsOfSubject_;
        runPending_ = true;
        hoursAtRunStart_ = clockHours();
        type("2\n");
    }

    void atOptionMenu() {
        noteRunEnd();
        if (runs >= runsWanted_) {
            type("6\n");  // Stop
            return;
        }
        switch (step_) {
            case Step::NewSubject: {
                const int subject = subject_++ % 5;  // 0 the normal subject, then presets 1..4
                if (subject == 0)
                    type("3\n");  // Restart: a fresh normal subject
                else
                    type("1\n5\n" + std::to_string(subject) + "\n");  // a preset and its history
                step_ = Step::RunChange;
                return;
            }
            case Step::RunChange:
                // 240 hours at 5 minutes, every 6th value, graphs and text, the timescale and
                // the selected values as they are.
                type("1\n4\n240\n5\n2\n1\n\n\n");
                step_ = Step::Fluids;
                return;
            case Step::Fluids:
                // A litre of isotonic saline in, 300 ml of whole blood out, over 4 hours.
                type("1\n2\n1\n1\n1 8\n1000\n-300\n4\n");
                step_ = Step::Runs;
                return;
            case Step::Runs:
                if (runsOfSubject_ >= kRunsPerSubject) {
                    step_ = Step::NewSubject;
                    runsOfSubject_ = 0;
                    atOptionMenu();
                    return;
                }
                startRun();
                return;
        }
    }

    void atDeathMenu() {
        const bool fresh = runPending_ || lastDeathRuns_ != runs;
        noteRunEnd();
        if (fresh) ++deaths;
        lastDeathRuns_ = runs;
        // In turn: carry on with the dead patient for one more run, then backtrack.
        if (continueNext_ && runs < runsWanted_) {
            continueNext_ = false;
            ++deadContinues;
            startRun();
        } else {
            continueNext_ = true;
            ++backtracks;
            type("1\n");
            // The snapshot the backtrack restores has the history's interval: set the runs up
            // again before continuing.
            step_ = Step::RunChange;
        }
    }

    void type(const std::string& text) {
        std::deque<hydral::KeyInput> keys;
        hydral::KeyScriptError error;
        if (!hydral::parseKeyScript(text, keys, error)) std::abort();
        queued_ = keys.size() - 1;  // this wait takes the first
        kit_.keys().setScript(std::move(keys));
    }

    enum class Step { NewSubject, RunChange, Fluids, Runs };

    hydral::Kit& kit_;
    const hydral::Session* session_ = nullptr;
    int runsWanted_;
    Step step_ = Step::RunChange;  // the normal subject is already there at the start
    int subject_ = 1;
    int runsOfSubject_ = 0;
    int fallbacks_ = 0;
    std::size_t queued_ = 0;
    bool runPending_ = false;
    int hoursAtRunStart_ = 0;
    bool continueNext_ = true;
    int lastDeathRuns_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    const int runsWanted = argc > 1 ? std::atoi(argv[1]) : 1000;
    // No session of this size takes an hour; if it does, it hangs.
    ::alarm(3600);

    hydral::HeadlessDisplay display;
    hydral::KeyChain keyChain(display);
    hydral::Kit kit(display, keyChain);
    SoakUser user(kit, runsWanted);
    kit.setKeyWaitObserver([&user](const hydral::Framebuffer& frame) { user.onKeyWait(frame); });

    const hydral::EnvironmentLookup environment =
        [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    hydral::GraphicsStartup startup;
    if (hydral::startGraphics(kit, environment, HYDRAL_FONT_DIR, startup) !=
        hydral::StartupFailure::None) {
        std::fprintf(stderr, "soak: the title font is missing\n");
        return 1;
    }
    NullBuffer nothing;
    std::ostream listing(&nothing);
    auto session = std::make_unique<hydral::Session>(kit, startup, listing);
    bool stopped = false;
    user.attach(*session);
    try {
        hydral::runMainProgram(*session);
        stopped = true;
    } catch (const hydral::Interrupted&) {
    }
    const long peakAtEnd = peakMemoryKb();
    session.reset();
    std::printf(
        "soak: %d runs of %d hours at 5 minutes, %ld simulated hours, %d deaths (%d runs ended "
        "early by one), %d continued dead, %d backtracks; peak memory %ld kB after the first run, "
        "%ld kB after %d runs, %ld kB at the end\n",
        user.runs, kRunHours, user.simulatedHours, user.deaths, user.shortRuns, user.deadContinues,
        user.backtracks, user.peakAfterFirstRun, user.peakAfterSettling, kSettledRuns, peakAtEnd);
    if (!stopped || user.runs < runsWanted) {
        std::fprintf(stderr, "soak: the session ended before the runs were done\n");
        return 1;
    }
    if (user.peakAfterSettling > 0 && peakAtEnd - user.peakAfterSettling > kMostGrowthKb) {
        std::fprintf(stderr, "soak: memory grew by %ld kB after %d runs\n",
                     peakAtEnd - user.peakAfterSettling, kSettledRuns);
        return 1;
    }
    return 0;
}
