// View transforms, zoom, pan and read-out.
#include "view/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace avz {

namespace {
constexpr double kPi = 3.14159265358979323846;
// 400 divided by 12.5 is 32 steps, and magnification runs from 1 to 9 in steps of 0.25, which is
// also 32 steps, so starting from a reset all of these limits are reached at the same zoom.
constexpr double kMaxRate = 400.0;
constexpr double kRateStep = 12.5;
constexpr double kMagStep = 0.25;
constexpr double kMinMag = 1.0;
constexpr double kMaxMag = 9.0;

// Truncation goes toward zero, so -2.7 gives -2, not -3.
std::int32_t trunc32(double v) { return static_cast<std::int32_t>(std::trunc(v)); }
}  // namespace

int panUpperLimit(int zoom) {
    const int i = std::clamp(zoom, 0, 35);
    // The limit rises by 125 for each zoom step: zoom 0 gives -5400 and zoom 30 gives -1650. From
    // 31 up it jumps to -1400.
    return i <= 30 ? -5400 + 125 * i : -1400;
}

int panLowerLimit(int zoom) {
    const int i = std::clamp(zoom, 0, 35);
    // The limit falls by 125 for each zoom step, from -5400 at zoom 0 to -9400 at zoom 32, and
    // stays there for larger zooms.
    return i <= 32 ? -5400 - 125 * i : -9400;
}

ViewGeometry::ViewGeometry() { reset(); }

Point ViewGeometry::mmToView(double xMm, double yMm, double dx, double dy) const {
    const Point o = origin();
    // At magnification 1, a millimetre is 0.05 pixels, so 1000 mm lies 50 pixels from the origin.
    // The sign of y is flipped because screen y grows downward, and the offsets are added before
    // truncation.
    return Point{trunc32(o.x + xMm * magX * 0.05 + dx), trunc32(o.y - yMm * magY * 0.05 + dy)};
}

Point ViewGeometry::viewToMm(int px, int py) const {
    const Point o = origin();
    // This is the inverse of mmToView: a pixel is 20 mm divided by the magnification, so 50 pixels
    // right of the origin at magnification 1 reads as 1000 mm.
    return Point{trunc32((px - o.x) * 20 / magX), trunc32((o.y - py) * 20 / magY)};
}

Point ViewGeometry::handleToMm(int left, int top) const {
    const Point o = origin();
    // Converts the handle's centre, five pixels in from its corner, not its corner. The y value is
    // negated after truncation.
    return Point{trunc32((left + 5 - o.x) * 20 / magX), -trunc32((top + 5 - o.y) * 20 / magY)};
}

// The centre of a partition handle is three pixels below its top.
std::int32_t ViewGeometry::partitionToMm(int top) const { return -trunc32((top + 3 - origin().y) * 20 / magY); }

// This is the inverse of partitionToMm: it places the handle so that its centre row lies at the
// distance dMm.
int ViewGeometry::partitionHandleTop(std::int32_t dMm) const { return trunc32(origin().y - dMm * magY * 0.05 - 3); }

Point ViewGeometry::scanPoint(double thetaDeg, double dMm) const {
    const Point o = origin();
    const double t = thetaDeg * kPi / 180.0;
    // Because the angle goes through sin for x and cos for y, and y is added, 0 degrees points
    // straight down from the origin and 90 degrees points to the right.
    return Point{o.x + trunc32(std::sin(t) * dMm * magX * 0.05), o.y + trunc32(std::cos(t) * dMm * magY * 0.05)};
}

bool ViewGeometry::zoomIn(const ZoomGuards& guards) {
    if (guards.any()) return false;
    // The four values move together in steps; values restored from a damaged store may disagree or lie between
    // steps, and no step may take one of them out of its range (a magnification of 0 would divide the read-out
    // by zero).
    if (mRate + kRateStep > kMaxRate || zoom >= kMaxZoom || magX + kMagStep > kMaxMag ||
        magY + kMagStep > kMaxMag) {
        // Reaching the limit ends Up mode, so later clicks stop zooming until the button is
        // pressed again.
        if (zoomMode == ZoomMode::Up) zoomMode = ZoomMode::Off;
        return false;
    }
    mRate += kRateStep;
    zoom += 1;
    magX += kMagStep;
    magY += kMagStep;
    return true;
}

