#pragma once
// The eleven standard parenteral fluids and how an order of them is written into the order fields
// of the model state (V42..V44, V113..V118): every volume adds its solutes into the whole order's
// totals, and arming spreads the order over its period. The model then gives the order iteration
// by iteration. A negative volume withdraws (a blood sample, a drain, a haemorrhage).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/model_state.h"

namespace hydral {

// One standard fluid: a short key for scripts, its name as the fluid questions show it (20
// characters) and its contents per ml, as multiples of the unit contents below.
struct StandardFluid {
    std::string_view key;
    std::string_view name;
    float sodium;
    float potassium;
    float albumin;
    float redCells;
};

// Unit contents per ml of fluid: isotonic saline carries 0.154 mmol sodium per ml, whole blood
// 0.45 ml red cells (a haematocrit of 45 %).
inline constexpr float kSodiumPerMl = 0.154f;      // mmol
inline constexpr float kPotassiumPerMl = 0.0042f;  // mmol
inline constexpr float kAlbuminPerMl = 0.041f;     // g
inline constexpr float kRedCellsPerMl = 0.45f;     // ml

// Fluid code k is entry k-1. A new fluid is a row here and a line of the fluid list the therapy
// question shows (the fluid help page); the table's length is the highest code everywhere.
inline constexpr auto kFluidTable = std::to_array<StandardFluid>({
    {"isotonic_saline", "ISOTONIC SALINE     ", 1.0f, 0.0f, 0.0f, 0.0f},
    {"half_strength_saline", "HALF-STRENGTH SALINE", 0.5f, 0.0f, 0.0f, 0.0f},
    {"hypertonic_saline", "5.5X ISOTONIC SALINE", 5.5f, 0.0f, 0.0f, 0.0f},
    {"dextrose_saline", "DEXTROSE-SALINE(2/1)", 0.33f, 0.0f, 0.0f, 0.0f},
    {"dextrose", "5% DEXTROSE (OR H2O)", 0.0f, 0.0f, 0.0f, 0.0f},
    {"travasol", "10% TRAVASOL        ", 0.5f, 15.0f, 0.0f, 0.0f},
    {"potassium_chloride", " KCL (2 MEQ PER ML) ", 0.0f, 490.0f, 0.0f, 0.0f},
    {"whole_blood", " WHOLE BLOOD        ", 0.5f, 0.55f, 0.55f, 1.0f},
    {"packed_cells", "PACKED CELLS        ", 0.05f, 0.1f, 0.1f, 2.0f},
    {"plasma", "PLASMA (FRSH OR STD)", 1.0f, 1.0f, 1.0f, 0.0f},
    {"albumin", "CONC.ALBUMIN (25G ) ", 0.1f, 0.1f, 6.0f, 0.0f},
});
inline constexpr int kFluidCount = static_cast<int>(kFluidTable.size());

// A water load is taken to be an infusion of 5 % dextrose.
inline constexpr std::int16_t kWaterLoadFluid = 5;

// The bounds of the fluid questions: a volume to give (negative: withdraw), in ml, and the period
// the whole order is spread over, in hours. One order holds at most this many fluids.
inline constexpr std::int16_t kLargestFluidVolume = 32000;
inline constexpr std::int16_t kLongestOrderPeriod = 48;
inline constexpr std::int16_t kMostFluidsInOrder = 10;

constexpr const StandardFluid& standardFluid(int code) {
    return kFluidTable[static_cast<std::size_t>(code - 1)];
}

// The code of the fluid named by its key or by its name, either in any case, blanks and hyphens
// in the text matching the key's underscores, surrounding blanks ignored: "whole blood",
// "WHOLE_BLOOD" and " WHOLE BLOOD " all name fluid 8. Empty when no fluid has that name.
std::optional<int> findFluid(std::string_view text);

// Every new order starts from nothing, so orders never add up: clears V42..V44, V114, V115, V117
// and V118.
void cancelOrder(ModelState& state);

// Adds `ml` of fluid `code` (negative: withdrawn) into the order's volume V117 and its sodium
// V42, potassium V43, albumin V44 and red cells V118.
void addToOrder(ModelState& state, int code, float ml);

// Spreads the order over its period V113: the rate V114 (ml/h) and the volume still to give V115.
// A period of 0 gives the whole order in the next iteration: the rate is only a flag then.
void armOrder(ModelState& state);

// A new order's period, V113, then armed over it.
void armOrderOver(ModelState& state, float periodHours);

}  // namespace hydral
