// Converts VGA console fonts (PSF1, gzip-compressed, with a Unicode table) into a C++ source file
// holding the kit's built-in glyphs, indexed by byte code.
//
// Usage: psf_to_cpp OUTPUT.cpp NAME=FONT.psf.gz [NAME=FONT.psf.gz ...]
// Each NAME becomes `const std::uint8_t hydral::generated::NAME[256 * height]`.
//
// PSF1: bytes 0x36 0x04, a mode byte (bit 0: 512 glyphs, bit 1: Unicode table follows), the glyph
// height in bytes (each row one byte, 8 pixels wide), then the glyphs, then for every glyph its
// Unicode code points as 16-bit little-endian numbers, 0xFFFE starting combining sequences
// (ignored) and 0xFFFF ending the glyph's list. The glyph order is the font's own, not ASCII, so
// each byte code is looked up through that table: 32..126 as ASCII, 160..255 as Latin-1; a code
// the font lacks takes the glyph of '?', and code 0 stays blank.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr unsigned kPsf1Magic0 = 0x36;
constexpr unsigned kPsf1Magic1 = 0x04;
constexpr unsigned kMode512 = 0x01;
constexpr unsigned kModeHasTable = 0x02;
constexpr unsigned kTableSequence = 0xFFFE;
constexpr unsigned kTableEnd = 0xFFFF;
constexpr int kCodes = 256;

struct Psf {
    int height = 0;
    std::vector<std::uint8_t> glyphs;     // glyphCount * height
    std::map<unsigned, int> glyphOfCode;  // Unicode code point -> glyph index
};

bool gunzip(const std::string& path, std::vector<std::uint8_t>& out) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::uint8_t chunk[4096];
    int got = 0;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + got);
    const bool ok = got == 0;
    gzclose(file);
    return ok;
}

bool parsePsf1(const std::vector<std::uint8_t>& data, Psf& psf) {
    if (data.size() < 4 || data[0] != kPsf1Magic0 || data[1] != kPsf1Magic1) return false;
    const unsigned mode = data[2];
    psf.height = data[3];
    const std::size_t count = (mode & kMode512) ? 512 : 256;
    const std::size_t glyphBytes = count * static_cast<std::size_t>(psf.height);
    if (psf.height == 0 || data.size() < 4 + glyphBytes) return false;
    psf.glyphs.assign(data.begin() + 4, data.begin() + 4 + static_cast<long>(glyphBytes));
    if (!(mode & kModeHasTable)) return false;  // without it the glyph order is unknown
    std::size_t at = 4 + glyphBytes;
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        bool inSequence = false;
        for (;;) {
            if (at + 2 > data.size()) return false;
            const unsigned code = data[at] | (static_cast<unsigned>(data[at + 1]) << 8);
            at += 2;
            if (code == kTableEnd) break;
            if (code == kTableSequence) inSequence = true;
            if (!inSequence && !psf.glyphOfCode.count(code))
                psf.glyphOfCode[code] = static_cast<int>(glyph);
        }
    }
    return true;
}

// The code point a byte code of the program's text stands for; 0 for none.
unsigned codePointOf(int byte) {
    if (byte >= 32 && byte <= 126) return static_cast<unsigned>(byte);
    if (byte >= 160) return static_cast<unsigned>(byte);
    return 0;
}

void writeArray(std::ostream& out, const std::string& name, const Psf& psf) {
    const auto questionMark = psf.glyphOfCode.find('?');
    out << "extern const std::uint8_t " << name << "[256 * " << psf.height << "];\n";
    out << "const std::uint8_t " << name << "[256 * " << psf.height << "] = {\n";
    for (int byte = 0; byte < kCodes; ++byte) {
        int glyph = -1;
        if (byte != 0) {
            const auto found = psf.glyphOfCode.find(codePointOf(byte));
            if (codePointOf(byte) != 0 && found != psf.glyphOfCode.end())
                glyph = found->second;
            else if (questionMark != psf.glyphOfCode.end())
                glyph = questionMark->second;
        }
        out << "   ";
        for (int row = 0; row < psf.height; ++row) {
            const unsigned bits =
                glyph < 0 ? 0u : psf.glyphs[static_cast<std::size_t>(glyph * psf.height + row)];
            char text[8];
            std::snprintf(text, sizeof text, " 0x%02X,", bits);
            out << text;
        }
        out << "  // " << byte << "\n";
    }
    out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: psf_to_cpp OUTPUT.cpp NAME=FONT.psf.gz ...\n";
        return 2;
    }
    std::ofstream out(argv[1]);
    if (!out) {
        std::cerr << "psf_to_cpp: cannot write " << argv[1] << "\n";
        return 1;
    }
    out << "// Generated at build time by tools/psf_to_cpp.cpp from the VGA console fonts.\n"
           "// Do not edit.\n#include <cstdint>\n\nnamespace hydral::generated {\n\n";
    for (int k = 2; k < argc; ++k) {
        const std::string arg = argv[k];
        const auto equals = arg.find('=');
        if (equals == std::string::npos) {
            std::cerr << "psf_to_cpp: expected NAME=FILE, got " << arg << "\n";
            return 2;
        }
        const std::string path = arg.substr(equals + 1);
        std::vector<std::uint8_t> data;
        Psf psf;
        if (!gunzip(path, data) || !parsePsf1(data, psf)) {
            std::cerr << "psf_to_cpp: " << path << " is not a readable PSF1 font with a table\n";
            return 1;
        }
        writeArray(out, arg.substr(0, equals), psf);
    }
    out << "}  // namespace hydral::generated\n";
    out.close();
    return out ? 0 : 1;
}
