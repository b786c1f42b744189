// TForm11: the correction data record window's widgets around the CorrectionRecord rules.
#include "tools/correction_record_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "record/text_grid_model.h"

namespace avz {

// Draws a 16×16 glyph on a transparent background. Antialiasing is turned on only for the round
// dot. The square is 10×10, inset by 3 pixels.
QPixmap recordGlyphPixmap(RecordGlyph glyph) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, glyph == RecordGlyph::Image2);
    if (glyph == RecordGlyph::Image1) {
        p.fillRect(QRect(3, 3, 10, 10), QColor(32, 32, 32));
    } else {
        p.setPen(QColor(128, 0, 0));
        p.setBrush(QColor(255, 0, 0));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    }
    return pixmap;
}

namespace {

// The record grid with its fixed first row and column drawn as a grid's fixed cells are.
class RecordGridModel : public TextGridModel {
public:
    using TextGridModel::TextGridModel;
    // Row 0 and column 0 get a grey background. Every other cell and role comes from the base
    // model.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole && index.isValid() && (index.row() == 0 || index.column() == 0))
            return QColor(212, 208, 200);
        return TextGridModel::data(index, role);
    }
};

// One row per "Time Interval" item. The table both builds the menu and lets chooseInterval find
// the action by its object name.
struct IntervalItem {
    const char* name;
    const char* caption;
    void (TForm11::*slot)();
    SampleInterval item;
};
// The object names here are the ones the constructor looks up with item() to check the defaults.
constexpr IntervalItem kIntervals[] = {
    {"RealTime1", "Real Time", &TForm11::RealTime1Click, SampleInterval::RealTime},
    {"N1sec1", "1 sec", &TForm11::N1sec1Click, SampleInterval::Sec1},
    {"N5sec1", "5 sec", &TForm11::N5sec1Click, SampleInterval::Sec5},
    {"N10sec1", "10 sec", &TForm11::N10sec1Click, SampleInterval::Sec10},
    {"N60sec1", "60 sec", &TForm11::N60sec1Click, SampleInterval::Sec60}};

struct TotalItem {
    const char* name;
    const char* caption;
    void (TForm11::*slot)();
    TotalTime item;
};
constexpr TotalItem kTotals[] = {{"N10min1", "10min", &TForm11::N10min1Click, TotalTime::Min10},
                                 {"N30min1", "30min", &TForm11::N30min1Click, TotalTime::Min30},
                                 {"N60min1", "60min", &TForm11::N60min1Click, TotalTime::Min60},
                                 {"N120min1", "120min", &TForm11::N120min1Click, TotalTime::Min120},
                                 {"N180min1", "180min", &TForm11::N180min1Click, TotalTime::Min180}};

}  // namespace
}  // namespace avz

