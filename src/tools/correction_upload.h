// The correction data upload of the workbench: the finished tables read back from the computed workbook, the
// first fit that meets the accuracy limit, the correction image, and its blocks written into the sensor's
// flash and read back, with the exchange every step of it uses.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"
#include "core/spreadsheet.h"
#include "link/reader_gate.h"

namespace avz {

// ---- texts -----------------------------------------------------------------------------------------------
inline constexpr const char* kUploadLabelStart = "Reading Data";
inline constexpr const char* kUploadLabelEncoding = "Encoding";
inline constexpr const char* kUploadLabelNoPort = "hCom=NULL";
inline constexpr const char* kUploadTimeoutText = "TIMEOUT!";
inline constexpr const char* kUploadErrorCaption = "ERROR";
inline constexpr const char* kInvalidSensorNumberText = "Invalid Sensor Number!";
inline constexpr const char* kAccuracyText =
    "ACCURACY NOT SATISHFIED BY ALL FIT.\n\n全ての補正が精度を満たさない。";
inline constexpr const char* kAccuracyCaption = "ACCURACY";
inline constexpr const char* kUploadNotConnectedText = "SENSOR IS NOT CONNECTED";
inline constexpr const char* kUploadNotConnectedCaption = "CONNECTION ERROR";
inline constexpr const char* kPCommandError = "PCOMMAND ERROR\nRESTART AND TRY AGAIN";
inline constexpr const char* kStartCommandError = "StartCOMMAND ERROR\nRESTART AND TRY AGAIN";
inline constexpr const char* kEraseCommandError = "EraseCOMMAND ERROR\nRESTART AND TRY AGAIN";
inline constexpr const char* kWriteCommandError = "WriteCOMMAND ERROR\nRESTART AND TRY AGAIN";
inline constexpr const char* kCrossCheckError = "Read and CrossCheck ERROR\nRESTART AND TRY AGAIN";
inline constexpr const char* kEndCommandError = "EndCOMMAND ERROR\nRESTART AND TRY AGAIN";
inline constexpr const char* kRestartSensorText = "RESTART SENSOR";
inline constexpr const char* kConfirmRestartText = "CONFIRM RESTART";
inline constexpr const char* kRestartCaption = "RESTART";
// A table value a 16-bit word cannot carry stops the upload before anything is sent.
inline constexpr const char* kTableValueOutOfRange = "TABLE VALUE OUT OF RANGE";
// A step button pressed before any workbook was read has no image to write.
inline constexpr const char* kNoCorrectionImageText = "NO CORRECTION DATA.\nPRESS \"Upload \" FIRST.";

// "TABLE VALUE OUT OF RANGE (row R, column C)", counted as the spreadsheet counts.
std::string tableValueOutOfRangeText(int row, int column);

// ---- the workbook's layout
// ---------------------------------------------------------------------------------
struct CorrectionWorkbookLayout {
    static constexpr int kFits = 7;
    static constexpr int kResidualFirstRow = 212;
    static constexpr int kResidualLastRow = 228;
    static constexpr int kResidualLimit = 20;  // a residual must lie strictly within ±20
    static constexpr int kTableFirstRow = 250;
    static constexpr int kTableRows = 5760;
    static constexpr int kAgcRows = 1152;
    static constexpr int kAgcF0Column = 45;
    static constexpr int kAgcF1Column = 46;
    static constexpr int fitColumn(int k) { return 36 - 5 * k; }    // "Dist F1"; "Dist F0" is the one before
    static constexpr int finalColumn(int k) { return 67 - 3 * k; }  // "Final"
    static constexpr int degree(int k) { return 4 + 2 * k; }
};

// The first candidate whose 17 residuals all lie strictly within ±20, or none; a cell that cannot be read
// ends the search with its failure.
struct FitChoice {
    SheetStatus status;
    std::optional<int> candidate;
};
FitChoice findFit(Spreadsheet& sheet);

// ---- the correction image
// ----------------------------------------------------------------------------------
enum class CorrectionRegion { AgcF0, AgcF1, DistF0, DistF1, Final, SerialNo };
inline constexpr std::array<CorrectionRegion, 6> kRegionWriteOrder = {
    CorrectionRegion::AgcF0,  CorrectionRegion::AgcF1, CorrectionRegion::DistF0,
    CorrectionRegion::DistF1, CorrectionRegion::Final, CorrectionRegion::SerialNo};

struct RegionInfo {
    const char* name;          // "AGC F0" ...
    std::size_t firstSlot;     // where its characters start in the image
    int blocks;                // blocks of 384 characters sent
    const char* writeCaption;  // of "WriteCOMMAND ERROR ..."
    const char* readCaption;   // of "Read and CrossCheck ERROR ..."
};
const RegionInfo& regionInfo(CorrectionRegion region);
// The flash address of the region's first block for this model; blocks follow 0x100 apart.
std::uint32_t regionAddress(CorrectionRegion region, const std::string& model);

inline constexpr std::size_t kCorrectionBlockChars = 384;
inline constexpr int kCorrectionBlocks = 154;  // 9 × 2 + 45 × 3 + 1
inline constexpr std::size_t kSensorNumberWords = 384;

// The sensor number block: the letter's code, the serial's four digits and "0" + the lot's three digits as
// hexadecimal nibbles, then zeros.
std::array<std::uint16_t, kSensorNumberWords> sensorNumberWords(const std::string& letter,
                                                                const std::string& lot,
                                                                const std::string& serial);
// Edit1 one printable character, Edit2 three digits, Edit3 four digits.
bool validSensorNumber(const std::string& letter, const std::string& lot, const std::string& serial);

// The tables as read from the workbook.
struct CorrectionTables {
    std::vector<std::uint16_t> distF0, distF1, final, agcF0, agcF1;
};

class CorrectionImage {
public:
    static constexpr std::size_t kSlots = 64552;

