// TForm12: the mode select dialog over its core.
#include "tools/mode_select_window.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>

namespace {

QString shown(const std::string& text) {
    // The summary texts end their lines with CR LF; a label breaks at LF alone.
    QString s = QString::fromStdString(text);
    s.replace("\r\n", "\n");
    return s;
}

}  // namespace

// The dialog is fixed-size with absolute geometry. The two tab pages start without a parent, and
// addTab reparents them into the page control.
TForm12::TForm12(QWidget* parent)
    : QWidget(parent, Qt::Dialog),
      m_pages(new QTabWidget(this)),
      m_tab1(new QWidget),
      m_tab2(new QWidget),
      m_groups{new QGroupBox("Range", m_tab1), new QGroupBox("Median", m_tab1),
               new QGroupBox("Median Mode", m_tab1)},
      m_buttonGroups{new QButtonGroup(this), new QButtonGroup(this), new QButtonGroup(this)},
      m_summary(new QFrame(m_tab1)),
      m_labels{new QLabel("Angle= ", m_summary), new QLabel("Median=", m_summary),
               new QLabel("Save Error=", m_summary)},
      m_buttons{new QPushButton(avz::kModeNext, m_tab1), new QPushButton("Apply", m_tab1),
                new QPushButton("Read", m_tab2), new QPushButton("Clear", m_tab2)},
      m_edits{new QLineEdit(m_tab1), new QLineEdit(m_tab1), new QLineEdit(m_tab2)} {
    setObjectName("Form12");
    setWindowTitle("KVR-W61 Mode Select");
    setFixedSize(340, 290);
    m_pages->setObjectName("PageControl1");
    m_pages->setGeometry(4, 4, 332, 282);
    m_tab1->setObjectName("TabSheet1");
    m_tab2->setObjectName("TabSheet2");
    m_pages->addTab(m_tab1, "Mode Select");
    m_pages->addTab(m_tab2, "Error Info");

    // The radio items come from the core's own lists, so each button's position matches the core's
    // index.
    const std::vector<const char*> items[3] = {
        {avz::kModeRangeItems.begin(), avz::kModeRangeItems.end()},
        {avz::kModeMedianItems.begin(), avz::kModeMedianItems.end()},
        {avz::kModeMedianModeItems.begin(), avz::kModeMedianModeItems.end()},
    };
    const QRect places[3] = {QRect(8, 8, 150, 74), QRect(8, 90, 150, 100), QRect(166, 90, 150, 74)};
    for (int g = 0; g < 3; ++g) {
        m_groups[g]->setObjectName(QString("RadioGroup%1").arg(g + 1));
        m_groups[g]->setGeometry(places[g]);
        for (std::size_t i = 0; i < items[g].size(); ++i) {
            auto* b = new QRadioButton(items[g][i], m_groups[g]);
            b->setGeometry(12, 20 + 24 * static_cast<int>(i), 130, 22);
            // A button's id is its item index, so idClicked hands the index straight to the core
            // setters, which clamp it.
            m_buttonGroups[g]->addButton(b, static_cast<int>(i));
        }
    }
    connect(m_buttonGroups[0], &QButtonGroup::idClicked, this, [this](int id) { m_core.setRange(id); });
    connect(m_buttonGroups[1], &QButtonGroup::idClicked, this, [this](int id) { m_core.setMedian(id); });
    connect(m_buttonGroups[2], &QButtonGroup::idClicked, this, [this](int id) { m_core.setMedianMode(id); });

    m_summary->setObjectName("Panel1");
    m_summary->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The summary panel covers the group area. It fills its background so that, once raised, it
    // hides the groups, and it stays lowered until the core puts it in front.
    m_summary->setAutoFillBackground(true);
    m_summary->setGeometry(8, 8, 308, 182);
    for (int i = 0; i < 3; ++i) {
        m_labels[i]->setObjectName(QString("Label%1").arg(i + 1));
        // Plain text keeps the summary's tab characters and spacing from being read as markup.
        m_labels[i]->setTextFormat(Qt::PlainText);
        m_labels[i]->setGeometry(16, 16 + 48 * i, 280, 44);
        m_labels[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_labels[i]->hide();
    }
    m_summary->lower();

    for (int i = 0; i < 4; ++i) m_buttons[i]->setObjectName(QString("Button%1").arg(i + 1));
    m_buttons[0]->setGeometry(150, 204, 80, 28);
    m_buttons[1]->setGeometry(236, 204, 80, 28);
    m_buttons[2]->setGeometry(16, 60, 80, 28);
    m_buttons[3]->setGeometry(104, 60, 80, 28);
    // Clear starts hidden, and Edit1/Edit2 stay hidden while holding the pending codes the core
    // computes.
    m_buttons[3]->hide();
    for (int i = 0; i < 3; ++i) m_edits[i]->setObjectName(QString("Edit%1").arg(i + 1));
    m_edits[0]->hide();
    m_edits[1]->hide();
    auto* errorCode = new QLabel("Error Code", m_tab2);
    errorCode->setObjectName("Label4");
    errorCode->setGeometry(16, 20, 80, 24);
    m_edits[2]->setGeometry(104, 18, 100, 26);
    m_edits[2]->setReadOnly(true);

    connect(m_buttons[0], &QPushButton::clicked, this, &TForm12::Button1Click);
    connect(m_buttons[1], &QPushButton::clicked, this, &TForm12::Button2Click);
    connect(m_buttons[2], &QPushButton::clicked, this, &TForm12::Button3Click);
    connect(m_buttons[3], &QPushButton::clicked, this, &TForm12::Button4Click);
    // Every core change redraws the whole dialog. The first refresh brings the widgets in line
    // with the core's defaults.
    m_core.setChangedHandler([this] { refresh(); });
    refresh();
}

QGroupBox* TForm12::radioGroup(int number) const {
    return number >= 1 && number <= 3 ? m_groups[number - 1] : nullptr;
}

QRadioButton* TForm12::radioItem(int group, int index) const {
    // The group number is 1-based and the index is the 0-based button id; an unknown id yields
    // null.
    if (group < 1 || group > 3) return nullptr;
    return qobject_cast<QRadioButton*>(m_buttonGroups[group - 1]->button(index));
}

QPushButton* TForm12::button(int number) const {
    return number >= 1 && number <= 4 ? m_buttons[number - 1] : nullptr;
}

QLineEdit* TForm12::edit(int number) const {
    return number >= 1 && number <= 3 ? m_edits[number - 1] : nullptr;
}

void TForm12::refresh() {
    const int selected[3] = {m_core.range(), m_core.median(), m_core.medianMode()};
    const bool enabled[3] = {m_core.rangeEnabled(), m_core.medianEnabled(), m_core.medianModeEnabled()};
    for (int g = 0; g < 3; ++g) {
        // Programmatic setChecked does not emit idClicked, so mirroring the selection here does
        // not call back into the core.
        if (QAbstractButton* b = m_buttonGroups[g]->button(selected[g])) b->setChecked(true);
        m_groups[g]->setEnabled(enabled[g]);
    }
    m_edits[0]->setText(QString::fromStdString(m_core.edit1()));
    m_edits[1]->setText(QString::fromStdString(m_core.edit2()));
    m_edits[2]->setText(QString::fromStdString(m_core.edit3()));
    for (int i = 0; i < 3; ++i) {
        m_labels[i]->setText(shown(m_core.labels()[static_cast<std::size_t>(i)]));
        m_labels[i]->setVisible(m_core.labelsVisible()[static_cast<std::size_t>(i)]);
    }
    if (m_core.summaryInFront())
        m_summary->raise();
    else
        m_summary->lower();
    m_buttons[0]->setText(QString::fromStdString(m_core.button1Caption()));
    m_buttons[1]->setEnabled(m_core.applyEnabled());
    m_pages->setTabVisible(0, m_core.modeTabVisible());
    // The current page is set after the tab visibility, from the core's active page.
    m_pages->setCurrentIndex(m_core.activePage());
}

void TForm12::NModeSelectClick() {
    m_core.NModeSelectClick();
    // If the window was hidden, show() raises a non-spontaneous show event, so the core's FormShow
    // runs after its NModeSelectClick.
    show();
    raise();
    activateWindow();
}

void TForm12::ErrorCheck1Click() {
    m_core.ErrorCheck1Click();
    show();
    raise();
    activateWindow();
}

void TForm12::ApplyFramToModeSelect(const std::vector<std::string>& words) {
    m_core.ApplyFramToModeSelect(words);
}

void TForm12::FormShow() {
    m_core.FormShow();
}

void TForm12::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // As in the I/O check window, only program-requested shows reach FormShow.
    if (!event->spontaneous()) FormShow();
}

void TForm12::RadioGroup1Click() {
    m_core.RadioGroup1Click();
}
void TForm12::RadioGroup2Click() {
    m_core.RadioGroup2Click();
}
void TForm12::RadioGroup3Click() {
    m_core.RadioGroup3Click();
}
void TForm12::Button1Click() {
    m_core.Button1Click();
}
void TForm12::Button2Click() {
    m_core.Button2Click();
}
void TForm12::Button3Click() {
    m_core.Button3Click();
}
void TForm12::Button4Click() {
    m_core.Button4Click();
}
