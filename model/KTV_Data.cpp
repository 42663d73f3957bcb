#include "model/KTV_Data.h"

#include "model/ChannelImage.h"
#include "model/Globals.h"
#include "model/ValueLimits.h"
#include "platform/ByteArchive.h"
#include "platform/Messages.h"

#include <mutex>

namespace {
// Posted to the main view when the polling renamed the current preset "Custom".
constexpr unsigned kMsgPresetNameReset = plat::WM_USER + 162;

void postPresetNameReset()
{
    if (g_linkView != nullptr)
        g_linkView->post(kMsgPresetNameReset, 0, 0);
}

std::uint8_t* liveNameField()
{
    return chimage::liveBlock(0);
}
} // namespace

CKTV_Data::CKTV_Data()
{
    ResetLinkGroups();
}

CKTV_Data::CKTV_Data(Detached)
{
}

CKTV_Data::~CKTV_Data()
{
    std::lock_guard lock(g_sendLock);
    for (auto& p : g_outputData)
        for (int j = 0; j < m_out.GetCount(); ++j)
            if (p == m_out.GetAt(j))
                p = nullptr;
}

void CKTV_Data::ResetLinkGroups()
{
    std::lock_guard lock(g_sendLock);
    for (int i = 0; i < kOutputs; ++i) {
        g_linkGroup[i] = i;
        g_outputData[i] = m_out.GetAt(i);
        chimage::liveBlock(kOutputBlockOffset + kOutputBlockSize * i)[kOutLinkGroupByte] = static_cast<std::uint8_t>(i);
    }
    g_linkAll = 0;
}

// ---- Files ----------------------------------------------------------------------------------

void CKTV_Data::Serialize(plat::ArchiveWriter& ar)
{
    m_effect.Serialize(ar);
    m_mic.Serialize(ar);
    m_music.Serialize(ar);
    m_out.Serialize(ar);
}

void CKTV_Data::serializeIn(plat::ArchiveReader& ar)
{
    m_effect.Serialize(ar);
    m_mic.Serialize(ar);
    m_music.Serialize(ar);
    m_out.Serialize(ar);
}

void CKTV_Data::Serialize(plat::ArchiveReader& ar)
{
    // A dry run on a detached copy finds a short file before anything is replaced.
    {
        CKTV_Data probe { Detached {} };
        plat::ArchiveReader trial = ar;
        probe.serializeIn(trial);
    }
    std::lock_guard lock(g_sendLock);
    serializeIn(ar);
    m_effectKeptInImage = false;
}

// ---- Flags and curves -----------------------------------------------------------------------

void CKTV_Data::ClearChangedFlags(int value)
{
    std::lock_guard lock(g_sendLock);
    m_effect.SetAllChanged(0);
    m_mic.ClearChanged(0);
    m_music.ClearChanged(0);
    m_out.ClearChanged(0);
    g_masterDirty = value;
    g_systemDirty = 0;
}

void CKTV_Data::SetOutputCurveRect(const curve::Rect& rect)
{
    for (int j = 0; j < m_out.GetCount(); ++j)
        m_out.GetAt(j)->SetCurveRect(rect);
}

void CKTV_Data::SetMusicCurveRect(const curve::Rect& rect)
{
    for (int k = 0; k < m_music.GetCount(); ++k)
        m_music.GetAt(k)->SetCurveRect(rect);
}

// ---- Whole images ---------------------------------------------------------------------------

void CKTV_Data::LoadFromImage(const ParamImage& source, int kind)
{
    std::lock_guard lock(g_sendLock);
    // Files and the device both arrive here: whatever the caller limited already,
    // the objects only ever take values inside their ranges.
    ParamImage image = source;
    limits::Image(image);
    const std::uint8_t* bytes = image.data();
    if (kind == kLoadKindLive || kind == kLoadKindAll) {
        m_effect.LoadFromImage(bytes + kEffectBlockOffset);
        m_effectKeptInImage = false;
    } else {
        m_effectKeptInImage = true;
    }
    m_mic.LoadFromImage(bytes + kMicBlockOffset, 0);
    for (int k = 0; k < kMusicInputs; ++k)
        m_music.LoadFromImage(bytes + kMusicBlockOffset + kMusicBlockSize * k, k);
    for (int j = 0; j < kOutputs; ++j)
        m_out.LoadFromImage(bytes + kOutputBlockOffset + kOutputBlockSize * j, j);
}

void CKTV_Data::FillImage()
{
    std::lock_guard lock(g_sendLock);
    if (!m_effectKeptInImage)
        m_effect.FillImage();
    for (int i = 0; i < m_mic.GetCount(); ++i)
        m_mic.GetAt(i)->FillImage();
    for (int k = 0; k < m_music.GetCount(); ++k)
        m_music.GetAt(k)->FillImage();
    for (int j = 0; j < m_out.GetCount(); ++j)
        m_out.GetAt(j)->FillImage();
    WriteLockMarker(g_deviceImage, g_presetLocked != 0);
}

