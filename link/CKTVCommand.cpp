/*
 * Holds the packets waiting for the device and matches incoming replies to the one at the front of
 * the queue. Bytes from each transport are copied into m_input, assembled by parseLocked, verified
 * by CheckFrame and, for data replies, stored by a handler for the block type. A reply that is
 * accepted for the front packet normally retires it, which lets the next one move up. Queue, frame
 * state and outgoing messages are all guarded by g_sendLock; messages collect in m_outbox and
 * leave through deliver once the entry point has left its lock scope.
 */
#include "link/CKTVCommand.h"

#include "link/ImageBytes.h"
#include "link/ReplyMessages.h"
#include "model/ValueLimits.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstring>
#include <mutex>

using namespace dsplink;
namespace fr = dsplink::frame;

namespace {

// Both bounds are inclusive; a preset name byte outside them is stored as 0.
constexpr std::uint8_t kNameLowestChar = 32;
constexpr std::uint8_t kNameHighestChar = 127;

} // namespace

CKTVCommand::CKTVCommand() = default;

CKTVCommand::~CKTVCommand()
{
    std::lock_guard lock(g_sendLock);
    m_queue.clear();
}

// A null owner is allowed: post and sendToOwner then discard their messages.
void CKTVCommand::SetOwner(plat::MessageTarget* owner)
{
    std::lock_guard lock(g_sendLock);
    m_owner = owner;
}

void CKTVCommand::SetProgressTarget(plat::MessageTarget* bar)
{
    std::lock_guard lock(g_sendLock);
    m_progressBar = bar;
}

void CKTVCommand::SetFirmwareProgressStep(FirmwareStep step)
{
    std::lock_guard lock(g_sendLock);
    m_firmwareStep = std::move(step);
}

// ---------------------------------------------------------------- queue

void CKTVCommand::AddCommand(std::unique_ptr<CSendData> packet)
{
    // Refusing null here is what lets the other methods use the front packet without testing the
    // pointer.
    if (!packet) {
        plat::trace("AddCommand: no packet");
        return;
    }
    std::lock_guard lock(g_sendLock);
    m_queue.push_back(std::move(packet));
}

// The queue keeps ownership. The pointer is good only until the packet is retired, which another
// thread may do once the lock is free, so a caller needs to hold g_sendLock itself for as long as
// it uses the packet.
CSendData* CKTVCommand::GetCurCommand()
{
    std::lock_guard lock(g_sendLock);
    return m_queue.empty() ? nullptr : m_queue.front().get();
}

int CKTVCommand::GetCommandCount() const
{
    std::lock_guard lock(g_sendLock);
    return static_cast<int>(m_queue.size());
}

// Counts every packet that has left the queue, whether singly or through RemoveAllCommands.
std::uint64_t CKTVCommand::GetRetiredCount() const
{
    std::lock_guard lock(g_sendLock);
    return m_retired;
}

// The caller holds g_sendLock. Popping destroys the packet, so anything needed from it has to be
// read before this call.
void CKTVCommand::removeHeadLocked()
{
    DSP_ASSERT(!m_queue.empty());
    if (m_queue.empty())
        return;
    m_queue.pop_front();
    ++m_retired;
    ResetTransferFlags();
}

void CKTVCommand::RemoveCurCommand()
{
    std::lock_guard lock(g_sendLock);
    removeHeadLocked();
}

void CKTVCommand::RemoveAllCommands()
{
    std::lock_guard lock(g_sendLock);
    // Added before the clear, which would bring the size to 0.
    m_retired += m_queue.size();
    m_queue.clear();
    // Drops a half-collected frame too, so that its bytes are not joined to the first ones of a
    // new link.
    resetLocked();
    m_retellStatus.store(true); // a new link tells its first status
}

void CKTVCommand::RewindCurCommand()
{
    std::lock_guard lock(g_sendLock);
    if (!m_queue.empty())
        m_queue.front()->ResetCursor();
}

void CKTVCommand::MarkCurCommandResend()
{
    std::lock_guard lock(g_sendLock);
    if (!m_queue.empty())
        m_queue.front()->SetResend(1);
}

