// Every label, caption and button text of the main window, TForm3, TForm4 and TForm5 fits its rectangle in
// the font Qt uses here, in English and in Japanese, and nothing lies over it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include "app/app_windows.h"
#include "app/drawn_pictures.h"
#include "app/sim_bench.h"

namespace avz {
namespace {

// A text that does not fit, or that something covers.
struct Misfit {
    QString where;
    QString text;
    QString why;
};

std::ostream& operator<<(std::ostream& os, const Misfit& m) {
    return os << m.where.toStdString() << " \"" << m.text.toStdString() << "\": " << m.why.toStdString();
}

QString nameOf(const QWidget* w) {
    QString path;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        const QString n = p->objectName().isEmpty() ? QString(p->metaObject()->className()) : p->objectName();
        path = path.isEmpty() ? n : n + "/" + path;
        if (p->isWindow()) break;
    }
    return path;
}

// Where the glyphs of a one-line text lie inside rect, drawn with alignment: leading spaces move the ink
// right.
QRect inkRect(const QFontMetrics& fm, const QRect& rect, Qt::Alignment alignment, const QString& text) {
    const QString trimmed = text.trimmed();
    const int lead =
        fm.horizontalAdvance(text.left(text.indexOf(trimmed.isEmpty() ? text : trimmed.left(1))));
    const int full = fm.horizontalAdvance(text);
    int left = rect.left();
    if (alignment & Qt::AlignHCenter)
        left = rect.left() + (rect.width() - full) / 2;
    else if (alignment & Qt::AlignRight)
        left = rect.right() + 1 - full;
    return QRect(left + lead, rect.top() + (rect.height() - fm.height()) / 2, fm.horizontalAdvance(trimmed),
                 fm.height());
}

class Walker {
public:
    std::vector<Misfit> misfits;
    QStringList examined;  // every text measured, so a test can tell the walk reached what it means to check

    void walk(QWidget* root) {
        m_root = root;
        m_shown.clear();
        for (QWidget* w : root->findChildren<QWidget*>())
            if (w->isVisibleTo(root) && w->window() == root) m_shown << w;
        check(root);
        for (QWidget* w : m_shown) check(w);
    }

private:
    QWidget* m_root = nullptr;
    QList<QWidget*> m_shown;  // the root's visible widgets, in the same window

    void add(const QWidget* w, const QString& text, const QString& why) {
        misfits.push_back({nameOf(w), text, why});
    }

    // Needs width x height inside a rectangle of have; the text's ink must also lie clear of the siblings
    // drawn above the widget.
    void fits(const QWidget* w, const QString& text, QSize need, QRect have, QRect ink) {
        examined << text;
        if (need.width() > have.width())
            add(w, text, QString("needs %1 px wide, has %2").arg(need.width()).arg(have.width()));
        if (need.height() > have.height())
            add(w, text, QString("needs %1 px high, has %2").arg(need.height()).arg(have.height()));
        covered(w, text, ink);
    }

    // Whether over is drawn after (above) w: a child above its parent, and of two branches of a common
    // parent the one later in its child list.
    static bool drawnAbove(const QWidget* over, const QWidget* w) {
        if (w->isAncestorOf(over)) return true;
        if (over->isAncestorOf(w)) return false;
        const QWidget* a = w;
        while (a && !a->isAncestorOf(over)) a = a->parentWidget();
        if (!a) return false;
        auto branch = [a](const QWidget* x) {
            while (x->parentWidget() != a) x = x->parentWidget();
            return x;
        };
        const auto siblings = a->children();
        return siblings.indexOf(const_cast<QWidget*>(branch(over))) >
               siblings.indexOf(const_cast<QWidget*>(branch(w)));
    }

