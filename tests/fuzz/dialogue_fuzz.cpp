// The whole dialogue on arbitrary keys in the headless display: start-up in a display mode from
// the first byte, the two title pages, then the keys as the user's, until they are used up (the
// interrupt path) or the user stops. Bounded: once the simulated clock is past ten days the
// session is ended at the next key wait, so no input can make a run of weeks. Every frame the
// user is shown holds printable text only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "dialogue/main_program.h"
#include "dialogue/session.h"
#include "fuzz_support.h"
#include "graphics/startup.h"
#include "platform/screen_log.h"

namespace {

using hydral::fuzz::require;

// Thrown at a key wait once the simulated clock has gone far enough.
struct SessionEnded {};

constexpr int kMostSimulatedHours = 240;

class NullBuffer final : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
};

// HYDMODE: unset (the kit's own 640 x 480), or one of the four letters.
constexpr const char* kModes[] = {nullptr, "A", "C", "E", "H"};

void checkScreenText(const hydral::Framebuffer& frame) {
    for (char c : hydral::screenText(frame))
        require(c == '\n' || (c >= ' ' && c <= '~'), "only printable text reaches the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hydral::fuzz::ByteReader in(data, size);
    const char* mode = kModes[in.byte() % std::size(kModes)];

    hydral::HeadlessDisplay display;
    hydral::KeyChain keyChain(display);
    hydral::Kit kit(display, keyChain);
    std::deque<hydral::KeyInput> keys{hydral::characterKey(' '), hydral::characterKey(' ')};
    for (const hydral::KeyInput& key : hydral::fuzz::keysOf(in.rest(), in.left()))
        keys.push_back(key);
    kit.keys().setScript(std::move(keys));

    const hydral::EnvironmentLookup environment =
        [mode](const std::string& name) -> std::optional<std::string> {
        if (name == "HYDMODE" && mode != nullptr) return std::string(mode);
        return std::nullopt;
    };
    hydral::GraphicsStartup startup;
    require(hydral::startGraphics(kit, environment, HYDRAL_FONT_DIR, startup) ==
                hydral::StartupFailure::None,
            "start-up finds the title font");

    NullBuffer nothing;
    std::ostream listing(&nothing);
    auto session = std::make_unique<hydral::Session>(kit, startup, listing);
    const hydral::RunSettings& clock = session->patient.settings;
    kit.setKeyWaitObserver([&clock](const hydral::Framebuffer& frame) {
        checkScreenText(frame);
        const int hours = (clock.day - 1) * 24 + clock.hour;
        if (hours > kMostSimulatedHours) throw SessionEnded{};
    });
    try {
        hydral::runMainProgram(*session);   // to Stop
    } catch (const hydral::Interrupted&) {  // the keys used up
    } catch (const SessionEnded&) {
    }
    // To see what an input did: the last screen, when HYDRAL_FUZZ_SHOW is set.
    if (std::getenv("HYDRAL_FUZZ_SHOW") != nullptr)
        std::fprintf(stderr, "day %d %02d:%02d\n%s", clock.day, clock.hour, clock.minute,
                     hydral::screenText(kit.frame()).c_str());
    return 0;
}
