// TForm1: the live view — scan replies, repaint, zoom, pan and read-out, the rendering menus, printing, the step
// panel, the log panes and the screen image.
#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <utility>

#include "app/main_window.h"
#include "app/panel_drag.h"
#include "record/data_record_window.h"
#include "sensor/version_record.h"
#include "tools/fram_editor_window.h"
#include "view/step_panel.h"
#include "view/view_renderer.h"

namespace {

// The reply pane is trimmed back to this many characters, newest text kept; see appendLogReply.
constexpr int kLogMaxChars = 300000;
// The scan view shows this caption whenever the link is found closed at repaint time.
constexpr const char* kDisconnectedCaption = "Sensor is Disconnected";

// Calls back on focus changes and presses of a widget, for the handlers named after those events.
class EventWatch : public QObject {
public:
    // The callback gets only the event type, never the event itself; the watch is parented to the
    // given object and lives as long as that object.
    EventWatch(QObject* parent, std::function<void(QEvent::Type)> onEvent)
        : QObject(parent), m_onEvent(std::move(onEvent)) {}

protected:
    // The event always goes on unchanged, so the watched widget still handles its own focus,
    // presses and keys; the watch only observes.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        // Focus arriving and mouse presses are reported whatever their cause.
        if (t == QEvent::FocusIn || t == QEvent::MouseButtonPress) m_onEvent(t);
        // A focus-out counts only when the user moved on, so a popup or a window switch does not
        // run the field and list exit handlers.
        if (t == QEvent::FocusOut && leftByUser(static_cast<QFocusEvent*>(event))) m_onEvent(t);
        // Of all key presses only Shift is reported; every other key passes by unseen.
        if (t == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift) m_onEvent(t);
        return QObject::eventFilter(watched, event);
    }

private:
    // A field is left when the user moves on to another control. A menu or list opening over it, or another
    // window taking the activation, only borrows the focus: it comes back to the field afterwards.
    static bool leftByUser(const QFocusEvent* event) {
        // Any other reason, such as Tab, a click on another control or a programmatic focus
        // change, counts as leaving.
        return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    }

    // It is called from inside the filter, before the watched widget handles the same event.
    std::function<void(QEvent::Type)> m_onEvent;
};

}  // namespace

// What the scan decoder asks of the main window; the recording's hooks go to the recorder.
class ViewScanHost : public avz::ScanHost {
public:
    // It holds a reference to the form, so it must not outlive it; handleScanReply makes one on
    // the stack for each reply.
    explicit ViewScanHost(TForm1& form) : m_form(form) {}
    void repaint() override { m_form.repaintView(); }
    void refreshFramEditor() override {
        // Only a visible form6 is redrawn; a hidden one, or none yet created, is skipped.
        if (m_form.m_windows.form6 && m_form.m_windows.form6->isVisible()) m_form.m_windows.form6->update();
    }
    void storeStep(int step, std::int32_t distance) override { m_form.recordingStoreStep(step, distance); }
    void recordScan() override { m_form.recordingRecordScan(); }
    void startRecordTimer() override { m_form.recordingStartTimer(); }
    void enableFramRead() override { m_form.setFramReadButtonEnabled(true); }
    // Stopping clears the active flag, the block size and the playback frame count together, so
    // the player offers no frames of the stopped recording.
    void stopRecording() override {
        m_form.m_recording.active = false;
        m_form.m_recording.blockSize = 0;
        m_form.m_playback->setFrameCount(0);
    }
    void resetDataRecord() override {
        // With form3 open its own reset runs; without it only the table that form3 would show is
        // cleared.
        if (m_form.m_windows.form3) m_form.m_windows.form3->Reset1Click();
        else m_form.m_recordTable.clear();
    }
    // The dump goes into the data record window's table, which then needs its 156 rows.
    avz::TextGrid& dataRecordTable() override {
        // The table grows to 156 rows but a larger one is never shrunk; the flag set next defers
        // the grid refresh to the destructor.
        if (m_form.m_recordTable.rows() < 156) m_form.m_recordTable.setRowCount(156);
        m_dumped = true;
        return m_form.m_recordTable;
    }
    ~ViewScanHost() override {
        // This runs when handleScanReply returns, so form3 refreshes once per reply that asked for
        // the table, after every row is written rather than row by row.
        if (m_dumped && m_form.m_windows.form3) m_form.m_windows.form3->refreshGrid();
    }

private:
    TForm1& m_form;
    bool m_dumped = false;
};


