/*
 * Puts the live parameter image, the machine presets and the model's shared globals into one known
 * start-up state, and derives the speaker-family groups from the position assigned to each output.
 * The order matters: arrays are zeroed before defaults are laid over them, and output positions
 * are set before the mix levels, groups and menu states that are computed from them. Writes to the
 * image here are made under g_sendLock, while positions and groups are written outside it. The
 * input-source state works on its own copies of three constant tables, and the firmware code plugs
 * in its reset through a stored callback.
 */
#include "model/InitAllData.h"

#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/SpeakerRules.h"
#include "model/ValueLimits.h"

#include <algorithm>
#include <cstring>
#include <mutex>

SpeakerFamilyGroups g_speakerFamilyGroups;
GroupRecord g_spareGroupRecord;
InputSourceState g_inputSourceState;
std::array<std::atomic<int>, kLinkStatusWords> g_usbLinkStatus {};
std::array<std::atomic<int>, kLinkStatusWords> g_netLinkStatus {};
std::atomic<int> g_updateEndReported { 0 };

namespace {

// A function-local static is constructed on first use, so a reset can be installed even while
// other globals are still being initialised.
std::function<void()>& firmwareParseReset()
{
    static std::function<void()> reset;
    return reset;
}

// A row holds one flag per input source, and a 0 means that source cannot stay current once the
// row is applied. Row 1 here is 1,0,1,1,0,0,1, so it rules out sources 1, 4 and 5. Column 6, the
// "none" entry, is 1 in every row of the three tables, which keeps the fallback in ApplyRow valid.
constexpr std::array<SourceRow, kSourceTableARows> kTableA = { {
    { 0, 1, 1, 1, 1, 1, 1 },
    { 1, 0, 1, 1, 0, 0, 1 },
    { 1, 1, 0, 0, 1, 1, 1 },
    { 1, 1, 0, 0, 1, 1, 1 },
    { 1, 0, 1, 1, 0, 1, 1 },
    { 1, 0, 1, 1, 1, 0, 1 },
} };
constexpr std::array<SourceRow, kSourceTableBRows> kTableB = { {
    { 0, 1, 1, 1, 1, 0, 1 },
    { 1, 0, 1, 0, 0, 0, 1 },
    { 1, 1, 0, 0, 1, 0, 1 },
    { 1, 0, 0, 0, 1, 0, 1 },
    { 1, 0, 1, 1, 0, 0, 1 },
} };
constexpr std::array<SourceRow, kSourceTableCRows> kTableC = { {
    { 0, 1, 1, 1, 0, 0, 1 },
    { 1, 0, 1, 0, 0, 0, 1 },
    { 1, 1, 0, 0, 0, 0, 1 },
    { 1, 0, 0, 0, 0, 0, 1 },
} };

constexpr int kHighPassFloorHz = 20;
constexpr int kLowPassTopHz = 20000;
constexpr int kDefaultBandwidthIndex = 52;
constexpr int kDefaultCrossoverFamily = 1; // Butterworth
constexpr int kDefaultCrossoverSlope = 6;
constexpr int kDefaultGain = 600; // 0 dB
constexpr int kDefaultLimiterThreshold = 420;
constexpr int kDefaultPhaseAngle = 20;
constexpr int kDefaultPhaseFreq = 20;
constexpr int kDefaultMasterVolume = 60;
constexpr int kDefaultNoiseThreshold = 55;
constexpr std::uint8_t kSourceTypeNone = 0xFF;
constexpr std::uint8_t kFrameSync[4] = { 0x84, 0x84, 0x84, 0xEE };

std::uint8_t* item(std::uint8_t* block, int n)
{
    return block + n * kParamItemSize;
}

void writeDefaultMix(std::uint8_t* block, int speakerType)
{
    // The 16 levels run on past the first eight-byte item into the next one. Inputs count from 1
    // and bytes from 0, hence n - 1.
    std::uint8_t* mix = item(block, kOutItemMix1To8);
    for (int n = 1; n <= kMixInputs; ++n)
        mix[n - 1] = static_cast<std::uint8_t>(DefaultMixLevel(speakerType, n));
}

OutputRecord makeDefaultRecord(int j)
{
    // Starts from zeros, so whatever byte is not written below is 0 in the finished record.
    OutputRecord r {};
    std::uint8_t* b = r.data();
    for (int band = 0; band < kOutputBands; ++band)
        WriteFlatBand(item(b, band), g_iso31Freqs[static_cast<std::size_t>(band)], kDefaultBandwidthIndex);
    std::uint8_t* basic = item(b, kOutItemBasic);
    basic[0] = 1; // on
    basic[1] = 0; // polarity normal
    WriteLe16(basic + 2, kDefaultGain);
    WriteLe16(basic + 4, 0);
    basic[6] = 0; // parametric
    // The position comes from the record table, not from the start-up positions: record 0 carries
    // 1 here, while InitAllData gives output 0 position 3.
    basic[7] = static_cast<std::uint8_t>(kDefaultRecordSpeakerTypes[static_cast<std::size_t>(j)]);
    CrossoverRecord x;
    x.highPassFreq = kHighPassFloorHz;
    x.highPassFamily = kDefaultCrossoverFamily;
    x.highPassSlope = kDefaultCrossoverSlope;
    x.lowPassFreq = kLowPassTopHz;
    x.lowPassFamily = kDefaultCrossoverFamily;
    x.lowPassSlope = kDefaultCrossoverSlope;
    x.ToBytes(item(b, kOutItemCrossover));
    std::uint8_t* mix = item(b, kOutItemMix1To8);
    for (int n = 1; n <= kMixInputs; ++n) {
        // The mix follows the record number and not the speaker position. Record 0 takes inputs 1,
        // 3, 5 up to 15 at full level and record 1 takes 2, 4, 6 up to 16. Record 6 has position
        // 21, for which DefaultMixLevel would open all inputs, yet as an even record it gets only
        // the odd ones.
        const bool oddInput = n % 2 == 1;
        const bool evenRecord = j % 2 == 0;
        mix[n - 1] = oddInput == evenRecord ? kMixLevelFull : 0;
    }
    LimiterRecord { kDefaultLimiterThreshold, kDefaultPhaseAngle, kDefaultPhaseFreq }.ToBytes(item(b, kOutItemLimiter));
    std::uint8_t* name = item(b, kOutItemName);
    std::memset(name, ' ', kOutNameSize - 1); // also an unlocked marker in record 0
    name[kOutNameSize - 1] = 0;
    return r;
}

std::array<OutputRecord, kOutputs> makeDefaultRecords()
{
    std::array<OutputRecord, kOutputs> all {};
    for (int j = 0; j < kOutputs; ++j)
        all[static_cast<std::size_t>(j)] = makeDefaultRecord(j);
    return all;
}

void blankPresetName(std::uint8_t* name)
{
    std::memset(name, ' ', kPresetNameSize - 1);
    name[kPresetNameSize - 1] = 0;
}

// Expects an image that has just been zeroed and a caller that holds g_sendLock. It must run after
// the zeroing, which would otherwise wipe the flat bands, modes and names written here.
void initImageDefaults()
{
    for (int k = 0; k < kMusicInputs; ++k) {
        std::uint8_t* m = g_imageMusicInputs[k];
        item(m, kMusicItemBasic)[0] = 0;
        m[kMusicBasicEqModeByte] = 1; // graphic
        // Starts at byte 1 and clears seven bytes, so byte 0 of the item is left as it was; the
        // next line likewise touches only bytes 4 to 7.
        std::memset(item(m, kMusicItemThreshold) + 1, 0, 7);
        std::memset(item(m, kMusicItemExtra) + 4, 0, 4);
        for (int band = 0; band < kMusicBands; ++band)
            WriteFlatBand(item(m, band));
    }
    std::memset(item(g_imageMic, kMicItemThreshold) + 1, 0, 7);
    std::memset(item(g_imageMic, kMicItemExtra) + 4, 0, 4);
    for (int band = 0; band < kMicBands; ++band)
        WriteFlatBand(item(g_imageMic, band));
    for (int j = 0; j < kOutputs; ++j) {
        std::uint8_t* o = g_imageOutputs[j];
        o[kOutBasicEqModeByte] = 0;
        // Covers bytes 286 to 289 and so includes byte 288. The unlocked marker of output 0
        // therefore has to be written after this loop.
        std::memset(o + 286, 0, 4);
        // Bands 9..30 keep their zero bytes until the data set first fills the image.
        for (int band = 0; band < kMicBands; ++band)
            WriteFlatBand(item(o, band));
    }
    // Byte 288 of output 0 is the lock marker as well as the first name byte; a zero
    // there would read as "locked", so the start-up image carries the unlocked marker
    // (a space, which reads back as an empty name).
    g_imageOutputs[0][kLockMarkerInBlock] = kLockMarkerUnlocked;
    for (int at : { 130, 132, 133, 135, 140, 141, 142 })
        g_imageEffect[at] = 0;
    for (int r = 0; r < 8; ++r)
        WriteFlatBand(item(g_imageEffect, r));
    for (auto& preset : g_machinePresets)
        blankPresetName(preset.presetName());
}

// Each array is cleared as a whole before its non-zero bytes are set, so a repeated call leaves
// nothing behind from earlier use. The caller holds g_sendLock.
void initSystemValues()
{
    std::memset(g_soundDelayField, 0, sizeof g_soundDelayField);
    std::memset(g_pcSourceSet, 0, sizeof g_pcSourceSet);
    g_pcSourceSet[kPcSourceInputByte] = 1;
    g_pcSourceSet[kPcSourceTypeByte] = kSourceTypeNone;
    std::memset(g_systemData, 0, sizeof g_systemData);
    WriteLe16(g_systemData + kSystemMasterVolumeByte, kDefaultMasterVolume);
    g_systemData[kSystemNoiseThresholdByte] = kDefaultNoiseThreshold;
    g_systemData[kSystemMasterOnByte] = 1;
    std::memset(g_advSettings, 0, sizeof g_advSettings);
    g_advByteB = 0;
    g_advByteD = 2;
    std::memset(g_frameHeader, 0, sizeof g_frameHeader);
    // The sync bytes fill the first four bytes of the header; the rest stays 0 from the line
    // before.
    std::memcpy(g_frameHeader, kFrameSync, sizeof kFrameSync);
    // A relaxed store is atomic but orders nothing around it, so a thread that reads 0 here cannot
    // conclude from it that the other values are already set.
    for (auto& s : g_deviceStatus)
        s.store(0, std::memory_order_relaxed);
    g_fullReadItems = { kSysItemName, kSysItemCurrentPreset, kSysItemInputSource, kSysItemMaster,
        kSysItemSpeakerTypesLow, kSysItemSpeakerTypesHigh };
    g_versionItem = kSysItemVersion;
}

void countMembers(const std::array<int, kOutputs>& members, int& n)
{
    n = static_cast<int>(std::count_if(members.begin(), members.end(), [](int m) { return m >= 0; }));
}

// A group needs two or three members to become active. A lone speaker has no partner and gives -1,
// and so do four or more outputs sharing the family.
void settleGroup(SpeakerFamilyGroup& g)
{
    int n = 0;
    countMembers(g.members, n);
    g.state = n == 2 || n == 3 ? 0 : -1;
}

// With two members the mode tells which units are present: 2 for tweeter and woofer, 1 for a
// tweeter without the woofer, 3 for no tweeter. Three members give mode 4 whatever their types.
// Any other count writes nothing, so the group keeps the -1 values that Clear must have put there
// beforehand.
void settleFront(FrontFamilyGroup& g, int tweeter, int woofer)
{
    int n = 0;
    countMembers(g.members, n);
    if (n == 2) {
        const bool hasT = g.memberTypes[0] == tweeter || g.memberTypes[1] == tweeter;
        const bool hasW = g.memberTypes[0] == woofer || g.memberTypes[1] == woofer;
        g.state = 0;
        g.frontMode = hasT ? (hasW ? 2 : 1) : 3;
    } else if (n == 3) {
        g.state = 0;
        g.frontMode = 4;
    }
}

// members is indexed by output number, while memberTypes fills its three places in order of
// arrival. A fourth output finds no free place for its type but still counts as a member, and
// settleFront then leaves the group inactive.
void joinFront(FrontFamilyGroup& g, int k, int type)
{
    g.members[static_cast<std::size_t>(k)] = k;
    for (int& t : g.memberTypes) {
        if (t == -1) {
            t = type;
            break;
        }
    }
}

} // namespace

