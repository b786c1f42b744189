// The mode select window's actions.
#include "tools/mode_select.h"

#include <algorithm>

#include "sensor/mode_words.h"

namespace avz {

namespace {
constexpr const char* kModeModel = "KVR-W61";
// The Apply wait polls every 10 ms, so a 3000 ms deadline allows about 300 rounds.
constexpr int kApplyWaitPollMs = 10;

// The lookup returns the first index whose text equals item, and falls back to 0 when nothing
// matches.
int indexOf(const char* const* items, std::size_t count, const std::string& item) {
    for (std::size_t i = 0; i < count; ++i)
        if (item == items[i]) return static_cast<int>(i);
    return 0;
}
}  // namespace

void ModeSelect::changed() {
    if (m_changed) m_changed();
}

void ModeSelect::setRange(int index) {
    // An out-of-range index is clamped rather than refused: 5 becomes 1 and -1 becomes 0. The
    // group's click handling then recomputes the code.
    m_range = std::clamp(index, 0, static_cast<int>(kModeRangeItems.size()) - 1);
    RadioGroup1Click();
}

void ModeSelect::setMedian(int index) {
    m_median = std::clamp(index, 0, static_cast<int>(kModeMedianItems.size()) - 1);
    RadioGroup2Click();
}

void ModeSelect::setMedianMode(int index) {
    m_medianMode = std::clamp(index, 0, static_cast<int>(kModeMedianModeItems.size()) - 1);
    RadioGroup3Click();
}

void ModeSelect::NModeSelectClick() {
    m_modeTabVisible = true;
    m_activePage = 0;
    // If the summary is showing, the caption reads Back, so Button1Click turns it back to the
    // choice page.
    if (m_button1 == kModeBack) Button1Click();
    changed();
    if (m_host) m_host->modeRequestFramRead();
}

void ModeSelect::ErrorCheck1Click() {
    m_edit3.clear();
    // The error page opens alone: the Mode Select tab is hidden until NModeSelectClick shows it
    // again.
    m_modeTabVisible = false;
    m_activePage = 1;
    changed();
}

void ModeSelect::ApplyFramToModeSelect(const std::vector<std::string>& words) {
    const ModeSelection m = modeWords(words);
    // Setting the median mode first also recomputes edit2. The range step then sets edit1 and the
    // median groups' enabled state.
    setMedianMode(m.medianMode == "Special" ? 1 : 0);
    m_edit3 = m.errorCode;
    if (m.median) {
        setRange(0);
        // An unknown median text falls back to index 0, the first item.
        setMedian(indexOf(kModeMedianItems.data(), kModeMedianItems.size(), *m.median));
    } else {
        // With no median in the words the 180-degree range is chosen, which disables the median
        // groups for the mode model.
        setRange(1);
    }
    changed();
}

void ModeSelect::FormShow() {
    // Without a host the model is empty, so m_modelHasModes is false and m_host is not
    // dereferenced below.
    const std::string model = m_host ? m_host->modeModel() : std::string();
    m_modelHasModes = model == kModeModel;
    if (!m_modelHasModes) {
        m_rangeEnabled = m_medianEnabled = m_medianModeEnabled = false;
    } else if (m_host->modeScanAngle() == 180) {
        setRange(1);
        m_rangeEnabled = true;
        m_medianEnabled = m_medianModeEnabled = false;
    } else if (m_host->modeScanAngle() == 90) {
        setRange(0);
        m_rangeEnabled = m_medianEnabled = m_medianModeEnabled = true;
    }
    m_activePage = m_modeTabVisible ? 0 : 1;
    changed();
}

void ModeSelect::RadioGroup1Click() {
    m_edit1 = m_range == 0 ? kModeRange90Code : kModeRange180Code;
    // Another model's window keeps its groups disabled whatever the block says.
    m_medianEnabled = m_medianModeEnabled = m_range == 0 && m_modelHasModes;
    changed();
}

void ModeSelect::RadioGroup2Click() {
    // The code index is 3 * medianMode + median; for example, Special (1) with 8 Point (2) gives
    // index 5, "800c".
    m_edit2 = kModeMedianCodes[static_cast<std::size_t>(3 * m_medianMode + m_median)];
    changed();
}

void ModeSelect::RadioGroup3Click() {
    RadioGroup2Click();
}

void ModeSelect::Button1Click() {
    // The three summary lines are rebuilt on every call from the current selections, before the
    // page toggles.
    m_labels[0] = std::string("Range") + "\t\t " + "= " + kModeRangeItems[static_cast<std::size_t>(m_range)] +
                  "\r\n\r\n";
    m_labels[1] = std::string("Median") + "\t\t " + "=   " +
                  kModeMedianItems[static_cast<std::size_t>(m_median)] + "\r\n\r\n";
    m_labels[2] = std::string("Median Mode") + "\t " + "=  " +
                  kModeMedianModeItems[static_cast<std::size_t>(m_medianMode)] + "\r\n\r\n";
    if (m_button1 == kModeNext) {
        m_button1 = kModeBack;
        m_applyEnabled = true;
        // The median lines appear only for the 90-degree range, whose median the Apply writes.
        m_labelsVisible = {true, m_range == 0, m_range == 0};
        m_summaryFront = true;
    } else {
        m_button1 = kModeNext;
        m_applyEnabled = false;
        m_labelsVisible = {false, false, false};
        m_summaryFront = false;
    }
    changed();
}

ModeApplyResult ModeSelect::Button2Click() {
    FramEditor& editor = m_host->modeFramEditor();
    editor.setWord(kModeRangeWord, m_edit1);
    // The median word is written only for the 90-degree range; the error word always gets the save
    // code.
    if (m_range == 0) editor.setWord(kModeMedianWord, m_edit2);
    editor.setWord(kModeErrorWord, kModeSaveErrorCode);
    const FramWriteResult written = editor.Button2Click();
    // Apply is enabled only in the Back state, so this call returns to the choice page whatever
    // the write's result.
    Button1Click();
    if (written == FramWriteResult::ShuttingDown) return ModeApplyResult::ShuttingDown;
    if (written != FramWriteResult::Confirmed) return ModeApplyResult::WriteFailed;
    // The confirmed write started a re-read; the areas are read once it is in, or when it is overdue.
    Pump& pump = m_host->modePump();
    Deadline wait(pump);
    wait.start(kModeApplyReadWaitMs);
    // The loop exits once the editor's text colour leaves Red or the deadline passes, and keeps
    // events flowing between 10 ms sleeps.
    while (editor.textColour() == FramTextColour::Red && !wait.passed()) {
        if (pump.shuttingDown()) return ModeApplyResult::ShuttingDown;
        pump.processEvents();
        pump.sleepMs(kApplyWaitPollMs);
    }
    if (pump.shuttingDown()) return ModeApplyResult::ShuttingDown;
    m_host->modeAreaRead();
    return ModeApplyResult::AreaRead;
}

void ModeSelect::Button3Click() {
    m_edit3.clear();
    changed();
    if (m_host) m_host->modeRequestFramRead();
}

FramWriteResult ModeSelect::Button4Click() {
    FramEditor& editor = m_host->modeFramEditor();
    editor.setWord(kModeErrorWord, kModeClearErrorCode);
    // The error word gets the clear code and the editor's Write result is handed back unchanged.
    return editor.Button2Click();
}

}  // namespace avz
