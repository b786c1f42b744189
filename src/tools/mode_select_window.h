// TForm12: the "KVR-W61" mode select dialog, showing the ModeSelect core.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "tools/mode_select.h"

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TForm12 : public QWidget {
    Q_OBJECT

public:
    explicit TForm12(QWidget* parent = nullptr);

    avz::ModeSelect& modeSelect() { return m_core; }

    QTabWidget* pages() const { return m_pages; }
    // RadioGroup1 "Range", RadioGroup2 "Median", RadioGroup3 "Median Mode"; their items from 0.
    QGroupBox* radioGroup(int number) const;
    QRadioButton* radioItem(int group, int index) const;
    QFrame* summaryPanel() const { return m_summary; }
    QLabel* summaryLabel(int index) const { return m_labels[index]; }
    QPushButton* button(int number) const;  // Button1 .. Button4
    QLineEdit* edit(int number) const;      // Edit1 .. Edit3

public slots:
    // The main menu's "Mode Select" and "Error Check".
    void NModeSelectClick();
    void ErrorCheck1Click();
    void ApplyFramToModeSelect(const std::vector<std::string>& words);
    void FormShow();
    void RadioGroup1Click();
    void RadioGroup2Click();
    void RadioGroup3Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    avz::ModeSelect m_core;
    QTabWidget* m_pages;
    QWidget* m_tab1;
    QWidget* m_tab2;
    QGroupBox* m_groups[3];
    QButtonGroup* m_buttonGroups[3];
    QFrame* m_summary;
    QLabel* m_labels[3];
    QPushButton* m_buttons[4];
    QLineEdit* m_edits[3];
};
