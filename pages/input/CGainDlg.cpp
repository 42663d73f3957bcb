/*
 * Runs a volume strip in which a fader, a number field and a hidden spin show the same value. User
 * actions arrive in OnMessage(), which brings the other controls into line and posts the result to
 * the view together with the strip's window id. Mute takes another path: it writes its byte in the
 * global system data and marks the owner view's master settings dirty. Create() has to run before
 * the strip is used, since it sets the ranges, links the controls and lets the background be
 * drawn.
 */
#include "pages/input/CGainDlg.h"

#include "pages/input/InDialogHost.h"
#include "pages/input/MixerMessages.h"

#include "controls/ControlMessages.h"
#include "model/Globals.h"
#include "res/DialogUnits.h"
#include "res/Skin.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kFieldMode = 25; // raw - 60 as "%0.0fdB", OFF at the minimum
constexpr double kFieldOffset = 60.0;
constexpr int kFaderMarginLeft = 30;
constexpr int kFaderMarginTop = 9;
constexpr int kFaderMarginRight = 1;
constexpr int kFaderMarginBottom = 8;
constexpr int kMuteBitmaps[6] = { 1007, 1006, 1008, 1008, 1009, 1007 };
constexpr int kMixerBitmapsCn[6] = { 1011, 1010, 1012, 1012, 1016, 1011 };
constexpr int kMixerBitmapsEn[6] = { 1013, 1014, 1015, 1015, 1017, 1013 };

// Template 737 is laid out in "MS Sans Serif" 8 dialog units.
const res::DialogUnits& templateUnits()
{
    // Built on the first call and then shared. By the Windows rule, a quarter of the base width
    // and an eighth of the base height, a 6 by 12 base makes one dialog unit 1.5 pixels each way.
    static const res::DialogUnits units(6, 12);
    return units;
}

// Taking the array by reference to exactly six elements makes the compiler reject a table of
// another length.
void setSix(CBitButton& b, const int (&ids)[6])
{
    b.SetBitmaps(ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]);
}

} // namespace

CGainDlg::CGainDlg(QWidget* parent, plat::MessageTarget* view, int windowId)
    : SkinnedPanel(parent)
    , m_view(view)
    , m_windowId(windowId)
    , m_mute(this, kIdMute)
    , m_mixer(this, kIdMixer)
    , m_field(this, kIdField)
    , m_spin(this, kIdSpin)
    , m_fader(this, kIdFader)
    , m_unitList(this)
{
    setFixedSize(kWidth, kHeight);
    const res::DialogUnits& u = templateUnits();
    m_field.setGeometry(u.rect(18, 20, 25, 9));
    m_field.setAlignment(Qt::AlignCenter);
    m_spin.setGeometry(u.rect(13, 67, 11, 14));
    // Hidden but still in use: it holds the field's number, which OnFieldCommitted() reads back.
    m_spin.hide();
    m_fader.move(u.x(1), u.y(37));
    m_unitList.setGeometry(u.rect(12, 91, 25, 13));
    ctl::setControlId(&m_unitList, kIdUnitList);
    m_unitList.hide();
    m_unitList.EnableWindow(false);
    m_mute.setGeometry(u.rect(16, 114, 20, 10));
    m_mixer.setGeometry(u.rect(4, 1, 13, 10));
    m_mixer.hide();
    m_mixer.setEnabled(false);
    watch(&m_field);
    watch(&m_fader);
}

CGainDlg::~CGainDlg() = default;

// Only the first call has an effect, so calling it again does not reset ranges or bitmaps. The
// flag is also what paintEvent() waits for before it loads a background.
void CGainDlg::Create()
{
    if (m_created)
        return;
    m_created = true;
    m_spin.SetBuddy(&m_field);
    m_spin.SetRange32(kVolumeMin, kVolumeMax);
    m_field.SetScale(1.0);
    // The offset is subtracted for display, so a raw 60 reads as 0dB.
    m_field.SetOffset(kFieldOffset);
    m_field.SetMode(kFieldMode, QString());
    m_field.SetBuddySlider(&m_fader);
    m_field.RefreshText();

    m_fader.SetRange(kVolumeMin, kVolumeMax, false);
    m_fader.SetMargin(kFaderMarginLeft, kFaderMarginTop, kFaderMarginRight, kFaderMarginBottom);
    m_fader.SetBuddyEdit(&m_field);

    setSix(m_mute, kMuteBitmaps);
    m_unitList.Create(this, kIdUnitList);
    m_unitList.SetHoverNotify(true);
    // Starts with the Chinese set whatever the language; UpdateMixerButtonBitmaps() chooses by
    // g_chineseUi.
    setSix(m_mixer, kMixerBitmapsCn);
}

void CGainDlg::SetVolume(int value)
{
    // A device value outside the range puts the fader at the nearer end; the
    // field keeps its previous text.
    m_fader.SetValue(std::clamp(value, m_fader.GetRangeMin(), m_fader.GetRangeMax()));
    m_field.SetValue(value);
}

// Reads the fader, not the field, so after SetVolume() with a value above the range it gives the
// upper end and not the number passed in.
int CGainDlg::GetVolume() const
{
    return m_fader.GetValue();
}

