// The view's repaint: area and zones, scan, axes, grid and rays, composited with AND ("mask") and OR
// ("merge") raster operations; what stays from scan to scan is kept in pictures between repaints.
#include "view/view_renderer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "view/area_outline.h"

namespace avz {

namespace {

QColor qc(Rgb c) { return QColor(c.r, c.g, c.b); }

QPolygon polygon(const Point* pts, int n) {
    QPolygon p(n);
    for (int i = 0; i < n; ++i) p.setPoint(i, pts[i].x, pts[i].y);
    return p;
}

// Copy draws normally. Mask ANDs the source's colour bits into the pixels, so on white a colour
// shows unchanged and overlapping colours darken each other. Merge ORs them.
enum class Mix { Copy, Mask, Merge };

void setMix(QPainter& p, Mix mix) {
    switch (mix) {
        case Mix::Copy: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
        case Mix::Mask: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
        case Mix::Merge: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    }
}

void fillPolygon(QPainter& p, const QPolygon& poly, Rgb colour, Mix mix) {
    setMix(p, mix);
    p.setPen(Qt::NoPen);
    p.setBrush(qc(colour));
    // With odd-even filling, the parts a polygon encloses twice are left unfilled.
    p.drawPolygon(poly, Qt::OddEvenFill);
}

void drawLabel(QPainter& p, int x, int y, const QString& text) {
    p.drawText(QRect(x, y, 200, 40), Qt::AlignLeft | Qt::AlignTop, text);
}

std::string distanceLabel(int o) { return std::to_string(o) + "m"; }

void drawArea(QPainter& p, const AreaLayerInputs& s) {
    const SceneArea& a = s.area;
    const Point o = s.origin;
    const int w = s.width, h = s.height;
    const QPen blackPen(Qt::black, 1);

    // While a straight partition is dragged, a guide line runs across the full width through the
    // centre row of its handle.
    if (a.draggedPartition >= 0 && a.shape == PartitionShape::Straight) {
        setMix(p, Mix::Copy);
        p.setPen(blackPen);
        const int top = (a.draggedPartition == 0 ? a.output2HandleTop : a.output3HandleTop) + 3;
        p.drawLine(0, top, w, top);
    }

    std::array<Point, 7> vertices{};
    int topmost = a.vertexHandles[0].y;
    for (std::size_t i = 0; i < 7; ++i) {
        // Each vertex is the centre of its handle, five pixels in from the handle's corner, as in
        // handleToMm.
        vertices[i] = Point{a.vertexHandles[i].x + 5, a.vertexHandles[i].y + 5};
        topmost = std::min(topmost, a.vertexHandles[i].y);
    }
    const AreaOutline outline = computeAreaOutline(vertices, o);

    // Output zones: Output 2 first, then Output 3.
    for (int zone = 0; zone < 2; ++zone) {
        const int distance = zone == 0 ? a.output2 : a.output3;
        // A zone with a distance of 0 is not drawn.
        if (distance == 0) continue;
        const int handleTop = zone == 0 ? a.output2HandleTop : a.output3HandleTop;
        const Rgb colour = zone == 0 ? kOutput2Colour : kOutput3Colour;
        // A dragged zone gets a black frame, except for straight partitions, which get the guide
        // line instead.
        const bool framed = a.draggedPartition == zone && a.shape != PartitionShape::Straight;
        setMix(p, Mix::Mask);
        p.setPen(framed ? blackPen : QPen(Qt::NoPen));
        p.setBrush(qc(colour));
        switch (a.shape) {
            case PartitionShape::Straight: {
                const int y0 = handleTop + 3;
                // The Output 2 band ends where the Output 3 handle's bottom is when Output 3 is
                // set, and at the bottom of the view otherwise; Output 3 always reaches the
                // bottom.
                const int y1 = zone == 0 ? (a.output3 != 0 ? a.output3HandleTop + 6 : h) : h;
                p.drawRect(QRect(QPoint(0, y0), QPoint(w, y1)));
                break;
            }
            case PartitionShape::FanShape: {
                // The radius is the distance from the origin up to the partition's centre row,
                // held at 0 when the partition lies below the origin.
                const int r = std::max(0, o.y - (handleTop + 3));
                p.drawEllipse(QPoint(o.x, o.y), r, r);
                break;
            }
            case PartitionShape::Ratio: {
                const auto pts = ratioOutline(outline, o, handleTop, topmost);
                p.drawPolygon(polygon(pts.data(), static_cast<int>(pts.size())), Qt::OddEvenFill);
                break;
            }
        }
    }

    // Erase everything outside the outline, so the zones stay inside it.
    std::vector<Point> erase;
    // The polygon goes from the bottom to the origin, around outline points 1 to 9, back to the
    // origin and the bottom, and then around the view's border. With odd-even filling, the
    // outline's inside stays unfilled and everything else is filled.
    erase.push_back(Point{o.x, h});
    erase.push_back(o);
    for (std::size_t i = 1; i <= 9; ++i) erase.push_back(outline.points[i]);
    erase.push_back(o);
    for (const Point q : {Point{o.x, h}, Point{w, h}, Point{w, 0}, Point{0, 0}, Point{0, h}}) erase.push_back(q);
    fillPolygon(p, polygon(erase.data(), static_cast<int>(erase.size())), s.background, Mix::Merge);

    // Output 1.
    setMix(p, Mix::Mask);
    p.setPen(a.draggedVertex >= 0 ? blackPen : QPen(Qt::NoPen));
    p.setBrush(qc(kOutput1Colour));
    // The outline is drawn with its first ten points.
    p.drawPolygon(polygon(outline.points.data(), 10), Qt::OddEvenFill);

    // Nothing of the area beyond the model's maximum range.
    if (!s.rangeLimit.empty())
        fillPolygon(p, polygon(s.rangeLimit.data(), static_cast<int>(s.rangeLimit.size())), s.background,
                    Mix::Merge);

    // The pictures of all nine handles, every repaint; only the controls wait for the pointer.
    setMix(p, Mix::Copy);
    p.setPen(blackPen);
    p.setBrush(QColor(255, 255, 255));
    // With the one-pixel pen, a 9 by 8 rectangle covers 10 by 9 pixels from the handle's corner.
    for (const Point v : a.vertexHandles) p.drawRect(v.x, v.y, 9, 8);
    p.setBrush(QColor(64, 64, 64));
    // The partition handles are centred on the origin's x position.
    p.drawRect(o.x - 20, a.output2HandleTop, 39, 5);
    p.drawRect(o.x - 20, a.output3HandleTop, 39, 5);
}

// Grows a rectangle of pixels by points.
struct Bounds {
    // The bounds start inverted, so left > right means no point was added.
    int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min(), bottom = std::numeric_limits<int>::min();
    void add(const Point* pts, int n) {
        for (int i = 0; i < n; ++i) {
            left = std::min(left, pts[i].x);
            right = std::max(right, pts[i].x);
            top = std::min(top, pts[i].y);
            bottom = std::max(bottom, pts[i].y);
        }
    }
    // With a margin for the pixels a one-pixel pen or a point's neighbours set around a point.
    QRect rect() const {
        if (left > right) return QRect();
        return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-2, -2, 2, 2);
    }
};

// Draws the scan; returns a rectangle holding every pixel drawn in copy mode (empty when all was masked).
QRect drawScan(QPainter& p, const ViewScene& s) {
    // Nothing is drawn unless the outline has steps + 2 points to spare; each drawn polygon uses
    // points 0 to steps.
    if (s.scanOutline == nullptr || s.steps <= 0 || s.steps + 2 > ScanFrame::kPoints) return QRect();
    Bounds copied;
    const int n = s.steps;  // points 0..S
    const Point* pts = s.scanOutline;
    if (s.plot == PlotMode::Area) {
        if (!s.multiChannelView) {
            fillPolygon(p, polygon(pts, n + 1), s.scanColour, Mix::Mask);
        } else if (s.scan) {
            // In the multi-channel view, the distance fill is left out while the state digit is 1
            // or 2. The level and AGC polygons are each masked in when they are enabled.
            if (s.framDist && s.stateDigit != 1 && s.stateDigit != 2)
                fillPolygon(p, polygon(pts, n + 1), s.scanColour, Mix::Mask);
            if (s.framLevel) fillPolygon(p, polygon(s.scan->state1Polygon.data(), n + 1), kLevelColour, Mix::Mask);
            if (s.framAgc) fillPolygon(p, polygon(s.scan->state2Polygon.data(), n + 1), kAgcColour, Mix::Mask);
        }
    }
    // The frame outline is also drawn when all recordings are shown. The recorded frames lie
    // stride points apart and are drawn only when the stride leaves room for steps + 1 points.
    if (s.plot == PlotMode::Frame || s.showAllRecorded) {
        setMix(p, Mix::Copy);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(qc(kScanLineColour), 1));
        p.drawPolygon(polygon(pts, n + 1));
        copied.add(pts, n + 1);
        if (s.frames.points && s.frames.stride > n) {
            p.setPen(QPen(qc(kFrameColour), 1));
            for (int f = 0; f < s.frames.count; ++f) {
                const Point* frame = s.frames.points + static_cast<std::ptrdiff_t>(f) * s.frames.stride;
                p.drawPolygon(polygon(frame, n + 1));
                copied.add(frame, n + 1);
            }
        }
    } else if (s.plot == PlotMode::Lines) {
        setMix(p, Mix::Copy);
        p.setPen(QPen(qc(kScanLineColour), 1));
        for (int i = 1; i <= n; ++i) p.drawLine(s.origin.x, s.origin.y, pts[i].x, pts[i].y);
        // Every line starts at the origin, so the origin belongs in the bounds.
        copied.add(&s.origin, 1);
        copied.add(pts + 1, n);
    } else if (s.plot == PlotMode::Points) {
        setMix(p, Mix::Copy);
        p.setPen(QPen(qc(kScanLineColour), 1));
        for (int i = 1; i <= n; ++i) {
            const Point q = pts[i];
            // Each point is drawn as a plus sign of five pixels.
            const QPoint five[5] = {{q.x, q.y}, {q.x - 1, q.y}, {q.x, q.y - 1}, {q.x + 1, q.y}, {q.x, q.y + 1}};
            p.drawPoints(five, 5);
        }
        copied.add(pts + 1, n);
    }
    return copied.rect();
}

