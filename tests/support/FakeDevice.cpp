/*
 * Plays the device's side of a framed request and reply protocol in memory, so host code can be
 * run without hardware. It holds a live parameter image, the stored presets and the system items,
 * and serves reads and writes on them. onRequest is the path for traffic: it logs the request,
 * chooses a fault if one is due, builds the answer through answerLocked and then readReply or
 * writeReply, and shapes the bytes to send. The setters and getters reach the same state from the
 * test's side. This state is shared between threads under m_mutex; public methods take the lock,
 * and the helpers behind them rely on it being held.
 */
#include "tests/support/FakeDevice.h"

#include "tests/support/FactoryImage.inc"

#include <algorithm>
#include <cstring>

namespace dsptest {

namespace fr = dsplink::frame;

namespace {

// The device's parameter image layout.
constexpr std::size_t kNameOffset = 0;
// Fifteen characters and a closing zero.
constexpr std::size_t kNameBytes = 16;
// The effect region runs from 32 to 183, so it ends right where the microphone block begins (32 +
// 152 = 184).
constexpr std::size_t kEffectOffset = 32;
constexpr std::size_t kEffectBytes = 152;
constexpr std::size_t kMicOffset = 184;
// Music blocks lie channel after channel from here; 1152 bytes remain before kOutputOffset.
constexpr std::size_t kMusicOffset = 296;
constexpr std::size_t kOutputOffset = 1448;
constexpr std::uint8_t kBlankChar = ' ';
constexpr std::uint8_t kHandshakeAnswer = 0;
// Must stay above the highest status index used below (9), because liveStatus writes those
// positions without a size check.
constexpr std::size_t kDefaultStatusValues = 10;
// Where the status carries the device's state.
constexpr std::size_t kStatusSource = 0;
constexpr std::size_t kStatusSourceType = 1;
constexpr std::size_t kStatusVolumeLow = 8;
constexpr std::size_t kStatusVolumeHigh = 9;
// The firmware packets' codes (system items).
constexpr int kFirmwareFirstCode = 0x36;
// Inclusive, so the range holds seven codes.
constexpr int kFirmwareLastCode = 0x3C;
constexpr int kFirmwareProbeCode = 0xFF;

// Noise with false starts in it: a short sync, a fourth 0x84 before the start byte.
constexpr std::uint8_t kGarbage[] = { 0x00, 0x84, 0x84, 0xEE, 0x13, 0x84, 0x84, 0x84, 0x84, 0xEE, 0xAA, 0x55 };

void blankName(FakeImage& image)
{
    std::fill_n(image.begin() + kNameOffset, kNameBytes - 1, kBlankChar);
    image[kNameOffset + kNameBytes - 1] = 0;
}

// Blanking first removes the old name, so a shorter one leaves no remains: "Preset 3" becomes
// eight characters, seven spaces and the zero. A name beyond 15 characters is cut, which keeps the
// closing zero.
void putName(FakeImage& image, const std::string& name)
{
    blankName(image);
    std::copy_n(name.begin(), std::min(name.size(), kNameBytes - 1), image.begin() + kNameOffset);
}

// Where a block lies in a parameter image. Reads and single-item writes are bounded by size, while
// a whole-block write must bring exactly `whole` bytes.
struct Place {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::size_t whole = 0; // payload of a whole-block write
};

// Finds a block's region within one image. Returns false for an unknown type or a music or output
// channel past the last one, and then leaves p untouched. The channel is not looked at for the
// microphone and effect blocks, which exist once per image.
bool placeOf(int blockType, int channel, Place& p)
{
    switch (blockType) {
    case fr::kBlockMic:
        p = { kMicOffset, fr::kMicBlockBytes, fr::kMicBlockBytes };
        return true;
    case fr::kBlockEffect:
        // The length of a whole effect write has its own constant, apart from the 152 bytes that
        // bound item writes.
        p = { kEffectOffset, kEffectBytes, fr::kEffectBlockSentBytes };
        return true;
    case fr::kBlockMusic:
        if (channel >= fr::kMusicChannels)
            return false;
        p = { kMusicOffset + fr::kMusicBlockBytes * static_cast<std::size_t>(channel), fr::kMusicBlockBytes,
            fr::kMusicBlockBytes };
        return true;
    case fr::kBlockOutput:
        if (channel >= fr::kOutputChannels)
            return false;
        p = { kOutputOffset + fr::kOutputBlockBytes * static_cast<std::size_t>(channel), fr::kOutputBlockBytes,
            fr::kOutputBlockBytes };
        return true;
    default:
        return false;
    }
}

// Echoes the request's preset, block, channel and item, so the host can tell which request is
// being answered. Without data the reply carries an empty payload.
std::vector<std::uint8_t> reply(std::uint8_t type, const fr::FrameHeader& h, std::span<const std::uint8_t> data = {})
{
    return fr::makeReply(type, h.preset, h.blockType, h.channel, h.item, data);
}

} // namespace

// All presets share the same factory settings and differ in the name alone.
FakeImage factoryImage(int preset)
{
    // A table of another length would make the copy below overrun the image or leave its tail at
    // zero.
    static_assert(sizeof factory::kLiveImage == kFakeImageBytes);
    FakeImage image {};
    std::copy(std::begin(factory::kLiveImage), std::end(factory::kLiveImage), image.begin());
    putName(image, factoryPresetName(preset));
    return image;
}

std::string factoryPresetName(int preset)
{
    return preset == 0 ? std::string("Default") : "Preset " + std::to_string(preset);
}

FakeDevice::FakeDevice()
{
    // Factory-fresh: every preset holds the program's own start-up settings (unlocked),
    // each with a name of its own, and the system items are the start-up values.
    m_live = factoryImage();
    // Presets count from 1 and the array from 0: m_stored[0] holds "Preset 1".
    for (std::size_t p = 0; p < m_stored.size(); ++p)
        m_stored[p] = factoryImage(static_cast<int>(p) + 1);
    std::copy(std::begin(factory::kSourceSet), std::end(factory::kSourceSet), m_sourceSet.begin());
    std::copy(std::begin(factory::kSystemData), std::end(factory::kSystemData), m_systemData.begin());
    std::copy(std::begin(factory::kSpeakerTypes), std::end(factory::kSpeakerTypes), m_speakerTypes.begin());
    std::copy(std::begin(factory::kModeTable), std::end(factory::kModeTable), m_modeTable.begin());
    m_status.assign(kDefaultStatusValues, 0);
}

// Any length is kept as given; readReply fits it to the fixed reply size.
void FakeDevice::setVersion(const std::string& version)
{
    std::lock_guard lock(m_mutex);
    m_version = version;
}

FakeImage FakeDevice::liveImage() const
{
    std::lock_guard lock(m_mutex);
    return m_live;
}

void FakeDevice::setLiveImage(const FakeImage& image)
{
    std::lock_guard lock(m_mutex);
    m_live = image;
}

// Presets run from 1 to kStoredPresets. Any other number, 0 for the live image included, gives a
// value-initialised image instead of an error.
FakeImage FakeDevice::storedImage(int preset) const
{
    std::lock_guard lock(m_mutex);
    if (preset < 1 || preset > fr::kStoredPresets)
        return {};
    return m_stored[static_cast<std::size_t>(preset - 1)];
}

// A preset number out of range is ignored without notice.
void FakeDevice::setStoredImage(int preset, const FakeImage& image)
{
    std::lock_guard lock(m_mutex);
    if (preset >= 1 && preset <= fr::kStoredPresets)
        m_stored[static_cast<std::size_t>(preset - 1)] = image;
}

// Shows the state as held, not as a reply would carry it: the version comes without padding, the
// name is the live image's, and a missing firmware changes nothing. Unknown items give an empty
// vector.
std::vector<std::uint8_t> FakeDevice::systemItem(int item) const
{
    std::lock_guard lock(m_mutex);
    switch (item) {
    case fr::kSysPresetName:
        return { m_live.begin() + kNameOffset, m_live.begin() + kNameOffset + kNameBytes };
    case fr::kSysSourceSet:
        return { m_sourceSet.begin(), m_sourceSet.end() };
    case fr::kSysStatus:
        return liveStatus();
    case fr::kSysVersion:
        return { m_version.begin(), m_version.end() };
    case fr::kSysSystemData:
        return { m_systemData.begin(), m_systemData.end() };
    case fr::kSysSpeakerTypesLow:
        // Both speaker type items share one array: the low item is its first kSystemBlockBytes,
        // the high item the rest.
        return { m_speakerTypes.begin(), m_speakerTypes.begin() + fr::kSystemBlockBytes };
    case fr::kSysSpeakerTypesHigh:
        return { m_speakerTypes.begin() + fr::kSystemBlockBytes, m_speakerTypes.end() };
    case fr::kSysCurrentPreset:
        return { m_currentPreset };
    case fr::kSysModeTable:
        return { m_modeTable.begin(), m_modeTable.end() };
    default:
        return {};
    }
}

// Sets an item from the test's side. Unlike writeReply it does not insist on the exact length, and
// it can also set the status and the version.
void FakeDevice::setSystemItem(int item, std::vector<std::uint8_t> bytes)
{
    std::lock_guard lock(m_mutex);
    // Clears the target before copying, so short input leaves zeros behind it and long input is
    // cut: 3 bytes put into the 16-byte name leave 13 zeros.
    auto put = [&](std::uint8_t* dst, std::size_t size) {
        std::fill_n(dst, size, std::uint8_t { 0 });
        std::copy_n(bytes.begin(), std::min(size, bytes.size()), dst);
    };
    switch (item) {
    case fr::kSysPresetName:
        put(m_live.data() + kNameOffset, kNameBytes);
        break;
    case fr::kSysSourceSet:
        put(m_sourceSet.data(), m_sourceSet.size());
        break;
    case fr::kSysStatus:
        m_status = std::move(bytes);
        // From here on liveStatus returns these bytes as they are and no longer mixes in the
        // source and volume.
        m_statusSet = true;
        break;
    case fr::kSysVersion:
        m_version.assign(bytes.begin(), bytes.end());
        break;
    case fr::kSysSystemData:
        put(m_systemData.data(), m_systemData.size());
        break;
    case fr::kSysSpeakerTypesLow:
        put(m_speakerTypes.data(), fr::kSystemBlockBytes);
        break;
    case fr::kSysSpeakerTypesHigh:
        put(m_speakerTypes.data() + fr::kSystemBlockBytes, fr::kSystemBlockBytes);
        break;
    case fr::kSysCurrentPreset:
        // Empty input selects 0. Other values are taken unchecked here, while a write over the
        // protocol is limited to kStoredPresets.
        m_currentPreset = bytes.empty() ? 0 : bytes[0];
        break;
    case fr::kSysModeTable:
        put(m_modeTable.data(), m_modeTable.size());
        break;
    default:
        break;
    }
}

void FakeDevice::setStatus(std::vector<std::uint8_t> values)
{
    std::lock_guard lock(m_mutex);
    m_status = std::move(values);
    m_statusSet = true;
}

// Takes no lock, since its callers already hold it. Until a test sets a status, bytes 0, 1, 8 and
// 9 are filled from the source set and system data at each call, so a host's write to those items
// shows in the next status read.
std::vector<std::uint8_t> FakeDevice::liveStatus() const
{
    std::vector<std::uint8_t> status = m_status;
    if (m_statusSet)
        return status;
    status[kStatusSource] = m_sourceSet[0];
    status[kStatusSourceType] = m_sourceSet[1];
    status[kStatusVolumeLow] = m_systemData[0];
    status[kStatusVolumeHigh] = m_systemData[1];
    return status;
}

// While set, reads other than the handshake get a data reply with no data. Writes are still
// handled as usual.
void FakeDevice::setFirmwareMissing(bool missing)
{
    std::lock_guard lock(m_mutex);
    m_firmwareMissing = missing;
}

// Queues the fault `count` times. Each well-formed request that no targeted or permanent fault
// claims uses up one, oldest first.
void FakeDevice::injectFault(Fault fault, int count)
{
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < count; ++i)
        m_faults.push_back(fault);
}

