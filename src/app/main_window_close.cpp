// TForm1: the close in stages, so that an exchange or a search running when the window closes has returned
// before the reader and the port go, and the windows that close with the main window.
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <iostream>

#include "app/main_window.h"

namespace {

// An exchange or a search notices shuttingDown at its next turn (10 ms); this bounds the wait for one that
// does not.
constexpr std::chrono::milliseconds kCloseWaitLimit{10000};
constexpr int kCloseRetryMs = 10;

std::int64_t steadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool TForm1::closeInStages() {
    switch (m_closeStage) {
        case CloseStage::Done:
            return true;
        case CloseStage::Asking:
            // A second close while the first one's questions are open.
            return false;
        case CloseStage::Open:
            m_closed = true;
            m_closeStage = CloseStage::Asking;
            FormClose();
            m_closeStage = CloseStage::Waiting;
            m_closeWaitStartMs = steadyNowMs();
            break;
        case CloseStage::Waiting:
            break;
    }
    if (m_exchangeLock.busy()) {
        if (steadyNowMs() - m_closeWaitStartMs < kCloseWaitLimit.count()) {
            // The exchange or search runs further down this very call stack (the close came in through its
            // event pumping), so the close cannot wait for it here: it comes back once that has returned.
            QTimer::singleShot(kCloseRetryMs, this, [this] { close(); });
            return false;
        }
        // It never returned: the window goes, and the reader and the port are left to the program's end
        // rather than pulled from under it.
        std::cerr << "avuzevi: an exchange did not end when the window closed\n";
        m_closeStage = CloseStage::Done;
        closeOtherTopLevelWindows();
        return true;
    }
    closeDown();
    m_closeStage = CloseStage::Done;
    return true;
}

void TForm1::uncaughtException(avz::Dialogs& dialogs, const std::string& text) {
    dialogs.message(text, avz::kPlainCaption, avz::Buttons::Ok, avz::Icon::Error);
    close();
}

void TForm1::closeOtherTopLevelWindows() {
    // Every window goes with the main one, parentless dialogs too: a window left open would keep the program
    // running with no main window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->close();
}
