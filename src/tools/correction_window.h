// TForm8: the correction workbench "HOSEI". Its rules are the core CorrectionWorkbench's; the window shows the
// table, the choices and the operator's indicators, and hands the events to the core.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/pump.h"
#include "core/spreadsheet.h"
#include "sensor/sensor_model.h"
#include "tools/correction_upload.h"
#include "tools/correction_workbench.h"
#include "ui/window_settings.h"

// Declares TForm8, the Qt window of the correction workbench, and CorrectionWindowLinks, the
// callbacks and settings the main window hands it. The window owns the core CorrectionWorkbench
// and, when an upload link is given, a CorrectionUpload. Its slots are named after the controls
// they serve and pass the operator's events to those cores; the upload slots do nothing while no
// upload exists. attach supplies the Pump, Dialogs and Clock that the cores work with, so it must
// come before the window does any real work. The accessors expose each control by its control
// name, and rowButton, itemButton, reflectorButton and uploadStepButton take 1-based numbers.
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QTableView;
class QTimer;

namespace avz {
class TextGridModel;
}

// What the workbench needs of the program, given by the main window.
struct CorrectionWindowLinks {
    std::function<void(bool)> setHoseiChecked;  // the main window's "Hosei" item
    std::function<avz::SensorModel()> sensorModel;
    std::function<void()> armRecordWindow;   // the record window shown and armed
    std::function<void()> raiseMainWindow;
    // A new spreadsheet for each export; none: the program's own .xlsx spreadsheet.
    std::function<std::unique_ptr<avz::Spreadsheet>()> spreadsheet;
    std::string templatesDir;  // where "Create" looks for the template first
    // The link, its speed and its restart for the correction data upload; none: the upload is not offered.
    avz::CorrectionUploadLink* uploadLink = nullptr;
};

class TForm8 : public QWidget {
    Q_OBJECT

public:
    // Same count as the core's table, so m_rowButtons has one button per row; rowButton(row) reads
    // index row - 1, so row runs from 1 to kRows.
    static constexpr int kRows = avz::CorrectionWorkbench::kRows;
    static constexpr int kPollMs = 20;
    static constexpr int kPictureWidth = 600;
    static constexpr int kPictureHeight = 450;
    static constexpr int kPositionPointSize = 200;
    static constexpr const char* kPictureFilter = "Bitmap(*.bmp)|*.bmp";

    explicit TForm8(QWidget* parent = nullptr);
    ~TForm8() override;

    void FormCreate(const avz::SettingsStore& store, int mainClientWidth, int mainClientHeight);
    avz::WindowSettings currentSettings() const;
    // Wires the window to the seams and the program and runs the core's FormCreate. Until then it shows an
    // empty table and does nothing.
    void attach(avz::Pump& pump, avz::Dialogs& dialogs, const avz::Clock& clock, CorrectionWindowLinks links);
    // May be null: UploadWindow checks it before every call, and any other caller of this accessor
    // must do the same.
    avz::CorrectionWorkbench* workbench() const { return m_workbench.get(); }

