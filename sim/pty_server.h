// PtyServer: serves a SimulatedSensor on a pseudo terminal in a thread of its own, reading the line speed the
// program set on the terminal, with optional pacing at that speed in both directions and replies split into
// small chunks.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "sim/sim_pacing.h"
#include "sim/simulated_sensor.h"

namespace avz::sim {

struct PtyOptions {
    bool pace = false;      // both ways at the terminal's speed, ten bits a character, never ahead
    bool split = false;     // replies in random chunks of 1..16 bytes, up to 3 ms apart
    std::string linkPath;   // a symbolic link to the terminal, made at start and removed at stop
    unsigned seed = 1;
    std::string logPath;    // every byte the program sends is appended here, as it arrives
    std::string replyLogPath;  // every reply the sensor sends is appended here, whole, before it goes out
};

class PtyServer {
public:
    PtyServer(SimulatedSensor& sensor, PtyOptions options);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    bool start(std::string* error);
    void stop();
    // The terminal the program opens (the link when one was asked for).
    const std::string& path() const { return m_path; }
    const std::string& terminalPath() const { return m_slavePath; }

    // Runs fn with the sensor locked, between two commands: for control commands from other threads.
    void withSensor(const std::function<void(SimulatedSensor&)>& fn);
    void setSilent(bool silent) { m_silent = silent; }
    // Hang up: the terminal goes away and the program's reads fail.
    void unplug();

private:
    struct Arriving {
        std::int64_t dueUs;  // wholly arrived at the sensor
        int baud;            // the terminal's speed when it was sent
        char c;
    };
    void run();
    int hostBaud() const;
    // Reads what the program wrote and times its arrival.
    void receiveFromHost(int master);
    // Hands the sensor every character that has arrived by nowUs and queues its replies.
    void answerArrived(std::int64_t nowUs);
    void queueReply(const std::string& reply, std::int64_t nowUs);
    // Writes every reply character that is due; false when the terminal would not take them all.
    bool sendDue(int master, std::int64_t nowUs);
    void clearLine();

    SimulatedSensor& m_sensor;
    PtyOptions m_options;
    std::mutex m_mutex;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_unplug{false};
    // Used by the serving thread alone.
    std::mt19937 m_splitRng;
    std::deque<Arriving> m_arriving;
    std::string m_sending;                // reply characters not yet written ...
    std::deque<std::int64_t> m_sendAtUs;  // ... and when each may go
    std::int64_t m_lastChunkUs = 0;       // when the last split chunk went
    std::int64_t m_lastWriteUs = 0;
    LineSchedule m_toSensor;
    LineSchedule m_toHost;
    std::atomic<int> m_master{-1};
    int m_slaveKeep = -1;  // held open so the terminal keeps its settings between the program's opens
    std::string m_slavePath;
    std::string m_path;
};

}  // namespace avz::sim
