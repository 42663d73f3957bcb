#include "pages/input/CInputNoise.h"

#include "pages/input/InDialogHost.h"

#include "controls/CaptionFit.h"
#include "controls/ControlMessages.h"
#include "controls/SkinFont.h"
#include "model/Globals.h"
#include "pages/output/TextFit.h"
#include "res/Skin.h"

#include <QPainter>

namespace {

constexpr int kThresholdMode = 23; // raw - 120 as "%0.0fdBu", raw 20 "OFF"
constexpr int kAttenMode = 38; // 100 - raw as "%0.0f%"
constexpr double kThresholdOffset = 120.0;
constexpr double kAttenOffset = 100.0;
constexpr int kFieldMaxChars = 8;
constexpr int kFontHeight = 14;

QFont fieldFont()
{
    static const QFont f = skinfont::arial(kFontHeight, 400);
    return f;
}

} // namespace

CInputNoise::CInputNoise(QWidget* parent)
    : InDialogBase(parent, QStringLiteral("Arial"), 7)
    , m_attenField(this, kIdAttenField)
    , m_attenSpin(this, kIdAttenSpin)
    , m_thresholdSpin(this, kIdThresholdSpin)
    , m_thresholdField(this, kIdThresholdField)
{
    const QSize bg = res::Skin::instance().size(kBackgroundEn);
    setFixedSize(bg.isValid() && !bg.isEmpty() ? bg : units().size(188, 107));
    place(&m_attenField, 117, 32, 34, 11);
    place(&m_thresholdField, 117, 65, 34, 11);
    place(&m_attenSpin, 166, 29, 14, 14);
    place(&m_thresholdSpin, 166, 62, 14, 14);
    m_attenSpin.hide();
    m_thresholdSpin.hide();
    m_attenField.setAlignment(Qt::AlignCenter);
    m_thresholdField.setAlignment(Qt::AlignCenter);
    // The threshold field shows no highlight: the selected text is the only sign
    // that a click made it the field being edited.
    textfit::captionWithCloseOnly(*this);
}

CInputNoise::~CInputNoise() = default;

void CInputNoise::OnInitDialog()
{
    setWindowTitle(QString::fromUtf8(UiText("噪声门限设置", "Input noise threshold set")));
    captionfit::FitCaption(this);

    m_thresholdSpin.SetBuddy(&m_thresholdField);
    m_thresholdSpin.SetRange32(kThresholdMin, kThresholdMax);
    m_thresholdField.SetScale(1.0);
    m_thresholdField.SetOffset(kThresholdOffset);
    m_thresholdField.SetMode(kThresholdMode, QStringLiteral("dBu"));
    m_thresholdField.setMaxLength(kFieldMaxChars);
    m_thresholdField.setFont(fieldFont());

    m_attenSpin.SetBuddy(&m_attenField);
    m_attenSpin.SetRange32(kAttenMin, kAttenMax);
    // Reversed: the up arrow lowers the raw value, so the shown percentage rises.
    m_attenSpin.SetSpinKind(CNumSpin::kKindReversed);
    m_attenField.SetScale(1.0);
    m_attenField.SetOffset(kAttenOffset);
    m_attenField.SetMode(kAttenMode, QStringLiteral("dB"));
    m_attenField.setMaxLength(kFieldMaxChars);
    m_attenField.setFont(fieldFont());

    // Both fields in one size, the one at which every value of either fits.
    QStringList texts = textfit::fieldTexts(m_thresholdField, kThresholdMin, kThresholdMax);
    texts += textfit::fieldTexts(m_attenField, kAttenMin, kAttenMax);
    textfit::fitField(m_thresholdField, fieldFont(), texts);
    textfit::fitField(m_attenField, fieldFont(), texts);

    // A stored byte outside the range leaves the field's text and is clamped on the
    // spin, which reports it.
    m_thresholdField.SetValue(g_systemData[kThresholdByte]);
    m_thresholdSpin.SetPos(g_systemData[kThresholdByte]);
    m_attenField.SetValue(g_systemData[kAttenByte]);
    m_attenSpin.SetPos(g_systemData[kAttenByte]);
}

void CInputNoise::CommitThreshold(int v)
{
    if (v == g_systemData[kThresholdByte])
        return;
    m_thresholdField.SetValue(v);
    m_thresholdSpin.SetPos(v);
    g_systemData[kThresholdByte] = static_cast<std::uint8_t>(m_thresholdSpin.StoredPos());
    if (m_ownerView)
        m_ownerView->MarkMasterDirty(1);
}

void CInputNoise::CommitAttenuation(int v)
{
    if (v == g_systemData[kAttenByte])
        return;
    m_attenField.SetValue(v);
    m_attenSpin.SetPos(v);
    g_systemData[kAttenByte] = static_cast<std::uint8_t>(m_attenSpin.StoredPos());
    // Marked whether or not a device is connected: the worker sends item 5 on the
    // next connection.
    g_masterDirty = 1;
}

plat::LParam CInputNoise::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam)
{
    if (msg != plat::WM_COMMAND)
        return 0;
    switch (ctl::loWord(wParam)) {
    case kIdThresholdField:
        CommitThreshold(m_thresholdField.GetValue());
        break;
    case kIdThresholdSpin:
        CommitThreshold(m_thresholdSpin.GetPos());
        break;
    case kIdAttenField:
        CommitAttenuation(m_attenSpin.GetPos());
        break;
    case kIdAttenSpin:
        CommitAttenuation(m_attenField.GetValue());
        break;
    default:
        break;
    }
    return 0;
}

void CInputNoise::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap bg = res::skinPixmap(g_chineseUi ? kBackgroundCn : kBackgroundEn, devicePixelRatio());
    if (!bg.isNull())
        captionfit::PaintBackground(p, this, bg);
    else
        p.fillRect(rect(), QColor(40, 44, 52));
}
