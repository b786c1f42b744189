// TForm8: the correction workbench's widgets around the CorrectionWorkbench rules.
#include "tools/correction_window.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "record/text_grid_model.h"
#include "sheet/xlsx_spreadsheet.h"
#include "ui/window_settings_qt.h"

namespace {

// Each grid row and each row radio button uses this height, so a button placed at r × 16 pixels
// stays level with grid row r. Row 0 fills pixels 0–15, and row 3's button starts at y 48.
constexpr int kRowHeight = 16;
constexpr int kColumnWidth = 54;  // wide enough for "OR_Dist0" in the grid's small font
constexpr int kFirstColumnWidth = 44;
constexpr int kNarrowColumnWidth = 6;
constexpr int kRowButtonWidth = 18;
constexpr int kSideMinimumWidth = 120;
// Grey marks row 0 and column 0, peach marks the shaded level columns, and blue marks the one live
// cell; data() decides which wins when more than one applies.
const QColor kFixedColour(212, 208, 200);
const QColor kShadedColour(255, 236, 200);
const QColor kLiveRowColour(0, 0, 255);

// The table with its fixed first row and column, the shaded level columns and the blue live row.
class CorrectionGridModel : public avz::TextGridModel {
public:
    using TextGridModel::TextGridModel;
    // Colours are chosen in a fixed order: the live cell first, then the fixed first row or
    // column, then the shaded columns. All other roles, including the text, come from the base
    // model's table.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return TextGridModel::data(index, role);
        const int row = index.row(), column = index.column();
        // Only column 0 of the live row is drawn blue with white text; the rest of that row is
        // coloured like any other row.
        const bool live = row == avz::CorrectionTable::kLiveRow && column == 0;
        if (role == Qt::BackgroundRole) {
            if (live) return kLiveRowColour;
            if (row == 0 || column == 0) return kFixedColour;
            if (avz::CorrectionTable::isShadedColumn(column)) return kShadedColour;
        }
        if (role == Qt::ForegroundRole && live) return QColor(Qt::white);
        return TextGridModel::data(index, role);
    }
};

// Turns the core's status colour into the background of the "HOSEI DATA" label; each named colour
// gets its pure RGB value.
QColor colourOf(avz::StatusColour c) {
    switch (c) {
        case avz::StatusColour::Lime: return QColor(0, 255, 0);
        case avz::StatusColour::Aqua: return QColor(0, 255, 255);
        case avz::StatusColour::Yellow: return QColor(255, 255, 0);
        case avz::StatusColour::Red: return QColor(255, 0, 0);
    }
    // A value outside the four listed colours falls back to lime, the same as Lime.
    return QColor(0, 255, 0);
}

struct IntervalItem {
    const char* name;
    avz::PositionInterval interval;
};
// Each interval's action gets the object name listed here, so item() can find it by name.
// refresh() checks the one whose interval matches the core's choice.
constexpr IntervalItem kIntervals[] = {
    {"N5sec1", avz::PositionInterval::Sec5},   {"N6sec1", avz::PositionInterval::Sec6},
    {"N7sec1", avz::PositionInterval::Sec7},   {"N8sec1", avz::PositionInterval::Sec8},
    {"N9sec1", avz::PositionInterval::Sec9},   {"N10sec1", avz::PositionInterval::Sec10},
    {"N15sec1", avz::PositionInterval::Sec15}, {"N30sec1", avz::PositionInterval::Sec30}};

// An indicator tells the operator; a click on it changes nothing.
template <class W>
W* indicator(W* w) {
    // Mouse clicks pass through the widget and it cannot take keyboard focus, so neither can
    // change the checked state that refresh() sets.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setFocusPolicy(Qt::NoFocus);
    return w;
}

// Checks exactly the one wanted (or none) of an exclusive set without running a click.
template <std::size_t N>
void showChoice(const std::array<QRadioButton*, N>& buttons, int wanted) {
    // A wanted value of -1, or any index past the end, leaves every button unchecked. Null entries
    // are skipped, and buttons already in the wanted state are left alone.
    for (std::size_t i = 0; i < N; ++i) {
        QRadioButton* b = buttons[i];
        if (!b) continue;
        const bool on = static_cast<int>(i) == wanted;
        if (b->isChecked() == on) continue;
        // blockSignals returns the earlier blocking state and this code puts it back afterwards,
        // so setting the state programmatically fires no clicked or toggled handler that would
        // send the change back to the core.
        const bool blocked = b->blockSignals(true);
        // A radio button of an exclusive set cannot be cleared directly.
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(on);
        b->setAutoExclusive(exclusive);
        b->blockSignals(blocked);
    }
}

// The same as showChoice for one check box: the state is set without emitting signals, and nothing
// happens if it already matches.
void showCheck(QAbstractButton* b, bool on) {
    if (b->isChecked() == on) return;
    const bool blocked = b->blockSignals(true);
    b->setChecked(on);
    b->blockSignals(blocked);
}

}  // namespace