// Stays in force until clearFaults. Queued faults wait untouched meanwhile, but a matching
// targeted fault still goes first.
void FakeDevice::setPermanentFault(Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_permanent = true;
    m_permanentFault = fault;
}

void FakeDevice::injectFaultFor(Fault fault, RequestMatch match, int count)
{
    std::lock_guard lock(m_mutex);
    // An empty match is dropped here because onRequest calls the stored ones. A match runs with
    // m_mutex held.
    if (count > 0 && match)
        m_targeted.push_back({ fault, std::move(match), count });
}

// Counts uses, not entries: one fault with 2 uses left and another with 1 give 3. Queued and
// permanent faults are not included.
int FakeDevice::targetedFaultsLeft() const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const Targeted& t : m_targeted)
        n += t.left;
    return n;
}

void FakeDevice::setFirmwareLoader(bool on)
{
    std::lock_guard lock(m_mutex);
    m_firmwareLoader = on;
}

void FakeDevice::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
    m_targeted.clear();
    m_permanent = false;
    // Held answers go too, so no old reply is put in front of the next one. The answer delay and
    // the firmware switches keep their values.
    m_held.clear();
}

// The value is only kept here; onRequest returns its output without waiting.
void FakeDevice::setAnswerDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_delay = delay;
}

std::chrono::milliseconds FakeDevice::answerDelay() const
{
    std::lock_guard lock(m_mutex);
    return m_delay;
}