// Returns 1 only when the front packet is a long command, and posts its outcome. A failed one is
// retired here; after success it stays at the front of the queue.
int CKTVCommand::OnCommandAnswered(int ok)
{
    int result = 0;
    {
        std::lock_guard lock(g_sendLock);
        if (!m_queue.empty() && m_queue.front()->IsLongCommand()) {
            if (!ok)
                removeHeadLocked();
            post(kMsgLongCommandDone, 0, ok ? 1 : 0);
            result = 1;
        }
    }
    deliver();
    return result;
}

// ---------------------------------------------------------------- input

void CKTVCommand::ResetReceive()
{
    std::lock_guard lock(g_sendLock);
    resetLocked();
}

// An m_expected of 0 means that the length of the current frame is not known yet. The caller holds
// g_sendLock.
void CKTVCommand::resetLocked()
{
    m_collected = 0;
    m_expected = 0;
    m_inFrame = 0;
    m_syncCount = 0;
    std::fill(m_frame.begin(), m_frame.end(), std::uint8_t { 0 });
}

// The first byte of a report is skipped and not parsed: a count of 10 on a report at least that
// long hands over bytes 1 to 9. Empty input returns 1 here, while OnNetData returns 0.
int CKTVCommand::OnHidData(std::span<std::uint8_t> report, int count)
{
    if (count <= 0 || report.empty())
        return 1;
    const std::size_t n = std::min({ static_cast<std::size_t>(count), report.size(), fr::kHidReportBytes });
    int result = 0;
    {
        std::lock_guard lock(g_sendLock);
        const std::size_t pieces = n > 0 ? n - 1 : 0;
        std::copy_n(report.begin() + 1, pieces, m_input.begin());
        // The whole report is wiped, not just the bytes used, so stale bytes cannot be taken for
        // part of a later, shorter report.
        std::fill(report.begin(), report.end(), std::uint8_t { 0 });
        result = parseLocked(std::span<const std::uint8_t>(m_input.data(), pieces));
    }
    deliver();
    return result;
}

int CKTVCommand::OnNetData(std::span<std::uint8_t> buffer, int count)
{
    if (count <= 0)
        return 0;
    // Whatever exceeds m_input is neither parsed nor wiped; FeedBytes is the entry that splits
    // long input.
    const std::size_t n = std::min({ static_cast<std::size_t>(count), buffer.size(), m_input.size() });
    int result = 0;
    {
        std::lock_guard lock(g_sendLock);
        std::copy_n(buffer.begin(), n, m_input.begin());
        std::fill_n(buffer.begin(), n, std::uint8_t { 0 });
        result = parseLocked(std::span<const std::uint8_t>(m_input.data(), n));
    }
    deliver();
    return result;
}

int CKTVCommand::OnSerialByte(std::uint8_t byte)
{
    const std::uint8_t one[1] = { byte };
    return FeedBytes(one);
}

// Splits input of any length into pieces that fit m_input. The lock is held across all the pieces,
// so bytes from another source cannot get in between, and the result is 1 when at least one piece
// answered a request.
int CKTVCommand::FeedBytes(std::span<const std::uint8_t> bytes)
{
    int result = 0;
    {
        std::lock_guard lock(g_sendLock);
        while (!bytes.empty()) {
            const std::size_t n = std::min(bytes.size(), m_input.size());
            std::copy_n(bytes.begin(), n, m_input.begin());
            if (parseLocked(std::span<const std::uint8_t>(m_input.data(), n)))
                result = 1;
            bytes = bytes.subspan(n);
        }
    }
    deliver();
    return result;
}

// Parses bytes that already lie in m_input, so nothing is copied first.
int CKTVCommand::ParseBytes(int count)
{
    if (count <= 0)
        return 0;
    int result = 0;
    {
        std::lock_guard lock(g_sendLock);
        const std::size_t n = std::min(static_cast<std::size_t>(count), m_input.size());
        result = parseLocked(std::span<const std::uint8_t>(m_input.data(), n));
    }
    deliver();
    return result;
}

// Returns a copy made under the lock. It describes the last frame that passed its check, even one
// that answered no request.
CKTVCommand::LastFrame CKTVCommand::GetLastFrame() const
{
    std::lock_guard lock(g_sendLock);
    return m_last;
}

