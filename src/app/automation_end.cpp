// The automation switches' end of the program.
#include "app/automation_end.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include "app/main_window.h"
#include "app/qt_dialogs.h"

namespace avz {

namespace {
// How often the end looks again while a question or the start-up search still holds the program.
constexpr int kRetryMs = 20;
}  // namespace

int declineOpenDialogs() {
    int answered = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal()) continue;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            QAbstractButton* pick = nullptr;
            for (const auto role : {QMessageBox::RejectRole, QMessageBox::NoRole, QMessageBox::AcceptRole,
                                    QMessageBox::YesRole}) {
                for (QAbstractButton* b : box->buttons())
                    if (!pick && box->buttonRole(b) == role) pick = b;
            }
            if (pick)
                pick->click();
            else
                box->reject();
            ++answered;
        } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->reject();
            ++answered;
        }
    }
    return answered;
}

AutomationEnd::AutomationEnd(TForm1& form, QtDialogs& dialogs, std::function<int()> last)
    : m_form(form), m_dialogs(dialogs), m_last(std::move(last)) {}

void AutomationEnd::start(int afterMs) {
    QTimer::singleShot(afterMs, this, [this] { due(); });
}

void AutomationEnd::startupDone() {
    m_startupDone = true;
    // From the event loop that is about to run: an exit asked for before it runs would be lost.
    if (m_due) QTimer::singleShot(0, this, [this] { closeWhenFree(); });
}

void AutomationEnd::due() {
    m_due = true;
    // Whatever asks from now on gets No or Cancel at once; what is open now is answered so.
    m_dialogs.declineFromNowOn();
    declineOpenDialogs();
    closeWhenFree();
}

void AutomationEnd::closeWhenFree() {
    if (m_closed) return;
    // Inside a dialog's own event loop or the start-up search, closing would pull the window from under them;
    // the end waits for them to return, which the answers above make quick.
    if (!m_startupDone || QApplication::activeModalWidget() != nullptr) {
        declineOpenDialogs();
        QTimer::singleShot(kRetryMs, this, [this] { closeWhenFree(); });
        return;
    }
    m_closed = true;
    const int code = m_last ? m_last() : 0;
    // The ordinary close: its questions are answered No, the settings written, the reader stopped.
    m_form.close();
    QApplication::exit(code);
}

}  // namespace avz
