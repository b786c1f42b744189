// TForm7: the waveform window's widgets around the WaveformWindow rules.
#include "tools/waveform_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "record/text_grid_model.h"
#include "tools/fram_editor.h"
#include "ui/window_settings_qt.h"

namespace {

using avz::Distance;
using avz::Reflector;

// Maps each CellColour to its RGB value. The yellow after the switch is reached only for a value
// outside the listed enumerators.
QColor colourOf(avz::CellColour c) {
    switch (c) {
        case avz::CellColour::Black:
            return QColor(0, 0, 0);
        case avz::CellColour::Yellow:
            return QColor(255, 255, 0);
        case avz::CellColour::Lime:
            return QColor(0, 255, 0);
        case avz::CellColour::White:
            return QColor(255, 255, 255);
        case avz::CellColour::Red:
            return QColor(255, 0, 0);
        case avz::CellColour::Aqua:
            return QColor(0, 255, 255);
    }
    return QColor(255, 255, 0);
}

// StringGrid1DrawCell: each cell in its colours and type, one line, two pixels in from its left and top.
class InspectionGridDelegate : public QStyledItemDelegate {
public:
    InspectionGridDelegate(const avz::WaveformWindow& core, QObject* parent)
        : QStyledItemDelegate(parent), m_core(core) {}

    // The editor passed to waveformCellStyle is looked up at every paint, so the aqua AGC cell
    // follows the FRAM editor opening and closing on the next repaint. save and restore keep this
    // cell's font, pen and clip from reaching the next cell. The clip keeps long text, which the
    // grid does not elide, inside its cell.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data().toString();
        avz::WaveformHost* host = m_core.host();
        const avz::FramEditor* editor = host && host->framEditorOpen() ? host->framEditor() : nullptr;
        const avz::InspectionCellStyle style =
            avz::waveformCellStyle(index.column(), index.row(), text.toStdString(), editor);
        p->save();
        p->fillRect(option.rect, colourOf(style.background));
        QFont font = option.font;
        font.setPointSize(style.pointSize);
        p->setFont(font);
        p->setPen(colourOf(style.text));
        p->setClipRect(option.rect);
        p->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    text);
        p->restore();
    }

private:
    const avz::WaveformWindow& m_core;
};

// The sheet's groups in the order of its rows, and the quantities in the order of its columns.
struct SheetRow {
    Reflector reflector;
    Distance distance;
};
// The index into this table is the sheet row. Row labels are stored by it, sheetRowLabel searches
// it, and refresh names its OHT rows with the second reflector's caption.
constexpr SheetRow kSheetRows[] = {
    {Reflector::Retro, Distance::M1_4}, {Reflector::Retro, Distance::M3_2},
    {Reflector::Retro, Distance::M6_0}, {Reflector::Retro, Distance::M3_4},
    {Reflector::Retro, Distance::M6_2}, {Reflector::Retro, Distance::M8_0},
    {Reflector::Oht, Distance::M3_2},   {Reflector::Oht, Distance::M5_0},
    {Reflector::Oht, Distance::M3_4},   {Reflector::Oht, Distance::M6_2},
    {Reflector::Oht, Distance::M8_0},   {Reflector::WhiteSheet, Distance::M6_2},
};
constexpr int kSheetColumns = 9;
// A group's nine cell numbers in column order. A 0 means the group has no cell in that column, and
// no edit is made for it.
std::array<int, kSheetColumns> cellsOf(const avz::ReflectorGroup& g) {
    return {g.agcF0, g.agcF1, g.agcMean, g.maxF0, g.maxF1, g.minF0, g.minF1, g.dPlus, g.dMinus};
}

constexpr int kPanelHeight = 24;
constexpr int kContentWidth = 690;
constexpr int kPagesHeight = 700;
constexpr int kSheetLeft = 8;
constexpr int kSheetLabelWidth = 128;
constexpr int kSheetCellWidth = 58;
constexpr int kSheetRowHeight = 24;
// Below the reflector and distance boxes (104 pixels) and the three heading lines over the cells.
constexpr int kSheetTop = 166;

