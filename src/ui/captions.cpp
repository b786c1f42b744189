// Caption tables and list names of both languages.
#include "ui/captions.h"

namespace avz {

namespace {

// Each entry lists the control name, the caption the window starts with, then English and
// Japanese. Entries are matched by control name, so repeated captions such as the two "Area"
// entries do not clash. Where the first caption and the English one differ, choosing English
// changes what the window first showed: Lines1 starts as "Lines" and becomes "Line".
constexpr CaptionEntry kMain[] = {
    {"File1", "File", "File", "ファイル"},
    {"OpenDataFile1", "Open Data File", "Open Data File", "記録データを開く"},
    {"OpenAreaFile1", "Open Area File", "Open Area File", "検出エリアを開く"},
    {"SaveAreaFile1", "Save Area File as..", "Save Area File as..", "名前付けてエリアを保存"},
    {"Print1", "Print", "Print", "印刷"},
    {"Exit1", "Exit", "Exit", "終了"},
    {"View1", "View", "View", "表示"},
    {"RealtimeData1", "Realtime Data", "Realtime Data", "リアルタイムデータ"},
    {"PlayBackRecordedData1", "Play Back (Saved Data)", "Play Back (Saved Data)", "記録データの再生"},
    {"Frame2", "Show All Recorded Data", "Show All Recorded Data", "記録データの表示"},
    {"ToolBar2", "Tool Bar", "Tool Bar", "ツールバー"},
    {"StatusBar3", "Status Bar", "Status Bar", "ステータスバー"},
    {"Communication1", "Communication", "Communication", "通信"},
    {"Port1", "Port", "Port", "ポート"},
    {"COM101", "Disconnect", "Disconnect", "切断"},
    {"Speed1", "Speed", "Speed", "速度"},
    {"AreaRead1", "Area Read", "Area Read", "エリア読み込み"},
    {"AreaWrite1", "Area Write", "Area Write", "エリア書き込み"},
    {"SensorVersion", "Sensor Version", "Sensor Version", "センサバージョン"},
    {"IOCheck1", "I/0 Check", "I/O Check", "I/Oチェック"},
    {"ErrorCheck1", "Error Check", "Error Check", "エラーチェック"},
    {"Area1", "Area", "Area", "エリア"},
    {"NumericInput1", "Numeric Input", "Numeric Input", "数値入力"},
    {"Visible1", "Visible", "Visible", "表示"},
    {"Graphics1", "Graphics", "Graphics", "グラフィックス"},
    {"Grid1", "Grid", "Grid", "グリッド"},
    {"Straight1", "Straight", "Straight", "直線"},
    {"Circular1", "Circular", "Circular", "円形"},
    {"Both1", "Both", "Both", "直線と円形"},
    {"Color1", "Color", "Color", "表示色"},
    {"Plot1", "Plot", "Plot", "プロット"},
    {"Lines1", "Lines", "Line", "線"},
    {"Frame1", "Frame", "Frame", "フレーム"},
    {"Points1", "Points", "Point", "点"},
    {"Area2", "Area", "Area", "エリア"},
    {"Zoom1", "Zoom", "Zoom", "ズーム"},
    {"ZoomUp1", "Zoom Up", "Zoom Up", "拡大"},
    {"ZoomDown1", "Zoom Down", "Zoom Down", "縮小"},
    {"ResetView1", "Reset View", "Reset View", "リセット"},
    {"Rotate1", "Rotate", "Rotate", "回転"},
    {"Help1", "Help", "Help", "ヘルプ"},
    {"Update1", "Update", "Update", "アップデート"},
    {"StandardUpdate", "Standard (Recommended)", "Standard (Recommended)", "標準"},
    {"AdvancedUpdate", "Advanced", "Advanced", "アドバンス"},
    {"GraphicsVersion1", "Graphics Version", "Graphics Version", "グラフィックスバージョン"},
    {"AboutRangeSensor1", "Help", "About Verav Ivodez Oruruzizizi", "Verav Ivodez Oruruziziziについて"},
    {"Inspect2", "Inspect", "Inspect", "検査"},
    {"WaveForm1", "WaveForm", "Waveform", nullptr},
    {"StepData", "Step Data", "Step Data", nullptr},
    {"Develop1", "Develop", "Develop", "開発"},
    {"FRAMEditor1", "FRAM Editor", "FRAM Editor", nullptr},
    {"motfile1", "mot To kvr file", "mot To kvr file", nullptr},
    {"Hosei1", "Hosei", "Hosei", "補正"},
    {"Sensor1", "Sensor", "Sensor", "センサ"},
};

// One English sentence runs across labels 2 to 4, so those labels read correctly only together and
// in that order. Label 4's first caption ends with a space that its English text lacks.
constexpr CaptionEntry kIoLabels[] = {
    {"1", "For TEST ONLY ", "For TEST ONLY ", "  テスト用  "},
    {"2", "Area selected on this panel will reset", "Area selected on this panel will reset",
     "　このウインドウで選択されたエリアは"},
    {"3", "and sensor's IO will have priority", "and sensor's IO will have priority",
     "ウインドウを閉じる際リセットされます。"},
    {"4", "when this tool window is closed. ", "when this tool window is closed.",
     "（センサ側の入出力が優先されます。）"},
};

}  // namespace

// The span views a namespace-scope array that lives as long as the program, so callers may keep
// it.
std::span<const CaptionEntry> mainCaptionTable() {
    return kMain;
}
std::span<const CaptionEntry> ioCheckLabelTable() {
    return kIoLabels;
}

// There is no space before the number: areaName(7, false) gives "Area7". A list built with
// spacedAreaName holds "Area 7", so text in one form is not found among entries in the other.
std::string areaName(int number, bool japanese) {
    return (japanese ? std::string("エリア") : std::string("Area")) + std::to_string(number);
}

// The number is not checked, so -3 gives "Area -3".
std::string spacedAreaName(int number, bool japanese) {
    return (japanese ? std::string("エリア ") : std::string("Area ")) + std::to_string(number);
}

// An index outside 0..kShapeCount-1 gives an empty string rather than an error, so shapeName(3,
// false) is "".
std::string shapeName(int index, bool japanese) {
    static const char* const kEnglish[kShapeCount] = {"Straight", "Fan Shape", "Ratio"};
    static const char* const kJapanese[kShapeCount] = {"直線", "扇形", "割合"};
    if (index < 0 || index >= kShapeCount) return {};
    return japanese ? kJapanese[index] : kEnglish[index];
}

// With duplicate items the first match wins. A missing text also answers 0, so a caller cannot
// tell "not found" from "found first". An empty list still gives 0, which indexes nothing.
int indexOrFirst(const std::vector<std::string>& items, const std::string& text) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return static_cast<int>(i);
    return 0;
}

// For windowWidth 1000 the panels are 200, 200, 250, 150 and 200, and the first four sum to 800.
// The progress bar then starts at 202 and is 198 wide, the lamp is at 805 and the picture at 803.
// Each width is truncated, so for 999 the panels are 199, 199, 249, 149 and 199, and they can
// total less than the window.
StatusLayout statusLayout(int windowWidth) {
    static constexpr double kShares[5] = {0.2, 0.2, 0.25, 0.15, 0.2};
    StatusLayout l;
    int sum = 0;
    for (int i = 0; i < 5; ++i) {
        l.panelWidths[i] = static_cast<int>(windowWidth * kShares[i]);
        // Only panels 0 to 3 are summed, because the lamp and the picture are placed from the left
        // edge of the last panel.
        if (i < 4) sum += l.panelWidths[i];
    }
    // The progress bar sits 2 pixels inside panel 1 and is 2 pixels narrower than it.
    l.progressLeft = l.panelWidths[0] + 2;
    l.progressWidth = l.panelWidths[1] - 2;
    l.lampLeft = sum + 5;
    l.pictureLeft = sum + 3;
    return l;
}

}  // namespace avz
