// A simulation as bytes: every record the model reads, field by field in little-endian order, so
// the bytes are the same on every machine and a loaded simulation runs on exactly as the saved one
// would have. Nothing but the fields the records hold: no padding, no pointers.
#include <array>
#include <cstring>

#include "model/scenario.h"

namespace hydral {

namespace {

// A float's bits as a word and back (std::bit_cast, which the web edition's library lacks).
std::uint32_t bitsOf(float value) {
    // Copying the bytes keeps the exact bit pattern, negative zero and NaN included, without the
    // undefined behaviour of reading a float through an integer pointer.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// save writes these four bytes and the version first, and load compares them before it reads any
// record. A changed layout needs a new version number, or older bytes could be read into the wrong
// fields.
constexpr std::array<std::uint8_t, 4> kMagic{'H', 'Y', 'D', 'S'};
constexpr std::uint16_t kFormatVersion = 1;

// Appends to a vector it only refers to, so the vector must outlive the writer. Shifts and masks,
// not memory order, fix the byte order: 1.0f has the bits 0x3f800000 and is written as 00 00 80
// 3f.
class ByteWriter {
  public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void u8(std::uint8_t value) { out_.push_back(value); }
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value & 0xffu));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value & 0xffffu));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    // Negative values pass as two's complement: a newDay of -1 is written as ff ff, and the
    // reader's i16 turns it back into -1.
    void i16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
    void f32(float value) { u32(bitsOf(value)); }

    template <std::size_t N>
    void floats(const std::array<float, N>& values) {
        for (const float v : values) f32(v);
    }

  private:
    std::vector<std::uint8_t>& out_;
};

// Reading past the end gives zero and clears good_, which nothing sets again. The caller can
// therefore read a whole layout without testing each field and ask once at the end. The bytes are
// only viewed, not copied.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool good() const { return good_; }
    bool atEnd() const { return next_ == bytes_.size(); }

    std::uint8_t u8() {
        if (next_ >= bytes_.size()) {
            good_ = false;
            return 0;
        }
        return bytes_[next_++];
    }
    std::uint16_t u16() {
        // The low byte is read in its own statement because the operands of | have no fixed order
        // of evaluation; u32 does the same with its words.
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | (std::uint32_t{u16()} << 16);
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    float f32() { return floatOf(u32()); }

    template <std::size_t N>
    void floats(std::array<float, N>& values) {
        for (float& v : values) v = f32();
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
    bool good_ = true;
};

// The records are saved field by field (a flag as one byte): a new field must be saved too.
static_assert(sizeof(RunSettings) == 17 * sizeof(std::int16_t) + 2 * sizeof(bool));
// The size includes two bytes of padding around the flags; the saved form takes four bytes.
static_assert(sizeof(RunControl) == 6);

// The order here must match readSettings exactly, since the bytes carry no field names. One record
// takes 36 bytes: 17 words and two flags.
void writeSettings(ByteWriter& w, const RunSettings& s) {
    for (const std::int16_t word :
         {s.day, s.hour, s.minute, s.printCode, s.iterationsPerRun, s.presetHistory, s.displayMode})
        w.i16(word);
    for (const std::int16_t code : s.selectedCodes) w.i16(code);
    w.u8(s.lastSevere ? 1 : 0);
    w.u8(s.lastMild ? 1 : 0);
    w.i16(s.tableLineCount);
    w.i16(s.newDay);
}

void readSettings(ByteReader& r, RunSettings& s) {
    for (std::int16_t* word : {&s.day, &s.hour, &s.minute, &s.printCode, &s.iterationsPerRun,
                               &s.presetHistory, &s.displayMode})
        *word = r.i16();
    for (std::int16_t& code : s.selectedCodes) code = r.i16();
    s.lastSevere = r.u8() != 0;
    s.lastMild = r.u8() != 0;
    s.tableLineCount = r.i16();
    s.newDay = r.i16();
}

void writeControl(ByteWriter& w, const RunControl& c) {
    w.u8(c.textScreenActive ? 1 : 0);
    w.i16(c.messageLevel);
    w.u8(c.silentRun ? 1 : 0);
}

void readControl(ByteReader& r, RunControl& c) {
    c.textScreenActive = r.u8() != 0;
    c.messageLevel = r.i16();
    c.silentRun = r.u8() != 0;
}

}  // namespace

// The order of the fields is the format, and load repeats it step by step. All entries of causes
// are written whatever the count, so the number of findings does not change the length.
std::vector<std::uint8_t> Simulation::save() const {
    std::vector<std::uint8_t> bytes;
    ByteWriter w(bytes);
    for (const std::uint8_t c : kMagic) w.u8(c);
    w.u16(kFormatVersion);
    w.floats(patient_.state.values);
    w.floats(patient_.references.diurnal.values);
    w.floats(patient_.references.steady.values);
    for (const HourPattern& hour : patient_.hourly.hours) {
        w.f32(hour.activity);
        w.f32(hour.intake);
    }
    writeSettings(w, patient_.settings);
    writeControl(w, patient_.control);
    w.i16(static_cast<std::int16_t>(status_));
    w.i16(linesSinceOutput_);
    w.u8(static_cast<std::uint8_t>(findings_.count));
    for (const DeathCause cause : findings_.causes) w.u8(static_cast<std::uint8_t>(cause));
    writeSettings(w, stored_.settings);
    w.floats(stored_.state.values);
    return bytes;
}

std::optional<Simulation> Simulation::load(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes);
    // Empty input already fails here, because the reader's zero differs from the first letter.
    for (const std::uint8_t c : kMagic)
        if (r.u8() != c) return std::nullopt;
    if (r.u16() != kFormatVersion) return std::nullopt;

    // The private default constructor builds no subject and runs no iterations; the records are
    // filled from the bytes alone. An early return discards this local object, so a caller never
    // sees a half-loaded simulation.
    Simulation s;
    r.floats(s.patient_.state.values);
    r.floats(s.patient_.references.diurnal.values);
    r.floats(s.patient_.references.steady.values);
    for (HourPattern& hour : s.patient_.hourly.hours) {
        hour.activity = r.f32();
        hour.intake = r.f32();
    }
    readSettings(r, s.patient_.settings);
    readControl(r, s.patient_.control);
    const std::int16_t status = r.i16();
    s.linesSinceOutput_ = r.i16();
    const std::size_t count = r.u8();
    // A count may equal kDeathCauseCount, but a cause must lie below it, as its values start at
    // zero. Entries beyond the count are checked too.
    bool causesKnown = count <= kDeathCauseCount;
    for (DeathCause& cause : s.findings_.causes) {
        const std::uint8_t value = r.u8();
        causesKnown = causesKnown && value < kDeathCauseCount;
        cause = static_cast<DeathCause>(value);
    }
    readSettings(r, s.stored_.settings);
    r.floats(s.stored_.state.values);

    const bool statusKnown = status == static_cast<std::int16_t>(PatientStatus::Alive) ||
                             status == static_cast<std::int16_t>(PatientStatus::Died);
    // good refuses input that is too short and atEnd input that is too long. The status stays a
    // plain integer until it is known to be one of the two enumerators.
    if (!r.good() || !r.atEnd() || !statusKnown || !causesKnown) return std::nullopt;
    s.status_ = static_cast<PatientStatus>(status);
    s.findings_.count = count;
    return s;
}

}  // namespace hydral
