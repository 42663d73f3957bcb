/*
 * Runs the strip of controls for one output channel: level, delay, mute, phase, speaker type, link
 * and input toggles. Controls send their messages to the strip, OnMessage passes them to a
 * handler, and the handler updates the related controls and reports the new value with the channel
 * index to the owner. In the other direction the setters put values on the controls. The strips
 * share a table by channel, which lets the keyboard focus travel from one strip's field to the
 * next. SetChannelIndex has to come before user actions, since handlers index global arrays with
 * the channel.
 */
#include "pages/output/COutRoute_Dlg.h"

#include "controls/ControlMessages.h"
#include "controls/SkinFont.h"
#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "pages/output/StripLinkGroups.h"
#include "res/Skin.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <mutex>

namespace {

constexpr int kLevelFieldMode = 23; // "%0.1fdB" of raw * 0.1 - 60, OFF at the bottom
// With this scale and offset a raw level of 600 reads 0.0dB and 450 reads -15.0dB, because 450 *
// 0.1 - 60 = -15.
constexpr double kLevelScale = 0.1;
constexpr double kLevelOffset = 60.0;
constexpr int kLevelChars = 6;
constexpr int kDelayChars = 5;
constexpr int kDelayModeMs = 0;

struct Faces {
    int normal, hover, pressed;
};
// The pressed picture of one state is the normal picture of the other (528 and 526 here), so
// holding the button down already shows where the click leads. The polarity pairs below follow the
// same pattern.
constexpr Faces kMuteOn { 526, 527, 528 };
constexpr Faces kMuteOff { 528, 530, 526 };
constexpr Faces kPolNormalCn { 4380, 4381, 4383 };
constexpr Faces kPolNormalEn { 4370, 4371, 4373 };
constexpr Faces kPolInvertedCn { 4383, 4384, 4380 };
constexpr Faces kPolInvertedEn { 4373, 4374, 4370 };
constexpr int kLinkUnchecked = 1018;
constexpr int kLinkUncheckedEn = 1019;
constexpr Faces kSpeakerFaces { 594, 595, 596 };
constexpr int kSpeakerChecked = 596;
constexpr int kSpeakerDisabled = 641;

// Input toggle k: pictures A, B, C and the hover picture of the on state.
struct InputFaces {
    int a, b, c, hover;
};
// Row k - 1 belongs to input k. The ids have to be listed because they follow no formula: the
// seventh row goes 1077, 1088, 1078.
constexpr std::array<InputFaces, COutRoute_Dlg::kInputs> kInputFaces { {
    { 1059, 1060, 1061, 1117 },
    { 1062, 1063, 1064, 1118 },
    { 1065, 1066, 1067, 1119 },
    { 1068, 1069, 1070, 1120 },
    { 1071, 1072, 1073, 1121 },
    { 1074, 1075, 1076, 1122 },
    { 1077, 1088, 1078, 1123 },
    { 1079, 1080, 1081, 1124 },
    { 1048, 1047, 1049, 1109 },
    { 1050, 1051, 1052, 1110 },
    { 1053, 1054, 1055, 1111 },
    { 1056, 1057, 1058, 1112 },
    { 1089, 1090, 1091, 1115 },
    { 1092, 1093, 1094, 1116 },
    { 1082, 1083, 1084, 1113 },
    { 1085, 1086, 1087, 1114 },
} };
// Template rectangles of the input toggles (dialog units).
constexpr std::array<std::array<int, 2>, COutRoute_Dlg::kInputs> kInputAt { {
    { 81, 110 },
    { 83, 110 },
    { 81, 122 },
    { 83, 122 },
    { 81, 110 },
    { 83, 122 },
    { 81, 122 },
    { 83, 126 },
    { 81, 130 },
    { 83, 134 },
    { 81, 138 },
    { 83, 140 },
    { 81, 142 },
    { 83, 144 },
    { 81, 146 },
    { 83, 148 },
} };

const QColor kCaptionNormal(220, 220, 220);
const QColor kCaptionHover(255, 102, 0);
const QColor kCaptionDisabled(210, 210, 210);

// Built on first use and not during static initialisation, when no application object exists yet
// for a QFont to rely on.
const QFont& arial12()
{
    static const QFont f = skinfont::arial(kFontArial12.height, kFontArial12.weight);
    return f;
}
// Static for a second reason: the speaker button is handed this font's address, which stays valid
// for the whole run.
const QFont& arial14()
{
    static const QFont f = skinfont::arial(kFontArial14.height, kFontArial14.weight);
    return f;
}

// Limits typing only: a longer text the strip shows ("-60.0dB") is never cut.
void limitTyping(QLineEdit* field, int chars)
{
    // For 6 characters the pattern becomes ^.{0,6}$, so an empty field is accepted too. The field
    // is the validator's parent and deletes it.
    const QRegularExpression upTo(QStringLiteral("^.{0,%1}$").arg(chars));
    field->setValidator(new QRegularExpressionValidator(upTo, field));
}

// The strips by channel: the fields of all twelve form one keyboard ring.
std::array<QPointer<COutRoute_Dlg>, kOutputs>& strips()
{
    // QPointer entries turn null when their widget is destroyed, so a lookup yields a live strip
    // or null. The array is local to the function so that it exists by the time the first strip
    // registers.
    static std::array<QPointer<COutRoute_Dlg>, kOutputs> s;
    return s;
}

} // namespace