// Walks the bytes: hunts for 84 84 84 EE, collects the frame, checks it, acts on
// it and goes on with the bytes after it, so two replies in one chunk are both
// handled. A frame that fails its check is not trusted to have had its length:
// its bytes after the start byte are hunted through again, so a good reply hidden
// behind a damaged one is still found.
int CKTVCommand::parseLocked(std::span<const std::uint8_t> bytes)
{
    int result = 0;
    // Parsed from a copy because a rehunt puts earlier bytes back in front of the unread ones.
    std::vector<std::uint8_t> work(bytes.begin(), bytes.end());
    std::size_t pos = 0;
    // The start byte R[0] is left out, so every rehunt shortens the input by at least one byte and
    // the loop comes to an end. The bytes have to be taken out of m_frame before resetLocked
    // zeroes it.
    auto rehunt = [&](std::size_t collected) {
        // Bytes R[1] .. R[collected-1] go back in front of what is still unread.
        std::vector<std::uint8_t> again(m_frame.begin() + 1, m_frame.begin() + static_cast<std::ptrdiff_t>(collected));
        again.insert(again.end(), work.begin() + static_cast<std::ptrdiff_t>(pos), work.end());
        work = std::move(again);
        pos = 0;
        resetLocked();
    };

    while (pos < work.size()) {
        if (!m_inFrame) {
            const std::uint8_t b = work[pos++];
            if (b == fr::kSyncByte) {
                ++m_syncCount;
                SetRxSyncSeen();
            } else if (b == fr::kStartByte && m_syncCount == fr::kSyncBytesNeeded) {
                m_inFrame = 1;
                m_syncCount = 0;
                m_collected = 0;
                m_expected = 0;
                m_frame[m_collected++] = b;
            } else {
                // Any other byte breaks the run, so the sync bytes have to stand directly before
                // the start byte.
                m_syncCount = 0;
            }
            continue;
        }

        m_frame[m_collected++] = work[pos++];
        // The length field can be read once kReplyOverhead bytes are in, which is the size of a
        // frame with no data.
        if (m_collected < fr::kReplyOverhead)
            continue;
        // The length is little-endian: a low byte of 0x2C and a high byte of 0x01 give 300 data
        // bytes, and the overhead is added on top. It is worked out once per frame.
        if (m_expected == 0) {
            const std::size_t m = static_cast<std::size_t>(m_frame[fr::kRLengthLow])
                | (static_cast<std::size_t>(m_frame[fr::kRLengthHigh]) << 8);
            m_expected = m + fr::kReplyOverhead;
            // Without this limit a damaged length would let the collection run past the end of
            // m_frame.
            if (m_expected > m_frame.size()) {
                plat::trace("reply declares %zu data bytes, more than a frame can hold; dropped", m);
                SetRxFrameError();
                rehunt(m_collected);
                continue;
            }
        }
        // An empty reply is already complete at this point and is checked without waiting for
        // another byte.
        if (m_collected < m_expected)
            continue;

        SetRxFrameComplete();
        const std::size_t length = m_expected;
        const int checked = CheckFrame(length);
        if (checked < 0) {
            rehunt(length);
            continue;
        }
        if (checked > 0)
            result = 1;
        // Has to follow CheckFrame, since the handlers read their data straight from m_frame.
        resetLocked();
    }
    return result;
}

