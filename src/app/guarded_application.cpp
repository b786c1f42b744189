// Catching what escapes an event handler.
#include "app/guarded_application.h"

#include <iostream>

namespace avz {

std::string GuardedApplication::describe(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "Unknown exception";
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::string text = describe(std::current_exception());
        std::cerr << "avuzevi: " << text << "\n";
        // The report itself runs event loops (its message box, the close); a second exception meanwhile is
        // only written out.
        if (m_reporting) return false;
        m_reporting = true;
        if (m_handler)
            m_handler(text);
        else
            exit(1);
        m_reporting = false;
        return false;
    }
}

}  // namespace avz