// A raised frame with a centred caption inset one pixel on each side. The caption's object name is
// the panel's name plus "Caption".
QFrame* headingPanel(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(x, y, w, h);
    auto* label = new QLabel(caption, panel);
    label->setObjectName(QString(name) + "Caption");
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(1, 1, w - 2, h - 2);
    return panel;
}

// Writes only when the text differs. setText clears the selection and undo history and moves the
// cursor to the end, which would disturb a field the operator is working in.
void setTextKeeping(QLineEdit* edit, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (edit->text() != t) edit->setText(t);
}

}  // namespace

// The pages are built before the top panel, so the panel, created later and raised, lies over
// them. m_grid exists only after buildWaveformPage, so its viewport filter must be installed after
// that call. The first grid model views the core's own state until attach swaps in the program's.
// The final refresh loads every widget from the core.
TForm7::TForm7(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Form7");
    setWindowTitle("WaveForm");

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("ScrollBox");
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_content = new QWidget;
    m_content->setObjectName("Content");
    // The content is 690 by 728 pixels: the 24-pixel panel, a 2-pixel gap, the 700-pixel pages and
    // 2 more. The scroll area scrolls this content rather than resizing it.
    m_content->resize(kContentWidth, kPanelHeight + 4 + kPagesHeight);

    m_pages = new QTabWidget(m_content);
    m_pages->setObjectName("PageControl1");
    m_pages->setGeometry(0, kPanelHeight + 2, kContentWidth, kPagesHeight);
    auto* tab1 = new QWidget;
    tab1->setObjectName("TabSheet1");
    auto* tab2 = new QWidget;
    tab2->setObjectName("TabSheet2");
    m_pages->addTab(tab1, "Waveform Data");
    m_pages->addTab(tab2, "Reflector Settings");
    buildWaveformPage(tab1);
    buildReflectorPage(tab2);

    // The top panel: the step, the sample count and whether the requests run, kept at the top of the
    // scrolled window so it stays in sight on either page.
    m_panel = new QFrame(m_content);
    m_panel->setObjectName("Panel1");
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setAutoFillBackground(true);
    m_panel->setGeometry(0, 0, kContentWidth, kPanelHeight);
    m_status = new QLabel(m_panel);
    m_status->setObjectName("Label1");
    m_status->setGeometry(6, 2, kContentWidth - 12, kPanelHeight - 4);
    m_panel->raise();

    m_scroll->setWidget(m_content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // Scrolling moves the panel along with the view. Wheel events on the scroll area or the grid
    // go through eventFilter instead of the default scrolling.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { keepPanelOnTop(); });
    m_scroll->viewport()->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(m_pages, &QTabWidget::currentChanged, this, &TForm7::PageControl1Change);

    // Every change the core reports refreshes the whole window; focus requests move the keyboard
    // focus to a button.
    m_core.setChangedHandler([this] { refresh(); });
    m_core.setFocusHandler([this](avz::WaveformFocus f) { applyFocus(f); });
    m_model = new avz::TextGridModel(m_core.state().grid, this);
    m_grid->setModel(m_model);
    sizeGridColumns();
    resize(400, 400);
    refresh();
}

TForm7::~TForm7() = default;

void TForm7::buildWaveformPage(QWidget* page) {
    addLabeledEdit(page, 1, " Step :", 8, 8, 60);
    // A default step, which refresh replaces with the core's step text.
    m_edits[1]->setText("256");
    auto button = [this, page](int k, const QString& caption, QRect r, void (TForm7::*slot)()) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QString("Button%1").arg(k));
        b->setGeometry(r);
        connect(b, &QPushButton::clicked, this, slot);
        m_buttons[static_cast<std::size_t>(k)] = b;
        return b;
    };
    button(1, "Set", QRect(76, 23, 56, 24), &TForm7::Button1Click);

    // Origin and Hosei are made exclusive by m_kinds; refresh checks one or the other from the
    // core.
    m_kinds = new QButtonGroup(this);
    auto radio = [this, page](int k, const QString& caption, QRect r, void (TForm7::*slot)()) {
        auto* b = new QRadioButton(caption, page);
        b->setObjectName(QString("RadioButton%1").arg(k));
        b->setGeometry(r);
        connect(b, &QRadioButton::clicked, this, slot);
        m_radios[static_cast<std::size_t>(k)] = b;
        return b;
    };
    m_kinds->addButton(radio(14, "Origin Data", QRect(146, 6, 110, 20), &TForm7::RadioButton14Click));
    m_kinds->addButton(radio(15, "Hosei Data", QRect(146, 28, 110, 20), &TForm7::RadioButton15Click));
    m_radios[14]->setChecked(true);
    // "Old Version" is a check of its own, beside the two kinds.
    QRadioButton* old = radio(1, "Old Version", QRect(258, 6, 110, 20), &TForm7::RadioButton1Click);
    // It belongs to no group and is not auto-exclusive, so it toggles without affecting radios 14
    // and 15 on the same page.
    old->setAutoExclusive(false);

    button(2, "Start", QRect(376, 4, 70, 24), &TForm7::Button2Click);
    // Stop and Transmit start disabled; refresh enables them from the core.
    button(3, "Stop", QRect(452, 4, 70, 24), &TForm7::Button3Click)->setEnabled(false);
    button(4, "Transmit", QRect(528, 4, 80, 24), &TForm7::Button4Click)->setEnabled(false);
    button(9, "Record", QRect(376, 32, 70, 24), &TForm7::Button9Click);

    m_grid = new QTableView(page);
    m_grid->setObjectName("StringGrid1");
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    m_grid->horizontalHeader()->setDefaultSectionSize(kGridColumnWidth);
    // A display only: no editing, selection, focus, headers or scroll bars. The geometry below
    // fits every row and column plus two pixels of frame, so nothing needs scrolling.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setTextElideMode(Qt::ElideNone);
    // Black base and yellow text for any area the delegate does not paint.
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::yellow);
    m_grid->setPalette(palette);
    m_grid->setGridStyle(Qt::SolidLine);
    m_grid->setItemDelegate(new InspectionGridDelegate(m_core, m_grid));
    const int width = kGridFirstColumnWidth + (avz::kInspectionGridColumns - 1) * kGridColumnWidth;
    m_grid->setGeometry(8, 62, width + 2, avz::kInspectionGridRows * kGridRowHeight + 2);
}