// The stop after the last delay field in moveFocus; while it is null, the focus stays where it is.
QWidget* g_masterVolumeField = nullptr;

// Returns null for a channel out of range and for one with no registered strip, so callers have to
// test the result.
COutRoute_Dlg* COutRoute_Dlg::Strip(int channel)
{
    if (channel < 0 || channel >= kOutputs)
        return nullptr;
    return strips()[channel].data();
}

COutRoute_Dlg::COutRoute_Dlg(QWidget* parent, plat::MessageTarget* owner)
    : QWidget(parent)
    , m_units(QStringLiteral("Arial"), 7)
    , m_owner(owner)
    , m_speaker(this, kIdSpeaker)
    , m_link(this, kIdLink)
    , m_select(this, kIdSelect)
    , m_mute(this, kIdMute)
    , m_levelField(this, kIdLevelField)
    , m_levelSpin(this, kIdLevelSpin)
    , m_fader(this, kIdFader)
    , m_delayField(this, kIdDelayField)
    , m_delaySpin(this, kIdDelaySpin)
    , m_phase(this, kIdPhase)
    , m_phaseDlg(this)
{
    // The toggles have to exist before OnInitDialog runs, because it places, hides and connects
    // them through these pointers.
    for (int k = 0; k < kInputs; ++k)
        m_inputs[k] = std::make_unique<CBitButton>(this, kInputIds[k]);
    setFixedSize(kStripWidth, kStripHeight);
    setFocusPolicy(Qt::StrongFocus);
    OnInitDialog();
}

// Takes the strip out of the table at the start of destruction. The QPointer would clear itself
// only in the base class destructor, after the strip's fields are gone, and until then moveFocus
// on another strip could still reach them.
COutRoute_Dlg::~COutRoute_Dlg()
{
    for (auto& s : strips())
        if (s == this)
            s = nullptr;
}

void COutRoute_Dlg::place(QWidget* w, int x, int y, int width, int height)
{
    // The strip is narrower than its template: a control that would reach past the
    // right edge is moved in so it shows whole, as the picture expects.
    QRect r = m_units.rect(x, y, width, height);
    // QRect::right() is the last column inside the rectangle, so the furthest position allowed is
    // kStripWidth - 1.
    if (r.right() >= kStripWidth)
        r.moveRight(kStripWidth - 1);
    w->setGeometry(r);
}

