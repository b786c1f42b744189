// TForm4: the version window's tree, its two buttons and its placement.
#include "sensor/version_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/window_settings_qt.h"

namespace {

// The picture on the left: a small chip outline.
QPixmap chipPicture() {
    // A 32x32 transparent image with a dark 16x16 body at (8,8) and four pins above and below it
    // at x = 11, 14, 17 and 20.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(8, 8, 16, 16);
    for (int i = 0; i < 4; ++i) {
        p.drawLine(11 + i * 3, 3, 11 + i * 3, 8);
        p.drawLine(11 + i * 3, 24, 11 + i * 3, 29);
    }
    return pm;
}

}  // namespace

// A tool window that stays on top; the tree and buttons have this window as their parent.
TForm4::TForm4(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_tree(new QTreeWidget(this)),
      m_button1(new QPushButton("Sensor Version", this)),
      m_button2(new QPushButton("Graphics Version", this)) {
    setObjectName("Form4");
    setWindowTitle("Version");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);

    m_tree->setObjectName("TreeView1");
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The black background is set both by style sheet and by palette.
    m_tree->setStyleSheet("QTreeWidget { background-color: black; }");
    QPalette treePal = m_tree->palette();
    treePal.setColor(QPalette::Base, Qt::black);
    treePal.setColor(QPalette::Text, m_textColour);
    m_tree->setPalette(treePal);
    m_button1->setObjectName("Button1");
    m_button2->setObjectName("Button2");
    connect(m_button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(m_button2, &QPushButton::clicked, this, &TForm4::Button2Click);

    auto* picture = new QLabel(this);
    picture->setObjectName("Image1");
    picture->setPixmap(chipPicture());
    // Image2 gets the same picture but stays hidden and is never added to a layout.
    auto* hidden = new QLabel(this);
    hidden->setObjectName("Image2");
    hidden->setPixmap(chipPicture());
    hidden->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(picture);
    left->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_button1);
    buttons->addWidget(m_button2);
    auto* right = new QVBoxLayout;
    right->addWidget(m_tree);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    resize(360, 220);
}

void TForm4::FormCreate(const avz::SettingsStore& store, int mainClientWidth, int mainClientHeight) {
    // The saved placement is read relative to the main window's client size and applied at once.
    m_settings = avz::readWindowSettings(store, avz::WindowKind::Version, mainClientWidth, mainClientHeight);
    avz::applyWindowSettings(*this, m_settings);
}

// The result carries the current geometry over the stored settings, and m_settings itself is left
// unchanged.
avz::WindowSettings TForm4::currentSettings() const {
    avz::WindowSettings s = m_settings;
    avz::captureWindowSettings(*this, s);
    return s;
}

bool TForm4::showsSensorVersion() const {
    // Which record the tree shows is known only from the window title.
    return windowTitle() == avz::kSensorVersionCaption;
}

void TForm4::setCaption(const char* caption) {
    // captionChanged is emitted only when the title really changes, so repeated Button1 clicks
    // emit it once.
    const bool changed = windowTitle() != caption;
    setWindowTitle(caption);
    if (changed) emit captionChanged();
}

// The tree is rebuilt as one root with its children, each coloured with the current text colour;
// nothing is expanded here.
void TForm4::setTree(const avz::VersionTree& tree) {
    m_tree->clear();
    auto* root = new QTreeWidgetItem(m_tree, QStringList(QString::fromStdString(tree.root)));
    root->setForeground(0, m_textColour);
    for (const std::string& child : tree.children) {
        auto* item = new QTreeWidgetItem(root, QStringList(QString::fromStdString(child)));
        item->setForeground(0, m_textColour);
    }
}

void TForm4::fill(const avz::VersionTree& tree) {
    setTree(tree);
    // A hidden window keeps whatever colour setTree gave its items; only a visible one is switched
    // to light grey and expanded.
    if (isVisible()) {
        setTreeTextColour(lightGrey());
        m_tree->update();
        m_tree->expandAll();
    }
}

void TForm4::clearTree() {
    m_tree->clear();
}

void TForm4::setTreeTextColour(const QColor& colour) {
    m_textColour = colour;
    QPalette pal = m_tree->palette();
    pal.setColor(QPalette::Text, colour);
    m_tree->setPalette(pal);
    // The items carry their own foreground from setTree, so a palette change alone would not
    // recolour them.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) (*it)->setForeground(0, colour);
}

void TForm4::showSensorVersion() {
    setCaption(avz::kSensorVersionCaption);
    // The tree is not filled here; versionRequested leaves that to the receiver, which calls fill.
    show();
    emit versionRequested();
}

void TForm4::showGraphicsVersion() {
    setCaption(avz::kGraphicsVersionCaption);
    update();
    setTree(avz::graphicsVersionTree());
    show();
    // Expanded after show, once the tree has been rebuilt with the program's version.
    m_tree->expandAll();
}

void TForm4::Button1Click() {
    // Unlike showSensorVersion, this does not call show, since the button is clicked in the window
    // that is already open.
    setCaption(avz::kSensorVersionCaption);
    emit versionRequested();
}

void TForm4::Button2Click() {
    showGraphicsVersion();
}