    // Anything that paints over the text's glyphs: a widget without children of its own, or one that fills
    // its background; a bare container is looked through.
    void covered(const QWidget* w, const QString& text, QRect ink) {
        ink &= w->rect();  // what overflows the widget is not drawn, and reported as too wide
        if (ink.isEmpty() || !m_root) return;
        const QRect onWindow(w->mapTo(m_root, ink.topLeft()), ink.size());
        for (const QWidget* over : m_shown) {
            if (over == w || over->isAncestorOf(w)) continue;
            const bool paints = over->autoFillBackground() || over->findChildren<QWidget*>().isEmpty();
            if (!paints || !drawnAbove(over, w)) continue;
            if (QRect(over->mapTo(m_root, QPoint(0, 0)), over->size()).intersects(onWindow))
                add(w, text, "covered by " + nameOf(over));
        }
    }

    void check(QWidget* w) {
        if (auto* label = qobject_cast<QLabel*>(w)) return checkLabel(label);
        if (auto* button = qobject_cast<QPushButton*>(w)) return checkPushButton(button);
        if (auto* radio = qobject_cast<QRadioButton*>(w))
            return checkIndicatorButton(radio, QStyle::SE_RadioButtonContents);
        if (auto* box = qobject_cast<QCheckBox*>(w))
            return checkIndicatorButton(box, QStyle::SE_CheckBoxContents);
        if (auto* combo = qobject_cast<QComboBox*>(w)) return checkCombo(combo);
        if (auto* group = qobject_cast<QGroupBox*>(w)) return checkGroup(group);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) return checkEdit(edit);
        if (auto* bar = qobject_cast<QMenuBar*>(w)) return checkMenuBar(bar);
    }

    void checkLabel(QLabel* l) {
        const QString text = l->text();
        if (text.isEmpty() || !l->pixmap().isNull() || Qt::mightBeRichText(text)) return;
        const QFontMetrics fm(l->font());
        QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        // A framed label without an indent of its own keeps half an "x" clear on its aligned side.
        int indent = l->indent();
        if (indent < 0 && l->frameWidth() > 0)
            indent = fm.horizontalAdvance(QLatin1Char('x')) / 2 - l->margin();
        if (indent > 0) {
            if (l->alignment() & Qt::AlignLeft) cr.setLeft(cr.left() + indent);
            if (l->alignment() & Qt::AlignRight) cr.setRight(cr.right() - indent);
        }
        const int flags = Qt::TextShowMnemonic | int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect bound = fm.boundingRect(l->wordWrap() ? cr : QRect(0, 0, 100000, 100000), flags, text);
        QSize need = bound.size();
        if (l->wordWrap()) {
            for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                need.setWidth(std::max(need.width(), fm.horizontalAdvance(word)));
        }
        const QRect ink = text.contains('\n') || l->wordWrap() ? QRect(cr.topLeft(), need)
                                                               : inkRect(fm, cr, l->alignment(), text);
        fits(l, text, need, cr, ink);
        // The text of a labelled field ends short of its field.
        if (auto* buddy = l->buddy(); buddy && buddy->parentWidget() == l->parentWidget() &&
                                      buddy->x() >= l->x() &&
                                      ink.translated(l->pos()).right() + 3 > buddy->x())
            add(l, text, "touches its field " + nameOf(buddy));
    }

    void checkPushButton(QPushButton* b) {
        if (b->text().isEmpty()) return;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        if (b->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
        if (b->isFlat()) opt.features |= QStyleOptionButton::Flat;
        QRect have = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        if (!b->icon().isNull()) have.setLeft(have.left() + b->iconSize().width() + 4);
        const QFontMetrics fm(b->font());
        const QSize need = fm.size(Qt::TextShowMnemonic, b->text());
        fits(b, b->text(), need, have, inkRect(fm, have, Qt::AlignHCenter, b->text()));
    }

    void checkIndicatorButton(QAbstractButton* b, QStyle::SubElement contents) {
        if (b->text().isEmpty()) return;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QRect have = b->style()->subElementRect(contents, &opt, b);
        const QFontMetrics fm(b->font());
        const QSize need = fm.size(Qt::TextShowMnemonic, b->text());
        fits(b, b->text(), need, have, inkRect(fm, have, Qt::AlignLeft, b->text()));
    }

    void checkCombo(QComboBox* c) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        QRect have = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        // The text sits a little inside the field: the line edit's own margin, or the label's.
        have.adjust(c->isEditable() ? 2 : 1, 0, c->isEditable() ? -2 : -1, 0);
        const QFontMetrics fm(c->font());
        for (int i = 0; i < c->count(); ++i) {
            const QString text = c->itemText(i);
            fits(c, text, fm.size(0, text), have, QRect());
        }
    }

