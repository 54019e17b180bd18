#pragma once
// What a session keeps as it goes, besides its screen: its keys (--session) and its timeline
// (--results), and how it goes: its pace (--pace, or as a front asks). Both files are opened at
// start-up, before anything runs, so one that cannot be written stops the program there; a write
// that fails later (a full disk) is said once and the session goes on.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/paced_run.h"
#include "app/results_table.h"
#include "dialogue/session.h"
#include "graphics/kit.h"
#include "platform/append_file.h"
#include "platform/key_chain.h"
#include "platform/key_script.h"
#include "platform/session_recording.h"
#include "platform/text_store.h"

namespace hydral {

// Lines for the error output while the program runs. Where the display draws on the terminal
// they would go to (Display::coversStandardError), they are held until the display has given the
// terminal back, so they neither garble its screen nor are wiped by it.
class Notices {
  public:
    explicit Notices(std::ostream& err) : err_(err) {}
    // From now on, lines are held until release().
    void holdUntilReleased() { held_ = true; }
    void say(const std::string& line);
    // The display is closed: what was held is written.
    void release();

  private:
    std::ostream& err_;
    bool held_ = false;
    std::string kept_;
};

// A file kept as the session goes. Its first failed write is said once; it writes nothing after.
class KeptFile final : public TextStore {
  public:
    explicit KeptFile(Notices& notices) : notices_(notices) {}
    bool open(const std::string& path, const std::string& what, std::string& error) {
        return file_.open(path, what, error);
    }
    // The file starts again empty.
    void empty();
    void abandon() { file_.abandon(); }
    bool append(std::string_view text) override;
    bool truncate(std::size_t size) override;
    bool failed() const { return failed_; }

  private:
    bool refuse();

    Notices& notices_;
    AppendFile file_;
    bool failed_ = false;
};

// The text kept in a session file, checked to be a key script: empty when there is no file yet,
// or when it is not a plain file (a device, a pipe: written to only). On failure, error is the
// message --keys gives for a script that cannot be read or is not a key script.
bool readSessionKeys(const std::string& path, std::string& kept, std::string& error);

// The line that says a session file does not replay from the key kept there. atStop: the program
// reached Stop with that key unread (else the key is an interrupt, which no session records).
std::string misfitMessage(const std::string& path, const ScriptKey& key, bool atStop);

// The pace waits with the screen kept alive, and not at all while a saved session replays.
class KitPaceClock final : public PaceClock {
  public:
    explicit KitPaceClock(Kit& kit) : kit_(kit) {}
    std::chrono::steady_clock::time_point now() const override {
        return std::chrono::steady_clock::now();
    }
    void wait(std::chrono::milliseconds duration, const std::function<bool()>& cutShort) override {
        kit_.showFor(duration, cutShort);
    }
    void hold(const std::function<bool()>& letGo) override { kit_.showUntil(letGo); }
    bool fullSpeed() const override { return kit_.keys().replaying(); }

  private:
    Kit& kit_;
};

class SessionKeeping {
  public:
    // requests: the front's hold on the results table, which then keeps its rows until asked;
    // nullptr for a front that has them written as the session goes. paceRequests: the front's
    // hold on the pace, which then paces every run (at --pace, until the front changes it).
    SessionKeeping(const AppOptions& options, Notices& notices, ResultsRequests* requests,
                   PaceRequests* paceRequests = nullptr)
        : options_(options),
          notices_(notices),
          sessionFile_(notices),
          resultsFile_(notices),
          results_(resultsFile_),
          requests_(requests),
          paceRequests_(paceRequests) {}
    ~SessionKeeping();
    SessionKeeping(const SessionKeeping&) = delete;
    SessionKeeping& operator=(const SessionKeeping&) = delete;

    // Opens both files, each for this program alone, and reads the session's kept keys, before
    // anything runs; nothing is written to either yet. On failure, error is the one line to say,
    // and both files are as they were.
    bool open(std::string& error);
    // Another part of the start failed after open(): both files are left as they were.
    void abandon();
    // Everything has started: the results table starts empty with its header, and the session
    // replays its kept keys and is kept. A run drawn at a pace has each row written at once.
    void start();
    // The kept keys come first in the chain; the rest of the session is added to them.
    void attachTo(KeyChain& keys);
    // The runs of the session are kept and paced.
    void attachTo(Session& session, Kit& kit);
    // At every key wait: the rows kept are written, unless the front asks for them.
    void keyWait();
    // The session has ended, by Stop or by an interrupt: every row kept is written. Whether
    // everything asked for was kept (and the session file replayed).
    bool finish(bool stopped);

  private:
    const AppOptions& options_;
    Notices& notices_;
    KeptFile sessionFile_;
    KeptFile resultsFile_;
    ResultsTable results_;
    ResultsRequests* requests_;
    PaceRequests* paceRequests_;
    std::string kept_;  // read at open(), replayed from start() on
    std::optional<SessionRecording> recording_;
    std::optional<KitPaceClock> paceClock_;
    std::optional<PacedRun> pace_;
};

}  // namespace hydral
