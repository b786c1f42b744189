// One panel of the main window's status bar: its text is kept whole for the program, and shown whole when the
// panel is wide enough, else cut short with "…" and given whole as the tooltip, never cut mid-glyph.
#pragma once

#include <QLabel>
#include <QString>

namespace avz {

class StatusPanel : public QLabel {
    Q_OBJECT

public:
    StatusPanel(const QString& text, QWidget* parent);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_full; }
    // Keeps the first glyph that is not a space at x (panel coordinates) or further right: pictures placed
    // over the panel's left end then cover no text. 0 places the text as a label would.
    void setInkStart(int x);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QString m_full;
    int m_inkStart = 0;
};

}  // namespace avz
