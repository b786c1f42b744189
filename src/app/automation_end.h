// AutomationEnd: how --quit-after and --snapshot end the program at their time, whatever is open then.
#pragma once

#include <QObject>
#include <functional>

class TForm1;

namespace avz {

class QtDialogs;

class AutomationEnd : public QObject {
public:
    // last runs once every question is answered and the start-up search has returned, just before the main
    // window closes; its result is the program's exit code.
    AutomationEnd(TForm1& form, QtDialogs& dialogs, std::function<int()> last);

    // The end comes afterMs from now.
    void start(int afterMs);
    // The search for a sensor at start has returned (the window was shown before it began).
    void startupDone();

private:
    void due();
    void closeWhenFree();

    TForm1& m_form;
    QtDialogs& m_dialogs;
    std::function<int()> m_last;
    bool m_due = false;
    bool m_startupDone = false;
    bool m_closed = false;
};

// Answers every modal dialog that is open with its Cancel or No button (OK when it has no other); returns how
// many there were.
int declineOpenDialogs();

}  // namespace avz