// Wires the view's mouse signals, the menu actions, the toolbar buttons and both lists to their
// handlers, then builds the step panel and the log panes, resets the view and applies the starting
// scheme.
void TForm1::setupView() {
    // Strong focus lets the view take the keyboard focus by click or Tab, so the Shift watch below
    // can receive key presses.
    m_scanView->setFocusPolicy(Qt::StrongFocus);
    connect(m_scanView, &avz::ScanViewWidget::mousePressed, this, &TForm1::Panel1MouseDown);
    connect(m_scanView, &avz::ScanViewWidget::mouseMoved, this, &TForm1::Panel1MouseMove);
    connect(m_scanView, &avz::ScanViewWidget::mouseReleased, this, &TForm1::Panel1MouseUp);
    // A press on a handle belongs to the handle: its release is not a click on the view.
    connect(m_scanView, &avz::ScanViewWidget::clicked, this, [this](int, int) {
        if (!m_pressOnHandle) Panel1Click();
    });
    connect(m_scanView, &avz::ScanViewWidget::mouseLost, this, &TForm1::Panel1MouseLost);
    // Each signed step is one zoom step: 2 gives two zoom-ins, -3 three zoom-outs, 0 nothing.
    connect(m_scanView, &avz::ScanViewWidget::wheelTurned, this, [this](int steps) {
        for (int i = 0; i < steps; ++i) FormMouseWheelUp();
        for (int i = 0; i > steps; --i) FormMouseWheelDown();
    });
    // The watch also reports focus-in and presses here, but only a Shift press does anything.
    m_scanView->installEventFilter(new EventWatch(this, [this](QEvent::Type t) {
        if (t == QEvent::KeyPress) FormKeyDown(Qt::Key_Shift);
    }));

    // An action name missing from the menu is skipped, not connected.
    auto onAction = [this](const char* name, void (TForm1::*slot)()) {
        if (QAction* a = entry(name)) connect(a, &QAction::triggered, this, slot);
    };
    onAction("ZoomUp1", &TForm1::ZoomUp1Click);
    onAction("ZoomDown1", &TForm1::ZoomDown1Click);
    onAction("ResetView1", &TForm1::ResetView1Click);
    onAction("N0deg1", &TForm1::N0deg1Click);
    onAction("N90deg1", &TForm1::N90deg1Click);
    onAction("N180deg1", &TForm1::N180deg1Click);
    onAction("N270deg1", &TForm1::N270deg1Click);
    onAction("Lines1", &TForm1::Lines1Click);
    onAction("Points1", &TForm1::Points1Click);
    onAction("Frame1", &TForm1::Frame1Click);
    onAction("Area2", &TForm1::Area2Click);
    onAction("Straight1", &TForm1::Straight1Click);
    onAction("Circular1", &TForm1::Circular1Click);
    onAction("Both1", &TForm1::Both1Click);
    onAction("Gray1", &TForm1::Gray1Click);
    onAction("Blue1", &TForm1::Blue1Click);
    onAction("Green1", &TForm1::Green1Click);
    onAction("Print1", &TForm1::Print1Click);
    onAction("StepData", &TForm1::StepDataClick);
    onAction("Buffer1", &TForm1::Buffer1Click);
    onAction("SaveImage1", &TForm1::SaveImage1Click);
    onAction("Visible1", &TForm1::Visible1Click);

    // A toolbar button name that is not found is likewise skipped.
    auto onButton = [this](const char* name, void (TForm1::*slot)()) {
        if (auto* b = m_toolBar->findChild<QToolButton*>(name)) connect(b, &QToolButton::clicked, this, slot);
    };
    onButton("SpeedButton17", &TForm1::SpeedButton17Click);
    onButton("SpeedButton16", &TForm1::SpeedButton16Click);
    onButton("SpeedButton11", &TForm1::SpeedButton11Click);
    onButton("SpeedButton10", &TForm1::SpeedButton10Click);
    onButton("SpeedButton3", &TForm1::SpeedButton3Click);
    onButton("SpeedButton8", &TForm1::SpeedButton8Click);
    onButton("SpeedButton9", &TForm1::SpeedButton9Click);
    onButton("SpeedButton7", &TForm1::SpeedButton7Click);
    // The two zoom buttons and SpeedButton3 become toggles; of them only SpeedButton3 starts
    // checked.
    for (const char* name : {"SpeedButton17", "SpeedButton16", "SpeedButton3"})
        if (auto* b = m_toolBar->findChild<QToolButton*>(name)) b->setCheckable(true);
    if (auto* b = m_toolBar->findChild<QToolButton*>("SpeedButton3")) b->setChecked(true);
    // A press that reaches the toolbar widget itself runs ToolBar1Click; its focus events are
    // ignored.
    m_toolBar->installEventFilter(new EventWatch(this, [this](QEvent::Type t) {
        if (t == QEvent::MouseButtonPress) ToolBar1Click();
    }));

    // The area and shape lists: only the user's own choices run the change handlers.
    connect(m_areaList, &QComboBox::activated, this, [this](int) { ComboBox1Change(); });
    // Only an editable area list has a line edit; typed text then counts as a change as well,
    // while text set by code does not, because textEdited is not emitted for it.
    if (m_areaList->lineEdit()) {
        connect(m_areaList->lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { ComboBox1Change(); });
    }
    connect(m_shapeList, &QComboBox::activated, this, [this](int) { ComboBox2Change(); });
    // Every reported event other than a user's focus-out, whether focus-in, a press or a Shift
    // press, counts as entering the area list.
    m_areaList->installEventFilter(new EventWatch(this, [this](QEvent::Type t) {
        if (t == QEvent::FocusOut) ComboBox1Exit();
        else ComboBox1Enter();  // focus or the list opened
    }));
    // For the shape list a press only marks a list in use; zoomGuards hands that on, and the zoom
    // buttons and a view click clear it again.
    m_shapeList->installEventFilter(new EventWatch(this, [this](QEvent::Type t) {
        if (t == QEvent::FocusOut) ComboBox2Exit();
        else if (t == QEvent::MouseButtonPress) m_comboInUse = true;
    }));

    buildStepPanel();
    buildLogPanes();
    m_view.reset();
    // "Gray" is the scheme at start: the window takes its colour now, not only once a scheme is chosen.
    applyScheme(avz::ColourScheme::Gray);
}

