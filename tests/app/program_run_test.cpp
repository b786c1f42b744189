// The whole program run in this process, as main() runs it but with scripted dialogs and no system ports:
// every top-level window closes with the main window, and an exception that reaches the event loop is shown
// with its text and ends the program in order.
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <stdexcept>

#include "app/program.h"
#include "support/scripted_dialogs.h"

namespace avz {
namespace {

using test::Shown;

// Exit code passed to QApplication::exit by the 15 s watchdog, so a run that hangs ends with 99
// instead of the 0 or 1 the tests expect.
constexpr int kStuck = 99;

// Outcome of one runWith call: the code runProgram returned, the wall time the run took in
// milliseconds, and whether Qt emitted lastWindowClosed during it.
struct ProgramRun {
    int rc = -1;
    long tookMs = 0;
    bool lastWindowClosed = false;
};

// Runs the program; a run still going after 15 s is ended with kStuck.
ProgramRun runWith(std::vector<std::string> args, test::ScriptedDialogs& dialogs,
                   const std::function<void(AppWindows&)>& started) {
    // The cast relies on main() having built the process's only application as a
    // GuardedApplication before any test runs.
    auto* app = static_cast<GuardedApplication*>(QApplication::instance());
    ProgramRun run;
    // The handle is kept so the connection can be dropped after the run; otherwise a later test's
    // run would still write into this run's dead local.
    const QMetaObject::Connection closed =
        QObject::connect(app, &QGuiApplication::lastWindowClosed, [&run] { run.lastWindowClosed = true; });
    ProgramSeams seams;
    seams.dialogs = &dialogs;
    // With no system ports listed, the start-up search finds no sensor, which is why both tests
    // expect kNoSensor first.
    seams.systemPorts = [] { return std::vector<std::string>{}; };
    seams.started = [&](AppWindows& w) {
        // The watchdog is armed only once the windows exist and is parented to app, so it fires
        // from the event loop that runProgram is running.
        QTimer::singleShot(15000, app, [] { QApplication::exit(kStuck); });
        started(w);
    };
    const auto start = std::chrono::steady_clock::now();
    run.rc = runProgram(*app, std::move(args), seams);
    run.tookMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
    QObject::disconnect(closed);
    return run;
}

// The two dialogs the start-up search shows when no sensor answers: the retry question, then the
// final notice.
const std::vector<Shown> kNoSensor{{"  Could not establish connection.  \n\n      Do you want to retry?",
                                    "CONNECTION ERROR", Buttons::YesNo, Icon::Error},
                                   {"Sensor not found.", "CONNECTION ERROR", Buttons::Ok, Icon::Error}};

TEST(Program, EveryWindowClosesWithTheMainWindowAndTheProgramEnds) {
    test::ScriptedDialogs dialogs;
    // The ten extra windows are shown from started, so the program's own quit has to close each of
    // them along with the main window.
    const ProgramRun run = runWith({"--quit-after", "700"}, dialogs, [](AppWindows& w) {
        for (QWidget* window : std::initializer_list<QWidget*>{
                 w.form3.get(), w.form4.get(), w.form5.get(), w.form6.get(), w.form7.get(), w.form8.get(),
                 w.form9.get(), w.form10.get(), w.form11.get(), w.form12.get()})
            window->show();
    });
    EXPECT_EQ(run.rc, 0);
    EXPECT_TRUE(run.lastWindowClosed);
    EXPECT_LT(run.tookMs, 10000);
    EXPECT_EQ(dialogs.shown, kNoSensor);
    // Every top-level widget still alive must be hidden; the object name in the failure message
    // names the window that stayed open.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

TEST(Program, AnExceptionReachingTheEventLoopIsShownAndEndsTheProgram) {
    test::ScriptedDialogs dialogs;
    const ProgramRun run = runWith({}, dialogs, [](AppWindows& w) {
        w.form5->show();
        // Thrown from a timer callback, so the exception leaves through the event loop rather than
        // through started or runProgram's caller.
        QTimer::singleShot(500, [] { throw std::runtime_error("Access violation at address 0000"); });
    });
    EXPECT_EQ(run.rc, 1);
    EXPECT_TRUE(run.lastWindowClosed);
    EXPECT_LT(run.tookMs, 10000);
    std::vector<Shown> want = kNoSensor;
    // The box carries the exception's what() text unchanged and comes after the start-up dialogs;
    // the program then returns 1.
    want.push_back({"Access violation at address 0000", "VIZ Avuzevi", Buttons::Ok, Icon::Error});
    EXPECT_EQ(dialogs.shown, want);
}

}  // namespace
}  // namespace avz

int main(int argc, char** argv) {
    // A platform chosen by the caller is kept; otherwise the offscreen plugin is used so no
    // display is needed. It must be set before the application is constructed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // One application object serves the whole process; runWith reaches it through
    // QApplication::instance().
    avz::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
