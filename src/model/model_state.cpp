#include "model/model_state.h"

namespace hydral {

namespace {

constexpr std::array<VariableKind, kVariableCount> kVariableKinds{
    VariableKind::Factor,           // V1
    VariableKind::Factor,           // V2
    VariableKind::Factor,           // V3
    VariableKind::Factor,           // V4
    VariableKind::Factor,           // V5
    VariableKind::Factor,           // V6
    VariableKind::Factor,           // V7
    VariableKind::ClampedFactor,    // V8
    VariableKind::Factor,           // V9
    VariableKind::Factor,           // V10
    VariableKind::Factor,           // V11
    VariableKind::ClampedFactor,    // V12
    VariableKind::ClampedFactor,    // V13
    VariableKind::Factor,           // V14
    VariableKind::FactorState,      // V15
    VariableKind::FactorState,      // V16
    VariableKind::FactorState,      // V17
    VariableKind::FactorState,      // V18
    VariableKind::FactorState,      // V19
    VariableKind::FactorState,      // V20
    VariableKind::FactorState,      // V21
    VariableKind::Factor,           // V22
    VariableKind::FactorState,      // V23
    VariableKind::Factor,           // V24
    VariableKind::Factor,           // V25
    VariableKind::State,            // V26
    VariableKind::Derived,          // V27
    VariableKind::Derived,          // V28
    VariableKind::Derived,          // V29
    VariableKind::Derived,          // V30
    VariableKind::State,            // V31
    VariableKind::Derived,          // V32
    VariableKind::Derived,          // V33
    VariableKind::Derived,          // V34
    VariableKind::Derived,          // V35
    VariableKind::Derived,          // V36
    VariableKind::Derived,          // V37
    VariableKind::Derived,          // V38
    VariableKind::Derived,          // V39
    VariableKind::Derived,          // V40
    VariableKind::Derived,          // V41
    VariableKind::ParenteralOrder,  // V42
    VariableKind::ParenteralOrder,  // V43
    VariableKind::ParenteralOrder,  // V44
    VariableKind::Derived,          // V45
    VariableKind::Derived,          // V46
    VariableKind::Derived,          // V47
    VariableKind::Derived,          // V48
    VariableKind::Derived,          // V49
    VariableKind::Derived,          // V50
    VariableKind::Derived,          // V51
    VariableKind::Derived,          // V52
    VariableKind::Derived,          // V53
    VariableKind::Derived,          // V54
    VariableKind::Derived,          // V55
    VariableKind::Derived,          // V56
    VariableKind::Derived,          // V57
    VariableKind::Derived,          // V58
    VariableKind::Derived,          // V59
    VariableKind::Derived,          // V60
    VariableKind::Derived,          // V61
    VariableKind::Derived,          // V62
    VariableKind::Derived,          // V63
    VariableKind::Derived,          // V64
    VariableKind::Derived,          // V65
    VariableKind::State,            // V66
    VariableKind::Derived,          // V67
    VariableKind::Derived,          // V68
    VariableKind::Derived,          // V69
    VariableKind::DailyTotal,       // V70
    VariableKind::DailyTotal,       // V71
    VariableKind::DailyTotal,       // V72
    VariableKind::DailyTotal,       // V73
    VariableKind::DailyTotal,       // V74
    VariableKind::DailyTotal,       // V75
    VariableKind::DailyTotal,       // V76
    VariableKind::DailyTotal,       // V77
    VariableKind::DailyTotal,       // V78
    VariableKind::Derived,          // V79
    VariableKind::Derived,          // V80
    VariableKind::Setting,          // V81
    VariableKind::Spare,            // V82
    VariableKind::Derived,          // V83
    VariableKind::Derived,          // V84
    VariableKind::FixedParameter,   // V85
    VariableKind::State,            // V86
    VariableKind::Derived,          // V87
    VariableKind::Derived,          // V88
    VariableKind::State,            // V89
    VariableKind::Derived,          // V90
    VariableKind::State,            // V91
    VariableKind::Derived,          // V92
    VariableKind::Derived,          // V93
    VariableKind::Derived,          // V94
    VariableKind::Setting,          // V95
    VariableKind::State,            // V96
    VariableKind::Derived,          // V97
    VariableKind::Derived,          // V98
    VariableKind::Spare,            // V99
    VariableKind::Setting,          // V100
    VariableKind::Setting,          // V101
    VariableKind::Spare,            // V102
    VariableKind::Spare,            // V103
    VariableKind::Spare,            // V104
    VariableKind::Spare,            // V105
    VariableKind::Spare,            // V106
    VariableKind::Spare,            // V107
    VariableKind::Spare,            // V108
    VariableKind::State,            // V109
    VariableKind::Spare,            // V110
    VariableKind::Spare,            // V111
    VariableKind::FixedParameter,   // V112
    VariableKind::ParenteralOrder,  // V113
    VariableKind::ParenteralOrder,  // V114
    VariableKind::ParenteralOrder,  // V115
    VariableKind::ParenteralOrder,  // V116
    VariableKind::ParenteralOrder,  // V117
    VariableKind::ParenteralOrder,  // V118
    VariableKind::Spare,            // V119
    VariableKind::Spare,            // V120
};

}  // namespace

VariableKind variableKind(int code) {
    assert(code >= 1 && code <= kVariableCount);
    return kVariableKinds[static_cast<std::size_t>(code - 1)];
}

}  // namespace hydral