// The element index is the output number, which fixes both the speaker position and the mix
// pattern of each record.
const std::array<OutputRecord, kOutputs> g_defaultOutputRecords = makeDefaultRecords();

// Splits the inputs by parity: one set of positions takes the odd inputs, a second the even ones,
// a third both. Position 3 gets 100 on input 1 and 0 on input 2, position 9 the reverse, and
// position 20 gets 100 on both. Position 0 or one above 24 gets 0 throughout.
int DefaultMixLevel(int speakerType, int input)
{
    const bool odd = input % 2 == 1;
    const int t = speakerType;
    if ((t >= 1 && t <= 6) || (t >= 13 && t <= 15) || t == 22)
        return odd ? kMixLevelFull : 0;
    if ((t >= 7 && t <= 12) || (t >= 16 && t <= 18) || t == 23)
        return odd ? 0 : kMixLevelFull;
    if ((t >= 19 && t <= 21) || t == 24)
        return kMixLevelFull;
    return 0;
}

bool IsHighUnitSpeakerType(int type)
{
    return type == kSpFlTweeter || type == kSpFrTweeter || type == kSpRlTweeter || type == kSpRrTweeter
        || type == kSpCTweeter;
}

void FixHighUnitFilters()
{
    std::lock_guard lock(g_sendLock);
    limits::HighUnitCrossovers(g_deviceImage, g_outputSpeakerType);
}

