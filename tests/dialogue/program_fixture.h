#pragma once
// The whole dialogue over the headless display, as main() starts it after the title pages
// (640 x 480, the start-up colours), driven by a key script from start-up to Stop.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dialogue/main_program.h"
#include "dialogue/session.h"
#include "graphics/kit.h"
#include "graphics/startup.h"
#include "platform/headless_display.h"
#include "platform/key_chain.h"
#include "platform/key_script.h"

namespace hydral::testing {

// The headless display that also keeps what it was last told the screen shows.
class KindKeepingDisplay final : public Display {
  public:
    void present(const Framebuffer& frame) override { headless_.present(frame); }
    KeyInput readKey(bool wait) override { return headless_.readKey(wait); }
    void close() noexcept override { headless_.close(); }
    void showing(ScreenKind kind) override { kind_ = kind; }
    ScreenKind kind() const { return kind_; }

  private:
    HeadlessDisplay headless_;
    ScreenKind kind_ = ScreenKind::Unnamed;
};

struct ProgramFixture {
    KindKeepingDisplay display;
    KeyChain keyChain{display};
    Kit kit{display, keyChain};
    GraphicsStartup startup;
    std::ostringstream listing;
    std::unique_ptr<Session> session;

    std::vector<Framebuffer> framesAtWaits;  // what the user saw at each key wait
    std::vector<ScreenKind> kindsAtWaits;    // and what the display was told it showed

    ProgramFixture() {
        kit.setKeyWaitObserver([this](const Framebuffer& frame) {
            framesAtWaits.push_back(frame);
            kindsAtWaits.push_back(display.kind());
        });
        kit.initDisplay(-0x232);
        kit.displayPage(kGraphicsPage);
        startup.plotArea = plotAreaOf(kit);
        session = std::make_unique<Session>(kit, startup, listing);
    }

    // Runs the dialogue with the keys; true when it reached Stop, false when the script was used
    // up first (the headless display's interrupt).
    bool run(const std::string& script) {
        std::deque<KeyInput> keys;
        KeyScriptError error;
        EXPECT_TRUE(parseKeyScript(script, keys, error)) << error.message;
        kit.keys().setScript(std::move(keys));
        try {
            runMainProgram(*session);
        } catch (const Interrupted&) {
            return false;
        }
        return true;
    }
};

// The answers up to the option menu of the first run: introduction skipped with 1, the unit set
// (1: g and mg, 2: SI), the rhythm (1: diurnal, 2: suppressed); then the pause and the two report
// screens.
inline std::string startUp(int units, int rhythm = 1) {
    return "1\n" + std::to_string(units) + "\n" + std::to_string(rhythm) + "\n   ";
}

}  // namespace hydral::testing