// Creates the floating step panel with its two modes, two three-character fields and the Show and
// X buttons, fits its layout, hooks the field exits and dragging, and leaves it hidden until Step
// Data shows it.
void TForm1::buildStepPanel() {
    m_stepPanel = new QFrame(this);
    m_stepPanel->setObjectName("Panel2");
    m_stepPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_stepPanel->setAutoFillBackground(true);
    QPalette pal = m_stepPanel->palette();
    pal.setColor(QPalette::Window, QColor(192, 220, 192));
    m_stepPanel->setPalette(pal);
    // Fixed size: layoutStepPanel chooses its font to fit inside these 177 by 43 pixels.
    m_stepPanel->resize(177, 43);
    m_radioButton1 = new QRadioButton("Step", m_stepPanel);
    m_radioButton1->setObjectName("RadioButton1");
    m_radioButton1->setChecked(true);
    m_radioButton2 = new QRadioButton("Angle [deg]", m_stepPanel);
    m_radioButton2->setObjectName("RadioButton2");
    // Each caption is named after its field plus "Label", the name layoutStepPanel finds it by;
    // the buddy hands focus to the field when the caption's shortcut is used.
    auto field = [this](const char* name, const char* label) {
        auto* l = new QLabel(label, m_stepPanel);
        l->setObjectName(QString(name) + "Label");
        auto* e = new QLineEdit(m_stepPanel);
        e->setObjectName(name);
        // Three characters, which is also the width layoutStepPanel reserves for each field,
        // measured as three '8's.
        e->setMaxLength(3);
        l->setBuddy(e);
        return e;
    };
    m_labeledEdit1 = field("LabeledEdit1", "From");
    m_labeledEdit2 = field("LabeledEdit2", "To");
    auto* show = new QPushButton("Show", m_stepPanel);
    show->setObjectName("Button1");
    connect(show, &QPushButton::clicked, this, &TForm1::Button1Click);
    auto* x = new QPushButton("X", m_stepPanel);
    x->setObjectName("Button3");
    QFont bold = x->font();
    bold.setBold(true);
    x->setFont(bold);
    connect(x, &QPushButton::clicked, this, &TForm1::Button3Click);
    // The layout looks its children up by name, so it must run after all of them are created.
    layoutStepPanel();
    // Only a user's focus-out runs the field check; a popup or a window switch leaves the field
    // unchecked.
    m_labeledEdit1->installEventFilter(new EventWatch(this, [this](QEvent::Type t) {
        if (t == QEvent::FocusOut) LabeledEdit1Exit();
    }));
    m_labeledEdit2->installEventFilter(new EventWatch(this, [this](QEvent::Type t) {
        if (t == QEvent::FocusOut) LabeledEdit2Exit();
    }));
    // A drop on the view places the panel there; the end-of-drag handler runs wherever it was
    // dropped.
    new avz::PanelDrag(m_stepPanel, m_viewPanel, [this] { Panel2StartDrag(); }, [this](int dropX, int dropY, bool onView) {
        if (onView) Panel1DropPanel(dropX, dropY);
        Panel2EndDrag();
    });
    m_stepPanel->hide();
}

// Builds the three hidden log panes and their Save button; Buffer1Click shows them and
// placeLogPanes positions them.
void TForm1::buildLogPanes() {
    auto pane = [this](const char* name, int w, int h) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(name);
        m->resize(w, h);
        m->hide();
        return m;
    };
    m_memo1 = pane("Memo1", 241, 26);
    m_memo2 = pane("Memo2", 241, 146);
    m_memo3 = pane("Memo3", 56, 21);
    // Disabled, it only displays the length that setLogLength writes.
    m_memo3->setEnabled(false);
    m_button2 = new QPushButton("Save", this);
    m_button2->setObjectName("Button2");
    m_button2->resize(75, 25);
    m_button2->hide();
    // Save stays disabled until Buffer1Click shows the panes.
    m_button2->setEnabled(false);
    connect(m_button2, &QPushButton::clicked, this, &TForm1::Button2Click);
}

// 1, 2 and 3 give the three panes; any other number gives null.
QPlainTextEdit* TForm1::memo(int number) const {
    return number == 1 ? m_memo1 : number == 2 ? m_memo2 : number == 3 ? m_memo3 : nullptr;
}

