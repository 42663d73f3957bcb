/*
 * Works out which speaker types the menu may still offer for the outputs, and which outputs form
 * left and right partners. Each type number has one state, free, blocked or taken, and choosing or
 * releasing a type rewrites the states of its group; front and rear groups carry the result over
 * to the opposite side. Selecting and releasing change menu states only, so storing the output's
 * type is up to the caller. LoadSpeakerTypesFromSystem shows the full order: reset, copy the
 * types, drop duplicates, replay the selections. The pair search reads the output types alone, not
 * the menu states.
 */
#include "model/SpeakerRules.h"

#include "model/Globals.h"

#include <cstring>
#include <mutex>

// Menu states and output types share one struct, so a reset wipes both. The references below are
// views into it, not copies.
SpeakerTable g_speakerTable {};
SpeakerItemState (&g_speakerMenuState)[kSpeakerMenuItems] = g_speakerTable.menuState;
std::uint8_t (&g_outputSpeakerType)[kOutputs] = g_speakerTable.outputType;
// Same layout as the live table. The menu rules work through s and so never touch this one.
SpeakerTable g_defaultSpeakerTable {};
std::uint8_t (&g_defaultSpeakerTypes)[kOutputs] = g_defaultSpeakerTable.outputType;
std::array<LinkPair, kLinkPairCount> g_mirrorPairs {};
std::array<LinkPair, kLinkPairCount> g_linkPairs {};

// Indexed by speaker type number, which is also the menu item number. The order must match the
// base constants below and the Chinese table.
const std::array<const char*, kSpeakerTypeCount> g_speakerTypeNamesEn = {
    "NULL",
    "FL-Tweeter",
    "FL-Midrange",
    "FL-Woofer",
    "FL-M && T",
    "FL-M && WF",
    "FL-Full",
    "FR-Tweeter",
    "FR-Midrange",
    "FR-Woofer",
    "FR-M && T",
    "FR-M && WF",
    "FR-Full",
    "RL-Tweeter",
    "RL-Woofer",
    "RL-Full",
    "RR-Tweeter",
    "RR-Woofer",
    "RR-Full",
    "C-Tweeter",
    "C-Woofer",
    "C-Full",
    "L-Subwoofer",
    "R-Subwoofer",
    "Subwoofer",
};
const std::array<const char*, kSpeakerTypeCount> g_speakerTypeNamesCn = {
    "空",
    "前置左高频",
    "前置左中频",
    "前置左低频",
    "前置左中高频",
    "前置左中低频",
    "前置左全频",
    "前置右高频",
    "前置右中频",
    "前置右低频",
    "前置右中高频",
    "前置右中低频",
    "前置右全频",
    "后置左高频",
    "后置左低频",
    "后置左全频",
    "后置右高频",
    "后置右低频",
    "后置右全频",
    "中置高频",
    "中置低频",
    "中置全频",
    "左超低频",
    "右超低频",
    "超低频",
};