// Builds the widgets without a CorrectionRecord. Until attach, every slot returns early on the
// null m_record, and the grid has no model.
TForm11::TForm11(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Form11");
    setWindowTitle("Hosie Data Record");

    m_menuBar = new QMenuBar(this);
    auto named = [](QMenu* m, const char* name) {
        m->setObjectName(name);
        return m;
    };
    // Each action gets its object name so that item() can find it with findChild. Its triggered
    // signal is connected to its slot.
    auto add = [this](QMenu* menu, const char* name, const char* caption, void (TForm11::*slot)()) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = named(m_menuBar->addMenu("File"), "File1");
    add(file, "SaveAs1", "Save as..", &TForm11::SaveAs1Click);
    QMenu* selectTime = named(m_menuBar->addMenu("Select Time"), "SelectTime1");
    QMenu* interval = named(selectTime->addMenu("Time Interval"), "TimeInterval1");
    QMenu* total = named(selectTime->addMenu("Total Time"), "TotalTime1");
    // QActionGroup is exclusive by default, so checking one interval unchecks the others.
    auto* intervals = new QActionGroup(this);
    for (const auto& i : avz::kIntervals)
        intervals->addAction(add(interval, i.name, i.caption, i.slot))->setCheckable(true);
    auto* totals = new QActionGroup(this);
    for (const auto& t : avz::kTotals)
        totals->addAction(add(total, t.name, t.caption, t.slot))->setCheckable(true);
    // The initial checks match the core's defaults, Sec1 and Min30.
    item("N1sec1")->setChecked(true);
    item("N30min1")->setChecked(true);
    QMenu* dataMenu = named(m_menuBar->addMenu("Data"), "Data1");
    add(dataMenu, "Reset1", "Reset", &TForm11::Reset1Click);
    // The item starts with the stop caption, as the core's toggle caption does.
    m_stopItem =
        add(dataMenu, "StopDataRecord1", avz::CorrectionRecord::kStopCaption, &TForm11::StopDataRecord1Click);

    m_speedButton = new QToolButton(this);
    m_speedButton->setObjectName("SpeedButton1");
    m_speedButton->setAutoRaise(true);
    m_speedButton->setIconSize(QSize(16, 16));
    connect(m_speedButton, &QToolButton::clicked, this, &TForm11::SpeedButton1Click);
    // The labels stay hidden. They hold the two pixmaps that refresh picks from for the button's
    // icon.
    m_image1 = new QLabel(this);
    m_image1->setObjectName("Image1");
    m_image1->setPixmap(avz::recordGlyphPixmap(avz::RecordGlyph::Image1));
    m_image1->hide();
    m_image2 = new QLabel(this);
    m_image2->setObjectName("Image2");
    m_image2->setPixmap(avz::recordGlyphPixmap(avz::RecordGlyph::Image2));
    m_image2->hide();
    m_speedButton->setIcon(QIcon(m_image1->pixmap()));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName("ProgressBar1");
    m_progress->setTextVisible(false);
    // The range starts at 0 to 1800, the core's initial progress maximum.
    m_progress->setRange(0, avz::CorrectionRecord::kInitialProgressMax);
    m_progress->setValue(0);

    m_grid = new QTableView(this);
    m_grid->setObjectName("StringGrid1");
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->horizontalHeader()->setDefaultSectionSize(40);
    m_grid->verticalHeader()->setDefaultSectionSize(15);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A grid cell clips its text as a string grid does; the narrow columns need the small type.
    m_grid->setTextElideMode(Qt::ElideNone);
    QFont small = m_grid->font();
    small.setPointSize(8);
    m_grid->setFont(small);

    // The 5 ms poll drives the core's tick. refresh starts it while either core timer is enabled
    // and stops it otherwise.
    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &TForm11::pollTimers);

    auto* top = new QHBoxLayout;
    top->addWidget(m_speedButton);
    top->addWidget(m_progress, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setMenuBar(m_menuBar);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(640, 400);
}

TForm11::~TForm11() = default;

void TForm11::attach(const avz::Pump& pump, avz::Dialogs& dialogs, const avz::Clock& clock,
                     std::function<bool()> hoseiChecked) {
    m_hoseiChecked = std::move(hoseiChecked);
    // The listener is added before FormCreate, so the changed() at the end of formCreate already
    // refreshes through the new model.
    m_record = std::make_unique<avz::CorrectionRecord>(pump, dialogs, clock);
    m_model = new avz::RecordGridModel(m_record->grid(), this);
    m_grid->setModel(m_model);
    m_record->addListener([this] { refresh(); });
    FormCreate();
}

void TForm11::FormCreate() {
    if (m_record) m_record->formCreate();
}

void TForm11::Timer1Timer() {
    if (m_record) m_record->Timer1Timer();
}

void TForm11::Timer2Timer() {
    if (m_record) m_record->Timer2Timer();
}

QAction* TForm11::item(const char* name) const {
    return findChild<QAction*>(name);
}

