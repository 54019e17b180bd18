#pragma once
// World coordinates for the charts: hours across, the charted quantity up. A world window is
// mapped onto the drawing area left by start-up (pixels 0..plotWidth across, 0..plotHeight down),
// and every drawing goes through the kit in the current pen colour and dash style.
//
// Transforms: the world value is widened to double, the formula computed in double, the result
// rounded to a 32-bit float and then truncated toward zero to a 16-bit pixel value (saturating).
// A window with xMax = xMin (or yMax = yMin) has no scale across (or up): every position and
// distance along that axis then gives pixel 0 rather than a division by zero.
#include <cstdint>
#include <span>

#include "graphics/kit.h"
#include "graphics/startup.h"

namespace hydral {

// A point in world units.
struct WorldPoint {
    float x;
    float y;
};

struct WorldWindow {
    float xMin = 0.0f;
    float xMax = 1.0f;
    float yMin = 0.0f;
    float yMax = 1.0f;
    float xRange = 1.0f;  // xMax - xMin, as a 32-bit float
    float yRange = 1.0f;
};

// What the world routines draw with: the kit, the drawing area fixed at start-up and the window.
struct World {
    Kit& kit;
    PlotArea area{};
    WorldWindow window{};
};

void setWorldWindow(World& world, float xMin, float xMax, float yMin, float yMax);

std::int16_t screenX(const World& world, float x);
std::int16_t screenY(const World& world, float y);
std::int16_t screenDX(const World& world, float d);
std::int16_t screenDY(const World& world, float d);  // a positive world distance goes up

void moveToWorld(World& world, float x, float y);
void moveByWorld(World& world, float dx, float dy);
void lineToWorld(World& world, float x, float y);
void lineByWorld(World& world, float dx, float dy);

// Lines from the pen through the points after the first (the first is where the caller has moved
// the pen). Nothing for fewer than two points.
void polylineWorld(World& world, std::span<const WorldPoint> points);

// The outline of the rectangle from the pen point to (screenX(x), screenY(y)); the pen stays.
void frameToWorld(World& world, float x, float y);
// Lines by (DX, 0), (0, DY), (-DX, 0), (0, -DY): the pen ends where it began.
void outlineBy(World& world, float dx, float dy);

// Chart line style 0..9 to the kit's dash style (0, 1 solid; 3 the dash-dot); p and q are not
// used. Any other index draws solid.
void selectLineStyle(World& world, int index, int p, int q);
int dashStyleForLineStyle(int index);

// setLabelAlign's codes, across and up.
inline constexpr int kLabelLeft = 1;
inline constexpr int kLabelCentre = 2;
inline constexpr int kLabelRight = 3;
inline constexpr int kLabelTop = 1;
inline constexpr int kLabelMiddle = 2;
inline constexpr int kLabelBottom = 3;
inline constexpr int kLabelBaseline = 4;

// Where labels stand against the pen: h kLabelLeft .. kLabelRight, v kLabelTop .. kLabelBaseline.
void setLabelAlign(World& world, int h, int v);
// n characters of text 2 world y-units above the pen point; the pen stays where it was.
void drawLabel(World& world, const char* text, int n);
// A plus sign 2 world x-units wide and 8 high, centred (dx, dy) from the pen; the pen ends at its
// centre.
void drawCrossMarker(World& world, float dx, float dy);
// Virtual coordinates off, and the drawing area erased to the background colour.
void clearGraphicsScreen(World& world);

}  // namespace hydral