// The workbench's needs, answered by the window and the links the main window gave it.
class TForm8::Host : public avz::CorrectionWorkbenchHost {
public:
    // Each forwarder first checks that its std::function link is set; with no link the call does
    // nothing, and sensorModel gives a value-initialised SensorModel.
    explicit Host(TForm8& form) : m_form(form) {}
    void setHoseiChecked(bool checked) override {
        if (m_form.m_links.setHoseiChecked) m_form.m_links.setHoseiChecked(checked);
    }
    avz::SensorModel sensorModel() const override {
        return m_form.m_links.sensorModel ? m_form.m_links.sensorModel() : avz::SensorModel{};
    }
    void armRecordWindow() override {
        if (m_form.m_links.armRecordWindow) m_form.m_links.armRecordWindow();
    }
    // With true, this window is shown, raised and activated. With false, only the main window link
    // is asked to come forward.
    void bringToFront(bool workbench) override {
        if (workbench) {
            m_form.show();
            m_form.raise();
            m_form.activateWindow();
        } else if (m_form.m_links.raiseMainWindow) {
            m_form.m_links.raiseMainWindow();
        }
    }
    // The clipboard pointer is checked, so when there is no application clipboard the text is
    // simply dropped.
    void putOnClipboard(const std::string& text) override {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(QString::fromStdString(text));
    }

private:
    TForm8& m_form;
};

// Qt::Window makes the form a separate top-level window even when it has a parent. build() creates
// every widget before attach() gives it a model.
TForm8::TForm8(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Form8");
    setWindowTitle("HOSEI");
    build();
}

TForm8::~TForm8() = default;

// The saved geometry is read relative to the main window's client size and applied at once,
// replacing the 500 × 500 size that build() set.
void TForm8::FormCreate(const avz::SettingsStore& store, int mainClientWidth, int mainClientHeight) {
    m_settings =
        avz::readWindowSettings(store, avz::WindowKind::Correction, mainClientWidth, mainClientHeight);
    avz::applyWindowSettings(*this, m_settings);
}

// Starts from the stored settings, so any field that captureWindowSettings does not fill keeps the
// value that was read.
avz::WindowSettings TForm8::currentSettings() const {
    avz::WindowSettings s = m_settings;
    avz::captureWindowSettings(*this, s);
    return s;
}

// The order matters here. The Host must exist before the workbench gets a reference to it, the
// grid model wraps the workbench's table, and the column widths come after setModel because the
// view's columns come from the model.
void TForm8::attach(avz::Pump& pump, avz::Dialogs& dialogs, const avz::Clock& clock,
                    CorrectionWindowLinks links) {
    m_pump = &pump;
    m_dialogs = &dialogs;
    m_links = std::move(links);
    m_host = std::make_unique<Host>(*this);
    m_workbench = std::make_unique<avz::CorrectionWorkbench>(pump, dialogs, clock, *m_host);
    m_workbench->setTemplatesDir(m_links.templatesDir);
    m_model = new CorrectionGridModel(m_workbench->table(), this);
    m_grid->setModel(m_model);
    // Column 0 is 44 pixels wide, the columns the table marks narrow are 6, and all others are 54.
    for (int c = 0; c < avz::CorrectionTable::kColumns; ++c)
        m_grid->setColumnWidth(c, c == 0                                     ? kFirstColumnWidth
                                  : avz::CorrectionTable::isNarrowColumn(c) ? kNarrowColumnWidth
                                                                             : kColumnWidth);
    // The listener is registered before the workbench's FormCreate, so any state that FormCreate
    // sets is already shown through refresh().
    m_workbench->addListener([this] { refresh(); });
    m_workbench->FormCreate();
    attachUpload();
    refresh();
}

// ---- building -----------------------------------------------------------------------------------------------

