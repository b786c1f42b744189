// TForm1: construction, start-up, settings and shutdown of the main window.
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "ui/captions.h"
#include "app/settings.h"
#include "areas/numeric_input_window.h"
#include "firmware/update_options_window.h"
#include "record/data_record_window.h"
#include "sensor/version_window.h"
#include "tools/correction_record_window.h"
#include "tools/correction_window.h"
#include "tools/fram_editor_window.h"
#include "tools/io_check_window.h"
#include "tools/mode_select_window.h"
#include "tools/waveform_window.h"

namespace {

// The area editor's two cursors: an arrow up and an arrow down over a bar.
QCursor drawnCursor(bool up) {
    // Draws a 16 x 16 cursor on a transparent ground: a white arrowhead outlined in black, with a
    // 4-pixel-wide bar below it (up cursor) or above it (down cursor).
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    const QPolygon head = up ? QPolygon({QPoint(8, 0), QPoint(14, 7), QPoint(2, 7)})
                             : QPolygon({QPoint(8, 15), QPoint(14, 8), QPoint(2, 8)});
    p.drawPolygon(head);
    p.drawRect(up ? QRect(6, 7, 4, 7) : QRect(6, 1, 4, 7));
    // The hot spot is the arrowhead's tip: (8, 0) for the up cursor and (8, 15) for the down one.
    return QCursor(pm, 8, up ? 0 : 15);
}

}  // namespace