// Preset 0 is the live image, 1 to kStoredPresets the stored ones, and anything else gives null,
// which callers must check. The pointer leads into this object's own storage, so it is for use
// under the lock.
std::uint8_t* FakeDevice::imageFor(int preset)
{
    if (preset == 0)
        return m_live.data();
    if (preset >= 1 && preset <= fr::kStoredPresets)
        return m_stored[static_cast<std::size_t>(preset - 1)].data();
    return nullptr;
}

// Builds the answer to a read without changing any state. For system blocks the header's channel
// carries the item code. Block reads return the whole block whatever item is named.
std::vector<std::uint8_t> FakeDevice::readReply(const fr::FrameHeader& h)
{
    const bool handshake = h.blockType == fr::kBlockSystem && h.channel == fr::kSysHandshake;
    if (m_firmwareMissing && !handshake)
        return reply(fr::kReplyData, h);
    if (h.blockType == fr::kBlockSystem) {
        std::vector<std::uint8_t> data;
        switch (h.channel) {
        case fr::kSysHandshake:
            data = { kHandshakeAnswer };
            break;
        case fr::kSysPresetName: {
            // The name can be read from any preset, not just the live one.
            const std::uint8_t* img = imageFor(h.preset);
            if (!img)
                return reply(fr::kReplyReject, h);
            data.assign(img + kNameOffset, img + kNameOffset + fr::kNameReplyBytes);
            break;
        }
        case fr::kSysStatus:
            data = liveStatus();
            break;
        case fr::kSysVersion:
            data.assign(m_version.begin(), m_version.end());
            // Pads a short version with spaces and cuts a long one, so the reply has a fixed
            // length.
            data.resize(fr::kVersionBytes, ' ');
            break;
        case fr::kSysSourceSet:
            data.assign(m_sourceSet.begin(), m_sourceSet.end());
            break;
        case fr::kSysSystemData:
            data.assign(m_systemData.begin(), m_systemData.end());
            break;
        case fr::kSysSpeakerTypesLow:
            data.assign(m_speakerTypes.begin(), m_speakerTypes.begin() + fr::kSystemBlockBytes);
            break;
        case fr::kSysSpeakerTypesHigh:
            data.assign(m_speakerTypes.begin() + fr::kSystemBlockBytes, m_speakerTypes.end());
            break;
        case fr::kSysCurrentPreset:
            data = { m_currentPreset };
            break;
        case fr::kSysModeTable:
            data.assign(m_modeTable.begin(), m_modeTable.end());
            break;
        default:
            return reply(fr::kReplyReject, h);
        }
        return reply(fr::kReplyData, h, data);
    }
    Place p;
    const std::uint8_t* img = imageFor(h.preset);
    // Microphone and effect blocks are refused although placeOf knows them. p is filled only when
    // placeOf succeeds, so this test must come before p is used.
    if ((h.blockType != fr::kBlockMusic && h.blockType != fr::kBlockOutput) || !placeOf(h.blockType, h.channel, p)
        || !img)
        return reply(fr::kReplyReject, h);
    return reply(fr::kReplyData, h, std::span<const std::uint8_t>(img + p.offset, p.size));
}