void TForm8::build() {
    m_menuBar = new QMenuBar(this);
    auto menu = [](QMenu* m, const char* name) {
        m->setObjectName(name);
        return m;
    };
    // Builds a menu action whose object name lets item() find it later. The action is not
    // checkable unless asked, and it is connected to a member slot of this form.
    auto add = [this](QMenu* m, const char* name, const char* caption, void (TForm8::*slot)(),
                      bool checkable = false) {
        QAction* a = m->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = menu(m_menuBar->addMenu("File"), "File1");
    add(file, "Saveas1", "Save as..", &TForm8::Saveas1Click);
    add(file, "Savedesktoppict1", "Save desktop picture", &TForm8::Savedesktoppict1Click);
    add(file, "Close1", "Close", &TForm8::Close1Click);
    QMenu* dataMenu = menu(m_menuBar->addMenu("Data"), "Data1");
    QMenu* mode = menu(dataMenu->addMenu("Mode"), "Mode1");
    // The group makes Origin Data and Hosei Data exclusive, and Hosei Data starts checked.
    // refresh() later sets both items from the core's originData().
    auto* modes = new QActionGroup(this);
    modes->addAction(add(mode, "OriginData1", "Origin Data", &TForm8::OriginData1Click, true));
    modes->addAction(add(mode, "HoseiData1", "Hosei Data", &TForm8::HoseiData1Click, true))->setChecked(true);
    add(dataMenu, "Record1", "Record", &TForm8::Record1Click, true);
    add(dataMenu, "ClearReset1", "Clear(Reset)", &TForm8::ClearReset1Click);
    QMenu* position = menu(m_menuBar->addMenu("Position"), "Position1");
    add(position, "Show1", "Show", &TForm8::Show1Click, true);
    QMenu* interval = menu(position->addMenu("Interval"), "Interval1");
    auto* intervals = new QActionGroup(this);
    for (const IntervalItem& i : kIntervals) {
        QAction* a = interval->addAction(avz::captionOf(i.interval));
        a->setObjectName(i.name);
        a->setCheckable(true);
        intervals->addAction(a);
        const avz::PositionInterval choice = i.interval;
        // The interval is captured by value, so each action passes its own choice to
        // chooseInterval.
        connect(a, &QAction::triggered, this, [this, choice] { chooseInterval(choice); });
    }
    // "5 sec" starts checked; the group unchecks the others whenever refresh() checks a different
    // interval.
    item("N5sec1")->setChecked(true);

    m_grid = new QTableView(this);
    m_grid->setObjectName("StringGrid1");
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    // The headers' minimum section size is lowered to 1 so the 6-pixel narrow columns and the
    // 16-pixel rows are not widened to Qt's default minimum.
    m_grid->horizontalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Fixed row heights keep the grid's rows in step with the row buttons beside it, which use the
    // same height.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Scrolling per pixel makes the vertical scroll bar's value a pixel offset, and that offset is
    // copied directly to the row-button column.
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The grid is display only: cells change only through the workbench's table and a click
    // reaches StringGrid1Click.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setTextElideMode(Qt::ElideNone);
    QFont small = m_grid->font();
    small.setPointSize(8);
    m_grid->setFont(small);
    connect(m_grid, &QTableView::clicked, this, &TForm8::StringGrid1Click);

    // RadioButton1..42 beside the grid's rows 1-42, scrolled with the grid.
    auto* rowColumn = new QWidget;
    // The button column is exactly as tall as all the grid rows together, so it can scroll as far
    // as the grid.
    rowColumn->setFixedSize(kRowButtonWidth, kRowHeight * avz::CorrectionTable::kRows);
    for (int r = 1; r <= kRows; ++r) {
        auto* b = new QRadioButton(rowColumn);
        b->setObjectName(QString("RadioButton%1").arg(r));
        // Button r sits at y = r × 16, so no button stands beside row 0, the fixed header row.
        b->setGeometry(2, r * kRowHeight, kRowButtonWidth - 2, kRowHeight);
        connect(b, &QRadioButton::clicked, this, [this, r] { RadioButtonClick(r); });
        m_rowButtons[static_cast<std::size_t>(r - 1)] = b;
    }
    // The last row's button starts checked; refresh() later shows the core's row in its place.
    m_rowButtons.back()->setChecked(true);
    m_rowArea = new QScrollArea(this);
    m_rowArea->setFrameShape(QFrame::NoFrame);
    m_rowArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowArea->setFixedWidth(kRowButtonWidth);
    m_rowArea->setWidget(rowColumn);
    // The row-button area has no scroll bars of its own; it follows the grid's vertical scroll bar
    // value pixel for pixel.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, m_rowArea->verticalScrollBar(),
            &QScrollBar::setValue);

    m_side = new QScrollArea(this);
    // The side panel is placed in its own scroll area, so its controls can still be reached when
    // the window is shorter than the panel.
    m_side->setWidgetResizable(true);
    m_side->setWidget(buildSidePanel());
    m_side->setMinimumWidth(kSideMinimumWidth);

    // The table and the controls share the width through a splitter: in a small window the operator drags
    // it to see more of either.
    auto* tableSide = new QWidget;
    auto* tableRow = new QHBoxLayout(tableSide);
    tableRow->setContentsMargins(0, 0, 0, 0);
    tableRow->setSpacing(0);
    tableRow->addWidget(m_rowArea);
    tableRow->addWidget(m_grid, 1);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName("Splitter1");
    // Neither pane can be dragged down to nothing. Stretch factors 1 and 0 give all extra width
    // from a resize to the table side.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(tableSide);
    m_splitter->addWidget(m_side);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_splitter);

    // The big position display and the countdown label float over the table.
    // Children of the table: they cover it, never the controls beside it.
    m_positionPanel = new QLabel(m_grid);
    // The overlays are children of the grid, so move(0, 0) and the centring in placeOverlays() are
    // measured inside the grid's rectangle.
    m_positionPanel->setObjectName("Panel1");
    QFont huge = m_positionPanel->font();
    huge.setPointSize(kPositionPointSize);
    huge.setBold(true);
    m_positionPanel->setFont(huge);
    m_positionPanel->setAutoFillBackground(true);
    // Black text on a white filled background, hidden until the core's showPosition() turns it on.
    m_positionPanel->setPalette(QPalette(Qt::black, Qt::white));
    m_positionPanel->hide();
    m_waitLabel = new QLabel(m_grid);
    m_waitLabel->setObjectName("Label1");
    QFont big = m_waitLabel->font();
    big.setPointSize(48);
    big.setBold(true);
    m_waitLabel->setFont(big);
    QPalette red = m_waitLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_waitLabel->setPalette(red);
    m_waitLabel->hide();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName("Timer1");
    // Each kPollMs interval runs pollTimer, which calls the workbench's tick(). refresh() starts
    // and stops this timer to follow the core's position timer.
    m_timer1->setInterval(kPollMs);
    connect(m_timer1, &QTimer::timeout, this, &TForm8::pollTimer);
    // This is only a starting size; FormCreate replaces it with the saved window settings.
    resize(500, 500);
}

