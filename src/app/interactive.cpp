#include "app/interactive.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "dialogue/main_program.h"
#include "dialogue/session.h"
#include "graphics/kit.h"
#include "graphics/startup.h"
#include "platform/display_factory.h"
#include "platform/key_script.h"
#include "platform/png_writer.h"
#include "platform/screen_log.h"
#include "platform/terminal_display.h"
#include "screen/interruption.h"

namespace hydral {

namespace {

constexpr int kUsageError = 2;
constexpr int kStartupError = 1;
constexpr int kOutputError = 1;  // a screenshot or screen log asked for could not be written

std::optional<DisplayKind> displayKindOf(const AppOptions& options, std::string& error) {
    switch (options.display) {
        case DisplayChoice::Window:
            return DisplayKind::Window;
        case DisplayChoice::Terminal:
            return DisplayKind::Terminal;
        case DisplayChoice::Headless:
            return DisplayKind::Headless;
        case DisplayChoice::Default:
            break;
    }
    return chooseDefaultDisplay(options.keysFile == "-", error);
}

// What must still happen however the program ends: the last frame shown as a picture, the screen
// log closed.
class ExitRecorder {
  public:
    ExitRecorder(const AppOptions& options, Kit& kit, std::ostream& err)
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
        if (!log_.open(*options_.screenLogFile, error)) return false;
        kit_.setKeyWaitObserver([this](const Framebuffer& frame) {
            if (!log_.write(frame) && logError_.empty())
                logError_ = "cannot write screen log '" + *options_.screenLogFile +
                            "': " + std::strerror(errno);
        });
        return true;
    }

  private:
    const AppOptions& options_;
    Kit& kit_;
    std::ostream& err_;
    ScreenLog log_;
    std::string logError_;  // the first failed write, reported once at the end
};

// The dialogue from the text screen to Stop or an interrupt, then what both roads out must still
// do. An interrupt has unwound the session to here: every record of it is intact, only spent.
InteractiveEnd runDialogue(Kit& kit, Display& display, const GraphicsStartup& startup,
                           ExitRecorder& recorder, bool listingHeld, std::ostream& out) {
    std::ostringstream heldListing;
    auto session = std::make_unique<Session>(kit, startup, listingHeld ? heldListing : out);
    bool interrupted = false;
    try {
        runMainProgram(*session);
    } catch (const Interrupted&) {
        interrupted = true;
    }
    InteractiveEnd end;
    if (!recorder.record()) end.status = kOutputError;
    if (listingHeld) {
        display.close();
        out << heldListing.str() << std::flush;
    }
    if (interrupted) onInterrupt(kit, out);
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
                              std::ostream& out, std::ostream& err) {
    std::deque<KeyInput> script;
    std::string error;
    if (options.keysFile && !readKeyScript(*options.keysFile, script, error)) {
        err << error << '\n';
        return {kUsageError};
    }
    const std::optional<DisplayKind> kind = displayKindOf(options, error);
    if (!kind) {
        err << error << '\n';
        return {kUsageError};
    }
    std::unique_ptr<Display> display = makeDisplay(*kind, error);
    if (!display) {
        err << error << '\n';
        return {kUsageError};
    }

    Kit kit(*display);
    kit.setKeyScript(std::move(script));
    ExitRecorder recorder(options, kit, err);
    if (!recorder.openLog(error)) {
        display->close();
        err << error << '\n';
        return {kUsageError};
    }

    GraphicsStartup startup;
    StartupFailure failure = StartupFailure::None;
    try {
        failure = startGraphics(kit, processEnvironment(), executableDir, startup);
    } catch (const Interrupted&) {
        return {recorder.record() ? 0 : kOutputError, true};
    }
    if (failure != StartupFailure::None) {
        recorder.record();
        display->close();
        err << startupFailureMessage(failure);
        err.flush();
        return {kStartupError};
    }
    // Display mode 4 lists on standard output. When that is the terminal the terminal display
    // draws on, the listing is held and written once the display has given the terminal back,
    // so it neither garbles the screen nor is lost.
    const bool listingHeld = *kind == DisplayKind::Terminal && standardOutputIsATerminal();
    return runDialogue(kit, *display, startup, recorder, listingHeld, out);
}

}  // namespace hydral
