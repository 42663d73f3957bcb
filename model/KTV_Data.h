#pragma once
// The whole editable data set of one preset: the effect block, the microphone
// input, the four music inputs and the twelve outputs. The document owns one and
// serialises it into the preset files. It moves whole presets between the objects
// and the live parameter image, and answers the I/O worker's question which change
// must be sent next (GetNextCommand).
//
// Locking: whole-image loads and fills, file loads and the polling take g_sendLock
// (recursive; the callers usually hold it already). The setters of the channel
// objects take no lock: the values the worker reads are atomics and the change
// marks are ChangeFlags.

#include "model/Effect_Data.h"
#include "model/KTV_MicRoute.h"
#include "model/KTV_MusicRoute.h"
#include "model/KTV_OutRoute.h"
#include "model/ParamImage.h"
#include "model/PendingWrite.h"

#include <string>

namespace plat {
class ArchiveReader;
class ArchiveWriter;
} // namespace plat

class CKTV_Data {
public:
    // Load kinds that take the effect block along.
    static constexpr int kLoadKindLive = 0;
    static constexpr int kLoadKindAll = 6;
    static constexpr int kLoadKindFile = -1;

    CKTV_Data();
    // Takes its outputs out of g_outputData, so no link-group change reaches them.
    ~CKTV_Data();
    CKTV_Data(const CKTV_Data&) = delete;
    CKTV_Data& operator=(const CKTV_Data&) = delete;

    // Unlinks every output: g_linkGroup[i] := i, g_outputData[i] := output i,
    // g_linkAll := 0. The link-group byte (+287) of every output block of the live
    // image is set to the same numbers, so a later save or send carries the groups
    // the UI shows and not those of the preset loaded before.
    void ResetLinkGroups();

    // Effect block, microphone, music inputs, outputs; no counts, no class tags.
    void Serialize(plat::ArchiveWriter& ar);
    // Reads the whole body before it changes anything: a short or broken file
    // throws plat::ArchiveError and leaves the data set as it was.
    void Serialize(plat::ArchiveReader& ar);

    void ClearChangedFlags(int value);
    void SetOutputCurveRect(const curve::Rect& rect);
    void SetMusicCurveRect(const curve::Rect& rect);

    // Loads every object from the image; the effect block only for kinds 0 and 6.
    // Marks nothing. The values are limited on the way in (limits::Image); the
    // image itself is not changed.
    void LoadFromImage(const ParamImage& image, int kind);
    // As LoadFromImage, over edits the user made while the device was being read:
    // every item the polling sends that is marked keeps the user's value and its
    // mark, and a moved frequency steps there from the device's value. It marks as
    // the setters do, so it runs while g_keepEdits (or g_deviceSynced) is set.
    void LoadKeepingEdits(const ParamImage& device, int kind);
    // Writes every object into the live image, no frames. The effect block is left
    // as the image holds it when the last load skipped it (a preset file's effect
    // block then survives a save of that file). The lock marker of output 0 is set.
    void FillImage();

    // The change polling (I/O worker): the first pending change, its mark cleared and
    // its item copied into the live image. Never None.
    void GetNextCommand(PendingWrite& next);

    CMIC_InData* GetMicIn(int i) const { return m_mic.GetAt(i); }
    CMusic_InData* GetMusicIn(int k) const { return m_music.GetAt(k); }
    CKTV_OutData* GetOutData(int j) const { return m_out.GetAt(j); }
    CEffect_Data* GetEffect() { return &m_effect; }
    CKTV_MicRoute& GetMicRoute() { return m_mic; }
    CKTV_MusicRoute& GetMusicRoute() { return m_music; }
    CKTV_OutRoute& GetOutRoute() { return m_out; }
    // The preset name the polling read last.
    const std::string& GetName() const { return m_name; }
    // True while FillImage leaves the image's effect block alone.
    bool IsEffectKeptInImage() const { return m_effectKeptInImage; }

    // g_savedCrossovers[i] := output i's crossover.
    void SaveCrossovers();

private:
    struct Detached { };
    // A data set that leaves the globals alone (used to check a file before loading).
    explicit CKTV_Data(Detached);
    void serializeIn(plat::ArchiveReader& ar);
    bool pollPresetName(PendingWrite& next);
    bool pollMusic(CMusic_InData& in, PendingWrite& next);
    bool pollOutput(CKTV_OutData& out, PendingWrite& next);

    CEffect_Data m_effect;
    CKTV_MicRoute m_mic;
    CKTV_MusicRoute m_music;
    CKTV_OutRoute m_out;
    std::string m_name;
    bool m_effectKeptInImage = false;
    // g_changeMarks when the polling last looked at every channel and found no
    // mark (worker, under g_sendLock); the next look is skipped while it holds.
    std::uint64_t m_noMarksAt = ~std::uint64_t { 0 };
};