    // Every slot "0".
    CorrectionImage();
    // Words of a region, three characters each from its first slot.
    void encode(CorrectionRegion region, const std::vector<std::uint16_t>& words);
    const std::string& text() const { return m_slots; }
    // The 384 characters of block b of a region.
    std::string_view block(CorrectionRegion region, int b) const;

private:
    std::string m_slots;
};

// ---- the exchange -----------------------------------------------------------------------------------------
inline constexpr int kCorrectionReplyTimeoutMs = 3000;
inline constexpr int kCorrectionSlowWaitMs = 300;  // after "$P", "$CS" and "$CE"
inline constexpr int kCorrectionSlowExtraMs = 10;  // ... for the models that answer later
inline constexpr int kCorrectionPrepareTurnMs = 100;
inline constexpr int kCorrectionTurnMs = 10;
inline constexpr int kCorrectionLongReadBytes = 5000;

struct CorrectionExchangeContext {
    Port& port;
    Pump& pump;
    Dialogs& dialogs;
    std::string model;
    // Label6, shown "hCom=NULL" when the port is not open.
    std::function<void(const std::string&)> statusLabel;
};

// The echo a reply must hold: the command's first four characters, or its first when it is shorter than five.
std::string correctionEcho(std::string_view command);
// The judgement of an accepted reply: 0 success, 1 failure, and for "$P" its status 0, 1 or 3. dataMismatch
// when a read-back's data differ from reference (or the reply is too short to hold them).
struct CorrectionVerdict {
    int result = 1;
    bool dataMismatch = false;
};
CorrectionVerdict evaluateCorrectionReply(std::string_view command, int n, std::string_view reply,
                                          std::string_view reference);
// Sends command and judges its reply; reference is the block's 384 data characters of a read command. A
// time-out shows "TIMEOUT!", a read-back that differs "DATA MISMATCH::DATA VERIFICATION" (both plain boxes).
int CorrectionExchange(CorrectionExchangeContext& ctx, const std::string& command, int n,
                       const std::string& reference = {});

// ---- the upload -----------------------------------------------------------------------------------------
// What the upload needs of the program: the link, its speed and its restart.
class CorrectionUploadLink {
public:
    virtual ~CorrectionUploadLink() = default;
    virtual Port& port() = 0;
    virtual ReaderGate& reader() = 0;
    virtual ExchangeLock& lock() = 0;
    virtual std::string modelName() const = 0;
    // The "Disconnect" entry of the Port menu carries the check mark.
    virtual bool disconnectChecked() const = 0;
    // The baud of the checked speed entry; selectSpeed checks another and changes the link speed to it.
    virtual int checkedBaud() const = 0;
    virtual void selectSpeed(int baud) = 0;
    // "Com Close" and "Reconnect".
    virtual void comClose() = 0;
    virtual void reconnect() = 0;
    // pollingEnabled set.
    virtual void enablePolling() = 0;
    // The upload stops with the reader parked: "Reconnect" (the next port selection) resumes it.
    virtual void leaveReaderPaused() = 0;
};

// What the upload needs of the workbench window.
class CorrectionUploadWindow {
public:
    virtual ~CorrectionUploadWindow() = default;
    // Label6, ProgressBar1, "Deg." and "Upload ".
    virtual void setStatusLabel(const std::string& text) = 0;
    virtual void setProgressMax(int max) = 0;
    virtual void setProgress(int position) = 0;
    virtual void setDegree(int degree) = 0;
    virtual void setUploadEnabled(bool enabled) = 0;
    virtual void bringToFront() = 0;
    virtual void focusGrid() = 0;
    // The abort request that closing the workbench raises.
    virtual bool abortRequested() const = 0;
    virtual void clearAbortRequest() = 0;
    // "SENSOR NUM": Edit1, Edit2, Edit3.
    virtual std::string sensorLetter() const = 0;
    virtual std::string sensorLot() const = 0;
    virtual std::string sensorSerial() const = 0;
};

enum class CorrectionUploadOutcome {
    NotAvailable,  // a model without correction tables: nothing done
    InvalidSensorNumber,
    NoFile,
    AutomationFailed,
    Aborted,
    NoFit,
    OutOfRange,
    NoImage,
    Busy,  // another exchange holds the port
    NotConnected,
    PrepareFailed,
    StartFailed,
    EraseFailed,
    WriteFailed,
    ReadFailed,
    EndFailed,
    Complete,
    ShuttingDown,
};

// The models whose correction tables this upload writes.
bool correctionUploadAvailable(const std::string& model);

class CorrectionUpload {
public:
    static constexpr int kUpdateBaud = 19200;
    static constexpr int kRestartWaitMs = 100;

