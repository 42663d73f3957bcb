// The reply parser against a device that answers what it was asked, and against
// one that does not: several packets wait in the queue, in the queue's modes, and
// the replies are built with correct checksums, echoing the fields of a queued
// request, so the fuzzer spends its time on what the parser does with them rather
// than on finding checksums.
//
// Input:
//   byte 0   transport (bits 0-1: stream, network buffer, HID reports, serial
//            bytes) and modes: bit 2 the handshake is awaited, bit 3 the data are
//            locked, bit 4 an unlock is pending, bit 5 a firmware progress step
//            listens
//   byte 1   piece size of the stream
//   byte 2   how many packets wait (1..6), then 5 bytes each: kind, three
//            arguments (see requestForFuzz), flags: bit 0 a progress index, bit 1
//            last of a write batch, bit 2 last of a read batch, bit 3 a long
//            command, bit 4 a firmware packet instead (code by the first argument)
//   then     steps, each one op byte:
//            op & 3 == 0  the device's own answer to queued packet (op >> 4),
//                         its reply type replaced by (op >> 2) & 3 (0 keep, Q, R,
//                         S), its data XORed with the next (next byte) bytes
//            op & 3 == 1  a reply of five chosen fields (type, preset, block,
//                         channel, sub id) and (next byte) data bytes
//            op & 3 == 2  (next byte) raw bytes
//            op & 3 == 3  the next reply arrives before the head has gone out
//            Before any other reply the head has gone out, as the worker writes
//            it before it reads.
// Checks:
//   the queue never grows from replies;
//   while the handshake is awaited, no data reply changes the images or the
//   system bytes;
//   a firmware step hears only of the head, a firmware packet with a progress
//   index, and a reply type the device sends;
//   the transfer ends only with a packet that ends a batch, a long command is
//   done only when one waited;
//   the current preset is a preset, speaker positions are positions, and the data
//   set loaded from what arrived keeps every limit once the receipt's fix-up ran.

#include "fuzz/FuzzSupport.h"

#include "link/CKTVCommand.h"
#include "link/DeviceFrame.h"
#include "link/FirmwarePacketizer.h"
#include "link/FrameBuilders.h"
#include "link/ReplyMessages.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "platform/RecordingTarget.h"
#include "tests/support/FakeDevice.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace fuzzsupport;
namespace fr = dsplink::frame;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHidReportBytes = 65;
constexpr std::size_t kNetBufferBytes = 400;
constexpr int kMaxPackets = 6;
constexpr int kMaxSteps = 48;

constexpr std::array<std::uint8_t, 8> kFirmwareCodes = { dsplink::kFwProbe, dsplink::kFwApply, dsplink::kFwMcuStart,
    dsplink::kFwMcuData, dsplink::kFwEnd, dsplink::kFwDspRequestInfo, dsplink::kFwDspData, dsplink::kFwDspEndInfo };
constexpr std::array<std::uint8_t, 4> kReplyTypes = { 0, fr::kReplyAck, fr::kReplyReject, fr::kReplyData };

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : m_data(data, size)
    {
    }
    bool empty() const { return m_at >= m_data.size(); }
    std::uint8_t byte() { return empty() ? 0 : m_data[m_at++]; }
    Bytes bytes(std::size_t n)
    {
        const std::size_t take = std::min(n, m_data.size() - std::min(m_at, m_data.size()));
        Bytes b(m_data.begin() + static_cast<std::ptrdiff_t>(m_at),
            m_data.begin() + static_cast<std::ptrdiff_t>(m_at + take));
        m_at += take;
        return b;
    }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_at = 0;
};

// A reply frame on the wire (sync bytes first) gets its checksum from its bytes.
void fixChecksum(Bytes& wire)
{
    if (wire.size() < fr::kSyncBytesNeeded + fr::kReplyOverhead)
        return;
    const std::span<const std::uint8_t> r(wire.data() + fr::kSyncBytesNeeded, wire.size() - fr::kSyncBytesNeeded);
    wire[wire.size() - 2] = fr::frameChecksum(r, 1, r.size() - 3);
}

