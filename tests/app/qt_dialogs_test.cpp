// The real message boxes and file dialogs once the program is closing: none shows, and one that is open
// closes.
#include "app/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <atomic>

namespace avz {
namespace {

TEST(QtDialogs, NothingShowsOnceTheProgramIsClosingAndAnOpenBoxCloses) {
    std::atomic<bool> closing{false};
    QtDialogs dialogs;
    dialogs.watch(closing);
    struct Case {
        Buttons buttons;
        Answer closed;
    };
    for (const Case c : {Case{Buttons::YesNo, Answer::No}, Case{Buttons::OkCancel, Answer::Cancel},
                         Case{Buttons::Ok, Answer::Cancel}}) {
        closing = false;
        // Open when the close begins: the box goes away by itself and answers as a closed box.
        QTimer::singleShot(150, [&] { closing = true; });
        QElapsedTimer t;
        t.start();
        bool sawBox = false;
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                sawBox = sawBox || (w->isVisible() && w->inherits("QMessageBox"));
        });
        EXPECT_EQ(dialogs.message("  Could not establish connection.  ", "CONNECTION ERROR", c.buttons,
                                  Icon::Error),
                  c.closed);
        EXPECT_TRUE(sawBox);
        EXPECT_LT(t.elapsed(), 2000);
        // Asked afterwards: no box at all.
        bool shown = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                shown = shown || (w->isVisible() && w->inherits("QMessageBox"));
        });
        t.restart();
        EXPECT_EQ(dialogs.message("Sensor not found.", "CONNECTION ERROR", c.buttons, Icon::Error), c.closed);
        QApplication::processEvents();
        EXPECT_FALSE(shown);
        EXPECT_LT(t.elapsed(), 100);
    }
    // File dialogs the same way.
    QTimer::singleShot(150, [&] { closing = true; });
    closing = false;
    EXPECT_FALSE(
        dialogs.openFile(FileDialogSpec{"Open", "Area file (*.ara)|*.ara", "ara", "", ""}).has_value());
    EXPECT_FALSE(
        dialogs.saveFile(FileDialogSpec{"Save", "Area file (*.ara)|*.ara", "ara", "", ""}).has_value());
}

}  // namespace
}  // namespace avz