namespace {

constexpr SpeakerItemState F = kSpeakerFree;
constexpr SpeakerItemState B = kSpeakerBlocked;
constexpr SpeakerItemState T = kSpeakerTaken;

// First item of each group. The rules find a position by subtracting the base, so both sides of a
// pair must list their items in the same order.
constexpr int kFrontLeftBase = 1; // items 1..6
constexpr int kFrontRightBase = 7; // items 7..12
constexpr int kRearLeftBase = 13; // items 13..15
constexpr int kRearRightBase = 16; // items 16..18
constexpr int kCenterBase = 19; // items 19..21
constexpr int kSubBase = 22; // items 22..24
constexpr int kFrontBands = 6;
constexpr int kRearBands = 3;

SpeakerItemState* const s = g_speakerTable.menuState;

bool taken(int item)
{
    return s[item] == T;
}
// Neither side's item of front band k (1..6) is taken.
bool noFront(int k)
{
    return !taken(kFrontLeftBase + k - 1) && !taken(kFrontRightBase + k - 1);
}

// True when no split band (1..5) is taken on either side, which is the condition for offering full
// range again.
bool noSplit()
{
    for (int k = 1; k <= 5; ++k)
        if (!noFront(k))
            return false;
    return true;
}

bool noRearSplit()
{
    return !taken(kRearLeftBase) && !taken(kRearLeftBase + 1) && !taken(kRearRightBase) && !taken(kRearRightBase + 1);
}

// The other side offers the same choices, with the band just taken on this side free.
void mirrorStep(int xBase, int yBase, int bands)
{
    for (int k = 0; k < bands; ++k) {
        if (s[yBase + k] != T)
            s[yBase + k] = s[xBase + k] == T ? F : s[xBase + k];
    }
}

// Numbered from 1 to match X[1..6] in the front rules.
enum FrontBand { kT = 1, kM, kW, kMT, kMW, kFull };

// Keeps both front sides on compatible splits: a combined band and the single bands it covers
// exclude each other, even across sides.
void frontSelect(int type)
{
    const bool left = type <= kSpFlFull;
    const int xBase = left ? kFrontLeftBase : kFrontRightBase;
    const int yBase = left ? kFrontRightBase : kFrontLeftBase;
    // Type 9 gives 9 - 7 + 1 = 3, the woofer band of the right side.
    const int band = type - xBase + 1;
    // Shifted by one so that the band number is the index; X[0] lies outside this side's group and
    // must not be written.
    SpeakerItemState* X = s + xBase - 1; // X[1..6]
    auto keep = [&](int k) { return FreeUnlessTaken(X[k]); };

    // The tests read the table as it stands once the chosen item is taken.
    X[band] = T;
    // These look at both sides, so a choice on the left also limits what the right may still take.
    const bool noM = noFront(kM), noW = noFront(kW), noT = noFront(kT), noMT = noFront(kMT), noMW = noFront(kMW);
    SpeakerItemState n[7] = { 0, X[1], X[2], X[3], X[4], X[5], X[6] };
    switch (band) {
    case kT:
        // With the opposite side on the combined mid and woofer band, this side may not split
        // them, so only that band stays on offer next to the tweeter.
        n[kM] = noMW ? keep(kM) : B;
        n[kW] = noMW ? keep(kW) : B;
        n[kMT] = B;
        // On an otherwise empty front, taking item 1 leaves 2, 3 and 5 free and blocks 4 and 6;
        // the mirror step then leaves 7, 8, 9 and 11 free and blocks 10 and 12.
        n[kMW] = noM && noW ? keep(kMW) : B;
        n[kFull] = B;
        break;
    case kM:
        n[kT] = keep(kT);
        n[kW] = keep(kW);
        n[kMT] = B;
        n[kMW] = B;
        n[kFull] = B;
        break;
    case kW:
        n[kT] = noMT ? keep(kT) : B;
        n[kM] = noMT ? keep(kM) : B;
        // The combined mid and tweeter band can complete a woofer only while neither part is in
        // use on either side.
        n[kMT] = noM && noT ? keep(kMT) : B;
        n[kMW] = B;
        n[kFull] = B;
        break;
    case kMT:
        n[kT] = B;
        n[kM] = B;
        n[kW] = keep(kW);
        n[kMW] = B;
        n[kFull] = B;
        break;
    case kMW:
        n[kT] = keep(kT);
        n[kM] = B;
        n[kW] = B;
        n[kMT] = B;
        n[kFull] = B;
        break;
    default: // full range
        for (int k = kT; k <= kMW; ++k)
            n[k] = B;
        break;
    }
    // No branch assigns the chosen band's own entry, so it is still taken here.
    for (int k = 1; k <= kFrontBands; ++k)
        X[k] = n[k];
    mirrorStep(xBase, yBase, kFrontBands);
}

// Unblocks only what the bands still taken on both sides allow; the caller must pass the type the
// output held until now.
void frontRelease(int type)
{
    const bool left = type <= kSpFlFull;
    const int xBase = left ? kFrontLeftBase : kFrontRightBase;
    const int yBase = left ? kFrontRightBase : kFrontLeftBase;
    const int band = type - xBase + 1;
    SpeakerItemState* X = s + xBase - 1;
    SpeakerItemState* Y = s + yBase - 1;

    if (band == kFull) {
        // While the other side is still full range, this side's split bands stay blocked and only
        // its full range item becomes free.
        if (Y[kFull] != T)
            for (int k = kT; k <= kMW; ++k)
                X[k] = F;
        X[kFull] = F;
        mirrorStep(xBase, yBase, kFrontBands);
        return;
    }
    X[band] = F; // the tests below see the released band as free
    switch (band) {
    case kT:
        // This side's tweeter is already free, so the middle test really asks about the other
        // side. Releasing item 1 while only item 3 remains taken makes item 4 free, as it fits
        // beside the woofer.
        if (noFront(kM) && noFront(kT) && noFront(kMW))
            X[kMT] = F;
        break;
    case kM:
        if (noFront(kM)) {
            if (X[kT] == F)
                X[kMT] = F;
            if (X[kW] == F)
                X[kMW] = F;
        }
        break;
    case kW:
        if (noFront(kM) && noFront(kW) && noFront(kMT))
            X[kMW] = F;
        break;
    case kMT:
        // The single bands stay blocked as long as the other side still uses the combined one.
        if (noFront(kMT)) {
            X[kT] = F;
            X[kM] = F;
        }
        if (noFront(kMT) && noFront(kW))
            X[kMW] = F;
        break;
    case kMW:
        if (noFront(kMW)) {
            X[kM] = F;
            X[kW] = F;
        }
        if (noFront(kMW) && noFront(kT))
            X[kMT] = F;
        break;
    default:
        break;
    }
    // Must follow the release above, or the released band itself would keep full range blocked.
    // Releasing item 1 while item 7 is taken still leaves item 6 blocked.
    X[kFull] = noSplit() ? F : B;
    mirrorStep(xBase, yBase, kFrontBands);
}

// Tweeter and woofer can be taken together, and full range excludes both. Type 14 takes item 14,
// leaves 13 available and blocks 15; on the other side 16 and 17 stay available and 18 is blocked.
void rearSelect(int type)
{
    const bool left = type <= kSpRlFull;
    const int xBase = left ? kRearLeftBase : kRearRightBase;
    const int yBase = left ? kRearRightBase : kRearLeftBase;
    SpeakerItemState* X = s + xBase; // X[0] tweeter, X[1] woofer, X[2] full
    switch (type - xBase) {
    case 0:
        X[0] = T;
        X[1] = FreeUnlessTaken(X[1]);
        X[2] = B;
        break;
    case 1:
        X[0] = FreeUnlessTaken(X[0]);
        X[1] = T;
        X[2] = B;
        break;
    default:
        X[0] = B;
        X[1] = B;
        X[2] = T;
        break;
    }
    mirrorStep(xBase, yBase, kRearBands);
}

void rearRelease(int type)
{
    const bool left = type <= kSpRlFull;
    const int xBase = left ? kRearLeftBase : kRearRightBase;
    const int yBase = left ? kRearRightBase : kRearLeftBase;
    SpeakerItemState* X = s + xBase;
    const SpeakerItemState* Y = s + yBase;
    switch (type - xBase) {
    case 0:
    case 1:
        X[type - xBase] = F;
        // Looks at both sides: releasing item 13 while item 17 is taken keeps full range blocked
        // left and right.
        X[2] = noRearSplit() ? F : B;
        break;
    default:
        // The split items come back only when the other side is not full range either.
        if (Y[2] != T) {
            X[0] = F;
            X[1] = F;
        }
        X[2] = F;
        break;
    }
    mirrorStep(xBase, yBase, kRearBands);
}

// Center and subwoofer groups: two split items and the one that excludes both.
void trioSelect(int base, int type)
{
    SpeakerItemState* c = s + base;
    switch (type - base) {
    case 0:
        c[0] = T;
        c[1] = FreeUnlessTaken(c[1]);
        c[2] = B;
        break;
    case 1:
        c[0] = FreeUnlessTaken(c[0]);
        c[1] = T;
        c[2] = B;
        break;
    default:
        c[0] = B;
        c[1] = B;
        c[2] = T;
        break;
    }
}

void trioRelease(int base, int type)
{
    SpeakerItemState* c = s + base;
    switch (type - base) {
    case 0:
        c[0] = F;
        // Releasing 22 while 23 is still taken keeps 24 blocked.
        c[2] = c[1] == T ? B : F;
        break;
    case 1:
        c[1] = F;
        c[2] = c[0] == T ? B : F;
        break;
    default:
        c[0] = F;
        c[1] = F;
        c[2] = F;
        break;
    }
}

bool validType(int type)
{
    return type >= 0 && type <= kSpeakerTypeMax;
}

// Gives -1 for an output number out of range, which matches no type range in the callers.
int outputType(int output)
{
    return output >= 0 && output < kOutputs ? g_outputSpeakerType[output] : -1;
}

// Fills the table from its first slot and returns 1 when at least one pair was stored. Only the
// used marks are cleared, so from and to of an unused slot may be stale.
int scanMirrorPairs(std::array<LinkPair, kLinkPairCount>& pairs)
{
    for (auto& p : pairs)
        p.used = 0;
    int found = 0;
    for (int i = 0; i < kOutputs - 1; ++i) {
        const int m = SpeakerMirrorType(g_outputSpeakerType[i]);
        if (m < 0)
            continue;
        // Searching later outputs only records a pair once: with type 1 on output 0 and type 7 on
        // output 3, i = 0 stores {0, 3} and i = 3 does not look back.
        for (int j = i + 1; j < kOutputs; ++j) {
            if (g_outputSpeakerType[j] != m)
                continue;
            for (auto& p : pairs) {
                if (!p.used) {
                    p = { i, j, 1 };
                    ++found;
                    break;
                }
            }
            break; // only the first later output; a full table drops the pair
        }
    }
    return found > 0 ? 1 : 0;
}

} // namespace

