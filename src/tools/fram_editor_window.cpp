// TForm6: the FRAM editor window over its core.
#include "tools/fram_editor_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "ui/window_settings_qt.h"

namespace {

// These are the colours for the fixed cells, the selected cells and the help line's text.
const QColor kLime(0, 255, 0);
const QColor kAqua(0, 255, 255);
const QColor kYellow(255, 255, 0);
// kTextInset is the pixel gap between a cell's top-left corner and its text. kMargin is the gap
// between the window's edge and the grid and panel.
constexpr int kTextInset = 2;
constexpr int kMargin = 8;

// Black and any value not listed fall through to black.
QColor colourOf(avz::FramTextColour c) {
    switch (c) {
        case avz::FramTextColour::Red:
            return QColor(255, 0, 0);
        case avz::FramTextColour::Blue:
            return QColor(0, 0, 255);
        case avz::FramTextColour::Black:
            break;
    }
    return QColor(0, 0, 0);
}

// Fixed cells lime on black, the selected cells aqua on black, the others in the grid's text colour; the text
// one line at two pixels in from the cell's left and top.
class FramCellDelegate : public QStyledItemDelegate {
public:
    // Holds a reference to the editor so that each paint reads the current text colour.
    FramCellDelegate(QObject* parent, const avz::FramEditor& editor)
        : QStyledItemDelegate(parent), m_editor(editor) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Row 0 and column 0 are the label cells, the same cells the editor refuses to edit.
        const bool fixed = index.row() == 0 || index.column() == 0;
        const bool selected = !fixed && (option.state & QStyle::State_Selected);
        // save and restore keep the pen and font changes from carrying over to other cells.
        p->save();
        p->fillRect(option.rect, fixed || selected ? QColor(0, 0, 0) : QColor(255, 255, 255));
        p->setPen(fixed ? kLime : selected ? kAqua : colourOf(m_editor.textColour()));
        p->setFont(option.font);
        // Only the left and top edges are inset, and the right and bottom stay at the cell's edge.
        const QRect text = option.rect.adjusted(kTextInset, kTextInset, 0, 0);
        p->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
        p->restore();
    }

private:
    const avz::FramEditor& m_editor;
};

}  // namespace

void FramGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The base hands an open editor's text to the cell first, so the selection sees what was typed.
    QTableWidget::currentChanged(current, previous);
    // An invalid index, such as when the current cell is cleared, emits nothing.
    if (current.isValid()) emit cellSelected();
}

