// A limit on how many characters the user may type into a line edit that never cuts text the program sets.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QValidator>

namespace avz {

// A line edit's own maximum length also cuts what the program writes into it ("-12000" would show "-1200"),
// so the limit is a validator instead: typing may not make the text longer than maxChars characters (a
// leading sign not counted when signFree), while deleting is always allowed, also from a longer text the
// program set. Text the program sets passes as it is (the edit is not "modified" then), so that an edit
// after it is still judged. Nothing else is refused: the field's own checks report wrong characters.
class TypingLimit : public QValidator {
public:
    TypingLimit(QLineEdit* edit, int maxChars, bool signFree)
        : QValidator(edit), m_edit(edit), m_maxChars(maxChars), m_signFree(signFree), m_before(edit->text()) {
        // The text before an edit is what the last change left; an edit is validated before it is announced.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_before = text; });
    }

    // Installs the limit on edit.
    static void install(QLineEdit* edit, int maxChars, bool signFree) {
        edit->setValidator(new TypingLimit(edit, maxChars, signFree));
    }

    State validate(QString& input, int&) const override {
        if (!m_edit->isModified()) return Acceptable;
        const bool hasSign = m_signFree && (input.startsWith('-') || input.startsWith('+'));
        const qsizetype counted = input.size() - (hasSign ? 1 : 0);
        if (counted <= m_maxChars || isDeletion(m_before, input)) return Acceptable;
        return Invalid;
    }

private:
    // after is before with one run of characters taken out.
    static bool isDeletion(const QString& before, const QString& after) {
        if (after.size() >= before.size()) return false;
        qsizetype p = 0;
        while (p < after.size() && after[p] == before[p]) ++p;
        return after.mid(p) == before.right(after.size() - p);
    }

    const QLineEdit* m_edit;
    int m_maxChars;
    bool m_signFree;
    QString m_before;
};

}  // namespace avz