// Returns -1 for a damaged frame, 1 when the frame answered the head packet, 0
// when it was checked but answered nothing (rejection, stale, unusable).
int CKTVCommand::CheckFrame(std::size_t length)
{
    const std::span<const std::uint8_t> r(m_frame.data(), length);
    // The end byte is last and the checksum stands just before it, covering everything after the
    // start byte. In a 12-byte frame that is bytes 1 to 9, with the checksum at 10 and the end
    // byte at 11.
    if (r[length - 1] != fr::kEndByte || fr::frameChecksum(r, 1, length - 3) != r[length - 2]) {
        plat::trace("reply with a bad %s dropped", r[length - 1] != fr::kEndByte ? "end byte" : "checksum");
        SetRxFrameError();
        return -1;
    }
    m_last.type = r[fr::kRType];
    m_last.preset = r[fr::kRPreset];
    m_last.blockType = r[fr::kRBlockType];
    m_last.channel = r[fr::kRChannel];
    m_last.subId = r[fr::kRSubId];
    m_last.dataLength = static_cast<int>(length - fr::kReplyOverhead);

    CSendData* head = m_queue.empty() ? nullptr : m_queue.front().get();
    const bool answers = answersHead(head);
    // Runs ahead of the switch because the packet may be destroyed there. The step gets the reply
    // type, so it sees rejections as well as acknowledgements, and it runs with g_sendLock held.
    if (answers && head->GetCommand() != 0 && head->GetProgressIndex() != 0 && m_firmwareStep)
        m_firmwareStep(*head, static_cast<std::uint8_t>(m_last.type));

    switch (m_last.type) {
    case fr::kReplyAck:
        if (!answers) {
            plat::trace("acknowledgement that answers no waiting request dropped");
            return 0;
        }
        // Progress and outcome are taken from the packet first; removeHeadLocked destroys it.
        UpdateTransferProgress(head);
        if (head->IsLongCommand())
            post(kMsgLongCommandDone, 0, 1);
        removeHeadLocked();
        return 1;
    case fr::kReplyReject:
        if (!answers) {
            plat::trace("rejection that answers no waiting request dropped");
            return 0;
        }
        // The packet stays at the front, rewound to its beginning, and is marked to be sent again.
        head->ResetCursor();
        if (head->IsLongCommand()) {
            // A rejected long command is not sent again.
            post(kMsgLongCommandDone, 0, 0);
            removeHeadLocked();
        } else {
            head->SetResend(1);
        }
        return 0;
    case fr::kReplyData:
        // An unmatched reply is passed on as null and not dropped here, because OnDataReply has to
        // see empty replies even when they match no request.
        return OnDataReply(answers ? head : nullptr);
    default:
        plat::trace("reply of unknown type 0x%02X dropped", static_cast<unsigned>(m_last.type));
        return 0;
    }
}

// A reply belongs to the front packet when preset, block type, channel and item all agree. A
// packet that has not been sent cannot be answered, so a late reply does not retire it. The size
// test protects the header bytes read below.
bool CKTVCommand::answersHead(const CSendData* head) const
{
    if (!head || !head->WasSent())
        return false;
    const std::span<const std::uint8_t> f = head->GetFrame();
    if (f.size() < fr::kHeaderSize)
        return false;
    return f[fr::kOffPreset] == m_frame[fr::kRPreset] && f[fr::kOffBlockType] == m_frame[fr::kRBlockType]
        && f[fr::kOffChannel] == m_frame[fr::kRChannel] && f[fr::kOffItem] == m_frame[fr::kRSubId];
}

