// The automation end's answers: a question shown in its own event loop is answered No (Cancel where there is
// no No), and once the program is ending every later question is answered the same way without being shown.
#include "app/automation_end.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/qt_dialogs.h"

namespace avz {
namespace {

TEST(AutomationEnd, OpenQuestionsAreAnsweredWithTheirNoOrCancelButton) {
    struct Case {
        Buttons buttons;
        Answer expected;
    };
    for (const Case c : {Case{Buttons::YesNo, Answer::No}, Case{Buttons::OkCancel, Answer::Cancel},
                         Case{Buttons::YesNoCancel, Answer::Cancel}, Case{Buttons::Ok, Answer::Ok}}) {
        QtDialogs dialogs;
        int answered = -1;
        // Fires inside the message box's own loop, as the automation timer does.
        QTimer::singleShot(50, [&answered] { answered = declineOpenDialogs(); });
        EXPECT_EQ(dialogs.message("RETRY?", "CONNECTION ERROR", c.buttons, Icon::Error), c.expected)
            << toString(c.buttons);
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(AutomationEnd, AfterTheEndEveryQuestionIsDeclinedUnshown) {
    QtDialogs dialogs;
    dialogs.declineFromNowOn();
    int open = 0;
    QTimer::singleShot(0, [&open] { open = QApplication::activeModalWidget() != nullptr ? 1 : 0; });
    EXPECT_EQ(dialogs.message("SAVE?", "CONFIRMATION", Buttons::YesNo, Icon::Question), Answer::No);
    EXPECT_EQ(dialogs.message("GO?", "AREA", Buttons::OkCancel, Icon::Information), Answer::Cancel);
    EXPECT_EQ(dialogs.message("Done", "AREA", Buttons::Ok, Icon::Information), Answer::Ok);
    EXPECT_EQ(dialogs.openFile(FileDialogSpec{}), std::nullopt);
    EXPECT_EQ(dialogs.saveFile(FileDialogSpec{}), std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(open, 0);
}

}  // namespace
}  // namespace avz