// Empty slots must be -1 because 0 is a valid output number. The in-class initialisers leave the
// arrays at 0, which is why the constructor calls this too.
void SpeakerFamilyGroups::Clear()
{
    for (SpeakerFamilyGroup* g : { &centre, &rearLeft, &rearRight, &subwoofers }) {
        g->state = -1;
        g->members.fill(-1);
    }
    for (FrontFamilyGroup* g : { &frontLeft, &frontRight }) {
        g->state = -1;
        g->frontMode = -1;
        g->memberTypes.fill(-1);
        g->members.fill(-1);
    }
}

// Each output joins at most one group, chosen by its position. Positions 6, 12, 15, 18, 21 and 24
// match no branch and join none. Members are collected for all outputs first, since the states
// depend on the final counts.
void SpeakerFamilyGroups::Rebuild(HideTarget* window)
{
    Clear();
    for (int k = 0; k < kOutputs; ++k) {
        const int t = g_outputSpeakerType[k];
        const auto slot = static_cast<std::size_t>(k);
        if (t >= 1 && t <= 5)
            joinFront(frontLeft, k, t);
        else if (t >= 7 && t <= 11)
            joinFront(frontRight, k, t);
        else if (t == 13 || t == 14)
            rearLeft.members[slot] = k;
        else if (t == 16 || t == 17)
            rearRight.members[slot] = k;
        else if (t == 19 || t == 20)
            centre.members[slot] = k;
        else if (t == 22 || t == 23)
            subwoofers.members[slot] = k;
    }
    for (SpeakerFamilyGroup* g : { &centre, &rearLeft, &rearRight, &subwoofers })
        settleGroup(*g);
    settleFront(frontLeft, kSpFlTweeter, kSpFlWoofer);
    settleFront(frontRight, kSpFrTweeter, kSpFrWoofer);
    // Hidden last, when the groups are complete.
    if (window != nullptr)
        window->Hide();
}