// The order of the tests matters: handshake mode comes first, then the empty reply, and only then
// whether a request was matched. On success the front packet is gone when this returns.
int CKTVCommand::OnDataReply(CSendData* head)
{
    const std::uint8_t* data = m_frame.data() + fr::kRData;
    if (g_handshakeMode) {
        // Only a single data byte of 0, sent in answer to the handshake request, ends the mode.
        // Until then the front packet stays where it is.
        if (head && m_last.blockType == fr::kBlockSystem && m_last.channel == fr::kSysHandshake
            && m_last.dataLength == 1 && data[0] == 0) {
            UpdateTransferProgress(head);
            removeHeadLocked();
            g_handshakeMode = 0;
            return 1;
        }
        plat::trace("data reply while waiting for the handshake dropped");
        return 0;
    }
    // Reported whether or not it matches a request, and the front packet is not retired.
    if (m_last.dataLength == 0) {
        post(kMsgFirmwareRequired, 0, 0);
        g_emptyReplySeen = 1;
        return 1;
    }
    if (!head) {
        plat::trace("data reply that answers no waiting request dropped (block %d, channel %d)", m_last.blockType,
            m_last.channel);
        return 0;
    }
    // The handlers pick a stored image by this number, so it has to be in range before they run.
    if (m_last.preset > fr::kStoredPresets) {
        plat::trace("data reply for preset %d dropped", m_last.preset);
        return 0;
    }
    // The view hears of the transfer's progress before it hears of the data.
    const std::size_t firstOfReply = m_outbox.size();
    bool stored = false;
    switch (m_last.blockType) {
    case fr::kBlockMusic:
        stored = OnMusicInputReply();
        break;
    case fr::kBlockOutput:
        stored = OnOutputReply();
        break;
    case fr::kBlockSystem:
        stored = OnSystemReply();
        break;
    case fr::kBlockMic:
    case fr::kBlockEffect:
        stored = true; // accepted; these blocks are never read into the program
        break;
    default:
        plat::trace("data reply of block type %d dropped", m_last.blockType);
        return 0;
    }
    // A reply that could not be stored retires nothing and moves no progress.
    if (!stored)
        return 0;
    // The handler's messages are cut out, the progress messages are queued, and then they are put
    // back. With two messages already waiting and one from the handler, the order becomes the two,
    // the progress, the handler's.
    std::vector<Outgoing> told(m_outbox.begin() + static_cast<std::ptrdiff_t>(firstOfReply), m_outbox.end());
    m_outbox.resize(firstOfReply);
    UpdateTransferProgress(head);
    m_outbox.insert(m_outbox.end(), told.begin(), told.end());
    removeHeadLocked();
    return 1;
}

namespace {

// Preset 0 means the live image whatever the selector says; another preset uses its stored image
// only with kStoredBlockSelector. Nothing is checked here, so the callers have to limit channel
// and preset first.
std::uint8_t* blockOf(int blockType, int preset, int subId, int channel)
{
    const bool stored = subId == dsplink::frame::kStoredBlockSelector && preset != 0;
    std::uint8_t* image = stored ? storedImageBytes(preset) : liveImageBytes();
    return image + (blockType == dsplink::frame::kBlockMusic ? musicBlockOffset(channel) : outputBlockOffset(channel));
}

} // namespace

bool CKTVCommand::OnMusicInputReply()
{
    // Both limits keep the copy inside its own block. A shorter reply is accepted and overwrites
    // only as many bytes as it brings.
    if (m_last.channel >= fr::kMusicChannels || static_cast<std::size_t>(m_last.dataLength) > fr::kMusicBlockBytes) {
        plat::trace("music input reply for channel %d with %d bytes dropped", m_last.channel, m_last.dataLength);
        return false;
    }
    // The image mirrors the device byte for byte; the values are limited on their
    // way into the data set (CKTV_Data::LoadFromImage), once a locked preset's
    // output blocks have been unscrambled.
    std::memcpy(blockOf(fr::kBlockMusic, m_last.preset, m_last.subId, m_last.channel), m_frame.data() + fr::kRData,
        static_cast<std::size_t>(m_last.dataLength));
    return true;
}

bool CKTVCommand::OnOutputReply()
{
    if (m_last.channel >= fr::kOutputChannels || static_cast<std::size_t>(m_last.dataLength) > fr::kOutputBlockBytes) {
        plat::trace("output reply for channel %d with %d bytes dropped", m_last.channel, m_last.dataLength);
        return false;
    }
    std::memcpy(blockOf(fr::kBlockOutput, m_last.preset, m_last.subId, m_last.channel), m_frame.data() + fr::kRData,
        static_cast<std::size_t>(m_last.dataLength));
    // The last output block stands for the end of a preset, which holds because BulkTransfer
    // requests the outputs last and in order. With the stored selector, the last preset announces
    // the full set, preset 0 announces itself, and those in between post nothing.
    if (m_last.channel == fr::kOutputChannels - 1) {
        if (m_last.subId == fr::kStoredBlockSelector) {
            if (m_last.preset == fr::kStoredPresets)
                post(kMsgAllPresetsReceived, fr::kStoredPresets, 0);
            else if (m_last.preset == 0)
                post(kMsgPresetReceived, 0, 0);
        } else {
            post(kMsgPresetReceived, static_cast<plat::WParam>(m_last.preset), 0);
        }
    }
    return true;
}