QWidget* TForm8::buildSidePanel() {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    auto radio = [](const QString& caption, const QString& name) {
        auto* b = new QRadioButton(caption);
        b->setObjectName(name);
        return b;
    };

    auto* items = new QGroupBox("Items");
    items->setObjectName("GroupBoxItems");
    auto* itemsGrid = new QGridLayout(items);
    // The six item buttons fill a two-column grid: item i goes to row (i − 1) / 2 and column (i −
    // 1) % 2, so item 5 lands at row 2, column 0.
    for (int i = 1; i <= 6; ++i) {
        QRadioButton* b = radio(QString::fromUtf8(avz::hoseiItemCaptions()[static_cast<std::size_t>(i - 1)]),
                                QString("Items%1").arg(i));
        itemsGrid->addWidget(b, (i - 1) / 2, (i - 1) % 2);
        connect(b, &QRadioButton::clicked, this, [this, i] { ItemsClick(i); });
        m_items[static_cast<std::size_t>(i - 1)] = b;
    }
    column->addWidget(items);

    auto* dataStep = new QGroupBox("Data Step");
    auto* stepLayout = new QGridLayout(dataStep);
    auto* stepLabel = new QLabel("Step");
    m_step = new QLineEdit;
    m_step->setObjectName("LabeledEdit2");
    m_step->setMaxLength(8);
    // The event filter catches the field losing focus and sends that to LabeledEdit2Exit.
    // textEdited reports only the operator's own typing.
    m_step->installEventFilter(this);
    stepLabel->setBuddy(m_step);
    connect(m_step, &QLineEdit::textEdited, this, &TForm8::LabeledEdit2Change);
    stepLayout->addWidget(stepLabel, 0, 0);
    stepLayout->addWidget(m_step, 1, 0);
    const char* waveCaptions[] = {"f0", "f1", "Both"};
    auto* waveBox = new QWidget;
    auto* waveRow = new QHBoxLayout(waveBox);
    waveRow->setContentsMargins(0, 0, 0, 0);
    // Member-function pointers line up with the captions, so wave w gets caption w and slot w.
    // "Both" starts checked.
    void (TForm8::*waveSlots[])() = {&TForm8::Wave1Click, &TForm8::Wave2Click, &TForm8::Wave3Click};
    for (int w = 0; w < 3; ++w) {
        QRadioButton* b = radio(waveCaptions[w], QString("Wave%1").arg(w + 1));
        waveRow->addWidget(b);
        connect(b, &QRadioButton::clicked, this, waveSlots[w]);
        m_waves[static_cast<std::size_t>(w)] = b;
    }
    m_waves[2]->setChecked(true);
    stepLayout->addWidget(waveBox, 1, 1);
    column->addWidget(dataStep);

    auto* autoCapture = new QGroupBox("Auto Capture");
    auto* autoLayout = new QGridLayout(autoCapture);
    m_checkBox1 = new QCheckBox("Hosei-Seido-Comm/IO");
    m_checkBox1->setObjectName("CheckBox1");
    connect(m_checkBox1, &QCheckBox::clicked, this, &TForm8::CheckBox1Click);
    autoLayout->addWidget(m_checkBox1, 0, 0, 1, 2);
    const char* typeCaptions[] = {"Hosei", "Seido ", "IO-SYNC", "RS232"};
    const char* typeNames[] = {"DataType1", "DataType2", "DataType3", "RS2321"};
    void (TForm8::*typeSlots[])() = {&TForm8::DataType1Click, &TForm8::DataType2Click, &TForm8::DataType3Click,
                                     &TForm8::RS2321Click};
    for (int t = 0; t < 4; ++t) {
        QRadioButton* b = radio(typeCaptions[t], typeNames[t]);
        // The four data types take rows 1 and 2 beneath the check box, two per row: type t goes to
        // row 1 + t / 2, column t % 2.
        autoLayout->addWidget(b, 1 + t / 2, t % 2);
        connect(b, &QRadioButton::clicked, this, typeSlots[t]);
        m_dataTypes[static_cast<std::size_t>(t)] = b;
    }
    m_button5 = new QPushButton("Start");
    m_button5->setObjectName("Button5");
    connect(m_button5, &QPushButton::clicked, this, &TForm8::Button5Click);
    m_button6 = new QPushButton("Reset");
    m_button6->setObjectName("Button6");
    connect(m_button6, &QPushButton::clicked, this, &TForm8::Button6Click);
    autoLayout->addWidget(m_button5, 3, 0);
    autoLayout->addWidget(m_button6, 3, 1);
    column->addWidget(autoCapture);

    m_memo1 = new QLabel("HOSEI DATA");
    m_memo1->setObjectName("Memo1");
    m_memo1->setAutoFillBackground(true);
    m_memo1->setAlignment(Qt::AlignCenter);
    m_memo1->setMinimumHeight(24);
    QFont bold = m_memo1->font();
    bold.setBold(true);
    m_memo1->setFont(bold);
    column->addWidget(m_memo1);

    auto* motor = new QGroupBox("Motor Control");
    motor->setObjectName("GroupBoxMotor");
    auto* motorLayout = new QVBoxLayout(motor);
    auto* positionRow = new QHBoxLayout;
    positionRow->addWidget(new QLabel("Current Position"));
    m_currentPosition = new QLineEdit;
    m_currentPosition->setObjectName("CurrentPosition");
    m_currentPosition->setReadOnly(true);
    positionRow->addWidget(m_currentPosition);
    motorLayout->addLayout(positionRow);
    auto* reflector = new QGroupBox("Reflector Position");
    auto* reflectorRow = new QHBoxLayout(reflector);
    const avz::ReflectorChoice choices[] = {avz::ReflectorChoice::Org, avz::ReflectorChoice::BlackSheet,
                                            avz::ReflectorChoice::WhiteSheet, avz::ReflectorChoice::WhiteReflector};
    for (int m = 0; m < 3; ++m) {
        auto* columnBox = new QGroupBox(QString("M%1").arg(m + 1));
        auto* columnLayout = new QVBoxLayout(columnBox);
        for (int c = 0; c < 4; ++c) {
            // The reflector buttons are numbered column by column, four to a motor: motor m and
            // choice c give HanshaBan m × 4 + c + 1, so M2's third button is HanshaBan7.
            const int number = m * 4 + c + 1;
            QRadioButton* b = indicator(radio(avz::captionOf(choices[c]), QString("HanshaBan%1").arg(number)));
            columnLayout->addWidget(b);
            m_hanshaBan[static_cast<std::size_t>(number - 1)] = b;
        }
        reflectorRow->addWidget(columnBox);
    }
    motorLayout->addWidget(reflector);
    auto* motorBoxes = new QHBoxLayout;
    for (int m = 0; m < 3; ++m) {
        auto* b = indicator(new QCheckBox(QString("M%1").arg(m + 1)));
        b->setObjectName(QString("CheckBox%1").arg(m + 3));
        motorBoxes->addWidget(b);
        // Motor boxes take indices 1–3 and the Origin box takes 0, so indicatorBox(n) returns the
        // box named CheckBox n for n from 2 to 5.
        m_indicatorBoxes[static_cast<std::size_t>(m + 1)] = b;
    }
    motorLayout->addLayout(motorBoxes);
    auto* zAxis = new QGroupBox("Sensor Z-Axis");
    auto* zRow = new QHBoxLayout(zAxis);
    const char* zNames[] = {"Low", "Med", "Top1"};
    const avz::ZAxis axes[] = {avz::ZAxis::Low, avz::ZAxis::Middle, avz::ZAxis::Top1};
    for (int z = 0; z < 3; ++z) {
        QRadioButton* b = indicator(radio(avz::captionOf(axes[z]), zNames[z]));
        zRow->addWidget(b);
        m_zAxis[static_cast<std::size_t>(z)] = b;
    }
    motorLayout->addWidget(zAxis);
    auto* nd = new QGroupBox("ND Filter");
    auto* ndRow = new QHBoxLayout(nd);
    ndRow->setSpacing(1);
    for (const char* caption : {"<<<", "<<", "<", "■", ">", ">>", ">>>"}) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        b->setMaximumWidth(30);
        ndRow->addWidget(b);
    }
    auto* origin = indicator(new QCheckBox("Origin"));
    origin->setObjectName("CheckBox2");
    ndRow->addWidget(origin);
    m_indicatorBoxes[0] = origin;
    motorLayout->addWidget(nd);

    auto* sensorNum = new QGroupBox("SENSOR NUM");
    auto* sensorRow = new QHBoxLayout(sensorNum);
    const char* sensorTexts[] = {avz::CorrectionWorkbench::kSensorLetter, avz::CorrectionWorkbench::kSensorLot,
                                 avz::CorrectionWorkbench::kSensorSerial};
    // The length limits of 1, 3 and 4 match the letter, lot and serial counts that the sensor
    // number check expects.
    const int sensorLengths[] = {1, 3, 4};
    for (int e = 0; e < 3; ++e) {
        auto* field = new QLineEdit(sensorTexts[e]);
        field->setObjectName(QString("Edit%1").arg(e + 1));
        field->setMaxLength(sensorLengths[e]);
        // Any edit to any of the three fields sends all three texts together to setSensorNumber.
        connect(field, &QLineEdit::textEdited, this, &TForm8::sensorNumberChanged);
        sensorRow->addWidget(field);
        m_sensor[static_cast<std::size_t>(e)] = field;
    }
    column->addWidget(sensorNum);

    auto* hoseiData = new QGroupBox("Hosei Data");
    hoseiData->setObjectName("GroupBoxHoseiData");
    auto* hoseiLayout = new QVBoxLayout(hoseiData);
    m_button1 = new QPushButton("Create");
    m_button1->setObjectName("Button1");
    connect(m_button1, &QPushButton::clicked, this, &TForm8::Button1Click);
    hoseiLayout->addWidget(m_button1);
    buildUploadControls(hoseiLayout);
    column->addWidget(hoseiData);

    m_checkBox6 = new QCheckBox("Toggle (View <>Hosei)");
    m_checkBox6->setObjectName("CheckBox6");
    connect(m_checkBox6, &QCheckBox::clicked, this, &TForm8::CheckBox6Click);
    column->addWidget(m_checkBox6);
    // The operator's indicators last: the controls of a capture and its export stay in view above them.
    column->addWidget(motor);
    column->addStretch(1);
    return panel;
}

