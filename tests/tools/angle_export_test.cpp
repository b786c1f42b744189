// The angle-correction export: the record decoding, the paste text, and the whole read-out and save against
// the simulated sensor on virtual time, with its time-outs, faults, save dialog and the reader's pause.
#include "tools/angle_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/simulated_port.h"
#include "sim/simulated_sensor.h"
#include "support/fake_spreadsheet.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"

namespace avz {
namespace {

namespace fs = std::filesystem;
using test::FakeSpreadsheet;
using test::Shown;

// Messages the export may show, given as text, title, buttons and icon; the tests compare them
// whole with what the scripted dialogs recorded.
const Shown kTimeout{"TIMEOUT ERROR", "FRAM READ", Buttons::Ok, Icon::Error};
const Shown kNotConnected{"SENSOR IS NOT CONNECTED", "CONNECTION ERROR", Buttons::Ok, Icon::Error};
const Shown kOverwrite{"File Name Already Exist \n\n Overwrite the current file?", "FILE SAVE",
                       Buttons::YesNo, Icon::Warning};

// Builds the three characters that angleWord decodes. The low 16 bits are split into 4, 6 and 6
// bits, and each part is added to '0'. For -1, v is 0xFFFF, giving '0'+15, '0'+63, '0'+63, which
// is "?oo". For 4032, which is 0x0FC0, it gives "0o0".
std::string encodeWord(std::int32_t w) {
    const auto v = static_cast<std::uint32_t>(w) & 0xFFFFu;
    return {static_cast<char>(0x30 + (v >> 12)), static_cast<char>(0x30 + ((v >> 6) & 63)),
            static_cast<char>(0x30 + (v & 63))};
}

// A record reply in joined form: "$A2", status "0", the words, padded with filler to chars.
std::string recordReply(const std::vector<std::int32_t>& words, int chars) {
    std::string data;
    for (std::int32_t w : words) data += encodeWord(w);
    // resize both pads with '0' and cuts off. 770 words make 2310 characters, and a chars of 2181
    // keeps only the first 727 words, since 727 times 3 is 2181.
    data.resize(static_cast<std::size_t>(chars), '0');
    return "$A20" + data;
}

// Each case pairs three characters with the signed word they decode to. "7oo" and "800" sit on
// either side of 0x8000, where the value turns from 32767 to -32768.
TEST(AngleRecord, WordsAreThreeCharactersSignedAt0x8000) {
    const struct {
        const char* chars;
        std::int32_t word;
    } kCases[] = {{"000", 0}, {"?oo", -1}, {"001", 1}, {"7oo", 32767}, {"800", -32768}, {"0o0", 4032}};
    for (const auto& c : kCases) EXPECT_EQ(angleWord(c.chars[0], c.chars[1], c.chars[2]), c.word) << c.chars;
}

TEST(AngleRecord, OnlyTheRecordLengthPlusFourIsUsed) {
    const AngleRecordSpec pt = angleRecordSpec(AngleAction::Ldm38PT);
    const AngleRecordSpec hc = angleRecordSpec(AngleAction::Ldm17HC);
    // The record length is three characters a word: 770 times 3 is 2310, and 727 times 3 is 2181.
    EXPECT_EQ(pt.chars, 2310);
    EXPECT_EQ(pt.words, 770);
    EXPECT_EQ(hc.chars, 2181);
    EXPECT_EQ(hc.words, 727);

    std::vector<std::int32_t> words;
    // Multiples of three are negated, and i*40 stays at or below 30760, under 32768, so both signs
    // must survive encoding and decoding.
    for (int i = 0; i < 770; ++i) words.push_back(i % 3 == 0 ? -i : i * 40);
    const std::string reply = recordReply(words, 2310);
    // The 2310 word characters follow the four characters of "$A20".
    ASSERT_EQ(reply.size(), 2314u);
    const AngleRecord full = decodeAngleRecord(reply, pt);
    EXPECT_EQ(full.error, AngleRecordError::None);
    EXPECT_EQ(full.words, words);

    // The four leading characters are not looked at; one character more or less and nothing is used.
    std::string other = reply;
    other.replace(0, 4, "xyz1");
    EXPECT_EQ(decodeAngleRecord(other, pt).words, words);
    // Lengths 2313, 2315, 0 and 4 each give WrongLength, even the bare prefix with no words at
    // all.
    for (const std::string& wrong :
         {reply.substr(0, 2313), reply + "0", std::string(), std::string("$A20")}) {
        const AngleRecord r = decodeAngleRecord(wrong, pt);
        EXPECT_EQ(r.error, AngleRecordError::WrongLength) << wrong.size();
        EXPECT_TRUE(r.words.empty());
    }
    // The "LDM-17HC" length takes its 727 words from 2185 characters, and refuses the other model's record.
    const AngleRecord hcRecord = decodeAngleRecord(recordReply(words, 2181).substr(0, 2185), hc);
    ASSERT_EQ(hcRecord.error, AngleRecordError::None);
    EXPECT_EQ(hcRecord.words, std::vector<std::int32_t>(words.begin(), words.begin() + 727));
    EXPECT_EQ(decodeAngleRecord(reply, hc).error, AngleRecordError::WrongLength);
}

TEST(AngleRecord, ACharacterOutsideTheCodingSpoilsTheRecord) {
    const AngleRecordSpec pt = angleRecordSpec(AngleAction::Ldm38PT);
    const std::string good = recordReply({1, 2, 3}, 2310);
    // Positions 4, 7, ... hold a word's first character, which carries 4 bits ("0" .. "?"); the others 6.
    const struct {
        std::size_t at;
        char c;
        bool spoils;
    } kCases[] = {{4, '/', true},     {4, '@', true},    {4, '?', false},      {5, 'p', true},
                  {5, 'o', false},    {6, '\0', true},   {1000, '\xff', true}, {1000, 'o', true},
                  {2312, '\n', true}, {2311, '@', true}, {2313, '@', false},   {2, 'p', false}};
    for (const auto& c : kCases) {
        std::string reply = good;
        // Each case changes one character of the same good reply, so any refusal comes from that
        // character alone.
        reply[c.at] = c.c;
        const AngleRecord r = decodeAngleRecord(reply, pt);
        EXPECT_EQ(r.error, c.spoils ? AngleRecordError::BadCharacter : AngleRecordError::None)
            << int(c.c) << " at " << c.at;
        // A spoilt record yields no words at all, not even the words before the bad character.
        EXPECT_EQ(r.words.empty(), c.spoils);
    }
}

TEST(AnglePaste, ThreeLineFeedsThenRows0To1599OfColumns0To100) {
    // TextGrid takes columns, then rows, and setCell takes column, row, text. A 255 by 1700 grid
    // reaches past both limits the paste keeps, so the two "beyond" cells must be dropped.
    TextGrid table(255, 1700);
    table.setCell(0, 0, " ");
    table.setCell(1, 0, "1");
    table.setCell(100, 0, "100");
    table.setCell(1, 1, "-5");
    table.setCell(100, 1599, "7");
    table.setCell(101, 1, "beyond the columns");
    table.setCell(1, 1600, "beyond the rows");
    const std::string text = anglePasteText(table);

    std::vector<std::string> lines;
    std::size_t from = 0;
    // Splits at each LF. A last piece without an LF would be left after from, which the next check
    // rules out.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    EXPECT_EQ(from, text.size()) << "the text ends with LF";
    // Three empty lines, plus the 1600 table rows 0 to 1599.
    ASSERT_EQ(lines.size(), 1603u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    const std::string tabs98(98, '\t');
    // Each cell of columns 0 to 100 is followed by a tab, making 101 tabs a line. Here that is
    // column 0 " ", column 1 "1", the 98 empty columns 2 to 99, and then column 100.
    EXPECT_EQ(lines[3], " \t1\t" + tabs98 + "100\t");
    EXPECT_EQ(lines[4], "\t-5\t" + tabs98 + "\t");
    EXPECT_EQ(lines[5], std::string(101, '\t'));
    // The last line is row 1599, whose only text is in column 100.
    EXPECT_EQ(lines[1602], std::string(100, '\t') + "7\t");
    EXPECT_EQ(text.find("beyond"), std::string::npos);
}

TEST(AnglePaste, ANameWithoutExtensionGetsXlsx) {
    // A dot in a folder name does not count as an extension, and an existing extension, even
    // ".xls", is kept.
    EXPECT_EQ(angleWorkbookName("/tmp/angles"), "/tmp/angles.xlsx");
    EXPECT_EQ(angleWorkbookName("run.1/angles"), "run.1/angles.xlsx");
    EXPECT_EQ(angleWorkbookName("angles.xlsx"), "angles.xlsx");
    EXPECT_EQ(angleWorkbookName("angles.xls"), "angles.xls");
}

// ---- the exchange on virtual time -------------------------------------------------------------------------

// The simulated port with the time of every write.
class TapPort : public Port {
public:
    // Wraps the simulated port and stamps each write with the pump's virtual time before passing
    // it on; reads, purges and isOpen go straight through.
    TapPort(Port& inner, const Pump& pump) : m_inner(inner), m_pump(pump) {}
    bool isOpen() const override { return m_inner.isOpen(); }
    void write(std::string_view bytes) override {
        writes.push_back({m_pump.nowMs(), std::string(bytes)});
        m_inner.write(bytes);
    }
    int available() override { return m_inner.available(); }
    int read(char* buf, int n) override { return m_inner.read(buf, n); }
    void purgeInput() override { m_inner.purgeInput(); }
    void purgeOutput() override { m_inner.purgeOutput(); }

    struct Write {
        std::int64_t atMs;
        std::string bytes;
    };
    // Left public so tests can read the commands and their times, as Rig::timesOf does.
    std::vector<Write> writes;
    std::string sent() const {
        std::string all;
        for (const Write& w : writes) all += w.bytes;
        return all;
    }

private:
    Port& m_inner;
    const Pump& m_pump;
};

// A reader thread as the exchange sees it: running until suspended.
class GateSpy : public ReaderGate {
public:
    // Starts ready; the full-run test checks that it is ready again once the export returns.
    bool pollReady() const override { return m_ready; }
    void setPollReady(bool ready) override { m_ready = ready; }
    // m_exists is never cleared, so running depends on suspend and resume alone.
    bool running() const override { return m_exists && !m_suspended; }
    void suspend() override {
        ++suspends;
        m_suspended = true;
    }
    void resume() override {
        ++resumes;
        m_suspended = false;
    }
    bool suspended() const { return m_suspended; }

    int suspends = 0;
    int resumes = 0;

private:
    bool m_ready = true;
    bool m_exists = true;
    bool m_suspended = false;
};

class Host : public AngleExportHost {
public:
    bool connected() const override { return isConnected; }
    void setProgressMax(int max) override { maxima.push_back(max); }
    void setProgress(int position) override { progress.push_back(position); }
    // Grows the table to the rows asked for, but never shrinks it or changes its columns; the
    // initial 774 rows become 1600 for an angle export.
    TextGrid& showRecordTable(int rows) override {
        ++shows;
        if (table.rows() < rows) table.resize(table.columns(), rows);
        return table;
    }
    void refreshRecordTable() override { ++refreshes; }
    void putOnClipboard(const std::string& text) override { clipboard = text; }
    // With no template path, sets the reason that the spreadsheet-failure test expects at the end
    // of its message, and returns the empty optional.
    std::optional<std::string> angleTemplate(std::string& whyNot) override {
        if (!templatePath) whyNot = "no angle template here";
        return templatePath;
    }
    bool isConnected = true;
    std::vector<int> maxima;
    std::vector<int> progress;
    int shows = 0;
    int refreshes = 0;
    TextGrid table{255, 774};
    std::string clipboard;
    std::optional<std::string> templatePath;
    // When set, each new spreadsheet fails at this operation with "disk full" as its reason.
    std::optional<FakeSpreadsheet::Op> failOn;
    int sheetsMade = 0;
};

// Fake spreadsheets whose calls outlive the export that used them.
class KeptSheetHost : public Host {
public:
    // Counts the sheets made; sheetsMade stays 0 when the export never reaches the save.
    std::unique_ptr<Spreadsheet> newSpreadsheet() override {
        ++sheetsMade;
        auto sheet = std::make_unique<RecordingSheet>(*this);
        if (failOn) sheet->failOn(*failOn, "disk full");
        return sheet;
    }
    std::vector<std::string> calls;
    std::vector<std::string> pastes;

private:
    class RecordingSheet : public FakeSpreadsheet {
    public:
        explicit RecordingSheet(KeptSheetHost& host) : m_host(host) {}
        // Copies the recorded calls and pastes into the host when the export destroys the sheet,
        // so tests can check them after exportAngles has returned.
        ~RecordingSheet() override {
            m_host.calls = calls;
            m_host.pastes = pastes;
        }

    private:
        KeptSheetHost& m_host;
    };
};

struct Rig {
    // Each rig works in its own folder under the current directory. The folder is emptied first,
    // so files from an earlier run cannot raise the overwrite question.
    explicit Rig(const std::string& name) : dir(fs::current_path() / name) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path templ = dir / "M0000_ANGLE.xlsx";
        // Gives the host a real template path inside the rig folder; the template-refusal case
        // picks this same path as the save target.
        std::ofstream(templ) << "template";
        host.templatePath = templ.string();
        // Attaches the sensor under a device name and opens it at 19200 baud, the rate the timing
        // test's bounds are worked out for.
        simPort.attach("/dev/sim0", &sensor);
        EXPECT_TRUE(simPort.open("/dev/sim0", 19200));
    }
    AngleExportResult run(AngleAction action = AngleAction::Ldm38PT) {
        // A fresh context is made for each run, built from the rig's own members. Several runs on
        // one rig therefore share the port log, the dialogs and the gate counters.
        AngleExportContext ctx{port, pump, dialogs, gate, lock, host};
        return exportAngles(ctx, action);
    }
    AngleExportResult run(const AngleRecordSpec& spec) {
        AngleExportContext ctx{port, pump, dialogs, gate, lock, host};
        return exportAngles(ctx, spec);
    }
    void control(const std::vector<std::string>& words) {
        // applyAngleControl returns an empty string on success; the control's first word names it
        // in the failure message.
        ASSERT_EQ(sim::applyAngleControl(words, sensor.angleOptions()), std::string()) << words[0];
    }
    std::string target(const std::string& name) const { return (dir / name).string(); }
    // The times the record commands went out.
    std::vector<std::int64_t> timesOf(const std::string& command) const {
        // Matches whole writes, so it only finds a command that went out in a single write call.
        std::vector<std::int64_t> at;
        for (const auto& w : port.writes)
            if (w.bytes == command) at.push_back(w.atMs);
        return at;
    }

    fs::path dir;
    // Members are built in declaration order. The pump comes before simPort, whose clock reads it,
    // and before port, which wraps simPort and stamps writes with the pump's time.
    test::VirtualPump pump;
    sim::SimulatedSensor sensor{sim::SimOptions{"LDM-PT"}};
    sim::SimulatedPort simPort{[this] { return pump.nowMs(); }};
    TapPort port{simPort, pump};
    test::ScriptedDialogs dialogs;
    GateSpy gate;
    ExchangeLock lock;
    KeptSheetHost host;
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

void expectRecord(const TextGrid& table, int series, int record, int words, bool present) {
    // Each series starts at its own row, and both series of one record share the record's column.
    const int first = series == 1 ? kAngleFirstSeriesRow : kAngleSecondSeriesRow;
    for (int i = 0; i < words; ++i) {
        const std::string want =
            present ? std::to_string(sim::simAngleWord(series, record, i)) : std::string();
        ASSERT_EQ(table.cell(record, first + i), want)
            << "series " << series << " record " << record << " word " << i;
    }
    // Also requires the row just past the last word to be empty, so a record that wrote too many
    // words would show here.
    EXPECT_EQ(table.cell(record, first + words), "") << "series " << series << " record " << record;
}

TEST(AngleExport, BothSeriesLandInTheTableAndTheTemplateIsSavedUnderTheChosenName) {
    Rig rig("full");
    // The chosen name has no extension, so the workbook gets ".xlsx" appended.
    rig.dialogs.nextSave(rig.target("angles"));
    const AngleExportResult result = rig.run();

    EXPECT_EQ(result.end, AngleExportEnd::Saved);
    EXPECT_EQ(result.firstRead(), 100);
    EXPECT_EQ(result.secondRead(), 100);
    EXPECT_EQ(result.workbook, rig.target("angles.xlsx"));
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // "$A1", a hundred "$A2", a hundred "$A3", "$A0", and nothing else.
    EXPECT_EQ(rig.port.sent(), "$A1\n" + repeat("$A2\n", 100) + repeat("$A3\n", 100) + "$A0\n");

    const TextGrid& t = rig.host.table;
    // Showing the record table grew it from 774 to 1600 rows.
    EXPECT_EQ(t.rows(), 1600);
    for (int r = 1; r <= 100; ++r) {
        EXPECT_EQ(t.cell(r, 0), std::to_string(r));
        expectRecord(t, 1, r, 770, true);
        expectRecord(t, 2, r, 770, true);
    }
    // Single cells are spot-checked, including both ends of the signed range.
    EXPECT_EQ(t.cell(1, 1), "32767");
    EXPECT_EQ(t.cell(2, 1), "-32768");
    EXPECT_EQ(t.cell(3, 2), "-1");
    EXPECT_EQ(t.cell(101, 0), "");

    // The paste went to the clipboard and into the template, saved as a new file, then quit.
    EXPECT_EQ(rig.host.clipboard, anglePasteText(t));
    // The whole spreadsheet sequence: created and hidden, the template opened, one paste, saved as
    // a new file with "refuse", then quit.
    EXPECT_EQ(rig.host.calls,
              (std::vector<std::string>{"create", "setVisible(false)",
                                        "openWorkbook(" + *rig.host.templatePath + ")", "paste",
                                        "saveAs(" + rig.target("angles.xlsx") + ", refuse)", "quit"}));
    EXPECT_EQ(rig.host.pastes, std::vector<std::string>{anglePasteText(t)});
    ASSERT_EQ(rig.dialogs.fileDialogs.size(), 1u);
    // The save dialog starts at "untitled" with no default extension; angleWorkbookName adds
    // ".xlsx" instead.
    EXPECT_EQ(rig.dialogs.fileDialogs[0].initialName, "untitled");
    EXPECT_EQ(rig.dialogs.fileDialogs[0].defaultExt, "");

    // Progress: 0..199 over a maximum of 200 while reading, then 0 of 1600.
    EXPECT_EQ(rig.host.maxima, (std::vector<int>{200, 1600}));
    // Each of the 200 records, 100 per series, advances the progress by one.
    ASSERT_GE(rig.host.progress.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(rig.host.progress[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(rig.host.progress.back(), 0);
    EXPECT_EQ(rig.host.shows, 1);
    // At least one refresh for each record read.
    EXPECT_GE(rig.host.refreshes, 200);

    // The reader was parked once and let go once, with polling ready again.
    EXPECT_EQ(rig.gate.suspends, 1);
    EXPECT_EQ(rig.gate.resumes, 1);
    EXPECT_TRUE(rig.gate.pollReady());
    // The exchange lock is released by the time the export returns.
    EXPECT_FALSE(rig.lock.busy());
}

TEST(AngleExport, TheWaitsBetweenTheCommands) {
    Rig rig("waits");
    rig.run();
    const auto enter = rig.timesOf("$A1\n");
    const auto first = rig.timesOf("$A2\n");
    const auto second = rig.timesOf("$A3\n");
    const auto leave = rig.timesOf("$A0\n");
    ASSERT_EQ(enter.size(), 1u);
    ASSERT_EQ(first.size(), 100u);
    ASSERT_EQ(second.size(), 100u);
    ASSERT_EQ(leave.size(), 1u);
    // 100 ms, discard, 100 ms before the first record; each record is asked for once the previous one is in.
    EXPECT_GE(first[0] - enter[0], 200);
    EXPECT_LT(first[0] - enter[0], 230);
    // A 2314-character record takes about 1.2 s at 19200 baud; the next request follows within a few turns.
    for (std::size_t i = 1; i < first.size(); ++i) {
        // At 19200 baud and ten bits a character, 2314 characters take about 1205 ms, which leaves
        // under 300 ms for the next request to follow.
        EXPECT_GE(first[i] - first[i - 1], 1150) << i;
        EXPECT_LT(first[i] - first[i - 1], 1500) << i;
    }
    EXPECT_GE(second[0] - first.back(), 1150);
    // $A0 goes out only after the last record of series 2 has arrived.
    EXPECT_GE(leave[0] - second.back(), 1150);
}

TEST(AngleExport, ASilentRecordTimesOutOnceAndTheRunGoesOn) {
    Rig rig("silent");
    // Series 1, record 5 never answers. result.first is zero-based, so that record's state is in
    // first[4].
    rig.control({"angle-silent", "1", "5"});
    // A column an earlier run filled does not keep its words when its record does not come.
    rig.host.table.resize(255, 1600);
    rig.host.table.setCell(5, 1, "999");
    rig.host.table.setCell(5, 1599, "999");
    rig.dialogs.nextSave(rig.target("out.xlsx"));
    const AngleExportResult result = rig.run();

    // Only one time-out message, even though the run goes on to read 199 records.
    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kTimeout});
    EXPECT_EQ(result.end, AngleExportEnd::Saved);
    EXPECT_EQ(result.firstRead(), 99);
    EXPECT_EQ(result.secondRead(), 100);
    EXPECT_EQ(result.first[4].state, AngleRecordState::Late);
    expectRecord(rig.host.table, 1, 5, 770, false);
    // The last table row is cleared too, not just the rows that have a word.
    EXPECT_EQ(rig.host.table.cell(5, 1599), "");
    // The record-number heading in row 0 stays.
    EXPECT_EQ(rig.host.table.cell(5, 0), "5");
    expectRecord(rig.host.table, 1, 4, 770, true);
    expectRecord(rig.host.table, 1, 6, 770, true);
    expectRecord(rig.host.table, 2, 5, 770, true);
    // Record 6 was asked for once Timer7's 3000 ms had passed.
    const auto first = rig.timesOf("$A2\n");
    // The 3000 ms time-out runs out, and the next request follows within 100 ms.
    EXPECT_GE(first[5] - first[4], 3000);
    EXPECT_LT(first[5] - first[4], 3100);
    // The silent record is not asked for a second time.
    EXPECT_EQ(rig.port.sent(), "$A1\n" + repeat("$A2\n", 100) + repeat("$A3\n", 100) + "$A0\n");
}

TEST(AngleExport, AShortOrWrongLengthRecordLeavesItsColumnEmptyWithoutAMessage) {
    Rig rig("short");
    // Series 2, record 7 comes one character short: 2313 characters instead of 2314.
    rig.control({"angle-short", "2", "7"});
    rig.dialogs.nextSave(rig.target("out.xlsx"));
    const AngleExportResult result = rig.run();
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_EQ(result.firstRead(), 100);
    EXPECT_EQ(result.secondRead(), 99);
    EXPECT_EQ(result.second[6].state, AngleRecordState::WrongLength);
    EXPECT_EQ(result.second[6].length, 2313u);
    expectRecord(rig.host.table, 2, 7, 770, false);
    expectRecord(rig.host.table, 1, 7, 770, true);

    // "LDM-17HC" takes 727-word records only: the sensor's 770-word ones fill nothing, 727-word ones fill 727
    // rows of each series.
    for (const int words : {770, 727}) {
        Rig hc("hc" + std::to_string(words));
        // The sensor is set to send records of that many words.
        hc.control({"angle-words", std::to_string(words)});
        hc.dialogs.nextSave(hc.target("out.xlsx"));
        const AngleExportResult r = hc.run(AngleAction::Ldm17HC);
        // A 770-word record is 2314 characters, not the 2185 the 727-word spec needs, so each one
        // is refused without a message.
        const int want = words == 727 ? 100 : 0;
        EXPECT_EQ(r.firstRead(), want);
        EXPECT_EQ(r.secondRead(), want);
        expectRecord(hc.host.table, 1, 50, 727, want != 0);
        expectRecord(hc.host.table, 2, 100, 727, want != 0);
        EXPECT_TRUE(hc.dialogs.shown.empty());
    }
}

TEST(AngleExport, TheSaveDialogDecidesWhetherAndWhereTheWorkbookGoes) {
    {  // Cancelled: the table stays, no spreadsheet is touched, the reader runs again.
        Rig rig("cancelled");
        // No save name is queued, so the save dialog is cancelled.
        const AngleExportResult result = rig.run();
        EXPECT_EQ(result.end, AngleExportEnd::NotSaved);
        EXPECT_EQ(result.firstRead(), 100);
        EXPECT_EQ(rig.host.sheetsMade, 0);
        EXPECT_TRUE(rig.host.calls.empty());
        expectRecord(rig.host.table, 2, 100, 770, true);
        EXPECT_EQ(rig.gate.resumes, 1);
        EXPECT_TRUE(rig.gate.pollReady());
        EXPECT_TRUE(rig.dialogs.shown.empty());
    }
    {  // An existing file: the question; No keeps it and touches no spreadsheet.
        Rig rig("exists-no");
        std::ofstream(rig.target("old.xlsx")) << "keep";
        // The name has no extension, so it becomes old.xlsx, which already exists.
        rig.dialogs.nextSave(rig.target("old"));
        rig.dialogs.answer(Answer::No);
        EXPECT_EQ(rig.run().end, AngleExportEnd::NotSaved);
        EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kOverwrite});
        EXPECT_EQ(rig.host.sheetsMade, 0);
    }
    {  // Yes replaces it.
        Rig rig("exists-yes");
        std::ofstream(rig.target("old.xlsx")) << "keep";
        rig.dialogs.nextSave(rig.target("old.xlsx"));
        rig.dialogs.answer(Answer::Yes);
        EXPECT_EQ(rig.run().end, AngleExportEnd::Saved);
        EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kOverwrite});
        ASSERT_EQ(rig.host.calls.size(), 6u);
        // The fifth call is saveAs; after a Yes it says "replace", where a new file gets "refuse".
        EXPECT_EQ(rig.host.calls[4], "saveAs(" + rig.target("old.xlsx") + ", replace)");
    }
    {  // The template itself is refused as the target.
        Rig rig("template");
        // The template exists, so the overwrite question comes first. Answering Yes still ends in
        // the error, which is why shown.back() is checked.
        rig.dialogs.nextSave(*rig.host.templatePath);
        rig.dialogs.answer(Answer::Yes);
        EXPECT_EQ(rig.run().end, AngleExportEnd::SaveFailed);
        EXPECT_EQ(rig.dialogs.shown.back(),
                  (Shown{"The template cannot be saved over itself.\n\nChoose another file.", "ERROR",
                         Buttons::Ok, Icon::Error}));
        EXPECT_EQ(rig.host.sheetsMade, 0);
        EXPECT_EQ(rig.gate.resumes, 1);
    }
}

