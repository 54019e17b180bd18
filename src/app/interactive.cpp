#include "app/interactive.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <streambuf>
#include <system_error>
#include <utility>

#include "app/option_files.h"
#include "app/session_keeping.h"
#include "dialogue/main_program.h"
#include "dialogue/session.h"
#include "graphics/colour_presets.h"
#include "graphics/kit.h"
#include "graphics/startup.h"
#include "platform/display_factory.h"
#include "platform/key_script.h"
#include "platform/png_writer.h"
#include "platform/quoted_argument.h"
#include "platform/screen_log.h"
#include "screen/interruption.h"

namespace hydral {

namespace {

constexpr int kUsageError = 2;
constexpr int kStartupError = 1;
// A screenshot, screen log, session or results file asked for, or standard output, could not be
// written (or a session file did not replay).
constexpr int kOutputError = 1;

// Text only, from the command line or HYDTEXTONLY=1.
bool textOnlyAsked(const AppOptions& options, const EnvironmentLookup& environment) {
    return options.textOnly || environment("HYDTEXTONLY") == std::optional<std::string>("1");
}

std::optional<DisplayKind> displayKindOf(const AppOptions& options, bool textOnly,
                                         std::string& error) {
    if (options.display) return options.display;
    // Text only is the terminal's way of showing the program: asked for, it is the default.
    if (textOnly) return DisplayKind::Terminal;
    return chooseDefaultDisplay(options.keysFile == "-", error);
}

// What must still happen however the program ends: the last frame shown as a picture, the screen
// log closed.
class ExitRecorder {
  public:
    ExitRecorder(const AppOptions& options, const Kit& kit, std::ostream& err)
        : options_(options), kit_(kit), err_(err) {}

    // Once, on either road out. Whether both were written; a failure is reported in one line
    // each.
    bool record() {
        bool written = true;
        if (options_.screenshotFile) {
            std::string error;
            if (!writePng(kit_.lastShownFrame(), *options_.screenshotFile, error)) {
                err_ << error << '\n';
                written = false;
            }
        }
        log_.close();
        // A log that could not be written (a full disk) is not left looking complete.
        if (!logError_.empty()) {
            err_ << logError_ << '\n';
            written = false;
        }
        return written;
    }

    bool openLog(std::string& error) {
        if (!options_.screenLogFile) return true;
        return log_.open(*options_.screenLogFile, error);
    }

    // The screen at a key wait, into the log.
    void logWait(const Framebuffer& frame) {
        if (!log_.isOpen() || log_.write(frame) || !logError_.empty()) return;
        logError_ = "cannot write screen log " + quotedArgument(*options_.screenLogFile) + ": " +
                    std::strerror(errno);
    }

  private:
    const AppOptions& options_;
    const Kit& kit_;
    std::ostream& err_;
    ScreenLog log_;
    std::string logError_;  // the first failed write, reported once at the end
};

// Display mode 4's listing where standard output is the terminal that the terminal display draws
// on: the listing is flushed before each of its key waits, and each flush is shown on the
// terminal's normal screen until the key brings the program's screen back.
class ListingOnTerminal final : public std::streambuf {
  public:
    explicit ListingOnTerminal(NormalScreen& screen) : screen_(screen) {}

    // What was written since the last flush (nothing, as the listing flushes).
    std::string unshown() { return std::exchange(text_, {}); }

  protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) text_ += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        text_.append(text, static_cast<std::size_t>(count));
        return count;
    }
    int sync() override {
        screen_.showOnNormalScreen(text_);
        text_.clear();
        return 0;
    }

  private:
    NormalScreen& screen_;
    std::string text_;
};

// Standard output as the session writes to it (the variable listing, the two lines of an
// interrupt). Its first failed write (a pipe whose reader has gone, a full disk) is said once;
// the session goes on, and nothing more is written there.
class WatchedOutput final : public std::streambuf {
  public:
    WatchedOutput(std::ostream& out, Notices& notices) : out_(*out.rdbuf()), notices_(notices) {}

    bool failed() const { return failed_; }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char character = traits_type::to_char_type(c);
        xsputn(&character, 1);
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (!failed_ && out_.sputn(text, count) != count) fail();
        return count;
    }
    int sync() override {
        if (!failed_ && out_.pubsync() != 0) fail();
        return 0;
    }

  private:
    void fail() {
        failed_ = true;
        notices_.say(std::string("cannot write standard output: ") + std::strerror(errno));
    }

    std::streambuf& out_;
    Notices& notices_;
    bool failed_ = false;
};

