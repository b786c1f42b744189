// TForm11: the correction data record window, which collects measurements over time. Its rules are the core
// CorrectionRecord's; the window shows its grid, progress and toggle, and polls its timers on the pump's
// clock.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/pump.h"
#include "tools/correction_record.h"

class QAction;
class QLabel;
class QMenuBar;
class QProgressBar;
class QTableView;
class QTimer;
class QToolButton;

namespace avz {
class TextGridModel;
// The two pictures of the start/stop toggle, drawn: a dark stop square (Image1) and a red dot (Image2).
QPixmap recordGlyphPixmap(RecordGlyph glyph);
}  // namespace avz

class TForm11 : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPollMs = 5;

    explicit TForm11(QWidget* parent = nullptr);
    ~TForm11() override;

    // Wires the window to the seams and runs FormCreate; hoseiChecked reads the main "Hosei" item for
    // FormShow. Until then it shows an empty grid and does nothing.
    void attach(const avz::Pump& pump, avz::Dialogs& dialogs, const avz::Clock& clock,
                std::function<bool()> hoseiChecked);
    avz::CorrectionRecord* record() const { return m_record.get(); }

    // The arming of the waveform window's "Record" (checkRecord) and of the workbench's "Record" item: the
    // window shown (FormShow when it was hidden), then the core's arming.
    void arm(bool checkRecord);

    QTableView* grid() const { return m_grid; }
    QProgressBar* progressBar() const { return m_progress; }
    QToolButton* speedButton() const { return m_speedButton; }
    QLabel* image(int number) const { return number == 1 ? m_image1 : m_image2; }
    QAction* item(const char* name) const;

public slots:
    void SaveAs1Click();
    void RealTime1Click();
    void N1sec1Click();
    void N5sec1Click();
    void N10sec1Click();
    void N60sec1Click();
    void N10min1Click();
    void N30min1Click();
    void N60min1Click();
    void N120min1Click();
    void N180min1Click();
    void Reset1Click();
    void StopDataRecord1Click();
    void SpeedButton1Click();
    void Timer1Timer();
    void Timer2Timer();
    // Runs the timers whose period ended (Timer1Timer, Timer2Timer); the window's poll calls it.
    void pollTimers();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void refresh();
    void chooseInterval(avz::SampleInterval choice);
    void chooseTotal(avz::TotalTime choice);

    std::unique_ptr<avz::CorrectionRecord> m_record;
    std::function<bool()> m_hoseiChecked;
    avz::TextGridModel* m_model = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QAction* m_stopItem = nullptr;
    QToolButton* m_speedButton = nullptr;
    QLabel* m_image1 = nullptr;
    QLabel* m_image2 = nullptr;
    QProgressBar* m_progress = nullptr;
    QTableView* m_grid = nullptr;
    QTimer* m_poll = nullptr;
    bool m_showing = false;
};
