// The tools' spreadsheet sequence: it stops at the first failure, reports it in the error dialog and always
// quits.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/pump.h"
#include "core/spreadsheet.h"
#include "support/fake_spreadsheet.h"
#include "support/scripted_dialogs.h"

namespace avz {
namespace {

using test::FakeSpreadsheet;
using Op = FakeSpreadsheet::Op;
using Calls = std::vector<std::string>;

// The expected error dialog: the fixed lead text, a blank line, then the reason, titled Error,
// with an OK button and the error icon.
test::Shown errorBox(const std::string& reason) {
    return test::Shown{
        std::string("表計算ソフトの自動操作で例外が発生しました。表計算ソフトがないか、種類が異なります。") +
            "\n\n" + reason,
        "Error", Buttons::Ok, Icon::Error};
}

TEST(SpreadsheetSequence, ExportRunsEveryStepInOrderAndQuits) {
    FakeSpreadsheet sheet;
    test::ScriptedDialogs dialogs;
    // Without a template the sequence adds a new workbook, and the ExistingFile choice reaches
    // saveAs unchanged.
    EXPECT_TRUE(
        pasteIntoWorkbook(sheet, dialogs, "a\tb\t\n", std::nullopt, "/out/new.xlsx", ExistingFile::Replace));
    EXPECT_EQ(sheet.calls, (Calls{"create", "setVisible(false)", "addWorkbook", "paste",
                                  "saveAs(/out/new.xlsx, replace)", "quit"}));
    EXPECT_EQ(sheet.pastes, Calls{"a\tb\t\n"});
    // A run that succeeds shows no dialog.
    EXPECT_TRUE(dialogs.shown.empty());

    FakeSpreadsheet filled;
    // With a template path, openWorkbook takes the place of addWorkbook.
    EXPECT_TRUE(pasteIntoWorkbook(filled, dialogs, "1\n", std::string("/t/template.xlsx"), "/out/f.xlsx",
                                  ExistingFile::Refuse));
    EXPECT_EQ(filled.calls, (Calls{"create", "setVisible(false)", "openWorkbook(/t/template.xlsx)", "paste",
                                   "saveAs(/out/f.xlsx, refuse)", "quit"}));
}

TEST(SpreadsheetSequence, TheFirstFailureEndsTheSequenceWithTheErrorDialogAndQuit) {
    const struct {
        Op op;
        Calls calls;
    } cases[] = {
        {Op::Create, {"create", "quit"}},
        {Op::SetVisible, {"create", "setVisible(false)", "quit"}},
        {Op::OpenWorkbook, {"create", "setVisible(false)", "openWorkbook(/t.xlsx)", "quit"}},
        {Op::Paste, {"create", "setVisible(false)", "openWorkbook(/t.xlsx)", "paste", "quit"}},
        {Op::SaveAs,
         {"create", "setVisible(false)", "openWorkbook(/t.xlsx)", "paste", "saveAs(/o.xlsx, refuse)",
          "quit"}},
    };
    // Each case fails one step. The calls must end right after it with quit, and the failure's
    // reason shows once in the dialog.
    for (const auto& c : cases) {
        FakeSpreadsheet sheet;
        test::ScriptedDialogs dialogs;
        sheet.failOn(c.op, "the reason");
        EXPECT_FALSE(
            pasteIntoWorkbook(sheet, dialogs, "x", std::string("/t.xlsx"), "/o.xlsx", ExistingFile::Refuse));
        EXPECT_EQ(sheet.calls, c.calls);
        EXPECT_EQ(dialogs.shown, std::vector<test::Shown>{errorBox("the reason")});
    }
}

// A reading caller (the correction upload) reads cells until one fails; an exception is a failure too.
TEST(SpreadsheetSequence, ReadingCallersStopAtTheFailingCellAndExceptionsAreFailures) {
    FakeSpreadsheet sheet;
    // Cells are keyed by row and column. Rows 212 and 213 of column 36 hold values and row 214
    // does not, so reading stops there.
    sheet.cells = {{{212, 36}, 5}, {{213, 36}, -3}};
    test::ScriptedDialogs dialogs;
    std::vector<std::int32_t> read;
    EXPECT_FALSE(runSpreadsheet(sheet, dialogs, [&](Spreadsheet& s) {
        SheetStatus r = s.create();
        if (r) r = s.openWorkbook("/computed.xlsx");
        for (int row = 212; r && row <= 228; ++row) {
            const SheetCell c = s.cell(row, 36);
            // The failing cell's status becomes the sequence's result, which runSpreadsheet turns
            // into the dialog.
            if (!c) return c.status;
            read.push_back(c.value);
        }
        return r;
    }));
    EXPECT_EQ(read, (std::vector<std::int32_t>{5, -3}));
    EXPECT_EQ(sheet.calls.back(), "quit");
    EXPECT_EQ(dialogs.shown, std::vector<test::Shown>{errorBox("Cell (214, 36) is empty")});

    FakeSpreadsheet thrown;
    EXPECT_FALSE(runSpreadsheet(thrown, dialogs,
                                [](Spreadsheet&) -> SheetStatus { throw std::runtime_error("bad alloc"); }));
    EXPECT_EQ(thrown.calls, Calls{"quit"});
    EXPECT_EQ(dialogs.shown.back(), errorBox("bad alloc"));
}

TEST(SpreadsheetSequence, NoDialogOnceTheProgramIsClosingButStillQuit) {
    // A pump that always reports shutting down: the failure is not shown while the program is
    // closing, but quit still runs.
    struct ClosingPump : Pump {
        void processEvents() override {}
        void sleepMs(int) override {}
        std::int64_t nowMs() const override { return 0; }
        bool shuttingDown() const override { return true; }
    } pump;
    FakeSpreadsheet sheet;
    test::ScriptedDialogs dialogs;
    sheet.failOn(Op::Paste);
    EXPECT_FALSE(
        pasteIntoWorkbook(sheet, dialogs, "x", std::nullopt, "/o.xlsx", ExistingFile::Refuse, &pump));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(sheet.calls.back(), "quit");
}

}  // namespace
}  // namespace avz
