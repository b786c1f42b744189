// avuzevi: program entry.
#include <QMessageBox>
#include <iostream>

#include "app/program.h"

int main(int argc, char** argv) {
    avz::GuardedApplication app(argc, argv);
    QApplication::setApplicationName("VIZ Avuzevi");
    try {
        return avz::runProgram(app, std::vector<std::string>(argv + 1, argv + argc));
    } catch (...) {
        // Everything the run built is gone by now: the reader thread joined, the port and the settings
        // closed.
        const std::string text = avz::GuardedApplication::describe(std::current_exception());
        std::cerr << "avuzevi: " << text << "\n";
        QMessageBox::critical(nullptr, QStringLiteral("VIZ Avuzevi"), QString::fromStdString(text));
        return 1;
    }
}
