// TForm9: the I/O check window's boxes, lamps and pictures, its handlers and placement.
#include "tools/io_check_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShowEvent>

#include "ui/captions.h"
#include "ui/window_settings_qt.h"

namespace avz {

IoCheckBox::IoCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

// Qt's three check states map onto IoBox, and PartiallyChecked, which the default branch catches,
// becomes Grayed.
IoBox IoCheckBox::box() const {
    switch (checkState()) {
        case Qt::Unchecked:
            return IoBox::Unchecked;
        case Qt::Checked:
            return IoBox::Checked;
        default:
            return IoBox::Grayed;
    }
}

// This is the inverse of box(): any value other than Unchecked or Checked is shown as partially
// checked, so Grayed round-trips through the two methods.
void IoCheckBox::setBox(IoBox box) {
    setCheckState(box == IoBox::Unchecked ? Qt::Unchecked
                  : box == IoBox::Checked ? Qt::Checked
                                          : Qt::PartiallyChecked);
}

// Qt calls this when a click toggles the box. The nine signal boxes are three-state and step
// through nextClickState, while the two-state ZOOM box keeps Qt's plain checked/unchecked toggle.
void IoCheckBox::nextCheckState() {
    if (isTristate())
        setBox(nextClickState(box()));
    else
        QCheckBox::nextCheckState();
}

void IoCheckBox::mousePressEvent(QMouseEvent* e) {
    // While an exchange holds the port a click would change the box without telling the sensor.
    if (m_blocked && m_blocked()) {
        // Accepting the press without passing it to QCheckBox means no click can start, so the box
        // keeps its state.
        e->accept();
        return;
    }
    QCheckBox::mousePressEvent(e);
    // The base class has already handled any button. Only a left press marks the box pressed and
    // emits mouseDown, which pairs it with the later mouseUp.
    if (e->button() != Qt::LeftButton) return;
    m_pressed = true;
    emit mouseDown();
}

void IoCheckBox::mouseReleaseEvent(QMouseEvent* e) {
    // This release has no recorded left press on this box, for example because the press was
    // swallowed while blocked. It is swallowed too if still blocked, and otherwise goes to
    // QCheckBox without emitting mouseUp.
    if (!m_pressed) {
        if (m_blocked && m_blocked()) {
            e->accept();
            return;
        }
        QCheckBox::mouseReleaseEvent(e);
        return;
    }
    // QCheckBox finishes the click on release, so the box already holds its new state when mouseUp
    // handlers read box().
    QCheckBox::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton) return;
    m_pressed = false;
    emit mouseUp();
}

}  // namespace avz

namespace {

// These captions are in box order: index i is CheckBox(i+1), with five inputs, three outputs,
// Malfunction, then ZOOM.
const char* const kCaptions[TForm9::kBoxes] = {"Input 1",  "Input 2",  "Input 3",  "Input 4",     "Input 5",
                                               "Output 1", "Output 2", "Output 3", "Malfunction", "ZOOM"};

// The mapping uses 1-based signal numbers: 1..5 give Input, 6..8 give Output, and 9 or more give
// Malfunction. For example, 7 gives Output.
avz::IoSignal signalOf(int number) {
    return number <= 5   ? avz::IoSignal::Input
           : number <= 8 ? avz::IoSignal::Output
                         : avz::IoSignal::Malfunction;
}

// For these models the fifth input is disabled at create time and hidden at show time.
bool fifthInputModel(const std::string& model) {
    return model == "KVR-W61" || model == "LDM-PT";
}

}  // namespace