    // The controls, by their names.
    QTableView* grid() const { return m_grid; }
    QRadioButton* rowButton(int row) const { return m_rowButtons[static_cast<std::size_t>(row - 1)]; }
    // item runs from 1 to 6, the size of m_items, and there is no range check here.
    QRadioButton* itemButton(int item) const { return m_items[static_cast<std::size_t>(item - 1)]; }
    QRadioButton* dataTypeButton(avz::CorrectionDataType type) const;
    QRadioButton* waveButton(avz::CaptureWave wave) const;
    QLineEdit* stepField() const { return m_step; }
    QCheckBox* autoCaptureBox() const { return m_checkBox1; }
    QCheckBox* toggleBox() const { return m_checkBox6; }
    QPushButton* startButton() const { return m_button5; }
    QPushButton* resetButton() const { return m_button6; }
    QPushButton* createButton() const { return m_button1; }
    QLabel* statusField() const { return m_memo1; }
    QLineEdit* currentPositionField() const { return m_currentPosition; }
    // HanshaBan1..HanshaBan12: four per column M1, M2, M3.
    QRadioButton* reflectorButton(int number) const { return m_hanshaBan[static_cast<std::size_t>(number - 1)]; }
    // CheckBox2 "Origin", CheckBox3..CheckBox5 "M1".."M3".
    QCheckBox* indicatorBox(int number) const;
    QRadioButton* zAxisButton(avz::ZAxis axis) const;
    QLineEdit* sensorField(int number) const;
    QLabel* positionPanel() const { return m_positionPanel; }
    QLabel* waitLabel() const { return m_waitLabel; }
    QAction* item(const char* name) const;
    QTimer* timer1() const { return m_timer1; }

public slots:
    void FormShow();
    void FormClose();
    void LabeledEdit2Change(const QString& text);
    void LabeledEdit2Exit();
    // Items1Click to Items6Click each call this with their own number, so one body serves all six
    // item buttons.
    void ItemsClick(int item);
    void Items1Click() { ItemsClick(1); }
    void Items2Click() { ItemsClick(2); }
    void Items3Click() { ItemsClick(3); }
    void Items4Click() { ItemsClick(4); }
    void Items5Click() { ItemsClick(5); }
    void Items6Click() { ItemsClick(6); }
    // RadioButton1Click to RadioButton42Click each pass their own number as the 1-based row.
    void RadioButtonClick(int row);
    void RadioButton1Click() { RadioButtonClick(1); }
    void RadioButton2Click() { RadioButtonClick(2); }
    void RadioButton3Click() { RadioButtonClick(3); }
    void RadioButton4Click() { RadioButtonClick(4); }
    void RadioButton5Click() { RadioButtonClick(5); }
    void RadioButton6Click() { RadioButtonClick(6); }
    void RadioButton7Click() { RadioButtonClick(7); }
    void RadioButton8Click() { RadioButtonClick(8); }
    void RadioButton9Click() { RadioButtonClick(9); }
    void RadioButton10Click() { RadioButtonClick(10); }
    void RadioButton11Click() { RadioButtonClick(11); }
    void RadioButton12Click() { RadioButtonClick(12); }
    void RadioButton13Click() { RadioButtonClick(13); }
    void RadioButton14Click() { RadioButtonClick(14); }
    void RadioButton15Click() { RadioButtonClick(15); }
    void RadioButton16Click() { RadioButtonClick(16); }
    void RadioButton17Click() { RadioButtonClick(17); }
    void RadioButton18Click() { RadioButtonClick(18); }
    void RadioButton19Click() { RadioButtonClick(19); }
    void RadioButton20Click() { RadioButtonClick(20); }
    void RadioButton21Click() { RadioButtonClick(21); }
    void RadioButton22Click() { RadioButtonClick(22); }
    void RadioButton23Click() { RadioButtonClick(23); }
    void RadioButton24Click() { RadioButtonClick(24); }
    void RadioButton25Click() { RadioButtonClick(25); }
    void RadioButton26Click() { RadioButtonClick(26); }
    void RadioButton27Click() { RadioButtonClick(27); }
    void RadioButton28Click() { RadioButtonClick(28); }
    void RadioButton29Click() { RadioButtonClick(29); }
    void RadioButton30Click() { RadioButtonClick(30); }
    void RadioButton31Click() { RadioButtonClick(31); }
    void RadioButton32Click() { RadioButtonClick(32); }
    void RadioButton33Click() { RadioButtonClick(33); }
    void RadioButton34Click() { RadioButtonClick(34); }
    void RadioButton35Click() { RadioButtonClick(35); }
    void RadioButton36Click() { RadioButtonClick(36); }
    void RadioButton37Click() { RadioButtonClick(37); }
    void RadioButton38Click() { RadioButtonClick(38); }
    void RadioButton39Click() { RadioButtonClick(39); }
    void RadioButton40Click() { RadioButtonClick(40); }
    void RadioButton41Click() { RadioButtonClick(41); }
    void RadioButton42Click() { RadioButtonClick(42); }
    void DataType1Click();
    void DataType2Click();
    void DataType3Click();
    void RS2321Click();
    void Wave1Click();
    void Wave2Click();
    void Wave3Click();
    void CheckBox1Click();
    void Button5Click();
    void Button6Click();
    void CheckBox6Click();
    void StringGrid1Click();
    void ClearReset1Click();
    void Record1Click();
    void Show1Click();
    void Button1Click();
    void Saveas1Click();
    void Savedesktoppict1Click();
    void Close1Click();
    void OriginData1Click();
    void HoseiData1Click();
    // The "Interval" items, from "5sec" to "30sec".
    void chooseInterval(avz::PositionInterval interval);
    // The position interval timer's period ended (the window's poll runs it).
    void Timer1Timer();
    void pollTimer();
    // A sensor number field ("SENSOR NUM") edited.
    void sensorNumberChanged();

