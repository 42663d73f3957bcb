/*
 * Shows and edits the sixteen input levels of one output, keeping a field, a fader and a hidden
 * spin per row in step. Control messages arrive in OnMessage, which finds the row from the control
 * id and calls applyLevel; that clamps the value, copies it to the other two controls, m_levels
 * and the output object, and posts it to the owner. LoadMixLevels and SetDefaultMix go from data
 * to controls and post nothing themselves. The output index must be set before InitColumn, which
 * copies it into the selection record. The current column comes from the global g_curOutput, which
 * is only read here.
 */
#include "pages/input/CRouteMixCom.h"

#include "controls/ControlMessages.h"
#include "controls/SkinFont.h"
#include "controls/WinStyles.h"
#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "res/Skin.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kLevelMode = 33; // integer clamped to the range
constexpr int kFaderValueMode = 33; // value = position
constexpr int kFieldFontHeight = 14;
constexpr int kMixByteOffset = 264; // the sixteen mix bytes of an output block

// Template positions (dialog units) of each row's field and fader.
struct RowPlace {
    int fieldX, fieldY, faderX, faderY;
};
constexpr RowPlace kPlaces[CRouteMixCom::kRows] = {
    { 3, 3, 27, 3 },
    { 3, 21, 27, 21 },
    { 3, 40, 27, 39 },
    { 3, 58, 27, 58 },
    { 3, 77, 27, 76 },
    { 3, 95, 27, 95 },
    { 3, 114, 27, 113 },
    { 3, 132, 27, 132 },
    { 2, 151, 26, 150 },
    { 2, 170, 26, 169 },
    { 2, 188, 26, 188 },
    { 2, 206, 26, 206 },
    { 2, 225, 26, 224 },
    { 2, 244, 26, 243 },
    { 3, 262, 27, 261 },
    { 2, 280, 27, 279 },
};
// The column is shown at 92 x 441 pixels; the rows spread over its height.
int px(int dluX)
{
    // Integer division drops the fraction: 27 gives 108 / 5 = 21.
    return dluX * 4 / 5;
}
int py(int dluY)
{
    // The last field, at 280, lands on 414 + 4 = 418 and with its height of 14 ends at 432, inside
    // the column's 441.
    return dluY * 37 / 25 + 4;
}
// The field holds "100" with room on both sides, so the figures keep clear of the
// column's frame; the fader starts after it and ends before the last row's button,
// which stands at its template place wholly inside the column.
constexpr int kFieldWidth = 26;
// In row 1 the field covers x 3 to 28 (px(3) + 1, 26 wide) and the fader starts at px(27) + 8 =
// 29, so they meet without overlapping.
constexpr int kFaderShift = 8;
constexpr int kFieldHeight = 14;
constexpr int kButtonX = 94; // dialog units
constexpr int kButtonWidth = 13;
constexpr int kButtonHeight = 11;

// Fader skins: current column, other columns.
constexpr int kChannelCurrent = 1182;
constexpr int kThumbCurrent = 1099;
constexpr int kThumbCurrentActive = 1100;
constexpr int kChannelOther = 1096;
constexpr int kThumbOther = 1192;

constexpr int kRowBitmapsCn[6] = { 996, 997, 998, 998, 999, 996 };
constexpr int kRowBitmapsEn[6] = { 1000, 1001, 1002, 1002, 1003, 1000 };

// Indexed by row - 1, so the order must match the id arrays. Rows 13/14 and 15/16 are left/right
// pairs, in line with the odd/even split of the default levels.
const char* const kTipsCn[CRouteMixCom::kRows] = { "高电平1", "高电平2", "高电平3", "高电平4", "高电平5", "高电平6",
    "高电平7", "高电平8", "AUX1", "AUX2", "AUX3", "AUX4", "数字左", "数字右", "蓝牙左", "蓝牙右" };
const char* const kTipsEn[CRouteMixCom::kRows]
    = { "Hi.Level1", "Hi.Level2", "Hi.Level3", "Hi.Level4", "Hi.Level5", "Hi.Level6", "Hi.Level7", "Hi.Level8", "AUX1",
          "AUX2", "AUX3", "AUX4", "SPDIF-L", "SPDIF-R", "Bluetooth-L", "Bluetooth-R" };

QFont fieldFont()
{
    static const QFont f = skinfont::arial(kFieldFontHeight, 400);
    return f;
}