TForm9::TForm9(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("Form9");
    setWindowTitle("IO Check");
    auto* grid = new QGridLayout(this);
    // Labels start with the table's formCaption texts; FormShow swaps in the host's language
    // later.
    const auto table = avz::ioCheckLabelTable();
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(QString::fromUtf8(table[static_cast<std::size_t>(i)].formCaption), this);
        m_labels[i]->setObjectName(QString("Label%1").arg(i + 1));
    }
    grid->addWidget(m_labels[0], 0, 0, 1, 3);
    for (int i = 0; i < kBoxes; ++i) {
        m_boxes[i] = new avz::IoCheckBox(kCaptions[i], this);
        m_boxes[i]->setObjectName(QString("CheckBox%1").arg(i + 1));
    }
    // The first nine boxes are the signals. They are three-state, start Grayed, and ignore the
    // mouse while another exchange holds the port.
    for (int i = 0; i < kSignals; ++i) {
        m_boxes[i]->setBlocked([this] { return portBusy(); });
        m_boxes[i]->setTristate(true);
        m_boxes[i]->setBox(avz::IoBox::Grayed);
        m_pictures[i] = new QLabel(this);
        m_pictures[i]->setObjectName(QString("Image%1").arg(i + 1));
        m_pictures[i]->setAlignment(Qt::AlignCenter);
        m_lamps[i] = new avz::IoLampWidget(this);
        m_lamps[i]->setObjectName(QString("Shape%1").arg(i + 1));
        // Rows skip one after the inputs and one after the outputs, leaving spacer rows 6 and 10.
        // For example, i=4 goes to row 5, i=5 to row 7, i=7 to row 9, and i=8 to row 11.
        const int row = 1 + i + (i >= 5 ? 1 : 0) + (i >= 8 ? 1 : 0);
        grid->addWidget(m_pictures[i], row, 0);
        grid->addWidget(m_lamps[i], row, 1);
        grid->addWidget(m_boxes[i], row, 2);
        // showPicture reads the ZOOM box, which the earlier loop has already created, so this call
        // depends on that order.
        showPicture(i + 1);
    }
    grid->setRowMinimumHeight(6, 6);
    grid->setRowMinimumHeight(10, 6);
    // ZOOM sits in row 12 beside the area field, the raw field takes row 13, and labels 2..4 take
    // rows 14..16.
    grid->addWidget(m_boxes[9], 12, 2);
    m_raw = new QLineEdit(this);
    m_raw->setObjectName("Edit1");
    m_raw->setReadOnly(true);
    m_area = new QLineEdit(this);
    m_area->setObjectName("Edit2");
    m_area->setReadOnly(true);
    m_area->setMaximumWidth(48);
    grid->addWidget(m_raw, 13, 0, 1, 3);
    grid->addWidget(m_area, 12, 0, 1, 2);
    for (int i = 1; i < 4; ++i) grid->addWidget(m_labels[i], 13 + i, 0, 1, 3);

    // Only the eight input and output boxes use the press/release pair. Malfunction and ZOOM react
    // to clicked instead.
    const struct {
        void (TForm9::*down)();
        void (TForm9::*up)();
    } kMouse[8] = {{&TForm9::CheckBox1MouseDown, &TForm9::CheckBox1MouseUp},
                   {&TForm9::CheckBox2MouseDown, &TForm9::CheckBox2MouseUp},
                   {&TForm9::CheckBox3MouseDown, &TForm9::CheckBox3MouseUp},
                   {&TForm9::CheckBox4MouseDown, &TForm9::CheckBox4MouseUp},
                   {&TForm9::CheckBox5MouseDown, &TForm9::CheckBox5MouseUp},
                   {&TForm9::CheckBox6MouseDown, &TForm9::CheckBox6MouseUp},
                   {&TForm9::CheckBox7MouseDown, &TForm9::CheckBox7MouseUp},
                   {&TForm9::CheckBox8MouseDown, &TForm9::CheckBox8MouseUp}};
    for (int i = 0; i < 8; ++i) {
        connect(m_boxes[i], &avz::IoCheckBox::mouseDown, this, kMouse[i].down);
        connect(m_boxes[i], &avz::IoCheckBox::mouseUp, this, kMouse[i].up);
    }
    connect(m_boxes[8], &QCheckBox::clicked, this, &TForm9::CheckBox9Click);
    connect(m_boxes[9], &QCheckBox::clicked, this, &TForm9::CheckBox10Click);
}

void TForm9::FormCreate(const avz::SettingsStore& store, int mainClientWidth, int mainClientHeight,
                        const std::string& modelName) {
    // The stored placement for the IoCheck kind is read with the main window's client size and
    // applied to this window.
    m_settings = avz::readWindowSettings(store, avz::WindowKind::IoCheck, mainClientWidth, mainClientHeight);
    avz::applyWindowSettings(*this, m_settings);
    // The default empty model name leaves the fifth input enabled.
    if (fifthInputModel(modelName)) setFifthInputEnabled(false);
}