// Applies a write and answers with an acknowledgement, or a rejection that leaves the state as it
// was.
std::vector<std::uint8_t> FakeDevice::writeReply(const fr::FrameHeader& h, const std::vector<std::uint8_t>& payload)
{
    if (h.blockType == fr::kBlockSystem) {
        // Accepts the exact length only and copies nothing otherwise, so a rejected write never
        // leaves half an item.
        auto take = [&](std::uint8_t* dst, std::size_t size) {
            if (payload.size() != size)
                return false;
            std::copy(payload.begin(), payload.end(), dst);
            return true;
        };
        bool ok = false;
        switch (h.channel) {
        case fr::kSysPresetName: {
            std::uint8_t* img = imageFor(h.preset);
            // The null test must come first, as the pointer is offset in the same expression.
            ok = img && take(img + kNameOffset, kNameBytes);
            break;
        }
        case fr::kSysSourceSet:
            ok = take(m_sourceSet.data(), m_sourceSet.size());
            break;
        case fr::kSysSystemData:
            ok = take(m_systemData.data(), m_systemData.size());
            break;
        case fr::kSysSpeakerTypesLow:
            ok = take(m_speakerTypes.data(), fr::kSystemBlockBytes);
            break;
        case fr::kSysSpeakerTypesHigh:
            ok = take(m_speakerTypes.data() + fr::kSystemBlockBytes, fr::kSystemBlockBytes);
            break;
        case fr::kSysCurrentPreset:
            // Zero is allowed as well as the stored presets. Only the number changes; no image is
            // copied.
            ok = payload.size() == 1 && payload[0] <= fr::kStoredPresets;
            if (ok)
                m_currentPreset = payload[0];
            break;
        case fr::kSysModeTable:
            ok = take(m_modeTable.data(), m_modeTable.size());
            break;
        case fr::kSysFactoryDefaults:
        case fr::kSysFactoryReset:
            // The payload's length alone decides the answer; images and items keep their contents.
            ok = payload.size() == fr::kSystemBlockBytes;
            break;
        default:
            // The loader takes every packet of its codes (0x36 .. 0x3C and the probe).
            ok = m_firmwareLoader && ((h.channel >= kFirmwareFirstCode && h.channel <= kFirmwareLastCode)
                || h.channel == kFirmwareProbeCode);
        }
        return reply(ok ? fr::kReplyAck : fr::kReplyReject, h);
    }
    Place p;
    std::uint8_t* img = imageFor(h.preset);
    if (!img || !placeOf(h.blockType, h.channel, p))
        return reply(fr::kReplyReject, h);
    // A single item: the +1 checks that its end, not just its start, lies inside the block, so a
    // write cannot reach the neighbouring block.
    if (payload.size() == fr::kItemBytes && (h.item + 1u) * fr::kItemBytes <= p.size) {
        std::copy(payload.begin(), payload.end(), img + p.offset + h.item * fr::kItemBytes);
        return reply(fr::kReplyAck, h);
    }
    // A whole block must start at item 0 and have exactly the expected length.
    if (payload.size() == p.whole && h.item == 0) {
        std::copy(payload.begin(), payload.end(), img + p.offset);
        return reply(fr::kReplyAck, h);
    }
    return reply(fr::kReplyReject, h);
}