// Front sides lie 6 apart and rear sides 3, so 2 gives 8 and 17 gives 14. Center types, the single
// subwoofer and no speaker have no partner and give -1.
int SpeakerMirrorType(int type)
{
    if (type >= kSpFlTweeter && type <= kSpFlFull)
        return type + 6;
    if (type >= kSpFrTweeter && type <= kSpFrFull)
        return type - 6;
    if (type >= kSpRlTweeter && type <= kSpRlFull)
        return type + 3;
    if (type >= kSpRrTweeter && type <= kSpRrFull)
        return type - 3;
    if (type == kSpSubLeft)
        return kSpSubRight;
    if (type == kSpSubRight)
        return kSpSubLeft;
    return -1;
}

// Lifts a block but never a taken mark.
SpeakerItemState FreeUnlessTaken(SpeakerItemState state)
{
    return state == T ? T : F;
}

// Sets every byte of the table, output types included, so the types must be filled in again before
// the states are recomputed.
void ResetSpeakerMenuStates()
{
    std::memset(&g_speakerTable, kSpeakerFree, sizeof g_speakerTable);
}

// Does not release the type the output had before. Numbers outside the type range are ignored.
void SelectSpeakerType(int type, int /*output*/)
{
    if (!validType(type))
        return;
    // Any number of outputs may have no speaker, so this item blocks nothing else.
    if (type == kSpeakerNone)
        s[0] = T;
    else if (type <= kSpFrFull)
        frontSelect(type);
    else if (type <= kSpRrFull)
        rearSelect(type);
    else if (type <= kSpCFull)
        trioSelect(kCenterBase, type);
    else
        trioSelect(kSubBase, type);
}

