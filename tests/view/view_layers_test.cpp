// The repaint that keeps its background, area and grid between scans gives, pixel for pixel, the picture of
// drawing everything in one pass: in every kind of state, and after every change of what the view shows.
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/text_grid.h"
#include "link/codings.h"
#include "link/scan_decoder.h"
#include "view/view_renderer.h"

namespace avz {
namespace {

// A ScanHost whose callbacks all do nothing, so handleScan can decode a reply without repainting,
// recording or touching any editor; the only state it carries is the TextGrid that dataRecordTable
// hands back.
struct QuietHost : ScanHost {
    TextGrid table{255, 518};
    void repaint() override {}
    void refreshFramEditor() override {}
    void storeStep(int, std::int32_t) override {}
    void recordScan() override {}
    void startRecordTimer() override {}
    void enableFramRead() override {}
    void stopRecording() override {}
    void resetDataRecord() override {}
    TextGrid& dataRecordTable() override { return table; }
};

// The one sensor model every scan in these tests is decoded with; decode writes one encoded
// distance for each of its stepCount steps.
const SensorModel kModel{"LDM-PT", 769, 270, 7, 5500, 384};

// Decodes into frame an "LDM-PT" scan whose distances run from base in a wave, as the decoder places it for
// the view.
void decode(ScanFrame& frame, Point origin, int zoom, int width, int height, int base, int stateDigit = 0) {
    // The reply is "$G0" plus the state digit, then one encode3 group per step. Step i gets base +
    // 4i + (i % 37) * 60, a ramp with a sawtooth that repeats every 37 steps: with base 2600, step
    // 40 gets 2600 + 160 + 3 * 60 = 2940.
    std::string reply = "$G0" + std::to_string(stateDigit);
    for (int i = 0; i < kModel.stepCount; ++i)
        reply += encode3(static_cast<std::uint32_t>(base + 4 * i + (i % 37) * 60));
    reply += "0";
    ScanContext ctx;
    ctx.model = &kModel;
    ctx.origin = origin;
    // Magnification follows zoom as 1 + 0.25 * zoom, so zoom 4 gives 2.0 and zoom 32 gives 9.0;
    // Rig and the change list set mRate to 12.5 * zoom to match.
    ctx.magX = ctx.magY = 1.0 + 0.25 * zoom;
    ctx.panelWidth = width;
    ctx.panelHeight = height;
    // The repaint state and host are built afresh on each call, so nothing but the contents of
    // frame carries over from one decode to the next.
    ScanRepaintState repaint;
    QuietHost host;
    // A failing ASSERT here returns only from decode, not from the calling test, which then goes
    // on with whatever frame holds.
    ASSERT_EQ(handleScan(reply, ctx, frame, repaint, host), ScanResult::Decoded);
}

// Handles of an area in view pixels relative to the sensor, with both output zones. Its far corner lies past
// the model's 5.5 m range (275 pixels at ZOOM 0), where the range limit cuts it.
SceneArea areaAround(Point o, double mag = 1.0) {
    SceneArea a;
    a.visible = true;
    // Seven vertices, the last two both at the sensor. Each handle is stored as the vertex minus 5
    // in x and y: with o = (512, 560) and mag 1, vertex (-120, -40) gives the handle (387, 515).
    // The int cast truncates scaled offsets toward zero.
    const Point vertices[7] = {{-120, -40}, {-210, -290}, {40, -260}, {170, -90}, {90, 0}, {0, 0}, {0, 0}};
    for (std::size_t i = 0; i < 7; ++i)
        a.vertexHandles[i] = Point{o.x + static_cast<int>(vertices[i].x * mag) - 5,
                                   o.y + static_cast<int>(vertices[i].y * mag) - 5};
    // The two zone distances sit 160 and 70 pixels (times mag) above the sensor, each handle top 3
    // pixels above that.
    a.output2 = 3200;
    a.output2HandleTop = o.y - static_cast<int>(160 * mag) - 3;
    a.output3 = 1400;
    a.output3HandleTop = o.y - static_cast<int>(70 * mag) - 3;
    return a;
}

// Everything a scene points at, and the scene.
struct Rig {
    // The scene keeps raw pointers into *scan and into recorded, so a Rig must not be copied or
    // moved once built; views hands Rigs out through unique_ptr so they stay where they were made.
    std::unique_ptr<ScanFrame> scan = std::make_unique<ScanFrame>();
    std::vector<Point> recorded;  // five played-back frames of S + 2 points
    ViewScene s;