// Changes the fader only; the spin keeps the range set in Create(). SetVolume() clamps to this
// range with std::clamp, so `min` must not be greater than `max`.
void CGainDlg::SetSliderRange(int min, int max, bool redraw)
{
    m_fader.SetRange(min, max, redraw);
}

void CGainDlg::SetSliderChannelBitmap(int id, int activeId, bool transparent, unsigned colour, int x, int y)
{
    m_fader.SetBitmapChannel(id, activeId, transparent, colour, x, y);
}

void CGainDlg::SetSliderThumbBitmap(int id, int activeId, bool transparent, unsigned colour, int x, int y)
{
    m_fader.SetBitmapThumb(id, activeId, transparent, colour, x, y);
}

void CGainDlg::SetSliderThumbMask(int id)
{
    m_fader.SetThumbMaskBitmap(id);
}

void CGainDlg::SetBackground(int /*bitmapId*/)
{
    // The strip draws the background of the language and lock state it shows.
}

void CGainDlg::UpdateMixerButtonBitmaps()
{
    setSix(m_mixer, g_chineseUi ? kMixerBitmapsCn : kMixerBitmapsEn);
}

void CGainDlg::SetListButtonBitmap(int normalId, int hoverId)
{
    m_unitList.SetBitmaps(normalId, hoverId);
}

void CGainDlg::AddListItem(const QString& text)
{
    m_unitList.AddString(text);
}

void CGainDlg::SetListSel(int index)
{
    m_unitList.SetCurSel(index);
}

int CGainDlg::GetListSel() const
{
    return m_unitList.GetCurSel();
}

void CGainDlg::ClearList()
{
    m_unitList.ResetContent();
}

// The window id travels as the first parameter so that the view can tell strips apart. Without a
// view the report is dropped.
void CGainDlg::report(unsigned msg, int value)
{
    if (m_view)
        m_view->post(msg, static_cast<plat::WParam>(m_windowId), value);
}

// Runs for every step of a drag as well as at its end, so the view follows the fader live. The
// spin gets the value clamped to its own range, while the report carries the fader's value as it
// is.
void CGainDlg::OnFaderMoved(bool released)
{
    const int v = m_fader.GetValue();
    // Device values may lie outside the range; the field never shows more than it can.
    m_spin.SetPosClamped(v);
    // The focus moves to the field only once the fader is let go, not in the middle of a drag.
    if (released)
        m_field.setFocus(Qt::OtherFocusReason);
    report(mixmsg::kMasterVolume, v);
}

// The opposite direction to OnFaderMoved(): the spin's position is the source and the fader
// follows.
void CGainDlg::OnFieldCommitted()
{
    const int v = m_spin.GetPos();
    m_fader.SetValue(v);
    report(mixmsg::kMasterVolume, v);
}

// The check is the inverse of the byte: unchecked, a press stores 0 and checks the button; the
// next press stores 1 and unchecks it. The check is set here, so the button must not toggle itself
// as well. The byte is written before the dirty mark, so it is already new when MarkMasterDirty()
// runs.
void CGainDlg::OnMute()
{
    const int old = m_mute.GetCheck();
    // Pressing the unchecked button mutes (0), the checked one unmutes (1).
    g_systemData[kMasterOnByte] = static_cast<std::uint8_t>(old ? 1 : 0);
    if (m_ownerView)
        m_ownerView->MarkMasterDirty(1);
    m_mute.SetCheck(old ? 0 : 1);
}

void CGainDlg::OnMixerButton()
{
    const int state = m_mixer.GetCheck() ? 0 : 1;
    report(mixmsg::kMixerButton, state);
    m_mixer.SetCheck(state);
}

plat::LParam CGainDlg::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam)
{
    switch (msg) {
    case plat::WM_COMMAND:
        // The low word of a WM_COMMAND parameter is the control id. The high word, the
        // notification code, is not looked at, so any notification from the field or the spin
        // counts as a commit.
        switch (ctl::loWord(wParam)) {
        case kIdField:
        case kIdSpin:
            OnFieldCommitted();
            break;
        case kIdMute:
            OnMute();
            break;
        case kIdMixer:
            OnMixerButton();
            break;
        default:
            break;
        }
        break;
    case ctl::WM_USER_FADER_MOVING:
    case ctl::WM_USER_FADER_MOVED:
        if (wParam == static_cast<plat::WParam>(kIdFader))
            OnFaderMoved(msg == ctl::WM_USER_FADER_MOVED);
        break;
    case ctl::WM_USER_ITEM_PICKED:
        // The view gets the position counted from 1: the first entry, index 0, is reported as 1.
        report(mixmsg::kDelayUnitPicked, m_unitList.GetCurSel() + 1);
        break;
    default:
        break;
    }
    return 0;
}

int CGainDlg::PaintedBackgroundId() const
{
    const bool locked = g_presetLocked != 0;
    if (g_chineseUi)
        return locked ? kBackgroundLockedCn : kBackgroundCn;
    return locked ? kBackgroundLockedEn : kBackgroundEn;
}

void CGainDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int id = PaintedBackgroundId();
    // Only the background of the language and lock state shown is drawn; the others
    // wait until a switch shows them.
    const QPixmap bg = m_created ? res::skinPixmap(id, devicePixelRatio()) : QPixmap();
    if (!bg.isNull())
        p.drawPixmap(0, 0, bg);
    else
        p.fillRect(rect(), QColor(40, 44, 52));
}
