/*
 * Resolves a typed fluid name to its code and builds an infusion order in the model state. An
 * order runs through cancelOrder, addToOrder once per fluid, then armOrder or armOrderOver. Arming
 * must come last, because it reads the volume summed so far.
 */
#include "model/parenteral_fluids.h"

#include <algorithm>

namespace hydral {

namespace {

// A period of 0 arms the order with this one, so the rate stays finite.
constexpr float kShortestPeriod = 0.00001f;  // hours

char folded(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    if (c == ' ' || c == '-') return '_';
    return c;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Blank or empty text leaves here, since substr would throw on a start of npos.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return folded(x) == folded(y);
           });
}

}  // namespace

std::optional<int> findFluid(std::string_view text) {
    const std::string_view wanted = trimmed(text);
    if (wanted.empty()) return std::nullopt;
    for (int code = 1; code <= kFluidCount; ++code) {
        const StandardFluid& fluid = standardFluid(code);
        // Table names are padded with blanks to 20 characters, so they need trimming too.
        if (sameName(wanted, fluid.key) || sameName(wanted, trimmed(fluid.name))) return code;
    }
    return std::nullopt;
}

// The period V113 keeps its value, so a plain armOrder afterwards reuses it.
void cancelOrder(ModelState& s) {
    for (const int code : {kOrderToGive, kOrderVolume, kOrderRedCells, kOrderSodium,
                           kOrderPotassium, kOrderAlbumin, kOrderRate})
        s.V(code) = 0.0f;
}

void addToOrder(ModelState& s, int code, float ml) {
    const StandardFluid& fluid = standardFluid(code);
    s.V(kOrderVolume) = s.V(kOrderVolume) + ml;
    // 1000 ml of half-strength saline adds 0.5 x 1000 x 0.154 = 77 mmol.
    s.V(kOrderSodium) = s.V(kOrderSodium) + fluid.sodium * ml * kSodiumPerMl;
    s.V(kOrderPotassium) = s.V(kOrderPotassium) + fluid.potassium * ml * kPotassiumPerMl;
    s.V(kOrderAlbumin) = s.V(kOrderAlbumin) + fluid.albumin * ml * kAlbuminPerMl;
    s.V(kOrderRedCells) = s.V(kOrderRedCells) + fluid.redCells * ml * kRedCellsPerMl;
}

void armOrder(ModelState& s) {
    // 500 ml over 8 hours gives 62.5 ml/h; a negative period also falls back to the shortest.
    s.V(kOrderRate) = s.V(kOrderVolume) / std::max(s.V(kOrderPeriod), kShortestPeriod);
    s.V(kOrderToGive) = s.V(kOrderVolume);
}

void armOrderOver(ModelState& s, float periodHours) {
    s.V(kOrderPeriod) = periodHours;
    armOrder(s);
}

}  // namespace hydral