bool CKTVCommand::OnSystemReply()
{
    const std::uint8_t* data = m_frame.data() + fr::kRData;
    const std::size_t m = static_cast<std::size_t>(m_last.dataLength);
    // Accepts a reply shorter than the field; only one that is too long is refused.
    auto fits = [&](std::size_t field) {
        if (m <= field)
            return true;
        plat::trace(
            "system item %d reply of %zu bytes does not fit its %zu-byte field; dropped", m_last.channel, m, field);
        return false;
    };

    switch (m_last.channel) {
    case fr::kSysPresetName: {
        // The reply carries 15 characters; the field is 16 bytes with a closing 0.
        if (!fits(fr::kNameWriteBytes))
            return false;
        std::uint8_t* name = m_last.preset == 0 ? liveImageBytes() : storedImageBytes(m_last.preset);
        // Starts as zeros and is copied whole, so a shorter name leaves no characters of the old
        // one behind. A byte such as 10 or 200 becomes 0.
        std::array<std::uint8_t, fr::kNameWriteBytes> field {};
        const std::size_t n = std::min(m, fr::kNameReplyBytes);
        for (std::size_t i = 0; i < n && i < fr::kNameKeptChars; ++i) {
            const std::uint8_t c = data[i];
            field[i] = (c < kNameLowestChar || c > kNameHighestChar) ? 0 : c;
        }
        std::memcpy(name + kNameOffset, field.data(), field.size());
        return true;
    }
    case fr::kSysSourceSet:
        if (!fits(fr::kSystemBlockBytes))
            return false;
        std::memcpy(g_pcSourceSet, data, m);
        // What the view compares the status with has changed under it.
        m_retellStatus.store(true);
        return true;
    case fr::kSysStatus:
        return OnDeviceStatusReply();
    case fr::kSysVersion: {
        if (!fits(fr::kVersionBytes))
            return false;
        // Wiped first, because a shorter version reply would otherwise keep the tail of the
        // previous one.
        std::fill(std::begin(g_deviceVersion), std::end(g_deviceVersion), std::uint8_t { 0 });
        std::memcpy(g_deviceVersion, data, m);
        post(kMsgVersionReceived, 0, 0);
        return true;
    }
    case fr::kSysSystemData:
        if (!fits(fr::kSystemBlockBytes))
            return false;
        std::memcpy(g_systemData, data, m);
        return true;
    case fr::kSysSpeakerTypesLow:
    case fr::kSysSpeakerTypesHigh: {
        // The view's handler applies these bytes, so they are kept before it runs.
        if (!fits(fr::kSystemBlockBytes))
            return false;
        const bool high = m_last.channel == fr::kSysSpeakerTypesHigh;
        // The high item fills the second half of the table. For the low item the codes are limited
        // only as far as the reply reaches: 5 bytes limit 5 codes, 40 bytes limit kOutputs of
        // them.
        const std::size_t first = high ? fr::kSystemBlockBytes : 0;
        std::memcpy(g_systemSpkType + first, data, m);
        // Bytes 0..11 are the outputs' speaker positions, which index the menus.
        if (first < static_cast<std::size_t>(kOutputs))
            limits::SpeakerCodes(
                g_systemSpkType + first, static_cast<int>(std::min(m, static_cast<std::size_t>(kOutputs) - first)));
        // Goes out as a synchronous message, so deliver waits for the view's handler before it
        // goes on to the next one.
        sendToOwner(kMsgSystemDataReceived, high ? 1 : 0, 0);
        return true;
    }
    case fr::kSysCurrentPreset: {
        // A first byte is sure to exist, since OnDataReply has already dealt with empty replies.
        const std::uint8_t b = data[0];
        if (b > fr::kStoredPresets) {
            plat::trace("current preset %u from the device is no stored preset; dropped", static_cast<unsigned>(b));
            return false;
        }
        // Takes the name from the stored image, so it is only as recent as the last name read for
        // that preset. Number 0 leaves the live name alone.
        if (b >= 1)
            std::memcpy(liveImageBytes() + kNameOffset, storedImageBytes(b) + kNameOffset, fr::kNameReplyBytes);
        g_currentPreset = b;
        return true;
    }
    case fr::kSysModeTable:
        if (!fits(fr::kModeTableBytes))
            return false;
        std::memcpy(g_soundDelayField, data, m);
        post(kMsgSystemDataReceived, 0, 0);
        return true;
    // An item without a field here still counts as answered, so that its request is retired and
    // does not block the queue.
    default:
        return true;
    }
}