// The label sits 16 pixels above its edit and is at least 100 pixels wide. Both widgets are stored
// under k, which callers use as the LabeledEdit number.
QLineEdit* TForm7::addLabeledEdit(QWidget* parent, int k, const QString& label, int x, int y, int width) {
    auto* l = new QLabel(label, parent);
    l->setObjectName(QString("LabeledEdit%1Label").arg(k));
    l->setGeometry(x, y, std::max(width, 60) + 40, 16);
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString("LabeledEdit%1").arg(k));
    e->setGeometry(x, y + 16, width, 22);
    l->setBuddy(e);
    m_edits[static_cast<std::size_t>(k)] = e;
    m_editLabels[static_cast<std::size_t>(k)] = l;
    return e;
}

void TForm7::buildReflectorPage(QWidget* page) {
    auto* reflectors = new QGroupBox("Reflector", page);
    reflectors->setObjectName("GroupBox1");
    reflectors->setGeometry(8, 4, 150, 100);
    auto* distances = new QGroupBox("Distance", page);
    distances->setObjectName("GroupBox2");
    distances->setGeometry(166, 4, 330, 100);
    m_reflectors = new QButtonGroup(this);
    m_distances = new QButtonGroup(this);
    auto radio = [this](QWidget* parent, QButtonGroup* group, int k, const char* caption, QRect r,
                        void (TForm7::*slot)()) {
        auto* b = new QRadioButton(caption, parent);
        b->setObjectName(QString("RadioButton%1").arg(k));
        b->setGeometry(r);
        group->addButton(b);
        connect(b, &QRadioButton::clicked, this, slot);
        m_radios[static_cast<std::size_t>(k)] = b;
    };
    radio(reflectors, m_reflectors, 4, "RETRO", QRect(10, 20, 130, 22), &TForm7::RadioButton4Click);
    radio(reflectors, m_reflectors, 5, "OHT", QRect(10, 44, 130, 22), &TForm7::RadioButton5Click);
    radio(reflectors, m_reflectors, 13, "White Sheet", QRect(10, 68, 130, 22), &TForm7::RadioButton13Click);
    struct DistanceRadio {
        int k;
        Distance d;
        void (TForm7::*slot)();
    };
    const DistanceRadio kDistances[] = {
        {6, Distance::M1_4, &TForm7::RadioButton6Click},   {7, Distance::M3_2, &TForm7::RadioButton7Click},
        {8, Distance::M6_0, &TForm7::RadioButton8Click},   {9, Distance::M5_0, &TForm7::RadioButton9Click},
        {10, Distance::M3_4, &TForm7::RadioButton10Click}, {11, Distance::M6_2, &TForm7::RadioButton11Click},
        {12, Distance::M8_0, &TForm7::RadioButton12Click}};
    for (int i = 0; i < 7; ++i) {
        const DistanceRadio& r = kDistances[i];
        radio(distances, m_distances, r.k, avz::captionOf(r.d),
              QRect(10 + (i % 4) * 78, 22 + (i / 4) * 30, 74, 22), r.slot);
    }
    // RETRO and the first distance are the initial choice until refresh applies the core's.
    m_radios[4]->setChecked(true);
    m_radios[6]->setChecked(true);

    // The sheet: a row a group, a column a quantity, under the "AGC" and "DIST" panels.
    const int x0 = kSheetLeft + kSheetLabelWidth;
    const int w = kSheetCellWidth;
    // The AGC panel spans the three AGC columns and DIST spans the six distance columns, 56 pixels
    // above the first row. Max and Min cover two columns each, and the subheadings sit just above
    // the cells.
    headingPanel(page, "Panel2", "AGC", x0, kSheetTop - 56, 3 * w, 20);
    QFrame* dist = headingPanel(page, "Panel3", "DIST", x0 + 3 * w, kSheetTop - 56, 6 * w, 20);
    (void)dist;
    const char* kSubHeadings[] = {"f0", "f1", "mean", "f0", "f1", "f0", "f1", "D+", "D-"};
    auto* maxLabel = new QLabel("Max", page);
    maxLabel->setObjectName("Label2");
    maxLabel->setAlignment(Qt::AlignCenter);
    maxLabel->setGeometry(x0 + 3 * w, kSheetTop - 35, 2 * w, 16);
    auto* minLabel = new QLabel("Min", page);
    minLabel->setObjectName("Label3");
    minLabel->setAlignment(Qt::AlignCenter);
    minLabel->setGeometry(x0 + 5 * w, kSheetTop - 35, 2 * w, 16);
    for (int c = 0; c < kSheetColumns; ++c) {
        auto* l = new QLabel(kSubHeadings[c], page);
        l->setObjectName(QString("Label%1").arg(4 + c));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(x0 + c * w, kSheetTop - 18, w, 16);
    }
    for (std::size_t r = 0; r < std::size(kSheetRows); ++r) {
        const auto group = avz::reflectorGroup(kSheetRows[r].reflector, kSheetRows[r].distance);
        const int y = kSheetTop + static_cast<int>(r) * kSheetRowHeight;
        auto* label = new QLabel(page);
        label->setObjectName(QString("SheetRow%1").arg(r + 1));
        label->setGeometry(kSheetLeft, y + 2, kSheetLabelWidth - 4, 20);
        m_rowLabels[r] = label;
        // Rows with no group keep only their label.
        if (!group) continue;
        const auto cells = cellsOf(*group);
        for (int c = 0; c < kSheetColumns; ++c) {
            const int k = cells[static_cast<std::size_t>(c)];
            if (k == 0) continue;
            auto* e = new QLineEdit("0", page);
            e->setObjectName(QString("Edit%1").arg(k));
            e->setGeometry(x0 + c * w, y, w - 2, 22);
            // textEdited fires only for typing, so refresh writing a cell does not feed the text
            // back to the core.
            connect(e, &QLineEdit::textEdited, this,
                    [this, k](const QString& text) { m_core.setSheetText(k, text.toStdString()); });
            m_sheet[static_cast<std::size_t>(k)] = e;
        }
    }

    // Below the twelve sheet rows, at 166 + 12 × 24 + 8 = 462.
    const int buttonsTop = kSheetTop + 12 * kSheetRowHeight + 8;
    auto button = [this, page](int k, const QString& caption, QRect r, void (TForm7::*slot)()) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QString("Button%1").arg(k));
        b->setGeometry(r);
        connect(b, &QPushButton::clicked, this, slot);
        m_buttons[static_cast<std::size_t>(k)] = b;
    };
    button(7, "Start", QRect(8, buttonsTop, 74, 26), &TForm7::Button7Click);
    button(8, "Stop", QRect(88, buttonsTop, 74, 26), &TForm7::Button8Click);
    button(5, "Set FRAM ", QRect(168, buttonsTop, 90, 26), &TForm7::Button5Click);
    button(6, "Save", QRect(264, buttonsTop, 74, 26), &TForm7::Button6Click);

    const int resultsTop = buttonsTop + 34;
    const avz::ResultTexts labels = avz::initialResultLabels();
    for (int i = 0; i < avz::kResultFields; ++i) {
        QLineEdit* e =
            addLabeledEdit(page, 2 + i, QString::fromStdString(labels[static_cast<std::size_t>(i)]),
                           8 + i * 82, resultsTop, 78);
        // The label is cut to the field's 78 pixels. The 118 pixels addLabeledEdit gives would
        // overlap the next label, which starts 82 pixels on.
        m_editLabels[static_cast<std::size_t>(2 + i)]->setGeometry(8 + i * 82, resultsTop, 78, 16);
        e->setReadOnly(true);
    }

    auto* apd = new QGroupBox("APD Setting", page);
    apd->setObjectName("GroupBox3");
    apd->setGeometry(8, resultsTop + 48, 660, 70);
    addLabeledEdit(apd, 10, "Std. APD", 10, 18, 80)->setText(avz::kStdApdDefaultText);
    addLabeledEdit(apd, 11, "M-Rate", 100, 18, 80)->setText(avz::kMagRateDefaultText);
    addLabeledEdit(apd, 12, "Result", 190, 18, 130)->setReadOnly(true);
    addLabeledEdit(apd, 13, "Setting Parameter  =   ", 330, 18, 160)->setReadOnly(true);
    auto* calculate = new QPushButton("Calculate", apd);
    calculate->setObjectName("Button10");
    calculate->setGeometry(510, 32, 90, 26);
    connect(calculate, &QPushButton::clicked, this, &TForm7::Button10Click);
    m_buttons[10] = calculate;
    // Step and the two APD fields are watched for focus changes, which eventFilter turns into
    // their Enter and Exit handlers.
    for (QLineEdit* e : {m_edits[1], m_edits[10], m_edits[11]}) e->installEventFilter(this);
    // The step reaches the core only as it is typed; refresh writing the field does not send it.
    connect(m_edits[1], &QLineEdit::textEdited, this, &TForm7::LabeledEdit1Change);
    // Any text the APD fields get, typed or put there, is what the decoder reads and the settings keep.
    connect(m_edits[10], &QLineEdit::textChanged, this, [this](const QString& t) {
        // Compared first, so refresh writing the core's own text back does not set it again.
        if (t.toStdString() != m_core.stdApdText()) m_core.setStdApdText(t.toStdString());
    });
    connect(m_edits[11], &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.toStdString() != m_core.magRateText()) m_core.setMagRateText(t.toStdString());
    });
}

