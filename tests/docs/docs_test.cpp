// The handbook and the lessons, held to the program. scripts/pictures remakes every picture from
// its key script into the build tree, with the screen log of the same run. A picture that differs
// from the committed one, a quoted screen that its picture does not show, a picture that no page
// shows or that does not exist, and a lesson without its page all fail here.
//
// In the documents, a fenced block marked "screen" quotes rows of the picture above it, each line
// a whole row or a part of one, top to bottom, exactly as the program shows them: the lessons
// quote their values this way, so the values on a lesson's page are the values at its stop point.
#include <gtest/gtest.h>
#include <png.h>

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_program.h"

namespace hydral::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = HYDRAL_SOURCE_DIR;
const fs::path kDocs = kSource / "docs";
const fs::path kPictures = kDocs / "pictures";
const fs::path kLessons = kSource / "lessons";
const fs::path kReadme = kSource / "README.md";
const fs::path kRemade = fs::path(HYDRAL_BUILD_DIR) / "tests" / "docs";
constexpr std::size_t kScreenRows = 25;

// Every picture and its screen log, made afresh in dir by the script the documents name.
ProgramResult remakePictures(const fs::path& dir) {
    fs::remove_all(dir);
    return runProgram((kSource / "scripts" / "pictures").string(),
                      {"--hydral", hydralPath(), "--out", dir.string(), "--screen-logs"});
}

std::set<std::string> stems(const fs::path& dir, const std::string& extension) {
    std::set<std::string> found;
    if (!fs::is_directory(dir)) return found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == extension) found.insert(entry.path().stem().string());
    return found;
}

struct Pixels {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<png_byte> rgb;
    std::string error;
};

// Pixels rather than bytes: the same picture may be compressed differently by another zlib.
Pixels readPicture(const fs::path& file) {
    Pixels p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        p.error = image.message;
        return p;
    }
    image.format = PNG_FORMAT_RGB;
    p.width = image.width;
    p.height = image.height;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
        p.error = image.message;
        p.rgb.clear();
    }
    return p;
}

// "" when both files show the same picture, else what differs.
std::string pictureDifference(const fs::path& expected, const fs::path& actual) {
    const Pixels e = readPicture(expected);
    const Pixels a = readPicture(actual);
    if (!e.error.empty() || !a.error.empty()) return "cannot be read: " + e.error + a.error;
    if (e.width != a.width || e.height != a.height)
        return "size " + std::to_string(e.width) + "x" + std::to_string(e.height) + " became " +
               std::to_string(a.width) + "x" + std::to_string(a.height);
    for (std::size_t i = 0; i < e.rgb.size(); ++i) {
        if (e.rgb[i] != a.rgb[i]) {
            const std::size_t pixel = i / 3;
            return "first difference at x " + std::to_string(pixel % e.width) + ", y " +
                   std::to_string(pixel / e.width);
        }
    }
    return "";
}

struct ScreenQuote {
    std::string where;    // document and line, for the failure message
    std::string picture;  // stem of the picture above the block; "" when there is none
    std::vector<std::string> rows;
};

struct Link {
    std::string where;
    std::string target;  // as written: a path relative to the document, and/or #anchor
};

struct Document {
    std::vector<std::string> pictures;  // stems of the pictures it shows, in order
    std::vector<ScreenQuote> quotes;
    std::set<std::string> anchors;  // of its headings, as links name them
    std::vector<Link> links;
};

// The anchor a heading gets where the documents are read: lower case, punctuation dropped,
// blanks as hyphens.
std::string anchorOf(const std::string& heading) {
    std::string anchor;
    for (const char c : heading) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (c == ' ' || c == '-')
            anchor += '-';
        else if (c == '_')
            anchor += '_';
    }
    return anchor;
}

