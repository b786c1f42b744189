// Running a tool's spreadsheet sequence: stop at the first failure, report it, always quit.
#include "core/spreadsheet.h"

#include <exception>

#include "core/dialogs.h"
#include "core/pump.h"

namespace avz {

bool runSpreadsheet(Spreadsheet& sheet, Dialogs& dialogs,
                    const std::function<SheetStatus(Spreadsheet&)>& steps, const Pump* pump) {
    SheetStatus status;
    try {
        status = steps(sheet);
    } catch (const std::exception& e) {
        // Out of memory on a huge table and the like: still a failure to report, never a crash of the tool.
        status = SheetStatus::failure(e.what());
    }
    sheet.quit();
    if (status.ok()) return true;
    if (pump == nullptr || !pump->shuttingDown())
        dialogs.message(std::string(kSpreadsheetErrorText) + "\n\n" + status.reason(),
                        kSpreadsheetErrorCaption, Buttons::Ok, Icon::Error);
    return false;
}

bool pasteIntoWorkbook(Spreadsheet& sheet, Dialogs& dialogs, const std::string& text,
                       const std::optional<std::string>& templatePath, const std::string& target,
                       ExistingFile existing, const Pump* pump) {
    return runSpreadsheet(
        sheet, dialogs,
        [&](Spreadsheet& s) {
            SheetStatus r = s.create();
            if (r) r = s.setVisible(false);
            if (r) r = templatePath ? s.openWorkbook(*templatePath) : s.addWorkbook();
            if (r) r = s.paste(text);
            if (r) r = s.saveAs(target, existing);
            return r;
        },
        pump);
}

}  // namespace avz