void TForm1::placeLogPanes() {
    // Resizes can arrive before buildLogPanes has created the panes; those are ignored.
    if (!m_memo1) return;
    // Anchored to the top right edge of the view.
    const int top = m_viewPanel->geometry().top() + 4;
    // Example: in an 800 pixel wide window right is 792, so the panes start at x 551 and Save at x
    // 717.
    const int right = width() - 8;
    m_memo1->move(right - 241, top);
    m_memo2->move(right - 241, top + 30);
    m_memo3->move(right - 241, top + 180);
    m_button2->move(right - 75, top + 178);
    // Raised so that the panes stay above the view beneath them.
    for (QWidget* w : std::initializer_list<QWidget*>{m_memo1, m_memo2, m_memo3, m_button2}) w->raise();
}

void TForm1::placeStepPanel() {
    // Centred on the view origin's x, 50 pixels above the window's bottom edge: origin x 400 with
    // the 177 pixel panel puts its left edge at 312.
    m_stepPanel->move(m_view.origin().x - m_stepPanel->width() / 2, height() - m_stepPanel->height() - 50);
    m_stepPanel->raise();
}

// The view's zoom calls refuse while the window closes or shuts down, while a list is in use, or
// while the track bar has focus.
avz::ZoomGuards TForm1::zoomGuards() const {
    avz::ZoomGuards g;
    g.closing = m_closed || m_link.flags.shuttingDown;
    g.comboInUse = m_comboInUse;
    g.trackBarFocused = m_trackBar && m_trackBar->hasFocus();
    return g;
}

// ---- scan replies and repaint

void TForm1::handleScanReply(std::string_view reply) {
    // Copies the view, menu, recording and FRAM channel state the decoder needs into one context,
    // so it reads nothing from the form directly.
    avz::ScanContext c;
    c.model = &m_sensor.model;
    c.origin = m_view.origin();
    c.magX = m_view.magX;
    c.magY = m_view.magY;
    c.panelWidth = m_scanView->width();
    c.panelHeight = m_scanView->height();
    c.developVisible = m_menu.developVisible;
    c.plotPoints = m_menu.plot == avz::PlotMode::Points;
    c.recordingActive = m_recording.active;
    c.recordTimerRunning = recordingTimerRunning();
    const FramChannels channels = framChannels();
    c.framDist = channels.dist;
    c.framLevel = channels.level;
    c.framAgc = channels.agc;
    // A register dump names the sensor by its last version record; a plain scan needs no parse of it.
    avz::SensorVersionInfo version;
    // Only a "$G" followed directly by '7' parses the version: "$G7" does, while "$G1", or a "$G"
    // that ends the reply, does not.
    const std::size_t g = reply.find("$G");
    if (g != std::string_view::npos && g + 2 < reply.size() && reply[g + 2] == '7')
        version = avz::parseVersion(m_sensor.versionText);
    c.prod = version.prod;
    c.firm = version.firm;
    c.prot = version.prot;
    c.seri = version.seri;
    c.stat = version.stat;
    // The host exists only for this call; when it goes out of scope it refreshes form3's grid if
    // the decoder asked for the table.
    ViewScanHost host(*this);
    avz::handleScan(reply, c, *m_scan, m_scanRepaint, host);
}

// Gathers everything the renderer draws into one scene: window size, view origin and scale, plot
// and grid options, the current scan, the recorded frames, the area handles and the step rays.
avz::ViewScene TForm1::buildScene() const {
    avz::ViewScene s;
    s.width = width();
    s.height = height();
    s.origin = m_view.origin();
    s.mRate = m_view.mRate;
    s.background = m_viewBackground;
    s.plot = m_menu.plot;
    s.grid = m_menu.grid;
    s.showAllRecorded = m_menu.showAllRecorded;
    s.scan = m_scan.get();
    s.steps = m_scan->stepCount;
    s.scanOutline = m_scan->scanPolygon.data();
    s.scanColour = m_scan->stateColour;
    s.multiChannelView = m_scanRepaint.multiChannelView;
    const FramChannels channels = framChannels();
    s.framDist = channels.dist;
    s.framLevel = channels.level;
    s.framAgc = channels.agc;
    s.stateDigit = m_scan->stateDigit;
    // The recorded frames 0..p-1 (p the track bar position), drawn after the current one: in plot mode "Frame"
    // always, otherwise with "Show All Recorded Data".
    const RecordedOverlay overlay = recordedOverlay();
    // Example: plot mode Frame with the track bar at 5 gives 5 frames; in any mode the count is
    // capped at the table's frame count.
    const int frames = std::min(m_menu.plot == avz::PlotMode::Frame ? m_player->position() : overlay.frames,
                                avz::FramePointTable::kFrames);
    // Without a table, or with no frames, the scene's frame list stays empty.
    if (overlay.table && frames > 0) {
        // Outside Frame mode, frames to draw turn on showAllRecorded in the scene only; the menu
        // state is left as it is.
        if (m_menu.plot != avz::PlotMode::Frame) s.showAllRecorded = true;
        s.frames.points = overlay.table->frame(0);
        s.frames.stride = avz::FramePointTable::kPoints;
        s.frames.count = frames;
    }

    const avz::AreaPattern& area = m_areas.table.at(m_areas.currentArea);
    s.area.visible = !m_areas.areasHidden;
    // Handles 0 to 6 are the area's vertices; 7 and 8 are the output 2 and output 3 partitions, of
    // which only the top counts.
    for (std::size_t i = 0; i < 7; ++i) s.area.vertexHandles[i] = {m_view.handles[i].left, m_view.handles[i].top};
    s.area.output2HandleTop = m_view.handles[7].top;
    s.area.output3HandleTop = m_view.handles[8].top;
    s.area.output2 = area.output2;
    s.area.output3 = area.output3;
    // A stored shape outside 0 to 2 is drawn as shape 0.
    s.area.shape = static_cast<avz::PartitionShape>(area.PartitionShape >= 0 && area.PartitionShape <= 2
                                                        ? area.PartitionShape
                                                        : 0);
    // A negative m_dragHandle means no drag; 0 to 6 is a vertex, and from 7 up a partition, so 7
    // gives partition 0 and 8 partition 1.
    s.area.draggedVertex = m_dragHandle >= 0 && m_dragHandle < 7 ? m_dragHandle : -1;
    s.area.draggedPartition = m_dragHandle >= 7 ? m_dragHandle - 7 : -1;

    s.stepRays = m_menu.stepData;
    s.fromStep = m_fromStep;
    s.toStep = m_toStep;
    const std::optional<int> waveformStep = this->waveformStep();
    // The waveform ray is drawn only with the menu option on and a step known; without a step the
    // scene gets 0.
    s.waveformRay = m_menu.waveForm && waveformStep.has_value();
    s.waveformStep = waveformStep.value_or(0);
    s.firstStep44 = m_sensor.model.name == "LDM" || m_sensor.model.name == "KVR-17HC-D";
    return s;
}

