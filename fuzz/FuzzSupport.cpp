/*
 * Puts the shared model into a known state for a fuzz run and judges what the run left behind. One
 * document slot serves the whole process: a run either resets the globals around the document in
 * it or swaps in a new one. Snapshots let a caller compare model state before and after an input.
 * The range checks exist in two forms, over the loaded data set's objects and over raw image
 * bytes, and both take the speaker positions that decide which outputs must keep a high-pass.
 */
#include "fuzz/FuzzSupport.h"

#include "link/DeviceFrame.h"
#include "link/FrameBuilders.h"
#include "link/OutputScramble.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_OutData.h"
#include "model/Music_InData.h"
#include "model/SpeakerRules.h"
#include "platform/UserNotice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace fuzzsupport {

// Aborts rather than throws, so no handler in the code under test can swallow a failed check and
// the fuzzer sees a crash.
void fail(const char* what)
{
    std::fprintf(stderr, "fuzz oracle: %s\n", what);
    std::abort();
}

namespace {

// The first call runs InitAllData before it builds the document, so the constructor meets
// initialised globals. Later calls return the same slot, whose content freshDocument may replace.
std::unique_ptr<CKWM471Doc>& documentSlot()
{
    static std::unique_ptr<CKWM471Doc> doc = [] {
        InitAllData();
        return std::make_unique<CKWM471Doc>();
    }();
    return doc;
}

} // namespace

CKWM471Doc& document()
{
    return *documentSlot();
}

// Resets the globals first, so the new data set is loaded from the initial device image and not
// from the last run's. The old document is destroyed here, so references from earlier calls to
// document() dangle afterwards.
CKWM471Doc& freshDocument()
{
    resetModel();
    std::unique_ptr<CKWM471Doc>& slot = documentSlot();
    slot = std::make_unique<CKWM471Doc>();
    slot->GetData().LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindLive);
    return *slot;
}

void resetModel()
{
    // Fetched before anything is reset: the first use runs InitAllData, and if that came later in
    // a run it would wipe the state the run had built up.
    CKWM471Doc& doc = document();
    // The empty sink drops notices, so an input that raises one does not need a user to answer it.
    plat::setNoticeSink([](const plat::NoticeRequest&) {});
    std::lock_guard lock(g_sendLock);
    InitAllData();
    g_linkView = nullptr;
    g_presetLocked = 0;
    g_presetPassword.clear();
    g_dataModified = 0;
    g_currentPreset = 0;
    // The data set is not reloaded: every load that the oracles look at replaces
    // it, and the response curves of a reload cost most of a run.
    static_cast<void>(doc);
}

// Copies everything under the send lock, so the parts belong to one moment. The byte tables are
// joined in a fixed order with fixed sizes, so equal positions in two snapshots mean the same
// setting.
Snapshot Snapshot::take()
{
    std::lock_guard lock(g_sendLock);
    Snapshot s;
    s.live = g_deviceImage;
    s.presets = g_machinePresets;
    auto add = [&s](const std::uint8_t* p, int n) { s.system.insert(s.system.end(), p, p + n); };
    add(g_pcSourceSet, kPcSourceSetSize);
    add(g_systemData, kSystemDataSize);
    add(g_systemSpkType, kSystemSpkTypeSize);
    add(g_soundDelayField, kSoundDelayFieldSize);
    add(g_advSettings, kAdvSettingsSize);
    s.crossovers = g_savedCrossovers;
    s.locked = g_presetLocked;
    s.currentPreset = g_currentPreset;
    return s;
}

bool Snapshot::operator==(const Snapshot& o) const
{
    if (std::memcmp(live.bytes, o.live.bytes, kParamImageSize) != 0)
        return false;
    for (int i = 0; i < kMachinePresets; ++i)
        if (std::memcmp(presets[i].bytes, o.presets[i].bytes, kParamImageSize) != 0)
            return false;
    return system == o.system && crossovers == o.crossovers && locked == o.locked && currentPreset == o.currentPreset;
}

