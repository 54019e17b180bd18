// Which folder of src/ may include which. Each layer's library links the layers below it, and
// the build gives a library only its own and its dependencies' include roots, so an upward
// include fails to compile; this test says the same thing in one table, holds every #include line
// of src/ to it, and holds the table to the layer table of docs/architecture.md and to the DEPS of
// each folder's CMakeLists.txt, so the three cannot drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace hydral::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = HYDRAL_SOURCE_DIR;

using Layers = std::map<std::string, std::set<std::string>>;

// The layers each layer links directly. Everything else a layer may include follows from these.
const Layers kLinks{
    {"model", {}},
    {"platform", {"model"}},
    {"graphics", {"platform", "model"}},
    {"screen", {"graphics", "model"}},
    {"present", {"screen", "model"}},
    {"dialogue", {"present", "model"}},
    {"app", {"dialogue", "platform", "model"}},
};

// A layer's own folder and every layer it reaches through its links.
std::set<std::string> reachable(const Layers& links, const std::string& layer) {
    std::set<std::string> seen{layer};
    std::vector<std::string> open{layer};
    while (!open.empty()) {
        const std::string next = open.back();
        open.pop_back();
        const auto found = links.find(next);
        if (found == links.end()) continue;
        for (const std::string& lower : found->second)
            if (seen.insert(lower).second) open.push_back(lower);
    }
    return seen;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Include {
    fs::path file;
    int line;
    std::string folder;  // the first component of the quoted path; empty when it has none
};

// The quoted #include lines of one folder's sources.
std::vector<Include> quotedIncludes(const fs::path& folder) {
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]*)\")");
    std::vector<Include> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path& file = entry.path();
        if (file.extension() != ".h" && file.extension() != ".cpp") continue;
        std::istringstream lines(readFile(file));
        std::string text;
        for (int number = 1; std::getline(lines, text); ++number) {
            std::smatch match;
            if (!std::regex_search(text, match, include)) continue;
            const std::string path = match[1];
            const std::size_t slash = path.find('/');
            found.push_back(
                {file, number, slash == std::string::npos ? "" : path.substr(0, slash)});
        }
    }
    return found;
}

// The words of `text` that name a layer of the table.
std::set<std::string> layerWords(const std::string& text) {
    static const std::regex word("[a-z]+");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word);
         it != std::sregex_iterator(); ++it)
        if (kLinks.count(it->str()) != 0) found.insert(it->str());
    return found;
}

// The rows "| `hydral_LAYER` | links |" of the architecture page's layer table.
Layers documentedLinks() {
    static const std::regex row(R"(^\| `hydral_([a-z]+)` \| (.*) \|$)");
    Layers links;
    std::istringstream lines(readFile(kSource / "docs" / "architecture.md"));
    std::string text;
    while (std::getline(lines, text)) {
        std::smatch match;
        if (!std::regex_match(text, match, row)) continue;
        const std::string linkText = match[2];
        links[match[1]] = linkText == "nothing" ? std::set<std::string>{} : layerWords(linkText);
    }
    return links;
}

// The layers named in the DEPS of hydral_library in src/LAYER/CMakeLists.txt.
std::optional<std::set<std::string>> cmakeLinks(const std::string& layer) {
    static const std::regex call(R"(hydral_library\(\s*hydral_[a-z]+([^)]*)\))");
    static const std::regex deps(R"(\bDEPS((?:\s+hydral_[a-z]+)*))");
    const std::string text = readFile(kSource / "src" / layer / "CMakeLists.txt");
    std::smatch match;
    if (!std::regex_search(text, match, call)) return std::nullopt;
    const std::string arguments = match[1];
    std::smatch listed;
    if (!std::regex_search(arguments, listed, deps)) return std::set<std::string>{};
    return layerWords(std::regex_replace(listed[1].str(), std::regex("hydral_"), " "));
}

TEST(IncludeDirection, EveryIncludeOfALayerNamesItsOwnFolderOrALowerLayer) {
    for (const auto& [layer, links] : kLinks) {
        const std::set<std::string> allowed = reachable(kLinks, layer);
        const fs::path folder = kSource / "src" / layer;
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const Include& include : quotedIncludes(folder))
            EXPECT_TRUE(allowed.count(include.folder) != 0)
                << include.file.lexically_relative(kSource).string() << ":" << include.line
                << " includes from \"" << include.folder << "\", which " << layer
                << "/ may not use";
    }
}

TEST(IncludeDirection, EveryFolderOfSourcesIsALayerOfTheTable) {
    for (const auto& entry : fs::directory_iterator(kSource / "src")) {
        if (!entry.is_directory()) continue;
        EXPECT_EQ(kLinks.count(entry.path().filename().string()), 1u)
            << entry.path().filename() << " is a folder of src/ with no row in the table";
    }
}

TEST(IncludeDirection, TheTableIsTheArchitecturePagesAndTheBuilds) {
    EXPECT_EQ(documentedLinks(), kLinks) << "docs/architecture.md's layer table";
    for (const auto& [layer, links] : kLinks)
        EXPECT_EQ(cmakeLinks(layer), std::optional(links)) << "src/" << layer << "/CMakeLists.txt";
}

}  // namespace
}  // namespace hydral::testing