void TForm1::repaintView() {
    if (m_closed || m_link.flags.shuttingDown) return;
    // The disconnected picture is switched only once, not on every repaint while the link stays
    // closed.
    if (!m_services.link.isOpen()) {
        m_scanView->setCaption(kDisconnectedCaption);
        if (m_picture != avz::ConnectionPicture::Disconnected)
            showConnectionPicture(avz::ConnectionPicture::Disconnected);
    } else {
        m_scanView->setCaption(QString());
    }
    // For these models a stored step below 43 is raised to 44 before drawing, and stays raised.
    if (m_menu.stepData && (m_sensor.model.name == "LDM" || m_sensor.model.name == "KVR-17HC-D")) {
        // Example: From 10 and To 50 become 44 and 50, while a stored 43 stays 43; the field texts
        // are not rewritten.
        if (m_fromStep < 43) m_fromStep = 44;
        if (m_toStep < 43) m_toStep = 44;
    }
    const avz::ViewScene scene = buildScene();
    // A zero-sized window skips rendering, and the view then shows the last image again.
    if (scene.width > 0 && scene.height > 0) {
        // The image shown at the previous repaint becomes the spare, so drawing goes into the
        // other buffer.
        std::swap(m_viewImage, m_viewImageSpare);
        m_viewRenderer.render(m_viewImage, scene);
    }
    m_scanView->showImage(m_viewImage);
}

// ---- zoom, pan and read-out

void TForm1::showZoomMode() {
    // The zoom buttons and the cursor mirror the mode: a magnifier for Up or Down, the default
    // cursor for Off.
    const avz::ZoomMode mode = m_view.zoomMode;
    if (auto* b = m_toolBar->findChild<QToolButton*>("SpeedButton17")) b->setChecked(mode == avz::ZoomMode::Up);
    if (auto* b = m_toolBar->findChild<QToolButton*>("SpeedButton16")) b->setChecked(mode == avz::ZoomMode::Down);
    if (mode == avz::ZoomMode::Up) m_scanView->setCursor(avz::zoomCursor(true));
    else if (mode == avz::ZoomMode::Down) m_scanView->setCursor(avz::zoomCursor(false));
    else m_scanView->unsetCursor();
}

void TForm1::zoomInStep() {
    // zoomIn returns true when it zoomed; a refused zoom can still change the mode, and then only
    // the buttons and the cursor need updating.
    const avz::ZoomMode before = m_view.zoomMode;
    if (m_view.zoomIn(zoomGuards())) {
        // The handles are placed before the repaint, because the scene reads their positions.
        placeHandles();
        repaintView();
        refreshReadOut();
    } else if (before != m_view.zoomMode) {
        showZoomMode();
    }
}

void TForm1::zoomOutStep() {
    const avz::ZoomMode before = m_view.zoomMode;
    if (m_view.zoomOut(zoomGuards())) {
        placeHandles();
        repaintView();
        refreshReadOut();
    } else if (before != m_view.zoomMode) {
        showZoomMode();
    }
}

void TForm1::SpeedButton17Click() {
    // Clears the list flag, so a list used last no longer blocks the zoom.
    m_comboInUse = false;
    m_view.pressZoomUp();
    showZoomMode();
}

void TForm1::SpeedButton16Click() {
    m_comboInUse = false;
    m_view.pressZoomDown();
    showZoomMode();
}

void TForm1::ZoomUp1Click() { SpeedButton17Click(); }
void TForm1::ZoomDown1Click() { SpeedButton16Click(); }

void TForm1::FormMouseWheelUp() { zoomInStep(); }