// Answers as a faultless device would, without logging; the caller must hold the lock. A malformed
// request gives an empty answer, an unknown command a rejection.
std::vector<std::uint8_t> FakeDevice::answerLocked(std::span<const std::uint8_t> request)
{
    fr::FrameHeader h;
    std::vector<std::uint8_t> payload;
    if (!fr::parseFrame(request, h, payload))
        return {};
    if (h.command == fr::kCommandRead)
        return readReply(h);
    if (h.command == fr::kCommandWrite)
        return writeReply(h, payload);
    return reply(fr::kReplyReject, h);
}

// Skips the log, the request count and the faults, but a write passed in still changes the
// device's state.
std::vector<std::uint8_t> FakeDevice::answerFor(std::span<const std::uint8_t> request)
{
    std::lock_guard lock(m_mutex);
    return answerLocked(request);
}

// The frame is parsed again so that the record carries its header and payload. Malformed bytes are
// kept too, with wellFormed false. The caller must hold the lock.
void FakeDevice::record(bool fromHost, std::span<const std::uint8_t> bytes)
{
    FrameRecord r;
    r.when = std::chrono::steady_clock::now();
    r.fromHost = fromHost;
    r.bytes.assign(bytes.begin(), bytes.end());
    r.wellFormed = fr::parseFrame(bytes, r.header, r.payload);
    m_records.push_back(std::move(r));
}

