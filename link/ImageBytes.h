#pragma once
// Where the builders and the reply parser find the bytes they read and store: the
// live image, the stored preset images and the places inside them. Callers hold
// g_sendLock.

#include "link/DeviceFrame.h"
#include "model/Globals.h"
#include "model/ParamImage.h"

#include <cstddef>
#include <cstdint>

namespace dsplink {

constexpr std::size_t kImageBytes = kParamImageSize;
constexpr std::size_t kNameOffset = kPresetNameOffset;
constexpr std::size_t kMicOffset = kMicBlockOffset;
constexpr std::size_t kEffectOffset = kEffectBlockOffset;
constexpr std::size_t kEffectBlockBytes = kEffectBlockSize;

static_assert(frame::kMicBlockBytes == kMicBlockSize);
static_assert(frame::kMusicBlockBytes == kMusicBlockSize);
static_assert(frame::kOutputBlockBytes == kOutputBlockSize);
static_assert(frame::kOutputChannels == kOutputs && frame::kMusicChannels == kMusicInputs);
static_assert(frame::kStoredPresets == kMachinePresets);
static_assert(frame::kVersionBytes == kDeviceVersionTextSize && frame::kStatusValues == kDeviceStatusEntries);
static_assert(frame::kModeTableBytes == kSoundDelayFieldSize && frame::kNameWriteBytes == kPresetNameSize);

inline std::uint8_t* liveImageBytes()
{
    return g_deviceImage.data();
}
// preset 1..6
inline std::uint8_t* storedImageBytes(int preset)
{
    return g_machinePresets[static_cast<std::size_t>(preset - 1)].data();
}
inline std::size_t musicBlockOffset(int k)
{
    return static_cast<std::size_t>(ImageMusicOffset(k));
}
inline std::size_t outputBlockOffset(int j)
{
    return static_cast<std::size_t>(ImageOutputOffset(j));
}

// Parser state the serial transport reads.
inline void SetRxSyncSeen()
{
    g_transferFlags[kTransferSyncSeen] = 1;
}
inline void SetRxFrameComplete()
{
    g_transferFlags[kTransferReplyComplete] = 1;
}
inline void SetRxFrameError()
{
    g_transferFlags[kTransferResend] = 1;
}

} // namespace dsplink
