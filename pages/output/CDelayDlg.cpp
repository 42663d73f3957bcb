/*
 * Turns clicks on the panel's buttons into changes of the delay unit or requests to the owner
 * page. A WM_COMMAND reaches send, directly or queued by post, and onCommand picks the handler
 * from the control's number. The unit handlers swap the pictures, keep the three stored states in
 * step and post the choice to the parent target; the map handlers call the owner and wait for its
 * answer. Pictures are chosen from g_chineseUi at the moment they are set, so a change of language
 * needs UpdateLanguage afterwards.
 */
#include "pages/output/CDelayDlg.h"

#include "controls/ControlMessages.h"
#include "model/Globals.h"
#include "res/Skin.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>

namespace {

// Unit pictures: three per unit and language from these bases, in the order
// milliseconds, centimetres, inches.
constexpr int kUnitBaseCn = 4330;
constexpr int kUnitBaseEn = 4320;
constexpr int kUnitStride = 3;

// Six picture numbers in the argument order of CBitButton::SetBitmaps; apply passes them by
// position, so reordering an entry changes which face it supplies.
struct MapFaces {
    int f[6];
};
constexpr MapFaces kResetCn { { 1166, 1167, 1168, 0, 0, 0 } };
constexpr MapFaces kResetEn { { 1169, 1170, 1171, 0, 0, 0 } };
constexpr MapFaces kLockCn { { 1146, 1150, 1156, 1160, 1161, 1146 } };
constexpr MapFaces kLockEn { { 1157, 1158, 1159, 1162, 1163, 1157 } };
constexpr MapFaces kLinkCn { { 1138, 1139, 1140, 1140, 1141, 1138 } };
constexpr MapFaces kLinkEn { { 1142, 1143, 1144, 1144, 1145, 1142 } };

void apply(CBitButton& b, const MapFaces& m)
{
    b.SetBitmaps(m.f[0], m.f[1], m.f[2], m.f[3], m.f[4], m.f[5]);
}

} // namespace

CDelayDlg::CDelayDlg(QWidget* parent, plat::MessageTarget* parentTarget)
    : QWidget(parent)
    , m_units(QStringLiteral("MS Sans Serif"), 8)
    , m_parentTarget(parentTarget)
    , m_reset(this, kIdMapReset)
    , m_link(this, kIdLinkLR)
    , m_lock(this, kIdMapLock)
    , m_msButton(this, kIdMs)
    , m_cmButton(this, kIdCm)
    , m_inchButton(this, kIdInch)
{
    setFocusPolicy(Qt::StrongFocus);
    // The English background sets the size for both languages, and paintEvent draws either picture
    // unscaled from the top left corner. Without a usable picture the size comes from 51 by 149
    // dialog units.
    const QSize bg = res::Skin::instance().size(kBackgroundEn);
    resize(bg.isValid() && !bg.isEmpty() ? bg : m_units.size(51, 149));
    m_msButton.setGeometry(m_units.rect(9, 16, 13, 10));
    m_cmButton.setGeometry(m_units.rect(9, 36, 13, 10));
    m_inchButton.setGeometry(m_units.rect(9, 57, 13, 10));
    m_reset.setGeometry(m_units.rect(11, 97, 26, 12));
    m_lock.setGeometry(m_units.rect(12, 105, 26, 12));
    m_link.setGeometry(m_units.rect(11, 108, 26, 12));
    for (CBitButton* b : { &m_reset, &m_lock, &m_link }) {
        b->hide();
        b->setEnabled(false);
    }
}

CDelayDlg::~CDelayDlg() = default;

CBitButton& CDelayDlg::Button(int id)
{
    switch (id) {
    case kIdMapReset:
        return m_reset;
    case kIdLinkLR:
        return m_link;
    case kIdMapLock:
        return m_lock;
    case kIdCm:
        return m_cmButton;
    case kIdInch:
        return m_inchButton;
    // An unknown number also yields the millisecond button, so a caller cannot detect a wrong id
    // from the result.
    default:
        return m_msButton;
    }
}

// Applies the stored states again, so values set before this call survive. All three start at 0,
// so no unit is lit until a setter or a click lights one.
void CDelayDlg::OnInitDialog()
{
    SetMsButton(m_ms);
    SetCmButton(m_cm);
    SetInchButton(m_inch);
    setMapBitmaps();
}

void CDelayDlg::setUnitButton(CBitButton& b, int unit, int on)
{
    // Units count from 1, hence the minus one: inches (3) in English start at 4320 + 3 * 2 = 4326,
    // so unlit uses 4326, 4327, 4328 and lit uses 4328, 4328, 4326.
    const int base = (g_chineseUi != 0 ? kUnitBaseCn : kUnitBaseEn) + kUnitStride * (unit - 1);
    // A lit button shows its pressed picture as its normal and hover face.
    if (on)
        b.SetBitmaps(base + 2, base + 2, base);
    else
        b.SetBitmaps(base, base + 1, base + 2);
    b.update();
}

