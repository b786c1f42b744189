// Draws one repaint of the view into an image the size of the main window.
#pragma once

#include <QFont>
#include <QImage>
#include <string>
#include <vector>

#include "view/view_scene.h"

namespace avz {

// A distance label with the top-left corner of its text.
struct GridLabel {
    std::string text;
    int x = 0;
    int y = 0;
    bool operator==(const GridLabel&) const = default;
};

// What the axes and the metre grid of a scene draw.
struct GridLayout {
    std::vector<int> ringRadii;        // circles centred on the sensor
    std::vector<int> verticalLines;    // x of the lines from y 0 to 11800
    std::vector<int> horizontalLines;  // y of the lines from x 0 to 10000
    std::vector<GridLabel> labels;     // " 0m" at the sensor first, then the grid's labels
};
GridLayout gridLayout(const ViewScene& scene);

// Everything the picture under the scan is drawn from: the background and the area being edited, cut at the
// model's maximum range. Nothing else reaches that drawing, so two equal inputs give the same picture.
struct AreaLayerInputs {
    int width = 0;
    int height = 0;
    Rgb background;
    Point origin;
    bool areaVisible = false;
    SceneArea area;                 // default while the area is hidden
    std::vector<Point> rangeLimit;  // the S + 8 points of the range polygon; empty while the area is hidden
    bool operator==(const AreaLayerInputs&) const = default;
};
// Fills inputs from the scene, reusing its storage.
void takeAreaLayerInputs(const ViewScene& scene, AreaLayerInputs& inputs);

// Everything the axes, the grid and its labels are drawn from.
struct GridLayerInputs {
    int width = 0;
    int height = 0;
    Point origin;
    double mRate = 0.0;
    GridMode grid = GridMode::Straight;
    QFont font;  // the painter's font: the application's, at the image's resolution
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    bool operator==(const GridLayerInputs&) const = default;
};
GridLayerInputs gridLayerInputs(const ViewScene& scene, const QImage& target);

// The repaint of the main window's view. What does not change from scan to scan (background, area, range
// limit, axes, grid and labels) is kept between repaints and drawn again only when its inputs differ from the
// last repaint's, so every repaint shows the scene it is given. The result is the picture of drawing
// everything in one pass: the grid, the axes and their labels are drawn in mask mode only, so ANDing their
// picture over the scan is the same as drawing them after it.
class ViewRenderer {
public:
    // Draws the scene into image (resized to the scene's size when it differs, replaced when shared), from a
    // picture all in the scene's background colour: nothing of an earlier repaint stays.
    void render(QImage& image, const ViewScene& scene);

    // How often each kept picture has been drawn.
    int areaLayerDraws() const { return m_areaLayerDraws; }
    int gridLayerDraws() const { return m_gridLayerDraws; }

private:
    AreaLayerInputs m_areaInputs;
    AreaLayerInputs m_nextAreaInputs;
    GridLayerInputs m_gridInputs;
    QImage m_gridMask;  // white, with the axes, grid and labels ANDed in
    QImage m_base;      // background and area, ANDed with the grid mask
    int m_areaLayerDraws = 0;
    int m_gridLayerDraws = 0;
};

// One repaint with nothing kept from an earlier one.
void renderView(QImage& image, const ViewScene& scene);

// The repaint drawn in one pass on one image, each element in turn with its raster operation: the reference
// that ViewRenderer's pictures are checked against.
void renderViewSinglePass(QImage& image, const ViewScene& scene);

}  // namespace avz