// Each accessor returns null for an index outside the range the window builds.
QPushButton* TForm7::button(int k) const {
    return k >= 1 && k <= 10 ? m_buttons[static_cast<std::size_t>(k)] : nullptr;
}

QRadioButton* TForm7::radioButton(int k) const {
    return k >= 1 && k <= 15 ? m_radios[static_cast<std::size_t>(k)] : nullptr;
}

QLineEdit* TForm7::labeledEdit(int k) const {
    return k >= 1 && k <= 13 ? m_edits[static_cast<std::size_t>(k)] : nullptr;
}

QLabel* TForm7::labeledEditLabel(int k) const {
    return k >= 1 && k <= 13 ? m_editLabels[static_cast<std::size_t>(k)] : nullptr;
}

QLineEdit* TForm7::sheetEdit(int k) const {
    return k >= 1 && k <= avz::ReflectorSheet::kCells ? m_sheet[static_cast<std::size_t>(k)] : nullptr;
}

// Returns null for a pair not in kSheetRows, such as WhiteSheet at M1_4.
QLabel* TForm7::sheetRowLabel(Reflector reflector, Distance distance) const {
    for (std::size_t r = 0; r < std::size(kSheetRows); ++r)
        if (kSheetRows[r].reflector == reflector && kSheetRows[r].distance == distance) return m_rowLabels[r];
    return nullptr;
}

