#include "platform/append_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace hydral {
namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("hydral-append-" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
};

std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One writer at a time, even two in one process: the second is refused while the first has the
// file open, and gets it once the first lets go.
TEST(AppendFile, APlainFileHasOneWriterAtATime) {
    Folder folder;
    const std::string path = folder.path("s.keys");
    std::string error;
    auto first = std::make_unique<AppendFile>();
    ASSERT_TRUE(first->open(path, "session file", error)) << error;
    ASSERT_TRUE(first->append("  1\n"));
    AppendFile second;
    EXPECT_FALSE(second.open(path, "session file", error));
    EXPECT_EQ(error, "cannot write session file '" + path + "': it is in use by another program");
    EXPECT_EQ(textOf(path), "  1\n") << "the refused writer changed nothing";
    first.reset();
    EXPECT_TRUE(second.open(path, "session file", error)) << error;
    // Devices are shared: no lock on them.
    AppendFile null1;
    AppendFile null2;
    EXPECT_TRUE(null1.open("/dev/null", "results file", error));
    EXPECT_TRUE(null2.open("/dev/null", "results file", error));
}

// A start given up removes the file it made, and only that.
TEST(AppendFile, AnAbandonedStartRemovesOnlyWhatItMade) {
    Folder folder;
    const std::string made = folder.path("new.keys");
    const std::string there = folder.path("old.keys");
    std::ofstream(there) << "  1\n";
    std::string error;
    AppendFile a;
    AppendFile b;
    ASSERT_TRUE(a.open(made, "session file", error)) << error;
    ASSERT_TRUE(b.open(there, "session file", error)) << error;
    EXPECT_TRUE(fs::exists(made));
    a.abandon();
    b.abandon();
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(textOf(there), "  1\n");
}

// Cutting never lengthens a file that someone else has cut shorter: no run of NUL bytes appears.
TEST(AppendFile, TruncationNeverLengthensTheFile) {
    Folder folder;
    const std::string path = folder.path("s.keys");
    std::string error;
    AppendFile file;
    ASSERT_TRUE(file.open(path, "session file", error)) << error;
    ASSERT_TRUE(file.append("  1\n1\n"));
    ASSERT_EQ(::truncate(path.c_str(), 2), 0);
    EXPECT_FALSE(file.truncate(4));
    EXPECT_EQ(file.lastError(),
              "cannot write session file '" + path + "': it was cut short by another program");
    EXPECT_EQ(textOf(path), "  ");
    EXPECT_TRUE(file.truncate(1));
    EXPECT_EQ(textOf(path), " ");
}

}  // namespace
}  // namespace hydral