// A malformed request is logged and counted, but gets no output, uses up no fault and leaves held
// answers waiting.
DeviceOutput FakeDevice::onRequest(std::span<const std::uint8_t> request)
{
    DeviceOutput out;
    {
        std::lock_guard lock(m_mutex);
        record(true, request);
        // Counts malformed requests too, and is not reset when the records are cleared or taken.
        ++m_requestCount;

        fr::FrameHeader h;
        std::vector<std::uint8_t> payload;
        const bool wellFormed = fr::parseFrame(request, h, payload);
        if (wellFormed) {
            // Targeted faults come first, then the permanent one, then the queue, so a request
            // uses up at most one fault.
            bool faulty = m_permanent || !m_faults.empty();
            Fault fault = m_permanentFault;
            const auto target = std::find_if(
                m_targeted.begin(), m_targeted.end(), [&](const Targeted& t) { return t.match(h); });
            if (target != m_targeted.end()) {
                faulty = true;
                fault = target->fault;
                // With a count of 2 the first match leaves 1 and the second erases the entry. The
                // fault is copied beforehand, because erasing invalidates target.
                if (--target->left <= 0)
                    m_targeted.erase(target);
            } else if (!m_permanent && faulty) {
                fault = m_faults.front();
                m_faults.pop_front();
            }

            std::vector<std::uint8_t> answer;
            if (!faulty) {
                answer = answerLocked(request);
            } else {
                // Reject, Silence and CloseLink never reach answerLocked, so a write hit by them
                // has no effect. The other faults carry the request out and spoil only the
                // delivery.
                switch (fault) {
                case Fault::Reject:
                    answer = reply(fr::kReplyReject, h);
                    break;
                case Fault::Silence:
                case Fault::CloseLink:
                    break;
                default:
                    answer = answerLocked(request);
                }
            }
            // Logged before the fault is applied: the record shows the intact answer, once even if
            // it is sent twice, and at this moment even if it is held back.
            if (!answer.empty())
                record(false, answer);

            // Answers held back earlier lead the bytes of this one. The clear is needed because a
            // moved-from vector has no guaranteed contents.
            std::vector<std::uint8_t> unit = std::move(m_held);
            m_held.clear();
            if (!faulty) {
                unit.insert(unit.end(), answer.begin(), answer.end());
                out.writes.push_back(std::move(unit));
            } else {
                switch (fault) {
                case Fault::Silence:
                    // Nothing goes out, but earlier held answers stay in line for a later request.
                    m_held = std::move(unit);
                    break;
                case Fault::CloseLink:
                    // Held answers are dropped with the link, as unit is not put back.
                    out.closeLink = true;
                    break;
                case Fault::HoldForNext:
                    unit.insert(unit.end(), answer.begin(), answer.end());
                    // Holds add up: two held answers and a normal third leave together in a single
                    // write, in order.
                    m_held = std::move(unit);
                    break;
                case Fault::HostileLength:
                    // 0xFFFF data bytes: far beyond the frame buffer of any reader.
                    answer[fr::kOffStart + fr::kRLengthLow] = 0xFF;
                    // The rest of the answer stays as built for its real length.
                    answer[fr::kOffStart + fr::kRLengthHigh] = 0xFF;
                    unit.insert(unit.end(), answer.begin(), answer.end());
                    out.writes.push_back(std::move(unit));
                    break;
                case Fault::BadChecksum:
                    // Flipping all bits of the last byte but one is certain to change it, for
                    // example 0x3A to 0xC5.
                    answer[answer.size() - 2] ^= 0xFF;
                    unit.insert(unit.end(), answer.begin(), answer.end());
                    out.writes.push_back(std::move(unit));
                    break;
                case Fault::SplitBytes:
                    unit.insert(unit.end(), answer.begin(), answer.end());
                    // Each byte becomes a write of its own, held answers included.
                    for (const std::uint8_t b : unit)
                        out.writes.push_back({ b });
                    break;
                case Fault::DuplicateReply:
                    unit.insert(unit.end(), answer.begin(), answer.end());
                    unit.insert(unit.end(), answer.begin(), answer.end());
                    out.writes.push_back(std::move(unit));
                    break;
                case Fault::GarbageBefore:
                    // The noise goes after any held answers and directly before this one, in the
                    // same write.
                    unit.insert(unit.end(), std::begin(kGarbage), std::end(kGarbage));
                    unit.insert(unit.end(), answer.begin(), answer.end());
                    out.writes.push_back(std::move(unit));
                    break;
                case Fault::Reject:
                    unit.insert(unit.end(), answer.begin(), answer.end());
                    out.writes.push_back(std::move(unit));
                    break;
                }
            }
        }
    }
    // Wakes waitForRequests after the lock is released, so the waiter can take it at once.
    // Malformed requests wake it too, since they count.
    m_cv.notify_all();
    return out;
}

std::vector<FrameRecord> FakeDevice::records() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

// Keeps the order of arrival and includes malformed requests.
std::vector<FrameRecord> FakeDevice::requests() const
{
    std::lock_guard lock(m_mutex);
    std::vector<FrameRecord> r;
    for (const FrameRecord& f : m_records)
        if (f.fromHost)
            r.push_back(f);
    return r;
}

std::size_t FakeDevice::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requestCount;
}

void FakeDevice::clearRecords()
{
    std::lock_guard lock(m_mutex);
    m_records.clear();
}

// Copying and emptying happen under one lock, so a record added between separate calls to records
// and clearRecords cannot get lost.
std::vector<FrameRecord> FakeDevice::takeRecords()
{
    std::lock_guard lock(m_mutex);
    std::vector<FrameRecord> r;
    r.swap(m_records);
    return r;
}

// Here n is the total since the device was made, not a number of further requests: after 3
// requests, waiting for two more takes n = 5. Returns at once if the total is already reached, and
// false if the time runs out first. The lock is released while waiting, so onRequest can proceed.
bool FakeDevice::waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, timeout, [&] { return m_requestCount >= n; });
}

} // namespace dsptest