// Default levels of a speaker position for the left (odd) and right (even) rows;
// false for a code that has none.
bool defaultMix(int type, int& left, int& right)
{
    switch (type) {
    case 0:
        // Code 0 counts as known: returning true makes SetDefaultMix write zeros, whereas an
        // unknown code keeps the levels already held.
        left = right = 0;
        return true;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 13:
    case 14:
    case 15:
    case 22:
        // For code 1, rows 1, 3, 5 up to 15 get 100 and rows 2, 4, 6 up to 16 get 0.
        left = CRouteMixCom::kLevelMax;
        right = 0;
        return true;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 16:
    case 17:
    case 18:
    case 23:
        left = 0;
        right = CRouteMixCom::kLevelMax;
        return true;
    case 19:
    case 20:
    case 21:
    case 24:
        left = right = CRouteMixCom::kLevelMax;
        return true;
    default:
        // left and right are not written here, so the caller must test the result before using
        // them.
        return false;
    }
}

} // namespace

CRouteMixCom::CRouteMixCom(QWidget* parent)
    : SkinnedPanel(parent)
{
    setFixedSize(kWidth, kHeight);
    for (int i = 0; i < kRows; ++i) {
        // m_rows counts from 0 while the accessors, messages and m_levels count rows from 1, so
        // row 1 is m_rows[0] and m_levels[1].
        Row& r = m_rows[static_cast<std::size_t>(i)];
        r.field = std::make_unique<CNumEdit>(this, kFieldIds[i]);
        r.fader = std::make_unique<CBitmapSlider>(this, kFaderIds[i]);
        r.spin = std::make_unique<CNumSpin>(this, kSpinIds[i]);
        r.button = std::make_unique<CBitButton>(this, kButtonIds[i]);
        const RowPlace& p = kPlaces[i];
        r.field->setGeometry(px(p.fieldX) + 1, py(p.fieldY), kFieldWidth, kFieldHeight);
        r.field->setAlignment(Qt::AlignCenter);
        r.fader->move(px(p.faderX) + kFaderShift, py(p.faderY));
        r.fader->SetNotify(true);
        r.spin->hide();
        // Only the last row's button is left visible, right of its fader.
        r.button->setGeometry(px(kButtonX), py(p.fieldY) + 1, kButtonWidth, kButtonHeight);
        if (kButtonIds[i] != kVisibleButtonId)
            r.button->hide();
        // Filtering the events of the visible controls lets a press on any of them select this
        // column too. The spin is hidden and receives no mouse or key input, so it is not watched.
        watch(r.field.get());
        watch(r.fader.get());
        watch(r.button.get());
    }
}

// The rows are members and go before the QWidget base does; each control leaves the child list as
// it is deleted, so Qt does not delete it a second time.
CRouteMixCom::~CRouteMixCom() = default;

// Compared afresh at each call. After g_curOutput changes, UpdateSelectionSkin has to run, because
// the fader skins are set there and do not follow by themselves.
bool CRouteMixCom::IsCurrent() const
{
    return m_outputIndex == g_curOutput;
}

QString CRouteMixCom::Tooltip(int row) const
{
    // Rows 0 and 17 give an empty text instead of reading outside the tables; 0 is also what rowOf
    // returns for an unknown id.
    if (row < 1 || row > kRows)
        return QString();
    return QString::fromUtf8(UiText(kTipsCn[row - 1], kTipsEn[row - 1]));
}

void CRouteMixCom::InitColumn()
{
    // Both backgrounds are fetched once, for the pixel ratio at this moment; paintEvent only picks
    // between them.
    m_background = res::skinPixmap(kBackgroundNormal, devicePixelRatio());
    m_currentBackground = res::skinPixmap(kBackgroundCurrent, devicePixelRatio());
    for (int n = 1; n <= kRows; ++n) {
        Field(n).setToolTip(Tooltip(n));
        Fader(n).setToolTip(Tooltip(n));
    }
    UpdateSelectionSkin();
    for (int n = 1; n <= kRows; ++n) {
        CNumEdit& field = Field(n);
        CBitmapSlider& fader = Fader(n);
        CNumSpin& spin = Spin(n);
        spin.SetBuddy(&field);
        field.SetScale(1.0);
        field.SetMode(kLevelMode, QString());
        spin.SetRange32(0, kLevelMax);
        field.setFont(fieldFont());
        fader.SetValueMode(kFaderValueMode);
        fader.SetVertical(false);
        fader.SetRange(0, kLevelMax, false);
        fader.SetHoverNotify(true);
        fader.SetMargin(2, 1, 1, 2);
        // Field and fader are linked in both directions, and the spin to the field above, so all
        // three controls of a row know their partner.
        field.SetBuddySlider(&fader);
        fader.SetBuddyEdit(&field);
    }
    // The output index is copied here and not updated by a later SetOutputIndex, so that call has
    // to come first. Row 0 means that no row has changed yet.
    m_selection = { m_outputIndex, 0 };
    m_initialised = true;
}

