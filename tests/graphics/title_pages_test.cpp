/*
 * Runs the graphics start-up on a headless display in modes E and X and writes the two title
 * frames as PNG files, so their look is left to the eye; the assertions cover the start-up result
 * and the page count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "graphics/startup.h"
#include "graphics_test_support.h"
#include "platform/png_writer.h"

namespace hydral {
namespace {

using testing::environmentOf;
using testing::key;

// Runs the whole start-up with two keys scripted and keeps the frame shown at each key wait.
std::vector<Framebuffer> titlePages(const char* mode) {
    HeadlessDisplay display;
    Kit kit(display);
    std::vector<Framebuffer> pages;
    // Observer and key script have to be in place before startGraphics, which runs through the key
    // waits.
    kit.setKeyWaitObserver([&](const Framebuffer& frame) { pages.push_back(frame); });
    kit.setKeyScript({key(' '), key(' ')});
    GraphicsStartup startup;
    EXPECT_EQ(
        startGraphics(kit, environmentOf({{"HYDMODE", mode}}), testing::kBuildAppDir, startup),
        StartupFailure::None);
    return pages;
}

TEST(TitlePages, Look) {
    for (const char* mode : {"E", "X"}) {
        const auto pages = titlePages(mode);
        // Stops the test before it indexes pages that were not captured.
        ASSERT_EQ(pages.size(), 2u);
        writePng(pages[0], std::string("/tmp/title1_") + mode + ".png");
        writePng(pages[1], std::string("/tmp/title2_") + mode + ".png");
    }
}

}  // namespace
}  // namespace hydral