// Plays the part of a dialog template: it places the controls, routes their messages to the strip,
// ties level field, spin and fader together, and sets the starting pictures. Runs once, from the
// constructor, before a channel is known, so nothing here may index the per-channel arrays.
void COutRoute_Dlg::OnInitDialog()
{
    place(&m_select, 6, 11, 45, 10);
    place(&m_fader, 1, 36, 40, 65);
    place(&m_levelField, 37, 39, 28, 9);
    place(&m_levelSpin, 85, 112, 14, 14);
    place(&m_phase, 37, 62, 24, 11);
    place(&m_mute, 37, 85, 25, 10);
    place(&m_delayField, 30, 122, 34, 9);
    place(&m_delaySpin, 85, 116, 14, 14);
    place(&m_link, 37, 102, 21, 10);
    place(&m_speaker, 3, 31, 50, 10);
    for (int k = 0; k < kInputs; ++k) {
        place(m_inputs[k].get(), kInputAt[k][0], kInputAt[k][1], 11, 9);
        const InputFaces& f = kInputFaces[k];
        m_inputs[k]->SetBitmaps(f.b, f.a, f.c);
    }

    // Parts of the template nothing shows; their handlers and setters still work.
    m_levelSpin.hide();
    // The spins are hidden but, unlike the buttons below, not disabled. They still hold the
    // positions that OnLevelCommand and the delay report read.
    m_delaySpin.hide();
    for (CBitButton* b : { &m_link, &m_speaker }) {
        b->hide();
        b->setEnabled(false);
    }
    for (auto& b : m_inputs) {
        b->hide();
        b->setEnabled(false);
    }

    QList<QWidget*> targets { &m_speaker, &m_link, &m_select, &m_mute, &m_levelField, &m_levelSpin, &m_fader,
        &m_delayField, &m_delaySpin, &m_phase };
    m_speaker.setMessageTarget(this);
    m_link.setMessageTarget(this);
    m_select.setMessageTarget(this);
    m_mute.setMessageTarget(this);
    m_phase.setMessageTarget(this);
    m_levelField.setMessageTarget(this);
    m_levelSpin.setMessageTarget(this);
    m_fader.setMessageTarget(this);
    m_delayField.setMessageTarget(this);
    m_delaySpin.setMessageTarget(this);
    for (auto& b : m_inputs)
        b->setMessageTarget(this);

    // The strip's fields are bare text on the background, narrow enough that a frame
    // would scroll "-60.0dB" out of sight.
    for (CNumEdit* f : { &m_levelField, &m_delayField }) {
        f->setFrame(false);
        f->setTextMargins(0, 0, 0, 0);
        f->setContentsMargins(0, 0, 0, 0);
    }
    m_levelField.setAlignment(Qt::AlignCenter);
    m_levelField.SetScale(kLevelScale);
    m_levelField.SetOffset(kLevelOffset);
    m_levelField.SetMode(kLevelFieldMode);
    m_levelField.SetRange(0, kLevelMax);
    limitTyping(&m_levelField, kLevelChars);
    m_levelField.setFont(arial12());
    // Field, spin and fader show one level and must share the range 0 to kLevelMax; a different
    // limit on one of them would make the three disagree near the end.
    m_levelField.SetBuddySlider(&m_fader);
    {
        // Our font runs a little wider than the template was drawn for: the field
        // grows to the right until the widest level text fits, inside the strip. Its
        // left edge stays where the template puts it, beside the fader's thumb.
        QRect r = m_levelField.geometry();
        const int need = m_levelField.fontMetrics().horizontalAdvance(QStringLiteral("-60.0dB"))
            + 8; // QLineEdit keeps 2 px a side
        if (r.width() < need) {
            r.setWidth(std::min(need, kStripWidth - r.left()));
            m_levelField.setGeometry(r);
        }
    }
    m_levelSpin.SetBuddy(&m_levelField);
    m_levelSpin.SetRange32(0, kLevelMax);

    m_fader.SetVertical(true);
    m_fader.SetRange(0, kLevelMax);
    m_fader.SetMargin(5, 6, 1, 5);
    m_fader.SetBuddyEdit(&m_levelField);

    m_delayField.setAlignment(Qt::AlignCenter);
    m_delayField.SetMode(kDelayModeMs);
    // The range is in raw delay units whatever unit is shown; SetDelayUnit changes the mode and
    // leaves this range alone.
    m_delayField.SetRange(0, kDelayMax);
    limitTyping(&m_delayField, kDelayChars);
    m_delayField.setFont(arial12());
    m_delaySpin.SetBuddy(&m_delayField);
    m_delaySpin.SetRange32(0, kDelayMax);
    m_delaySpin.SetPosClamped(0);

    // The filter sees a key before the control does, which is how eventFilter takes Tab away from
    // the fields. The second loop skips the two fields because this one has handled them. The
    // input toggles get no filter.
    for (QWidget* w : { static_cast<QWidget*>(&m_levelField), static_cast<QWidget*>(&m_delayField) })
        w->installEventFilter(this);
    for (QWidget* w : targets)
        if (w != &m_levelField && w != &m_delayField)
            w->installEventFilter(this);

    // Sets the starting picture without telling the owner; the report is made in OnMute.
    SetMute(1);
    m_link.SetBitmaps(kLinkUnchecked, kLinkUnchecked, kLinkUnchecked);
    m_speaker.SetBitmaps(kSpeakerFaces.normal, kSpeakerFaces.hover, kSpeakerFaces.pressed, kSpeakerChecked,
        kSpeakerChecked, kSpeakerChecked);
    m_speaker.SetDisabledBitmaps(kSpeakerDisabled, kSpeakerDisabled);
    m_speaker.SetFonts(&arial14(), &arial14(), &arial14(), &arial14(), &arial14(), &arial14());
    m_speaker.SetTextColors(
        kCaptionNormal, kCaptionHover, kCaptionHover, kCaptionNormal, kCaptionNormal, kCaptionNormal);
    m_speaker.SetDisabledTextColor(kCaptionDisabled);
    m_linkClickKind = 0;
    showPhaseBitmaps();
}

