// A simulation as bytes: every record the model reads, field by field in little-endian order, so
// the bytes are the same on every machine and a loaded simulation runs on exactly as the saved one
// would have. Nothing but the fields the records hold: no padding, no pointers. A checksum over
// all of them closes the bytes, and loading judges every value before anything is built from it:
// a damaged file must never become a patient that runs on with numbers no run can reach.
#include "model/simulation_bytes.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/hourly_tables.h"
#include "model/limits.h"
#include "model/reference_tables.h"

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

constexpr std::array<std::uint8_t, 4> kMagic{'H', 'Y', 'D', 'S'};
// Format 1 had no checksum: the same fields, judged alike, still load.
constexpr std::uint16_t kFormatWithoutChecksum = 1;
constexpr std::size_t kChecksumBytes = 4;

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
    void i16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
    void f32(float value) { u32(bitsOf(value)); }
    void flag(bool value) { u8(value ? 1 : 0); }

    template <std::size_t N>
    void floats(const std::array<float, N>& values) {
        for (const float v : values) f32(v);
    }

  private:
    std::vector<std::uint8_t>& out_;
};

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool good() const { return good_; }
    bool atEnd() const { return next_ == bytes_.size(); }
    // Save writes a flag as 0 or 1; any other byte was never written by it.
    bool flagsGood() const { return flagsGood_; }

    std::uint8_t u8() {
        if (next_ >= bytes_.size()) {
            good_ = false;
            return 0;
        }
        return bytes_[next_++];
    }
    std::uint16_t u16() {
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | (u8() << 8));
    }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | (std::uint32_t{u16()} << 16);
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    float f32() { return floatOf(u32()); }
    bool flag() {
        const std::uint8_t value = u8();
        flagsGood_ = flagsGood_ && value <= 1;
        return value == 1;
    }

    template <std::size_t N>
    void floats(std::array<float, N>& values) {
        for (float& v : values) v = f32();
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
    bool good_ = true;
    bool flagsGood_ = true;
};

// The records are saved field by field (a flag as one byte): a new field must be saved too.
static_assert(sizeof(RunSettings) == 17 * sizeof(std::int16_t) + 2 * sizeof(bool));
// The size includes two bytes of padding around the flags; the saved form takes four bytes.
static_assert(sizeof(RunControl) == 6);

void writeSettings(ByteWriter& w, const RunSettings& s) {
    for (const std::int16_t word :
         {s.day, s.hour, s.minute, s.printCode, s.iterationsPerRun, s.presetHistory, s.displayMode})
        w.i16(word);
    for (const std::int16_t code : s.selectedCodes) w.i16(code);
    w.flag(s.lastSevere);
    w.flag(s.lastMild);
    w.i16(s.tableLineCount);
    w.i16(s.newDay);
}

void readSettings(ByteReader& r, RunSettings& s) {
    for (std::int16_t* word : {&s.day, &s.hour, &s.minute, &s.printCode, &s.iterationsPerRun,
                               &s.presetHistory, &s.displayMode})
        *word = r.i16();
    for (std::int16_t& code : s.selectedCodes) code = r.i16();
    s.lastSevere = r.flag();
    s.lastMild = r.flag();
    s.tableLineCount = r.i16();
    s.newDay = r.i16();
}

void writeControl(ByteWriter& w, const RunControl& c) {
    w.flag(c.textScreenActive);
    w.i16(c.messageLevel);
    w.flag(c.silentRun);
}

void readControl(ByteReader& r, RunControl& c) {
    c.textScreenActive = r.flag();
    c.messageLevel = r.i16();
    c.silentRun = r.flag();
}

// Everything a saved simulation holds, as read, before it is judged.
struct SavedRecords {
    Patient patient;
    std::int16_t status = 0;
    std::int16_t linesSinceOutput = 0;
    std::size_t causeCount = 0;
    std::array<std::uint8_t, kDeathCauseCount> causes{};
    RunSettings storedSettings;
    ModelState storedState;
};