TEST(AngleExport, ASpreadsheetFailureShowsItsDialogAndQuits) {
    // Spreadsheet failures share one text, followed by a blank line and then the reason.
    const std::string error = std::string(kSpreadsheetErrorText) + "\n\n";
    {
        Rig rig("sheet-fails");
        rig.host.failOn = FakeSpreadsheet::Op::SaveAs;
        rig.dialogs.nextSave(rig.target("out.xlsx"));
        EXPECT_EQ(rig.run().end, AngleExportEnd::SaveFailed);
        EXPECT_EQ(rig.dialogs.shown,
                  (std::vector<Shown>{{error + "disk full", "Error", Buttons::Ok, Icon::Error}}));
        // The sheet is still quit after the save fails.
        EXPECT_EQ(rig.host.calls.back(), "quit");
        EXPECT_EQ(rig.gate.resumes, 1);
        expectRecord(rig.host.table, 1, 1, 770, true);
    }
    {
        Rig rig("no-template");
        // Without a template, Host::angleTemplate's reason ends the message, and the sheet that
        // was made records nothing but quit.
        rig.host.templatePath.reset();
        rig.dialogs.nextSave(rig.target("out.xlsx"));
        EXPECT_EQ(rig.run().end, AngleExportEnd::SaveFailed);
        EXPECT_EQ(
            rig.dialogs.shown,
            (std::vector<Shown>{{error + "no angle template here", "Error", Buttons::Ok, Icon::Error}}));
        EXPECT_EQ(rig.host.calls, std::vector<std::string>{"quit"});
    }
}