// Queues the message, so the caller carries on and OnMessage runs later from the event loop. A
// message still waiting when the strip is destroyed is dropped.
void COutRoute_Dlg::post(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    QPointer<COutRoute_Dlg> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, msg, wParam, lParam] {
            if (self)
                self->OnMessage(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

// The immediate counterpart of post: OnMessage runs inside the call and its result comes back, 1
// for the fader messages and 0 for the others.
plat::LParam COutRoute_Dlg::send(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    return OnMessage(msg, wParam, lParam);
}

void COutRoute_Dlg::reportToOwner(unsigned msg, plat::WParam w, plat::LParam l)
{
    if (m_owner != nullptr)
        m_owner->post(msg, w, l);
}

// An index out of range changes nothing, and the strip keeps its old slot. Otherwise the old slot
// is emptied first, so a strip is listed once at most: going from channel 2 to 5 leaves slot 2
// null. A strip already in the new slot is replaced there.
void COutRoute_Dlg::SetChannelIndex(int index)
{
    if (index < 0 || index >= kOutputs)
        return;
    for (auto& s : strips())
        if (s == this)
            s = nullptr;
    m_channelIndex = index;
    strips()[index] = this;
}

// ---- Setters the view calls ---------------------------------------------------------

void COutRoute_Dlg::SetBackgroundBitmap(int id)
{
    m_background = id;
    m_backgroundSize = res::Skin::instance().size(id);
    update();
}

void COutRoute_Dlg::SetChannelButtonBitmaps(int normal, int hover, int pressed)
{
    // The last three pictures are for the checked state. Using the pressed one for each makes a
    // selected strip look held down, whether or not the pointer is over it.
    m_select.SetBitmaps(normal, hover, pressed, pressed, pressed, pressed);
    m_select.update();
}

void COutRoute_Dlg::SetSliderChannelBitmap(int id, int activeId, bool transparent, unsigned colour, int x, int y)
{
    m_fader.SetBitmapChannel(id, activeId, transparent, colour, x, y);
}

void COutRoute_Dlg::SetSliderThumbBitmap(int id, int activeId, bool transparent, unsigned colour, int x, int y)
{
    m_fader.SetBitmapThumb(id, activeId, transparent, colour, x, y);
}

void COutRoute_Dlg::SetSelected(bool selected)
{
    m_select.SetCheck(selected ? 1 : 0);
}

// The clamp keeps the array read in bounds whatever the channel index holds. An unknown type is
// captioned as kSpeakerNone, but the stored type is not altered. The text matters even while the
// button is hidden, because OnPhaseButton passes it to the phase dialog.
void COutRoute_Dlg::UpdateCaption()
{
    int type = g_outputSpeakerType[std::clamp(m_channelIndex, 0, kOutputs - 1)];
    if (type < 0 || type > kSpeakerTypeMax)
        type = kSpeakerNone; // a type from a file or the device outside the table
    m_speaker.setText(QString::fromUtf8(UiText(g_speakerTypeNamesCn[type], g_speakerTypeNamesEn[type])));
    m_speaker.update();
}

void COutRoute_Dlg::SetLevel(int raw)
{
    // Device and file values reach the controls clamped, never as a range error.
    raw = std::clamp(raw, 0, kLevelMax);
    // Fader and spin are both set because each is read on its own later: OnFader takes the level
    // from the fader, OnLevelCommand from the spin.
    m_fader.SetValue(raw);
    m_levelSpin.SetPosClamped(raw);
    m_fader.update();
}

void COutRoute_Dlg::SetDelay(int raw)
{
    m_delaySpin.SetPosClamped(std::clamp(raw, 0, kDelayMax));
}

// Stores the state as exactly 0 or 1, which OnMute flips and reports. A nonzero value selects the
// kMuteOn pictures.
void COutRoute_Dlg::SetMute(int on)
{
    m_on = on ? 1 : 0;
    const Faces& f = m_on ? kMuteOn : kMuteOff;
    m_mute.SetBitmaps(f.normal, f.hover, f.pressed);
    m_mute.update();
}

// Changes the picture and the remembered state, not the channel's polarity. Once a channel is
// attached, showPhaseBitmaps reads the polarity from it again, so a value set here that differs
// from the channel lasts until the next such call.
void COutRoute_Dlg::SetPhase(int inverted)
{
    m_polarityShown = inverted ? 1 : 0;
    const bool cn = m_language != 0;
    const Faces& f = m_polarityShown ? (cn ? kPolInvertedCn : kPolInvertedEn) : (cn ? kPolNormalCn : kPolNormalEn);
    m_phase.SetBitmaps(f.normal, f.hover, f.pressed);
    m_phase.update();
}

// The phase button alone follows from here; the speaker caption and the link pictures have their
// own calls, UpdateCaption and ResetLinkBitmaps.
void COutRoute_Dlg::SetLanguage(int chinese)
{
    m_language = chinese ? 1 : 0;
    showPhaseBitmaps();
}

void COutRoute_Dlg::showPhaseBitmaps()
{
    // The button states the output's phase: a button that read "0°" while the
    // output is inverted would tell the user the opposite of what plays.
    SetPhase(m_channel != nullptr ? m_channel->GetPolarity() : m_polarityShown);
}

void COutRoute_Dlg::SetDelayUnit(int unit)
{
    if (unit < 1 || unit > 3)
        return;
    // The unit buttons take no focus, so a delay still being typed is committed
    // first; then the shown delay, however it was set, is shown in the new unit.
    const int raw = std::clamp(m_delayField.GetDelayValue(), 0, kDelayMax);
    // Units 1 to 3 become modes 0 to 2, so unit 1 is kDelayModeMs. The raw value had to be read
    // before this line, while typed text still had the meaning of the old unit.
    m_delayField.SetMode(unit - 1);
    m_delaySpin.SetPosClamped(raw);
    // The text now comes from the raw value and not from the user. Left marked as modified, it
    // would be parsed back, and the rounding of the display could shift the delay.
    m_delayField.SetModified(0);
}

// k counts from 1 while the arrays count from 0; other values are ignored. Input 1 switched on
// shows 1061, 1117 and 1060 as normal, hover and pressed; switched off it shows 1060, 1059 and
// 1061. As with mute, the pressed picture is the normal one of the other state.
void COutRoute_Dlg::SetInputState(int k, int state)
{
    if (k < 1 || k > kInputs)
        return;
    m_inputStates[k - 1] = state;
    const InputFaces& f = kInputFaces[k - 1];
    if (state > 0)
        m_inputs[k - 1]->SetBitmaps(f.c, f.hover, f.b);
    else
        m_inputs[k - 1]->SetBitmaps(f.b, f.a, f.c);
    m_inputs[k - 1]->update();
}

// ---- User actions -------------------------------------------------------------------

void COutRoute_Dlg::OnMute()
{
    SetMute(m_on ? 0 : 1);
    // The new state goes out at once; the button does not wait for an answer from the owner.
    reportToOwner(WM_USER_STRIP_MUTE, m_channelIndex, m_on);
}

void COutRoute_Dlg::OnPhaseButton()
{
    m_phaseDlg.SetChannel(m_channelIndex, m_channel);
    m_phaseDlg.SetSpeakerName(m_speaker.text().toStdString());
    // When m_runPhase is set it runs in place of the modal loop. It has to return after the
    // dialog's work is done, because the polarity is read again right after it.
    if (m_runPhase)
        m_runPhase(m_phaseDlg);
    else
        m_phaseDlg.exec();
    showPhaseBitmaps();
}

// Handles a level from the field or the spin. Both cases read the spin, whose buddy is the field,
// and then bring the fader into line. Needs a valid channel index for the edited mark.
void COutRoute_Dlg::OnLevelCommand()
{
    const int v = std::clamp(m_levelSpin.GetPos(), 0, kLevelMax);
    m_fader.SetValue(v);
    m_fader.update();
    reportToOwner(WM_USER_STRIP_LEVEL, m_channelIndex, v);
    g_outputEdited[m_channelIndex] = 1;
}

// Mirrors OnLevelCommand: here the fader is the source and the spin follows. The level is taken
// over and reported only if the id is the fader's own.
void COutRoute_Dlg::OnFader(bool takeFocus, plat::WParam id)
{
    if (id == static_cast<plat::WParam>(kIdFader)) {
        const int v = std::clamp(m_fader.GetValue(), 0, kLevelMax);
        m_lastLevel = v;
        m_levelSpin.SetPosClamped(v);
        // Set for the message that ends a movement, not for those during it. Moving the focus to
        // the strip also takes it away from a field that was being edited.
        if (takeFocus)
            setFocus(Qt::OtherFocusReason);
        reportToOwner(WM_USER_STRIP_LEVEL, m_channelIndex, v);
    }
    g_outputEdited[m_channelIndex] = 1;
}

// k runs from 1 to kInputs and is not checked here. The message number is derived from it, so the
// input messages have to be consecutive: k = 3 sends WM_USER_STRIP_INPUT1 + 2.
void COutRoute_Dlg::OnInputToggle(int k)
{
    const int next = m_inputStates[k - 1] ? 0 : 1;
    SetInputState(k, next);
    reportToOwner(WM_USER_STRIP_INPUT1 + static_cast<unsigned>(k - 1), m_channelIndex, next);
}

// Works out which speaker types this output may take by removing its own type from the shared
// tables for a moment, copying the result and putting the type back. Between the release and the
// restore the globals are not in their real state, so an early return in that stretch would leave
// the output without a type. A stored type outside the table is written back as kSpeakerNone.
std::array<COutRoute_Dlg::SpeakerItem, kSpeakerTypeCount> COutRoute_Dlg::ComputeSpeakerMenu()
{
    const int c = m_channelIndex;
    int t = g_outputSpeakerType[c];
    if (t < 0 || t > kSpeakerTypeMax)
        t = kSpeakerNone;
    // The states as if this output had no type: what it may move to.
    ReleaseSpeakerType(t, c);
    g_outputSpeakerType[c] = kSpeakerNone;
    SelectSpeakerType(kSpeakerNone, 0);
    // The snapshot holds the menu states first and the speaker types of the outputs behind them,
    // at offset kSpeakerMenuItems.
    std::copy(std::begin(g_speakerMenuState), std::end(g_speakerMenuState), m_snapshot.begin());
    std::copy(std::begin(g_outputSpeakerType), std::end(g_outputSpeakerType), m_snapshot.begin() + kSpeakerMenuItems);
    ReleaseSpeakerType(kSpeakerNone, c);
    g_outputSpeakerType[c] = static_cast<std::uint8_t>(t);
    SelectSpeakerType(t, 0);
    // The copy was made while this output counted as having no type, so its own entry is corrected
    // afterwards.
    m_snapshot[kSpeakerMenuItems + c] = static_cast<std::uint8_t>(t);

    std::array<SpeakerItem, kSpeakerTypeCount> items {};
    for (int i = 0; i <= kSpeakerTypeMax; ++i) {
        SpeakerItem& it = items[i];
        // The entry for no speaker can be chosen at any time, so its snapshot state is not
        // consulted. The current type is likewise enabled and ticked whatever the snapshot says.
        if (i == kSpeakerNone) {
            it.enabled = true;
            it.checked = t == kSpeakerNone;
        } else if (i == t) {
            it = { true, true };
        } else {
            // Pairs are enabled, then checked. A type marked as taken is ticked but grey, a
            // blocked one is grey without a tick, and a free one can be picked.
            switch (m_snapshot[i]) {
            case kSpeakerTaken:
                it = { false, true };
                break;
            case kSpeakerBlocked:
                it = { false, false };
                break;
            case kSpeakerFree:
                it = { true, false };
                break;
            default:
                break;
            }
        }
    }
    return items;
}

void COutRoute_Dlg::OnSpeakerButton()
{
    const auto items = ComputeSpeakerMenu();
    // Item 0 heads the popup; the others lie in sub-menus by position: Front and
    // Rear with a Left and a Right part, then Center and Subwoofer.
    struct Family {
        const char* cn;
        const char* en;
        int first, last;
    };
    // The ranges rely on the numbering of the speaker types: each front side is six consecutive
    // values starting at its tweeter.
    static constexpr Family kFront[]
        = { { "左", "Left", kSpFlTweeter, kSpFlTweeter + 5 }, { "右", "Right", kSpFrTweeter, kSpFrTweeter + 5 } };
    static constexpr Family kRear[]
        = { { "左", "Left", kSpRlTweeter, kSpRlFull }, { "右", "Right", kSpRrTweeter, kSpRrFull } };
    // popup() returns while the menu is still open, so a member has to own the menu; a local
    // object would be destroyed at once. Opening it again replaces the previous menu.
    m_menu = std::make_unique<QMenu>(this);
    auto addItem = [this, &items](QMenu* menu, int type) {
        QAction* a = menu->addAction(QString::fromUtf8(UiText(g_speakerTypeNamesCn[type], g_speakerTypeNamesEn[type])));
        a->setCheckable(true);
        a->setChecked(items[type].checked);
        a->setEnabled(items[type].enabled);
        a->setData(kSpeakerMenuIdBase + type);
        // The slot runs after OnSpeakerButton has returned, so it captures the type by value; the
        // items array that the outer lambda refers to no longer exists then.
        connect(a, &QAction::triggered, this, [this, type] { OnSpeakerCommand(type); });
    };
    auto addRange = [&addItem](QMenu* menu, int first, int last) {
        for (int type = first; type <= last; ++type)
            addItem(menu, type);
    };
    addItem(m_menu.get(), kSpeakerNone);
    QMenu* front = m_menu->addMenu(QString::fromUtf8(UiText("前置", "Front")));
    for (const Family& f : kFront)
        addRange(front->addMenu(QString::fromUtf8(UiText(f.cn, f.en))), f.first, f.last);
    QMenu* rear = m_menu->addMenu(QString::fromUtf8(UiText("后置", "Rear")));
    for (const Family& f : kRear)
        addRange(rear->addMenu(QString::fromUtf8(UiText(f.cn, f.en))), f.first, f.last);
    addRange(m_menu->addMenu(QString::fromUtf8(UiText("中置", "Center"))), kSpCTweeter, kSpCFull);
    addRange(m_menu->addMenu(QString::fromUtf8(UiText("超低音", "Subwoofer"))), kSpSubLeft, kSpSubMono);
    g_speakerMenuOpen = 1;
    connect(m_menu.get(), &QMenu::aboutToHide, this, [] { g_speakerMenuOpen = 0; });
    const QRect r = m_speaker.geometry();
    // QRect::bottom() is the last row of the button, so adding 2 leaves one free row between
    // button and menu.
    m_menu->popup(mapToGlobal(QPoint(r.left(), r.bottom() + 2)));
}

// Reports a choice but does not store it: g_outputSpeakerType is unchanged here. Choosing the
// current type again, or a value outside the table, sends nothing.
void COutRoute_Dlg::OnSpeakerCommand(int type)
{
    if (type < 0 || type > kSpeakerTypeMax)
        return;
    if (g_outputSpeakerType[m_channelIndex] == type)
        return;
    reportToOwner(WM_USER_STRIP_SPEAKER, m_channelIndex, type);
}

void COutRoute_Dlg::OnLinkButton(plat::WParam click)
{
    const int next = striplink::HandleClick(*this, click);
    if (next < 0)
        return; // a right click on an unlinked strip changes nothing
    finishLink(next);
}

// Link groups count from 1 and the picture table from 0. Group 3 uses table[2]; a value of 0 gives
// index -1 and falls back to the unchecked picture, as does a number beyond kOutputs.
void COutRoute_Dlg::ResetLinkBitmaps(int chinese)
{
    const int unchecked = chinese ? kLinkUnchecked : kLinkUncheckedEn;
    const int g = g_linkGroup[m_channelIndex] - 1;
    const auto& table = chinese ? striplink::kCheckedCn : striplink::kCheckedEn;
    const int checked = g >= 0 && g < kOutputs ? table[g] : unchecked;
    m_link.SetBitmaps(unchecked, unchecked, unchecked, checked, checked, checked);
    m_link.update();
}

// Runs after HandleClick because it copies the group number that click left in g_linkGroup into
// the device image. The inner block ends the lock straight after the byte is written, so the
// channel and button calls run without it.
void COutRoute_Dlg::finishLink(int newCheck)
{
    const int c = m_channelIndex;
    {
        std::lock_guard lock(g_sendLock);
        g_deviceImage.bytes[ImageOutputOffset(c) + striplink::kLinkGroupByte]
            = static_cast<std::uint8_t>(g_linkGroup[c] & 0xFF);
    }
    if (m_channel != nullptr)
        m_channel->SetLimiterChanged(1);
    m_link.SetCheck(newCheck);
}

// ---- Keyboard ring --------------------------------------------------------------------

void COutRoute_Dlg::moveFocus(int fieldId, bool next)
{
    auto& all = strips();
    const int i = m_channelIndex;
    // Yields null for a channel outside the range or without a strip, which the end of moveFocus
    // turns into no movement.
    auto field = [&all](int strip, bool level) -> QWidget* {
        if (strip < 0 || strip >= kOutputs || all[strip].isNull())
            return nullptr;
        return level ? static_cast<QWidget*>(&all[strip]->LevelField())
                     : static_cast<QWidget*>(&all[strip]->DelayField());
    };
    QWidget* target = nullptr;
    // The path goes through the level fields by channel, then the delay fields, then the master
    // volume. From the last level field, next leads to the delay field of strip 0, and going back
    // from there leads to the last level field again. Going back from the first level field asks
    // for strip -1 and stays put.
    if (fieldId == kIdLevelField)
        target = next ? (i + 1 < kOutputs ? field(i + 1, true) : field(0, false)) : field(i - 1, true);
    else if (fieldId == kIdDelayField)
        target = next ? (i + 1 < kOutputs ? field(i + 1, false) : g_masterVolumeField)
                      : (i > 0 ? field(i - 1, false) : field(kOutputs - 1, true));
    if (target != nullptr)
        target->setFocus(Qt::TabFocusReason);
}

// Returning true swallows an event, and false lets the control handle it as well. A left press on
// a control other than the two fields moves the focus to the strip, which ends typing in a field,
// and the click still arrives.
bool COutRoute_Dlg::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (watched != &m_levelField && watched != &m_delayField)
            setFocus(Qt::MouseFocusReason);
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(e);
    const bool isField = watched == &m_levelField || watched == &m_delayField;
    const int id = watched == &m_levelField ? kIdLevelField : kIdDelayField;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab and Shift+Tab both send the owner kKeyRight, unlike Enter and the arrows, which the
        // strip handles itself. The key is swallowed even outside the fields, so Qt's own focus
        // order does not step in.
        if (isField)
            reportToOwner(WM_USER_FIELD_TAB, static_cast<plat::WParam>(id), kKeyRight);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Posted, not called directly: the field receives the Enter key first and can finish its
        // text before the focus moves on.
        if (isField)
            post(WM_USER_FIELD_ENTER, static_cast<plat::WParam>(id), 0);
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (isField)
            post(WM_USER_FIELD_TAB, static_cast<plat::WParam>(id), key->key() == Qt::Key_Left ? kKeyLeft : kKeyRight);
        return false;
    case Qt::Key_Escape:
        setFocus(Qt::OtherFocusReason);
        return false;
    case Qt::Key_C:
    case Qt::Key_V:
        // Swallowing the key keeps a field's built-in copy and paste from running; without Ctrl
        // the letter goes on to the control.
        if (key->modifiers() & Qt::ControlModifier) {
            post(key->key() == Qt::Key_C ? WM_USER_STRIP_COPY : WM_USER_STRIP_PASTE, 0, 0);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void COutRoute_Dlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The picture is requested for the current pixel ratio at each paint, so a move to a screen
    // with another scale needs no extra step. If it is missing, a plain dark fill takes its place.
    const QPixmap bg = res::Skin::instance().pixmap(m_background, res::ResKind::Bitmap, devicePixelRatio());
    if (!bg.isNull())
        p.drawPixmap(0, 0, bg);
    else
        p.fillRect(rect(), QColor(40, 42, 48));
}

// The single entry for messages, reached through post and send. Commands carry the control id in
// the low word of wParam; fixed ids are matched first, then the id ranges of the link and speaker
// menus, then the input toggles.
plat::LParam COutRoute_Dlg::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    switch (msg) {
    case plat::WM_COMMAND: {
        const int id = static_cast<int>(ctl::loWord(wParam));
        switch (id) {
        case kIdMute:
            OnMute();
            return 0;
        case kIdSelect:
            reportToOwner(WM_USER_STRIP_SELECT, m_channelIndex, 0);
            return 0;
        case kIdPhase:
            OnPhaseButton();
            return 0;
        case kIdLevelField:
        case kIdLevelSpin:
            OnLevelCommand();
            return 0;
        case kIdDelaySpin:
            reportToOwner(WM_USER_STRIP_DELAY, m_channelIndex, std::clamp(m_delaySpin.GetPos(), 0, kDelayMax));
            return 0;
        case kIdDelayField:
            // The field parsed its text before it reported; parsing again from here
            // would report once more, without end.
            // Once committed, the field's text is the program's: a mark left set
            // would parse the shown distance again at the next focus loss or unit
            // change, and a shown inch is several samples wide.
            if (!m_delayField.hasFocus())
                m_delayField.SetModified(0);
            reportToOwner(WM_USER_STRIP_DELAY, m_channelIndex, std::clamp(m_delayField.RawValue(), 0, kDelayMax));
            return 0;
        case kIdSpeaker:
            OnSpeakerButton();
            return 0;
        case kIdLink:
            return 0; // the clicks arrive as WM_USER+220
        default:
            break;
        }
        // Both menu ranges include their end values and rely on consecutive command ids.
        if (id >= striplink::kCmdNewGroup && id <= striplink::kCmdDissolveGroup) {
            striplink::MenuCommand(*this, id);
            return 0;
        }
        if (id >= kSpeakerMenuIdBase && id <= kSpeakerMenuIdBase + kSpeakerTypeMax) {
            OnSpeakerCommand(id - kSpeakerMenuIdBase);
            return 0;
        }
        // The table position becomes the 1-based input number that OnInputToggle expects.
        for (int k = 0; k < kInputs; ++k)
            if (kInputIds[k] == id) {
                OnInputToggle(k + 1);
                return 0;
            }
        return 0;
    }
    case ctl::WM_USER_FADER_MOVED:
        OnFader(true, wParam);
        return 1;
    case ctl::WM_USER_FADER_MOVING:
        OnFader(false, wParam);
        return 1;
    case ctl::WM_USER_LINK_CLICK:
        OnLinkButton(wParam);
        return 0;
    case WM_USER_FIELD_TAB:
        // Whatever is not kKeyLeft counts as forward.
        moveFocus(static_cast<int>(wParam), lParam != kKeyLeft);
        return 0;
    case WM_USER_FIELD_ENTER:
        moveFocus(static_cast<int>(wParam), true);
        return 0;
    default:
        return 0; // Ctrl+C / Ctrl+V and the rest: no action
    }
}