struct Queued {
    Bytes frame;
    bool endsBatch = false;
    bool longCommand = false;
};

std::unique_ptr<CSendData> packetFor(Input& in, int index, Queued& q)
{
    const std::uint8_t kind = in.byte(), a = in.byte(), b = in.byte(), c = in.byte(), flags = in.byte();
    std::unique_ptr<CSendData> p;
    if (flags & 0x10) {
        std::array<std::uint8_t, dsplink::kFwDataPayload> payload {};
        payload.fill(b);
        p = dsplink::BuildFirmwarePacket(kFirmwareCodes[a % kFirmwareCodes.size()], payload, index + 1);
    } else {
        p = requestForFuzz(kind, a, b, c);
        if (!p)
            return p;
        if (flags & 0x01)
            p->SetProgressIndex(index + 1);
    }
    if (flags & 0x02)
        p->SetLastOfWriteBatch(1);
    if (flags & 0x04)
        p->SetLastOfReadBatch(1);
    if (flags & 0x08)
        p->SetLongCommand(1);
    q.endsBatch = (flags & 0x06) != 0;
    q.longCommand = (flags & 0x08) != 0;
    const auto f = p->GetFrame();
    q.frame.assign(f.begin(), f.end());
    return p;
}

void feed(CKTVCommand& command, int transport, std::size_t piece, std::span<const std::uint8_t> bytes)
{
    switch (transport) {
    case 0:
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            command.FeedBytes(bytes.subspan(at, std::min(piece, bytes.size() - at)));
        break;
    case 1:
        for (std::size_t at = 0; at < bytes.size(); at += kNetBufferBytes) {
            std::vector<std::uint8_t> buffer(kNetBufferBytes, 0);
            const std::size_t n = std::min(kNetBufferBytes, bytes.size() - at);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, buffer.begin());
            command.OnNetData(buffer, static_cast<int>(n));
            for (std::uint8_t b : buffer)
                check(b == 0, "the network buffer was not cleared");
        }
        break;
    case 2:
        for (std::size_t at = 0; at < bytes.size(); at += kHidReportBytes - 1) {
            std::array<std::uint8_t, kHidReportBytes> report {};
            const std::size_t n = std::min(kHidReportBytes - 1, bytes.size() - at);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, report.begin() + 1);
            command.OnHidData(report, static_cast<int>(kHidReportBytes));
        }
        break;
    default:
        for (std::uint8_t b : bytes)
            command.OnSerialByte(b);
        break;
    }
}

Bytes replyFor(Input& in, std::uint8_t op, const std::vector<Queued>& queued, dsptest::FakeDevice& device)
{
    switch (op & 3) {
    case 0: {
        const Queued& q = queued[(op >> 4) % queued.size()];
        Bytes wire = device.answerFor(q.frame);
        if (wire.size() < fr::kSyncBytesNeeded + fr::kReplyOverhead)
            return wire;
        if (const std::uint8_t type = kReplyTypes[(op >> 2) & 3])
            wire[fr::kSyncBytesNeeded + fr::kRType] = type;
        const Bytes mask = in.bytes(in.byte());
        const std::size_t dataAt = fr::kSyncBytesNeeded + fr::kRData;
        const std::size_t dataEnd = wire.size() - 2;
        for (std::size_t i = 0; i < mask.size() && dataAt + i < dataEnd; ++i)
            wire[dataAt + i] ^= mask[i];
        fixChecksum(wire);
        return wire;
    }
    case 1: {
        const std::uint8_t type = in.byte(), preset = in.byte(), block = in.byte(), channel = in.byte(),
                           sub = in.byte();
        const Bytes data = in.bytes(in.byte());
        return fr::makeReply(type, preset, block, channel, sub, data);
    }
    default:
        return in.bytes(in.byte());
    }
}