void readBody(ByteReader& r, SavedRecords& saved) {
    Patient& p = saved.patient;
    r.floats(p.state.values);
    r.floats(p.references.diurnal.values);
    r.floats(p.references.steady.values);
    for (HourPattern& hour : p.hourly.hours) {
        hour.activity = r.f32();
        hour.intake = r.f32();
    }
    readSettings(r, p.settings);
    readControl(r, p.control);
    saved.status = r.i16();
    saved.linesSinceOutput = r.i16();
    saved.causeCount = r.u8();
    for (std::uint8_t& cause : saved.causes) cause = r.u8();
    readSettings(r, saved.storedSettings);
    r.floats(saved.storedState.values);
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

Refusal damaged(const std::string& what) {
    return {"the saved patient is damaged: " + what};
}

// Variables that only a change sets and the model merely reads (or clamps within the change
// limits): a value outside the limits, or one that is not a finite number, is one that neither a
// change nor a new subject could have made. The model's own results are not judged: a run takes
// them wherever the factors lead, and from factors within their limits that can be infinity or
// NaN (an arterial resistance factor V5 of 0 fills most of the state with NaN within the hour,
// and a patient run on after that death is judged alive). Damage to them is the checksum's to
// find.
bool setOnlyByChanges(int code) {
    switch (variableInfo(code).kind) {
        case VariableKind::Factor:
        case VariableKind::ClampedFactor:
        case VariableKind::Setting:
        case VariableKind::FixedParameter:
        case VariableKind::Spare:
            return true;
        case VariableKind::ParenteralOrder:
            // The period and the last fluid typed come from the order as given; the rest of the
            // order is what its fluids add up to and what is left of it.
            return code == kOrderPeriod || code == kLastFluidTyped;
        default:
            return false;
    }
}

// A new subject takes its values from a reference state, and some of them lie outside the change
// limits (the maximum daily oral intake V24 of 24000 ml, for one).
bool isReferenceValue(int code, float value) {
    return bitsOf(value) == bitsOf(kDiurnalReference.V(code)) ||
           bitsOf(value) == bitsOf(kSteadyReference.V(code));
}

Refusal checkState(const ModelState& state, const std::string& where) {
    for (int code = 1; code <= kVariableCount; ++code) {
        const float value = state.V(code);
        if (!setOnlyByChanges(code) || isReferenceValue(code, value)) continue;
        if (Refusal r = checkVariable(code, static_cast<double>(value)))
            return damaged(where + r.reason + ", not " + number(static_cast<double>(value)));
    }
    return {};
}

bool within(int value, int lowest, int highest) {
    return value >= lowest && value <= highest;
}

// The clock as runs leave it: from day 1, and the minute the clock's minutes give, which a
// clock-minute V95 changed below zero (the change limits allow it) keeps negative for a while.
Refusal checkClock(const RunSettings& s, const std::string& where) {
    if (within(s.day, 1, 32767) && within(s.hour, 0, 23) &&
        within(s.minute, kOtherVariableLimit.lowest, 59))
        return {};
    return damaged(where + "the clock reads day " + std::to_string(s.day) + ", hour " +
                   std::to_string(s.hour) + ", minute " + std::to_string(s.minute) +
                   " (a day from 1, an hour between 0 and 23, a minute up to 59)");
}

Refusal checkSettings(const RunSettings& s, const std::string& where) {
    if (Refusal r = checkClock(s, where)) return r;
    if (!within(s.printCode, kPrintEvery, kPrintEvery24th))
        return damaged(where + "the print code is " + std::to_string(s.printCode) +
                       ", not one of 1, 2 and 3");
    if (s.presetHistory != kNoPresetHistory && s.presetHistory != kPresetHistoryRunning)
        return damaged(where + "the preset history is " + std::to_string(s.presetHistory) +
                       ", not 0 (none) or 2 (running)");
    if (!within(s.displayMode, kGraphsAndText, kFullListing))
        return damaged(where + "the display mode is " + std::to_string(s.displayMode) +
                       ", not one of 1 to 4");
    for (const std::int16_t code : s.selectedCodes)
        if (Refusal r = checkCode(code))
            return damaged(where + "a selected variable's code is " + std::to_string(code));
    if (!within(s.newDay, -1, 1))
        return damaged(where + "the new-day mark is " + std::to_string(s.newDay) +
                       ", not -1, 0 or 1");
    return {};
}

bool samePattern(const HourlyTables& a, const HourlyTables& b) {
    for (std::size_t h = 0; h < a.hours.size(); ++h)
        if (bitsOf(a.hours[h].activity) != bitsOf(b.hours[h].activity) ||
            bitsOf(a.hours[h].intake) != bitsOf(b.hours[h].intake))
            return false;
    return true;
}

// The tables no run changes: the two reference states, and the daily pattern, which is either
// the normal one or flattened for good by a run without the rhythm.
Refusal checkTables(const Patient& p) {
    if (!(p.references.diurnal == kDiurnalReference && p.references.steady == kSteadyReference))
        return damaged("its reference states are not the model's");
    HourlyTables flat;
    flat.flatten();
    if (!samePattern(p.hourly, HourlyTables{}) && !samePattern(p.hourly, flat))
        return damaged("its daily pattern is neither the normal one nor the flat one");
    return {};
}

Refusal checkOutcome(const SavedRecords& saved) {
    const bool alive = saved.status == static_cast<std::int16_t>(PatientStatus::Alive);
    if (!alive && saved.status != static_cast<std::int16_t>(PatientStatus::Died))
        return damaged("its status is " + std::to_string(saved.status) +
                       ", neither 1 (alive) nor 2 (died)");
    if (saved.causeCount > kDeathCauseCount || (alive && saved.causeCount != 0))
        return damaged("it lists " + std::to_string(saved.causeCount) + " causes of death for " +
                       (alive ? "a living patient" : "a death"));
    for (const std::uint8_t cause : saved.causes)
        if (cause >= kDeathCauseCount)
            return damaged("a cause of death is " + std::to_string(cause) + ", not one of 0 to " +
                           std::to_string(kDeathCauseCount - 1));
    return {};
}

Refusal checkRecords(const SavedRecords& saved) {
    const Patient& p = saved.patient;
    if (Refusal r = checkState(p.state, "")) return r;
    if (Refusal r = checkSettings(p.settings, "")) return r;
    if (Refusal r = checkTables(p)) return r;
    if (Refusal r = checkOutcome(saved)) return r;
    if (Refusal r = checkState(saved.storedState, "in the stored state, ")) return r;
    return checkSettings(saved.storedSettings, "in the stored state, ");
}

std::uint32_t littleEndianWord(std::span<const std::uint8_t> four) {
    std::uint32_t word = 0;
    for (std::size_t i = 4; i-- > 0;) word = (word << 8) | four[i];
    return word;
}

// Reads and judges the bytes; `saved` holds the records when nothing is refused.
Refusal readSaved(std::span<const std::uint8_t> bytes, SavedRecords& saved) {
    ByteReader header(bytes);
    for (const std::uint8_t c : kMagic)
        if (header.u8() != c) return {"these bytes are not a saved hydral patient"};
    const std::uint16_t format = header.u16();
    if (!header.good()) return {"these bytes are not a saved hydral patient"};
    if (format != kSavedFormat && format != kFormatWithoutChecksum)
        return {"these bytes are a saved hydral patient of format " + std::to_string(format) +
                ", which this version cannot read (it reads formats 1 and 2)"};

    std::span<const std::uint8_t> sealed = bytes;
    if (format == kSavedFormat) {
        if (bytes.size() < kMagic.size() + 2 + kChecksumBytes)
            return damaged("its bytes end early");
        sealed = bytes.first(bytes.size() - kChecksumBytes);
        if (savedBytesChecksum(sealed) != littleEndianWord(bytes.last(kChecksumBytes)))
            return damaged("its checksum does not match its bytes");
    }
    ByteReader r(sealed.subspan(kMagic.size() + 2));
    readBody(r, saved);
    if (!r.good()) return damaged("its bytes end early");
    if (!r.atEnd()) return damaged("it has bytes after its end");
    if (!r.flagsGood()) return damaged("a yes-or-no field holds neither 0 nor 1");
    return checkRecords(saved);
}

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

}  // namespace