bool ViewGeometry::zoomOut(const ZoomGuards& guards) {
    if (guards.any()) return false;
    if (mRate - kRateStep < 0 || zoom <= 0 || magX - kMagStep < kMinMag || magY - kMagStep < kMinMag) {
        if (zoomMode == ZoomMode::Down) zoomMode = ZoomMode::Off;
        return false;
    }
    mRate -= kRateStep;
    zoom -= 1;
    magX -= kMagStep;
    magY -= kMagStep;
    // At a lower zoom the pan limits lie closer together, so the canvas is pulled back inside them
    // after each step out.
    clampAfterZoomOut();
    return true;
}

void ViewGeometry::clampAfterZoomOut() {
    // The canvas is clamped straight to the limits here, with none of the margin that bringInside
    // allows.
    const int up = panUpperLimit(zoom), low = panLowerLimit(zoom);
    int left = canvasLeft, top = canvasTop;
    if (left >= up) left = up;
    if (left <= low) left = low;
    if (top >= up) top = up;
    if (top <= low) top = low;
    // Only the canvas moves here; the handles are placed again from the area afterwards.
    canvasLeft = left;
    canvasTop = top;
}

// Pressing the active button again turns zooming off; pressing the other button switches to that
// direction.
void ViewGeometry::pressZoomUp() { zoomMode = zoomMode == ZoomMode::Up ? ZoomMode::Off : ZoomMode::Up; }

void ViewGeometry::pressZoomDown() { zoomMode = zoomMode == ZoomMode::Down ? ZoomMode::Off : ZoomMode::Down; }

int ViewGeometry::clickZoom(const ZoomGuards& guards) {
    int steps = 0;
    // A click tries four steps. Once a step fails and the mode turns Off, the remaining passes do
    // nothing; from zoom 30 in Up mode, for example, it returns 2.
    for (int i = 0; i < 4; ++i) {
        if (zoomMode == ZoomMode::Up) steps += zoomIn(guards) ? 1 : 0;
        else if (zoomMode == ZoomMode::Down) steps += zoomOut(guards) ? 1 : 0;
    }
    return steps;
}

// The canvas and all handles move by the same amount, so the handles stay over the same points of
// the area.
void ViewGeometry::moveAll(int dx, int dy) {
    canvasLeft += dx;
    canvasTop += dy;
    for (auto& h : handles) {
        h.left += dx;
        h.top += dy;
    }
}

void ViewGeometry::bringInside() {
    const int up = panUpperLimit(zoom), low = panLowerLimit(zoom);
    int dx = 0, dy = 0;
    // The canvas may go past the limits by a margin that differs on each side: at zoom 0, its left
    // edge is kept between -5505 and -5300.
    if (canvasLeft >= up + 100) dx = (up + 100) - canvasLeft;
    else if (canvasLeft <= low - 105) dx = (low - 105) - canvasLeft;
    if (canvasTop >= up + 130) dy = (up + 130) - canvasTop;
    else if (canvasTop <= low - 425) dy = (low - 425) - canvasTop;
    if (dx != 0 || dy != 0) moveAll(dx, dy);
}

void ViewGeometry::beginPan(int x, int y) {
    m_panning = true;
    m_lastX = x;
    m_lastY = y;
}