bool CKTVCommand::OnDeviceStatusReply()
{
    const std::uint8_t* data = m_frame.data() + fr::kRData;
    std::size_t m = static_cast<std::size_t>(m_last.dataLength);
    // A status that is too long is cut to what fits, unlike the other items, which are refused.
    if (m > fr::kStatusValues) {
        plat::trace("status reply of %zu values; the first %zu kept", m, fr::kStatusValues);
        m = fr::kStatusValues;
    }
    for (std::size_t i = 0; i < m; ++i)
        g_deviceStatus[i] = data[i];
    // The values are stored every time; only the message depends on whether they are news.
    if (statusIsNews({data, m}))
        post(kMsgDeviceStatus, 0, static_cast<plat::LParam>(m));
    return true;
}

// A status is told when its count or values differ from the last one told, when a retell was asked
// for, or when kStatusRetell has passed. m_toldAt moves only on telling, so an unchanged status is
// still repeated at that interval.
bool CKTVCommand::statusIsNews(std::span<const std::uint8_t> values)
{
    const auto now = std::chrono::steady_clock::now();
    // The exchange stands first so that each call uses up the retell request; behind another
    // condition it could be skipped and stay set.
    const bool same = !m_retellStatus.exchange(false) && values.size() == m_toldCount &&
        std::equal(values.begin(), values.end(), m_toldStatus.begin()) && now - m_toldAt < kStatusRetell;
    if (same)
        return false;
    std::copy(values.begin(), values.end(), m_toldStatus.begin());
    m_toldCount = values.size();
    m_toldAt = now;
    return true;
}

// Runs for a reply that answered the head packet; a rejection moves nothing, so
// a rejected last packet does not end its transfer (it is sent again).
void CKTVCommand::UpdateTransferProgress(CSendData* head)
{
    // Index 0 marks a packet outside the progress count, and also the first of a counted batch:
    // neither moves the bar, and a batch flag on such a packet would have no effect.
    if (!head || head->GetProgressIndex() == 0)
        return;
    if (head->GetCommand() != 0)
        return; // firmware packets: their step ran in CheckFrame
    if (m_progressBar)
        m_outbox.push_back(
            { m_progressBar, false, kMsgProgressSetPos, static_cast<plat::WParam>(head->GetProgressIndex()), 0 });
    // Queued after the bar's position, so the bar is moved before the end of the transfer is told.
    // The last value is 1 for a write batch and 0 for a read batch.
    if (head->IsLastOfWriteBatch())
        post(kMsgTransferDone, 0, 1);
    if (head->IsLastOfReadBatch())
        post(kMsgTransferDone, 0, 0);
}

// Only puts the message in m_outbox. The caller holds g_sendLock, and nothing goes out until the
// entry point calls deliver.
void CKTVCommand::post(unsigned msg, plat::WParam w, plat::LParam l)
{
    if (m_owner)
        m_outbox.push_back({ m_owner, false, msg, w, l });
}

void CKTVCommand::sendToOwner(unsigned msg, plat::WParam w, plat::LParam l)
{
    if (m_owner)
        m_outbox.push_back({ m_owner, true, msg, w, l });
}

// Messages go out only after g_sendLock is released: a window's thread may be
// waiting for the lock, and the synchronous one would never return.
void CKTVCommand::deliver()
{
    // The swap takes each message out once. A handler that leads back into the parser adds to the
    // emptied m_outbox and not to the list being walked here.
    std::vector<Outgoing> out;
    {
        std::lock_guard lock(g_sendLock);
        out.swap(m_outbox);
    }
    for (const Outgoing& o : out) {
        if (o.send)
            o.target->send(o.msg, o.wParam, o.lParam);
        else
            o.target->post(o.msg, o.wParam, o.lParam);
    }
}
