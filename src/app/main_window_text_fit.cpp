// TForm1: the step panel laid out so that its captions show whole in whatever font the platform provides.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "app/main_window.h"
#include "ui/text_fit.h"

namespace {

constexpr int kStepRowHeight = 18;
constexpr int kStepRowTops[2] = {2, 22};
constexpr int kLargestStepFontPx = 10;
constexpr int kSmallestStepFontPx = 7;
constexpr int kLabelGap = 3;  // between a field's caption and the field, as a labelled edit keeps it
constexpr int kDesignButtonWidth = 40;

}  // namespace

void TForm1::layoutStepPanel() {
    auto* fromLabel = m_stepPanel->findChild<QLabel*>("LabeledEdit1Label");
    auto* toLabel = m_stepPanel->findChild<QLabel*>("LabeledEdit2Label");
    auto* show = m_stepPanel->findChild<QPushButton*>("Button1");
    auto* close = m_stepPanel->findChild<QPushButton*>("Button3");
    const QRect inner = m_stepPanel->contentsRect();
    // The panel's size is fixed; its font is the largest pixel size of the platform's family in which the
    // three columns and the buttons fit side by side.
    QFont font = m_stepPanel->font();
    for (int px = kLargestStepFontPx;; --px) {
        font.setPixelSize(px);
        m_stepPanel->setFont(font);
        const int radioWidth =
            std::max(m_radioButton1->sizeHint().width(), m_radioButton2->sizeHint().width());
        const QFontMetrics fm(fromLabel->font());
        const int labelWidth =
            std::max(fm.horizontalAdvance(fromLabel->text()), fm.horizontalAdvance(toLabel->text()));
        const int fieldWidth =
            avz::lineEditWidthFor(*m_labeledEdit1, QString(m_labeledEdit1->maxLength(), '8'));
        const int buttonWidth = std::max(avz::pushButtonWidthFor(*show, show->text()),
                                         avz::pushButtonWidthFor(*close, close->text()));
        const int radioLeft = inner.left() + 2;
        const int labelLeft = radioLeft + radioWidth + 1;
        const int fieldLeft = labelLeft + labelWidth + kLabelGap;
        const int buttonsLeft = fieldLeft + fieldWidth + 2;
        const int spare = inner.right() - 1 - (buttonsLeft + buttonWidth - 1);
        if (spare < 0 && px > kSmallestStepFontPx) continue;
        // Room left over widens the buttons towards their design width, then stays on the right.
        const int buttons = buttonWidth + std::clamp(kDesignButtonWidth - buttonWidth, 0, std::max(0, spare));
        const int right = inner.right() - 1 - buttons + 1;
        for (int row = 0; row < 2; ++row) {
            const int top = kStepRowTops[row];
            (row == 0 ? m_radioButton1 : m_radioButton2)
                ->setGeometry(radioLeft, top, radioWidth, kStepRowHeight);
            QLabel* label = row == 0 ? fromLabel : toLabel;
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setGeometry(labelLeft, top, labelWidth, kStepRowHeight);
            (row == 0 ? m_labeledEdit1 : m_labeledEdit2)
                ->setGeometry(fieldLeft, top, fieldWidth, kStepRowHeight);
            (row == 0 ? show : close)->setGeometry(right, top, buttons, kStepRowHeight);
        }
        return;
    }
}
