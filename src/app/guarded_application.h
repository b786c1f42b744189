// The program's QApplication: an exception that an event handler lets escape is caught at the event loop and
// handed to the program, which shows it and ends in order instead of dying silently.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <string>

namespace avz {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;
    // Called in the GUI thread with the text of each exception caught at the event loop. Without a handler
    // the text goes to stderr and the event loop is asked to end with 1.
    void onUncaught(std::function<void(const std::string& text)> handler) { m_handler = std::move(handler); }

    // The text shown for an exception: its what(), or a plain phrase for anything that is not a
    // std::exception.
    static std::string describe(std::exception_ptr error);

private:
    std::function<void(const std::string&)> m_handler;
    bool m_reporting = false;
};

}  // namespace avz