    // ---- the correction data upload (group "Hosei Data") -------------------------------------------------
public:
    // Null unless attachUpload found an upload link, a Pump and Dialogs, so callers must check it.
    avz::CorrectionUpload* upload() const { return m_upload.get(); }
    QPushButton* uploadButton() const { return m_button2; }
    // Button8 .. Button11: the step buttons "1" .. "4".
    QPushButton* uploadStepButton(int step) const {
        return m_uploadSteps[static_cast<std::size_t>(step - 1)];
    }
    QLabel* uploadLabel() const { return m_label6; }
    QProgressBar* uploadProgress() const { return m_progressBar1; }
    QLineEdit* degreeField() const { return m_labeledEdit3; }

public slots:
    // Button2Click and the four step-button handlers do nothing while upload() is null.
    void Button2Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();

private:
    // Adapts CorrectionUploadWindow to this window's upload controls, and to the workbench's abort
    // request and sensor number.
    class UploadWindow;
    void buildUploadControls(QLayout* group);
    void attachUpload();
    // m_upload is built over *m_uploadWindow. Because this member is declared first, it is
    // destroyed after m_upload, so the view still exists while the upload is torn down.
    std::shared_ptr<UploadWindow> m_uploadWindow;
    std::unique_ptr<avz::CorrectionUpload> m_upload;
    // These upload controls stay null until buildUploadControls creates them.
    QPushButton* m_button2 = nullptr;
    // Button8 to Button11 in order, at index step - 1.
    std::array<QPushButton*, 4> m_uploadSteps{};
    QLabel* m_label6 = nullptr;
    QProgressBar* m_progressBar1 = nullptr;
    QLineEdit* m_labeledEdit3 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Host;
    void build();
    QWidget* buildSidePanel();
    void refresh();
    void placeOverlays();
    std::unique_ptr<avz::Spreadsheet> newSpreadsheet();

    avz::WindowSettings m_settings = avz::defaultWindowSettings(avz::WindowKind::Correction);
    std::unique_ptr<Host> m_host;
    std::unique_ptr<avz::CorrectionWorkbench> m_workbench;
    // Null until attach. attachUpload gives up while either this or m_dialogs is null.
    avz::Pump* m_pump = nullptr;
    avz::Dialogs* m_dialogs = nullptr;
    // A copy of what attach was given; a null uploadLink means no upload is built.
    CorrectionWindowLinks m_links;
    avz::TextGridModel* m_model = nullptr;
    bool m_refreshing = false;

    QMenuBar* m_menuBar = nullptr;
    QTableView* m_grid = nullptr;
    QScrollArea* m_rowArea = nullptr;
    QScrollArea* m_side = nullptr;
    QSplitter* m_splitter = nullptr;
    bool m_splitPlaced = false;
    std::array<QRadioButton*, kRows> m_rowButtons{};
    // Items1 to Items6, at index item - 1.
    std::array<QRadioButton*, 6> m_items{};
    std::array<QRadioButton*, 4> m_dataTypes{};  // DataType1..3, RS232
    std::array<QRadioButton*, 3> m_waves{};
    QLineEdit* m_step = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QCheckBox* m_checkBox6 = nullptr;
    QPushButton* m_button5 = nullptr;
    QPushButton* m_button6 = nullptr;
    QPushButton* m_button1 = nullptr;
    QLabel* m_memo1 = nullptr;
    QLineEdit* m_currentPosition = nullptr;
    std::array<QRadioButton*, 12> m_hanshaBan{};
    std::array<QCheckBox*, 4> m_indicatorBoxes{};  // CheckBox2..CheckBox5
    std::array<QRadioButton*, 3> m_zAxis{};        // Low, Med, Top1
    std::array<QLineEdit*, 3> m_sensor{};          // Edit1..Edit3
    QLabel* m_positionPanel = nullptr;
    QLabel* m_waitLabel = nullptr;
    QTimer* m_timer1 = nullptr;
};
