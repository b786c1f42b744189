// TForm10: the firmware update options window, which chooses the flash sectors an update writes.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "firmware/firmware_image.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TForm10 : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBoxes = 11;

    explicit TForm10(QWidget* parent = nullptr);

    // What the upload reads of the window: shown, the mode, the four boxes that decide, the "Update" button.
    avz::UpdateOptionsState optionsState() const;
    // Selects "Standard (Recommended)" as a click on it does.
    void selectStandard();
    // Whether the program is closing: closing the window then changes nothing.
    void setShuttingDownQuery(std::function<bool()> query) { m_shuttingDown = std::move(query); }

    QRadioButton* radioButton1() const { return m_radioButton1; }
    QRadioButton* radioButton2() const { return m_radioButton2; }
    // CheckBox1 .. CheckBox11.
    QCheckBox* checkBox(int number) const;
    QPushButton* button1() const { return m_button1; }
    QPushButton* button2() const { return m_button2; }

public slots:
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click();
    void Button2Click();
    void FormShow();
    void FormClose();

signals:
    // "Update": the main menu's "Standard (Recommended)" is triggered; returns when the upload has.
    void updateRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QRadioButton* m_radioButton1 = nullptr;
    QRadioButton* m_radioButton2 = nullptr;
    QLabel* m_label = nullptr;
    std::array<QCheckBox*, kBoxes> m_boxes{};
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    std::function<bool()> m_shuttingDown;
};
