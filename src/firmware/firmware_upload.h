// "Standard (Recommended)": the firmware upload that writes an image into the sensor's flash block by block,
// erasing each sector before its first block and reading every block back.
#pragma once

#include <string>

#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"
#include "firmware/firmware_image.h"
#include "firmware/update_exchange.h"
#include "link/reader_gate.h"

namespace avz {

inline constexpr const char* kUpdateNotConnected = "SENSOR IS NOT CONNECTED";
inline constexpr const char* kUpdateNotConnectedCaption = "CONNECTION ERROR";
inline constexpr const char* kUpdateConfirm = "THIS WILL UPDATE THE SENSOR'S FIRMWARE!.\n\n";
inline constexpr const char* kUpdateConfirmJapanese = "ファームウェア更新しますか。\n\n";
inline constexpr const char* kUpdateDisconnected = "CANNOT UPDATE WHEN DISCONNECTED";
inline constexpr const char* kUpdatePreparing = "Preparing to Write. Please Wait.";
inline constexpr const char* kUpdateRestart = "RESTART SENSOR AND CLICK OK TO CONTINUE UPDATE.";
inline constexpr const char* kUpdateRestartJapanese = "\n\n電源再投入後OKを押して下さい。";
inline constexpr const char* kUpdateConfirmRestart =
    "CONFIRM RESTART. FAILURE TO RESTART WILL STOP SENSOR OPERATION.\n\nRESTART NOW IF NOT DONE.";
inline constexpr const char* kUpdateConfirmRestartJapanese =
    "\n\n電源再投入している場合はOKを押してください。\n\n電源再投入していない場合は再投入した後OKを押してくだ"
    "さい。"
    "\n\n注意：電源が再投入されないまま続けると正常動作しなくなります。";
inline constexpr const char* kUpdateTerminated = "UPDATE TERMINATED. RESTART SENSOR.";
inline constexpr const char* kUpdateTerminatedJapanese =
    "\n\nアップデート中断しました。電源再投入して下さい。";
inline constexpr const char* kUpdatePrepareError =
    "UPDATE ERROR::PREPERATION CMND.\n\nRestart Sensor and Try Again";
inline constexpr const char* kUpdateStartError = "UPDATE ERROR::START CMND\n\nRESTART SENSOR AND TRY AGAIN";
inline constexpr const char* kUpdateWriteError = "UPDATE ERROR::WRITE CMND\n\nRESTART SENSOR AND TRY AGAIN";
inline constexpr const char* kUpdateEndError = "UPDATE ERROR::END CMND\n\nRESTART SENSOR AND TRY AGAIN";
inline constexpr const char* kUpdateTryAgainJapanese = "\n\n電源再投入しやり直して下さい";
inline constexpr const char* kUpdateComplete = "UPDATE COMPLETE. ";
inline constexpr const char* kUpdateCompleteRestart = "RESTART SENSOR.";
inline constexpr const char* kUpdateCompleteJapanese = "\n\nアップデート完了しました。";
inline constexpr const char* kUpdateCompleteRestartJapanese = "再起動して下さい。";
inline constexpr const char* kUpdateConfirmRestat = "CONFIRM RESTAT AND CLICK OK";
inline constexpr const char* kUpdateConfirmRestatJapanese =
    "\n\n電源再投入している場合はOKを押してください。\n\n電源再投入していない場合は再投入した後OKを押してくだ"
    "さい。";
inline constexpr const char* kWritingAddress = "WRITING ADDRESS: 0x";

inline constexpr int kPreparationTurns = 30;
inline constexpr int kPreparationTurnMs = 100;
// A sector whose erase, write or read-back keeps failing is started again at most this often.
inline constexpr int kMaxSectorRestarts = 3;

// The warning that names the model twice before anything is done.
std::string modelWarningText(const std::string& model);
FileDialogSpec kvrOpenDialogSpec();

// What the upload needs of the main window, its menus and the options window besides the port.
class FirmwareUpdateHost : public UpdateLog {
public:
    // The "Disconnect" entry of the Port menu carries the check mark.
    virtual bool disconnectChecked() const = 0;
    // The check mark of "Standard (Recommended)", which the click toggled before the upload runs.
    virtual bool standardUpdateChecked() const = 0;
    virtual void setStandardUpdateChecked(bool checked) = 0;
    virtual bool japanese() const = 0;
    virtual std::string modelName() const = 0;
    virtual int updateDelayMs() const = 0;
    virtual UpdateOptionsState updateOptions() const = 0;
    // Selects "Standard (Recommended)" in the options window.
    virtual void selectStandardInOptions() = 0;

    // The baud of the checked speed entry; selectSpeed checks another and changes the link speed to it.
    virtual int checkedBaud() const = 0;
    virtual void selectSpeed(int baud) = 0;
    // The port whose entry is checked, remembered before the sensor is asked to restart.
    virtual std::string checkedPort() const = 0;
    // The port handle alone, closed for the restart and opened again at the checked speed afterwards.
    virtual void closePort() = 0;
    virtual void reopenPort(const std::string& port) = 0;
    // "Com Close" and "Reconnect".
    virtual void comClose() = 0;
    virtual void reconnect() = 0;
    virtual void clearConnected() = 0;
    // The upload stops with the reader parked: the next port selection resumes it.
    virtual void leaveReaderPaused() = 0;

    virtual void setProgressMax(int max) = 0;
    virtual void setProgress(int position) = 0;
    // Status bar panel 0.
    virtual void setStatusText(const std::string& text) = 0;
    virtual void showUpdatingPicture() = 0;
    // The hidden "KVR-38PT-5m" box of the main window.
    virtual void checkFiveMeterBox() = 0;
    // The main window and every tool window but the mode select window.
    virtual void setWindowsEnabled(bool enabled) = 0;
};

struct FirmwareUpdateContext {
    Port& port;
    Pump& pump;
    Dialogs& dialogs;
    ReaderGate& reader;
    ExchangeLock& lock;
    FirmwareUpdateHost& host;
};

enum class UpdateOutcome {
    Unchecked,  // the click took the check mark away: nothing to do
    Busy,       // another exchange holds the port
    NotConnected,
    Declined,  // the model warning answered No
    NoFile,
    BadImage,
    Cancelled,     // the confirmation answered Cancel
    Disconnected,  // the link went away before the upload began
    Terminated,    // the restart confirmation answered Cancel
    PrepareFailed,
    StartFailed,
    WriteFailed,  // a sector failed beyond its restarts
    EndFailed,
    Complete,
    ShuttingDown,  // the program closed during a wait: nothing more was done or shown
};

// StandardUpdateClick after the menu item toggled its check mark.
UpdateOutcome standardUpdate(FirmwareUpdateContext& ctx);

}  // namespace avz
