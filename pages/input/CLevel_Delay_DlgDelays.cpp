// The delay area of the level and delay page: fifteen speaker positions bound to
// the outputs by speaker type, markers, the delay unit and the speaker families
// whose linked members step together.

#include "pages/input/CLevel_Delay_Dlg.h"

#include "controls/CBtnPng.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "controls/WinStyles.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "res/DialogUnits.h"

#include <QRegularExpressionValidator>

#include <algorithm>

namespace {

struct PlaceSpec {
    int x, y;
};
// Delay fields of the positions (dialog units of Arial 8), 44 x 10.
constexpr PlaceSpec kPositionPlaces[15]
    = { { 22, 193 }, { 22, 215 }, { 22, 236 }, { 230, 193 }, { 230, 215 }, { 230, 236 }, { 127, 150 }, { 127, 211 },
          { 22, 267 }, { 22, 289 }, { 230, 267 }, { 230, 289 }, { 98, 347 }, { 158, 347 }, { 127, 347 } };
// Position of each speaker type 0..24 (-1: none).
constexpr int kTypePosition[25] = { -1, 0, 1, 2, 1, 1, 1, 3, 4, 5, 4, 4, 4, 8, 9, 9, 10, 11, 11, 6, 7, 7, 12, 13, 14 };

// Picture is the first of three consecutive images; setUpPositions loads picture, +1 and +2, and
// uses +2 again for every checked look.
struct MarkerSpec {
    int id;
    int x, y, w, h;
    int picture;
};
// Markers of types 1..24, by type.
constexpr MarkerSpec kMarkerSpecs[24] = {
    { 6040, 69, 190, 10, 10, 7100 },
    { 6041, 69, 211, 10, 10, 7103 },
    { 6042, 69, 234, 10, 10, 7106 },
    { 6043, 69, 211, 10, 10, 7103 },
    { 6044, 69, 211, 10, 10, 7103 },
    { 6045, 69, 211, 10, 10, 7103 },
    { 6046, 212, 190, 10, 10, 7110 },
    { 6047, 212, 211, 10, 10, 7113 },
    { 6048, 212, 234, 10, 10, 7116 },
    { 6049, 212, 211, 10, 10, 7113 },
    { 6050, 212, 211, 10, 10, 7113 },
    { 6051, 212, 211, 10, 10, 7113 },
    { 6055, 69, 264, 10, 10, 7100 },
    { 6056, 69, 287, 10, 10, 7106 },
    { 6057, 69, 287, 10, 10, 7106 },
    { 6058, 212, 264, 10, 10, 7110 },
    { 6059, 212, 287, 10, 10, 7116 },
    { 6060, 212, 287, 10, 10, 7116 },
    { 6052, 140, 174, 10, 13, 7120 },
    { 6053, 137, 192, 10, 13, 7123 },
    { 6054, 137, 194, 10, 13, 7123 },
    { 6061, 105, 327, 10, 13, 585 },
    { 6062, 166, 327, 10, 13, 588 },
    { 6063, 136, 327, 10, 13, 582 },
};

// The id less kIdFamily is the index into m_family, so the ids must stay consecutive.
struct FamilyButtonSpec {
    int id;
    int x, y, w, h;
    int picture; // normal; +3 checked
};
// Buttons 6800 to 6802 share one rectangle, as do 6804 to 6806. Only one of each set may be
// visible at a time, which RefreshFamilyButtons ensures by hiding them all before it shows one.
constexpr FamilyButtonSpec kFamilyButtonSpecs[12]
    = { { 6800, 85, 199, 10, 10, 7340 }, { 6801, 85, 199, 10, 10, 7400 }, { 6802, 85, 199, 10, 10, 7390 },
          { 6803, 85, 221, 10, 10, 7410 }, { 6804, 199, 199, 10, 10, 7350 }, { 6805, 199, 199, 10, 10, 7430 },
          { 6806, 199, 199, 10, 10, 7420 }, { 6807, 199, 221, 10, 10, 7440 }, { 6808, 85, 273, 10, 10, 7360 },
          { 6809, 199, 273, 10, 10, 7370 }, { 6810, 159, 181, 10, 13, 7330 }, { 6811, 123, 317, 10, 13, 7380 } };

// kFamilies is the count that ends the loops over families, so a new family goes before it and
// needs a case in each switch below.
enum Family { kCentre, kFrontLeft, kFrontRight, kRearLeft, kRearRight, kSubwoofers, kFamilies };
// Front families: the button of modes 1..4.
constexpr int kFrontLeftButtons[4] = { 6801, 6802, 6803, 6800 };
constexpr int kFrontRightButtons[4] = { 6805, 6806, 6807, 6804 };

const res::DialogUnits& units()
{
    // Built on the first call rather than at program load, then shared by the later ones.
    static const res::DialogUnits du(QStringLiteral("Arial"), 8);
    return du;
}

int markerIndexOfId(int id)
{
    // Index t stands for speaker type t + 1, the same shift that m_marker uses.
    for (int t = 0; t < 24; ++t)
        if (kMarkerSpecs[t].id == id)
            return t;
    return -1;
}

} // namespace

