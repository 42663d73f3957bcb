#pragma once
// A stand-in for the amplifier: keeps its own live parameter image, six stored
// presets and the system items, answers every request of the device protocol,
// records every frame with a time stamp, and injects faults into its answers.
// The transports that carry it (FakeTcpServer, FakeHidBackend) feed it request bytes
// per link session and write out what it answers.
//
// It shares nothing with the program's globals: tests compare its images with the
// program's. All members are thread-safe.

#include "link/DeviceFrame.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace dsptest {

constexpr std::size_t kFakeImageBytes = 5000;
using FakeImage = std::array<std::uint8_t, kFakeImageBytes>;

// A factory-fresh preset (0 live, 1..6 stored): the program's own start-up settings,
// unlocked, named by factoryPresetName.
FakeImage factoryImage(int preset = 0);
std::string factoryPresetName(int preset);

enum class Fault {
    Reject, // answer 'R' instead of acting on the request
    Silence, // no answer at all
    BadChecksum, // the answer with a wrong checksum byte
    SplitBytes, // the answer one byte per write (stream links)
    DuplicateReply, // the answer twice in one write
    HoldForNext, // no answer now; it goes out in front of the next answer, in one write
    GarbageBefore, // noise and false sync sequences in front of the answer
    CloseLink, // the link is closed instead of answering
    HostileLength, // the answer declares more data than any reply frame can hold
};

// Picks the requests a targeted fault is for.
using RequestMatch = std::function<bool(const dsplink::frame::FrameHeader&)>;

struct FrameRecord {
    std::chrono::steady_clock::time_point when;
    bool fromHost = true; // a request (true) or an answer (false)
    bool wellFormed = true;
    dsplink::frame::FrameHeader header;
    std::vector<std::uint8_t> payload;
    std::vector<std::uint8_t> bytes;
};

// What one request makes the device do on its link.
struct DeviceOutput {
    std::vector<std::vector<std::uint8_t>> writes; // each one write / send call
    bool closeLink = false;
};

class FakeDevice {
public:
    static constexpr const char* kDefaultVersion = "MQDX-FV1.00";

    FakeDevice();

    // ---- state ----
    void setVersion(const std::string& version);
    FakeImage liveImage() const;
    void setLiveImage(const FakeImage& image);
    // preset 1..6
    FakeImage storedImage(int preset) const;
    void setStoredImage(int preset, const FakeImage& image);
    // System items as their reads answer them (0 is the live name, in the image).
    std::vector<std::uint8_t> systemItem(int item) const;
    void setSystemItem(int item, std::vector<std::uint8_t> bytes);
    // Status values answered to the status request. Until this is called the status
    // follows the device's state: input source and source type (item 2) in values 0
    // and 1, the master volume (item 5) in values 8 and 9.
    void setStatus(std::vector<std::uint8_t> values);
    // Answers every data read with an empty reply (a device without firmware).
    void setFirmwareMissing(bool missing);
    // Acknowledges the firmware packets (system writes with a firmware code) as the
    // device's loader does; otherwise they are rejected as unknown items.
    void setFirmwareLoader(bool on);

    // ---- faults ----
    // The next `count` requests get `fault` (queued behind faults already waiting).
    void injectFault(Fault fault, int count = 1);
    // Every request from now on gets `fault` until clearFaults.
    void setPermanentFault(Fault fault);
    // The next `count` requests that `match` picks get `fault`; other requests are
    // answered as usual (or by the untargeted faults). Targeted faults come first.
    void injectFaultFor(Fault fault, RequestMatch match, int count = 1);
    // Targeted faults still waiting for their request.
    int targetedFaultsLeft() const;
    void clearFaults();
    // Extra wait before each answer.
    void setAnswerDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds answerDelay() const;

    // ---- protocol ----
    // Acts on one complete request frame (sync bytes included) and returns what goes
    // back on the link, faults applied. Records request and answers.
    DeviceOutput onRequest(std::span<const std::uint8_t> request);
    // The plain answer the device gives to a request, no faults, without recording;
    // empty for a malformed request.
    std::vector<std::uint8_t> answerFor(std::span<const std::uint8_t> request);

    // ---- records ----
    std::vector<FrameRecord> records() const;
    std::vector<FrameRecord> requests() const;
    std::size_t requestCount() const;
    void clearRecords();
    // Hands out the records and forgets them.
    std::vector<FrameRecord> takeRecords();
    // Waits until at least n requests have been recorded in all.
    bool waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;

private:
    std::vector<std::uint8_t> answerLocked(std::span<const std::uint8_t> request);
    std::vector<std::uint8_t> readReply(const dsplink::frame::FrameHeader& h);
    std::vector<std::uint8_t> writeReply(const dsplink::frame::FrameHeader& h, const std::vector<std::uint8_t>& p);
    std::uint8_t* imageFor(int preset);
    std::vector<std::uint8_t> liveStatus() const;
    void record(bool fromHost, std::span<const std::uint8_t> bytes);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    FakeImage m_live {};
    std::array<FakeImage, dsplink::frame::kStoredPresets> m_stored {};
    std::string m_version = kDefaultVersion;
    std::vector<std::uint8_t> m_status;
    bool m_statusSet = false;
    std::array<std::uint8_t, 8> m_sourceSet {};
    std::array<std::uint8_t, 8> m_systemData {};
    std::array<std::uint8_t, 16> m_speakerTypes {};
    std::uint8_t m_currentPreset = 0;
    std::array<std::uint8_t, dsplink::frame::kModeTableBytes> m_modeTable {};
    bool m_firmwareMissing = false;
    bool m_firmwareLoader = false;

    std::deque<Fault> m_faults;
    struct Targeted {
        Fault fault;
        RequestMatch match;
        int left;
    };
    std::deque<Targeted> m_targeted;
    bool m_permanent = false;
    Fault m_permanentFault = Fault::Silence;
    std::vector<std::uint8_t> m_held;
    std::chrono::milliseconds m_delay { 0 };

    std::vector<FrameRecord> m_records;
    std::size_t m_requestCount = 0;
};

} // namespace dsptest