GridLayout gridLayoutOf(int width, int height, Point origin, double mRate, GridMode mode);

// Mask mode only: the picture of the axes, grid and labels ANDed over anything is the same as drawing them on
// it.
void drawAxesAndGrid(QPainter& p, const GridLayerInputs& s) {
    const Point o = s.origin;
    QFont font = s.font;
    // Fonts smaller than 10 points are set to 9 points.
    if (font.pointSize() < 10) font.setPointSize(9);
    p.setFont(font);
    p.setBackgroundMode(Qt::TransparentMode);
    const GridLayout grid = gridLayoutOf(s.width, s.height, s.origin, s.mRate, s.grid);

    setMix(p, Mix::Mask);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(o.x, 0, o.x, 10000);
    p.drawLine(0, o.y, 10000, o.y);

    p.setPen(QPen(qc(kGridColour), 1));
    p.setBrush(Qt::NoBrush);
    // Rings and lines are ANDed in the grid colour, so they darken whatever lies under them.
    for (const int r : grid.ringRadii) p.drawEllipse(QPoint(o.x, o.y), r, r);
    for (const int x : grid.verticalLines) p.drawLine(x, 0, x, 11800);
    for (const int y : grid.horizontalLines) p.drawLine(0, y, 10000, y);

    // The labels are written in the black font, not with the grid's pen.
    p.setPen(QPen(Qt::black, 1));
    for (const GridLabel& l : grid.labels) drawLabel(p, l.x, l.y, QString::fromStdString(l.text));
}