void ReleaseSpeakerType(int type, int output)
{
    if (!validType(type))
        return;
    if (type == kSpeakerNone) {
        bool otherWithout = false;
        // The output being changed is left out because its stored type may still be the old one.
        for (int k = 0; k < kOutputs; ++k)
            if (k != output && g_outputSpeakerType[k] == kSpeakerNone)
                otherWithout = true;
        s[0] = otherWithout ? T : F;
    } else if (type <= kSpFrFull) {
        frontRelease(type);
    } else if (type <= kSpRrFull) {
        rearRelease(type);
    } else if (type <= kSpCFull) {
        trioRelease(kCenterBase, type);
    } else {
        trioRelease(kSubBase, type);
    }
}

// Replays the stored types as selections. It frees nothing beforehand, so taken marks from an
// earlier assignment would survive without a reset.
void RecomputeSpeakerMenuStates()
{
    for (int k = 0; k < kOutputs; ++k)
        SelectSpeakerType(g_outputSpeakerType[k], 0);
}

int RemoveDuplicateSpeakerTypes()
{
    return RemoveDuplicateSpeakerTypes(g_outputSpeakerType);
}

// The lowest output keeps a repeated type and later ones lose theirs: 1, 1, 7, 1 becomes 1, none,
// 7, none. The array must hold kOutputs entries; the result is 1 when something changed.
int RemoveDuplicateSpeakerTypes(std::uint8_t* types)
{
    int changed = 0;
    for (int i = 0; i < kOutputs - 1; ++i) {
        const std::uint8_t t = types[i];
        if (t == kSpeakerNone)
            continue;
        for (int j = i + 1; j < kOutputs; ++j) {
            if (types[j] == t) {
                types[j] = kSpeakerNone;
                changed = 1;
            }
        }
    }
    return changed;
}

