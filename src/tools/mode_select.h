// ModeSelect: the "KVR-W61" mode select window's state and actions without widgets — the three radio groups,
// the pending codes, the summary page, "Apply" and the error code page — over the FRAM editor's cells and
// Write.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/pump.h"
#include "tools/fram_editor.h"

namespace avz {

inline constexpr int kModeRangeWord = 41;
inline constexpr int kModeMedianWord = 60;
inline constexpr int kModeErrorWord = 63;
inline constexpr const char* kModeRange90Code = "e0a3";
inline constexpr const char* kModeRange180Code = "33cd";
inline constexpr const char* kModeSaveErrorCode = "50df";
inline constexpr const char* kModeClearErrorCode = "0000";
// How long "Apply" waits for the re-read after a confirmed write before it reads the areas all the same.
inline constexpr int kModeApplyReadWaitMs = 3000;
inline constexpr const char* kModeNext = "Next >>";
inline constexpr const char* kModeBack = "<< Back";

inline constexpr std::array<const char*, 2> kModeRangeItems = {" 90 Degree", "180 Degree"};
inline constexpr std::array<const char*, 3> kModeMedianItems = {"6 Point", "7 Point", "8 Point"};
inline constexpr std::array<const char*, 2> kModeMedianModeItems = {"Normal", "Special"};
inline constexpr std::array<const char*, 6> kModeMedianCodes = {"000a", "000b", "000c",
                                                                "800a", "800b", "800c"};

// What the mode select window needs of the program around it.
class ModeSelectHost {
public:
    virtual ~ModeSelectHost() = default;
    // The FRAM editor whose cells and Write carry the words.
    virtual FramEditor& modeFramEditor() = 0;
    virtual Pump& modePump() = 0;
    // modelString and the model's angle range.
    virtual std::string modeModel() const = 0;
    virtual int modeScanAngle() const = 0;
    // Sets framReadRequested: the block comes back through the FRAM reply handling.
    virtual void modeRequestFramRead() = 0;
    // The main window's "Area Read".
    virtual void modeAreaRead() = 0;
};

enum class ModeApplyResult {
    WriteFailed,  // Write did not confirm (it showed why): no "Area Read"
    AreaRead,     // written, re-read (or waited for it) and "Area Read" run
    ShuttingDown,
};

class ModeSelect {
public:
    void attach(ModeSelectHost* host) { m_host = host; }
    void setChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }

    // Radio groups: the selected item and whether the group is enabled.
    int range() const { return m_range; }
    int median() const { return m_median; }
    int medianMode() const { return m_medianMode; }
    bool rangeEnabled() const { return m_rangeEnabled; }
    bool medianEnabled() const { return m_medianEnabled; }
    bool medianModeEnabled() const { return m_medianModeEnabled; }
    // Selecting an item runs the group's click handling.
    void setRange(int index);
    void setMedian(int index);
    void setMedianMode(int index);

    // The hidden codes and the error code field.
    const std::string& edit1() const { return m_edit1; }
    const std::string& edit2() const { return m_edit2; }
    const std::string& edit3() const { return m_edit3; }

    // The summary panel.
    const std::array<std::string, 3>& labels() const { return m_labels; }
    const std::array<bool, 3>& labelsVisible() const { return m_labelsVisible; }
    bool summaryInFront() const { return m_summaryFront; }
    const std::string& button1Caption() const { return m_button1; }
    bool applyEnabled() const { return m_applyEnabled; }

    // Pages: the "Mode Select" tab's visibility and the active page (0 "Mode Select", 1 "Error Info").
    bool modeTabVisible() const { return m_modeTabVisible; }
    int activePage() const { return m_activePage; }

    // The menu entries (the window shows itself and comes to the front around these).
    void NModeSelectClick();
    void ErrorCheck1Click();
    // The 64 words of a read, as cell texts.
    void ApplyFramToModeSelect(const std::vector<std::string>& words);
    void FormShow();
    void RadioGroup1Click();
    void RadioGroup2Click();
    void RadioGroup3Click();
    void Button1Click();
    ModeApplyResult Button2Click();
    void Button3Click();
    FramWriteResult Button4Click();

private:
    void changed();

    ModeSelectHost* m_host = nullptr;
    std::function<void()> m_changed;
    int m_range = 0;
    int m_median = 0;
    int m_medianMode = 0;
    bool m_rangeEnabled = true;
    bool m_medianEnabled = true;
    bool m_medianModeEnabled = true;
    // The median groups follow the range only for the model whose modes these are.
    bool m_modelHasModes = true;
    std::string m_edit1 = kModeRange90Code;
    std::string m_edit2 = kModeMedianCodes[0];
    std::string m_edit3;
    std::array<std::string, 3> m_labels = {"Angle= ", "Median=", "Save Error="};
    std::array<bool, 3> m_labelsVisible = {false, false, false};
    bool m_summaryFront = false;
    std::string m_button1 = kModeNext;
    bool m_applyEnabled = false;
    bool m_modeTabVisible = true;
    int m_activePage = 0;
};

}  // namespace avz
