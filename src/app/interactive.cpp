#include "app/interactive.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "dialogue/main_program.h"
#include "dialogue/session.h"
#include "graphics/kit.h"
#include "graphics/startup.h"
#include "platform/display_factory.h"
#include "platform/interrupt.h"
#include "platform/key_script.h"
#include "platform/png_writer.h"
#include "platform/screen_log.h"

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

// What must still happen however the program ends: the last frame as a picture, the screen log
// closed. Runs once, on the orderly road or on the interrupt road, before the display closes.
class ExitRecorder {
  public:
    ExitRecorder(const AppOptions& options, Kit& kit, std::ostream& err)
        : options_(options), kit_(kit), err_(err) {}

    // Whether both were written; a failure is reported in one line each.
    bool record() {
        if (recorded_) return !failed_;
        recorded_ = true;
        if (options_.screenshotFile) {
            std::string error;
            if (!writePng(kit_.lastShownFrame(), *options_.screenshotFile, error)) {
                err_ << error << '\n';
                failed_ = true;
            }
        }
        log_.close();
        // A log that could not be written (a full disk) is not left looking complete.
        if (!logError_.empty()) {
            err_ << logError_ << '\n';
            failed_ = true;
        }
        return !failed_;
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
    bool recorded_ = false;
    bool failed_ = false;
};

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

int runInteractive(const AppOptions& options, const std::string& executableDir, std::ostream& err) {
    std::deque<KeyInput> script;
    std::string error;
    if (options.keysFile && !readKeyScript(*options.keysFile, script, error)) {
        err << error << '\n';
        return kUsageError;
    }
    const std::optional<DisplayKind> kind = displayKindOf(options, error);
    if (!kind) {
        err << error << '\n';
        return kUsageError;
    }
    std::unique_ptr<Display> display = makeDisplay(*kind, error);
    if (!display) {
        err << error << '\n';
        return kUsageError;
    }

    Kit kit(*display);
    kit.setKeyScript(std::move(script));
    ExitRecorder recorder(options, kit, err);
    if (!recorder.openLog(error)) {
        display->close();
        err << error << '\n';
        return kUsageError;
    }
    // Until the text screen takes over, an interrupt ends the program the platform's way.
    kit.setInterruptHandler([&recorder, &display] {
        recorder.record();
        display->close();
        endByDefaultInterrupt();
    });

    GraphicsStartup startup;
    const StartupFailure failure = startGraphics(kit, processEnvironment(), executableDir, startup);
    if (failure != StartupFailure::None) {
        recorder.record();
        display->close();
        err << startupFailureMessage(failure);
        err.flush();
        return kStartupError;
    }
    // Display mode 4 lists on standard output. When that is the terminal the terminal display
    // draws on, the listing is held and written once the display has given the terminal back,
    // so it neither garbles the screen nor is lost.
    const bool terminalIsTheScreen = *kind == DisplayKind::Terminal && ::isatty(STDOUT_FILENO);
    std::ostringstream heldListing;
    std::ostream& listing = terminalIsTheScreen ? heldListing : std::cout;
    auto session = std::make_unique<Session>(kit, startup, listing);
    Session& running = *session;
    session->beforeExit = [&] {
        if (!recorder.record()) running.exitStatus = kOutputError;
        if (!terminalIsTheScreen) return;
        display->close();
        std::cout << heldListing.str() << std::flush;
    };
    runMainProgram(running);
    return running.exitStatus;
}

}  // namespace hydral