void TForm1::wheelEvent(QWheelEvent* event) {
    // Qt reports the angle delta in eighths of a degree, 120 per notch, and the remainder keeps
    // the part of a turn too small for a step.
    m_wheelRemainder += event->angleDelta().y();
    // Example: deltas of 60 and then 90 add up to 150, which gives one step and leaves 30; -130
    // gives -1 and leaves -10, as the division rounds towards zero.
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder -= steps * 120;
    for (int i = 0; i < steps; ++i) FormMouseWheelUp();
    for (int i = 0; i > steps; --i) FormMouseWheelDown();
    event->accept();
}
void TForm1::FormMouseWheelDown() { zoomOutStep(); }

void TForm1::Panel1Click() {
    m_comboInUse = false;
    if (canTakeFocus()) m_scanView->setFocus();
    // Any click on the view clears the Hosei1 tick.
    if (QAction* hosei = entry("Hosei1")) hosei->setChecked(false);
    // Four steps, one repaint each.
    for (int i = 0; i < 4; ++i) {
        // Each pass reads the mode again, so a step that switches the mode changes what the
        // remaining passes do; with the mode Off the loop does nothing.
        if (m_view.zoomMode == avz::ZoomMode::Up) zoomInStep();
        else if (m_view.zoomMode == avz::ZoomMode::Down) zoomOutStep();
    }
}

// A press is tried as a handle grab first, then ignored in a zoom mode, then a drag-zoom with
// Shift held, and otherwise starts a pan.
void TForm1::Panel1MouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    m_mouseX = x;
    m_mouseY = y;
    m_pressOnHandle = false;
    if (!canTakeFocus()) return;
    if (button == Qt::LeftButton) {
        // Hidden areas have no handles to hit.
        const int h = m_areas.areasHidden ? -1 : handleAt(x, y);
        if (h >= 0) {
            m_pressOnHandle = true;
            startHandleDrag(h);
            return;
        }
        // In a zoom mode the press does nothing here; the click that follows it zooms, in
        // Panel1Click.
        if (m_view.zoomMode != avz::ZoomMode::Off) return;
        if (modifiers & Qt::ShiftModifier) {
            m_view.beginDragZoom(x, y);
            return;
        }
        m_view.beginPan(x, y);
        m_scanView->setCursor(Qt::PointingHandCursor);
    } else if (button == Qt::RightButton) {
        // The right button starts a drag-zoom without Shift, but only with the zoom mode Off.
        if (m_view.zoomMode != avz::ZoomMode::Off) return;
        m_comboInUse = false;
        m_view.beginDragZoom(x, y);
    }
}

void TForm1::FormKeyDown(int key) {
    // Shift starts drag-zoom from the pointer's last position.
    if (key == Qt::Key_Shift && !m_view.panning() && m_dragHandle < 0) m_view.beginDragZoom(m_mouseX, m_mouseY);
}

void TForm1::Panel1MouseMove(int x, int y, Qt::MouseButtons buttons) {
    m_mouseX = x;
    m_mouseY = y;
    if (m_dragHandle >= 0) {
        // The button came up where the view did not see it (over a message box, say): the drag is over, and
        // the handle does not follow a pointer with no button.
        if (!(buttons & Qt::LeftButton)) {
            // The handle drag is ended here, and the move below is then handled as an ordinary
            // move.
            endHandleDrag();
        } else {
            if (dragReachedView(x, y)) {
                Panel1DragOver(x, y);
                showDraggedHandleReadOut();
            }
            return;
        }
    }
    // The active part of the view is measured in the main window, where the menu bar and toolbar sit above
    // the view.
    const QPoint inWindow = m_viewPanel->mapTo(this, QPoint(x, y));
    // Leaving the active part ends the live read-out and skips panning, hovering and drag-zoom for
    // this move.
    if (m_view.leaveIfOutside(inWindow.x(), inWindow.y(), width(), height())) {
        m_readOutLive = false;
        return;
    }
    if (m_view.panning()) {
        const avz::Point moved = m_view.panMove(x, y);
        // The canvas is only a position: a move shows through a repaint.
        if (moved.x != 0 || moved.y != 0) repaintView();
    }
    showReadOut(x, y);
    // With the areas shown and no pan running, a hover that the handles take ends the move here,
    // so drag-zoom does not run.
    if (!m_view.panning() && !m_areas.areasHidden && hover(x, y)) return;
    if (m_view.dragZooming()) {
        // A positive result means it zoomed in, a negative one zoomed out, and 0 means no change
        // and no repaint.
        const int direction = m_view.dragZoomMove(x, y, zoomGuards());
        if (direction != 0) {
            placeHandles();
            repaintView();
            m_scanView->setCursor(avz::zoomCursor(direction > 0));
        }
    }
}

void TForm1::Panel1MouseUp(int x, int y, Qt::MouseButton) {
    m_mouseX = x;
    m_mouseY = y;
    // A handle drag ends at the release, and commits only over the view.
    if (m_dragHandle >= 0) {
        if (dragReachedView(x, y)) {
            Panel1DragOver(x, y);
            Panel1DragDrop();
        } else {
            // Dropped onto the handle it started from: taken, nothing committed.
            endHandleDrag();
        }
        return;
    }
    // This ends a pan or a drag-zoom; showZoomMode then puts back the cursor the mode calls for.
    m_view.endMouse();
    showZoomMode();
    repaintView();
}

