#include "pages/output/CPhaseSettingDlg.h"

#include "controls/ControlMessages.h"
#include "controls/SkinFont.h"
#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "pages/output/TextFit.h"
#include "res/Skin.h"
#include "res/SkinKitTable.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace {

constexpr int kPhaseFieldMode = 34; // "%d°" of (raw - 20) * 2
constexpr int kFreqFieldMode = 8; // number followed by "Hz"
constexpr int kFaderValueMode = 34; // value = position + 20
constexpr int kFieldMaxChars = 6;
constexpr int kChannelTextX = 330;
constexpr int kChannelTextY = 40;
const QColor kChannelTextColour(156, 156, 156);

// Polarity button pictures: normal, hover, pressed.
struct Faces {
    int normal, hover, pressed;
};
constexpr Faces kInvertedCn { 4383, 4384, 4380 };
constexpr Faces kInvertedEn { 4373, 4374, 4370 };
constexpr Faces kNormalCn { 4380, 4381, 4383 };
constexpr Faces kNormalEn { 4370, 4371, 4373 };

constexpr int kThumbNormal = 1177;
constexpr int kThumbInverted = 1176;
constexpr int kPhaseAxis = 1205;
constexpr int kFreqAxis = 1175;
constexpr int kFreqThumb = 1206;

QFont arial14()
{
    static const QFont f = skinfont::arial(14, 400);
    return f;
}

} // namespace

CPhaseSettingDlg::CPhaseSettingDlg(QWidget* parent)
    : OutDialogBase(parent, QStringLiteral("Arial"), 7)
    , m_freqFader(this, kIdFreqFader)
    , m_polarityPicture(this, kIdPolarityPicture)
    , m_phaseFader(this, kIdPhaseFader)
    , m_freqSpin(this, kIdFreqSpin)
    , m_phaseSpin(this, kIdPhaseSpin)
    , m_freqField(this, kIdFreqField)
    , m_phaseField(this, kIdPhaseField)
    , m_polarityButton(this, kIdPolarityButton)
{
    const QSize bg = res::Skin::instance().size(kBackgroundEn);
    setFixedSize(bg.isValid() && !bg.isEmpty() ? bg : units().size(542, 239));
    place(&m_polarityButton, 90, 65, 34, 12);
    place(&m_polarityPicture, 9, 88, 20, 20);
    place(&m_phaseField, 253, 65, 40, 9);
    place(&m_phaseSpin, 513, 46, 14, 14);
    place(&m_phaseFader, 187, 88, 18, 14);
    place(&m_freqField, 465, 65, 40, 9);
    place(&m_freqSpin, 509, 29, 14, 14);
    place(&m_freqFader, 381, 89, 20, 20);
    // The template keeps both spins hidden: the fields and faders are the editors.
    m_phaseSpin.hide();
    m_freqSpin.hide();
    m_phaseField.setAlignment(Qt::AlignCenter);
    m_freqField.setAlignment(Qt::AlignCenter);
    // The three faders run across their pictures: the thumb (a waveform) slides
    // left and right over the axis.
    for (CBitmapSlider* f : { &m_phaseFader, &m_freqFader, &m_polarityPicture })
        f->SetVertical(false);
    textfit::captionWithCloseOnly(*this);
}

CPhaseSettingDlg::~CPhaseSettingDlg() = default;

void CPhaseSettingDlg::SetChannel(int index, CKTV_OutData* channel)
{
    m_channelIndex = index;
    m_channel = channel;
}