namespace {

// Both ends count as inside.
bool within(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

void checkFilters(const CKTVEQ& eq)
{
    for (int i = 0; i < eq.GetSize(); ++i) {
        const CFilter* f = eq.GetAt(i);
        check(within(f->GetFreq(), 20, 20000), "filter frequency outside 20..20000 Hz");
        check(within(f->GetSlope(), 0, 8), "filter slope code past its table");
        check(within(f->GetFamily(), 0, 2), "filter family code past its table");
        check(within(f->GetType(), 0, 4), "filter type past its table");
        check(within(f->GetBandwidthIndex(), 0, 295), "bandwidth index past its table");
    }
}

} // namespace

// A slope of kSlopeCodeOff is not singled out here; the callers add that demand for tweeter
// outputs, where the high-pass must stay on.
void checkCrossover(const CrossoverRecord& r)
{
    check(within(r.highPassFreq, 20, 20000) && within(r.lowPassFreq, 20, 20000), "crossover frequency out of range");
    check(r.highPassFamily <= 2 && r.lowPassFamily <= 2, "crossover family past its table");
    check(r.highPassSlope <= 8 && r.lowPassSlope <= 8, "crossover slope past its table");
}

// With null positions the outputs are judged by g_outputSpeakerType; otherwise the array needs
// kOutputs entries. The tweeter rule follows these positions, not the speaker type stored in each
// output.
void checkDataSetLimits(CKTV_Data& data, const std::uint8_t* positions)
{
    std::lock_guard lock(g_sendLock);
    if (positions == nullptr)
        positions = g_outputSpeakerType;
    for (int j = 0; j < kOutputs; ++j) {
        const CKTV_OutData* out = data.GetOutData(j);
        check(within(out->GetGain(), 0, 600), "output gain outside 0..600");
        check(within(out->GetDelay(), 0, 960), "output delay outside 0..960");
        check(within(out->GetSpeakerType(), 0, 24), "output speaker position outside 0..24");
        check(within(out->GetLimiterThreshold(), 0, 420), "limiter threshold outside 0..420");
        check(within(out->GetLimiterAttack(), 20, 200), "phase angle outside 20..200");
        check(within(out->GetLimiterRelease(), 20, 20000), "phase frequency outside 20..20000");
        for (std::uint8_t level : out->GetMixLow())
            check(level <= 100, "mix level above 100");
        for (std::uint8_t level : out->GetMixHigh())
            check(level <= 100, "mix level above 100");
        checkFilters(out->GetEq());
        const CrossoverRecord x = out->GetCrossover();
        checkCrossover(x);
        if (IsHighUnitSpeakerType(positions[j])) {
            check(x.highPassSlope != kSlopeCodeOff, "a tweeter's high-pass is off");
            check(x.highPassFreq >= 20, "a tweeter's high-pass is below 20 Hz");
        }
    }
    for (int k = 0; k < kMusicInputs; ++k) {
        const CMusic_InData* in = data.GetMusicIn(k);
        check(within(in->GetGain(), 0, 600), "music input gain outside 0..600");
        checkFilters(in->GetEq());
    }
}

namespace {

// Low byte first and signed: FF FF gives -1, which fails a lower bound of 0, while u16 reads the
// same bytes as 65535.
int s16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}
int u16(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

// Takes one band item of eight bytes: three 16-bit values, then two single-byte codes. Bytes 4-5
// holding 27 01 give 295 and pass; 28 01 give 296 and fail.
void checkBandBytes(const std::uint8_t* p)
{
    const int gain = u16(p + 2);
    check(within(u16(p), 20, 20000), "band frequency outside 20..20000 Hz in an image");
    check(gain == 600 || within(gain, 400, 800), "band gain code out of range in an image");
    check(u16(p + 4) <= 295 && p[6] <= 8 && p[7] <= 2, "band code past its table in an image");
}

} // namespace

// Unlike checkDataSetLimits, this indexes positions directly, so null is not accepted.
void checkImageLimits(const ParamImage& in, const std::uint8_t* positions, bool scrambledWhenLocked)
{
    // Works on a copy because unscrambling changes bytes in place. XOR with the same mask undoes
    // itself, and it covers just the first kLockMarkerInBlock bytes of each output block; music
    // blocks are read as they stand.
    ParamImage image = in;
    if (scrambledWhenLocked && image.bytes[kLockRecordOffset] != kLockMarkerUnlocked)
        for (int j = 0; j < kOutputs; ++j)
            for (int i = 0; i < kLockMarkerInBlock; ++i)
                image.output(j)[i] ^= dsplink::outputScrambleMask();
    for (int j = 0; j < kOutputs; ++j) {
        const std::uint8_t* b = image.output(j);
        for (int band = 0; band < kOutputBands; ++band)
            checkBandBytes(b + band * kParamItemSize);
        // Items lie back to back, so an item's number times kParamItemSize is its offset in the
        // block.
        const std::uint8_t* basic = b + kOutItemBasic * kParamItemSize;
        check(basic[0] <= 1 && basic[1] <= 1 && basic[6] <= 1, "output switch byte other than 0 or 1 in an image");
        check(within(s16(basic + 2), 0, 600) && within(s16(basic + 4), 0, 960), "output gain or delay out of range");
        check(basic[7] <= 24, "output position past its table in an image");
        const CrossoverRecord x = CrossoverRecord::FromBytes(b + kOutItemCrossover * kParamItemSize);
        checkCrossover(x);
        if (IsHighUnitSpeakerType(positions[j]))
            check(x.highPassSlope != kSlopeCodeOff && x.highPassFreq >= 20, "a tweeter's high-pass is off in an image");
        // Covers two neighbouring items in one run, the second starting right after
        // kOutItemMix1To8.
        for (int i = 0; i < 2 * kParamItemSize; ++i)
            check(b[kOutItemMix1To8 * kParamItemSize + i] <= 100, "mix level above 100 in an image");
        const std::uint8_t* lim = b + kOutItemLimiter * kParamItemSize;
        check(within(s16(lim), 0, 420) && within(s16(lim + 2), 20, 200) && within(s16(lim + 4), 20, 20000),
            "limiter value out of range in an image");
        check(lim[7] < kOutputs, "link group names no output in an image");
    }
    for (int k = 0; k < kMusicInputs; ++k) {
        const std::uint8_t* b = image.music(k);
        for (int band = 0; band < kMusicBands; ++band)
            checkBandBytes(b + band * kParamItemSize);
        const std::uint8_t* basic = b + kMusicItemBasic * kParamItemSize;
        check(basic[1] <= 1 && basic[2] <= 1 && basic[3] <= 1, "music switch byte other than 0 or 1 in an image");
        // Read unsigned, so one upper bound is enough: a negative 16-bit value would appear as
        // 32768 or more.
        check(u16(basic + 6) <= 600, "music gain above 600 in an image");
        checkCrossover(CrossoverRecord::FromBytes(b + kMusicItemCrossover * kParamItemSize));
    }
}

// Duplicates are removed from a copy, leaving g_systemSpkType untouched. The result's data can
// serve as the positions argument of the limit checks.
std::array<std::uint8_t, kOutputs> positionsInForce()
{
    std::array<std::uint8_t, kOutputs> p {};
    std::copy_n(g_systemSpkType, kOutputs, p.begin());
    RemoveDuplicateSpeakerTypes(p.data());
    return p;
}

// Looks at the raw codes, before any removal of duplicates.
void checkSpeakerCodes()
{
    for (int i = 0; i < kOutputs; ++i)
        check(g_systemSpkType[i] <= 24, "speaker position outside 0..24");
}

void checkSystemBytes()
{
    const std::uint8_t* s = g_systemData;
    // Both bytes count: 00 01 is 256 and fails although its low byte is 0.
    check(u16(s + kSystemMasterVolumeByte) <= 66, "master volume above 66");
    check(s[kSystemSettingByte2] <= 100, "system byte 2 above 100");
    check(s[kSystemNoiseThresholdByte] <= 80, "noise threshold above 80");
    check(s[kSystemSourcePickedByte] <= 1, "mixing flag other than 0 or 1");
    check(s[kSystemNoiseValueByte] <= 100, "main-source attenuation above 100");
    check(s[kSystemMasterOnByte] <= 1, "master on other than 0 or 1");
    check(s[kSystemSettingByte7] <= 100, "system byte 7 above 100");
    check(g_advByteB <= 120, "advanced byte B above 120");
    check(within(g_advByteD, 2, 30), "advanced byte D outside 2..30");
}

// Folds arbitrary bytes into builder arguments with remainders, so most inputs yield a usable
// request instead of being wasted on bad indexes.
std::unique_ptr<CSendData> requestForFuzz(std::uint8_t kind, std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    // The added one makes kStoredPresets itself reachable, so the range is 0 to kStoredPresets
    // inclusive.
    const int preset = c % (dsplink::frame::kStoredPresets + 1);
    switch (kind % 4) {
    case 0:
        // The item code goes in unreduced, so the read builder meets every byte value.
        return BuildSystemReadRequest(a, preset);
    case 1:
        // The low bit of a picks the block type and also the channel limit for b, keeping the two
        // in step. The top bit of c sets the last argument, while the whole of c has already
        // chosen the preset.
        return BuildReadRequest(preset, (a & 1) ? kBlockTypeOutput : kBlockTypeMusic,
            b % ((a & 1) ? kOutputs : kMusicInputs), (c & 0x80) != 0);
    case 2: {
        static constexpr std::array<int, 4> blocks
            = { kBlockTypeMic, kBlockTypeEffect, kBlockTypeMusic, kBlockTypeOutput };
        // With a = 6 the remainder is 2, which picks the music block; channel and item are then
        // limited by that block's own counts.
        const int block = blocks[a % blocks.size()];
        return BuildItemWritePacket(block, b % BlockChannelsOf(block), c % (BlockSizeOf(block) / kParamItemSize));
    }
    default: {
        // Only items the device takes a write of; any other is refused by the builder.
        namespace fr = dsplink::frame;
        static constexpr std::array<std::uint8_t, 9> items = { fr::kSysPresetName, fr::kSysSourceSet,
            fr::kSysSystemData, fr::kSysSpeakerTypesLow, fr::kSysSpeakerTypesHigh, fr::kSysCurrentPreset,
            fr::kSysModeTable, fr::kSysFactoryDefaults, fr::kSysFactoryReset };
        return BuildSystemWritePacket(items[a % items.size()], preset);
    }
    }
}

// The copy owns its bytes, so it stays valid after the span's source is gone.
std::vector<std::uint8_t> bytesOf(std::span<const std::uint8_t> s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

} // namespace fuzzsupport