// Members go back to 0 here, unlike the family groups, where an empty slot is -1.
void GroupRecord::Reset()
{
    state = -1;
    members.fill(0);
}

void InputSourceState::Reset()
{
    current = kInputSourceNone;
    tableA = kTableA;
    tableB = kTableB;
    tableC = kTableC;
    // Must follow the copying of the tables, as it reads the member table and not the constant.
    flags = tableA[0];
}

// The flags are not consulted; only ApplyRow tests them. Choosing 6 is a valid change and stores
// 255, whereas choosing 3 stores 3.
bool InputSourceState::SelectSource(int n)
{
    if (n < 0 || n >= kInputSources || n == current)
        return false;
    current = n;
    constexpr std::uint8_t kTypeNone = 255;
    g_pcSourceSet[1] = n < kInputSourceNone ? static_cast<std::uint8_t>(n) : kTypeNone;
    return true;
}

// The pointer stays null unless both sub-mode and row fit, so one test covers every bad
// combination before anything is modified. Example: with source 4 current, sub-mode 0 and row 1
// load flags whose entry 4 is 0, and the current source becomes 6; source 2 would have stayed.
bool InputSourceState::ApplyRow(int subMode, int row)
{
    const SourceRow* from = nullptr;
    if (subMode == 0 && row >= 0 && row < kSourceTableARows)
        from = &tableA[static_cast<std::size_t>(row)];
    else if (subMode == 1 && row >= 0 && row < kSourceTableBRows)
        from = &tableB[static_cast<std::size_t>(row)];
    else if (subMode == 2 && row >= 0 && row < kSourceTableCRows)
        from = &tableC[static_cast<std::size_t>(row)];
    if (from == nullptr)
        return false;
    flags = *from;
    if (current < 0 || current >= kInputSources || flags[static_cast<std::size_t>(current)] == 0)
        current = kInputSourceNone;
    return true;
}