void CPhaseSettingDlg::OnInitDialog()
{
    m_phaseSpin.SetBuddy(&m_phaseField);
    m_phaseField.SetScale(1.0);
    m_phaseField.SetOffset(20.0);
    m_phaseField.SetMode(kPhaseFieldMode);
    limitTyping(&m_phaseField, kFieldMaxChars);
    m_phaseField.setFont(arial14());
    m_phaseSpin.SetRange32(kPhaseMin, kPhaseMax);

    m_phaseFader.SetRange(0, kPhaseMax - kPhaseMin);
    m_phaseFader.SetValueMode(kFaderValueMode);
    m_phaseFader.SetBitmapChannel(kPhaseAxis);
    m_phaseFader.SetBitmapThumb(kThumbNormal, kThumbNormal, true);
    m_phaseFader.SetMargin(27, 62, 25, 0);
    m_phaseFader.SetBuddyEdit(&m_phaseField);
    m_phaseFader.SetHoverNotify(true);
    m_phaseField.SetBuddySlider(&m_phaseFader);

    m_freqSpin.SetBuddy(&m_freqField);
    m_freqField.SetScale(20.0);
    m_freqField.SetOffset(20.0);
    m_freqField.SetMode(kFreqFieldMode);
    limitTyping(&m_freqField, kFieldMaxChars);
    m_freqField.setFont(arial14());
    m_freqSpin.SetRange32(kFreqMin, kFreqMax);

    m_freqFader.SetRange(0, kFreqMax - kFreqMin);
    m_freqFader.SetValueMode(kFaderValueMode);
    m_freqFader.SetBitmapChannel(kFreqAxis);
    m_freqFader.SetBitmapThumb(kFreqThumb, kFreqThumb, false);
    m_freqFader.SetMargin(27, 63, 28, 0);
    m_freqFader.SetBuddyEdit(&m_freqField);
    m_freqFader.SetHoverNotify(true);
    m_freqField.SetBuddySlider(&m_freqFader);

    m_polarityPicture.SetBitmapChannel(kFreqAxis);
    m_polarityPicture.SetBitmapThumb(kThumbNormal, kThumbInverted, false);
    m_polarityPicture.SetMargin(27, 62, 15, 0);
    m_polarityPicture.SetHoverNotify(false);

    // One size for both fields, the one at which every value fits whole.
    QStringList texts = textfit::fieldTexts(m_phaseField, kPhaseMin, kPhaseMax);
    for (const char* t : { "20000Hz", "10000Hz", "8888Hz" })
        texts << QString::fromLatin1(t);
    textfit::fitField(m_phaseField, arial14(), texts);
    textfit::fitField(m_freqField, arial14(), texts);

    setWindowTitle(QString::fromUtf8(UiText("相位设置", "Sets of Phase")));
    ReloadFromChannel();
    centreInSections();
}

void CPhaseSettingDlg::centreInSections()
{
    // The template's places, in units of its own face, fall beside the middles of
    // the sections as drawn here: each control keeps its height and stands on the
    // middle of its section, above or on the section's fader.
    const std::array<QRect, 3> sections = res::phaseDialogSections();
    const std::array<std::array<QWidget*, 2>, 3> columns { { { &m_polarityButton, &m_polarityPicture },
        { &m_phaseField, &m_phaseFader }, { &m_freqField, &m_freqFader } } };
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const QRect& s = sections[i];
        for (QWidget* w : columns[i])
            w->move(s.x() + (s.width() - w->width()) / 2, w->y());
    }
}

void CPhaseSettingDlg::ReloadFromChannel()
{
    if (m_channel == nullptr)
        return;
    showPolarity(m_channel->GetPolarity());
    // A word outside the editors' range (a file or device value) is shown clamped and
    // left as it is in the model until the user changes it.
    const int phase = std::clamp(m_channel->GetLimiterAttack(), kPhaseMin, kPhaseMax);
    m_phaseField.SetValue(phase);
    m_phaseSpin.SetPosClamped(phase);
    m_phaseFader.SetValue(phase);
    const int freq = std::clamp(m_channel->GetLimiterRelease(), kFreqMin, kFreqMax);
    m_freqField.SetValue(freq);
    m_freqSpin.SetPosClamped(freq);
    m_freqFader.SetValue(freq);
}

