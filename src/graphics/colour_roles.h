#pragma once
// The colours the dialogue and the charts are drawn in, one palette number per role. Filled from
// the environment at start-up; nothing changes them afterwards.
#include <cstdint>

namespace hydral {

struct ColourRoles {
    std::int16_t background = 1;
    std::int16_t foreground = 15;
    std::int16_t prompt = 10;
    std::int16_t help = 14;
    std::int16_t warning = 12;
    std::int16_t plot1 = 10;
    std::int16_t plot2 = 11;
    std::int16_t plot3 = 12;
    std::int16_t plot4 = 13;
    std::int16_t plot5 = 14;

    // The colour of chart curve 1..5 (plot1 for any other number).
    std::int16_t plot(int curve) const {
        switch (curve) {
            case 2:
                return plot2;
            case 3:
                return plot3;
            case 4:
                return plot4;
            case 5:
                return plot5;
            default:
                return plot1;
        }
    }
};

}  // namespace hydral