// Only Timer1, Timer4 and Timer8 are QTimers owned by the window. Timer2, Timer3, Timer5 and
// Timer7 are Deadlines on the pump's clock, so they run only while the pump is turned.
TForm1::TForm1(avz::AppServices& services, QWidget* parent)
    : QMainWindow(parent),
      m_services(services),
      m_scan(std::make_unique<avz::ScanFrame>()),
      m_playback(std::make_unique<avz::PlaybackBuffer>()),
      m_timer1(new QTimer(this)),
      m_timer4(new QTimer(this)),
      m_timer8(new QTimer(this)),
      m_timer2(services.pump),
      m_timer3(services.pump),
      m_timer5(services.pump),
      m_timer7(services.pump) {
    setObjectName("Form1");
    setWindowTitle("VIZ Avuzevi");

    avz::fillDistanceLabels(m_view);

    m_timer1->setObjectName("Timer1");
    m_timer1->setInterval(avz::kTimer1IntervalMs);
    connect(m_timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    m_timer4->setObjectName("Timer4");
    m_timer4->setInterval(avz::kTimer4IntervalMs);
    connect(m_timer4, &QTimer::timeout, this, &TForm1::Timer4Timer);
    m_timer8->setObjectName("Timer8");
    m_timer8->setInterval(avz::kTimer8IntervalMs);
    connect(m_timer8, &QTimer::timeout, this, &TForm1::Timer8Timer);
    // Timer1 and Timer4 run from construction on. Timer8 runs only while showAndDetect animates
    // the detecting panel.
    m_timer1->start();
    m_timer4->start();

    m_scanView = new avz::ScanViewWidget(this);
    // The view widget and Panel1 are one object; layout and centring read its geometry through
    // m_viewPanel.
    m_viewPanel = m_scanView;
    setCentralWidget(m_viewPanel);
    // A child of the window, not of the view, so that no panel or pane of the window lies over it.
    m_detecting = new avz::DetectingPanel(this);

    buildMenus();
    buildToolBar();
    buildStatusBar();
    buildRecordingUi();
    fillPortMenu(m_services.ports);
    syncMenuState();
    setupView();
    // A provisional size; applyMainSettings replaces it with the stored geometry in FormCreate.
    resize(500, 500);
    wireSensor();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    m_cursorUp = drawnCursor(true);
    m_cursorDown = drawnCursor(false);

    // The current language flag is passed as the reader's starting value, and only the values of
    // the result are applied.
    applyMainSettings(avz::readMainSettings(m_services.settings, m_misc.languageJapanese).values);
    applyStartSwitches();
}

void TForm1::showAndDetect() {
    wireSecondaryWindows();
    // The window stays disabled behind the detecting panel until the search ends.
    m_viewPanel->move(0, 0);
    // The panel is placed and raised before the window shows, so it covers the view from the first
    // paint.
    centreDetectingPanel();
    m_detecting->show();
    setEnabled(false);
    show();
    m_timer8->start();
    // The search runs inside this call with the window disabled. Timer8 can advance the dots only
    // while detectAtStart lets events run.
    const bool found = detectAtStart();
    // On failure nothing is drawn here; the picture stays as the detection left it.
    if (found) showConnectionPicture(avz::ConnectionPicture::Connected);
    m_timer8->stop();
    m_detecting->hide();
    setEnabled(true);
}

void TForm1::applyMainSettings(avz::MainSettings s) {
    // The first resize lets correctMainPlacement see the size the window really took. Only the
    // corrected size and position are then applied.
    resize(s.width, s.height);
    avz::correctMainPlacement(s, width(), height());
    resize(s.width, s.height);
    move(s.left, s.top);
    m_view.mRate = s.mRate;
    m_view.zoom = s.zoom;
    m_view.magX = s.magX;
    m_view.magY = s.magY;
    m_misc.languageJapanese = s.languageJapanese;
}

avz::AllSettings TForm1::collectSettings() const {
    avz::AllSettings all;
    all.main.left = x();
    all.main.top = y();
    all.main.height = height();
    all.main.width = width();
    all.main.mRate = m_view.mRate;
    all.main.zoom = m_view.zoom;
    all.main.languageJapanese = m_misc.languageJapanese;
    all.main.magX = m_view.magX;
    all.main.magY = m_view.magY;
    // A secondary window that does not exist leaves its settings group default-constructed.
    if (m_windows.form3) all.dataRecord = m_windows.form3->currentSettings();
    if (m_windows.form4) all.version = m_windows.form4->currentSettings();
    if (m_windows.form7) all.waveform = m_windows.form7->currentSettings();
    if (m_windows.form6) all.fram = m_windows.form6->currentSettings();
    if (m_windows.form9) all.ioCheck = m_windows.form9->currentSettings();
    if (m_windows.form5) all.numericInput = m_windows.form5->currentSettings();
    if (m_windows.form8) all.correction = m_windows.form8->currentSettings();
    return all;
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent comes on every show; m_shown makes FormShow run only on the first one.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm1::FormShow() {
    // The window is built with English captions, so only a Japanese start needs this work.
    if (!m_misc.languageJapanese) return;
    entry("Japanese")->setChecked(true);
    applyCaptions(true, false);
    // Signals are blocked so that renaming items and resetting the indices fire no change
    // handlers. The earlier blocking state is put back afterwards.
    const bool blocked = m_areaList->blockSignals(true);
    for (int i = 0; i < m_areaList->count(); ++i)
        m_areaList->setItemText(i, QString::fromStdString(avz::areaName(i + 1, true)));
    for (int i = 0; i < m_shapeList->count() && i < avz::kShapeCount; ++i)
        m_shapeList->setItemText(i, QString::fromStdString(avz::shapeName(i, true)));
    m_areaList->setCurrentIndex(0);
    m_shapeList->setCurrentIndex(0);
    m_areaList->blockSignals(blocked);
    syncMenuState();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open until closeInStages reports that the close may
    // finish.
    if (closeInStages()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::FormClose() {
    // Order of the close: the area save question, then the record save question, then the
    // settings, and only then shuttingDown.
    if (avz::askToSaveAreas(m_areas.areasChanged, m_services.dialogs, japaneseSelected()) ==
        avz::SavePromptAnswer::Yes)
        SaveAreaFile1Click();
    TForm3* record = m_windows.form3;
    // The record question is asked only when recording has a block size and the record window
    // exists, is unsaved and holds "1" in cell (1, 0).
    if (m_recording.blockSize != 0 && record && !record->dataSaved() && record->cellText(1, 0) == "1") {
        const std::string text = avz::DataRecord::saveQuestionText(japaneseSelected());
        if (m_services.dialogs.message(text, "Data", avz::Buttons::YesNo, avz::Icon::Information) ==
            avz::Answer::Yes)
            record->Save1Click();
    }
    // The language is taken from the menu marks so that the written settings match what the user
    // last chose.
    m_misc.languageJapanese = japaneseSelected();
    avz::writeAllSettings(m_services.settings, collectSettings());

    // From here every wait loop ends at its next turn and nothing shows a message; closeDown() follows once
    // the exchange or search that may run below this call has returned.
    m_link.flags.shuttingDown = true;
    m_player->stop();
}

void TForm1::closeDown() {
    m_link.flags.versionRequested = false;
    m_timer4->stop();
    m_timer1->stop();
    m_timer8->stop();
    // The I/O check window is closed before polling stops; the other windows close only after the
    // port.
    if (m_windows.form9 && m_windows.form9->isVisible()) m_windows.form9->close();
    // The reader loop watches these flags and ends its thread on them.
    m_link.flags.pollingEnabled = false;
    // A parked reader is resumed so that it runs on, sees the cleared polling flag and
    // shuttingDown, and ends.
    if (m_services.reader && m_readerSuspended) {
        m_services.reader->resume();
        m_readerSuspended = false;
    }
    // The reader's thread ends on shuttingDown; it must be gone before the port closes.
    retireReader();
    m_services.link.close();
    // Each window pointer may be null, since a window may never have been attached.
    for (QWidget* w : std::initializer_list<QWidget*>{m_windows.form3, m_windows.form6, m_windows.form7,
                                                      m_windows.form8, m_windows.form10, m_windows.form11})
        if (w) w->close();
    closeOtherTopLevelWindows();
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::Timer1Timer() {
    // Each Timer1 tick hands the link flags to the watchdog check, with this window as its host.
    avz::watchdogExpiry(m_link.flags, *this);
}

void TForm1::Timer4Timer() {
    // Timer4 only raises the flag; nothing is sent from here.
    m_link.flags.versionRequested = true;
}

void TForm1::Timer8Timer() {
    // Each tick asks for the next frame; what happens past the last of the nine frames is left to
    // setFrame.
    m_detecting->setFrame(m_detecting->frame() + 1);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layoutStatusBar();
    FormResize();
    // Last, as the resize raises the panels it places.
    centreDetectingPanel();
}

void TForm1::centreDetectingPanel() {
    const QRect view = m_viewPanel->geometry();
    m_detecting->move(view.x() + (view.width() - m_detecting->width()) / 2,
                      view.y() + (view.height() - m_detecting->height()) / 2);
    m_detecting->raise();
}

void TForm1::layoutStatusBar() {
    const avz::StatusLayout l = avz::statusLayout(width());
    // The five panels are laid edge to edge from x = 0 at the widths statusLayout gives for the
    // window width.
    int left = 0;
    const int h = m_statusBar->height();
    for (int i = 0; i < 5; ++i) {
        m_panels[i]->setGeometry(left, 0, l.panelWidths[i], h);
        left += l.panelWidths[i];
    }
    // A negative progress width from a narrow window is clamped to 0.
    m_progress->setGeometry(l.progressLeft, avz::kProgressTop, std::max(0, l.progressWidth), h - 4);
    m_pictureLabel->move(l.pictureLeft, avz::kPictureTop);
    m_lamp->move(l.lampLeft, avz::kLampTop);
    m_progress->raise();
    m_pictureLabel->raise();
    m_lamp->raise();
    // The lamp and the picture lie over the left end of panel 4; its text begins right of both.
    const int covered = std::max(m_pictureLabel->geometry().right(), m_lamp->geometry().right());
    // The ink start is relative to panel 4. Example: picture right edge 120, lamp right edge 140
    // and panel x 100 give 140 + 3 − 100 = 43.
    m_panels[4]->setInkStart(covered + 3 - m_panels[4]->x());
}

void TForm1::setPanelText(int panel, const QString& text) {
    // A panel number outside 0..4 is ignored; panelText then returns an empty string and
    // statusPanel returns null.
    if (panel >= 0 && panel < 5) m_panels[panel]->setFullText(text);
}

QString TForm1::panelText(int panel) const {
    return panel >= 0 && panel < 5 ? m_panels[panel]->fullText() : QString();
}

QWidget* TForm1::statusPanel(int panel) const {
    return panel >= 0 && panel < 5 ? m_panels[panel] : nullptr;
}

void TForm1::showConnectionPicture(avz::ConnectionPicture picture) {
    // The remembered picture is what connectionPicture() reports.
    m_picture = picture;
    // The lamp is the reader's own indicator and keeps its colour.
    m_pictureLabel->setPixmap(avz::connectionPixmap(picture));
}
