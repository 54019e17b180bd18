// The batch CSV is what tutors' scripts and validation sheets read: whatever moves inside the
// program, the same options write the same bytes. Short tables are kept whole as goldens; the
// long runs, a few megabytes each, by their length and an FNV-1a digest. Both were made by the
// program before the batch ran on the scenario engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "batch_run.h"
#include "support/golden.h"

namespace hydral {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldens = fs::path(HYDRAL_TEST_DIR) / "golden" / "batch";

using testing::batch;

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3u;
    }
    return hash;
}

TEST(BatchCsv, ShortTablesMatchTheirGoldens) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string necropsy = "";
    };
    for (const Case& c : {
             Case{"normal_day", {"--every", "6"}},
             Case{"steady_two_days_30min",
                  {"--steady", "--hours", "48", "--interval", "30", "--every", "24"}},
             Case{"preset_1", {"--preset", "1", "--every", "12"}},
             Case{"preset_2", {"--preset", "2", "--every", "12"}},
             Case{"preset_3", {"--preset", "3", "--every", "12"}},
             Case{"preset_4", {"--preset", "4", "--every", "12"}},
             Case{"changes_15min",
                  {"--set", "4=60", "--set", "1=300", "--interval", "15", "--hours", "12",
                   "--every", "16"}},
             Case{"death",
                  {"--steady", "--set", "4=0", "--hours", "5"},
                  " Necropsy showed severe heart disease\n"},
         }) {
        const testing::BatchResult r = batch(c.args);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_TRUE(testing::matchesGolden(kGoldens / (std::string(c.name) + ".csv"), r.out));
        EXPECT_EQ(r.err, c.necropsy) << c.name;
    }
}

TEST(BatchCsv, LongRunsKeepTheirLengthAndDigest) {
    struct Case {
        std::vector<std::string> args;
        std::size_t bytes;
        std::uint64_t digest;
    };
    for (const Case& c : {
             Case{{"--hours", "240", "--interval", "5"}, 2516484, 0xd7b7c506840174deu},
             Case{{"--steady", "--hours", "240", "--interval", "7", "--every", "3"},
                  607964,
                  0x16ee476f8f4fabe4u},
             Case{{"--preset", "2", "--hours", "240"}, 206322, 0xdfb5c07d2b3e0eb5u},
             Case{{"--preset", "3", "--hours", "240", "--interval", "120"},
                  103950,
                  0x22568bbff1ca5c37u},
         }) {
        const testing::BatchResult r = batch(c.args);
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        EXPECT_EQ(r.status, 0) << shown;
        EXPECT_EQ(r.out.size(), c.bytes) << shown;
        EXPECT_EQ(fnv1a(r.out), c.digest) << shown << std::hex << fnv1a(r.out);
    }
}

}  // namespace
}  // namespace hydral