// Reads this window's settings, sized against the main window's client area, applies them to the
// window, then passes the stored APD texts to the core.
void TForm7::FormCreate(const avz::SettingsStore& store, int mainClientWidth, int mainClientHeight) {
    m_settings = avz::readWindowSettings(store, avz::WindowKind::Waveform, mainClientWidth, mainClientHeight);
    avz::applyWindowSettings(*this, m_settings);
    m_core.FormCreate(m_settings.stdApdText, m_settings.magRateText);
}

// Starts from the settings read at creation, so members not captured here keep those values; the
// window geometry and the core's current APD texts replace the rest.
avz::WindowSettings TForm7::currentSettings() const {
    avz::WindowSettings s = m_settings;
    avz::captureWindowSettings(*this, s);
    s.stdApdText = m_core.stdApdText();
    s.magRateText = m_core.magRateText();
    return s;
}

void TForm7::attach(avz::WaveformHost* host, avz::InspectionState& state) {
    m_core.attach(host, state);
    // The grid shown is the program's from now on.
    auto* model = new avz::TextGridModel(m_core.state().grid, this);
    m_grid->setModel(model);
    // The new model is set before the old one is deleted, so the view never holds a deleted model.
    delete m_model;
    m_model = model;
    sizeGridColumns();
    refresh();
}