Document readDocument(const fs::path& file) {
    static const std::regex kPicture(R"(!\[[^\]]*\]\(pictures/([^)/]+)\.png\))");
    static const std::regex kLink(R"(\]\(([^)\s]+)\))");
    static const std::regex kHeading(R"(^#+ +(.*)$)");
    Document doc;
    std::ifstream in(file);
    std::string line;
    std::optional<ScreenQuote> open;
    for (int number = 1; std::getline(in, line); ++number) {
        if (open) {
            if (line == "```") {
                doc.quotes.push_back(*open);
                open.reset();
            } else {
                open->rows.push_back(line);
            }
            continue;
        }
        if (line == "```screen") {
            const std::string picture = doc.pictures.empty() ? "" : doc.pictures.back();
            open =
                ScreenQuote{file.filename().string() + ":" + std::to_string(number), picture, {}};
            continue;
        }
        const std::string where = file.filename().string() + ":" + std::to_string(number);
        for (std::sregex_iterator m(line.begin(), line.end(), kPicture), end; m != end; ++m)
            doc.pictures.push_back((*m)[1]);
        for (std::sregex_iterator m(line.begin(), line.end(), kLink), end; m != end; ++m)
            doc.links.push_back({where, (*m)[1]});
        if (std::smatch m; std::regex_match(line, m, kHeading)) doc.anchors.insert(anchorOf(m[1]));
    }
    if (open) doc.quotes.push_back(*open);
    return doc;
}

std::vector<fs::path> documents() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(kDocs))
        if (entry.path().extension() == ".md") found.push_back(entry.path());
    return found;
}

// The rows of the last key wait in a screen log: the screen where the key script stopped.
std::vector<std::string> finalScreen(const fs::path& log) {
    std::ifstream in(log);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("--- wait ", 0) == 0)
            rows.clear();
        else
            rows.push_back(line);
    }
    return rows;
}

// The first quoted row that is not part of a screen row below the rows matched before it; an empty
// quoted row stands for an empty screen row.
std::optional<std::string> firstUnseen(const std::vector<std::string>& quoted,
                                       const std::vector<std::string>& screen) {
    std::size_t at = 0;
    for (const std::string& q : quoted) {
        auto shows = [&q](const std::string& row) {
            return q.empty() ? row.empty() : row.find(q) != std::string::npos;
        };
        while (at < screen.size() && !shows(screen[at])) ++at;
        if (at == screen.size()) return q;
        ++at;
    }
    return std::nullopt;
}

TEST(Pictures, EachIsWhatItsKeyScriptMakesNow) {
    const fs::path remade = kRemade / "pictures";
    const ProgramResult run = remakePictures(remade);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::set<std::string> committed = stems(kPictures, ".png");
    const std::set<std::string> made = stems(remade, ".png");
    for (const std::string& name : committed) {
        if (!made.count(name)) {
            ADD_FAILURE() << "docs/pictures/" << name
                          << ".png: no key script makes it (docs/pictures/" << name
                          << ".keys, or lessons/NAME.keys for lesson-NAME)";
            continue;
        }
        const fs::path now = remade / (name + ".png");
        const std::string change = pictureDifference(kPictures / (name + ".png"), now);
        if (!change.empty())
            ADD_FAILURE() << "docs/pictures/" << name << ".png is not what its key script shows "
                          << "now (" << change << "); the program's picture is " << now.string()
                          << ". Find out what changed the screen before you run scripts/pictures.";
    }
    for (const std::string& name : made)
        EXPECT_TRUE(committed.count(name))
            << name << ".png is made by a key script but not committed: look at it in "
            << remade.string() << ", then run scripts/pictures and commit it";
}