// Scan point index of a step, or -1 when the outline has no such point.
int pointOfStep(const ViewScene& s, int step) {
    // When firstStep44 is set, step 44 maps to point 1 and step 43 maps to nothing; otherwise step
    // 0 maps to point 1.
    const int index = s.firstStep44 ? step - 43 : step + 1;
    return (index >= 1 && index <= s.steps) ? index : -1;
}

bool hasRays(const ViewScene& s) {
    return s.scanOutline != nullptr && s.steps > 0 && (s.stepRays || s.waveformRay);
}

void drawRays(QPainter& p, const ViewScene& s) {
    if (!hasRays(s)) return;
    setMix(p, Mix::Copy);
    p.setPen(QPen(qc(kRayColour), 1));
    if (s.stepRays) {
        int from = s.fromStep, to = s.toStep;
        if (s.firstStep44) {
            // Ends below 43 are raised to 44. Step 43 itself stays in the range but has no point,
            // so pointOfStep skips it.
            if (from < 43) from = 44;
            if (to < 43) to = 44;
        }
        for (int n = from; n <= to; ++n) {
            const int i = pointOfStep(s, n);
            if (i >= 0) p.drawLine(s.origin.x, s.origin.y, s.scanOutline[i].x, s.scanOutline[i].y);
        }
    }
    if (s.waveformRay) {
        const int i = pointOfStep(s, s.waveformStep);
        if (i >= 0) p.drawLine(s.origin.x, s.origin.y, s.scanOutline[i].x, s.scanOutline[i].y);
    }
}

}  // namespace