void TForm7::sizeGridColumns() {
    // Column widths belong to the model's columns: set again whenever the grid gets a model.
    m_grid->setColumnWidth(0, kGridFirstColumnWidth);
    for (int c = 1; c < avz::kInspectionGridColumns; ++c) m_grid->setColumnWidth(c, kGridColumnWidth);
}

void TForm7::refresh() {
    // Setting widgets emits signals that can reach the core and call back here through the changed
    // handler. The flag stops that recursion and makes PageControl1Change ignore tab moves made
    // here.
    if (m_refreshing) return;
    m_refreshing = true;
    const avz::InspectionState& s = m_core.state();
    // While the operator is in the step field and its text already matches the core, it is left as
    // typed; otherwise it shows the core's step.
    if (!m_edits[1]->hasFocus() || m_edits[1]->text().toStdString() != m_core.stepText())
        setTextKeeping(m_edits[1], m_core.stepText());
    m_radios[14]->setChecked(!m_core.hoseiData());
    m_radios[15]->setChecked(m_core.hoseiData());
    m_radios[1]->setChecked(m_core.oldVersion());
    m_buttons[3]->setEnabled(m_core.stopEnabled());
    m_buttons[4]->setEnabled(m_core.transmitEnabled());
    switch (m_core.reflector()) {
        case Reflector::Retro:
            m_radios[4]->setChecked(true);
            break;
        case Reflector::Oht:
            m_radios[5]->setChecked(true);
            break;
        case Reflector::WhiteSheet:
            m_radios[13]->setChecked(true);
            break;
    }
    const int distanceRadio[] = {6, 7, 8, 9, 10, 11, 12};
    // distanceRadio maps the distance's enum value to its radio number: value 0 to radio 6, value
    // 6 to radio 12.
    m_radios[static_cast<std::size_t>(distanceRadio[static_cast<int>(m_core.distance())])]->setChecked(true);
    const QString second = QString::fromStdString(m_core.secondReflectorCaption());
    m_radios[5]->setText(second);
    for (std::size_t r = 0; r < std::size(kSheetRows); ++r) {
        const Reflector f = kSheetRows[r].reflector;
        // OHT rows take the second reflector's caption, the same text radio 5 shows.
        const QString name = f == Reflector::Oht ? second : QString(avz::captionOf(f));
        m_rowLabels[r]->setText(name + "  " + avz::captionOf(kSheetRows[r].distance));
    }
    for (int i = 0; i < avz::kResultFields; ++i) {
        const auto k = static_cast<std::size_t>(2 + i);
        m_editLabels[k]->setText(QString::fromStdString(m_core.resultLabels()[static_cast<std::size_t>(i)]));
        setTextKeeping(m_edits[k], m_core.resultTexts()[static_cast<std::size_t>(i)]);
    }
    setTextKeeping(m_edits[10], m_core.stdApdText());
    setTextKeeping(m_edits[11], m_core.magRateText());
    setTextKeeping(m_edits[12], s.result);
    setTextKeeping(m_edits[13], s.settingParameter);
    for (int k = 1; k <= avz::ReflectorSheet::kCells; ++k) {
        QLineEdit* e = m_sheet[static_cast<std::size_t>(k)];
        // A cell being typed in keeps what the operator types.
        if (e && !e->hasFocus()) setTextKeeping(e, s.sheet.text(k));
    }
    // The core decides the page. PageControl1Change ignores this change because the flag is set.
    if (m_pages->currentIndex() != m_core.page()) m_pages->setCurrentIndex(m_core.page());
    m_model->refresh();
    m_grid->viewport()->update();
    avz::WaveformHost* host = m_core.host();
    const bool running = host && host->waveFormChecked();
    // Shows, for instance, "Step 256    Samples 10    NG 0    Stopped", with Requesting while the
    // host's waveform check is on.
    m_status->setText(QString("Step %1    Samples %2    NG %3    %4")
                          .arg(QString::fromStdString(m_core.stepText()))
                          .arg(s.stats.count)
                          .arg(s.stats.ngCount)
                          .arg(running ? "Requesting" : "Stopped"));
    m_refreshing = false;
}