void CKTV_Data::SaveCrossovers()
{
    for (int j = 0; j < kOutputs; ++j)
        g_savedCrossovers[j] = m_out.GetAt(j)->GetCrossover();
}

// ---- Change polling -------------------------------------------------------------------------

bool CKTV_Data::pollPresetName(PendingWrite& next)
{
    if (!g_dataModified)
        return false;
    const std::string custom = g_textCustom;
    m_name = FixedBufferToString(liveNameField(), kPresetNameSize);
    if (m_name != custom) {
        CopyStringToFixedBuffer(liveNameField(), kPresetNameSize, custom);
    } else if (g_currentPreset != 0) {
        // the name is right, but the device still counts it as a stored preset
    } else if (g_presetTitle != custom) {
        g_presetTitle = custom;
        CopyStringToFixedBuffer(liveNameField(), kPresetNameSize, custom);
    } else {
        return false;
    }
    postPresetNameReset();
    next = PendingWrite::systemWrite(kSysItemPresetName, 0);
    return true;
}

namespace {
// The first changed band: one octave step of its reference frequency (the mark
// stays until the device has the frequency itself), then its record.
template <typename Channel> bool pollBands(Channel& ch, PendingWrite& next)
{
    CKTVEQ& eq = ch.GetEq();
    for (int j = 0; j < eq.GetBandCount(); ++j) {
        CFilter* band = eq.GetAt(j);
        if (!band->IsChanged())
            continue;
        band->SyncRefFreq(0);
        g_dataModified = 1;
        next = ch.WriteBandItem(j, band->GetBandIndex());
        return true;
    }
    return false;
}
} // namespace

bool CKTV_Data::pollMusic(CMusic_InData& in, PendingWrite& next)
{
    if (in.TakeBasicChanged()) {
        g_dataModified = 1;
        next = in.WriteBasicItem();
        if (next.kind != PendingKind::None)
            return true;
    }
    if (in.TakeThresholdChanged()) {
        g_dataModified = 1;
        next = in.WriteThresholdItem();
        if (next.kind != PendingKind::None)
            return true;
    }
    return pollBands(in, next);
}

bool CKTV_Data::pollOutput(CKTV_OutData& out, PendingWrite& next)
{
    if (out.TakeNameChanged()) {
        // A name that does not fit is refused by the writer (with its notice) and not
        // sent: the device would only get the old name again.
        next = out.WriteNameItem();
        if (next.kind != PendingKind::None) {
            g_dataModified = 1;
            return true;
        }
    }
    if (out.TakeBasicChanged()) {
        g_dataModified = 1;
        next = out.WriteBasicItem();
        return true;
    }
    if (out.IsCrossoverChanged()) {
        g_dataModified = 1;
        next = out.WriteCrossoverItem();
        return true;
    }
    if (out.TakeMixHighChanged()) {
        g_dataModified = 1;
        next = out.WriteMixHighItem();
        return true;
    }
    if (out.TakeLimiterChanged()) {
        g_dataModified = 1;
        next = out.WriteLimiterItem();
        return true;
    }
    if (out.TakeMixLowChanged()) {
        g_dataModified = 1;
        next = out.WriteMixLowItem();
        return true;
    }
    return pollBands(out, next);
}

void CKTV_Data::GetNextCommand(PendingWrite& next)
{
    std::lock_guard lock(g_sendLock);
    // The flags are taken, not read and cleared, so a mark set meanwhile is not lost.
    if (g_masterDirty.exchange(0) != 0) {
        next = PendingWrite::systemWrite(kSysItemSystemData, 0);
        return;
    }
    if (g_systemDirty.exchange(0) != 0) {
        next = PendingWrite::systemWrite(kSysItemSourceSet, 0);
        return;
    }
    if (g_presetNameChanged.exchange(0) != 0) {
        g_currentPreset = 0;
        next = PendingWrite::systemWrite(kSysItemPresetName, 0);
        return;
    }
    if (pollPresetName(next))
        return;
    const std::uint64_t marks = g_changeMarks.load(std::memory_order_acquire);
    if (marks != m_noMarksAt) {
        for (int k = 0; k < m_music.GetCount(); ++k)
            if (pollMusic(*m_music.GetAt(k), next))
                return;
        for (int j = 0; j < m_out.GetCount(); ++j)
            if (pollOutput(*m_out.GetAt(j), next))
                return;
        m_noMarksAt = marks;
    }
    next = PendingWrite::status();
}