// The Blue scheme takes the system's inactive caption text colour as its first colour. Any value
// not handled below falls back to the Gray colours.
SchemeColours schemeColours(ColourScheme scheme, Rgb inactiveCaptionText) {
    switch (scheme) {
        case ColourScheme::Gray: return {Rgb{255, 255, 255}, Rgb{160, 160, 164}};
        case ColourScheme::Blue: return {inactiveCaptionText, Rgb{101, 163, 228}};
        case ColourScheme::Green: return {Rgb{220, 235, 220}, Rgb{107, 173, 107}};
    }
    return {Rgb{255, 255, 255}, Rgb{160, 160, 164}};
}

namespace {

// pixels &= mask within r.
void andWith(QImage& pixels, const QImage& mask, QRect r) {
    // Both images must be 32 bits per pixel, and the mask must cover r. The rectangle is first
    // clipped to the pixels' image.
    r &= pixels.rect();
    if (r.isEmpty()) return;
    const qsizetype stride = pixels.bytesPerLine();
    const qsizetype maskStride = mask.bytesPerLine();
    uchar* rows = pixels.bits();
    const uchar* maskRows = mask.constBits();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* d = reinterpret_cast<quint32*>(rows + y * stride) + r.left();
        const auto* m = reinterpret_cast<const quint32*>(maskRows + y * maskStride) + r.left();
        for (int x = 0, n = r.width(); x < n; ++x) d[x] &= m[x];
    }
}

GridLayout gridLayoutOf(int width, int height, Point origin, double mRate, GridMode mode) {
    GridLayout g;
    const Point o = origin;
    // u is pixels per metre: 50 at mRate 0, plus 12.5 for each zoom step. This equals 50 times the
    // magnification used in ViewGeometry, so zoom 4 gives 100.
    const double u = 50 + mRate;
    auto trunc = [](double v) { return static_cast<int>(std::trunc(v)); };
    g.labels.push_back(GridLabel{" 0m", o.x, o.y});
    // Label positions of distance k in the four directions.
    auto up = [&](int k) { return GridLabel{distanceLabel(k), o.x - 6, trunc(o.y - k * u - 3)}; };
    auto left = [&](int k) { return GridLabel{distanceLabel(k), trunc(o.x - k * u - 6), o.y - 3}; };
    auto down = [&](int k) { return GridLabel{distanceLabel(k), o.x - 6, trunc(o.y + k * u - 3)}; };
    auto right = [&](int k) { return GridLabel{distanceLabel(k), trunc(o.x + k * u - 6), o.y - 3}; };
    if (mode != GridMode::Straight) {
        // Rings every 0.25 m up to 10 m, labels every metre up to 20 m.
        for (int k = 1; k <= 40; ++k) g.ringRadii.push_back(trunc(12.5 * k + 0.25 * k * mRate));
        for (int k = 1; k <= 20; ++k)
            for (const GridLabel& l : {up(k), left(k), down(k), right(k)}) g.labels.push_back(l);
    }
    if (mode != GridMode::Circular) {
        // Lines stop at the bitmap's edges.
        for (int k = 1; k <= 99 && o.x - k * u >= 0; ++k) {
            g.verticalLines.push_back(trunc(o.x - k * u));
            g.labels.push_back(left(k));
        }
        for (int k = 1; k <= 99 && o.y - k * u >= 0; ++k) {
            g.horizontalLines.push_back(trunc(o.y - k * u));
            g.labels.push_back(up(k));
        }
        for (int k = 1; k <= 99 && o.x + k * u <= width; ++k) {
            g.verticalLines.push_back(trunc(o.x + k * u));
            g.labels.push_back(right(k));
        }
        for (int k = 1; k <= 99 && o.y + k * u <= height; ++k) {
            g.horizontalLines.push_back(trunc(o.y + k * u));
            g.labels.push_back(down(k));
        }
    }
    return g;
}

}  // namespace

GridLayout gridLayout(const ViewScene& s) {
    return gridLayoutOf(s.width, s.height, s.origin, s.mRate, s.grid);
}

void takeAreaLayerInputs(const ViewScene& s, AreaLayerInputs& in) {
    in.width = s.width;
    in.height = s.height;
    in.background = s.background;
    in.origin = s.origin;
    in.areaVisible = s.area.visible;
    if (s.area.visible) {
        in.area = s.area;
        // The range limit takes steps + 8 points of the range polygon, and only when the frame
        // holds that many.
        if (s.scan && s.steps > 0 && s.steps + 8 <= ScanFrame::kPoints)
            in.rangeLimit.assign(s.scan->rangePolygon.begin(), s.scan->rangePolygon.begin() + s.steps + 8);
        else
            in.rangeLimit.clear();
    } else {
        // A hidden area is stored as default values, so changes made while it is hidden do not
        // count as changes and cause no redraw.
        in.area = SceneArea{};
        in.rangeLimit.clear();
    }
}