// ---- showing the core -------------------------------------------------------------------------------------

void TForm8::refresh() {
    // The flag makes a refresh() that is started while another is running return at once, and
    // LabeledEdit2Change ignores text changes while it is set.
    if (!m_workbench || m_refreshing) return;
    m_refreshing = true;
    const avz::CorrectionWorkbench& w = *m_workbench;
    m_model->refresh();
    // The core counts rows from 1 and the buttons from 0. An unset item or a None data type
    // becomes -1, which leaves every button of that set unchecked.
    showChoice(m_rowButtons, w.row() - 1);
    showChoice(m_items, w.item() ? *w.item() - 1 : -1);
    // The item captions are replaced by the core's captions on each refresh, so the captions set
    // during build() are only initial text.
    for (std::size_t i = 0; i < m_items.size(); ++i) m_items[i]->setText(QString::fromUtf8(w.itemCaptions()[i]));
    // A data type's button index is its enum value minus one, the same mapping that dataTypeButton
    // uses.
    const int type = w.dataType() == avz::CorrectionDataType::None ? -1 : static_cast<int>(w.dataType()) - 1;
    showChoice(m_dataTypes, type);
    showChoice(m_waves, static_cast<int>(w.wave()));
    // The step field is rewritten only when its text differs from the core's, so a matching field
    // and its cursor are left untouched while the operator types.
    if (m_step->text().toStdString() != w.stepText()) m_step->setText(QString::fromStdString(w.stepText()));
    showCheck(m_checkBox1, w.autoCapture());
    showCheck(m_checkBox6, w.toggle());
    m_memo1->setText(QString::fromStdString(w.statusText()));
    QPalette palette = m_memo1->palette();
    palette.setColor(QPalette::Window, colourOf(w.statusColour()));
    palette.setColor(QPalette::WindowText, Qt::black);
    m_memo1->setPalette(palette);

    const avz::MotorIndicators& ind = w.indicators();
    m_currentPosition->setText(QString::fromStdString(ind.currentPosition));
    for (int m = 0; m < 3; ++m) {
        const std::array<QRadioButton*, 4> columnButtons{
            m_hanshaBan[static_cast<std::size_t>(m * 4)], m_hanshaBan[static_cast<std::size_t>(m * 4 + 1)],
            m_hanshaBan[static_cast<std::size_t>(m * 4 + 2)], m_hanshaBan[static_cast<std::size_t>(m * 4 + 3)]};
        // In each motor's column, the reflector choice's enum value picks which of its four
        // buttons is checked.
        showChoice(columnButtons, static_cast<int>(ind.reflector[static_cast<std::size_t>(m)]));
        showCheck(m_indicatorBoxes[static_cast<std::size_t>(m + 1)], ind.motor[static_cast<std::size_t>(m)]);
    }
    showCheck(m_indicatorBoxes[0], ind.origin);
    showChoice(m_zAxis, static_cast<int>(ind.zAxis));

    item("OriginData1")->setChecked(w.originData());
    item("HoseiData1")->setChecked(!w.originData());
    item("Record1")->setChecked(w.recordChecked());
    item("Show1")->setChecked(w.showPosition());
    // Checking the matching interval action lets its exclusive group uncheck the others.
    for (const IntervalItem& i : kIntervals)
        if (i.interval == w.interval()) item(i.name)->setChecked(true);
    const std::string* sensor[] = {&w.sensorLetter(), &w.sensorLot(), &w.sensorSerial()};
    // As with the step field, a sensor field is set only when it differs from the core's text.
    for (std::size_t e = 0; e < m_sensor.size(); ++e)
        if (m_sensor[e]->text().toStdString() != *sensor[e]) m_sensor[e]->setText(QString::fromStdString(*sensor[e]));

    m_positionPanel->setText(QString::fromStdString(w.positionText()));
    m_positionPanel->setVisible(w.showPosition());
    m_waitLabel->setText(QString::fromStdString(w.waitText()));
    // The countdown label is shown only while the core's wait text is not empty.
    m_waitLabel->setVisible(!w.waitText().empty());
    placeOverlays();
    // The timer is started only when it is not already running, because start() on a running
    // QTimer would restart its interval on every refresh.
    if (w.positionTimer().enabled() && !m_timer1->isActive()) m_timer1->start();
    if (!w.positionTimer().enabled()) m_timer1->stop();
    m_refreshing = false;
}