    void checkGroup(QGroupBox* g) {
        if (g->title().isEmpty()) return;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        const QFontMetrics fm(g->font());
        const QSize need = fm.size(Qt::TextShowMnemonic, g->title());
        fits(g, g->title(), need, QRect(label.left(), label.top(), g->width() - label.left(), label.height()),
             QRect(label.topLeft(), need));
    }

    // A field shows the text it holds, and as many digits as it takes.
    void checkEdit(QLineEdit* e) {
        if (qobject_cast<QComboBox*>(e->parentWidget())) return;
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        QRect have = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
        // Qt keeps 2 pixels clear on each side, and the cursor after the text takes one.
        have = have.marginsRemoved(e->textMargins()).adjusted(2, 0, -2, 0);
        const QFontMetrics fm(e->font());
        QStringList texts{e->text()};
        if (e->maxLength() < 100) texts << QString(e->maxLength(), QLatin1Char('8'));
        for (const QString& text : texts)
            if (!text.isEmpty())
                fits(e, text, QSize(fm.horizontalAdvance(text) + 1, fm.height()), have, QRect());
    }

    // A menu bar too narrow for its menus offers the rest behind its extension button, as Qt does.
    void checkMenuBar(QMenuBar* bar) {
        const auto* extension = bar->findChild<QToolButton*>("qt_menubar_ext_button");
        const bool extended = extension && extension->isVisibleTo(bar);
        for (QAction* a : bar->actions()) {
            if (!a->isVisible() || a->isSeparator()) continue;
            const QRect r = bar->actionGeometry(a);
            if (r.isEmpty() || !bar->rect().contains(r)) {
                if (!extended) add(bar, a->text(), "neither in the menu bar nor behind its extension");
            } else if (extended && r.intersects(extension->geometry())) {
                add(bar, a->text(), "covered by the menu bar's extension");
            }
        }
    }
};

// With AVZ_TEXT_FIT_SHOTS set to a folder, each walked window is saved there as a PNG to look at.
void saveShot(QWidget* w, const std::string& name) {
    const QByteArray folder = qgetenv("AVZ_TEXT_FIT_SHOTS");
    if (!folder.isEmpty())
        w->grab().save(QString::fromUtf8(folder) + "/" + QString::fromStdString(name) + ".png");
}

std::string shotName(const std::string& suffix = {}) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    return name.substr(name.rfind('/') + 1) + suffix;
}

std::string misfitList(const std::vector<Misfit>& misfits) {
    std::string s;
    for (const Misfit& m : misfits) {
        std::ostringstream os;
        os << m;
        s += "\n  " + os.str();
    }
    return s;
}

enum class Window { Main, DataRecord, Version, NumericInput };

struct Param {
    Window window;
    bool japanese;
};

std::string paramName(const testing::TestParamInfo<Param>& info) {
    static const char* const names[] = {"TForm1", "TForm3", "TForm4", "TForm5"};
    return std::string(names[static_cast<int>(info.param.window)]) +
           (info.param.japanese ? "Japanese" : "English");
}

class TextFits : public testing::TestWithParam<Param> {
protected:
    test::SimBench bench;
    SystemClock clock;
    StartOptions options = [] {
        StartOptions o;
        o.develop = true;
        o.inspect = true;
        return o;
    }();
    AppServices services{bench.port, bench.pump, bench.dialogs, clock, bench.settings, options, {}};
    AppWindows windows;
    TForm1* form = nullptr;

    void SetUp() override {
        windows = createAppWindows(services);
        windows.form1->showAndDetect();
        form = windows.form1.get();
        if (GetParam().japanese)
            form->JapaneseClick();
        else
            form->English1Click();
    }