void TForm7::keepPanelOnTop() {
    // Placing the panel at the scroll offset keeps it at the visible top of the content; raise
    // keeps it above the pages.
    m_panel->move(0, m_scroll->verticalScrollBar()->value());
    m_panel->raise();
}

void TForm7::applyFocus(avz::WaveformFocus focus) {
    // Other focus values leave the focus where it is.
    if (focus == avz::WaveformFocus::Set)
        m_buttons[1]->setFocus();
    else if (focus == avz::WaveformFocus::ReflectorStart)
        m_buttons[7]->setFocus();
}

void TForm7::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows from the window system, such as restoring from minimised, are spontaneous. Only shows
    // the program asks for reposition the panel and reach FormShow.
    if (event->spontaneous()) return;
    keepPanelOnTop();
    FormShow();
}

void TForm7::closeEvent(QCloseEvent* event) {
    // The core closes before the base class handles the close.
    FormClose();
    QWidget::closeEvent(event);
}

bool TForm7::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == m_scroll->viewport() || watched == m_grid->viewport())) {
        auto* w = static_cast<QWheelEvent*>(event);
        const int dy = w->angleDelta().y();
        if (dy != 0) wheel(dy < 0, w->globalPosition().toPoint().y());
        // Wheel events here are always consumed, so the scroll area never scrolls by itself. A
        // purely horizontal wheel, with dy 0, does nothing.
        return true;
    }
    // Focus moving inside the window is what enters and leaves a field; another window taking the focus (a
    // message box, the main window) is not.
    const bool focusIn = event->type() == QEvent::FocusIn;
    const bool focusOut = event->type() == QEvent::FocusOut;
    if (focusIn || focusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return QWidget::eventFilter(watched, event);
        if (watched == m_edits[1] && focusOut) LabeledEdit1Exit();
        // The APD fields report both entering and leaving; the step field reports only leaving.
        if (watched == m_edits[10]) focusIn ? LabeledEdit10Enter() : LabeledEdit10Exit();
        if (watched == m_edits[11]) focusIn ? LabeledEdit11Enter() : LabeledEdit11Exit();
    }
    return QWidget::eventFilter(watched, event);
}