void TForm8::placeOverlays() {
    // The overlays are resized to their current text and raised above the grid's viewport each
    // time they are placed.
    if (m_positionPanel->isVisible()) {
        m_positionPanel->adjustSize();
        m_positionPanel->move(0, 0);
        m_positionPanel->raise();
    }
    if (m_waitLabel->isVisible()) {
        m_waitLabel->adjustSize();
        const QRect area = m_grid->rect();
        // The label is centred in the grid and clamped at the top-left corner. For example, a
        // 200-pixel label in a 500-pixel grid goes to x = 150, while a 600-pixel label goes to x =
        // 0.
        m_waitLabel->move(area.left() + std::max(0, (area.width() - m_waitLabel->width()) / 2),
                          area.top() + std::max(0, (area.height() - m_waitLabel->height()) / 2));
        m_waitLabel->raise();
    }
}

// Moves the overlays again after a resize, so the countdown stays centred in the grid's new size.
void TForm8::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

QRadioButton* TForm8::dataTypeButton(avz::CorrectionDataType type) const {
    // Returns nullptr for None; any other type maps to the button at its enum value minus one.
    if (type == avz::CorrectionDataType::None) return nullptr;
    return m_dataTypes[static_cast<std::size_t>(type) - 1];
}

QRadioButton* TForm8::waveButton(avz::CaptureWave wave) const {
    return m_waves[static_cast<std::size_t>(wave)];
}

