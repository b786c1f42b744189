// The GUI's Dialogs: real message boxes and file dialogs.
#pragma once

#include <atomic>

#include "core/dialogs.h"

class QDialog;
class QWidget;

namespace avz {

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    // Once the program's closing flag is set no dialog shows any more: a message answers as a closed box
    // would, a file dialog as cancelled, and one that is open when the flag rises closes the same way.
    void watch(const std::atomic<bool>& closing) { m_closing = &closing; }

    Answer message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override;
    std::optional<std::string> openFile(const FileDialogSpec& spec) override;
    std::optional<std::string> saveFile(const FileDialogSpec& spec) override;

    // "Area file (*.ara)|*.ara|All (*.*)|*.*" -> "Area file (*.ara);;All (*.*)".
    static std::string qtFilter(const std::string& filter);

private:
    bool closing() const { return m_closing && m_closing->load(); }
    // Runs dialog modally; it is rejected as soon as the closing flag rises.
    int execUnlessClosing(QDialog& dialog) const;

    QWidget* m_parent;
    const std::atomic<bool>* m_closing = nullptr;
};

}  // namespace avz
