// TForm9: the I/O check window, which shows the sensor's inputs and outputs and can override them.
#pragma once

#include <QCheckBox>
#include <QWidget>
#include <functional>
#include <string>

#include "tools/io_check.h"
#include "tools/io_check_pictures.h"
#include "ui/window_settings.h"

class QLabel;
class QLineEdit;

namespace avz {

// What the window needs of the program: the context of its exchanges, the language and the model.
class IoCheckWindowHost {
public:
    virtual ~IoCheckWindowHost() = default;
    virtual IoExchangeContext ioExchange() = 0;
    virtual bool japanese() const = 0;
    virtual std::string modelName() const = 0;
};

// A three-state box whose click follows the I/O check's cycle and which tells of the mouse pressed and
// released on it, after the click has changed its state. While blocked it ignores the mouse.
class IoCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit IoCheckBox(const QString& caption, QWidget* parent = nullptr);
    void setBlocked(std::function<bool()> blocked) { m_blocked = std::move(blocked); }
    IoBox box() const;
    void setBox(IoBox box);

signals:
    void mouseDown();
    void mouseUp();

protected:
    void nextCheckState() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<bool()> m_blocked;
    bool m_pressed = false;
};

}  // namespace avz

class TForm9 : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBoxes = 10;   // CheckBox1..CheckBox10
    static constexpr int kSignals = 9;  // 5 inputs, 3 outputs, malfunction: a lamp and a picture each

    explicit TForm9(QWidget* parent = nullptr);

    // modelName: the model at start; "Input 5" is disabled for "KVR-W61" and "LDM-PT".
    void FormCreate(const avz::SettingsStore& store, int mainClientWidth, int mainClientHeight,
                    const std::string& modelName = {});
    avz::WindowSettings currentSettings() const;
    void attach(avz::IoCheckWindowHost* host) { m_host = host; }

    // The four notice labels, 1 to 4, that follow the language.
    QLabel* noticeLabel(int number) const;
    // CheckBox1..CheckBox10; lamps and pictures 1..9 in the boxes' order.
    avz::IoCheckBox* checkBox(int number) const;
    avz::IoLampWidget* lamp(int number) const;
    QLabel* picture(int number) const;
    QLineEdit* rawField() const { return m_raw; }
    QLineEdit* areaField() const { return m_area; }
    bool signalOn(int number) const;

    avz::IoCheckFlags& flags() { return m_flags; }
    // "Input 5" counts in the reports only while enabled.
    bool fifthInputEnabled() const { return m_fifthInput; }
    void setFifthInputEnabled(bool enabled);
    // What a report shows here: raw text, state lamp, input boxes and lamps, area number, output lamps.
    void showReport(const avz::IoReport& report);
    // The outcome of the last exchange this window ran.
    const avz::IoExchangeOutcome& lastExchange() const { return m_last; }

public slots:
    void FormShow();
    // False when the window stays open: another exchange holds the port, so the release could not go out.
    bool FormClose();
    void CheckBox1MouseDown();
    void CheckBox2MouseDown();
    void CheckBox3MouseDown();
    void CheckBox4MouseDown();
    void CheckBox5MouseDown();
    void CheckBox6MouseDown();
    void CheckBox7MouseDown();
    void CheckBox8MouseDown();
    void CheckBox1MouseUp();
    void CheckBox2MouseUp();
    void CheckBox3MouseUp();
    void CheckBox4MouseUp();
    void CheckBox5MouseUp();
    void CheckBox6MouseUp();
    void CheckBox7MouseUp();
    void CheckBox8MouseUp();
    void CheckBox9Click();
    void CheckBox10Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void boxMouseDown();
    void boxMouseUp();
    void setSignal(int number, bool on);
    void showPicture(int number);
    bool portBusy() const;

    avz::IoCheckWindowHost* m_host = nullptr;
    avz::WindowSettings m_settings = avz::defaultWindowSettings(avz::WindowKind::IoCheck);
    avz::IoCheckFlags m_flags;
    avz::IoExchangeOutcome m_last;
    QLabel* m_labels[4];
    avz::IoCheckBox* m_boxes[kBoxes];
    avz::IoLampWidget* m_lamps[kSignals];
    QLabel* m_pictures[kSignals];
    bool m_on[kSignals] = {};
    QLineEdit* m_raw;
    QLineEdit* m_area;
    bool m_fifthInput = true;
};