    // Defaults give a 1024 x 700 view with the sensor low and centred at zoom 0. The live scan is
    // decoded with base 2600 and the area is scaled by the same magnification decode uses.
    explicit Rig(int width = 1024, int height = 700, Point origin = Point{512, 560}, int zoom = 0) {
        s.width = width;
        s.height = height;
        s.origin = origin;
        s.mRate = 12.5 * zoom;
        decode(*scan, origin, zoom, width, height, 2600);
        s.scan = scan.get();
        s.steps = scan->stepCount;
        // scan and scanOutline both point into *scan, so decoding again into that frame changes
        // what the scene shows without assigning anything in s.
        s.scanOutline = scan->scanPolygon.data();
        s.scanColour = scan->stateColour;
        s.area = areaAround(origin, 1.0 + 0.25 * zoom);
        ScanFrame frame;
        // Frame f is decoded with base 1500 + 400f, so the five frames run from 1500 to 3100. Only
        // the first steps + 2 points of each polygon are copied, which requires scanPolygon to
        // hold at least that many.
        for (int f = 0; f < 5; ++f) {
            decode(frame, origin, zoom, width, height, 1500 + 400 * f);
            recorded.insert(recorded.end(), frame.scanPolygon.begin(), frame.scanPolygon.begin() + s.steps + 2);
        }
        s.frames.points = recorded.data();
        s.frames.stride = s.steps + 2;
    }
};

// Compares pictures pixel by pixel; on a difference tells how many pixels differ and where the first is.
testing::AssertionResult samePixels(const QImage& layered, const QImage& reference) {
    if (layered.size() != reference.size())
        return testing::AssertionFailure() << "size " << layered.width() << "x" << layered.height() << " against "
                                           << reference.width() << "x" << reference.height();
    long differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < reference.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(layered.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < reference.width(); ++x)
            if (a[x] != b[x] && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    }
    if (differing == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differing << " pixels differ, the first at (" << firstX << ", " << firstY
                                       << "): " << std::hex << layered.pixel(firstX, firstY) << " against "
                                       << reference.pixel(firstX, firstY);
}

// Starts from a null QImage, so renderViewSinglePass must size the picture itself from the scene;
// this is the reference every layered picture is checked against.
QImage singlePass(const ViewScene& s) {
    QImage image;
    renderViewSinglePass(image, s);
    return image;
}

// A named change applied to a freshly built Rig before it is rendered.
struct State {
    std::string name;
    std::function<void(Rig&)> set;
};

// 48 states in all: every plot with every grid, every colour scheme with every plot under the Both
// grid, then single cases for zones, partition shapes, dragging, recording overlays, playback,
// inspection overlays and rays.
std::vector<State> states() {
    std::vector<State> out;
    const PlotMode plots[] = {PlotMode::Area, PlotMode::Frame, PlotMode::Lines, PlotMode::Points};
    const char* plotNames[] = {"Area", "Frame", "Lines", "Points"};
    const GridMode grids[] = {GridMode::Straight, GridMode::Circular, GridMode::Both};
    const char* gridNames[] = {"Straight", "Circular", "Both"};
    for (int p = 0; p < 4; ++p)
        for (int g = 0; g < 3; ++g)
            out.push_back({std::string(plotNames[p]) + " " + gridNames[g], [=](Rig& r) {
                               r.s.plot = plots[p];
                               r.s.grid = grids[g];
                           }});
    const ColourScheme schemes[] = {ColourScheme::Gray, ColourScheme::Blue, ColourScheme::Green};
    const char* schemeNames[] = {"Gray", "Blue", "Green"};
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 4; ++p)
            out.push_back({std::string(schemeNames[c]) + " " + plotNames[p], [=](Rig& r) {
                               r.s.background = schemeColours(schemes[c]).viewBackground;
                               r.s.plot = plots[p];
                               r.s.grid = GridMode::Both;
                           }});
    out.push_back({"areas hidden", [](Rig& r) { r.s.area.visible = false; }});
    out.push_back({"Output 2 only", [](Rig& r) { r.s.area.output3 = 0; }});
    out.push_back({"no zones", [](Rig& r) { r.s.area.output2 = r.s.area.output3 = 0; }});
    const PartitionShape shapes[] = {PartitionShape::Straight, PartitionShape::FanShape, PartitionShape::Ratio};
    const char* shapeNames[] = {"Straight", "Fan Shape", "Ratio"};
    for (int k = 0; k < 3; ++k) {
        out.push_back({std::string(shapeNames[k]), [=](Rig& r) { r.s.area.shape = shapes[k]; }});
        for (int zone = 0; zone < 2; ++zone)
            out.push_back({std::string(shapeNames[k]) + ", partition " + std::to_string(zone) + " dragged",
                           [=](Rig& r) {
                               r.s.area.shape = shapes[k];
                               r.s.area.draggedPartition = zone;
                               (zone == 0 ? r.s.area.output2HandleTop : r.s.area.output3HandleTop) -= 37;
                           }});
    }
    out.push_back({"vertex dragged", [](Rig& r) {
                       r.s.area.draggedVertex = 2;
                       r.s.area.vertexHandles[2].x += 61;
                       r.s.area.vertexHandles[2].y -= 23;
                   }});
    out.push_back({"vertex dragged, Lines, Circular", [](Rig& r) {
                       r.s.area.draggedVertex = 0;
                       r.s.area.vertexHandles[0].x -= 80;
                       r.s.plot = PlotMode::Lines;
                       r.s.grid = GridMode::Circular;
                   }});
    out.push_back({"recording overlay over Area", [](Rig& r) {
                       r.s.showAllRecorded = true;
                       r.s.frames.count = 5;
                   }});
    out.push_back({"recording overlay over Lines", [](Rig& r) {
                       r.s.plot = PlotMode::Lines;
                       r.s.showAllRecorded = true;
                       r.s.frames.count = 3;
                   }});
    for (int count : {0, 1, 5})
        out.push_back({"playback, Frame, " + std::to_string(count) + " frames", [=](Rig& r) {
                           r.s.plot = PlotMode::Frame;
                           r.s.frames.count = count;
                           // The outline is taken from recorded frame 2 (two strides in) instead
                           // of the live scan, with 0, 1 and 5 frames counted.
                           r.s.scanOutline = r.recorded.data() + 2 * r.s.frames.stride;
                       }});
    out.push_back({"playback frame as the outline, Points", [](Rig& r) {
                       r.s.plot = PlotMode::Points;
                       r.s.scanOutline = r.recorded.data() + 4 * r.s.frames.stride;
                   }});
    out.push_back({"inspection overlays", [](Rig& r) {
                       ScanFrame& f = *r.scan;
                       // The same frame is decoded with state digits 1, 2 and then 0. Whatever the
                       // frame keeps from each state is there when the overlays draw, and the last
                       // decode, at base 2600, leaves the scan as Rig built it.
                       decode(f, r.s.origin, 0, r.s.width, r.s.height, 1800, 1);
                       decode(f, r.s.origin, 0, r.s.width, r.s.height, 2200, 2);
                       decode(f, r.s.origin, 0, r.s.width, r.s.height, 2600, 0);
                       r.s.multiChannelView = true;
                       r.s.framDist = r.s.framLevel = r.s.framAgc = true;
                   }});
    out.push_back({"inspection overlays, state 1 hides the scan", [](Rig& r) {
                       // Only a state-1 decode is done here, and the scene's own stateDigit is set
                       // to 1 to match.
                       decode(*r.scan, r.s.origin, 0, r.s.width, r.s.height, 1800, 1);
                       r.s.multiChannelView = true;
                       r.s.framDist = r.s.framLevel = true;
                       r.s.stateDigit = 1;
                   }});
    out.push_back({"step and waveform rays", [](Rig& r) {
                       r.s.plot = PlotMode::Lines;
                       r.s.stepRays = true;
                       // Rays cover steps 100 to 180, with the waveform ray on step 384.
                       r.s.fromStep = 100;
                       r.s.toStep = 180;
                       r.s.waveformRay = true;
                       r.s.waveformStep = 384;
                   }});
    out.push_back({"step rays, first step 44", [](Rig& r) {
                       r.s.stepRays = true;
                       r.s.fromStep = 10;
                       r.s.toStep = 60;
                       r.s.firstStep44 = true;
                   }});
    return out;
}

// Scenes that need a view of their own: zoomed, panned, large and tiny windows.
std::vector<std::pair<std::string, std::function<std::unique_ptr<Rig>()>>> views() {
    return {
        {"1280 x 800", [] { return std::make_unique<Rig>(1280, 800, Point{640, 500}); }},
        {"zoom 4", [] { return std::make_unique<Rig>(1024, 700, Point{512, 560}, 4); }},
        {"zoom 32", [] { return std::make_unique<Rig>(1024, 700, Point{512, 560}, 32); }},
        {"panned up and left", [] { return std::make_unique<Rig>(1024, 700, Point{130, 95}, 2); }},
        {"sensor off the view", [] { return std::make_unique<Rig>(900, 600, Point{-250, 940}, 6); }},
        {"sensor past the right edge", [] { return std::make_unique<Rig>(900, 600, Point{1300, -40}); }},
        {"40 x 30", [] { return std::make_unique<Rig>(40, 30, Point{20, 25}); }},
    };
}

// Each state gets a freshly built Rig, so no change leaks into the next. Every view is then tried
// with each plot under the Both grid and two recorded frames.
TEST(ViewLayers, EveryStateMatchesTheSinglePassPicture) {
    for (const State& state : states()) {
        Rig rig;
        state.set(rig);
        QImage layered;
        renderView(layered, rig.s);
        EXPECT_TRUE(samePixels(layered, singlePass(rig.s))) << state.name;
    }
    for (const auto& [name, make] : views()) {
        for (const PlotMode plot : {PlotMode::Area, PlotMode::Frame, PlotMode::Lines, PlotMode::Points}) {
            auto rig = make();
            rig->s.plot = plot;
            rig->s.grid = GridMode::Both;
            rig->s.frames.count = 2;
            QImage layered;
            renderView(layered, rig->s);
            EXPECT_TRUE(samePixels(layered, singlePass(rig->s))) << name << ", plot " << static_cast<int>(plot);
        }
    }
}

// One renderer through a run of repaints, each changing one thing the view shows (several in place, behind
// the same pointers), against a fresh single-pass picture of each. A change that left a kept picture as it
// was shows here as differing pixels.
TEST(ViewLayers, OneRendererFollowsEveryChange) {
    // The whole run shares one Rig and one renderer, so every change lands on top of all the ones
    // before it.
    Rig rig;
    ScanFrame& frame = *rig.scan;
    ViewScene& s = rig.s;
    s.grid = GridMode::Both;
    // Reads origin and size from s when it is called, so after a pan or resize the scan is decoded
    // for the new view, always into the same frame.
    auto redecode = [&](int base, int zoom) { decode(frame, s.origin, zoom, s.width, s.height, base); };
    // Order matters. "zoom in again" sets mRate 25 while the scan is still decoded for zoom 1 (mag
    // 1.25); the next step decodes for zoom 2 (mag 1.5), which matches 25 = 12.5 * 2.
    const std::vector<State> changes = {
        {"first picture", [](Rig&) {}},
        {"a new scan in the same frame", [&](Rig&) { redecode(3100, 0); }},
        {"another scan", [&](Rig&) { redecode(2000, 0); }},
        {"plot Lines", [&](Rig&) { s.plot = PlotMode::Lines; }},
        {"plot Points", [&](Rig&) { s.plot = PlotMode::Points; }},
        {"plot Frame with two frames", [&](Rig&) {
             s.plot = PlotMode::Frame;
             s.frames.count = 2;
         }},
        {"track bar on", [&](Rig&) { s.frames.count = 4; }},
        {"plot Area with the recorded data shown", [&](Rig&) {
             s.plot = PlotMode::Area;
             s.showAllRecorded = true;
         }},
        {"recorded data hidden", [&](Rig&) { s.showAllRecorded = false; }},
        {"grid Straight", [&](Rig&) { s.grid = GridMode::Straight; }},
        {"grid Circular", [&](Rig&) { s.grid = GridMode::Circular; }},
        {"grid Both", [&](Rig&) { s.grid = GridMode::Both; }},
        {"scheme Green", [&](Rig&) { s.background = schemeColours(ColourScheme::Green).viewBackground; }},
        {"scheme Blue", [&](Rig&) { s.background = schemeColours(ColourScheme::Blue).viewBackground; }},
        {"scheme Gray", [&](Rig&) { s.background = schemeColours(ColourScheme::Gray).viewBackground; }},
        {"zoom in: scale, range limit rewritten in place", [&](Rig&) {
             // mRate 12.5 pairs with zoom 1, since mRate is 12.5 * zoom.
             s.mRate = 12.5;
             redecode(2000, 1);
         }},
        {"zoom in again, the scan left as it was", [&](Rig&) { s.mRate = 25; }},
        {"the range limit catches up", [&](Rig&) { redecode(2000, 2); }},
        {"pan", [&](Rig&) {
             s.origin = Point{430, 505};
             redecode(2000, 2);
         }},
        {"window wider", [&](Rig&) {
             s.width = 1100;
             redecode(2000, 2);
         }},
        {"window lower", [&](Rig&) {
             s.height = 640;
             redecode(2000, 2);
         }},
        {"handles placed for the new view", [&](Rig&) { s.area = areaAround(s.origin, 1.5); }},
        {"vertex dragged", [&](Rig&) {
             s.area.draggedVertex = 1;
             s.area.vertexHandles[1].x -= 30;
         }},
        {"vertex dragged on", [&](Rig&) { s.area.vertexHandles[1].y += 45; }},
        {"vertex dropped", [&](Rig&) { s.area.draggedVertex = -1; }},
        {"partition dragged", [&](Rig&) {
             s.area.draggedPartition = 0;
             s.area.output2HandleTop -= 20;
         }},
        {"partition dropped", [&](Rig&) { s.area.draggedPartition = -1; }},
        {"Output 2 distance", [&](Rig&) { s.area.output2 = 0; }},
        {"Output 3 distance", [&](Rig&) { s.area.output3 = 0; }},
        {"Output 3 back", [&](Rig&) { s.area.output3 = 900; }},
        {"shape Fan Shape", [&](Rig&) { s.area.shape = PartitionShape::FanShape; }},
        {"shape Ratio", [&](Rig&) { s.area.shape = PartitionShape::Ratio; }},
        {"Ratio partition dragged", [&](Rig&) {
             s.area.draggedPartition = 1;
             s.area.output3HandleTop += 12;
         }},
        {"areas hidden", [&](Rig&) { s.area.visible = false; }},
        {"a new scan while hidden", [&](Rig&) { redecode(2900, 2); }},
        {"areas shown", [&](Rig&) { s.area.visible = true; }},
        {"another area", [&](Rig&) {
             s.area = areaAround(s.origin, 0.7);
             s.area.shape = PartitionShape::Straight;
         }},
        {"scan colour", [&](Rig&) { s.scanColour = Rgb{255, 0, 0}; }},
        {"inspection overlays", [&](Rig&) {
             // Decoded with state digit 1 into the shared frame, at zoom 2 to match the current
             // view.
             decode(frame, s.origin, 2, s.width, s.height, 1700, 1);
             s.multiChannelView = true;
             s.framLevel = true;
         }},
        {"AGC overlay", [&](Rig&) { s.framAgc = true; }},
        {"overlays off", [&](Rig&) { s.multiChannelView = false; }},
        {"step rays", [&](Rig&) {
             s.stepRays = true;
             s.fromStep = 300;
             s.toStep = 330;
         }},
        {"waveform ray", [&](Rig&) {
             s.waveformRay = true;
             s.waveformStep = 500;
         }},
        {"rays off", [&](Rig&) { s.stepRays = s.waveformRay = false; }},
        {"fewer steps drawn", [&](Rig&) { s.steps = 500; }},
        {"no scan yet", [&](Rig&) {
             // With no scan and no outline the renderer must still produce the background, grid
             // and area, matching the single pass.
             s.scan = nullptr;
             s.scanOutline = nullptr;
         }},
    };
    ViewRenderer renderer;
    QImage image;
    // ASSERT stops at the first mismatch, because every later picture builds on the kept state of
    // the earlier ones.
    for (const State& change : changes) {
        change.set(rig);
        renderer.render(image, s);
        ASSERT_TRUE(samePixels(image, singlePass(s))) << "after: " << change.name;
    }

    // The application font and the picture's resolution reach the labels.
    const QFont font = QGuiApplication::font();
    QFont larger = font;
    larger.setPointSize(font.pointSize() + 5);
    // The reference is drawn while the larger font is still set and only then is the font
    // restored, so both pictures use the same labels. The render after restoring checks that the
    // renderer follows the font back too.
    QGuiApplication::setFont(larger);
    renderer.render(image, s);
    const QImage largerFont = singlePass(s);
    QGuiApplication::setFont(font);
    EXPECT_TRUE(samePixels(image, largerFont)) << "after a larger application font";
    renderer.render(image, s);
    EXPECT_TRUE(samePixels(image, singlePass(s))) << "after the font came back";

    // The dots-per-metre values are changed on the renderer's own image between renders. The
    // reference is given the same size, format and resolution before the single pass draws into
    // it.
    image.setDotsPerMeterX(image.dotsPerMeterX() * 2);
    image.setDotsPerMeterY(image.dotsPerMeterY() * 2);
    QImage reference(s.width, s.height, QImage::Format_RGB32);
    reference.setDotsPerMeterX(image.dotsPerMeterX());
    reference.setDotsPerMeterY(image.dotsPerMeterY());
    renderer.render(image, s);
    renderViewSinglePass(reference, s);
    EXPECT_TRUE(samePixels(image, reference)) << "at twice the resolution";
}

// The kept pictures are what makes a repaint cheap: a new scan draws neither again; a change of the area
// draws only the one under the scan; a change of the grid draws both.
TEST(ViewLayers, ANewScanRedrawsNothingKept) {
    Rig rig;
    ViewScene& s = rig.s;
    ViewRenderer renderer;
    QImage image;
    renderer.render(image, s);
    // The first render draws each kept picture exactly once.
    EXPECT_EQ(renderer.gridLayerDraws(), 1);
    EXPECT_EQ(renderer.areaLayerDraws(), 1);
    // Three new scans and a change of plot leave both counters at 1, so none of these redraws the
    // grid or the area.
    for (int base : {1800, 2400, 3000}) {
        decode(*rig.scan, s.origin, 0, s.width, s.height, base);
        renderer.render(image, s);
    }
    s.plot = PlotMode::Lines;
    renderer.render(image, s);
    EXPECT_EQ(renderer.gridLayerDraws(), 1);
    EXPECT_EQ(renderer.areaLayerDraws(), 1);

    // Moving one vertex handle by 10 pixels redraws only the area picture.
    s.area.vertexHandles[0].x += 10;
    renderer.render(image, s);
    EXPECT_EQ(renderer.gridLayerDraws(), 1);
    EXPECT_EQ(renderer.areaLayerDraws(), 2);

    // A grid change redraws the grid and the area picture with it, taking the counts to 2 and 3.
    s.grid = GridMode::Circular;
    renderer.render(image, s);
    EXPECT_EQ(renderer.gridLayerDraws(), 2);
    EXPECT_EQ(renderer.areaLayerDraws(), 3);
}

}  // namespace
}  // namespace avz