TEST(Documents, QuoteOnlyWhatTheirPicturesShow) {
    const fs::path remade = kRemade / "screens";
    const ProgramResult run = remakePictures(remade);
    ASSERT_EQ(run.status, 0) << run.err;
    int quotes = 0;
    for (const fs::path& file : documents()) {
        for (const ScreenQuote& quote : readDocument(file).quotes) {
            ++quotes;
            ASSERT_NE(quote.picture, "") << quote.where << ": a screen quote with no picture above";
            const std::vector<std::string> screen = finalScreen(remade / (quote.picture + ".log"));
            ASSERT_EQ(screen.size(), kScreenRows)
                << quote.where << ": no screen log for picture " << quote.picture;
            if (const auto unseen = firstUnseen(quote.rows, screen))
                ADD_FAILURE() << quote.where << ": picture " << quote.picture
                              << " does not show, below the rows quoted before it, [" << *unseen
                              << "]";
        }
    }
    EXPECT_GT(quotes, 0) << "no screen quotes found in " << kDocs.string();
}

TEST(Documents, ShowEveryPictureAndOnlyPicturesThatExist) {
    const std::set<std::string> committed = stems(kPictures, ".png");
    std::set<std::string> shown;
    for (const fs::path& file : documents()) {
        for (const std::string& name : readDocument(file).pictures) {
            shown.insert(name);
            EXPECT_TRUE(committed.count(name))
                << file.filename() << " shows pictures/" << name << ".png, which does not exist";
        }
    }
    for (const std::string& name : committed)
        EXPECT_TRUE(shown.count(name)) << "docs/pictures/" << name << ".png is shown by no page";
}

TEST(Documents, LinkOnlyToFilesAndHeadingsThatExist) {
    std::vector<fs::path> files = documents();
    files.push_back(kReadme);
    for (const fs::path& file : files) {
        const Document doc = readDocument(file);
        for (const Link& link : doc.links) {
            if (link.target.rfind("http", 0) == 0) continue;
            const std::size_t hash = link.target.find('#');
            const std::string path = link.target.substr(0, hash);
            const fs::path target = path.empty() ? file : file.parent_path() / path;
            ASSERT_TRUE(fs::exists(target)) << link.where << ": no file " << link.target;
            if (hash == std::string::npos) continue;
            const std::set<std::string> anchors =
                target == file ? doc.anchors : readDocument(target).anchors;
            EXPECT_TRUE(anchors.count(link.target.substr(hash + 1)))
                << link.where << ": no heading for " << link.target;
        }
    }
}

// Where a document speaks of commands, the page shows a "page:" comment's wording in place of
// the lines up to the comment that ends them: each such comment has its end before the next.
TEST(Documents, EndEachPassageOfCommandWordingThatThePageRewords) {
    static const std::regex kStart(R"(^\s*<!-- page:)");
    static const std::regex kEnd(R"(^\s*<!-- /page -->\s*$)");
    for (const fs::path& file : documents()) {
        std::ifstream in(file);
        int open = 0;  // the line of the page wording whose passage has not ended; 0 for none
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const bool starts = std::regex_search(line, kStart);
            const bool ends = std::regex_match(line, kEnd);
            if ((starts && open != 0) || (ends && open == 0))
                ADD_FAILURE() << file.filename().string() << ":" << number << ": "
                              << (ends ? "an end with no page wording before it"
                                       : "page wording before the end of the one at line " +
                                             std::to_string(open));
            if (starts) open = number;
            if (ends) open = 0;
        }
        EXPECT_EQ(open, 0) << file.filename().string() << ":" << open
                           << ": page wording whose passage never ends (<!-- /page -->)";
    }
}

// The lines of the first fenced block after the heading line, or none.
std::vector<std::string> blockUnder(const fs::path& file, const std::string& heading) {
    std::ifstream in(file);
    std::vector<std::string> block;
    std::string line;
    while (std::getline(in, line) && line != heading) {
    }
    while (std::getline(in, line) && line.rfind("```", 0) != 0) {
    }
    while (std::getline(in, line) && line.rfind("```", 0) != 0) block.push_back(line);
    return block;
}