Point ViewGeometry::panMove(int x, int y) {
    if (!m_panning) return Point{};
    // Each move event shifts the view by at most 50 pixels in each direction, and a shift is
    // dropped when the canvas is already at the edge it would move past.
    int dx = std::clamp(x - m_lastX, -50, 50);
    int dy = std::clamp(y - m_lastY, -50, 50);
    const int up = panUpperLimit(zoom), low = panLowerLimit(zoom);
    if ((canvasLeft >= up + 100 && dx > 0) || (canvasLeft <= low - 105 && dx < 0)) dx = 0;
    if ((canvasTop >= up + 130 && dy > 0) || (canvasTop <= low - 425 && dy < 0)) dy = 0;
    const int beforeLeft = canvasLeft, beforeTop = canvasTop;
    // A canvas that a zoom left beyond the margins is brought back first, and the returned shift
    // counts both that correction and the pan.
    bringInside();
    moveAll(dx, dy);
    m_lastX = x;
    m_lastY = y;
    return Point{canvasLeft - beforeLeft, canvasTop - beforeTop};
}

void ViewGeometry::endMouse() {
    m_panning = false;
    m_dragZooming = false;
    bringInside();
}

void ViewGeometry::beginDragZoom(int x, int y) {
    m_dragZooming = true;
    m_lastX = x;
    m_lastY = y;
}

int ViewGeometry::dragZoomMove(int x, int y, const ZoomGuards& guards) {
    if (!m_dragZooming) return 0;
    int direction = 0;
    // Moving the pointer down zooms in and moving it up zooms out, one step per move event however
    // far it went; the x position never sets the direction.
    if (y > m_lastY) direction = zoomIn(guards) ? 1 : 0;
    else if (y < m_lastY) direction = zoomOut(guards) ? -1 : 0;
    if (y != m_lastY) {
        m_lastX = x;
        m_lastY = y;
    }
    return direction;
}

bool ViewGeometry::leaveIfOutside(int windowX, int windowY, int windowWidth, int windowHeight) {
    // The gesture ends when the pointer is under 5 pixels from a side, above row 50 or within 100
    // pixels of the bottom. Unlike endMouse, this does not call bringInside.
    if (windowX < 5 || windowX > windowWidth - 5 || windowY < 50 || windowY > windowHeight - 100) {
        m_panning = false;
        m_dragZooming = false;
        m_lastX = m_lastY = 0;
        return true;
    }
    return false;
}

void ViewGeometry::reset() {
    zoomMode = ZoomMode::Off;
    magX = magY = 1.0;
    zoom = 0;
    mRate = 0.0;
    canvasLeft = canvasTop = kCanvasHome;
    // The first seven handles all start on one shared rectangle, and the last two on another.
    for (int i = 0; i < 7; ++i) handles[static_cast<std::size_t>(i)] = HandleRect{495, 495, 10, 9};
    for (int i = 7; i < 9; ++i) handles[static_cast<std::size_t>(i)] = HandleRect{480, 497, 40, 6};
}

std::string ViewGeometry::readOut(int px, int py, const SensorModel& model) const {
    Point mm = viewToMm(px, py);
    if (mm.x == 0) mm.x = 1;
    double a = std::atan2(static_cast<double>(mm.y), static_cast<double>(mm.x)) * 180.0 / kPi;
    // This moves the angle range from (-180, 180] to (-90, 270], so -135 becomes 225.
    if (a < -90) a += 360;
    std::string text = "Coordinate: [x: " + std::to_string(mm.x) + "  " + "y: " + std::to_string(mm.y) + "]  ";
    const int range = model.scanAngle;
    const int steps = model.stepCount;
    if (range <= 0 || steps <= 0) return text;
    // With a 270 degree range and 540 steps, (360 - 270) / 2 is 45 and each step is 0.5 degrees,
    // so s = (a + 45) * 2: a point straight to the right (a = 0) reads step 90. The halving is
    // integer division.
    double s = (a - (360 - range) / 2 + 90) / (static_cast<double>(range) / steps);
    int upper = steps;
    if (model.name == "LDM" || model.name == "KVR-17HC-D") {
        // For these two models, both the step and its upper bound are shifted by 44.
        s += 44;
        upper += 44;
    }
    const auto step = static_cast<long>(std::trunc(s));
    // The step is shown only when it falls between 0 and the upper bound.
    if (step >= 0 && step <= upper) text += "Step:  " + std::to_string(step);
    return text;
}

}  // namespace avz