QCheckBox* TForm8::indicatorBox(int number) const {
    // Numbers follow the check boxes' object names: 2 is Origin and 3 to 5 are M1 to M3. Any other
    // number gives nullptr.
    return number >= 2 && number <= 5 ? m_indicatorBoxes[static_cast<std::size_t>(number - 2)] : nullptr;
}

QRadioButton* TForm8::zAxisButton(avz::ZAxis axis) const {
    return m_zAxis[static_cast<std::size_t>(axis)];
}

QLineEdit* TForm8::sensorField(int number) const {
    // Edit1 to Edit3 are numbered from 1; any other number gives nullptr.
    return number >= 1 && number <= 3 ? m_sensor[static_cast<std::size_t>(number - 1)] : nullptr;
}

QAction* TForm8::item(const char* name) const {
    // Looks up a menu action by the object name given when it was created; findChild returns
    // nullptr if no child has that name.
    return findChild<QAction*>(name);
}

std::unique_ptr<avz::Spreadsheet> TForm8::newSpreadsheet() {
    // A spreadsheet factory in the links takes precedence. Without one, an XLSX workbook is
    // created that is given the event pump.
    if (m_links.spreadsheet) return m_links.spreadsheet();
    avz::XlsxOptions options;
    options.pump = m_pump;
    return std::make_unique<avz::XlsxSpreadsheet>(options);
}

// ---- events -------------------------------------------------------------------------------------------------

void TForm8::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // At the first show the controls get the width they ask for when the window has room, else half of it.
    if (!m_splitPlaced) {
        // The split is placed only once, at the first show, because the splitter has no real width
        // before that. Later shows keep whatever position the operator dragged.
        m_splitPlaced = true;
        const int total = m_splitter->width();
        // The side panel asks for its preferred width plus a vertical scroll bar and 4 pixels, but
        // never more than half of the splitter. In a 500-pixel splitter wanting 300, the side gets
        // 250 and the table 250.
        const int wanted = m_side->widget()->sizeHint().width() + m_side->verticalScrollBar()->sizeHint().width() + 4;
        const int side = std::min(wanted, total / 2);
        m_splitter->setSizes({total - side, side});
    }
    // Spontaneous show events come from the window system, such as restoring a minimised window,
    // so the workbench's FormShow runs only for shows the program asked for.
    if (!event->spontaneous()) FormShow();
}

void TForm8::closeEvent(QCloseEvent* event) {
    // The poll timer stops before the workbench closes, so no tick reaches a workbench that is
    // closing.
    FormClose();
    QWidget::closeEvent(event);
}

bool TForm8::eventFilter(QObject* watched, QEvent* event) {
    // Only a focus loss of the step field is acted on; every event still continues to the base
    // filter.
    if (watched == m_step && event->type() == QEvent::FocusOut) LabeledEdit2Exit();
    return QWidget::eventFilter(watched, event);
}

void TForm8::FormShow() {
    if (m_workbench) m_workbench->FormShow();
}

void TForm8::FormClose() {
    m_timer1->stop();
    if (m_workbench) m_workbench->FormClose();
}

void TForm8::LabeledEdit2Change(const QString& text) {
    // Edits are passed on only when they do not come from refresh() writing the core's own text
    // back.
    if (m_workbench && !m_refreshing) m_workbench->LabeledEdit2Change(text.toStdString());
}

void TForm8::LabeledEdit2Exit() {
    if (m_workbench) m_workbench->LabeledEdit2Exit();
}

void TForm8::ItemsClick(int item) {
    if (m_workbench) m_workbench->chooseItem(item);
}

void TForm8::RadioButtonClick(int row) {
    if (m_workbench) m_workbench->chooseRow(row);
}

void TForm8::DataType1Click() {
    if (m_workbench) m_workbench->chooseDataType(avz::CorrectionDataType::Hosei);
}