// The folders at the top of the repository, as git holds them; empty outside a git checkout.
std::set<std::string> topLevelFolders() {
    const ProgramResult run = runProgram("git", {"-C", kSource.string(), "ls-files"});
    std::set<std::string> folders;
    if (run.status != 0) return folders;
    std::istringstream files(run.out);
    for (std::string file; std::getline(files, file);)
        if (const std::size_t slash = file.find('/'); slash != std::string::npos)
            folders.insert(file.substr(0, slash + 1));
    return folders;
}

// The Layout block: a line per folder, each line naming one that exists (a line that goes on
// from the one above is indented), and every folder at the top of the repository among them.
TEST(Readme, LayoutNamesEveryTopLevelFolderAndOnlyFolders) {
    const std::vector<std::string> layout = blockUnder(kReadme, "## Layout");
    ASSERT_FALSE(layout.empty()) << "README.md has no block under its Layout heading";
    std::set<std::string> named;
    for (const std::string& line : layout) {
        if (line.empty() || line[0] == ' ') continue;
        const std::string folder = line.substr(0, line.find(' '));
        EXPECT_TRUE(folder.back() == '/' && fs::is_directory(kSource / folder))
            << "README.md's Layout names no folder in [" << line << "]";
        named.insert(folder);
    }
    const std::set<std::string> folders = topLevelFolders();
    if (folders.empty()) GTEST_SKIP() << kSource << " is not a git checkout: no folder list";
    for (const std::string& folder : folders) {
        const auto within = named.lower_bound(folder);  // src/ is named by src/model/ and so on
        EXPECT_TRUE(within != named.end() && within->rfind(folder, 0) == 0)
            << "README.md's Layout does not name " << folder;
    }
}

// The command synopsis is written out once, under its heading, and nowhere else.
TEST(Readme, GivesTheCommandSynopsisOnce) {
    const std::vector<std::string> synopsis = blockUnder(kReadme, "## Command line");
    ASSERT_FALSE(synopsis.empty()) << "README.md has no synopsis under its Command line heading";
    std::map<std::string, int> seen;
    std::ifstream in(kReadme);
    for (std::string line; std::getline(in, line);) ++seen[line];
    for (const std::string& line : synopsis)
        EXPECT_EQ(seen[line], 1) << "README.md has this line of the synopsis " << seen[line]
                                 << " times: [" << line << "]";
}

// Every benchmark program and script is named in the README's Benchmarks section.
TEST(Readme, NamesEveryBenchmark) {
    const std::string readme = readFile(kReadme);
    const std::size_t start = readme.find("\n## Benchmarks\n");
    ASSERT_NE(start, std::string::npos) << "README.md has no Benchmarks heading";
    const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
    int benchmarks = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "benchmarks")) {
        const fs::path& file = entry.path();
        const std::string extension = file.extension().string();
        std::string name;
        if (extension == ".cpp")
            name = file.stem().string();  // the program
        else if (extension == ".py" || extension == ".mjs")
            name = file.filename().string();
        else
            continue;
        ++benchmarks;
        EXPECT_NE(section.find(name), std::string::npos)
            << "README.md's Benchmarks section does not name " << name;
    }
    EXPECT_GT(benchmarks, 0);
}

// Each lesson's page shows the lesson at its stop point and quotes values from that screen.
TEST(Lessons, EachHasItsPageWithItsPictureAndQuotedValues) {
    const Document page = readDocument(kDocs / "lessons.md");
    const std::set<std::string> lessons = stems(kLessons, ".keys");
    ASSERT_FALSE(lessons.empty());
    for (const std::string& lesson : lessons) {
        const std::string picture = "lesson-" + lesson;
        int quotes = 0;
        for (const ScreenQuote& quote : page.quotes) quotes += quote.picture == picture;
        EXPECT_GT(quotes, 0) << "lessons.md quotes no values of lesson " << lesson
                             << " under its picture pictures/" << picture << ".png";
    }
}

}  // namespace
}  // namespace hydral::testing