void TForm7::wheel(bool down, int screenY) {
    if (down)
        FormMouseWheelDown(screenY);
    else
        FormMouseWheelUp(screenY);
}

void TForm7::FormMouseWheelDown(int screenY) {
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const QRect frame = frameGeometry();
    // wheelScrollPosition gets the pointer's screen height, the window frame, and the bar's value
    // and maximum. When it gives nothing the bar stays put, but the panel is placed again either
    // way.
    if (const auto p = avz::wheelScrollPosition(true, screenY, frame.top(), frame.height(), bar->value(),
                                                bar->maximum()))
        bar->setValue(*p);
    keepPanelOnTop();
}

void TForm7::FormMouseWheelUp(int screenY) {
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const QRect frame = frameGeometry();
    if (const auto p = avz::wheelScrollPosition(false, screenY, frame.top(), frame.height(), bar->value(),
                                                bar->maximum()))
        bar->setValue(*p);
    keepPanelOnTop();
}

void TForm7::FormShow() {
    m_core.FormShow();
}

void TForm7::FormClose() {
    m_core.FormClose();
}

void TForm7::LabeledEdit1Change() {
    m_core.LabeledEdit1Change(m_edits[1]->text().toStdString());
}

void TForm7::LabeledEdit1Exit() {
    m_core.LabeledEdit1Exit();
}

// Each handler from here on forwards to the core method of the same name.
void TForm7::Button1Click() {
    m_core.Button1Click();
}
void TForm7::Button2Click() {
    m_core.Button2Click();
}
void TForm7::Button3Click() {
    m_core.Button3Click();
}
void TForm7::Button4Click() {
    m_core.Button4Click();
}
void TForm7::Button5Click() {
    m_core.Button5Click();
}
void TForm7::Button6Click() {
    m_core.Button6Click();
}
void TForm7::Button7Click() {
    m_core.Button7Click();
}
void TForm7::Button8Click() {
    m_core.Button8Click();
}
void TForm7::Button9Click() {
    m_core.Button9Click();
}
void TForm7::Button10Click() {
    m_core.Button10Click();
}
void TForm7::RadioButton1Click() {
    // Radio 1 toggles on its own, so its checked state goes along with the call.
    m_core.RadioButton1Click(m_radios[1]->isChecked());
}
void TForm7::RadioButton4Click() {
    m_core.RadioButton4Click();
}
void TForm7::RadioButton5Click() {
    m_core.RadioButton5Click();
}
void TForm7::RadioButton6Click() {
    m_core.RadioButton6Click();
}
void TForm7::RadioButton7Click() {
    m_core.RadioButton7Click();
}
void TForm7::RadioButton8Click() {
    m_core.RadioButton8Click();
}
void TForm7::RadioButton9Click() {
    m_core.RadioButton9Click();
}
void TForm7::RadioButton10Click() {
    m_core.RadioButton10Click();
}
void TForm7::RadioButton11Click() {
    m_core.RadioButton11Click();
}
void TForm7::RadioButton12Click() {
    m_core.RadioButton12Click();
}
void TForm7::RadioButton13Click() {
    m_core.RadioButton13Click();
}
void TForm7::RadioButton14Click() {
    m_core.RadioButton14Click();
}
void TForm7::RadioButton15Click() {
    m_core.RadioButton15Click();
}
void TForm7::LabeledEdit10Enter() {
    m_core.LabeledEdit10Enter();
}
void TForm7::LabeledEdit11Enter() {
    m_core.LabeledEdit11Enter();
}
void TForm7::LabeledEdit10Exit() {
    m_core.LabeledEdit10Exit();
}
void TForm7::LabeledEdit11Exit() {
    m_core.LabeledEdit11Exit();
}

void TForm7::PageControl1Change(int page) {
    // Tab changes made by refresh are not passed back to the core.
    if (!m_refreshing) m_core.PageControl1Change(page);
}
