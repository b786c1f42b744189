// A spreadsheet for tests: records every call in order, gives the cell values it was told, fails any call on
// request.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/spreadsheet.h"

namespace avz::test {

// Every call is recorded in `calls` before its failure is checked, so failing calls also appear in
// the log.
class FakeSpreadsheet : public Spreadsheet {
public:
    enum class Op { Create, SetVisible, AddWorkbook, OpenWorkbook, Paste, Cell, SaveAs, Quit };

    // Call number `after` + 1 of op (counted from now) fails with reason; later calls succeed again.
    void failOn(Op op, std::string reason = "fake failure", int after = 0) {
        // Failures are queued. Several failures can be pending for the same op at once.
        m_failures.push_back(Failure{op, std::move(reason), after});
    }

    SheetStatus create() override { return record(Op::Create, "create"); }
    SheetStatus setVisible(bool visible) override {
        return record(Op::SetVisible, std::string("setVisible(") + (visible ? "true" : "false") + ")");
    }
    SheetStatus addWorkbook() override { return record(Op::AddWorkbook, "addWorkbook"); }
    SheetStatus openWorkbook(const std::string& path) override {
        return record(Op::OpenWorkbook, "openWorkbook(" + path + ")");
    }
    SheetStatus paste(const std::string& text) override {
        pastes.push_back(text);
        return record(Op::Paste, "paste");
    }
    // The call is recorded first, and a queued failure returns before any lookup. A cell that was
    // never set in `cells` fails with an "is empty" reason.
    SheetCell cell(int row, int column) override {
        SheetCell c;
        c.status = record(Op::Cell, "cell(" + std::to_string(row) + "," + std::to_string(column) + ")");
        if (!c.status) return c;
        const auto it = cells.find({row, column});
        if (it == cells.end()) {
            c.status = SheetStatus::failure("Cell (" + std::to_string(row) + ", " + std::to_string(column) +
                                            ") is empty");
            return c;
        }
        c.value = it->second;
        return c;
    }
    SheetStatus saveAs(const std::string& path, ExistingFile existing) override {
        return record(Op::SaveAs,
                      "saveAs(" + path + (existing == ExistingFile::Replace ? ", replace)" : ", refuse)"));
    }
    // The status from record is dropped because quit returns nothing, so a queued Quit failure
    // only consumes its entry.
    void quit() override { record(Op::Quit, "quit"); }

    std::vector<std::string> calls;
    std::vector<std::string> pastes;
    std::map<std::pair<int, int>, std::int32_t> cells;  // (row, column) -> value

private:
    struct Failure {
        Op op;
        std::string reason;
        int after;
    };

    // Every pending entry for op is counted down, and the first one already at 0 fails the call
    // and is erased. For example, failOn(Op::Paste, "x", 1) lets the first paste succeed and fails
    // the second. The loop returns straight after the erase, so the invalidated iterator is never
    // used.
    SheetStatus record(Op op, std::string call) {
        calls.push_back(std::move(call));
        for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
            if (it->op != op) continue;
            if (it->after-- > 0) continue;
            std::string reason = std::move(it->reason);
            m_failures.erase(it);
            return SheetStatus::failure(std::move(reason));
        }
        return SheetStatus::success();
    }

    std::vector<Failure> m_failures;
};

}  // namespace avz::test
