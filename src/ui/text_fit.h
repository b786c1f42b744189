// The room a control needs to show a text whole, in its own font and style: for windows whose sizes are fixed
// and whose font is whatever the platform provides.
#pragma once

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>

namespace avz {

// The width of edit when it shows text whole: the text and the cursor after it, Qt's inner margin of 2 pixels
// a side, the edit's text margins and the style's frame.
inline int lineEditWidthFor(const QLineEdit& edit, const QString& text) {
    QStyleOptionFrame opt;
    opt.initFrom(&edit);
    const int frame =
        edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &edit) : 0;
    const QMargins m = edit.textMargins();
    return QFontMetrics(edit.font()).horizontalAdvance(text) + 1 + 2 * 2 + m.left() + m.right() + 2 * frame;
}

// The width of button when it shows text whole: the text and the style's frame on both sides.
inline int pushButtonWidthFor(const QPushButton& button, const QString& text) {
    QStyleOptionButton opt;
    opt.initFrom(&button);
    const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &button);
    return QFontMetrics(button.font()).size(Qt::TextShowMnemonic, text).width() + 2 * frame;
}

}  // namespace avz