// Writes the three controls only; storing the level in m_levels and in the output object is left
// to the callers.
void CRouteMixCom::showLevel(int row, int level)
{
    Spin(row).SetPosClamped(level);
    Field(row).SetValue(level);
    Fader(row).SetValue(level);
}

void CRouteMixCom::setRowModel(int row, int level)
{
    // Without an output object the level lives only in m_levels and the controls. The cast keeps
    // the low eight bits, so a level has to be within 0..255 to arrive unchanged.
    if (m_output)
        m_output->SetMixLevel(row, static_cast<std::uint8_t>(level));
}

void CRouteMixCom::LoadMixLevels()
{
    // The output object holds what the user set, including changes the worker has
    // not sent yet; after a load from the device or a file it equals the image.
    for (int n = 1; n <= kRows; ++n) {
        // Stays 0 when there is no output object and the index is outside 0..kOutputs - 1, which
        // also keeps the image from being read out of bounds.
        int level = 0;
        if (m_output)
            level = m_output->GetMixLevel(n);
        else if (m_outputIndex >= 0 && m_outputIndex < kOutputs)
            level = g_imageOutputs[m_outputIndex][kMixByteOffset + n - 1];
        // A stored byte can be as high as 255; 200, for example, is shown and kept as 100. The
        // source itself is not corrected here.
        level = std::clamp(level, 0, kLevelMax);
        m_levels[static_cast<std::size_t>(n)] = level;
        showLevel(n, level);
    }
    update();
}

void CRouteMixCom::SetDefaultMix(int speakerType)
{
    int left = 0;
    int right = 0;
    const bool known = defaultMix(speakerType, left, right);
    for (int n = 1; n <= kRows; ++n) {
        // With an unknown code m_levels stays as it is, and the lines below show those levels and
        // write them to the output again.
        if (known)
            m_levels[static_cast<std::size_t>(n)] = (n % 2 == 1) ? left : right;
        const int level = m_levels[static_cast<std::size_t>(n)];
        showLevel(n, level);
        setRowModel(n, level);
    }
}

void CRouteMixCom::UpdateTooltips()
{
    // The reference to an array of exactly six keeps the length in the type, so both language
    // tables must have six ids.
    const int(&ids)[6] = g_chineseUi ? kRowBitmapsCn : kRowBitmapsEn;
    for (int n = 1; n <= kRows; ++n) {
        Field(n).setToolTip(Tooltip(n));
        Fader(n).setToolTip(Tooltip(n));
        Button(n).SetBitmaps(ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]);
    }
}

void CRouteMixCom::ResetSliderSkins()
{
    for (int n = 1; n <= kRows; ++n) {
        // Sets id 0 for both parts; UpdateSelectionSkin gives the faders their column skins again.
        Fader(n).SetBitmapChannel(0);
        Fader(n).SetBitmapThumb(0);
    }
}

void CRouteMixCom::UpdateSelectionSkin()
{
    const bool current = IsCurrent();
    for (int n = 1; n <= kRows; ++n) {
        CBitmapSlider& f = Fader(n);
        if (current) {
            f.SetBitmapChannel(kChannelCurrent, kChannelCurrent, false);
            // Only the current column has a separate active thumb; the others pass one id for both
            // states, so theirs looks the same while active.
            f.SetBitmapThumb(kThumbCurrent, kThumbCurrentActive, false);
        } else {
            f.SetBitmapChannel(kChannelOther, kChannelOther, false);
            f.SetBitmapThumb(kThumbOther, kThumbOther, false);
        }
        // Nothing is set on the field, but its text is grey unless this output is current, so it
        // must be repainted when that changes.
        Field(n).update();
    }
    update();
}