// The dialogue from the text screen to Stop or an interrupt, then what both roads out must still
// do. An interrupt has unwound the session to here: every record of it is intact, only spent.
InteractiveEnd runDialogue(Kit& kit, Display& display, const GraphicsStartup& startup,
                           ExitRecorder& recorder, SessionKeeping& keeping, Notices& notices,
                           std::ostream& standardOutput) {
    WatchedOutput watched(standardOutput, notices);
    std::ostream out(&watched);
    // Display mode 4 lists on standard output. Where the display draws on the terminal that
    // standard output goes to, the listing is shown on that terminal's normal screen instead.
    std::optional<ListingOnTerminal> onTerminal;
    std::optional<std::ostream> toTerminal;
    if (NormalScreen* screen = display.standardOutputScreen())
        toTerminal.emplace(&onTerminal.emplace(*screen));
    auto session = std::make_unique<Session>(kit, startup, toTerminal ? *toTerminal : out);
    keeping.attachTo(*session, kit);
    bool interrupted = false;
    try {
        runMainProgram(*session);
    } catch (const Interrupted&) {
        interrupted = true;
    }
    InteractiveEnd end;
    if (!keeping.finish(!interrupted)) end.status = kOutputError;
    if (!recorder.record()) end.status = kOutputError;
    if (onTerminal) {
        display.close();
        out << onTerminal->unshown() << std::flush;
    }
    if (interrupted) onInterrupt(kit, out);
    if (watched.failed()) end.status = kOutputError;
    notices.release();  // the display is closed on both roads by now
    return end;
}

}  // namespace

std::string executableDirectory(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) {
        if (argv0 == nullptr || std::string(argv0).find('/') == std::string::npos) return {};
        self = std::filesystem::absolute(argv0, ec);
        if (ec) return {};
    }
    return self.parent_path().string();
}

InteractiveEnd runInteractive(const AppOptions& options, const std::string& executableDir,
                              std::ostream& out, std::ostream& err,
                              ResultsRequests* resultsRequests, PaceRequests* paceRequests) {
    std::deque<KeyInput> script;
    std::string error;
    if (options.keysFile && !readKeyScript(*options.keysFile, script, error)) {
        err << error << '\n';
        return {kUsageError};
    }
    const EnvironmentLookup environment = processEnvironment();
    const bool textOnly = textOnlyAsked(options, environment);
    const std::optional<DisplayKind> kind = displayKindOf(options, textOnly, error);
    if (!kind) {
        err << error << '\n';
        return {kUsageError};
    }
    const std::optional<ColourPreset> preset =
        chosenColourPreset(options.colours, environment, error);
    if (!preset) {
        err << error << '\n';
        return {kUsageError};
    }
    // Every start-up check comes before any file is made or emptied: a start that fails leaves
    // every file as it was.
    if (!checkOptionFiles(options, error)) {
        err << error << '\n';
        return {kUsageError};
    }
    Notices notices(err);
    SessionKeeping keeping(options, notices, resultsRequests, paceRequests);
    if (!keeping.open(error)) {
        err << error << '\n';
        return {kUsageError};
    }
    std::unique_ptr<Display> display = makeDisplay(*kind, error);
    if (!display) {
        keeping.abandon();
        err << error << '\n';
        return {kUsageError};
    }
    if (display->coversStandardError()) notices.holdUntilReleased();
    display->setTextOnly(textOnly);

    // Where the keys come from: the saved session's replay, the script, then the display (see
    // platform/key_chain.h); the session's recording hears of every key after the replay.
    KeyChain keys(*display);
    keys.setScript(std::move(script));
    Kit kit(*display, keys);
    ExitRecorder recorder(options, kit, err);
    if (!recorder.openLog(error)) {
        display->close();
        keeping.abandon();
        err << error << '\n';
        return {kUsageError};
    }
    keeping.start();
    keeping.attachTo(keys);
    kit.setKeyWaitObserver([&recorder, &keeping](const Framebuffer& frame) {
        recorder.logWait(frame);
        keeping.keyWait();
    });

    GraphicsStartup startup;
    StartupFailure failure = StartupFailure::None;
    try {
        failure =
            startGraphics(kit, withColourPreset(environment, *preset), executableDir, startup);
    } catch (const Interrupted&) {
        const bool kept = keeping.finish(false);
        const bool recorded = recorder.record();
        display->close();
        notices.release();
        // Ended by the signal, the process could not say that something asked for was lost.
        if (!kept || !recorded) return {kOutputError};
        return {0, true};
    }
    if (failure != StartupFailure::None) {
        keeping.finish(false);
        recorder.record();
        display->close();
        notices.release();
        err << startupFailureMessage(failure);
        err.flush();
        return {kStartupError};
    }
    return runDialogue(kit, *display, startup, recorder, keeping, notices, out);
}

}  // namespace hydral