// Several types may share a position: 2, 4, 5 and 6 all give position 1. The table has 25 entries,
// so kSpeakerTypeMax must not grow past 24 without it.
int CLevel_Delay_Dlg::PositionOfType(int type)
{
    return type >= 0 && type <= kSpeakerTypeMax ? kTypePosition[type] : -1;
}

// Needs g_levelPageDelayUnit to be 1 to 3 already, because it is used here as an index and as the
// mode of the fields. Fields, markers and family buttons all end up hidden;
// SetupSpeakerTypeControls and RefreshFamilyButtons show the ones in use.
void CLevel_Delay_Dlg::setUpPositions()
{
    const res::DialogUnits& du = units();
    for (int p = 0; p < kPositions; ++p) {
        CNumEdit* f = m_delayField[p];
        CNumSpin* s = m_delaySpin[p];
        f->setGeometry(du.rect(kPositionPlaces[p].x, kPositionPlaces[p].y, 44, 10));
        f->setAlignment(Qt::AlignCenter);
        f->CreateSpinButton(kIdStepButton + p);
        f->SetSpinTarget(kIdDelaySpin + p, s);
        // Modes count from 0 and units from 1, so unit 3 is mode 2. StepDelay reads this mode back
        // to choose its step.
        f->SetMode(g_levelPageDelayUnit - 1);
        // The pattern limits the length to ten characters and does not check what they are.
        f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^.{0,10}$")), f));
        s->SetBuddy(f);
        s->SetRange32(0, kDelayMax);
        s->SetSpinKind(CNumSpin::kKindDelay);
        s->SetPosClamped(0);
        f->hide();
    }
    // Markers are kept by type (m_marker[type - 1]).
    for (int t = 0; t < kMarkers; ++t) {
        const MarkerSpec& m = kMarkerSpecs[t];
        CBtnPng* b = m_marker[t];
        ctl::setControlId(b, m.id);
        b->setGeometry(du.rect(m.x, m.y, m.w, m.h));
        b->LoadImages(m.picture, m.picture + 1, m.picture + 2);
        b->LoadCheckedImages(m.picture + 2, m.picture + 2, m.picture + 2);
        b->hide();
    }
    for (const FamilyButtonSpec& f : kFamilyButtonSpecs) {
        CBtnPng* b = m_family[f.id - kIdFamily];
        b->setGeometry(du.rect(f.x, f.y, f.w, f.h));
        b->LoadImages(f.picture, f.picture + 1, f.picture + 2);
        b->LoadCheckedImages(f.picture + 3, f.picture + 4, f.picture + 5);
        b->hide();
    }
    m_unit[g_levelPageDelayUnit - 1]->SetCheck(1);
}

// Ties an output to the position of its speaker type. When two outputs fall on one position, both
// keep their binding, but the spin carries the channel of the later call, so the order of calls
// decides which output the field edits.
void CLevel_Delay_Dlg::SetupSpeakerTypeControls(int type, int output)
{
    if (output < 0 || output >= kOutputs)
        return;
    const int p = PositionOfType(type);
    m_binding[static_cast<std::size_t>(output)] = p;
    if (p < 0)
        return;
    m_delaySpin[p]->SetChannelIndex(output);
    m_delayField[p]->ShowWindow(winstyle::SW_SHOW);
    // A position of 0 or more implies a type from 1 to 24, so the index is in range.
    m_marker[type - 1]->show();
}

// Translates a position into the output its field edits, or -1. If output 3 moves from position 0
// to position 8, the spin at 0 may still name 3, but m_binding[3] is now 8, so position 0 yields
// -1 and the old spin cannot change the output.
int CLevel_Delay_Dlg::outputOfSpin(int position) const
{
    if (position < 0 || position >= kPositions)
        return -1;
    const int k = m_delaySpin[position]->GetChannelIndex();
    // The spin names the output bound last; it must still be bound here.
    if (k < 0 || k >= kOutputs || m_binding[static_cast<std::size_t>(k)] != position)
        return -1;
    return k;
}

