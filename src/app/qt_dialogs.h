// The GUI's Dialogs: real message boxes and file dialogs.
#pragma once

#include "core/dialogs.h"

class QWidget;

namespace avz {

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    // From now on every question is answered with its Cancel or No button (an OK box with OK) and no file is
    // chosen, without showing anything: the program is ending on its own.
    void declineFromNowOn() { m_declining = true; }
    bool declining() const { return m_declining; }

    Answer message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override;
    std::optional<std::string> openFile(const FileDialogSpec& spec) override;
    std::optional<std::string> saveFile(const FileDialogSpec& spec) override;

    // "Area file (*.ara)|*.ara|All (*.*)|*.*" -> "Area file (*.ara);;All (*.*)".
    static std::string qtFilter(const std::string& filter);

private:
    QWidget* m_parent;
    bool m_declining = false;
};

}  // namespace avz