// QTableWidget takes rows then columns, while the editor's grid takes column then row, and both
// are sized from kFramGridRows and kFramGridColumns. Qt::Tool with stays-on-top keeps this window
// above others.
TForm6::TForm6(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_grid(new FramGrid(avz::kFramGridRows, avz::kFramGridColumns, this)),
      m_help(new QLabel(this)),
      m_panel1(new QFrame(this)),
      m_panel2(new QFrame(m_panel1)),
      m_read(new QPushButton("Read", m_panel1)),
      m_write(new QPushButton("Write", m_panel1)),
      m_presets{new QToolButton(m_panel2), new QToolButton(m_panel2), new QToolButton(m_panel2)},
      m_dist(new QCheckBox("Dist", m_panel1)),
      m_level(new QCheckBox("Level", m_panel1)),
      m_agc(new QCheckBox("AGC", m_panel1)) {
    setObjectName("Form6");
    setWindowTitle("FRAM Editor");

    m_grid->setObjectName("StringGrid1");
    // Header views are hidden because row 0 and column 0 of the cells carry the labels.
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    // A minimum section size of 1 lets the default sizes below apply even when they are smaller
    // than the style's minimum.
    m_grid->horizontalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->horizontalHeader()->setDefaultSectionSize(kCellWidth);
    m_grid->verticalHeader()->setDefaultSectionSize(kCellHeight);
    // Scroll bars are off and the geometry below is the cells' total size plus one pixel, so every
    // cell shows at once.
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Editing starts on typing, a double click or the platform's edit key. Selecting a cell alone
    // does not start an edit.
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed);
    m_grid->setItemDelegate(new FramCellDelegate(m_grid, m_editor));
    m_grid->setFrameStyle(QFrame::NoFrame);
    m_grid->setGeometry(kMargin, kMargin, avz::kFramGridColumns * kCellWidth + 1,
                        avz::kFramGridRows * kCellHeight + 1);
    // Every cell gets an item, since refresh only sets text on items that exist. Fixed cells are
    // only enabled, so they can't be selected or edited.
    for (int row = 0; row < avz::kFramGridRows; ++row) {
        for (int column = 0; column < avz::kFramGridColumns; ++column) {
            auto* item = new QTableWidgetItem;
            const bool fixed = row == 0 || column == 0;
            item->setFlags(fixed ? Qt::ItemIsEnabled
                                 : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            m_grid->setItem(row, column, item);
        }
    }
    // Mouse tracking delivers moves without a pressed button, and the filter turns them into
    // help-line updates.
    m_grid->viewport()->setMouseTracking(true);
    m_grid->viewport()->installEventFilter(this);

    // The help line sits 4 px under the grid and is 20 px high. Panel1 starts 28 px under the
    // grid, which is 4 px below the help line.
    const int gridBottom = m_grid->geometry().bottom() + 1;
    m_help->setObjectName("Label1");
    m_help->setAutoFillBackground(true);
    QPalette helpColours = m_help->palette();
    helpColours.setColor(QPalette::Window, QColor(0, 0, 0));
    helpColours.setColor(QPalette::WindowText, kYellow);
    m_help->setPalette(helpColours);
    m_help->setGeometry(kMargin, gridBottom + 4, m_grid->width(), 20);
    m_help->setMouseTracking(true);
    m_help->installEventFilter(this);
    // Hidden until the editor reports a word under the mouse.
    m_help->hide();

    m_panel1->setObjectName("Panel1");
    m_panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel1->setGeometry(kMargin, gridBottom + 28, m_grid->width(), 70);
    m_read->setObjectName("Button1");
    m_read->setGeometry(8, 8, 75, 25);
    m_write->setObjectName("Button2");
    m_write->setGeometry(90, 8, 75, 25);
    m_dist->setObjectName("CheckBox2");
    m_dist->setGeometry(8, 40, 60, 22);
    m_level->setObjectName("CheckBox3");
    m_level->setGeometry(72, 40, 64, 22);
    m_agc->setObjectName("CheckBox4");
    m_agc->setGeometry(140, 40, 60, 22);

    m_panel2->setObjectName("Panel2");
    m_panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Panel2 sits against panel1's right edge with an 8 px inset.
    m_panel2->setGeometry(m_panel1->width() - 8 - 270, 8, 270, 54);
    static const char* const kCaptions[3] = {"調整前", "補正前", "出荷時"};
    for (int i = 0; i < 3; ++i) {
        QToolButton* b = m_presets[i];
        b->setObjectName(QString("SpeedButton%1").arg(i + 1));
        b->setText(QString::fromUtf8(kCaptions[i]));
        // The buttons are 80 px wide at 86 px steps, which leaves 6 px between them: x is 8, 94
        // and 180.
        b->setGeometry(8 + 86 * i, 12, 80, 30);
    }
    // Only the first preset button has red text.
    QPalette red = m_presets[0]->palette();
    red.setColor(QPalette::ButtonText, QColor(255, 0, 0));
    m_presets[0]->setPalette(red);

    // The form itself is included so that moves over its empty parts hide the help. Panel2 gets
    // the filter only for presses, since it has no mouse tracking.
    for (QWidget* w : std::initializer_list<QWidget*>{m_panel1, m_read, m_write, this}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    m_panel2->installEventFilter(this);
    // The width is the grid width plus a margin on each side, and the height runs to panel1's
    // bottom plus a margin.
    setFixedSize(m_grid->width() + 2 * kMargin, m_panel1->geometry().bottom() + 1 + kMargin);

    connect(m_read, &QPushButton::clicked, this, &TForm6::Button1Click);
    connect(m_write, &QPushButton::clicked, this, &TForm6::Button2Click);
    connect(m_presets[0], &QToolButton::clicked, this, &TForm6::SpeedButton1Click);
    connect(m_presets[1], &QToolButton::clicked, this, &TForm6::SpeedButton2Click);
    connect(m_presets[2], &QToolButton::clicked, this, &TForm6::SpeedButton3Click);
    connect(m_dist, &QCheckBox::clicked, this, &TForm6::CheckBox2Click);
    connect(m_level, &QCheckBox::clicked, this, &TForm6::CheckBox3Click);
    connect(m_agc, &QCheckBox::clicked, this, &TForm6::CheckBox4Click);
    connect(m_grid, &FramGrid::cellSelected, this, &TForm6::StringGrid1SelectCell);
    // Edits reach the editor through cellEdited. refresh blocks these signals while it writes
    // texts back.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { cellEdited(item); });

    // From here each editor change repaints the window. The first refresh writes the labels that
    // the editor's constructor set.
    m_editor.setChangedHandler([this] { refresh(); });
    refresh();
}

// Reads the stored placement for the FRAM window, given the main window's client size, and applies
// it.
void TForm6::FormCreate(const avz::SettingsStore& store, int mainClientWidth, int mainClientHeight) {
    m_settings = avz::readWindowSettings(store, avz::WindowKind::Fram, mainClientWidth, mainClientHeight);
    avz::applyWindowSettings(*this, m_settings);
}

// Starts from the settings read at creation, so fields the capture does not set keep their stored
// values.
avz::WindowSettings TForm6::currentSettings() const {
    avz::WindowSettings s = m_settings;
    avz::captureWindowSettings(*this, s);
    return s;
}

// Only disabling passes through and true is ignored, so only the editor itself enables Write:
// after a read, during a write exchange or on close.
void TForm6::setWriteEnabled(bool enabled) {
    if (!enabled) m_editor.noBlock();
}

bool TForm6::writeEnabled() const {
    return m_editor.writeEnabled();
}

// Numbers are 1-based, so 3 gives the third button and 0 or 4 give null.
QToolButton* TForm6::presetButton(int number) const {
    return number >= 1 && number <= 3 ? m_presets[number - 1] : nullptr;
}

QColor TForm6::textColour() const {
    return colourOf(m_editor.textColour());
}

// m_refreshing and the blocked signals together keep the texts written here from coming back
// through cellEdited.
void TForm6::refresh() {
    m_refreshing = true;
    m_grid->blockSignals(true);
    const avz::TextGrid& cells = m_editor.grid();
    for (int row = 0; row < avz::kFramGridRows; ++row) {
        for (int column = 0; column < avz::kFramGridColumns; ++column) {
            QTableWidgetItem* item = m_grid->item(row, column);
            const QString text = QString::fromStdString(cells.cell(column, row));
            // Only cells whose text differs are written, and cells without an item are skipped.
            if (item && item->text() != text) item->setText(text);
        }
    }
    m_grid->blockSignals(false);
    m_read->setEnabled(m_editor.readEnabled());
    m_write->setEnabled(m_editor.writeEnabled());
    // Only the first preset button follows the editor's state, and the others stay enabled.
    m_presets[0]->setEnabled(m_editor.beforeAdjustmentEnabled());
    m_dist->setChecked(m_editor.dist());
    m_level->setChecked(m_editor.level());
    m_agc->setChecked(m_editor.agc());
    m_help->setText(QString::fromStdString(m_editor.helpText()));
    m_help->setVisible(m_editor.helpVisible());
    m_refreshing = false;
    m_grid->viewport()->update();
    // The state shows at once, also while a write waits on the sensor.
    if (isVisible()) m_grid->viewport()->repaint();
}

// The item's column and row are passed in the editor's column-first order.
void TForm6::cellEdited(QTableWidgetItem* item) {
    if (m_refreshing || !item) return;
    m_editor.setCellText(item->column(), item->row(), item->text().toStdString());
}

void TForm6::Button1Click() {
    m_editor.Button1Click();
}

void TForm6::Button2Click() {
    m_editor.Button2Click();
}

void TForm6::SpeedButton1Click() {
    m_editor.SpeedButton1Click();
}

void TForm6::SpeedButton2Click() {
    m_editor.SpeedButton2Click();
}

void TForm6::SpeedButton3Click() {
    m_editor.SpeedButton3Click();
}

void TForm6::StringGrid1SelectCell() {
    m_editor.StringGrid1SelectCell();
}

// Coordinates are in the viewport. A point off the cells becomes (-1, -1), which the editor treats
// as off the grid.
void TForm6::StringGrid1MouseMove(int x, int y) {
    const QModelIndex at = m_grid->indexAt(QPoint(x, y));
    m_editor.StringGrid1MouseMove(at.isValid() ? at.column() : -1, at.isValid() ? at.row() : -1);
}

void TForm6::Panel1MouseMove() {
    m_editor.hideHelp();
}
void TForm6::Button1MouseMove() {
    m_editor.hideHelp();
}
void TForm6::Button2MouseMove() {
    m_editor.hideHelp();
}
void TForm6::Label1MouseMove() {
    m_editor.hideHelp();
}
void TForm6::FormMouseMove() {
    m_editor.hideHelp();
}
void TForm6::Panel2Click() {
    m_editor.hideHelp();
}

void TForm6::CheckBox2Click() {
    m_editor.setDist(m_dist->isChecked());
}
void TForm6::CheckBox3Click() {
    m_editor.setLevel(m_level->isChecked());
}
void TForm6::CheckBox4Click() {
    m_editor.setAgc(m_agc->isChecked());
}

// Without a host the close counts as not shutting down, so the full close handling runs, including
// the question dialog.
void TForm6::closeEvent(QCloseEvent* event) {
    avz::FramEditorHost* host = m_editor.host();
    m_editor.FormClose(host && host->framPump().shuttingDown());
    QWidget::closeEvent(event);
}

// Moves are routed by the watched object, and a press counts only on panel2. The base result is
// returned, so every event still reaches its widget.
bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (watched == m_grid->viewport()) {
            // position() gives the point in the viewport's coordinates, which is what indexAt
            // expects.
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            StringGrid1MouseMove(p.x(), p.y());
        } else if (watched == m_panel1) {
            Panel1MouseMove();
        } else if (watched == m_read) {
            Button1MouseMove();
        } else if (watched == m_write) {
            Button2MouseMove();
        } else if (watched == m_help) {
            Label1MouseMove();
        } else if (watched == this) {
            FormMouseMove();
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == m_panel2) {
        Panel2Click();
    }
    return QWidget::eventFilter(watched, event);
}
