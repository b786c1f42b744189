// TForm1: switching the interface between English and Japanese, and the hidden Help entry.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>

#include "ui/captions.h"
#include "app/main_window.h"
#include "areas/numeric_input_window.h"
#include "tools/io_check_window.h"

// Reads the check mark on the "Japanese" entry, and gives false when no entry by that name exists.
bool TForm1::japaneseSelected() const {
    const QAction* a = entry("Japanese");
    return a && a->isChecked();
}

// Each caption table entry names a control and holds its captions. Entries with no caption for the
// chosen language are skipped, so those controls keep their current text. Names that match no
// action are also passed over. The I/O check labels are renamed only when the caller asks for them
// and that window exists.
void TForm1::applyCaptions(bool japanese, bool includeIoLabels) {
    for (const avz::CaptionEntry& e : avz::mainCaptionTable()) {
        const char* caption = avz::captionFor(e, japanese);
        if (!caption) continue;
        if (QAction* a = entry(e.control)) a->setText(QString::fromUtf8(caption));
    }
    if (!includeIoLabels || !m_windows.form9) return;
    for (const avz::CaptionEntry& e : avz::ioCheckLabelTable()) {
        const char* caption = avz::captionFor(e, japanese);
        // The label number is the first character of the control name, read as a digit. For
        // example, a control name starting with "3" gives 3 and selects notice label 3. A missing
        // label or caption leaves that label unchanged.
        if (QLabel* label = m_windows.form9->noticeLabel(e.control[0] - '0'); label && caption)
            label->setText(QString::fromUtf8(caption));
    }
}

namespace {

// Copies the item texts in list order, so indexOrFirst can search them as plain strings.
std::vector<std::string> itemsOf(const QComboBox& box) {
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i) items.push_back(box.itemText(i).toStdString());
    return items;
}

}  // namespace

void TForm1::renameLists(bool japanese) {
    // Both selections are looked up by text before renaming, because once the items are renamed
    // the old text no longer matches them.
    const int area = avz::indexOrFirst(itemsOf(*m_areaList), m_areaList->currentText().toStdString());
    const int shape = avz::indexOrFirst(itemsOf(*m_shapeList), m_shapeList->currentText().toStdString());
    // The numeric input window's lists get the same names and positions. Both pointers stay null
    // when that window does not exist.
    QComboBox* numericArea = m_windows.form5 ? m_windows.form5->areaList() : nullptr;
    QComboBox* numericShape = m_windows.form5 ? m_windows.form5->shapeList() : nullptr;

    // Renaming is not a choice of the user: the lists' change actions must not run.
    const bool b1 = m_areaList->blockSignals(true);
    // blockSignals returns the earlier setting, and the matching calls below restore that setting
    // instead of simply unblocking.
    const bool b2 = m_shapeList->blockSignals(true);
    for (int i = 0; i < m_areaList->count(); ++i) {
        // Area names are numbered from one: list item 0 gets area 1, and item 2 gets area 3.
        const QString name = QString::fromStdString(avz::areaName(i + 1, japanese));
        m_areaList->setItemText(i, name);
        if (numericArea && i < numericArea->count()) numericArea->setItemText(i, name);
    }
    // Stops at kShapeCount, so any extra items in the list keep their text.
    for (int i = 0; i < m_shapeList->count() && i < avz::kShapeCount; ++i) {
        const QString name = QString::fromStdString(avz::shapeName(i, japanese));
        m_shapeList->setItemText(i, name);
        if (numericShape && i < numericShape->count()) numericShape->setItemText(i, name);
    }
    m_areaList->setCurrentIndex(area);
    m_shapeList->setCurrentIndex(shape);
    m_areaList->blockSignals(b1);
    m_shapeList->blockSignals(b2);
    // The numeric lists were never blocked, so setting their index here goes through their own
    // change signals.
    if (numericArea) numericArea->setCurrentIndex(area);
    if (numericShape) numericShape->setCurrentIndex(shape);
}

// Captions come first, then the list names, and then syncMenuState records the language marks into
// the menu state.
void TForm1::switchLanguage(bool japanese) {
    applyCaptions(japanese, true);
    renameLists(japanese);
    syncMenuState();
}

void TForm1::English1Click() {
    switchLanguage(false);
}

void TForm1::JapaneseClick() {
    switchLanguage(true);
}

void TForm1::AboutRangeSensor1Click() {
    // With English checked the file is "DEZede.HLP"; with any other state it is "DEZede.chm".
    const QString name = entry("English1")->isChecked() ? "DEZede.HLP" : "DEZede.chm";
    // The file is looked for in the executable's folder, not in the current working directory.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    // A missing help file is not reported.
    if (!QFileInfo::exists(path)) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // Emitted once the open request is made, whatever openUrl returns.
    emit helpFileOpened(path);
}