avz::WindowSettings TForm9::currentSettings() const {
    // m_settings itself stays unchanged; only the copy takes the window's present state.
    avz::WindowSettings s = m_settings;
    avz::captureWindowSettings(*this, s);
    return s;
}

// These accessors take 1-based numbers and return null, or false for signalOn, outside their
// range.
QLabel* TForm9::noticeLabel(int number) const {
    return number >= 1 && number <= 4 ? m_labels[number - 1] : nullptr;
}

avz::IoCheckBox* TForm9::checkBox(int number) const {
    return number >= 1 && number <= kBoxes ? m_boxes[number - 1] : nullptr;
}

avz::IoLampWidget* TForm9::lamp(int number) const {
    return number >= 1 && number <= kSignals ? m_lamps[number - 1] : nullptr;
}

QLabel* TForm9::picture(int number) const {
    return number >= 1 && number <= kSignals ? m_pictures[number - 1] : nullptr;
}

bool TForm9::signalOn(int number) const {
    return number >= 1 && number <= kSignals && m_on[number - 1];
}

void TForm9::setFifthInputEnabled(bool enabled) {
    m_fifthInput = enabled;
    // Only the box is enabled or disabled here; the fifth picture and lamp are left untouched.
    m_boxes[4]->setEnabled(enabled);
}

bool TForm9::portBusy() const {
    // Without a host the port never counts as busy, so the boxes take clicks.
    return m_host && m_host->ioExchange().lock.busy();
}

// There is no range check here, so the number must be 1..9. The picture size follows whether ZOOM
// is checked.
void TForm9::showPicture(int number) {
    m_pictures[number - 1]->setPixmap(
        avz::ioSignalPicture(signalOf(number), m_on[number - 1], m_boxes[9]->isChecked()));
}

void TForm9::setSignal(int number, bool on) {
    m_on[number - 1] = on;
    showPicture(number);
}

void TForm9::showReport(const avz::IoReport& r) {
    // The raw bytes become Latin-1 text with an explicit length, so embedded zero bytes do not cut
    // it short.
    m_raw->setText(QString::fromLatin1(r.raw.data(), static_cast<qsizetype>(r.raw.size())));
    // The state is optional. When present it drives lamp 9, and the Malfunction signal is on only
    // for state 1.
    if (r.state) {
        m_lamps[8]->setLamp(avz::stateLamp(*r.state));
        setSignal(9, *r.state == 1);
    }
    for (std::size_t k = 0; k < avz::kIoInputs; ++k) {
        const avz::IoInputView& in = r.inputs[k];
        const int number = static_cast<int>(k) + 1;
        // Box and lamp are each optional and are updated independently. An input's signal is on
        // exactly when its lamp colour is Maroon.
        if (in.box) m_boxes[k]->setBox(*in.box);
        if (in.lamp) {
            m_lamps[k]->setLamp(*in.lamp);
            setSignal(number, in.lamp->colour == avz::IoLampColour::Maroon);
        }
    }
    m_area->setText(QString::number(r.areaNumber));
    // Outputs are always shown: each one's bool sets lamp 6+k through outputLamp and sets its
    // picture.
    for (std::size_t k = 0; k < avz::kIoOutputs; ++k) {
        const int number = 6 + static_cast<int>(k);
        m_lamps[number - 1]->setLamp(avz::outputLamp(r.outputs[k]));
        setSignal(number, r.outputs[k]);
    }
}

void TForm9::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows the program asks for run FormShow; spontaneous shows from the window system do
    // not.
    if (!event->spontaneous()) FormShow();
}

