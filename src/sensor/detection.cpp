// The detection workflow.
#include "sensor/detection.h"

#include "link/exchange.h"
#include "sensor/sensor_catalogue.h"

namespace avz {

// Any other rate is shown as a plain number, so 9600 gives "9600".
std::string speedCaption(int baud) {
    switch (baud) {
        case 19200: return "19.2 Kbps";
        case 57600: return "57.6 Kbps";
        case 115200: return "115.2 Kbps";
        default: return std::to_string(baud);
    }
}

std::string connectionStatusText(const std::string& port, int baud) {
    // "COM3" at 115200 gives "    COM3 (115.2 Kbps)".
    return "    " + port + " (" + speedCaption(baud) + ")";
}

std::string detectedModelQuestion(const std::string& model, bool japanese) {
    if (japanese) return model + "センサを認識しました。" + "\n\nこのセンサで続けますか。";
    return model + " is detected.\n\n" + "Continue with this sensor?";
}

// The English text always comes first, and the Japanese text is added only when asked for.
std::string newSensorQuestion(const std::string& model, bool japanese) {
    std::string text = "New sensor " + model + " is detected.\n\n" + "Continue with this sensor?";
    if (japanese) text += "\n\n新しいセンサを認識しました。" + model + "\n\nこのセンサで続けますか。";
    return text;
}

// Existing names are kept; missing ones are added as "Area N", numbered from the current size plus
// one, and then the list is cut to the count. A list of 2 with areaCount 4 gains "Area 3" and
// "Area 4", areaCount 1 keeps only the first name, and a negative count gives an empty list.
std::vector<std::string> adjustAreaList(std::vector<std::string> list, int areaCount, bool japanese) {
    const std::size_t want = areaCount > 0 ? static_cast<std::size_t>(areaCount) : 0;
    while (list.size() < want) list.push_back((japanese ? "エリア " : "Area ") + std::to_string(list.size() + 1));
    list.resize(want);
    return list;
}

// Bit d-1 stands for dot d, so the lit window slides along the row: frame 5 lights dots 3..6,
// which gives the mask 0x3C.
unsigned litDots(int frame) {
    // Dots first..last lit, numbered from 1; frame 8 has none.
    static constexpr int kFirst[kDotFrames] = {1, 1, 1, 1, 2, 3, 4, 5, 0};
    static constexpr int kLast[kDotFrames] = {1, 2, 3, 4, 5, 6, 7, 8, 0};
    // Frames outside 0..kDotFrames-1 and the all-dark frame give 0.
    if (frame < 0 || frame >= kDotFrames || kFirst[frame] == 0) return 0;
    unsigned mask = 0;
    for (int d = kFirst[frame]; d <= kLast[frame]; ++d) mask |= 1u << (d - 1);
    return mask;
}

Detection::Detection(Link& link, Pump& pump, Dialogs& dialogs, LinkFlags& flags, SensorIdentity& identity,
                     DetectionHost& host)
    : m_link(link), m_pump(pump), m_dialogs(dialogs), m_flags(flags), m_identity(identity), m_host(host) {}

// Both buffers are purged first so that stale bytes cannot be taken for the answer to the version
// command.
Detection::Answer Detection::askVersion(int timeoutMs, int pollMs) {
    m_link.purgeInput();
    m_link.purgeOutput();
    m_link.write(m_commands.version);
    ReceiveOptions o;
    o.timeoutMs = timeoutMs;
    o.pollMs = pollMs;
    o.mode = ReplyAssembler::Mode::Detection;
    Answer a;
    receiveLoop(
        m_link, m_pump, o,
        [&a](std::string_view reply) {
            // The first complete reply is stored, and the lambda returns true to receiveLoop.
            a.replied = true;
            a.reply.assign(reply);
            return true;
        },
        [this](int) {
            // The error callback shows its message only while the develop view is visible and the
            // program is not closing.
            if (m_host.developVisible() && !m_pump.shuttingDown())
                m_dialogs.message(kBufferExceedText, kErrorCaption, Buttons::Ok, Icon::Error);
        });
    // A reply that completed as the program began closing is not acted on.
    if (m_pump.shuttingDown()) a.replied = false;
    return a;
}

// Every port is opened at the first detection speed and then tried at each speed in
// kDetectionSpeeds. The first speed that gets a reply and identifies a compatible model connects,
// and both loops then stop.
bool Detection::detectAllPorts() {
    // Once the program is closing no port is opened any more.
    if (m_pump.shuttingDown()) return false;
    // Kept so that a model change can be detected after identify overwrites the identity.
    const std::string modelBefore = m_identity.model.name;
    m_host.clearMultiChannelView();
    m_flags.pollReady = true;
    m_link.close();
    const std::vector<std::string> ports = m_host.enumeratePorts();
    // With no ports the connection status display is left as it was.
    if (ports.empty()) return false;
    m_host.setPortEntries(ports);
    for (std::size_t i = 0; i < ports.size() && !m_flags.connected && !m_pump.shuttingDown(); ++i) {
        m_link.close();
        if (!m_link.open(ports[i], kDetectionSpeeds[0].baud)) continue;
        for (const DetectionSpeed& speed : kDetectionSpeeds) {
            if (m_flags.connected || m_pump.shuttingDown()) break;
            if (!m_link.configure(speed.baud)) continue;
            const Answer a = askVersion(speed.timeoutMs, kDetectionPollMs);
            if (!a.replied) continue;
            identify(a.reply, m_identity, m_host, m_dialogs);
            // The port stays open and nothing more is shown: the caller decides what follows.
            if (m_identity.model.name == kIncompatibleModelName) return false;
            m_flags.connected = true;
            // Port entries are numbered from 1, so port index i is entry i+1.
            m_host.checkPortEntry(static_cast<int>(i) + 1);
            m_host.checkSpeedEntry(speed.baud);
            m_host.showConnectionPicture(ConnectionPicture::Connected);
            m_host.setStatusConnectionText(connectionStatusText(ports[i], speed.baud));
            m_host.hideDetectingPanel();
            m_host.stopTimer8();
            m_flags.pollingEnabled = true;
            m_flags.pollReady = true;
            m_host.createReaderThread();
        }
    }
    if (m_flags.connected) {
        // The identity already holds the new model. Coming from the default model the lists are
        // adjusted without asking; otherwise a No answer keeps the old area lists and step fields.
        if (m_identity.model.name != modelBefore && !m_pump.shuttingDown()) {
            if (modelBefore == kDefaultModelName ||
                m_dialogs.message(detectedModelQuestion(m_identity.model.name, m_host.japanese()), kWarningCaption,
                                  Buttons::YesNo, Icon::Warning) == avz::Answer::Yes)
                adjustModelLists();
        }
        return true;
    }
    // During shutdown the port is closed and no status is shown.
    if (m_pump.shuttingDown()) {
        m_link.close();
        return false;
    }
    // No port answered, so the window shows the disconnected state and the port is closed.
    m_host.checkDisconnect();
    m_host.showConnectionPicture(ConnectionPicture::Disconnected);
    m_host.setStatusConnectionText(kDisconnectedStatusText);
    m_host.selectFirstAreaAndShape();
    m_link.close();
    return false;
}

// Attempts repeat while the user answers Yes. A successful attempt breaks out before the panel is
// hidden, which leaves hiding it to the caller.
void Detection::retryLoop(bool disableMainWindow) {
    while (!m_pump.shuttingDown() && m_dialogs.message(kRetryText, kConnectionErrorCaption, Buttons::YesNo,
                                                       Icon::Error) == avz::Answer::Yes) {
        m_host.setDetectingPanelText(kDetectingRetryText);
        m_host.showDetectingPanel();
        if (disableMainWindow) m_host.setMainWindowEnabled(false);
        m_host.startTimer8();
        if (detectAllPorts()) break;
        m_host.hideDetectingPanel();
        m_host.stopTimer8();
    }
}

// Returns whether the first pass connected, not whether a retry did. Every path ends with the main
// window enabled, the panel hidden and timer 8 stopped.
bool Detection::detectAtStart() {
    const bool first = detectAllPorts();
    if (first) {
        m_host.setMainWindowEnabled(true);
        m_host.showConnectionPicture(ConnectionPicture::Connected);
        m_host.hideDetectingPanel();
        m_host.stopTimer8();
    } else {
        m_host.setMainWindowEnabled(true);
        m_host.stopTimer8();
        m_host.hideDetectingPanel();
        // true disables the main window during each retry attempt; the line after the loop enables
        // it again.
        retryLoop(true);
        if (!m_flags.connected && !m_pump.shuttingDown()) {
            m_dialogs.message(kSensorNotFoundText, kConnectionErrorCaption, Buttons::Ok, Icon::Error);
            // The thread ends at once while nothing is connected.
            m_host.createReaderThread();
        }
    }
    m_host.setMainWindowEnabled(true);
    m_host.hideDetectingPanel();
    m_host.stopTimer8();
    return first;
}

// Ignored while the main window is disabled. A nonzero lastPort reselects that port entry and is
// then reset to 0; if the link is already connected and lastPort is 0, nothing happens.
void Detection::reconnect(int& lastPort) {
    if (!m_host.mainWindowEnabled()) return;
    if (m_flags.connected || lastPort != 0) {
        if (lastPort != 0) {
            m_host.checkPortEntry(lastPort);
            m_host.startTimer8();
            m_host.showDetectingPanel();
            m_host.selectPort(lastPort);
            m_host.stopTimer8();
            m_host.hideDetectingPanel();
            lastPort = 0;
        }
        return;
    }
    // Full detection runs only when the link is not connected and no port is remembered, and its
    // retries leave the main window enabled.
    m_host.startTimer8();
    m_host.showDetectingPanel();
    if (!detectAllPorts()) {
        m_host.stopTimer8();
        m_host.hideDetectingPanel();
        retryLoop(false);
        if (!m_flags.connected && !m_pump.shuttingDown())
            m_dialogs.message(kSensorNotFoundText, kConnectionErrorCaption, Buttons::Ok, Icon::Error);
    }
    m_host.stopTimer8();
    m_host.hideDetectingPanel();
}

// entry is a port entry number, and an empty caption fails before any port is opened. Unlike
// detectAllPorts this uses the single-port timing, adjusts the model lists without asking and
// changes neither the port check nor the connection picture.
bool Detection::detectOnePort(int entry) {
    const std::string port = m_host.portEntryCaption(entry);
    m_host.clearMultiChannelView();
    m_host.disableFramWriteButton();
    m_link.close();
    if (m_pump.shuttingDown() || port.empty() || !m_link.open(port, kDetectionSpeeds[0].baud)) return false;
    for (const DetectionSpeed& speed : kDetectionSpeeds) {
        if (m_flags.connected || m_pump.shuttingDown()) break;
        if (!m_link.configure(speed.baud)) continue;
        const Answer a = askVersion(kSinglePortTimeoutMs, kSinglePortPollMs);
        if (!a.replied) continue;
        identify(a.reply, m_identity, m_host, m_dialogs);
        if (m_identity.model.name == kIncompatibleModelName) return false;
        m_flags.connected = true;
        m_host.checkSpeedEntry(speed.baud);
        m_host.setStatusConnectionText(connectionStatusText(port, speed.baud));
        // The reader thread is created only while "standard recommended" is unchecked.
        if (!m_host.standardRecommendedChecked()) {
            m_flags.pollingEnabled = true;
            m_flags.pollReady = true;
            m_host.createReaderThread();
        }
    }
    if (m_flags.connected) {
        adjustModelLists();
        m_host.selectFirstAreaAndShape();
        return true;
    }
    if (m_pump.shuttingDown()) {
        m_link.close();
        return false;
    }
    m_host.checkDisconnect();
    m_host.showConnectionPicture(ConnectionPicture::Disconnected);
    m_host.setStatusConnectionText(kDisconnectedStatusText);
    m_link.close();
    return false;
}

// Both area lists take the model's area count, and a count of 0 also hides the area controls.
void Detection::resizeAreaLists() {
    const bool jp = m_host.japanese();
    const int n = m_identity.model.areaCount;
    m_host.setAreaList(adjustAreaList(m_host.areaList(), n, jp));
    m_host.setNumericAreaList(adjustAreaList(m_host.numericAreaList(), n, jp));
    if (n == 0) m_host.setAreasHidden();
}

void Detection::adjustModelLists() {
    resizeAreaLists();
    m_host.selectFirstAreaAndShape();
    // The front step is worked out again from the model name and its step count and written into
    // the step fields.
    m_identity.model.frontStep = frontStepFor(m_identity.model.name, m_identity.model.stepCount);
    m_host.setStepFields(m_identity.model.frontStep);
}

void Detection::newSensorPrompt() {
    // Runs before the question, so a No answer still leaves the numeric input and the data record
    // window hidden.
    m_host.hideNumericInputAndDataRecord();
    const std::string& name = m_identity.model.name;
    if (m_dialogs.message(newSensorQuestion(name, m_host.japanese()), kWarningCaption, Buttons::YesNo,
                          Icon::Warning) != avz::Answer::Yes)
        return;
    m_host.focusViewPanelIfEnabled();
    resizeAreaLists();
    m_host.selectFirstAreaAndShape();
    const int front = frontStepFor(name, m_identity.model.stepCount);
    m_identity.model.frontStep = front;
    m_host.setStepFields(front);
    m_host.setWaveformStepIfVisible(front);
    // Models not named here leave the fifth input as it was.
    if (name == "KVR-W61" || name == "LDM-PT") m_host.setIoCheckFifthInputEnabled(false);
    else if (name == "KVR-38PT" || name == "KVR-38PTD-62" || name == "KVR-38PT-62")
        m_host.setIoCheckFifthInputEnabled(true);
    m_host.disableFramWriteButtonIfVisible();
}

}  // namespace avz