void CLevel_Delay_Dlg::OnPositionDelayEdited(int p)
{
    const int k = outputOfSpin(p);
    CKTV_OutData* o = out(k);
    if (!o)
        return;
    // The model is written only when the clamped value differs from the one it holds; the output
    // is selected either way.
    const int delay = std::clamp(m_delaySpin[p]->GetDelayPos(), 0, kDelayMax);
    if (delay != o->GetDelay())
        o->SetDelay(delay);
    SelectOutput(k);
}

// Types 6, 12, 15, 18, 21 and 24 belong to no family and give -1, so their delays never step with
// others, even where they share a position with a type that does.
int CLevel_Delay_Dlg::familyOfType(int type)
{
    if (type >= 1 && type <= 5)
        return kFrontLeft;
    if (type >= 7 && type <= 11)
        return kFrontRight;
    if (type == 13 || type == 14)
        return kRearLeft;
    if (type == 16 || type == 17)
        return kRearRight;
    if (type == 19 || type == 20)
        return kCentre;
    if (type == 22 || type == 23)
        return kSubwoofers;
    return -1;
}

namespace {

// The state word of one speaker family, null for a number that names none.
int* familyStateSlot(int family)
{
    SpeakerFamilyGroups& g = g_speakerFamilyGroups;
    switch (family) {
    case kCentre:
        return &g.centre.state;
    case kFrontLeft:
        return &g.frontLeft.state;
    case kFrontRight:
        return &g.frontRight.state;
    case kRearLeft:
        return &g.rearLeft.state;
    case kRearRight:
        return &g.rearRight.state;
    case kSubwoofers:
        return &g.subwoofers.state;
    default:
        return nullptr;
    }
}

} // namespace

// A state of 1 means linked and 0 unlinked. A negative state, also the answer for an unknown
// family, keeps the button hidden and makes clicks on it do nothing.
int CLevel_Delay_Dlg::familyState(int family) const
{
    const int* state = familyStateSlot(family);
    return state != nullptr ? *state : -1;
}

void CLevel_Delay_Dlg::setFamilyState(int family, int state)
{
    if (int* slot = familyStateSlot(family))
        *slot = state;
}

// An unknown number gets the centre list here, not an empty one, so callers must check the family
// first. The result refers to the global groups, and entries outside the output range have to be
// skipped by the reader.
const std::array<int, kOutputs>& CLevel_Delay_Dlg::familyMembers(int family) const
{
    const SpeakerFamilyGroups& g = g_speakerFamilyGroups;
    switch (family) {
    case kFrontLeft:
        return g.frontLeft.members;
    case kFrontRight:
        return g.frontRight.members;
    case kRearLeft:
        return g.rearLeft.members;
    case kRearRight:
        return g.rearRight.members;
    case kSubwoofers:
        return g.subwoofers.members;
    default:
        return g.centre.members;
    }
}

// Gives the one button that currently stands for the family. The front families choose it by their
// mode, so mode 2 on the left gives 6802, and a mode outside 1 to 4 gives -1, meaning no button.
int CLevel_Delay_Dlg::familyButtonId(int family) const
{
    const SpeakerFamilyGroups& g = g_speakerFamilyGroups;
    const auto modeButton = [](const int(&ids)[4], int mode) { return mode >= 1 && mode <= 4 ? ids[mode - 1] : -1; };
    switch (family) {
    case kCentre:
        return 6810;
    case kFrontLeft:
        return modeButton(kFrontLeftButtons, g.frontLeft.frontMode);
    case kFrontRight:
        return modeButton(kFrontRightButtons, g.frontRight.frontMode);
    case kRearLeft:
        return 6808;
    case kRearRight:
        return 6809;
    case kSubwoofers:
        return 6811;
    default:
        return -1;
    }
}

// Passes a step made on one spin to the rest of its family, if that family is linked. The output
// the step came from is left out, otherwise it would be stepped here as well.
void CLevel_Delay_Dlg::OnDelayLink(int spinId, int delta)
{
    const int p = spinId - kIdDelaySpin;
    const int k = outputOfSpin(p);
    if (k < 0)
        return;
    const int family = familyOfType(speakerTypeOf(k));
    if (family < 0 || familyState(family) != 1)
        return;
    for (int m : familyMembers(family))
        if (m >= 0 && m < kOutputs && m != k)
            StepDelay(m, delta);
}

