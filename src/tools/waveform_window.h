// TForm7: the waveform inspection window for one sensor step, showing the WaveformWindow core: the live
// inspection grid on "Waveform Data" and the reflector measurement sheet on "Reflector Settings".
#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "tools/waveform.h"
#include "ui/window_settings.h"

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTableView;

namespace avz {
class TextGridModel;
}

class TForm7 : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGridRowHeight = 18;
    static constexpr int kGridFirstColumnWidth = 90;
    static constexpr int kGridColumnWidth = 76;

    explicit TForm7(QWidget* parent = nullptr);
    ~TForm7() override;

    void FormCreate(const avz::SettingsStore& store, int mainClientWidth, int mainClientHeight);
    // Placement and the texts of the "Std. APD" and "M-Rate" fields.
    avz::WindowSettings currentSettings() const;

    // The program's inspection state and what the window needs of the program.
    void attach(avz::WaveformHost* host, avz::InspectionState& state);
    avz::WaveformWindow& waveform() { return m_core; }
    const avz::WaveformWindow& waveform() const { return m_core; }
    // Shows the core's state: after a reply was decoded, or when the FRAM editor's words may have changed.
    void refresh();

    QLineEdit* stdApdField() const { return m_edits[10]; }
    QLineEdit* magRateField() const { return m_edits[11]; }
    QTabWidget* pages() const { return m_pages; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QFrame* topPanel() const { return m_panel; }
    QLabel* statusLabel() const { return m_status; }
    QTableView* grid() const { return m_grid; }
    // ButtonK, K = 1..10.
    QPushButton* button(int k) const;
    // RadioButtonK, K = 1 and 4..15.
    QRadioButton* radioButton(int k) const;
    // LabeledEditK (K = 1..13) and its label.
    QLineEdit* labeledEdit(int k) const;
    QLabel* labeledEditLabel(int k) const;
    // The sheet's EditK, K = 1..72; none where no group has the cell.
    QLineEdit* sheetEdit(int k) const;
    // The label of a sheet row: the reflector's caption and the distance.
    QLabel* sheetRowLabel(avz::Reflector reflector, avz::Distance distance) const;

public slots:
    void FormShow();
    void FormClose();
    void LabeledEdit1Change();
    void LabeledEdit1Exit();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void RadioButton1Click();
    void RadioButton4Click();
    void RadioButton5Click();
    void RadioButton6Click();
    void RadioButton7Click();
    void RadioButton8Click();
    void RadioButton9Click();
    void RadioButton10Click();
    void RadioButton11Click();
    void RadioButton12Click();
    void RadioButton13Click();
    void RadioButton14Click();
    void RadioButton15Click();
    void LabeledEdit10Enter();
    void LabeledEdit11Enter();
    void LabeledEdit10Exit();
    void LabeledEdit11Exit();
    void PageControl1Change(int page);
    // The pointer's vertical screen position at the turn of the wheel.
    void FormMouseWheelDown(int screenY);
    void FormMouseWheelUp(int screenY);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWaveformPage(QWidget* page);
    void buildReflectorPage(QWidget* page);
    QLineEdit* addLabeledEdit(QWidget* parent, int k, const QString& label, int x, int y, int width);
    void keepPanelOnTop();
    void sizeGridColumns();
    void applyFocus(avz::WaveformFocus focus);
    void wheel(bool down, int screenY);

    avz::WindowSettings m_settings = avz::defaultWindowSettings(avz::WindowKind::Waveform);
    avz::WaveformWindow m_core;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QFrame* m_panel = nullptr;
    QLabel* m_status = nullptr;
    QTabWidget* m_pages = nullptr;
    QTableView* m_grid = nullptr;
    avz::TextGridModel* m_model = nullptr;
    std::array<QPushButton*, 11> m_buttons{};
    std::array<QRadioButton*, 16> m_radios{};
    std::array<QLineEdit*, 14> m_edits{};
    std::array<QLabel*, 14> m_editLabels{};
    std::array<QLineEdit*, 73> m_sheet{};
    std::array<QLabel*, 12> m_rowLabels{};
    QButtonGroup* m_kinds = nullptr;
    QButtonGroup* m_reflectors = nullptr;
    QButtonGroup* m_distances = nullptr;
    bool m_refreshing = false;
};