// Changes this button alone: the other two keep their state and the parent hears nothing. Keeping
// a single unit lit is up to the click handlers, or to the caller.
void CDelayDlg::SetMsButton(int on)
{
    m_ms = on;
    setUnitButton(m_msButton, kUnitMs, on);
}

void CDelayDlg::SetCmButton(int on)
{
    m_cm = on;
    setUnitButton(m_cmButton, kUnitCm, on);
}

void CDelayDlg::SetInchButton(int on)
{
    m_inch = on;
    setUnitButton(m_inchButton, kUnitInch, on);
}

void CDelayDlg::setMapBitmaps()
{
    const bool cn = g_chineseUi != 0;
    apply(m_reset, cn ? kResetCn : kResetEn);
    apply(m_lock, cn ? kLockCn : kLockEn);
    apply(m_link, cn ? kLinkCn : kLinkEn);
}

// Set g_chineseUi before calling. The unit states are taken as given, and no unit message is
// posted.
void CDelayDlg::UpdateLanguage(int ms, int cm, int inch)
{
    SetMsButton(ms);
    SetCmButton(cm);
    SetInchButton(inch);
    setMapBitmaps();
    update();
}

void CDelayDlg::postUnit(int unit)
{
    if (m_parentTarget != nullptr)
        m_parentTarget->post(WM_USER_DELAY_UNIT, kOwnId, unit);
}

// The others are cleared only where their state equals 1, so the setters should be given 0 or 1.
// The message is posted last, when all three states already agree, and also when this unit was lit
// before.
void CDelayDlg::OnMsButton()
{
    SetMsButton(1);
    if (m_cm == 1)
        SetCmButton(0);
    if (m_inch == 1)
        SetInchButton(0);
    postUnit(kUnitMs);
}

void CDelayDlg::OnCmButton()
{
    SetCmButton(1);
    if (m_ms == 1)
        SetMsButton(0);
    if (m_inch == 1)
        SetInchButton(0);
    postUnit(kUnitCm);
}

void CDelayDlg::OnInchButton()
{
    SetInchButton(1);
    if (m_ms == 1)
        SetMsButton(0);
    if (m_cm == 1)
        SetCmButton(0);
    postUnit(kUnitInch);
}

void CDelayDlg::OnResetMapButton()
{
    if (m_owner != nullptr)
        m_owner->ResetOutputMap();
}

void CDelayDlg::OnLockMapButton()
{
    // The new check state is worked out before the owner is asked and shown only if it reports a
    // change; with no owner or a refusal the button stays as it was.
    const int next = m_lock.GetCheck() ? 0 : 1;
    if (m_owner != nullptr && m_owner->ToggleMapLock())
        m_lock.SetCheck(next);
}

void CDelayDlg::OnLinkLRButton()
{
    const int next = m_link.GetCheck() ? 0 : 1;
    if (m_owner != nullptr && m_owner->ToggleLinkLR())
        m_link.SetCheck(next);
}

plat::LParam CDelayDlg::onCommand(int id)
{
    switch (id) {
    case kIdMs:
        OnMsButton();
        break;
    case kIdCm:
        OnCmButton();
        break;
    case kIdInch:
        OnInchButton();
        break;
    case kIdMapReset:
        OnResetMapButton();
        break;
    case kIdMapLock:
        OnLockMapButton();
        break;
    case kIdLinkLR:
        OnLinkLRButton();
        break;
    default:
        break;
    }
    return 0;
}

void CDelayDlg::post(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    // The call returns before the message is handled, on a later turn of the event loop. The
    // guarded pointer drops the message if the panel has been destroyed by then.
    QPointer<CDelayDlg> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, msg, wParam, lParam] {
            if (self)
                self->send(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

plat::LParam CDelayDlg::send(unsigned msg, plat::WParam wParam, plat::LParam)
{
    // Only the low word of wParam, the control's number, is used; other messages are ignored and
    // answered with 0.
    if (msg == plat::WM_COMMAND)
        return onCommand(static_cast<int>(ctl::loWord(wParam)));
    return 0;
}

void CDelayDlg::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Takes the focus back to the panel and accepts the key, so Enter and Escape do not travel
        // on to the parent widget.
        setFocus(Qt::OtherFocusReason);
        e->accept();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void CDelayDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap bg = res::skinPixmap(g_chineseUi != 0 ? kBackgroundCn : kBackgroundEn, devicePixelRatio());
    if (bg.isNull())
        p.fillRect(rect(), QColor(40, 40, 40));
    else
        p.drawPixmap(0, 0, bg);
}