void TForm8::DataType2Click() {
    if (m_workbench) m_workbench->chooseDataType(avz::CorrectionDataType::Seido);
}

void TForm8::DataType3Click() {
    if (m_workbench) m_workbench->chooseDataType(avz::CorrectionDataType::IoSync);
}

void TForm8::RS2321Click() {
    if (m_workbench) m_workbench->chooseDataType(avz::CorrectionDataType::Rs232);
}

void TForm8::Wave1Click() {
    if (m_workbench) m_workbench->chooseWave(avz::CaptureWave::F0);
}

void TForm8::Wave2Click() {
    if (m_workbench) m_workbench->chooseWave(avz::CaptureWave::F1);
}

void TForm8::Wave3Click() {
    if (m_workbench) m_workbench->chooseWave(avz::CaptureWave::Both);
}

void TForm8::CheckBox1Click() {
    if (m_workbench) m_workbench->CheckBox1Click(m_checkBox1->isChecked());
}

void TForm8::Button5Click() {
    if (m_workbench) m_workbench->Button5Click();
}

void TForm8::Button6Click() {
    if (m_workbench) m_workbench->Button6Click();
}

void TForm8::CheckBox6Click() {
    if (m_workbench) m_workbench->CheckBox6Click(m_checkBox6->isChecked());
}

void TForm8::StringGrid1Click() {
    if (m_workbench) m_workbench->StringGrid1Click();
}

void TForm8::ClearReset1Click() {
    if (m_workbench) m_workbench->ClearReset1Click();
}

void TForm8::Record1Click() {
    // Qt has already toggled the checkable action. refresh() then sets it from the core's
    // recordChecked(), whether or not the core accepted the change.
    if (m_workbench) m_workbench->Record1Click();
    refresh();
}

void TForm8::Show1Click() {
    // The action's checked state already includes the toggle from this click, so it is the new
    // value of "Show".
    if (m_workbench) m_workbench->Show1Click(item("Show1")->isChecked());
}

void TForm8::chooseInterval(avz::PositionInterval interval) {
    if (m_workbench) m_workbench->chooseInterval(interval);
}

void TForm8::OriginData1Click() {
    if (m_workbench) m_workbench->chooseOriginData(true);
}

void TForm8::HoseiData1Click() {
    if (m_workbench) m_workbench->chooseOriginData(false);
}

void TForm8::sensorNumberChanged() {
    // The three fields are always sent as one sensor number: letter, lot and serial.
    if (m_workbench)
        m_workbench->setSensorNumber(m_sensor[0]->text().toStdString(), m_sensor[1]->text().toStdString(),
                                     m_sensor[2]->text().toStdString());
}

void TForm8::Button1Click() {
    if (!m_workbench) return;
    // Each command gets a new spreadsheet, which is destroyed when the handler returns.
    const std::unique_ptr<avz::Spreadsheet> sheet = newSpreadsheet();
    m_workbench->Button1Click(*sheet);
}

void TForm8::Saveas1Click() {
    if (!m_workbench) return;
    const std::unique_ptr<avz::Spreadsheet> sheet = newSpreadsheet();
    m_workbench->Saveas1Click(*sheet);
}

void TForm8::Savedesktoppict1Click() {
    if (!m_dialogs) return;
    const std::optional<std::string> path =
        m_dialogs->saveFile(avz::FileDialogSpec{"Save As", kPictureFilter, "bmp", {}, {}});
    // A cancelled dialog or an empty path ends the command with no file written.
    if (!path || path->empty()) return;
    std::error_code ec;
    // symlink_status with an error code treats a path it cannot examine as missing. Any path that
    // does exist, including a link, asks before overwriting, and any answer but Yes ends the
    // command.
    if (std::filesystem::exists(std::filesystem::symlink_status(*path, ec)) &&
        m_dialogs->message(avz::kOverwriteText, avz::kOverwriteCaption, avz::Buttons::YesNo, avz::Icon::Warning) !=
            avz::Answer::Yes)
        return;
    // The top-left corner of the desktop; where the screen is smaller the rest stays black.
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Window id 0 grabs the whole desktop; only its top-left kPictureWidth × kPictureHeight
        // area is painted onto the black image.
        const QPixmap shot = screen->grabWindow(0, 0, 0, kPictureWidth, kPictureHeight);
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, shot);
    }
    QSaveFile file(QString::fromStdString(*path));
    // QSaveFile writes to a temporary file and replaces the target only at commit. A failure at
    // open, save or commit shows one error box, and the checks stop at the first failure.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "BMP") || !file.commit())
        m_dialogs->message("Could not save the desktop picture to " + *path, "ERROR", avz::Buttons::Ok,
                           avz::Icon::Error);
}

void TForm8::Close1Click() {
    // close() goes through closeEvent, so the timer stops and the workbench's FormClose runs as it
    // does when the window is closed any other way.
    close();
}

void TForm8::Timer1Timer() {
    if (m_workbench) m_workbench->Timer1Timer();
}

void TForm8::pollTimer() {
    // Runs on each tick of the form's poll timer and passes it on to the workbench.
    if (m_workbench) m_workbench->tick();
}
