#pragma once
// The one- or two-letter names of the variable kinds, as tables of the catalogue print them.
#include <string_view>

#include "model/variable_catalogue.h"

namespace hydral {

constexpr std::string_view kindLetter(VariableKind kind) {
    switch (kind) {
        case VariableKind::Factor:
            return "F";
        case VariableKind::ClampedFactor:
            return "F*";
        case VariableKind::FactorState:
            return "FS";
        case VariableKind::State:
            return "S";
        case VariableKind::Derived:
            return "D";
        case VariableKind::DailyTotal:
            return "T";
        case VariableKind::ParenteralOrder:
            return "P";
        case VariableKind::Setting:
            return "C";
        case VariableKind::FixedParameter:
            return "K";
        case VariableKind::Spare:
            return "X";
    }
    return "?";
}

}  // namespace hydral