void TForm9::FormShow() {
    m_flags.stopFlag = false;
    // Outputs are reset to Grayed on every show, but only the Malfunction box's reset is sent,
    // below.
    for (int i = 5; i < 8; ++i) m_boxes[i]->setBox(avz::IoBox::Grayed);
    // The sensor hears of "Malfunction" going back to the sensor's own signal only when it was forced.
    const bool malfunctionForced = m_boxes[8]->box() != avz::IoBox::Grayed;
    // The box is reset before CheckBox9Click, so the message carries Grayed.
    m_boxes[8]->setBox(avz::IoBox::Grayed);
    if (malfunctionForced) CheckBox9Click();
    if (!m_host) return;
    const std::string model = m_host->modelName();
    // For these three models the fifth input is shown and enabled only on KVR-38PT, and hidden and
    // disabled on the other two. Other models keep whatever state they had.
    if (fifthInputModel(model) || model == "KVR-38PT") {
        const bool fifth = model == "KVR-38PT";
        for (QWidget* w : {static_cast<QWidget*>(m_boxes[4]), static_cast<QWidget*>(m_pictures[4]),
                           static_cast<QWidget*>(m_lamps[4])})
            w->setVisible(fifth);
        setFifthInputEnabled(fifth);
    }
    const bool japanese = m_host->japanese();
    const auto table = avz::ioCheckLabelTable();
    for (int i = 0; i < 4; ++i) {
        const avz::CaptionEntry& e = table[static_cast<std::size_t>(i)];
        m_labels[i]->setText(QString::fromUtf8(japanese ? e.japanese : e.formCaption));
    }
}

bool TForm9::FormClose() {
    // Without a host the window always closes. Otherwise the release result decides, and only Busy
    // keeps the window open.
    if (!m_host) return true;
    avz::IoExchangeContext ctx = m_host->ioExchange();
    m_last = avz::releaseOnClose(ctx, m_flags);
    return m_last.result != avz::IoExchangeResult::Busy;
}

void TForm9::closeEvent(QCloseEvent* event) {
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

void TForm9::boxMouseDown() {
    // Marks that a press began on one of the eight boxes; boxMouseUp sends only after such a
    // press.
    m_flags.ioPending = true;
}

void TForm9::boxMouseUp() {
    if (!m_flags.ioPending) return;
    if (m_host) {
        avz::IoOverrideBoxes boxes{};
        // Each slot of the override array is filled from the box with the same index, in the
        // boxes' order.
        for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = m_boxes[i]->box();
        avz::IoExchangeContext ctx = m_host->ioExchange();
        m_last = avz::sendOverride(ctx, boxes);
    }
    // The pending mark clears even without a host, so a later release alone does nothing.
    m_flags.ioPending = false;
}

void TForm9::CheckBox1MouseDown() {
    boxMouseDown();
}
void TForm9::CheckBox2MouseDown() {
    boxMouseDown();
}
void TForm9::CheckBox3MouseDown() {
    boxMouseDown();
}
void TForm9::CheckBox4MouseDown() {
    boxMouseDown();
}
void TForm9::CheckBox5MouseDown() {
    boxMouseDown();
}
void TForm9::CheckBox6MouseDown() {
    boxMouseDown();
}
void TForm9::CheckBox7MouseDown() {
    boxMouseDown();
}
void TForm9::CheckBox8MouseDown() {
    boxMouseDown();
}
void TForm9::CheckBox1MouseUp() {
    boxMouseUp();
}
void TForm9::CheckBox2MouseUp() {
    boxMouseUp();
}
void TForm9::CheckBox3MouseUp() {
    boxMouseUp();
}
void TForm9::CheckBox4MouseUp() {
    boxMouseUp();
}
void TForm9::CheckBox5MouseUp() {
    boxMouseUp();
}
void TForm9::CheckBox6MouseUp() {
    boxMouseUp();
}
void TForm9::CheckBox7MouseUp() {
    boxMouseUp();
}
void TForm9::CheckBox8MouseUp() {
    boxMouseUp();
}

void TForm9::CheckBox9Click() {
    if (!m_host) return;
    avz::IoExchangeContext ctx = m_host->ioExchange();
    // Sends the Malfunction box's present state; FormShow also calls this after its reset.
    m_last = avz::sendMalfunction(ctx, m_boxes[8]->box());
}

void TForm9::CheckBox10Click() {
    // Every picture is redrawn at the size matching the new ZOOM state.
    for (int n = 1; n <= kSignals; ++n) showPicture(n);
    // The window takes the size of its pictures, larger or smaller.
    layout()->activate();
    // The layout is activated first, so adjustSize sees the new picture sizes.
    adjustSize();
}
