// TForm10: the standard and advanced choices of the firmware update and its "Update" button.
#include "firmware/update_options_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The eleven flash sectors by box, and which of them the advanced choice may leave unwritten.
struct Box {
    // The sector's start address, shown as the box's text; the array index k is box CheckBox(k +
    // 1).
    const char* caption;
    // True for the four boxes (C0000, D0000, FA000, FE000) that RadioButton2Click enables and
    // RadioButton1Click unchecks; the other seven stay checked and disabled in both modes.
    bool decides;
};
// The order must match optionsState, whose checkBox(3), (4), (8) and (10) read indices 2, 3, 7 and
// 9: C0000, D0000, FA000 and FE000.
constexpr Box kBoxCaptions[TForm10::kBoxes] = {
    {"A0000", false}, {"B0000", false}, {"C0000", true},  {"D0000", true}, {"E0000", false}, {"F0000", false},
    {"F8000", false}, {"FA000", true},  {"FC000", false}, {"FE000", true}, {"FF000", false}};

}  // namespace

TForm10::TForm10(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("Form10");
    setWindowTitle("Firmware Update");
    setFixedSize(250, 290);

    m_radioButton1 = new QRadioButton("Standard (Recommended)", this);
    m_radioButton1->setObjectName("RadioButton1");
    m_radioButton1->setGeometry(16, 10, 220, 20);
    m_radioButton1->setChecked(true);
    m_radioButton2 = new QRadioButton("Advanced", this);
    m_radioButton2->setObjectName("RadioButton2");
    m_radioButton2->setGeometry(16, 34, 220, 20);
    connect(m_radioButton1, &QRadioButton::clicked, this, &TForm10::RadioButton1Click);
    connect(m_radioButton2, &QRadioButton::clicked, this, &TForm10::RadioButton2Click);

    m_label = new QLabel("BOOT ADDRESS BLOCKS", this);
    m_label->setObjectName("Label1");
    m_label->setGeometry(16, 64, 220, 18);
    for (int k = 0; k < kBoxes; ++k) {
        auto* box = new QCheckBox(kBoxCaptions[k].caption, this);
        box->setObjectName(QString("CheckBox%1").arg(k + 1));
        // The first six boxes form a left column at x 24 and the rest a right column at x 136,
        // with rows 24 px apart; for example, k = 7 (FA000) lands at x 136, y 88 + 24 * 1 = 112.
        box->setGeometry(k < 6 ? 24 : 136, 88 + 24 * (k % 6), 100, 20);
        // Every box starts checked and disabled; the first showEvent runs selectStandard, which
        // unchecks the four boxes that decide.
        box->setChecked(true);
        box->setEnabled(false);
        m_boxes[static_cast<std::size_t>(k)] = box;
    }

    m_button1 = new QPushButton("Update", this);
    m_button1->setObjectName("Button1");
    m_button1->setGeometry(40, 245, 75, 25);
    m_button2 = new QPushButton("Cancel", this);
    m_button2->setObjectName("Button2");
    m_button2->setGeometry(135, 245, 75, 25);
    connect(m_button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    connect(m_button2, &QPushButton::clicked, this, &TForm10::Button2Click);
}

QCheckBox* TForm10::checkBox(int number) const {
    // Numbers outside 1..11 give nullptr; optionsState only passes fixed numbers within that
    // range.
    return number >= 1 && number <= kBoxes ? m_boxes[static_cast<std::size_t>(number - 1)] : nullptr;
}

avz::UpdateOptionsState TForm10::optionsState() const {
    avz::UpdateOptionsState s;
    s.shown = isVisible();
    s.advanced = m_radioButton2->isChecked();
    s.c0000 = checkBox(3)->isChecked();
    s.d0000 = checkBox(4)->isChecked();
    s.fa000 = checkBox(8)->isChecked();
    s.fe000 = checkBox(10)->isChecked();
    s.updateButtonEnabled = m_button1->isEnabled();
    return s;
}

void TForm10::selectStandard() {
    m_radioButton1->setChecked(true);
    // setChecked does not emit clicked, so the slot is called directly to set the boxes as a real
    // click would.
    RadioButton1Click();
}

void TForm10::RadioButton1Click() {
    for (int k = 0; k < kBoxes; ++k) {
        QCheckBox* box = m_boxes[static_cast<std::size_t>(k)];
        // In standard mode the deciding boxes end unchecked and the others checked, and none of
        // them can be changed.
        box->setChecked(!kBoxCaptions[k].decides);
        box->setEnabled(false);
    }
}

void TForm10::RadioButton2Click() {
    // Advanced mode only enables the four deciding boxes and keeps their current checks, which are
    // unchecked after the standard choice unless the user has changed them.
    for (int k = 0; k < kBoxes; ++k)
        m_boxes[static_cast<std::size_t>(k)]->setEnabled(kBoxCaptions[k].decides);
}

void TForm10::Button1Click() {
    // The button stays disabled while updateRequested's handlers run, so optionsState reports it
    // as disabled to the upload during that time.
    m_button1->setEnabled(false);
    emit updateRequested();
    m_button1->setEnabled(true);
}

void TForm10::Button2Click() {
    close();
}

void TForm10::FormShow() {
    selectStandard();
}

void TForm10::FormClose() {
    // While the program closes, the choices are left as they are; otherwise every close resets the
    // window to standard.
    if (m_shuttingDown && m_shuttingDown()) return;
    selectStandard();
}

void TForm10::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TForm10::closeEvent(QCloseEvent* event) {
    FormClose();
    // The close is always accepted.
    event->accept();
}