// Moves one linked output by delta steps of the unit its field shows. In mode 0 the step is plain
// addition: from 958 with delta 5 gives 963, which the clamp turns into 960.
void CLevel_Delay_Dlg::StepDelay(int m, int delta)
{
    CKTV_OutData* o = out(m);
    const int p = m >= 0 && m < kOutputs ? m_binding[static_cast<std::size_t>(m)] : -1;
    if (!o || p < 0)
        return;
    CNumSpin* spin = m_delaySpin[p];
    const int from = std::clamp(spin->StoredPos(), 0, kDelayMax);
    int to = from;
    switch (m_delayField[p]->GetMode()) {
    case 1:
        to = StepDelayByCentimetre(from, delta);
        break;
    case 2:
        to = StepDelayByInch(from, delta);
        break;
    default:
        to = from + delta;
        break;
    }
    // The device takes 0..960 whatever a distance step computes.
    to = std::clamp(to, 0, kDelayMax);
    // Model and spin are updated together, and neither is touched when the value stays the same,
    // as for a member already at its limit.
    if (to != o->GetDelay()) {
        o->SetDelay(to);
        spin->SetPos(to);
    }
}

void CLevel_Delay_Dlg::OnUnitButton(int unit)
{
    if (unit < 1 || unit > 3 || unit == g_levelPageDelayUnit)
        return;
    ApplyDelayUnit(unit);
    SelectOutput(-1);
}

// Changes how delays are shown and stepped, and writes no delay itself. A unit outside 1 to 3
// falls back to 1. The old button is unchecked before the new one is checked, so applying the
// current unit again still leaves its button checked.
void CLevel_Delay_Dlg::ApplyDelayUnit(int unit)
{
    if (unit < 1 || unit > 3)
        unit = 1;
    if (g_levelPageDelayUnit >= 1 && g_levelPageDelayUnit <= 3)
        m_unit[g_levelPageDelayUnit - 1]->SetCheck(0);
    g_levelPageDelayUnit = unit;
    m_unit[unit - 1]->SetCheck(1);
    for (CNumEdit* f : m_delayField) {
        // The mode has to change before the text is refreshed, or the field would be rewritten in
        // the old unit.
        f->SetMode(unit - 1);
        f->RefreshText();
    }
}

// Hides each family's buttons, then shows the one that fits its present state and mode. For the
// front families all four are hidden, since the mode may have changed and the button shown earlier
// is not known here.
void CLevel_Delay_Dlg::RefreshFamilyButtons()
{
    for (int family = 0; family < kFamilies; ++family) {
        if (family == kFrontLeft || family == kFrontRight) {
            for (int id : family == kFrontLeft ? kFrontLeftButtons : kFrontRightButtons)
                m_family[id - kIdFamily]->hide();
        } else {
            m_family[familyButtonId(family) - kIdFamily]->hide();
        }
        const int state = familyState(family);
        const int id = familyButtonId(family);
        if (state < 0 || id < 0)
            continue;
        CBtnPng* b = m_family[id - kIdFamily];
        b->show();
        b->SetCheck(state == 1);
        // This only locks fields; the lock is lifted in OnFamilyButton when a family is unlinked.
        if (state == 1)
            SetMembersReadOnly(familyMembers(family), true);
    }
}

void CLevel_Delay_Dlg::SetMembersReadOnly(const std::array<int, kOutputs>& members, bool on)
{
    for (int m : members) {
        if (m < 0 || m >= kOutputs)
            continue;
        // An output whose type has no position has no field to lock.
        const int p = m_binding[static_cast<std::size_t>(m)];
        if (p >= 0)
            m_delayField[p]->SetReadOnly(on);
    }
}

// Selects the output whose delay field belongs to the marker. Type and position are both compared,
// because types 2 and 4 share position 1 yet have separate markers. The selection goes to the
// output the spin names, which may not be k when several outputs share the position.
void CLevel_Delay_Dlg::OnMarkerClicked(int markerId)
{
    const int t = markerIndexOfId(markerId);
    if (t < 0)
        return;
    const int p = PositionOfType(t + 1);
    for (int k = 0; k < kOutputs; ++k) {
        if (p < 0 || m_binding[static_cast<std::size_t>(k)] != p || speakerTypeOf(k) != t + 1)
            continue;
        const int owner = outputOfSpin(p);
        SelectOutput(owner);
        m_delayField[p]->setFocus(Qt::OtherFocusReason);
    }
}

// Finds the family by its current button, so a front button of another mode matches nothing and is
// ignored. A click then flips the link, and the members' fields become read-only when linked and
// editable when unlinked.
void CLevel_Delay_Dlg::OnFamilyButton(int buttonId)
{
    int family = -1;
    for (int f = 0; f < kFamilies && family < 0; ++f)
        if (familyButtonId(f) == buttonId)
            family = f;
    if (family < 0 || familyState(family) < 0)
        return;
    const int state = familyState(family) == 1 ? 0 : 1;
    setFamilyState(family, state);
    SetMembersReadOnly(familyMembers(family), state == 1);
    m_family[buttonId - kIdFamily]->SetCheck(state);
    SelectOutput(-1);
}