void CRouteMixCom::applyLevel(int row, Source source)
{
    int value = 0;
    switch (source) {
    case Source::Field:
        // Posted before the value report below, so the owner is told of the row first and of its
        // level second.
        if (m_owner)
            m_owner->post(mixmsg::kRowSelected, static_cast<plat::WParam>(row), 0);
        // The field is read but not written back. An entry of 120 puts 100 into the spin, the
        // fader and the output.
        value = std::clamp(Field(row).GetValue(), 0, kLevelMax);
        Spin(row).SetPosClamped(value);
        Fader(row).SetValue(value);
        break;
    case Source::Spin:
        value = std::clamp(Spin(row).GetPos(), 0, kLevelMax);
        Field(row).SetValue(value);
        Fader(row).SetValue(value);
        break;
    case Source::Fader:
        value = std::clamp(Fader(row).GetValue(), 0, kLevelMax);
        Field(row).SetValue(value);
        Spin(row).SetPosClamped(value);
        break;
    }
    m_value = value;
    m_levels[static_cast<std::size_t>(row)] = value;
    // This output alone: the outputs of its link group keep their own mix.
    setRowModel(row, value);
    m_selection.row = row;
    // The message carries the address of m_selection, not a copy: the column must still exist when
    // it is handled, and the row read then is the one changed last.
    if (m_owner)
        m_owner->post(mixmsg::kColumnValue, reinterpret_cast<plat::WParam>(&m_selection), value);
}

int CRouteMixCom::rowOf(const int (&ids)[kRows], int id) const
{
    // The ids are not evenly spaced (field ids step by 2 up to row 10, then jump from 2836 to
    // 2860), so the row is searched, not calculated. Fader id 2843 gives row 4; the result 0 for
    // no match lets callers use it as a condition.
    for (int i = 0; i < kRows; ++i)
        if (ids[i] == id)
            return i + 1;
    return 0;
}

void CRouteMixCom::OnLButtonDown()
{
    if (m_outputIndex == g_curOutput || !m_owner)
        return;
    // The column does not make itself current; it asks the owner to, and then clears the row
    // selection with row 0.
    m_owner->post(mixmsg::kColumnSelected, static_cast<plat::WParam>(m_outputIndex), 0);
    m_owner->post(mixmsg::kRowSelected, 0, 0);
}

plat::LParam CRouteMixCom::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam)
{
    switch (msg) {
    case plat::WM_COMMAND: {
        const int id = static_cast<int>(ctl::loWord(wParam));
        const unsigned code = ctl::hiWord(wParam);
        // Fields and spins are applied whatever the notification code is. The four id arrays share
        // no id, so the order of these tests does not affect the result.
        if (const int row = rowOf(kFieldIds, id)) {
            applyLevel(row, Source::Field);
        } else if (const int spinRow = rowOf(kSpinIds, id)) {
            applyLevel(spinRow, Source::Spin);
        } else if (const int faderRow = rowOf(kFaderIds, id)) {
            // A click on a fader only selects its row; its value comes with the fader messages
            // below.
            if (code == winstyle::STN_CLICKED && m_owner)
                m_owner->post(mixmsg::kRowSelected, static_cast<plat::WParam>(faderRow), 0);
        } else if (const int buttonRow = rowOf(kButtonIds, id)) {
            CBitButton& b = Button(buttonRow);
            b.SetCheck(b.GetCheck() ? 0 : 1);
        }
        break;
    }
    // Handled alike, so the level is already written and reported during a drag, not just at its
    // end.
    case ctl::WM_USER_FADER_MOVING:
    case ctl::WM_USER_FADER_MOVED:
        if (const int row = rowOf(kFaderIds, static_cast<int>(wParam)))
            applyLevel(row, Source::Fader);
        break;
    default:
        break;
    }
    return 0;
}

bool CRouteMixCom::preTranslate(QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        OnLButtonDown();
        // A field being edited gives up the focus and takes its text; the press
        // then reaches the control as usual.
        setFocus(Qt::MouseFocusReason);
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Moving the focus to the column makes a field being edited commit. Tab and Backtab are
        // consumed as well, so they do not walk from control to control.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape
            || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            setFocus(Qt::OtherFocusReason);
            return true;
        }
        // Swallows the copy and paste shortcuts before the field sees them.
        if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Paste))
            return true;
    }
    return false;
}

bool CRouteMixCom::eventFilter(QObject* watched, QEvent* e)
{
    if (preTranslate(e))
        return true;
    // Skips SkinnedPanel's filter, since preTranslate has already handled Enter and Esc.
    return QWidget::eventFilter(watched, e);
}

bool CRouteMixCom::event(QEvent* e)
{
    // Keys are caught here because QWidget::event turns Tab into a focus move before keyPressEvent
    // would run.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) {
        if (preTranslate(e))
            return true;
    }
    return SkinnedPanel::event(e);
}

void CRouteMixCom::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown();
    SkinnedPanel::mousePressEvent(e);
}

void CRouteMixCom::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap& bg = IsCurrent() ? m_currentBackground : m_background;
    // A null pixmap, as before InitColumn has run, gives a plain dark fill.
    if (!bg.isNull())
        p.drawPixmap(0, 0, bg);
    else
        p.fillRect(rect(), QColor(40, 44, 52));
}