GridLayerInputs gridLayerInputs(const ViewScene& s, const QImage& target) {
    GridLayerInputs in;
    in.width = s.width;
    in.height = s.height;
    in.origin = s.origin;
    in.mRate = s.mRate;
    in.grid = s.grid;
    in.font = QFont();
    // The target's resolution is part of the inputs, so a change in it also rebuilds the grid
    // picture.
    in.dotsPerMeterX = target.dotsPerMeterX();
    in.dotsPerMeterY = target.dotsPerMeterY();
    return in;
}

void ViewRenderer::render(QImage& image, const ViewScene& s) {
    if (s.width <= 0 || s.height <= 0) return;
    // A picture still shown elsewhere is left to its holder rather than copied.
    if (image.width() != s.width || image.height() != s.height || image.format() != QImage::Format_RGB32 ||
        !image.isDetached())
        image = QImage(s.width, s.height, QImage::Format_RGB32);

    GridLayerInputs grid = gridLayerInputs(s, image);
    // The grid picture is rebuilt only when none exists yet or its inputs changed. A change of
    // size changes the inputs, so the picture always matches the image.
    const bool gridChanged = m_gridMask.isNull() || !(grid == m_gridInputs);
    if (gridChanged) {
        m_gridInputs = std::move(grid);
        m_gridMask = QImage(s.width, s.height, QImage::Format_RGB32);
        m_gridMask.setDotsPerMeterX(m_gridInputs.dotsPerMeterX);
        m_gridMask.setDotsPerMeterY(m_gridInputs.dotsPerMeterY);
        // White leaves every pixel unchanged under AND, so only the axes, grid and labels act on
        // the pixels.
        m_gridMask.fill(Qt::white);
        QPainter p(&m_gridMask);
        drawAxesAndGrid(p, m_gridInputs);
        ++m_gridLayerDraws;
    }
    takeAreaLayerInputs(s, m_nextAreaInputs);
    // The area picture is rebuilt when the grid changed, when none exists yet, or when its inputs
    // changed. The swap keeps the old inputs' storage for reuse on the next call.
    if (gridChanged || m_base.isNull() || !(m_nextAreaInputs == m_areaInputs)) {
        std::swap(m_areaInputs, m_nextAreaInputs);
        if (m_base.size() != image.size()) m_base = QImage(s.width, s.height, QImage::Format_RGB32);
        m_base.fill(qc(s.background));
        if (m_areaInputs.areaVisible) {
            QPainter p(&m_base);
            drawArea(p, m_areaInputs);
        }
        // The grid is ANDed over the area once here, not on every repaint.
        andWith(m_base, m_gridMask, m_base.rect());
        ++m_areaLayerDraws;
    }

    // Every repaint starts from the kept picture: the background (also while a recording runs, so no earlier
    // scan stays behind), the area and the grid. The scan goes on it with the same raster operations; where
    // it was drawn in copy mode the grid is ANDed in again, as if drawn after it.
    std::memcpy(image.bits(), m_base.constBits(), static_cast<std::size_t>(m_base.sizeInBytes()));
    QRect copied;
    {
        QPainter p(&image);
        // The painter is closed at the end of this block before andWith writes to the pixels
        // directly.
        copied = drawScan(p, s);
    }
    // Masked scan pixels already kept the grid, since AND gives the same result in either order;
    // only the copy-mode pixels covered it, so the grid is ANDed again within their bounds alone.
    andWith(image, m_gridMask, copied);
    // Rays are drawn last in copy mode, so they stay over the grid.
    if (hasRays(s)) {
        QPainter p(&image);
        drawRays(p, s);
    }
}

// A new renderer each call keeps no pictures, so every layer is drawn again.
void renderView(QImage& image, const ViewScene& scene) { ViewRenderer().render(image, scene); }

// Draws every layer straight into the image in order, with no kept pictures: the grid is ANDed
// after the scan, and the rays come last.
void renderViewSinglePass(QImage& image, const ViewScene& s) {
    if (s.width <= 0 || s.height <= 0) return;
    if (image.width() != s.width || image.height() != s.height || image.format() != QImage::Format_RGB32)
        image = QImage(s.width, s.height, QImage::Format_RGB32);
    image.fill(qc(s.background));
    AreaLayerInputs area;
    takeAreaLayerInputs(s, area);
    QPainter p(&image);
    if (s.area.visible) drawArea(p, area);
    drawScan(p, s);
    drawAxesAndGrid(p, gridLayerInputs(s, image));
    drawRays(p, s);
}

}  // namespace avz
