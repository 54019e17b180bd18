// Converts a Hershey font in the .jhf text form into the kit's stroked font file.
//
// Usage: hershey_to_fnt INPUT.jhf OUTPUT.FNT
// The first 95 glyphs of the .jhf file are taken as the characters 32 (blank) .. 126 ('~').
//
// .jhf: one glyph per record: columns 1-5 the Hershey number, 6-8 the number of coordinate pairs
// (the first pair included), then the pairs, each coordinate a letter whose distance from 'R' is
// the value (y grows downward). The first pair is the left and right edge; " R" lifts the pen.
// A record longer than a line continues on the next lines.
//
// Output format (also written down in src/graphics/stroke_font.h), all
// multi-byte numbers little-endian:
//   "HYFN", version 1, first code, glyph count N, cell width, then cell top, baseline and cell
//   bottom (signed bytes),
//   N 16-bit offsets of the glyph records from the start of the file; each glyph record: left and
//   right edge (signed bytes), 16-bit length of its stroke commands, then the commands:
//   0x80 x y = lift the pen and move to (x, y); 0x00 x y = draw to (x, y); any other byte = draw
//   by (high nibble - 8, low nibble - 8), both nibbles 1..15.
// The whole file must fit in the 9000 bytes the program reserves for it; the tool fails otherwise.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 95;
// The character cell that setTextSize scales: 28 units across (a little wider than the average
// advance) and 40 down, from 9 units above the capitals (which run from -12 to the baseline at 9)
// to 3 below the deepest descender (16). Its middle, -1, is close to the middle of the capitals,
// so middle-aligned titles sit centred on their line.
constexpr int kCellWidth = 28;
constexpr int kCellTop = -21;
constexpr int kBaseline = 9;
constexpr int kCellBottom = 19;
constexpr std::size_t kMaxFileSize = 9000;
constexpr int kPenUp = ' ' - 'R';
constexpr std::uint8_t kMove = 0x80;
constexpr std::uint8_t kDrawTo = 0x00;

struct Vertex {
    int x;
    int y;
};

struct Glyph {
    int left = 0;
    int right = 0;
    std::vector<std::vector<Vertex>> strokes;
};

bool readRecords(std::istream& in, std::vector<std::string>& records) {
    std::string line;
    std::string record;
    std::size_t wanted = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (record.empty()) {
            if (line.empty()) continue;
            if (line.size() < 8) return false;
            wanted = 8 + 2 * static_cast<std::size_t>(std::atoi(line.substr(5, 3).c_str()));
        }
        record += line;
        if (record.size() >= wanted) {
            record.resize(wanted);
            records.push_back(record);
            record.clear();
        }
    }
    return record.empty();
}

bool parseGlyph(const std::string& record, Glyph& glyph) {
    if (record.size() < 10) return false;
    glyph.left = record[8] - 'R';
    glyph.right = record[9] - 'R';
    std::vector<Vertex> stroke;
    for (std::size_t i = 10; i + 1 < record.size(); i += 2) {
        const int x = record[i] - 'R';
        const int y = record[i + 1] - 'R';
        if (x == kPenUp) {
            if (!stroke.empty()) glyph.strokes.push_back(stroke);
            stroke.clear();
            continue;
        }
        if (x < -127 || x > 127 || y < -127 || y > 127) return false;
        stroke.push_back({x, y});
    }
    if (!stroke.empty()) glyph.strokes.push_back(stroke);
    return glyph.right >= glyph.left;
}

std::uint8_t byteOf(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

bool isSmallStep(int d) {
    return d >= -7 && d <= 7;
}

std::vector<std::uint8_t> encodeStrokes(const Glyph& glyph) {
    std::vector<std::uint8_t> out;
    for (const auto& stroke : glyph.strokes) {
        out.insert(out.end(), {kMove, byteOf(stroke[0].x), byteOf(stroke[0].y)});
        for (std::size_t k = 1; k < stroke.size(); ++k) {
            const int dx = stroke[k].x - stroke[k - 1].x;
            const int dy = stroke[k].y - stroke[k - 1].y;
            if (isSmallStep(dx) && isSmallStep(dy))
                out.push_back(static_cast<std::uint8_t>(((dx + 8) << 4) | (dy + 8)));
            else
                out.insert(out.end(), {kDrawTo, byteOf(stroke[k].x), byteOf(stroke[k].y)});
        }
    }
    return out;
}

void putU16(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::vector<std::uint8_t> encodeFont(const std::vector<Glyph>& glyphs) {
    std::vector<std::uint8_t> out = {'H',
                                     'Y',
                                     'F',
                                     'N',
                                     1,
                                     static_cast<std::uint8_t>(kFirstCode),
                                     static_cast<std::uint8_t>(glyphs.size()),
                                     static_cast<std::uint8_t>(kCellWidth),
                                     byteOf(kCellTop),
                                     byteOf(kBaseline),
                                     byteOf(kCellBottom)};
    const std::size_t table = out.size();
    out.resize(table + 2 * glyphs.size());
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        putU16(out, table + 2 * k, out.size());
        const auto strokes = encodeStrokes(glyphs[k]);
        out.insert(out.end(), {byteOf(glyphs[k].left), byteOf(glyphs[k].right), 0, 0});
        putU16(out, out.size() - 2, strokes.size());
        out.insert(out.end(), strokes.begin(), strokes.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hershey_to_fnt INPUT.jhf OUTPUT.FNT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::vector<std::string> records;
    if (!in || !readRecords(in, records) || records.size() < kGlyphCount) {
        std::cerr << "hershey_to_fnt: " << argv[1] << " is not a Hershey font of 95 glyphs\n";
        return 1;
    }
    std::vector<Glyph> glyphs(kGlyphCount);
    for (int k = 0; k < kGlyphCount; ++k) {
        if (!parseGlyph(records[static_cast<std::size_t>(k)],
                        glyphs[static_cast<std::size_t>(k)])) {
            std::cerr << "hershey_to_fnt: glyph " << k + kFirstCode << " is malformed\n";
            return 1;
        }
    }
    const auto bytes = encodeFont(glyphs);
    if (bytes.size() > kMaxFileSize) {
        std::cerr << "hershey_to_fnt: the font takes " << bytes.size() << " bytes, more than "
                  << kMaxFileSize << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "hershey_to_fnt: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