void TForm1::Panel1MouseLost() {
    m_readOutLive = false;
    // The view no longer gets the mouse (a modal box opened under the pointer): what the button started
    // ends here, as a release would end it, except that a handle drag commits nothing.
    if (m_dragHandle >= 0) {
        endHandleDrag();
        return;
    }
    // Without a pan or a drag-zoom running, losing the mouse leaves the view and its cursor alone.
    if (m_view.panning() || m_view.dragZooming()) {
        m_view.endMouse();
        showZoomMode();
        repaintView();
    }
}

void TForm1::SpeedButton11Click() {
    if (m_services.reader && m_readerSuspended) resumeReader();
    // The poll flag is set before the focus check, so it is set even when the reset below is
    // skipped.
    m_link.flags.pollReady = true;
    if (!canTakeFocus()) return;
    m_view.reset();
    refreshCurrentArea();
    showZoomMode();
    refreshReadOut();
}

void TForm1::ResetView1Click() { SpeedButton11Click(); }

void TForm1::FormResize() {
    // Resizes during closing, or before buildStepPanel has run, are ignored.
    if (m_closed || m_link.flags.shuttingDown || !m_stepPanel) return;
    placeLogPanes();
    // The step panel follows the resize only when canTakeFocus allows it.
    if (canTakeFocus()) placeStepPanel();
    // The playback panel keeps its place above the bottom edge on every resize, also when a file read showed
    // it: hidden in a low window, shown again while "Play Back (Saved Data)" is ticked.
    if (m_playbackPanel) {
        const avz::PanelPlacement p = avz::playbackPanelPlacement(
            0, m_playbackPanel->width(), m_playbackPanel->height(), height(), frameGeometry().height());
        // Only the panel's top changes; its x position stays as it was.
        m_playbackPanel->move(m_playbackPanel->x(), p.top);
        const QAction* playBack = entry("PlayBackRecordedData1");
        if (!p.visible) {
            m_playbackPanel->hide();
        } else if (playBack && playBack->isChecked()) {
            m_playbackPanel->show();
            m_playbackPanel->raise();
        }
    }
    repaintView();
}

// Only the rotation is stored; nothing is repainted here.
void TForm1::N0deg1Click() { m_view.rotation = 0; }
void TForm1::N90deg1Click() { m_view.rotation = 90; }
void TForm1::N180deg1Click() { m_view.rotation = 180; }
void TForm1::N270deg1Click() { m_view.rotation = 270; }

// ---- rendering menus

void TForm1::Lines1Click() { entry("Lines1")->setChecked(true); }
void TForm1::Points1Click() { entry("Points1")->setChecked(true); }
void TForm1::Frame1Click() { entry("Frame1")->setChecked(true); }
void TForm1::Area2Click() { entry("Area2")->setChecked(true); }

void TForm1::Straight1Click() {
    // The three shape-style entries each tick their own entry and then repaint.
    entry("Straight1")->setChecked(true);
    repaintView();
}
void TForm1::Circular1Click() {
    entry("Circular1")->setChecked(true);
    repaintView();
}
void TForm1::Both1Click() {
    entry("Both1")->setChecked(true);
    repaintView();
}

void TForm1::applyScheme(avz::ColourScheme scheme) {
    // "Blue" takes the inactive caption text colour of the desktops the program comes from; a palette here
    // has no such role (its inactive window text is black, and the view's mask drawing would turn black).
    const avz::SchemeColours c = avz::schemeColours(scheme);
    // The colour goes both to the renderer through the scene and to the view's window role, so the
    // drawn image and the widget's background match.
    m_viewBackground = c.viewBackground;
    QPalette view = m_scanView->palette();
    view.setColor(QPalette::Window, QColor(c.viewBackground.r, c.viewBackground.g, c.viewBackground.b));
    m_scanView->setPalette(view);
    QPalette main = palette();
    // The main window's background takes the scheme's window colour.
    main.setColor(QPalette::Window, QColor(c.windowColour.r, c.windowColour.g, c.windowColour.b));
    setPalette(main);
    repaintView();
}

void TForm1::Gray1Click() {
    entry("Gray1")->setChecked(true);
    applyScheme(avz::ColourScheme::Gray);
}
void TForm1::Blue1Click() {
    entry("Blue1")->setChecked(true);
    applyScheme(avz::ColourScheme::Blue);
}
void TForm1::Green1Click() {
    entry("Green1")->setChecked(true);
    applyScheme(avz::ColourScheme::Green);
}

void TForm1::SpeedButton10Click() {
    QPrinter printer;
    // A set m_choosePrinter replaces the print dialog; its false result, like a rejected dialog,
    // cancels printing.
    if (m_choosePrinter) {
        if (!m_choosePrinter(printer)) return;
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted) return;
    }
    // Grabs the main window as it looks now, with its panels and toolbars.
    const QImage picture = grab().toImage();
    QPainter p(&printer);
    const QRect page = p.viewport();
    // Example: an 800 by 600 grab on a 4000 by 5000 page scales to 4000 by 3000, aspect kept,
    // placed at the page's top left.
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.setViewport(page.x(), page.y(), size.width(), size.height());
    // The window in image pixels maps onto the scaled viewport, so drawing the image at 0,0 fills
    // exactly that area.
    p.setWindow(picture.rect());
    p.drawImage(0, 0, picture);
}

