// The colour presets as a user asks for them: on the command line or in HYDCOLOURS, with explicit
// colour variables still winning, seen in the picture the program leaves.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "run_program.h"

namespace hydral::testing {
namespace {

// The palette indices a screenshot shows; -1 for a pixel of no palette colour.
std::set<int> paletteIndicesIn(const std::string& path) {
    const std::string bytes = readFile(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::set<int> indices;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return indices;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return indices;
    std::set<std::array<std::uint8_t, 3>> seen;
    for (std::size_t at = 0; at + 2 < rgb.size(); at += 3)
        seen.insert({rgb[at], rgb[at + 1], rgb[at + 2]});
    for (const auto& colour : seen) {
        int index = -1;
        for (std::size_t k = 0; k < kPcPalette.size(); ++k) {
            if (kPcPalette[k] == Rgb{colour[0], colour[1], colour[2]}) index = static_cast<int>(k);
        }
        indices.insert(index);
    }
    return indices;
}

// A run on the chart (pressure bars in plot 1, heart rate in plot 2, frame and boxes in the
// prompt colour, captions in the help colour), then a refused menu answer (the warning).
constexpr char kRunThenRefusal[] = "  \n1\n1\n1\n\n\n2\n\n\n\n9\n";

TEST(ColourPresetsProgram, ScreenshotShowsThePresetsColours) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        // The title background (0, in the rows under the text area), the background,
        // foreground, prompt, help, warning, plot 1 and plot 2.
        std::set<int> colours;
    };
    const Case cases[] = {
        {"none asked", {}, {}, {0, 1, 15, 10, 14, 12, 11}},
        {"default", {"--colours", "default"}, {}, {0, 1, 15, 10, 14, 12, 11}},
        {"high contrast", {"--colours", "high-contrast"}, {}, {0, 15, 10, 14, 13, 11}},
        {"colour-blind", {"--colours", "colour-blind"}, {}, {0, 1, 15, 10, 14, 12, 13, 2}},
        {"from the environment", {}, {"HYDCOLOURS=colour-blind"}, {0, 1, 15, 10, 14, 12, 13, 2}},
        {"command line first",
         {"--colours", "high-contrast"},
         {"HYDCOLOURS=colour-blind"},
         {0, 15, 10, 14, 13, 11}},
        {"explicit variable wins",
         {"--colours", "high-contrast"},
         {"HYDBACK=4"},
         {0, 4, 15, 10, 14, 13, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch("preset");
        const std::string png = scratch.path("s.png");
        std::vector<std::string> args{"--display",    "headless",
                                      "--keys",       scratch.file("keys.txt", kRunThenRefusal),
                                      "--screenshot", png};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> env{"-u", "HYDMODE", "-u", "HYDCOLOURS"};
        for (const char* name : {"HYDBACK", "HYDFORE", "HYDPROMPT", "HYDHELP", "HYDWARN", "HYDPLT1",
                                 "HYDPLT2", "HYDPLT3", "HYDPLT4", "HYDPLT5"}) {
            env.push_back("-u");
            env.push_back(name);
        }
        env.insert(env.end(), c.env.begin(), c.env.end());
        const ProgramResult r = runProgram(hydralPath(), args, scratch.dir, env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(paletteIndicesIn(png), c.colours);
    }
}

TEST(ColourPresetsProgram, UnknownPresetIsOneLineNamingTheChoices) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string message;
    };
    const Case cases[] = {
        {{"--colours", "bright"},
         {},
         "hydral: --colours must be default, high-contrast or colour-blind, not 'bright'\n"},
        {{"--colours"}, {}, "hydral: --colours needs a value\n"},
        {{},
         {"HYDCOLOURS=colorblind"},
         "hydral: HYDCOLOURS must be default, high-contrast or colour-blind, not 'colorblind'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Scratch scratch("badpreset");
        const std::string log = scratch.path("log.txt");
        std::vector<std::string> args{"--display", "headless", "--screen-log", log};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult r = runProgram(hydralPath(), args, scratch.dir, c.env);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(log));  // refused before anything was made
    }
}

}  // namespace
}  // namespace hydral::testing