    QWidget* window() const {
        switch (GetParam().window) {
            case Window::Main:
                return form;
            case Window::DataRecord:
                return windows.form3.get();
            case Window::Version:
                return windows.form4.get();
            case Window::NumericInput:
                return windows.form5.get();
        }
        return nullptr;
    }
};

TEST_P(TextFits, EveryTextFitsItsRectangle) {
    QWidget* w = window();
    if (w != form) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QApplication::processEvents();
        saveShot(w, shotName());
        Walker walker;
        walker.walk(w);
        EXPECT_TRUE(walker.misfits.empty()) << misfitList(walker.misfits);
        return;
    }
    // Everything the main window can show at once: the step panel, the log panes, the playback panel and the
    // detecting panel, with the longest texts of the status bar.
    form->StepDataClick();
    form->findChild<QAction*>("Buffer1")->setChecked(true);
    form->Buffer1Click();
    form->findChild<QAction*>("PlayBackRecordedData1")->setChecked(true);
    form->areaList()->setCurrentIndex(form->areaList()->count() - 1);
    form->ComboBox1Change();
    form->shapeList()->setCurrentIndex(1);
    form->ComboBox2Change();
    const QString readOut = "Coordinate: [x: -10000  y: -10000]  Step:  768";
    const QString connection = "    /dev/ttyUSB0 (115.2 Kbps)";
    form->setPanelText(2, readOut);
    form->setPanelText(4, connection);
    // The first run's size, and a common screen's.
    for (const QSize size : {QSize(500, 500), QSize(1280, 800)}) {
        form->resize(size);
        form->playbackPanel()->show();
        form->detectingPanel()->show();
        form->detectingPanel()->raise();
        QApplication::processEvents();
        SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        saveShot(form, shotName("_" + std::to_string(size.width())));
        EXPECT_EQ(form->findChild<QWidget*>("Panel2")->size(), QSize(177, 43));
        Walker walker;
        walker.walk(form);
        EXPECT_TRUE(walker.misfits.empty()) << misfitList(walker.misfits);
        for (const QString& text :
             {QString("Angle [deg]"), QString("From"), QString("To"), QString("Show"), QString("X"),
              QString("Save"), QString("DETECTING SENSOR. PLEASE WAIT....")})
            EXPECT_TRUE(walker.examined.contains(text)) << text.toStdString();
        for (int i : {2, 3, 4})
            EXPECT_TRUE(walker.examined.contains(qobject_cast<QLabel*>(form->statusPanel(i))->text())) << i;

        // Panel 4's text begins right of the lamp and the connection picture that lie over its left end.
        auto* panel4 = qobject_cast<QLabel*>(form->statusPanel(4));
        const QFontMetrics fm(panel4->font());
        const int firstGlyph = panel4->x() + panel4->contentsRect().left() +
                               fm.horizontalAdvance(QLatin1Char('x')) / 2 +
                               fm.horizontalAdvance(panel4->text().left(panel4->text().indexOf('/')));
        const auto* bar = form->findChild<QStatusBar*>("StatusBar1");
        EXPECT_GT(firstGlyph, bar->findChild<QWidget*>("ConnectionPicture")->geometry().right());
        EXPECT_GT(firstGlyph, bar->findChild<QWidget*>("StatusLamp")->geometry().right());
        // The program's texts stay whole whatever is shown.
        EXPECT_EQ(form->panelText(2), readOut);
        EXPECT_EQ(form->panelText(4), connection);
        if (size.width() >= 1280) {
            // Wide enough for the shares of the status bar to show every text whole.
            for (int i : {2, 3, 4})
                EXPECT_EQ(qobject_cast<QLabel*>(form->statusPanel(i))->text(), form->panelText(i)) << i;
        } else {
            // Too narrow: cut short with an ellipsis, and the whole text as the tooltip.
            for (int i : {2, 3, 4}) {
                const auto* panel = qobject_cast<QLabel*>(form->statusPanel(i));
                if (panel->text() != form->panelText(i)) {
                    EXPECT_TRUE(panel->text().endsWith(QChar(0x2026))) << i;
                    EXPECT_EQ(panel->toolTip(), form->panelText(i)) << i;
                }
            }
        }
    }
}

