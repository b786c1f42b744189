// TForm1: the angle-correction export wired to the port, the reader, Timer7, the progress bar, the data
// record window and the spreadsheet.
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <algorithm>
#include <cstdlib>

#include "app/main_window.h"
#include "app/tool_seams.h"
#include "record/data_record_window.h"
#include "sheet/xlsx_spreadsheet.h"
#include "tools/correction_templates.h"

// AngleHost lets exportAngles call back into TForm1 through the AngleExportHost interface. It
// passes on the connection state and progress, grows and shows the shared record table, fills the
// clipboard, finds the angle template and makes the spreadsheet. It holds references to the form
// and the pump, so it must not outlive either; runAngleExport keeps it on its own stack frame.
class TForm1::AngleHost : public avz::AngleExportHost {
public:
    AngleHost(TForm1& form, avz::Pump& pump) : m_form(form), m_pump(pump) {}

    bool connected() const override { return m_form.connected(); }
    void setProgressMax(int max) override { m_form.setProgressMax(max); }
    void setProgress(int position) override { m_form.setProgress(position); }
    // The record table is only ever grown to rows, never shrunk. If the record window exists, it
    // is shown and raised, and its grid is refreshed so that the added rows appear.
    avz::TextGrid& showRecordTable(int rows) override {
        avz::RecordTable& table = m_form.m_recordTable;
        if (TForm3* record = m_form.m_windows.form3) {
            record->show();
            record->raise();
        }
        // The window's own rows are the model's steps + 5; the two series need more.
        if (table.rows() < rows) table.setRowCount(rows);
        refreshRecordTable();
        return table;
    }
    void refreshRecordTable() override {
        if (TForm3* record = m_form.m_windows.form3) record->refreshGrid();
    }
    void putOnClipboard(const std::string& text) override {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(QString::fromStdString(text));
    }
    // The environment variable may be unset, which makes variable null. On a miss, whyNot names
    // every searched directory, one per line, and nullopt is returned.
    std::optional<std::string> angleTemplate(std::string& whyNot) override {
        const std::string programDir = QCoreApplication::applicationDirPath().toStdString();
        const char* variable = std::getenv(avz::kTemplatesVariable);
        if (auto found = avz::findShippedTemplate(avz::kAngleTemplateName, programDir, variable))
            return found;
        whyNot = std::string("The angle template ") + avz::kAngleTemplateName + " was not found in:";
        for (const std::string& dir : avz::templateSearchDirs(programDir, variable)) whyNot += "\n" + dir;
        return std::nullopt;
    }
    // A spreadsheet factory installed on the form takes precedence. Otherwise an xlsx spreadsheet
    // is built whose event pumping goes through this export's pump.
    std::unique_ptr<avz::Spreadsheet> newSpreadsheet() override {
        if (m_form.m_angleSpreadsheet) return m_form.m_angleSpreadsheet();
        avz::XlsxOptions options;
        options.pump = &m_pump;
        return std::make_unique<avz::XlsxSpreadsheet>(options);
    }

private:
    TForm1& m_form;
    avz::Pump& m_pump;
};

void TForm1::attachAngleExport() {
    if (QAction* a = entry("LDM38PT1")) connect(a, &QAction::triggered, this, &TForm1::LDM38PT1Click);
    if (QAction* a = entry("LDM17HC1")) connect(a, &QAction::triggered, this, &TForm1::LDM17HC1Click);
}

void TForm1::runAngleExport(avz::AngleAction action) {
    // Another exchange owns the port (its wait loop let this click through), or the program is closing.
    if (m_exchangeLock.busy() || m_link.flags.shuttingDown) return;
    avz::ClosingPump pump(m_services.pump, m_link.flags);
    AngleHost host(*this, pump);
    avz::NoReader noReader;
    avz::ReaderGate& reader = m_services.reader ? *m_services.reader : noReader;
    avz::AngleExportContext ctx{m_services.link, pump, m_services.dialogs, reader,
                                m_exchangeLock,  host, &m_timer7};
    // The outcome is kept so that later code can inspect the last export.
    m_lastAngleExport = avz::exportAngles(ctx, action);
}

void TForm1::LDM38PT1Click() {
    runAngleExport(avz::AngleAction::Ldm38PT);
}

void TForm1::LDM17HC1Click() {
    runAngleExport(avz::AngleAction::Ldm17HC);
}