int HasAssignedSpeakerType()
{
    constexpr int kLookedAt = 8; // the map lock has always looked at outputs 1 to 8 only
    for (int k = 0; k < kLookedAt; ++k)
        if (g_outputSpeakerType[k] != kSpeakerNone)
            return 1;
    return 0;
}

int FindMirrorPairs()
{
    return scanMirrorPairs(g_mirrorPairs);
}

// Puts the left output in from and the right one in to. Type 7 on output 0 and type 1 on output 3
// are found as {0, 3} and turned into {3, 0}.
int BuildLinkPairs()
{
    if (!scanMirrorPairs(g_linkPairs))
        return 0;
    for (auto& p : g_linkPairs)
        if (p.used && SpeakerSide(p.from) == 1)
            std::swap(p.from, p.to);
    return 1;
}

// 0 for left, 1 for right, -1 for center, the single subwoofer, no speaker or an output out of
// range.
int SpeakerSide(int output)
{
    const int t = outputType(output);
    if ((t >= 1 && t <= 6) || (t >= 13 && t <= 15) || t == kSpSubLeft)
        return 0;
    if ((t >= 7 && t <= 12) || (t >= 16 && t <= 18) || t == kSpSubRight)
        return 1;
    return -1;
}

// Returns 1 when both outputs carry split bands of the same side and position, such as types 1 and
// 3. Full range and subwoofer types never count.
int SameSplitFamily(int output, int other)
{
    const int a = outputType(output);
    const int b = outputType(other);
    auto both = [&](int lo, int hi) { return a >= lo && a <= hi && b >= lo && b <= hi; };
    return both(1, 5) || both(7, 11) || both(13, 14) || both(16, 17) || both(19, 20) ? 1 : 0;
}

// Returns 1 when a stored type had to be corrected, either as out of range or as a duplicate.
int LoadSpeakerTypesFromSystem()
{
    // Has to come before the copy, since it also clears the output types.
    ResetSpeakerMenuStates();
    int changed = 0;
    {
        std::lock_guard lock(g_sendLock);
        for (int k = 0; k < kOutputs; ++k) {
            std::uint8_t t = g_systemSpkType[k];
            if (t > kSpeakerTypeMax) {
                t = kSpeakerNone;
                changed = 1;
            }
            g_outputSpeakerType[k] = t;
        }
    }
    if (RemoveDuplicateSpeakerTypes())
        changed = 1;
    if (changed) {
        // Writes the corrected types back so that the system array agrees with the outputs. The
        // lock covers only the two copies, not the menu rules.
        std::lock_guard lock(g_sendLock);
        std::memcpy(g_systemSpkType, g_outputSpeakerType, kOutputs);
    }
    RecomputeSpeakerMenuStates();
    return changed;
}
