// In-process simulated serial line.
#include "sim/simulated_port.h"

#include <algorithm>

namespace avz::sim {

// The clock is read in milliseconds; nowUs multiplies it by 1000, so all line timing here is kept
// in microseconds.
SimulatedPort::SimulatedPort(ClockFn clock) : m_clock(std::move(clock)) {}

// A second attach under the same name replaces the earlier sensor, and a nullptr sensor is
// accepted: such a port opens but never answers.
void SimulatedPort::attach(const std::string& name, SimulatedSensor* sensor) { m_sensors[name] = sensor; }

void SimulatedPort::detach(const std::string& name) {
    // What reached the sensor before the cable came out was received.
    if (m_open && name == m_name) advance();
    // Once the open port's name is erased, lost() turns true, and write, available and read return
    // at once.
    m_sensors.erase(name);
    if (name == m_name) {
        // Bytes still in flight either way are dropped with the cable.
        m_outgoing.clear();
        m_incoming.clear();
    }
}

SimulatedSensor* SimulatedPort::sensor() const {
    const auto it = m_sensors.find(m_name);
    return it == m_sensors.end() ? nullptr : it->second;
}

bool SimulatedPort::lost() const { return m_open && m_sensors.find(m_name) == m_sensors.end(); }

bool SimulatedPort::open(const std::string& name, int baud) {
    // Closing first flushes the previous port, so nothing queued for one name can reach or come
    // from another.
    close();
    if (m_sensors.find(name) == m_sensors.end()) {
        m_error = name + ": No such file or directory";
        return false;
    }
    m_name = name;
    m_open = true;
    ++m_opens;
    // Cleared on every open, so written() holds only this session's bytes.
    m_written.clear();
    return configure(baud);
}

bool SimulatedPort::configure(int baud) {
    if (!m_open) {
        m_error = "port not open";
        return false;
    }
    // Bytes already due are handed over at the old speed before m_baud changes; each queued
    // Outgoing keeps the baud it was sent at.
    advance();
    m_baud = baud;
    return true;
}

void SimulatedPort::close() {
    if (m_open) advance();
    m_open = false;
    m_outgoing.clear();
    m_incoming.clear();
    m_toSensor.reset();
    m_toHost.reset();
    m_baud = 0;
}

void SimulatedPort::advance() {
    const std::int64_t now = nowUs();
    SimulatedSensor* s = sensor();
    while (!m_outgoing.empty() && m_outgoing.front().dueUs <= now) {
        // One command line at a time, so each reply starts when its own command has arrived.
        std::string bytes;
        const Outgoing first = m_outgoing.front();
        std::int64_t arrivedUs = first.dueUs;
        // A chunk ends at a line feed or where the speed changes, so the sensor sees each chunk at
        // a single speed.
        while (!m_outgoing.empty() && m_outgoing.front().dueUs <= now &&
               m_outgoing.front().baud == first.baud) {
            const Outgoing o = m_outgoing.front();
            m_outgoing.pop_front();
            bytes.push_back(o.c);
            arrivedUs = o.dueUs;
            if (o.c == '\n') break;
        }
        // With no sensor behind the name, the due bytes are still consumed but get no reply.
        if (s == nullptr) continue;
        // The sensor gets the arrival time of the chunk's last byte in milliseconds, and its reply
        // is queued from that moment.
        const std::string reply = s->receive(bytes, first.baud, arrivedUs / 1000);
        for (const char c : reply) m_incoming.push_back(Incoming{m_toHost.queue(arrivedUs, first.baud), c});
    }
}

void SimulatedPort::write(std::string_view bytes) {
    if (!m_open || lost()) return;
    // Advancing first hands over earlier commands before these bytes join the queue.
    advance();
    m_written.append(bytes);
    const std::int64_t now = nowUs();
    // Each character is stamped with the speed in force now, which the sensor compares with its
    // own.
    for (const char c : bytes) m_outgoing.push_back(Outgoing{m_toSensor.queue(now, m_baud), m_baud, c});
}

int SimulatedPort::available() {
    // -1 tells a closed or lost port apart from 0 characters due.
    if (!m_open || lost()) return -1;
    advance();
    const std::int64_t now = nowUs();
    int n = 0;
    for (const auto& b : m_incoming) {
        if (b.dueUs > now) break;
        ++n;
    }
    return n;
}

int SimulatedPort::read(char* buf, int n) {
    if (!m_open || lost()) return -1;
    advance();
    const std::int64_t now = nowUs();
    int got = 0;
    // Only characters whose due time has passed are handed out; with none, read returns 0.
    while (got < n && !m_incoming.empty() && m_incoming.front().dueUs <= now) {
        buf[got++] = m_incoming.front().c;
        m_incoming.pop_front();
    }
    return got;
}

void SimulatedPort::purgeInput() {
    // Only characters that have already arrived are dropped; those still on the line arrive later.
    if (!m_open) return;
    advance();
    const std::int64_t now = nowUs();
    while (!m_incoming.empty() && m_incoming.front().dueUs <= now) m_incoming.pop_front();
}

}  // namespace avz::sim