void TForm1::Print1Click() { SpeedButton10Click(); }

// ---- step panel

void TForm1::setFrontStep(int step) {
    // Both fields and both stored steps get the same value, a one-step range.
    m_labeledEdit1->setText(QString::number(step));
    m_labeledEdit2->setText(QString::number(step));
    m_fromStep = step;
    m_toStep = step;
}

void TForm1::StepDataClick() {
    QAction* tick = entry("StepData");
    // Only "X" removes the tick.
    if (!tick->isChecked()) tick->setChecked(true);
    // It is placed before it is shown, so it never appears at an old position.
    placeStepPanel();
    m_stepPanel->show();
}

void TForm1::Button3Click() {
    // Hiding the panel, clearing the tick and repainting together drop the step rays from the
    // view.
    m_stepPanel->hide();
    entry("StepData")->setChecked(false);
    repaintView();
}

void TForm1::checkStepField(QLineEdit* field, int& stored) {
    // The mode comes from the second radio button; the field's text is always replaced by the
    // check's text, but the stored step changes only when the check stores a value.
    const avz::StepFieldMode mode =
        m_radioButton2->isChecked() ? avz::StepFieldMode::Angle : avz::StepFieldMode::Step;
    const avz::StepFieldCheck c = avz::checkStepField(field->text().toStdString(), mode, m_sensor.model.stepCount,
                                                      m_sensor.model.scanAngle, m_services.dialogs);
    field->setText(QString::fromStdString(c.fieldText));
    if (c.stored) stored = c.value;
}

void TForm1::LabeledEdit1Exit() { checkStepField(m_labeledEdit1, m_fromStep); }
void TForm1::LabeledEdit2Exit() { checkStepField(m_labeledEdit2, m_toStep); }

void TForm1::Button1Click() {
    const avz::StepFieldMode mode =
        m_radioButton2->isChecked() ? avz::StepFieldMode::Angle : avz::StepFieldMode::Step;
    // Both fields are read and the range is stored, but only the To field is rewritten; r.tick can
    // set the Step Data tick, never clear it.
    const avz::StepRange r = avz::applyStepRange(m_labeledEdit1->text().toStdString(),
                                                 m_labeledEdit2->text().toStdString(), mode, m_services.dialogs);
    m_fromStep = r.fromStep;
    m_toStep = r.toStep;
    m_labeledEdit2->setText(QString::fromStdString(r.toFieldText));
    if (r.tick) entry("StepData")->setChecked(true);
}

// ---- log panes

void TForm1::Buffer1Click() {
    // The tick decides both whether all four widgets are shown and whether Save works; they are
    // placed first, so they appear where they belong.
    const bool shown = entry("Buffer1")->isChecked();
    placeLogPanes();
    for (QWidget* w : std::initializer_list<QWidget*>{m_memo1, m_memo2, m_memo3, m_button2}) w->setVisible(shown);
    m_button2->setEnabled(shown);
}

void TForm1::Button2Click() {
    // Only a successful save clears the command pane; the reply pane keeps its text.
    if (avz::saveLogPanes(m_memo1->toPlainText().toStdString(), m_memo2->toPlainText().toStdString(),
                          m_services.dialogs))
        m_memo1->clear();
}

void TForm1::appendLogReply(const QString& text) {
    m_memo2->appendPlainText(text);
    // The pane holds at most 300000 characters: the oldest text goes first.
    const QString all = m_memo2->toPlainText();
    // right() keeps the last 300000 characters, so the cut can fall in the middle of a line.
    if (all.size() > kLogMaxChars) m_memo2->setPlainText(all.right(kLogMaxChars));
}

void TForm1::clearLogReplies() { m_memo2->clear(); }
void TForm1::setLogLength(int length) { m_memo3->setPlainText(QString::number(length)); }
void TForm1::setLogCommand(const QString& command) { m_memo1->setPlainText(command); }

// ---- screen image

void TForm1::SaveImage1Click() {
    // The picture is taken before the dialog opens, so the dialog is not in it.
    QPixmap screen;
    // grabWindow(0) takes the whole primary screen, not only this window; without a screen the
    // pixmap stays null and the save later reports failure.
    if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->grabWindow(0);
    avz::FileDialogSpec spec;
    spec.filter = "bitmap[*.bmp]|*.bmp";
    const auto chosen = m_services.dialogs.saveFile(spec);
    if (!chosen) return;
    const std::string name = avz::imageFileName(*chosen);
    // A failed grab and a failed write give the same message.
    if (screen.isNull() || !screen.save(QString::fromStdString(name), "BMP"))
        m_services.dialogs.message("Could not Save file", "VIZ Avuzevi", avz::Buttons::Ok, avz::Icon::None);
}