void TForm11::arm(bool checkRecord) {
    if (!m_record) return;
    // show() sends a non-spontaneous show event, so FormShow writes the headings and sets the
    // counter to 1 before the arming.
    if (!isVisible()) show();
    raise();
    if (checkRecord)
        m_record->armAndCheck();
    else
        m_record->arm();
}

void TForm11::refresh() {
    if (!m_record) return;
    m_model->refresh();
    const int max = m_record->progressMax();
    m_progress->setMaximum(max);
    // The maximum is set before the value, and the position is clamped into 0..max.
    m_progress->setValue(std::min(std::max(m_record->progressPosition(), 0), max));
    m_stopItem->setText(QString::fromStdString(m_record->toggleCaption()));
    m_speedButton->setIcon(
        QIcon((m_record->glyph() == avz::RecordGlyph::Image1 ? m_image1 : m_image2)->pixmap()));
    // After Timer2Timer disables both timers, this stops the poll until the next arming.
    const bool running = m_record->timer1().enabled() || m_record->timer2().enabled();
    if (running && !m_poll->isActive()) m_poll->start();
    if (!running) m_poll->stop();
}

void TForm11::pollTimers() {
    if (m_record) m_record->tick();
}

void TForm11::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events from the window system, such as a restore, do not rerun FormShow; only a show
    // from code does.
    if (!event->spontaneous()) FormShow();
}

void TForm11::closeEvent(QCloseEvent* event) {
    // FormClose runs first: it stops both core timers, and the refresh it triggers stops the poll.
    FormClose();
    QWidget::closeEvent(event);
}

void TForm11::FormShow() {
    // Without a hoseiChecked function the long headings are used.
    if (m_record) m_record->formShow(m_hoseiChecked && m_hoseiChecked());
}

void TForm11::FormClose() {
    if (m_record) m_record->formClose();
}

void TForm11::SaveAs1Click() {
    if (m_record) m_record->save();
}

// The "Select Time" items are radio items that check themselves when chosen, from the menu or from code.
void TForm11::chooseInterval(avz::SampleInterval choice) {
    // Checking the matching action makes a choice made from code show the same check as a menu
    // click; the group unchecks the rest.
    for (const auto& i : avz::kIntervals)
        if (i.item == choice) item(i.name)->setChecked(true);
    if (m_record) m_record->chooseInterval(choice);
}

void TForm11::chooseTotal(avz::TotalTime choice) {
    // This works as chooseInterval does, for the "Total Time" items.
    for (const auto& t : avz::kTotals)
        if (t.item == choice) item(t.name)->setChecked(true);
    if (m_record) m_record->chooseTotal(choice);
}

void TForm11::RealTime1Click() {
    chooseInterval(avz::SampleInterval::RealTime);
}
void TForm11::N1sec1Click() {
    chooseInterval(avz::SampleInterval::Sec1);
}
void TForm11::N5sec1Click() {
    chooseInterval(avz::SampleInterval::Sec5);
}
void TForm11::N10sec1Click() {
    chooseInterval(avz::SampleInterval::Sec10);
}
void TForm11::N60sec1Click() {
    chooseInterval(avz::SampleInterval::Sec60);
}
void TForm11::N10min1Click() {
    chooseTotal(avz::TotalTime::Min10);
}
void TForm11::N30min1Click() {
    chooseTotal(avz::TotalTime::Min30);
}
void TForm11::N60min1Click() {
    chooseTotal(avz::TotalTime::Min60);
}
void TForm11::N120min1Click() {
    chooseTotal(avz::TotalTime::Min120);
}
void TForm11::N180min1Click() {
    chooseTotal(avz::TotalTime::Min180);
}

void TForm11::Reset1Click() {
    if (m_record) m_record->reset();
}

void TForm11::StopDataRecord1Click() {
    if (m_record) m_record->toggle();
}

// The button and the "Data" item share one toggle, so both follow the same caption test.
void TForm11::SpeedButton1Click() {
    StopDataRecord1Click();
}