TEST(AngleExport, NothingIsSentWhenNotConnectedOrWhileAnotherExchangeHoldsThePort) {
    Rig rig("refused");
    rig.host.isConnected = false;
    EXPECT_EQ(rig.run().end, AngleExportEnd::NotConnected);
    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kNotConnected});
    rig.host.isConnected = true;
    rig.dialogs.shown.clear();
    {
        // Holding the lock makes the export find another exchange in progress for as long as this
        // scope lasts.
        const ExchangeLock::Hold other(rig.lock);
        EXPECT_EQ(rig.run().end, AngleExportEnd::Busy);
    }
    // Neither refusal writes a byte, parks the reader or shows the table, and Busy shows no
    // message.
    EXPECT_TRUE(rig.port.writes.empty());
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_EQ(rig.gate.suspends, 0);
    EXPECT_EQ(rig.host.shows, 0);
}

TEST(AngleExport, ClosingEndsTheRunQuietlyAndLetsTheReaderGo) {
    Rig rig("closing");
    rig.control({"angle-silent", "1", "3"});
    // The program begins closing while record 3's time-out runs.
    rig.pump.onEvents([&] {
        if (rig.timesOf("$A2\n").size() == 3 && rig.pump.nowMs() - rig.timesOf("$A2\n")[2] > 1000)
            rig.pump.setShuttingDown(true);
    });
    rig.dialogs.nextSave(rig.target("out.xlsx"));
    const AngleExportResult result = rig.run();
    EXPECT_EQ(result.end, AngleExportEnd::Closing);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_EQ(rig.host.sheetsMade, 0);
    // Neither the second series nor $A0 is sent: closing stops the run before the leaving command.
    EXPECT_EQ(rig.port.sent(), "$A1\n" + repeat("$A2\n", 3));
    EXPECT_EQ(rig.gate.resumes, 1);
    EXPECT_FALSE(rig.gate.suspended());
}

TEST(AngleExport, ALostLinkIsOneTimeOutAndTheRestIsNotAskedFor) {
    Rig rig("lost");
    // Once the tenth $A2 has been written, the port goes away, so record 10 never arrives.
    rig.pump.onEvents([&] {
        if (rig.timesOf("$A2\n").size() == 10) rig.simPort.detach("/dev/sim0");
    });
    rig.dialogs.nextSave(rig.target("out.xlsx"));
    const AngleExportResult result = rig.run();
    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kTimeout});
    // Records 1 to 9 were read; the tenth is Late, and nothing after it was requested.
    EXPECT_EQ(result.firstRead(), 9);
    EXPECT_EQ(result.secondRead(), 0);
    EXPECT_EQ(result.first[9].state, AngleRecordState::Late);
    EXPECT_EQ(result.first[10].state, AngleRecordState::NotAsked);
    EXPECT_EQ(result.second[99].state, AngleRecordState::NotAsked);
    // What was read is still saved.
    EXPECT_EQ(result.end, AngleExportEnd::Saved);
    // Neither $A3 nor $A0 goes out once the link is lost.
    EXPECT_EQ(rig.port.sent(), "$A1\n" + repeat("$A2\n", 10));
}

}  // namespace
}  // namespace avz