void CPhaseSettingDlg::showPolarity(int inverted)
{
    const bool cn = g_chineseUi != 0;
    const Faces f = inverted ? (cn ? kInvertedCn : kInvertedEn) : (cn ? kNormalCn : kNormalEn);
    m_polarityButton.SetBitmaps(f.normal, f.hover, f.pressed);
    const int thumb = inverted ? kThumbInverted : kThumbNormal;
    m_polarityPicture.SetBitmapThumb(thumb, thumb, false);
    m_polarityButton.update();
    m_polarityPicture.update();
    // A face of another size keeps the button on its section's middle.
    centreInSections();
}

void CPhaseSettingDlg::OnPolarityButton()
{
    if (m_channel == nullptr)
        return;
    const int next = m_channel->GetPolarity() ? 0 : 1;
    showPolarity(next);
    m_channel->SetPolarity(next);
}

void CPhaseSettingDlg::applyPhase(int v)
{
    if (m_channel == nullptr)
        return;
    v = std::clamp(v, kPhaseMin, kPhaseMax);
    if (v == m_channel->GetLimiterAttack())
        return;
    m_phaseField.SetValue(v);
    m_phaseSpin.SetPosClamped(v);
    m_phaseFader.SetValue(v);
    m_channel->SetLimiterAttack(v);
}

void CPhaseSettingDlg::applyFrequency(int v)
{
    if (m_channel == nullptr)
        return;
    v = std::clamp(v, kFreqMin, kFreqMax);
    if (v == m_channel->GetLimiterRelease())
        return;
    m_freqField.SetValue(v);
    m_freqSpin.SetPosClamped(v);
    m_freqFader.SetValue(v);
    m_channel->SetLimiterRelease(v);
}

plat::LParam CPhaseSettingDlg::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam)
{
    if (msg == plat::WM_COMMAND) {
        switch (ctl::loWord(wParam)) {
        case kIdPolarityButton:
            OnPolarityButton();
            break;
        case kIdPhaseField:
            applyPhase(m_phaseField.GetValue());
            break;
        case kIdPhaseSpin:
            applyPhase(m_phaseSpin.GetPos());
            break;
        case kIdFreqField:
            applyFrequency(m_freqField.GetValue());
            break;
        case kIdFreqSpin:
            applyFrequency(m_freqSpin.GetPos());
            break;
        default:
            break;
        }
        return 0;
    }
    if (msg == ctl::WM_USER_FADER_MOVING || msg == ctl::WM_USER_FADER_MOVED) {
        if (static_cast<int>(wParam) == kIdPhaseFader)
            applyPhase(m_phaseFader.GetValue());
        else if (static_cast<int>(wParam) == kIdFreqFader)
            applyFrequency(m_freqFader.GetValue());
        // The polarity picture can be dragged like a fader; it changes nothing.
        return 1;
    }
    return 0;
}

void CPhaseSettingDlg::showEvent(QShowEvent* e)
{
    OutDialogBase::showEvent(e);
    // The dialog holds the focus itself until the user picks a control: the window's
    // activation would hand it to the first control, the frequency fader, which
    // lights its field up, and a field clicked in an earlier run would open with its
    // text still selected.
    setFocus(Qt::OtherFocusReason);
    m_phaseField.deselect();
    m_freqField.deselect();
}

void CPhaseSettingDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap bg = res::skinPixmap(g_chineseUi != 0 ? kBackgroundCn : kBackgroundEn, devicePixelRatio());
    if (bg.isNull())
        p.fillRect(rect(), QColor(40, 40, 40));
    else
        p.drawPixmap(0, 0, bg);
    p.setFont(skinfont::arial(16, 700));
    p.setPen(kChannelTextColour);
    p.drawText(QRect(kChannelTextX, kChannelTextY, 200, 30), Qt::AlignLeft | Qt::AlignTop,
        QStringLiteral("CH%1  ").arg(m_channelIndex + 1));
}
