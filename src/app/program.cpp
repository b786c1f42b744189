// The program's run: wiring, start-up search, event loop and an orderly end.
#include "app/program.h"

#include <QTimer>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/qt_dialogs.h"
#include "app/qt_pump.h"
#include "app/qt_settings_store.h"
#include "app/start_options.h"
#include "app/system_ports.h"
#include "link/port_list.h"
#include "link/serial_link.h"
#include "sim/pty_server.h"

namespace avz {

int runProgram(GuardedApplication& app, std::vector<std::string> args, const ProgramSeams& seams) {
    // --status-file PATH: at exit, the status bar's connection text and the model, for checks from outside.
    std::string statusFile;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--status-file") {
            statusFile = args[i + 1];
            const auto at = args.begin() + static_cast<std::ptrdiff_t>(i);
            args.erase(at, at + 2);
            break;
        }
    StartOptions options = parseStartOptions(args);
    for (const auto& e : options.errors) std::cerr << "avuzevi: " << e << "\n";

    // The embedded simulated sensor: served on a pseudo terminal so the ordinary detection finds it.
    std::unique_ptr<sim::SimulatedSensor> simSensor;
    std::unique_ptr<sim::PtyServer> simServer;
    std::string simPath;
    if (options.simulateModel) {
        sim::SimOptions so;
        so.model = *options.simulateModel;
        simSensor = std::make_unique<sim::SimulatedSensor>(so);
        sim::PtyOptions po;
        po.pace = true;
        simServer = std::make_unique<sim::PtyServer>(*simSensor, po);
        std::string error;
        if (simServer->start(&error))
            simPath = simServer->path();
        else
            std::cerr << "avuzevi: simulated sensor not available: " << error << "\n";
    }

    const std::function<std::vector<std::string>()> systemPorts =
        seams.systemPorts ? seams.systemPorts : std::function<std::vector<std::string>()>(systemSerialPorts);
    SerialLink link;
    QtPump pump;
    QtDialogs qtDialogs;
    // The error box of an exception shows even while the program closes.
    QtDialogs errorBoxes;
    Dialogs& dialogs = seams.dialogs ? *seams.dialogs : qtDialogs;
    Dialogs& errorDialogs = seams.dialogs ? *seams.dialogs : errorBoxes;
    SystemClock clock;
    QtSettingsStore settings;
    AppServices services{
        link, pump, dialogs, clock, settings, options, buildPortList(options.ports, simPath, systemPorts())};
    services.listPorts = [&options, simPath, systemPorts] {
        return buildPortList(options.ports, simPath, systemPorts());
    };
    AppWindows windows = createAppWindows(services);
    TForm1& form1 = *windows.form1;
    qtDialogs.setParent(&form1);
    errorBoxes.setParent(&form1);
    // Once the main window closes, every wait loop ends and no dialog shows any more.
    pump.watch(form1.linkState().flags.shuttingDown);
    qtDialogs.watch(form1.linkState().flags.shuttingDown);

    // A quit asked for before the event loop runs (during the start-up search) would be lost: the exit code
    // is kept here and the loop is not entered once the window has closed.
    int exitCode = 0;
    app.onUncaught([&](const std::string& text) {
        exitCode = 1;
        form1.uncaughtException(errorDialogs, text);
        QApplication::exit(exitCode);
    });
    // The automation switches end the program at their time, never before it: a coarse timer may fire up to 5 %
    // early.
    if (!options.snapshotPath.empty()) {
        QTimer::singleShot(options.snapshotAfterMs, Qt::PreciseTimer, &form1, [&form1, &options, &exitCode] {
            // The grab shows the view as the present state draws it.
            form1.repaintView();
            const bool ok = form1.grab().save(QString::fromStdString(options.snapshotPath), "PNG");
            if (!ok) std::cerr << "avuzevi: could not write " << options.snapshotPath << "\n";
            exitCode = ok ? 0 : 1;
            // The ordinary close ends the reader thread before the port goes.
            form1.close();
            QApplication::exit(exitCode);
        });
    } else if (options.quitAfterMs >= 0) {
        QTimer::singleShot(options.quitAfterMs, Qt::PreciseTimer, &form1, [&form1] { form1.close(); });
    }
    if (seams.started) seams.started(windows);
    form1.showAndDetect();
    // A close that came in during the search has waited for it to return; it ends now.
    if (form1.closeRequested()) form1.close();
    const int rc = form1.closeFinished() ? exitCode : QApplication::exec();
    // An exception's report may have ended the loop while an exchange still held the port: the close ends
    // here.
    if (!form1.closeFinished()) form1.close();
    app.onUncaught({});
    if (!statusFile.empty()) {
        std::ofstream status(statusFile, std::ios::trunc);
        status << "connection: " << form1.panelText(4).toStdString() << "\n"
               << "model: " << form1.sensor().model.name << "\n";
    }
    settings.sync();
    link.close();
    if (simServer) simServer->stop();
    return exitCode != 0 ? exitCode : rc;
}

}  // namespace avz
