#pragma once
// The program's half of the device conversation: the queue of outgoing packets
// (the head is the request on the wire) and the reply parser, which assembles the
// received bytes into reply frames, checks them and acts on them: an answer retires
// the head packet, a rejection sends it again, a data reply is stored into the live
// image, a stored preset image or the system byte blocks before the owner is told.
//
// Locking: the queue and the parser state are guarded by g_sendLock; every member
// takes it itself. GetCurCommand hands out the head packet: hold g_sendLock while
// you use it. Call the input members (OnHidData, OnNetData, OnSerialByte, FeedBytes,
// ParseBytes) WITHOUT holding g_sendLock: the parser delivers its messages after it
// has released the lock, and the speaker-type message is sent synchronously to a
// thread that may itself be waiting for the lock.
//
// An answer is matched to the head packet: a reply retires, rewinds or fills in for
// the head only when the head has gone out and the reply echoes the head's preset,
// block type, channel and item bytes. Anything else (a late answer to an earlier
// send, an answer while nothing waits) is traced and dropped.

#include "link/CSendData.h"
#include "link/DeviceFrame.h"
#include "platform/Messages.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

using CSendDataQueue = std::deque<std::unique_ptr<CSendData>>;

class CKTVCommand {
public:
    CKTVCommand();
    virtual ~CKTVCommand();
    CKTVCommand(const CKTVCommand&) = delete;
    CKTVCommand& operator=(const CKTVCommand&) = delete;

    // Receives the posted (and the one sent) messages; may be nullptr.
    void SetOwner(plat::MessageTarget* owner);
    // The transfer window's progress bar (kMsgProgressSetPos); may be nullptr.
    void SetProgressTarget(plat::MessageTarget* bar);
    // Called under g_sendLock for every reply that answers a head packet carrying a
    // firmware command code and a progress index; it must only post.
    using FirmwareStep = std::function<void(CSendData& head, std::uint8_t replyType)>;
    void SetFirmwareProgressStep(FirmwareStep step);

    // ---- queue ----
    // Appends the packet; the queue owns it from now on. nullptr is ignored.
    void AddCommand(std::unique_ptr<CSendData> packet);
    // The head packet or nullptr. Valid only while the caller holds g_sendLock.
    CSendData* GetCurCommand();
    int GetCommandCount() const;
    // How many packets have left the queue so far: with the head it names one
    // packet for good, where an address could be reused by the next one. Hold
    // g_sendLock while you compare it with another reading.
    std::uint64_t GetRetiredCount() const;
    // Deletes the head packet (an internal error with an empty queue: reported, nothing removed).
    void RemoveCurCommand();
    // Deletes every packet, then ResetReceive.
    void RemoveAllCommands();
    void RewindCurCommand();
    void MarkCurCommandResend();
    // Only for a long-command head: ok 0 removes it; both post kMsgLongCommandDone
    // (0, ok). Returns 1 for a long-command head, else 0.
    int OnCommandAnswered(int ok);

    // ---- input ----
    // Bytes 1..64 of an input report (byte 0, the report id, is skipped); the report
    // is cleared. count is the report size as read. Returns the parse result.
    int OnHidData(std::span<std::uint8_t> report, int count);
    // The first count bytes (at most 400) of a network receive buffer, which are
    // cleared there.
    int OnNetData(std::span<std::uint8_t> buffer, int count);
    int OnSerialByte(std::uint8_t byte);
    // Any number of received bytes.
    int FeedBytes(std::span<const std::uint8_t> bytes);
    // Parses the first count bytes of the input buffer. Returns 1 when a frame in
    // them answered the head packet (acknowledged or handled data reply, or a data
    // reply without data), else 0.
    int ParseBytes(int count);
    // Back to hunting for a sync sequence.
    void ResetReceive();

    // The device's status (answer to the poll that goes out whenever nothing else
    // waits, ~170 times a second) is told to the owner when it differs from the one
    // last told, after RetellStatus, and at least every kStatusRetell: the view
    // follows the device as closely as before without waking for every equal answer.
    static constexpr std::chrono::milliseconds kStatusRetell{100};
    // The owner could not take the last status (a guard, no link): tell the next.
    void RetellStatus() { m_retellStatus.store(true); }

    // Input buffer the transports fill before ParseBytes (400 bytes).
    std::span<std::uint8_t> InputBuffer() { return m_input; }

    // What the last checked frame said (for the firmware sequence and tests).
    struct LastFrame {
        int type = 0, preset = 0, blockType = 0, channel = 0, subId = 0, dataLength = 0;
    };
    LastFrame GetLastFrame() const;

    // Firmware progress state of the firmware sequence.
    int m_firmwareProgressActive = 0;
    int m_firmwareProgressCounter = 0;

private:
    struct Outgoing {
        plat::MessageTarget* target;
        bool send;
        unsigned msg;
        plat::WParam wParam;
        plat::LParam lParam;
    };

    int parseLocked(std::span<const std::uint8_t> bytes);
    int CheckFrame(std::size_t length);
    int OnDataReply(CSendData* head);
    bool OnMusicInputReply();
    bool OnOutputReply();
    bool OnSystemReply();
    bool OnDeviceStatusReply();
    void UpdateTransferProgress(CSendData* head);
    bool answersHead(const CSendData* head) const;
    void resetLocked();
    void removeHeadLocked();
    void post(unsigned msg, plat::WParam w, plat::LParam l);
    // Whether the status just stored in g_deviceStatus is news for the owner.
    bool statusIsNews(std::span<const std::uint8_t> values);
    void sendToOwner(unsigned msg, plat::WParam w, plat::LParam l);
    void deliver();

    plat::MessageTarget* m_owner = nullptr;
    plat::MessageTarget* m_progressBar = nullptr;
    FirmwareStep m_firmwareStep;

    CSendDataQueue m_queue;
    std::array<std::uint8_t, dsplink::frame::kReplyBufferSize> m_frame {};
    std::array<std::uint8_t, dsplink::frame::kReplyBufferSize> m_input {};
    int m_syncCount = 0;
    int m_inFrame = 0;
    std::size_t m_collected = 0;
    std::size_t m_expected = 0;
    LastFrame m_last;
    std::vector<Outgoing> m_outbox; // filled under the lock, delivered after it
    std::uint64_t m_retired = 0;
    // The status last told to the owner and when (guarded by g_sendLock).
    std::array<std::uint8_t, dsplink::frame::kStatusValues> m_toldStatus{};
    std::size_t m_toldCount = 0;
    std::chrono::steady_clock::time_point m_toldAt{};
    std::atomic<bool> m_retellStatus{true};
};
