// Message boxes and file dialogs on Qt Widgets.
#include "app/qt_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <vector>

namespace avz {

namespace {
// How often an open dialog looks whether the program began closing.
constexpr int kClosingCheckMs = 50;

// Icon::None, and any value the switch does not list, fall through to NoIcon.
QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
        case Icon::Information: return QMessageBox::Information;
        case Icon::Warning: return QMessageBox::Warning;
        case Icon::Error: return QMessageBox::Critical;
        case Icon::Question: return QMessageBox::Question;
        case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Any value the switch does not list falls back to a single OK button.
QMessageBox::StandardButtons toQt(Buttons b) {
    switch (b) {
        case Buttons::Ok: return QMessageBox::Ok;
        case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}
}  // namespace

// The timer is local, and its slot uses the dialog as context, so neither outlives this call.
// Every 50 ms it checks the closing flag and rejects the dialog once the flag is set, which makes
// exec() return.
int QtDialogs::execUnlessClosing(QDialog& dialog) const {
    QTimer watch;
    watch.setInterval(kClosingCheckMs);
    QObject::connect(&watch, &QTimer::timeout, &dialog, [this, &dialog] {
        if (closing()) dialog.reject();
    });
    watch.start();
    return dialog.exec();
}

Answer QtDialogs::message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) {
    // This is the answer a box closed without a choice gives: No for a Yes/No box, which has no
    // Cancel, and Cancel for every other kind.
    const Answer closed = (buttons == Buttons::YesNo) ? Answer::No : Answer::Cancel;
    if (closing()) return closed;
    QMessageBox box(toQt(icon), QString::fromStdString(caption), QString::fromStdString(text), toQt(buttons),
                    m_parent);
    const int result = execUnlessClosing(box);
    // Checked again after exec, because the flag may have risen while the box was open; in that
    // case the button pressed is ignored.
    if (closing()) return closed;
    switch (result) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Cancel: return Answer::Cancel;
        default: break;
    }
    // A box closed without any listed button, such as one rejected by the closing watch, answers
    // as a closed box.
    return (buttons == Buttons::YesNo) ? Answer::No : Answer::Cancel;
}

std::string QtDialogs::qtFilter(const std::string& filter) {
    // Pairs of description and pattern. Qt reads the patterns from parentheses in the description, so a
    // description that does not show its pattern that way gets it added, or its files would not be listed.
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // Splits at every "|" and keeps empty pieces: "a|b|" gives "a", "b" and "".
    for (;;) {
        const std::size_t bar = filter.find('|', pos);
        parts.push_back(filter.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
        if (bar == std::string::npos) break;
        pos = bar + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        // An empty description with no pattern after it, as a trailing "|" leaves, adds no entry.
        if (parts[i].empty() && i + 1 >= parts.size()) continue;
        if (!out.empty()) out += ";;";
        out += parts[i];
        // "Area File|*.ara" becomes "Area File (*.ara)", while "Area File (*.ara)|*.ara" stays as
        // it is, because its description already shows the pattern.
        if (i + 1 < parts.size() && !parts[i + 1].empty() && parts[i].find("(" + parts[i + 1] + ")") == std::string::npos)
            out += " (" + parts[i + 1] + ")";
    }
    return out;
}

std::optional<std::string> QtDialogs::openFile(const FileDialogSpec& spec) {
    if (closing()) return std::nullopt;
    // The initial name is joined to the initial directory with "/", or passed alone when no
    // directory is given.
    const QString dir = QString::fromStdString(spec.initialDir.empty() ? spec.initialName
                                                                       : spec.initialDir + "/" + spec.initialName);
    QFileDialog dlg(m_parent, QString::fromStdString(spec.title), dir,
                    QString::fromStdString(qtFilter(spec.filter)));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a single file that already exists can be accepted.
    dlg.setFileMode(QFileDialog::ExistingFile);
    // A cancel, a rejection by the closing watch, a close that began meanwhile and an empty
    // selection all give nullopt.
    if (execUnlessClosing(dlg) != QDialog::Accepted || closing() || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().front().toStdString();
}

std::optional<std::string> QtDialogs::saveFile(const FileDialogSpec& spec) {
    if (closing()) return std::nullopt;
    QFileDialog dlg(m_parent, QString::fromStdString(spec.title), QString::fromStdString(spec.initialDir),
                    QString::fromStdString(qtFilter(spec.filter)));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Overwriting is decided by the caller's own rules, never silently by the dialog.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    // An empty defaultExt leaves the dialog without a default suffix.
    if (!spec.defaultExt.empty()) dlg.setDefaultSuffix(QString::fromStdString(spec.defaultExt));
    if (!spec.initialName.empty()) dlg.selectFile(QString::fromStdString(spec.initialName));
    if (execUnlessClosing(dlg) != QDialog::Accepted || closing() || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().front().toStdString();
}

}  // namespace avz
