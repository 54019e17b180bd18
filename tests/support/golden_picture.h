#pragma once
// Golden pictures, where the picture itself is the behaviour: NAME.checksum beside the test holds
// the pngChecksum of the frame, and NAME.png the picture itself for review. A missing golden is
// written and the test fails; a change writes NAME-ACTUAL.checksum and NAME-ACTUAL.png and fails;
// HYDRAL_UPDATE_GOLDENS=1 rewrites the golden.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/framebuffer.h"
#include "platform/png_writer.h"
#include "support/golden.h"

namespace hydral::testing {

inline void writeGoldenPicture(const Framebuffer& frame, const std::filesystem::path& stem,
                               const std::string& checksum) {
    std::filesystem::create_directories(stem.parent_path());
    std::ofstream(stem.string() + ".checksum") << checksum << '\n';
    std::string error;
    EXPECT_TRUE(writePng(frame, stem.string() + ".png", error)) << error;
}

// stem: the golden's path without its extension, e.g. tests/x/golden/chart_640x480.
inline void expectGoldenPicture(const Framebuffer& frame, const std::filesystem::path& stem) {
    const std::string actual = pngChecksum(frame);
    const std::filesystem::path actualStem = stem.string() + "-ACTUAL";
    const std::string name = stem.filename().string();
    if (updatingGoldens()) {
        writeGoldenPicture(frame, stem, actual);
        return;
    }
    std::ifstream in(stem.string() + ".checksum");
    std::string expected;
    if (!std::getline(in, expected)) {
        writeGoldenPicture(frame, stem, actual);
        ADD_FAILURE() << "no golden " << name << ": wrote the candidate, review it and commit";
        return;
    }
    if (expected != actual) {
        writeGoldenPicture(frame, actualStem, actual);
        ADD_FAILURE() << name << ": picture changed (" << expected << " -> " << actual << "), see "
                      << name << "-ACTUAL.png";
        return;
    }
    std::filesystem::remove(actualStem.string() + ".checksum");
    std::filesystem::remove(actualStem.string() + ".png");
}

}  // namespace hydral::testing