void ClearUsbLinkState()
{
    for (auto& w : g_usbLinkStatus)
        w.store(0);
}

void ClearNetLinkState()
{
    g_netOpen = 0;
    for (auto& w : g_netLinkStatus)
        w.store(0);
}

// Replaces any reset installed earlier; an empty function removes it.
void SetFirmwareParseStateReset(std::function<void()> reset)
{
    firmwareParseReset() = std::move(reset);
}

void ResetFirmwareParseState()
{
    // Calling an empty std::function throws, so without an installed reset this does nothing.
    if (firmwareParseReset())
        firmwareParseReset()();
}

void InitAllData()
{
    {
        std::lock_guard lock(g_sendLock);
        g_deviceImage = ParamImage {};
        for (auto& preset : g_machinePresets)
            preset = ParamImage {};
        initImageDefaults();
        initSystemValues();
    }
    g_curPage = 1;
    g_curOutput = 0;
    g_curInputSource = 0;
    g_inputSubMode = 0;

    ResetSpeakerMenuStates();
    // The positions must be in place before the mix levels, the system copy and the groups below,
    // which all read them.
    for (int j = 0; j < kOutputs; ++j)
        g_outputSpeakerType[j] = static_cast<std::uint8_t>(kDefaultOutputSpeakerTypes[static_cast<std::size_t>(j)]);
    {
        std::lock_guard lock(g_sendLock);
        for (int j = 0; j < kOutputs; ++j)
            writeDefaultMix(g_imageOutputs[j], g_outputSpeakerType[j]);
        // Clearing the whole array first leaves 0 in any bytes beyond the kOutputs positions
        // copied next.
        std::memset(g_systemSpkType, 0, sizeof g_systemSpkType);
        std::memcpy(g_systemSpkType, g_outputSpeakerType, kOutputs);
    }
    // The defaults copy takes the states as they are before the recompute: free.
    g_defaultSpeakerTable = g_speakerTable;
    // With the default positions, outputs 0, 2 and 4 form the left front group and 1, 3 and 5 the
    // right one, both in mode 4. Outputs 6 and 8 are rear left, 7 and 9 rear right, 10 and 11 the
    // subwoofers. The centre has no member and stays at -1.
    g_speakerFamilyGroups.Rebuild(nullptr);
    RecomputeSpeakerMenuStates();

    for (auto& p : g_linkPairs)
        p.used = 0;
    g_linkAll = 0;
    g_outputMapLocked = 0;
    g_updateEndReported = 0;
    ClearUsbLinkState();
    ClearNetLinkState();
    g_inputSourceState.Reset();
    g_spareGroupRecord.Reset();
    g_showCurve.fill(0);
}
