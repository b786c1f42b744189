// The waveform window's rules without widgets: the Step and APD fields, opening by model, the distance and
// reflector choices, the buttons and what they do to the statistics and the requests, Transmit, Set FRAM for
// both models, the Save table and its spreadsheet sequence, the yellow zone and the wheel.
#include "tools/waveform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/fram_editor.h"
#include "tools/inspection_replies.h"
#include "tools/waveform_host.h"

namespace avz {
namespace {

using test::Shown;
using Host = test::WaveformTestHost;

// Member order matters: state comes before the window, and the window before the host that takes
// it by reference. The decoder, built last, fills the same state the window is attached to.
struct Rig {
    InspectionState state;
    WaveformWindow w;
    Host host{w};
    InspectionDecoder decoder{state};

    explicit Rig(const std::string& model = "KVR-38PT", int stepCount = 512) {
        host.model.name = model;
        host.model.stepCount = stepCount;
        // The default front step is half the step count, plus 43 for the exact name "LDM". For 512
        // steps that gives 256; for "LDM" with 1025 it gives 1025 / 2 = 512, plus 43, so 555.
        host.model.frontStep = stepCount / 2 + (model == "LDM" ? 43 : 0);
        w.attach(&host, state);
    }
    // The menu item clicked: its mark toggles first.
    void clickMenu() {
        // The mark toggles before the handler runs, as the menu item does, so WaveForm1Click sees
        // the new state.
        host.checked = !host.checked;
        w.WaveForm1Click();
    }
    void sample(int times = 1) {
        // Each sample decodes one synthetic inspection reply built with the current Step text.
        // That feeds the statistics and the grid the same way a sensor reply would.
        for (int i = 0; i < times; ++i) decoder.decode(test::inspectionReply(test::kFields, w.stepText()));
    }
    // Every cell K holds 100 + K.
    void fillSheet() {
        // With cell K holding 100 + K, each expected result can be traced back to the cells it
        // came from.
        for (int k = 1; k <= ReflectorSheet::kCells; ++k) state.sheet.setText(k, std::to_string(100 + k));
    }
};

TEST(WaveformStep, TheLeaveActionPadsDefaultsOrRefuses) {
    // Pure digits are zero-padded to three digits. Empty text or more than three digits fall back
    // to the default 256 without complaint. A letter, a sign or a leading space also gives 256,
    // but with the "Invalid Data Step!" dialog.
    struct Case {
        const char* typed;
        const char* field;
        bool refused;
    } cases[] = {
        {"7", "007", false}, {"42", "042", false}, {"300", "300", false}, {"1234", "256", false},
        {"", "256", false},  {"12a", "256", true}, {"-1", "256", true},   {" 12", "256", true},
    };
    for (const auto& c : cases) {
        Rig rig;
        // Polling starts off so the case can show that leaving the field turns it on only after a
        // refused step.
        rig.host.polling = false;
        // While typing, the raw text goes straight into grid cell (1, 0) behind five spaces, and
        // the requests pause.
        rig.w.LabeledEdit1Change(c.typed);
        EXPECT_FALSE(rig.host.checked) << c.typed;  // editing pauses the requests
        EXPECT_EQ(rig.state.grid.cell(1, 0), std::string("     ") + c.typed);
        rig.w.LabeledEdit1Exit();
        EXPECT_EQ(rig.w.stepText(), c.field) << c.typed;
        EXPECT_EQ(rig.state.inputs.stepText, c.field);
        EXPECT_EQ(rig.state.grid.cell(1, 0), std::string("     ") + c.field);
        if (c.refused) {
            EXPECT_EQ(rig.host.dialogs.shown,
                      (std::vector<Shown>{{"Invalid Data Step!", "Error", Buttons::Ok, Icon::Error}}));
            EXPECT_FALSE(rig.host.checked) << "the requests stay paused";
            EXPECT_TRUE(rig.host.polling);
        } else {
            EXPECT_TRUE(rig.host.dialogs.shown.empty()) << c.typed;
            EXPECT_TRUE(rig.host.checked) << c.typed;
            EXPECT_FALSE(rig.host.polling) << "only a refused step sets pollingEnabled";
        }
    }
    // The default is the model's: half its steps, 43 more for "LDM".
    Rig ldm("LDM", 1025);
    // "x" is refused, so the field takes this model's default of 555.
    ldm.w.LabeledEdit1Change("x");
    ldm.w.LabeledEdit1Exit();
    EXPECT_EQ(ldm.w.stepText(), "555");
}

TEST(WaveformApd, FieldsTakeTheirDefaultsAndPausePollingWhileFocused) {
    struct Case {
        const char* typed;
        const char* stdApd;
        const char* magRate;
    } cases[] = {
        {"000", "000", "100"},   {"0.0", "0.0", "0.0"}, {".", "140", "100"},   {"", "140", "100"},
        {"1.2.3", "140", "100"}, {"12a", "140", "100"}, {"0.5", "0.5", "0.5"}, {"150", "150", "150"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.w.LabeledEdit10Enter();
        EXPECT_FALSE(rig.host.polling);
        rig.w.setStdApdText(c.typed);
        rig.w.LabeledEdit10Exit();
        EXPECT_TRUE(rig.host.polling);
        EXPECT_EQ(rig.w.stdApdText(), c.stdApd) << c.typed;
        rig.w.LabeledEdit11Enter();
        EXPECT_FALSE(rig.host.polling);
        rig.w.setMagRateText(c.typed);
        rig.w.LabeledEdit11Exit();
        EXPECT_TRUE(rig.host.polling);
        EXPECT_EQ(rig.w.magRateText(), c.magRate) << c.typed;
        // The Mag Rate text is also copied into the inspection inputs.
        EXPECT_EQ(rig.state.inputs.magRateText, c.magRate);
    }
}

TEST(WaveformApd, ClosingWhileAFieldHasTheFocusRestoresPolling) {
    Rig rig;
    rig.w.LabeledEdit11Enter();
    ASSERT_FALSE(rig.host.polling);
    // FormClose while a field holds the focus turns polling back on and clears the paused flag.
    rig.w.FormClose();
    EXPECT_TRUE(rig.host.polling);
    EXPECT_FALSE(rig.w.apdPaused());
    // A field entered while polling was already off (no sensor) does not turn it on when left.
    rig.host.polling = false;
    rig.w.LabeledEdit10Enter();
    rig.w.LabeledEdit10Exit();
    rig.w.FormClose();
    EXPECT_FALSE(rig.host.polling);
    // The program closing: nothing is changed.
    rig.host.polling = true;
    rig.w.LabeledEdit10Enter();
    rig.host.closing = true;
    rig.host.checked = true;
    rig.w.FormClose();
    EXPECT_FALSE(rig.host.polling);
    EXPECT_TRUE(rig.host.checked);
}

TEST(WaveformOpen, TheMenuItemOpensSelectsTheModelsDistanceOrBringsTheWindowBack) {
    struct Case {
        const char* model;
        Distance distance;
        Reflector reflector;
    } cases[] = {
        {"KVR-W61", Distance::M1_4, Reflector::Retro},    {"KVR-38PT", Distance::M3_4, Reflector::Oht},
        {"KVR-38PTD-62", Distance::M3_4, Reflector::Oht}, {"KVR-38PT-62", Distance::M3_4, Reflector::Oht},
        {"LDM-PT", Distance::M3_2, Reflector::Oht},
    };
    for (const auto& c : cases) {
        Rig rig(c.model);
        // Before opening, the case picks 3.2m, takes three samples, sets four NG and types "12",
        // to show what opening resets and what it keeps.
        rig.w.RadioButton5Click();
        rig.w.RadioButton7Click();  // "3.2m"
        rig.sample(3);
        rig.state.stats.ngCount = 4;
        rig.w.LabeledEdit1Change("12");
        rig.clickMenu();
        EXPECT_TRUE(rig.host.visible);
        EXPECT_TRUE(rig.host.checked) << c.model;
        EXPECT_EQ(rig.w.stepText(), "256") << "FormShow puts frontStep into the Step field";
        EXPECT_EQ(rig.w.distance(), c.distance) << c.model;
        EXPECT_EQ(rig.w.reflector(), c.reflector) << c.model;
        // Only models whose distance differs from the 3.2m picked earlier restart the count.
        // "LDM-PT" selects 3.2m again and keeps its three samples.
        const bool restarted = c.distance != Distance::M3_2;
        EXPECT_EQ(rig.state.stats.count, restarted ? 0 : 3) << c.model;
        EXPECT_EQ(rig.state.stats.ngCount, 4) << "the reflector Start keeps the NG count";
        EXPECT_EQ(rig.host.raises, 0);
        // Clicked again while open: the click unchecks it, the window checks it again and comes forward.
        rig.clickMenu();
        EXPECT_TRUE(rig.host.checked);
        EXPECT_EQ(rig.host.raises, 1);
    }
}

TEST(WaveformShow, ShowDisablesStopAndTransmitAppliesTheLabelsAndFocusesSet) {
    Rig rig("KVR-38PT");
    std::vector<WaveformFocus> focus;
    rig.w.setFocusHandler([&](WaveformFocus f) { focus.push_back(f); });
    // Start then Stop enable Stop and Transmit, so FormShow's disabling of both can be seen.
    rig.w.Button2Click();
    rig.w.Button3Click();
    ASSERT_TRUE(rig.w.stopEnabled());
    ASSERT_TRUE(rig.w.transmitEnabled());
    rig.host.model.frontStep = 300;
    rig.w.FormShow();
    EXPECT_FALSE(rig.w.stopEnabled());
    EXPECT_FALSE(rig.w.transmitEnabled());
    EXPECT_EQ(rig.w.stepText(), "300");
    EXPECT_TRUE(rig.host.checked);
    EXPECT_EQ(rig.w.secondReflectorCaption(), "White Refl.");
    // "KVR-38PT" gets the "White Refl." caption and its own eight labels, and the focus handler is
    // asked for Set exactly once.
    EXPECT_EQ(rig.w.resultLabels(), (ResultTexts{"[2, 11]", "[2, 13]", "[2, 14]", "[2, 15]", "[3, 0]",
                                                 "[3, 1]", "[3, 2]", "[3, 3]"}));
    EXPECT_EQ(focus, std::vector<WaveformFocus>{WaveformFocus::Set});

    Rig w61("KVR-W61");
    w61.w.FormShow();
    EXPECT_EQ(w61.w.secondReflectorCaption(), "OHT");
    EXPECT_EQ(w61.w.resultLabels(),
              (ResultTexts{"[3, 1]", "[3, 2]", "[3, 3]", "[3, 4]", "[3, 5]", "[3, 6]", "[3, 7]", ""}));
    Rig other("LDM-PT");
    other.w.FormShow();
    EXPECT_EQ(other.w.secondReflectorCaption(), "OHT");
    // Models other than "KVR-38PT" and "KVR-W61" keep the initial labels.
    EXPECT_EQ(other.w.resultLabels(), initialResultLabels());

    // Closing pauses the requests; the tab change moves the focus.
    rig.w.FormClose();
    EXPECT_FALSE(rig.host.checked);
    // Page 1 puts the focus on the reflector Start and page 0 back on Set.
    rig.w.PageControl1Change(1);
    rig.w.PageControl1Change(0);
    EXPECT_EQ(focus, (std::vector<WaveformFocus>{WaveformFocus::Set, WaveformFocus::ReflectorStart,
                                                 WaveformFocus::Set}));
}

TEST(WaveformChoices, DistancesSelectTheirReflectorAndRestartTheStatistics) {
    struct Case {
        const char* name;
        // Each radio button is called through a member pointer. from is the reflector before the
        // click and to the one it selects.
        void (WaveformWindow::*click)();
        Distance distance;
        Reflector from;
        Reflector to;
    } cases[] = {
        {"1.4m", &WaveformWindow::RadioButton6Click, Distance::M1_4, Reflector::Oht, Reflector::Retro},
        {"3.2m", &WaveformWindow::RadioButton7Click, Distance::M3_2, Reflector::Oht, Reflector::Oht},
        {"6.0m", &WaveformWindow::RadioButton8Click, Distance::M6_0, Reflector::WhiteSheet, Reflector::Retro},
        {"5.0m", &WaveformWindow::RadioButton9Click, Distance::M5_0, Reflector::Retro, Reflector::Oht},
        {"3.4m", &WaveformWindow::RadioButton10Click, Distance::M3_4, Reflector::Retro, Reflector::Retro},
        {"6.2m", &WaveformWindow::RadioButton11Click, Distance::M6_2, Reflector::Oht, Reflector::Oht},
        {"8.0m", &WaveformWindow::RadioButton12Click, Distance::M8_0, Reflector::WhiteSheet,
         Reflector::WhiteSheet},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.state.sheet.reflector = c.from;
        rig.state.sheet.distance = c.distance;  // chosen already: the click restarts all the same
        rig.sample(2);
        rig.state.stats.ngCount = 3;
        (rig.w.*c.click)();
        EXPECT_EQ(rig.w.distance(), c.distance) << c.name;
        EXPECT_EQ(rig.w.reflector(), c.to) << c.name;
        EXPECT_EQ(rig.state.stats.count, 0) << c.name;
        // The restart resets max[1] to kResetMax and the count to zero, but keeps the NG count.
        EXPECT_EQ(rig.state.stats.max[1], InspectionStats::kResetMax);
        EXPECT_EQ(rig.state.stats.ngCount, 3) << c.name;
        EXPECT_TRUE(rig.w.stopEnabled());
        EXPECT_FALSE(rig.host.checked) << "Reflector Start does not resume the requests";
    }
    // "White Sheet" chooses "6.2m", which restarts.
    Rig rig;
    rig.sample(2);
    // Choosing "White Sheet" selects 6.2m, and that restarts the statistics.
    rig.w.selectReflector(Reflector::WhiteSheet);
    EXPECT_EQ(rig.w.distance(), Distance::M6_2);
    EXPECT_EQ(rig.state.stats.count, 0);
    // From code, "5.0m" runs its click too.
    rig.sample(1);
    rig.w.selectDistance(Distance::M5_0);
    EXPECT_EQ(rig.w.reflector(), Reflector::Oht);
    EXPECT_EQ(rig.state.stats.count, 0);
}

TEST(WaveformButtons, SetStartStopAndTheKindsDriveTheRequestsAndStatistics) {
    Rig rig;
    rig.sample(5);
    rig.state.stats.ngCount = 2;
    ASSERT_FALSE(rig.state.grid.cell(1, 7).empty());
    rig.w.LabeledEdit1Change("123");
    // Set clears columns 1 to 5 of rows 2 to 32 but keeps column 0's labels, such as "DIST" in row
    // 7. It writes the step to cell (1, 0), zeroes the count and NG count, stores 123 as the front
    // step and resumes the requests.
    rig.w.Button1Click();  // Set
    for (int r = 2; r <= 32; ++r)
        for (int c = 1; c <= 5; ++c) ASSERT_EQ(rig.state.grid.cell(c, r), "") << c << "," << r;
    EXPECT_EQ(rig.state.grid.cell(0, 7), "DIST");
    EXPECT_EQ(rig.state.grid.cell(1, 0), "     123");
    EXPECT_EQ(rig.state.stats.count, 0);
    EXPECT_EQ(rig.state.stats.ngCount, 0);
    EXPECT_EQ(rig.host.model.frontStep, 123);
    EXPECT_TRUE(rig.host.checked);

    // Set while "I/0 Check" is checked leaves the requests as they are.
    rig.host.checked = false;
    rig.host.ioCheck = true;
    rig.w.Button1Click();
    EXPECT_FALSE(rig.host.checked);
    rig.host.ioCheck = false;

    // Start, Stop, reflector Start and Stop.
    rig.sample(2);
    rig.state.stats.ngCount = 1;
    // Start zeroes both counts and resumes, and Stop pauses and enables Transmit. The reflector
    // Start (Button7) zeroes only the count, and the reflector Stop (Button8) pauses.
    rig.w.Button2Click();
    EXPECT_TRUE(rig.host.checked);
    EXPECT_TRUE(rig.w.stopEnabled());
    EXPECT_EQ(rig.state.stats.count, 0);
    EXPECT_EQ(rig.state.stats.ngCount, 0);
    rig.w.Button3Click();
    EXPECT_FALSE(rig.host.checked);
    EXPECT_TRUE(rig.w.transmitEnabled());
    rig.sample(2);
    rig.state.stats.ngCount = 1;
    rig.w.Button7Click();
    EXPECT_EQ(rig.state.stats.count, 0);
    EXPECT_EQ(rig.state.stats.ngCount, 1);
    rig.host.checked = true;
    rig.w.Button8Click();
    EXPECT_FALSE(rig.host.checked);

    // The kinds choose the request and run Set; "Old Version" is a check of its own.
    rig.w.RadioButton15Click();
    EXPECT_TRUE(rig.state.inputs.hoseiData);
    EXPECT_EQ(waveFormKindOf(rig.state.inputs), 2);
    EXPECT_TRUE(rig.host.checked);
    // With true, "Old Version" selects kind 0; unchecking it and choosing RadioButton14 gives kind
    // 1.
    rig.w.RadioButton1Click(true);
    EXPECT_EQ(waveFormKindOf(rig.state.inputs), 0);
    rig.w.RadioButton1Click(false);
    rig.w.RadioButton14Click();
    EXPECT_EQ(waveFormKindOf(rig.state.inputs), 1);

    // Calculate: polling on, statistics and NG count zeroed, the FRAM editor shown.
    rig.host.polling = false;
    rig.sample(1);
    rig.state.stats.ngCount = 5;
    rig.w.Button10Click();
    EXPECT_TRUE(rig.host.polling);
    EXPECT_EQ(rig.state.stats.count, 0);
    EXPECT_EQ(rig.state.stats.ngCount, 0);
    EXPECT_TRUE(rig.host.framOpen);
    // Record arms the record window.
    rig.w.Button9Click();
    EXPECT_EQ(rig.host.arms, 1);
}

TEST(WaveformTransmit, TheLevelGoesIntoWordTwentyEightOnlyWhenTheEditorIsOpenAndHasAValue) {
    Rig rig;
    rig.host.fram.setWord(28, "0123");
    // Stop enables Transmit, so the later checks can see Transmit disabling itself.
    rig.w.Button3Click();
    // Before any sample the cell is empty: the word keeps its value.
    rig.host.framOpen = true;
    // Before any sample, cell (5, 15) is empty, so the word keeps "0123" even with the editor
    // open.
    rig.w.Button4Click();
    EXPECT_EQ(rig.host.fram.word(28), "0123");
    EXPECT_FALSE(rig.w.stopEnabled());
    EXPECT_FALSE(rig.w.transmitEnabled());
    // With the editor closed Transmit only disables Stop and Transmit.
    rig.sample(1);
    ASSERT_EQ(rig.state.grid.cell(5, 15), "1B58");  // round1000((7100 + 7000) / 2) = 7000
    rig.host.framOpen = false;
    rig.w.Button2Click();
    rig.w.Button3Click();
    rig.w.Button4Click();
    EXPECT_EQ(rig.host.fram.word(28), "0123");
    EXPECT_FALSE(rig.w.stopEnabled());
    EXPECT_FALSE(rig.w.transmitEnabled());
    rig.host.framOpen = true;
    rig.w.Button4Click();
    // The grid shows "1B58", but the editor stores the lowercase "1b58".
    EXPECT_EQ(rig.host.fram.word(28), "1b58");
}

TEST(WaveformSetFram, W61ValuesFromAKnownSheet) {
    Rig rig("KVR-W61");
    rig.fillSheet();
    rig.host.checked = true;
    // Set FRAM runs the reflector Stop and opens the editor. It writes seven words, 49 to 55, each
    // result reading "decimal (hex)"; the eighth result text stays empty for this model.
    const SetFramOutcome out = rig.w.Button5Click();
    EXPECT_FALSE(out.error);
    EXPECT_FALSE(rig.host.checked) << "Set FRAM runs the reflector Stop";
    EXPECT_TRUE(rig.w.transmitEnabled());
    EXPECT_TRUE(rig.host.framOpen);
    EXPECT_EQ(rig.w.resultTexts(), (ResultTexts{"109 (006d)", "72 (0048)", "169 (00a9)", "2 (0002)",
                                                "46 (002e)", "-500 (fe0c)", "39 (0027)", ""}));
    const std::vector<FramWordText> words{{49, "006d"}, {50, "0048"}, {51, "00a9"}, {52, "0002"},
                                          {53, "002e"}, {54, "fe0c"}, {55, "0027"}};
    EXPECT_EQ(out.words, words);
    for (const auto& w : words) EXPECT_EQ(rig.host.fram.word(w.word), w.text);
    EXPECT_TRUE(rig.host.dialogs.shown.empty());

    // Distances beyond 2818 and 3000 fold; the differences come out negative.
    rig.state.sheet.setText(20, "3200");  // p: 382
    rig.state.sheet.setText(23, "3100");  // q: 282
    rig.state.sheet.setText(21, "3400");  // r: 180
    rig.state.sheet.setText(24, "3001");  // s: -219
    rig.w.Button5Click();
    // Only results 3 and 4 are checked for the new distances.
    EXPECT_EQ(rig.w.resultTexts()[3], "102 (0066)");
    EXPECT_EQ(rig.w.resultTexts()[4], "651 (028b)");
    // Cell 39 at 60 makes result 6 equal -40. That is written as the 16-bit two's complement
    // "ffd8" into word 55: 65536 - 40 = 65496 = 0xffd8.
    rig.state.sheet.setText(39, "60");
    rig.w.Button5Click();
    EXPECT_EQ(rig.w.resultTexts()[6], "-40 (ffd8)");
    EXPECT_EQ(rig.host.fram.word(55), "ffd8");
}

TEST(WaveformSetFram, RefusedSheetsChangeNothing) {
    struct Case {
        const char* name;
        const char* model;
        int cell;
        const char* text;
        const char* message;
    } cases[] = {
        {"W61 p of 9000", "KVR-W61", 20, "9000", "     ERROR DATA     \n\n"},
        {"W61 q above 9000", "KVR-W61", 23, "9001", "     ERROR DATA     \n\n"},
        {"W61 no integer", "KVR-W61", 10, "12a", "     ERROR DATA     \n\n"},
        {"W61 empty cell", "KVR-W61", 39, "", "     ERROR DATA     \n\n"},
        {"38PT 6.2m Max f0", "KVR-38PT", 54, "9000", "     ERROR DATA     \n\n"},
        {"38PT 3.4m Max f0", "KVR-38PT", 27, "9500", "      ERROR DATA    \n\n"},
        {"38PT no integer", "KVR-38PT", 70, "1.5", "     ERROR DATA     \n\n"},
        {"38PT too large", "KVR-38PT", 64, "99999999999", "     ERROR DATA     \n\n"},
    };
    for (const auto& c : cases) {
        Rig rig(c.model);
        rig.fillSheet();
        rig.state.sheet.setText(c.cell, c.text);
        const std::vector<std::string> before = rig.host.fram.words();
        const SetFramOutcome out = rig.w.Button5Click();
        // A refused sheet writes no editor word and leaves the result texts empty. It shows one
        // "ERROR" dialog with no icon, yet the editor has already been shown.
        EXPECT_TRUE(out.error) << c.name;
        EXPECT_TRUE(out.words.empty());
        EXPECT_EQ(rig.host.dialogs.shown, (std::vector<Shown>{{c.message, "ERROR", Buttons::Ok, Icon::None}}))
            << c.name;
        EXPECT_EQ(rig.host.fram.words(), before) << c.name;
        EXPECT_EQ(rig.w.resultTexts(), ResultTexts{}) << c.name;
        EXPECT_TRUE(rig.host.framOpen) << "the editor is shown before the check";
    }
}

TEST(WaveformSetFram, KVR38PTEightWordsOrTheTwoOfTheFiveMeterSensor) {
    auto sheet = [](Rig& rig) {
        const std::pair<int, const char*> cells[] = {
            {70, "500"},  {71, "501"},  {64, "400"},  {65, "401"},  {67, "402"},  {68, "403"},
            {52, "300"},  {53, "302"},  {61, "304"},  {62, "306"},  {25, "200"},  {26, "200"},
            {49, "200"},  {50, "203"},  {54, "3100"}, {55, "3300"}, {56, "3000"}, {57, "2900"},
            {27, "2000"}, {28, "1990"}, {33, "1995"}, {34, "1985"}};
        for (const auto& [k, t] : cells) rig.state.sheet.setText(k, t);
    };
    // The result texts show uppercase hex and signed decimal, joined by "/".
    const ResultTexts fields{"01F4/500",   "0191/401", "012F/303", "0034/52",
                             "F5F8/-2568", "00C8/200", "FFD3/-45", "0041/65"};
    Rig rig("KVR-38PT");
    sheet(rig);
    SetFramOutcome out = rig.w.Button5Click();
    EXPECT_EQ(rig.w.resultTexts(), fields);
    // Eight words are written: 43 and 45 to 51, with word 44 skipped.
    EXPECT_EQ(out.words, (std::vector<FramWordText>{{43, "01f4"},
                                                    {45, "0191"},
                                                    {46, "012f"},
                                                    {47, "0034"},
                                                    {48, "f5f8"},
                                                    {49, "00c8"},
                                                    {50, "ffd3"},
                                                    {51, "0041"}}));
    EXPECT_EQ(rig.host.fram.word(48), "f5f8");
    EXPECT_EQ(rig.w.resultLabels()[0], "[2, 11]");
    EXPECT_EQ(rig.w.secondReflectorCaption(), "White Refl.");

    Rig five("KVR-38PT");
    // With the five-meter box, the texts are the same but only words 50 and 51 are written, and
    // word 43 stays empty. The first six labels gain a leading space and the last two read "[3,
    // 2]" and "[3, 3]".
    five.host.fiveMeterBox = true;
    sheet(five);
    out = five.w.Button5Click();
    EXPECT_EQ(five.w.resultTexts(), fields);
    EXPECT_EQ(out.words, (std::vector<FramWordText>{{50, "ffd3"}, {51, "0041"}}));
    EXPECT_EQ(five.host.fram.word(43), "");
    EXPECT_EQ(five.w.resultLabels(), (ResultTexts{" [3, 1]", " [3, 2]", " [3, 3]", " [3, 4]", " [3, 5]",
                                                  " [3, 6]", "[3, 2]", "[3, 3]"}));

    // Other models: the Stop, the editor and the labels, nothing more.
    Rig other("KVR-38PT-62");
    sheet(other);
    out = other.w.Button5Click();
    EXPECT_FALSE(out.error);
    EXPECT_TRUE(out.words.empty());
    EXPECT_TRUE(other.host.framOpen);
    EXPECT_EQ(other.w.resultTexts(), ResultTexts{});
    EXPECT_EQ(other.host.fram.words(), std::vector<std::string>(64));
}

TEST(WaveformSetFram, HexTextsKeepFourDigitsOrAllOfThem) {
    // The hex is at least four digits, lowercase or uppercase by the flag, and a larger positive
    // value keeps every digit. A negative value keeps the low four digits of its 32-bit form.
    EXPECT_EQ(setFramHex(-500, false), "fe0c");
    EXPECT_EQ(setFramHex(-500, true), "FE0C");
    EXPECT_EQ(setFramHex(0, false), "0000");
    EXPECT_EQ(setFramHex(0x1F40, true), "1F40");
    EXPECT_EQ(setFramHex(0x12345, false), "12345");
    EXPECT_EQ(setFramHex(-70000, false), "ee90");  // 0xFFFEEE90
    // sheetInteger accepts an optional sign and digits that fit an int. Spaces, a decimal point,
    // hex and 2147483648 are refused.
    EXPECT_EQ(sheetInteger("-12"), -12);
    EXPECT_EQ(sheetInteger("+7"), 7);
    EXPECT_EQ(sheetInteger("2147483647"), 2147483647);
    for (const char* bad : {"", "-", "1.0", " 1", "1 ", "2147483648", "0x10", "12345678901"})
        EXPECT_FALSE(sheetInteger(bad)) << bad;
}

// The Save table of a W61 sheet whose cell K holds 100 + K, after Set FRAM.
const char* const kSavedW61 =
    "\t\t\t\tRETRO\t\t\t\t\tOHT\t\n"
    "\n"
    "\t\t\t      f0\t      f1\t    f0-f1\tAverage\t\t      f0\t      f1\t    f0-f1\tAverage\t\n"
    "1.4m\tDIST\tMax\t135\t136\t139\t\n"
    "\t\tMin\t138\t137\t140\t\n"
    "\n"
    "3.2m\tAGC\t\t105\t106\t\t110\t\t107\t108\t\t109\t\n"
    "\tDIST\tMax\t113\t114\t119\t\t\t115\t116\t131\t\n"
    "\t\tMin\t111\t112\t122\t\t\t118\t117\t132\t\n"
    "\n"
    "6.0m\tDIST\tMax\t120\t121\t129\t\n"
    "\t\tMin\t123\t124\t130\t\n"
    "\n"
    "5.0m\tAGC\t\t\t\t\t\t\t101\t102\t\t103\t\n"
    "\tDIST\tMax\t\t\t\t\t\t142\t143\t104\t\n"
    "\t\tMin\t\t\t\t\t\t145\t144\t141\n"
    "\n"
    "\t\t\t[3, 1]\t[3, 2]\t[3, 3]\t[3, 4]\t[3, 5]\t[3, 6]\t[3, 7]\n"
    "\t\t\t109 (006d)\t72 (0048)\t169 (00a9)\t2 (0002)\t46 (002e)\t-500 (fe0c)\t39 (0027)\t\n"
    "\n"
    "\n"
    "DATA:"
    "\t135\t138\t136\t137\t105\t106\t113\t111\t114\t112\t120\t123\t121\t124\t107\t108\t115\t118\t116\t117"
    "\t101\t102\t142\t145\t143\t144\t\n";

TEST(WaveformSave, TheTableIsPastedIntoANewWorkbookAndSaved) {
    Rig rig("KVR-W61");
    rig.fillSheet();
    rig.w.Button5Click();
    // After Set FRAM, the Save text must match kSavedW61 byte for byte, tabs and newlines
    // included.
    EXPECT_EQ(rig.w.saveText(), kSavedW61);
    rig.host.dialogs.nextSave("/nonexistent-dir/sheet.xlsx");
    // Button6 first copies the table to the clipboard. It then asks for a name with an empty
    // filter and "xlsx" as extension, and drives the spreadsheet through create, hidden, add,
    // paste, save with "refuse" and quit, in that order.
    EXPECT_EQ(rig.w.Button6Click(), WaveformSaveResult::Saved);
    EXPECT_EQ(rig.host.clipboard, std::vector<std::string>{kSavedW61});
    ASSERT_EQ(rig.host.dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(rig.host.dialogs.fileDialogs[0].filter, "");
    EXPECT_EQ(rig.host.dialogs.fileDialogs[0].defaultExt, "xlsx");
    EXPECT_EQ(rig.host.sheet.calls,
              (std::vector<std::string>{"create", "setVisible(false)", "addWorkbook", "paste",
                                        "saveAs(/nonexistent-dir/sheet.xlsx, refuse)", "quit"}));
    EXPECT_EQ(rig.host.sheet.pastes, std::vector<std::string>{kSavedW61});

    // The "KVR-38PT" caption of the second reflector.
    Rig pt("KVR-38PT");
    pt.w.FormShow();
    const std::string text = pt.w.saveText();
    // Only the first line is compared, where the second reflector's caption appears.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "\t\t\t\tRETRO\t\t\t\t\tWhite Refl.\t\n");
}

TEST(WaveformSave, CancelAFailingStepAndAnExistingFile) {
    Rig rig;
    // Cancelled: the table is on the clipboard, the spreadsheet is not asked anything.
    EXPECT_EQ(rig.w.Button6Click(), WaveformSaveResult::Cancelled);
    EXPECT_EQ(rig.host.clipboard.size(), 1u);
    EXPECT_TRUE(rig.host.sheet.calls.empty());

    // A failing paste: the error dialog, no SaveAs, Quit all the same.
    rig.host.sheet.failOn(test::FakeSpreadsheet::Op::Paste, "no room");
    rig.host.dialogs.nextSave("/tmp/any.xlsx");
    EXPECT_EQ(rig.w.Button6Click(), WaveformSaveResult::Failed);
    EXPECT_EQ(rig.host.sheet.calls,
              (std::vector<std::string>{"create", "setVisible(false)", "addWorkbook", "paste", "quit"}));
    ASSERT_EQ(rig.host.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.host.dialogs.shown[0],
              (Shown{std::string(kSpreadsheetErrorText) + "\n\nno room", "Error", Buttons::Ok, Icon::Error}));

    // A taken name: asked before replacing; No keeps the file, Yes replaces it.
    const auto dir = std::filesystem::temp_directory_path() / ("waveform_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string taken = (dir / "taken.xlsx").string();
    std::ofstream(taken) << "x";
    rig.host.sheet.calls.clear();
    rig.host.dialogs.shown.clear();
    rig.host.dialogs.nextSave(taken);
    // Without a queued answer, the overwrite question leaves the file alone, returns NotReplaced
    // and makes no spreadsheet call.
    EXPECT_EQ(rig.w.Button6Click(), WaveformSaveResult::NotReplaced);
    EXPECT_EQ(rig.host.dialogs.shown,
              (std::vector<Shown>{{"File Name Already Exist \n\n Overwrite the current file?", "FILE SAVE",
                                   Buttons::YesNo, Icon::Warning}}));
    EXPECT_TRUE(rig.host.sheet.calls.empty());
    rig.host.dialogs.nextSave(taken);
    rig.host.dialogs.answer(Answer::Yes);
    EXPECT_EQ(rig.w.Button6Click(), WaveformSaveResult::Saved);
    // The fifth call is the save, now with "replace".
    EXPECT_EQ(rig.host.sheet.calls[4], "saveAs(" + taken + ", replace)");
    std::filesystem::remove_all(dir);
}

TEST(WaveformDisplay, TheAgcCellIsAquaInsideTheOpenEditorsYellowZone) {
    FramEditor editor;
    // Words 12 and 13 give the zone's bounds, both inclusive: "352" and "384" are inside, "351"
    // and "385" outside, and empty or non-numeric text never is.
    editor.setWord(12, "0352");
    editor.setWord(13, "0384");
    struct Case {
        const char* text;
        bool aqua;
    } cases[] = {{"352", true},  {"370", true}, {"384", true}, {"351", false},
                 {"385", false}, {"", false},   {"zz", false}, {"1B4", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(agcInYellowZone(c.text, editor.word(12), editor.word(13)), c.aqua) << c.text;
        // Only cell (5, 18) can turn Aqua, and only with an editor. With a null editor it stays
        // Red.
        const InspectionCellStyle open = waveformCellStyle(5, 18, c.text, &editor);
        EXPECT_EQ(open.text, c.aqua ? CellColour::Aqua : CellColour::Red) << c.text;
        EXPECT_EQ(waveformCellStyle(5, 18, c.text, nullptr).text, CellColour::Red);
    }
    // Only that cell; the rest keeps the inspection grid's rules.
    EXPECT_EQ(waveformCellStyle(5, 17, "370", &editor).text, CellColour::Red);
    EXPECT_EQ(waveformCellStyle(5, 31, "OK o", &editor).text, CellColour::Lime);
    EXPECT_EQ(waveformCellStyle(1, 5, "1", &editor).text, CellColour::Lime);
    // Cells the operator typed into the editor that are no number colour nothing.
    editor.setWord(12, "zz");
    EXPECT_FALSE(agcInYellowZone("370", editor.word(12), editor.word(13)));
}

TEST(WaveformWheel, FiveUpOrDownWhileThePointerIsOverTheWindow) {
    // The position moves by 5, up or down, and is clamped to 0 and to the maximum (3 down gives 0,
    // 298 up gives 300). A pointer at 99 or 501 gives no result, and one at 500 still counts.
    EXPECT_EQ(wheelScrollPosition(true, 150, 100, 400, 20, 300), 25);
    EXPECT_EQ(wheelScrollPosition(false, 150, 100, 400, 20, 300), 15);
    EXPECT_EQ(wheelScrollPosition(false, 150, 100, 400, 3, 300), 0);
    EXPECT_EQ(wheelScrollPosition(true, 150, 100, 400, 298, 300), 300);
    EXPECT_EQ(wheelScrollPosition(true, 500, 100, 400, 20, 300), 25);
    EXPECT_FALSE(wheelScrollPosition(true, 99, 100, 400, 20, 300));
    EXPECT_FALSE(wheelScrollPosition(false, 501, 100, 400, 20, 300));
}

TEST(WaveformStep, ANewSensorsFrontStepPausesAndFocusesSet) {
    Rig rig;
    std::vector<WaveformFocus> focus;
    rig.w.setFocusHandler([&](WaveformFocus f) { focus.push_back(f); });
    rig.host.checked = true;
    // A new front step fills the Step field, pauses the requests and focuses Set.
    rig.w.putStep(128);
    EXPECT_EQ(rig.w.stepText(), "128");
    EXPECT_FALSE(rig.host.checked);
    EXPECT_EQ(focus, std::vector<WaveformFocus>{WaveformFocus::Set});
}

}  // namespace
}  // namespace avz