// The panel is shown while the window behind it is disabled; it is drawn as over an enabled window, in each
// colour scheme.
TEST(DetectingPanel, DrawsItsTextInTheNormalPaletteOverTheDisabledWindow) {
    test::SimBench bench;
    SystemClock clock;
    AppServices services{bench.port, bench.pump, bench.dialogs, clock, bench.settings, StartOptions{}, {}};
    AppWindows windows = createAppWindows(services);
    TForm1& form = *windows.form1;
    form.showAndDetect();
    DetectingPanel& panel = *form.detectingPanel();
    panel.setText("DETECTING SENSOR. PLEASE WAIT");
    panel.show();
    panel.raise();
    for (const char* scheme : {"Gray1", "Blue1", "Green1"}) {
        form.findChild<QAction*>(scheme)->trigger();
        form.setEnabled(true);
        const QImage enabled = panel.grab().toImage();
        form.setEnabled(false);
        const QImage disabled = panel.grab().toImage();
        EXPECT_EQ(disabled, enabled) << scheme;
        // And the text is there, dark on the panel: the darkest pixel of its row is the window text colour.
        const QLabel* text = panel.findChild<QLabel*>();
        int darkest = 255;
        for (int y = text->y(); y < text->y() + text->height(); ++y)
            for (int x = 0; x < disabled.width(); ++x)
                darkest = std::min(darkest, qGray(disabled.pixel(x, y)));
        EXPECT_EQ(darkest, qGray(panel.palette().color(QPalette::Active, QPalette::WindowText).rgb()))
            << scheme;
    }
}

// At start the window waits, disabled, behind the panel for as long as the search runs, and the panel reads
// as over an enabled window.
TEST(DetectingPanel, ShownReadableWhileTheStartUpSearchRuns) {
    test::SimBench bench;
    SystemClock clock;
    AppServices services{bench.port,     bench.pump,     bench.dialogs, clock,
                         bench.settings, StartOptions{}, {"/dev/sim0"}};
    services.readerThread = false;
    bench.port.attach("/dev/sim0", &bench.sensor);
    AppWindows windows = createAppWindows(services);
    TForm1& form = *windows.form1;
    int turns = 0;
    int shownOverDisabled = 0;
    QImage during;
    bench.pump.onEvents([&] {
        ++turns;
        if (form.isVisible() && !form.isEnabled() && form.detectingPanel()->isVisible()) {
            ++shownOverDisabled;
            if (during.isNull()) during = form.detectingPanel()->grab().toImage();
        }
    });
    form.showAndDetect();
    ASSERT_TRUE(form.linkState().flags.connected);
    EXPECT_GT(turns, 0);
    EXPECT_EQ(shownOverDisabled, turns);
    EXPECT_FALSE(form.detectingPanel()->isVisible());
    ASSERT_FALSE(during.isNull());
    // The text's darkest pixels are the window text colour; greyed-out text would be lighter.
    const QRect text = form.detectingPanel()->findChild<QLabel*>()->geometry();
    int darkest = 255;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            darkest = std::min(darkest, qGray(during.pixel(x, y)));
    EXPECT_EQ(darkest,
              qGray(form.detectingPanel()->palette().color(QPalette::Active, QPalette::WindowText).rgb()));
}

INSTANTIATE_TEST_SUITE_P(Windows, TextFits,
                         testing::Values(Param{Window::Main, false}, Param{Window::Main, true},
                                         Param{Window::DataRecord, false}, Param{Window::DataRecord, true},
                                         Param{Window::Version, false}, Param{Window::Version, true},
                                         Param{Window::NumericInput, false},
                                         Param{Window::NumericInput, true}),
                         paramName);

}  // namespace
}  // namespace avz