std::uint32_t savedBytesChecksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) crc = kCrcTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> Simulation::save() const {
    std::vector<std::uint8_t> bytes;
    ByteWriter w(bytes);
    for (const std::uint8_t c : kMagic) w.u8(c);
    w.u16(kSavedFormat);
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
    w.u32(savedBytesChecksum(bytes));
    return bytes;
}

std::optional<Simulation> Simulation::load(std::span<const std::uint8_t> bytes) {
    SavedRecords saved;
    if (readSaved(bytes, saved)) return std::nullopt;
    Simulation s;
    s.patient_ = saved.patient;
    s.status_ = static_cast<PatientStatus>(saved.status);
    s.linesSinceOutput_ = saved.linesSinceOutput;
    s.findings_.count = saved.causeCount;
    for (std::size_t i = 0; i < kDeathCauseCount; ++i)
        s.findings_.causes[i] = static_cast<DeathCause>(saved.causes[i]);
    s.stored_ = {saved.storedSettings, saved.storedState};
    return s;
}

Refusal checkSavedSimulation(std::span<const std::uint8_t> bytes) {
    SavedRecords saved;
    return readSaved(bytes, saved);
}

LoadedSimulation loadSimulation(std::span<const std::uint8_t> bytes) {
    if (Refusal r = checkSavedSimulation(bytes)) return {std::nullopt, r};
    return {Simulation::load(bytes), {}};
}

}  // namespace hydral