struct StepLog {
    CKTVCommand* command = nullptr;
    int calls = 0;
};
StepLog g_stepLog;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static plat::RecordingTarget owner;
    static CKTVCommand* command = [] {
        auto* c = new CKTVCommand; // lives as long as the process
        c->SetOwner(&owner);
        return c;
    }();
    static dsptest::FakeDevice* device = new dsptest::FakeDevice;
    if (size < 3)
        return 0;
    resetModel();
    owner.clear();
    command->RemoveAllCommands();
    Input in(data, size);

    const std::uint8_t modes = in.byte();
    const int transport = modes & 3;
    const std::size_t piece = std::max<std::size_t>(1, in.byte());
    {
        std::lock_guard lock(g_sendLock);
        g_handshakeMode = (modes & 0x04) ? 1 : 0;
        g_presetLocked = (modes & 0x08) ? 1 : 0;
        g_unlockPending = (modes & 0x10) ? 1 : 0;
        if (g_presetLocked)
            g_presetPassword = "abc123";
    }
    g_stepLog = { command, 0 };
    if (modes & 0x20) {
        command->SetFirmwareProgressStep([](CSendData& head, std::uint8_t replyType) {
            ++g_stepLog.calls;
            check(&head == g_stepLog.command->GetCurCommand(), "a firmware step for a packet that is not the head");
            check(head.GetCommand() != 0 && head.GetProgressIndex() != 0, "a firmware step for no firmware packet");
            check(replyType == fr::kReplyAck || replyType == fr::kReplyReject || replyType == fr::kReplyData,
                "a firmware step for no reply type");
        });
    } else {
        command->SetFirmwareProgressStep(nullptr);
    }

    const int count = 1 + in.byte() % kMaxPackets;
    std::vector<Queued> queued;
    for (int i = 0; i < count; ++i) {
        Queued q;
        std::unique_ptr<CSendData> p = packetFor(in, i, q);
        if (!p)
            continue;
        command->AddCommand(std::move(p));
        queued.push_back(std::move(q));
    }
    if (queued.empty())
        return 0;
    const bool batchEnds = std::any_of(queued.begin(), queued.end(), [](const Queued& q) { return q.endsBatch; });
    const bool longWaits = std::any_of(queued.begin(), queued.end(), [](const Queued& q) { return q.longCommand; });
    const Snapshot before = Snapshot::take();

    bool holdSend = false;
    for (int step = 0; step < kMaxSteps && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        if ((op & 3) == 3) {
            holdSend = true;
            continue;
        }
        {
            std::lock_guard lock(g_sendLock);
            if (CSendData* head = command->GetCurCommand()) {
                if (holdSend)
                    head->ClearSentMark();
                else
                    head->MarkSent();
            }
        }
        holdSend = false;
        const Bytes reply = replyFor(in, op, queued, *device);
        feed(*command, transport, piece, reply);

        check(command->GetCommandCount() <= static_cast<int>(queued.size()), "the queue grew from replies");
        if (g_handshakeMode)
            check(Snapshot::take() == before, "a data reply was taken while the handshake was awaited");
    }
    command->SetFirmwareProgressStep(nullptr);

    if (!batchEnds)
        check(owner.count(dsplink::kMsgTransferDone) == 0, "a transfer ended without a packet that ends a batch");
    if (!longWaits)
        check(owner.count(dsplink::kMsgLongCommandDone) == 0, "a long command was done while none waited");
    check(g_currentPreset <= fr::kStoredPresets, "current preset is no stored preset");
    checkSpeakerCodes();
    // Whatever the image holds now, the data set takes only values in range once
    // the receipt has run its fix-up, as the view does.
    CKWM471Doc& doc = document();
    FixHighUnitFilters();
    doc.GetData().LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindLive);
    checkDataSetLimits(doc.GetData());
    return 0;
}