    CorrectionUpload(Pump& pump, Dialogs& dialogs, CorrectionUploadLink& link,
                     CorrectionUploadWindow& window);

    // "Upload ": the workbook read, the image encoded, then step 1 and the rest of the chain.
    CorrectionUploadOutcome Button2Click(Spreadsheet& sheet);
    // The step buttons "1" .. "4": each runs its step and the rest of the chain.
    CorrectionUploadOutcome Button8Click();
    CorrectionUploadOutcome Button9Click();
    CorrectionUploadOutcome Button10Click();
    CorrectionUploadOutcome Button11Click();

    bool encoded() const { return m_encoded; }
    const CorrectionImage& image() const { return m_image; }
    std::optional<int> degree() const { return m_degree; }
    // Blocks written and read back by the last step 3.
    int blocksWritten() const { return m_blocksWritten; }
    // What ended the last chain.
    CorrectionUploadOutcome lastOutcome() const { return m_last; }

private:
    class Running;
    enum class Step { Prepare, Write, End };
    CorrectionUploadOutcome readWorkbook(Spreadsheet& sheet, CorrectionTables& tables);
    CorrectionUploadOutcome runFrom(Step step);
    CorrectionUploadOutcome prepare(ReaderPause& pause);
    CorrectionUploadOutcome write();
    CorrectionUploadOutcome end(ReaderPause& pause);
    // "RESTART SENSOR" and "CONFIRM RESTART"; false when the program began closing.
    bool restartPrompts();
    CorrectionUploadOutcome fail(const char* text, const char* caption, CorrectionUploadOutcome outcome);
    int exchange(const std::string& command, int n, const std::string& reference = {});
    bool closing() const { return m_pump.shuttingDown(); }

    Pump& m_pump;
    Dialogs& m_dialogs;
    CorrectionUploadLink& m_link;
    CorrectionUploadWindow& m_window;
    CorrectionImage m_image;
    bool m_encoded = false;
    std::optional<int> m_degree;
    int m_blocksWritten = 0;
    CorrectionUploadOutcome m_last = CorrectionUploadOutcome::NoImage;
    // A click let through by the upload's own waits must not start a second one inside it.
    bool m_running = false;
    SheetStatus m_sheetFailure;
    std::string m_outOfRange;
};

}  // namespace avz
