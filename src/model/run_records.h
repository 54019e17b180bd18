#pragma once
// The two small records that steer the program between runs, and the outcome codes of a run and
// of the end-of-run dialogue. The snapshot copies RunSettings whole.
#include <array>
#include <cstdint>

namespace hydral {

enum class PatientStatus : std::int16_t { Alive = 1, Died = 2 };

enum class RunChoice : std::int16_t { Restart = 1, Continue = 2, ContinueFreshPage = 3, Stop = 4 };

// printCode values: which iterations take the display path.
inline constexpr std::int16_t kPrintEvery = 1;
inline constexpr std::int16_t kPrintEvery6th = 2;
inline constexpr std::int16_t kPrintEvery24th = 3;

// presetHistory values.
inline constexpr std::int16_t kNoPresetHistory = 0;
inline constexpr std::int16_t kPresetHistoryRunning = 2;

// displayMode values.
inline constexpr std::int16_t kGraphsAndText = 1;
inline constexpr std::int16_t kGraphsOnly = 2;
inline constexpr std::int16_t kSelectedValuesOnly = 3;
inline constexpr std::int16_t kFullListing = 4;

struct RunSettings {
    std::int16_t day = 0;                  // 1 for a new subject
    std::int16_t hour = 0;                 // 0..23
    std::int16_t minute = 0;               // 0..59
    std::int16_t printCode = kPrintEvery;  // 1 every, 2 every 6th, 3 every 24th iteration
    std::int16_t iterationsPerRun = 24;
    std::int16_t presetHistory = kNoPresetHistory;
    std::int16_t displayMode = kGraphsAndText;
    std::array<std::int16_t, 8> selectedCodes{78, 77, 48, 32, 34, 74, 71, 35};
    // Complaint memory: whether the last run ended with a severe complaint, and with a mild one.
    bool lastSevere = false;
    bool lastMild = false;
    std::int16_t tableLineCount = 0;
    // -1 from midnight until the first iteration end at or after 06:00, then 1 until the next
    // iteration has cleared the 24-hour totals, then 0.
    std::int16_t newDay = 0;

    friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

// How much the model run and the text rows show. What is typed ahead of the questions belongs to
// the dialogue, which reads the answers.
struct RunControl {
    bool textScreenActive = true;   // the text rows are drawn on the graphics screen
    std::int16_t messageLevel = 1;  // display only when not 0
    bool silentRun = false;         // while a preset subject's settling run executes: no display

    friend bool operator==(const RunControl&, const RunControl&) = default;
};

}  // namespace hydral
