#pragma once
// Speaker positions of the twelve outputs and the menu state of every position:
// which positions can still be chosen, given the exclusions inside each speaker
// group. Plain functions over global data, run on the user-interface thread only.

#include "model/ParamImage.h"

#include <array>
#include <cstdint>

// ---- Speaker types -----------------------------------------------------------------
constexpr int kSpeakerNone = 0;
constexpr int kSpeakerTypeMax = 24;
constexpr int kSpeakerTypeCount = kSpeakerTypeMax + 1;
constexpr int kSpeakerMenuItems = 26; // one per type, and one spare byte
constexpr int kSpeakerMenuIdBase = 4100;
constexpr int kSpeakerNameEnStringBase = 6200;
constexpr int kSpeakerNameCnStringBase = 6300;

constexpr int kSpFlTweeter = 1, kSpFlMidrange = 2, kSpFlWoofer = 3, kSpFlMidTweeter = 4, kSpFlMidWoofer = 5,
              kSpFlFull = 6;
constexpr int kSpFrTweeter = 7, kSpFrMidrange = 8, kSpFrWoofer = 9, kSpFrMidTweeter = 10, kSpFrMidWoofer = 11,
              kSpFrFull = 12;
constexpr int kSpRlTweeter = 13, kSpRlWoofer = 14, kSpRlFull = 15;
constexpr int kSpRrTweeter = 16, kSpRrWoofer = 17, kSpRrFull = 18;
constexpr int kSpCTweeter = 19, kSpCWoofer = 20, kSpCFull = 21;
constexpr int kSpSubLeft = 22, kSpSubRight = 23, kSpSubMono = 24;

// Names of the positions (menu texts and string table 6200/6300 + type).
extern const std::array<const char*, kSpeakerTypeCount> g_speakerTypeNamesEn;
extern const std::array<const char*, kSpeakerTypeCount> g_speakerTypeNamesCn;
// The position on the other side, or -1 when it has none (also for types above 24).
int SpeakerMirrorType(int type);

// ---- Menu states -----------------------------------------------------------------
using SpeakerItemState = std::uint8_t;
constexpr SpeakerItemState kSpeakerBlocked = 1; // excluded by a type taken elsewhere
constexpr SpeakerItemState kSpeakerTaken = 2; // assigned to an output
constexpr SpeakerItemState kSpeakerFree = 3;

// Callers copy the 38 bytes whole (the strip's popup, the start-up defaults copy).
struct SpeakerTable {
    SpeakerItemState menuState[kSpeakerMenuItems];
    std::uint8_t outputType[kOutputs];
};
static_assert(sizeof(SpeakerTable) == 38);

extern SpeakerTable g_speakerTable;
extern SpeakerItemState (&g_speakerMenuState)[kSpeakerMenuItems];
extern std::uint8_t (&g_outputSpeakerType)[kOutputs];
// The copy the start-up defaults keep; its types are the default positions.
extern SpeakerTable g_defaultSpeakerTable;
extern std::uint8_t (&g_defaultSpeakerTypes)[kOutputs];

// ---- Left/right pairs ------------------------------------------------------------
struct LinkPair {
    int from = 0;
    int to = 0;
    int used = 0;
    bool operator==(const LinkPair&) const = default;
};
constexpr int kLinkPairCount = 6;
extern std::array<LinkPair, kLinkPairCount> g_mirrorPairs;
extern std::array<LinkPair, kLinkPairCount> g_linkPairs;

// ---- Operations ------------------------------------------------------------------
// Every state free and every output type 3 until the caller assigns the real types.
void ResetSpeakerMenuStates();
// The select rule of each output's type, outputs 1 to 12 in order; no reset first.
void RecomputeSpeakerMenuStates();
// Types above 24 change nothing; `output` is used by no select rule.
void SelectSpeakerType(int type, int output);
// `output` matters only for type 0: it is left out when looking for other outputs
// without a type.
void ReleaseSpeakerType(int type, int output);
// Equal non-zero types on later outputs become 0; 1 when anything changed.
int RemoveDuplicateSpeakerTypes();
// The same rule on twelve positions of the caller's (those a file brings, say).
int RemoveDuplicateSpeakerTypes(std::uint8_t* types);
// 1 when any of outputs 1 to 8 has a non-zero type.
int HasAssignedSpeakerType();
int FindMirrorPairs();
// The pairs of FindMirrorPairs with the left output in `from`.
int BuildLinkPairs();
// 0 left type, 1 right type, -1 otherwise (also for an output index outside 0..11).
int SpeakerSide(int output);
int SameSplitFamily(int output, int other);
SpeakerItemState FreeUnlessTaken(SpeakerItemState state);

// Takes the outputs' types from the system bytes that arrived from the device or a
// file (g_systemSpkType 0..11) in the order the view needs: reset, copy, clean
// duplicates, recompute. A byte above 24 is no position and becomes 0. Returns 1
// when a type was changed on the way (the cleaned types then go back to
// g_systemSpkType and the caller resends them), else 0.
int LoadSpeakerTypesFromSystem();
