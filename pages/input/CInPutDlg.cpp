// The input page's window: its controls, their set-up and layout, painting, the
// language pictures, the selection look and the keyboard movement between fields.

#include "pages/input/CInPutDlg.h"

#include "pages/input/InputPageHost.h"
#include "pages/output/CFStatic.h"

#include "controls/CBitmapSlider.h"
#include "controls/CFontStatic.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "controls/CXPButton.h"
#include "controls/ControlMessages.h"
#include "controls/SkinFont.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "res/DialogUnits.h"
#include "res/Skin.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

// Null until OnInitDialog has started and again after the destructor, so users must test it before
// posting.
CInPutDlg* g_inputPage = nullptr;

namespace {

constexpr int kTemplateWidth = 1024;
constexpr int kTemplateHeight = 431;
constexpr int kFieldChars = 5;
constexpr int kLabelHeight = 14;
const QColor kLabelColour(0, 0, 0);
const QColor kMarkedColour(255, 0, 0);
const QColor kPageFill(38, 40, 46);

// Template places (dialog units of Arial 7) of the band columns: column c of a
// block starts at kColumnX + c * kColumnPitch.
constexpr int kColumnX = 8;
// With a pitch of 54, band 1 starts at 8 + 54 = 62 dialog units, leaving 14 units between fields
// 40 wide.
constexpr int kColumnPitch = 54;
constexpr int kFieldWidth = 40;
constexpr int kFieldHeight = 10;
constexpr int kLabelY = 168;
constexpr int kFreqY = 177;
constexpr int kQY = 188;
constexpr int kGainY = 199;
constexpr int kFaderY = 211;
constexpr int kFaderX = 6;
constexpr int kBypassY = 312;
constexpr int kBypassWidth = 12;
// Where the bypass buttons of bands 2 and up stand right of their fader (pixels).
constexpr int kBypassOffset = 17;
constexpr int kBypassOffsetBand10 = 18;

// Fader pictures and range.
constexpr int kFaderChannel = 610;
constexpr int kThumb = 626;
constexpr int kThumbActive = 627;
constexpr int kThumbMask = 628;
// Together with value mode 10 this covers the gain range exactly: position 0 gives 320, kGainMax,
// and position 240 gives 80, kGainMin. A change to one of these limits needs the others changed
// too.
constexpr int kFaderMax = 240;
constexpr int kFaderValueMode = 10; // value = 320 - position
constexpr int kChannelGraphicFirst = 621, kChannelGraphicLast = 622, kChannelGraphic = 620;
constexpr int kChannelParamFirst = 624, kChannelParamLast = 625, kChannelParam = 623;

constexpr int kFreqMin = 20, kFreqMax = 20000;
constexpr int kQMax = 295;
constexpr int kGainMin = 80, kGainMax = 320;
constexpr int kModeFreq = 4, kModeQ = 11, kModeGain = 10;

constexpr QPoint kModeStripPos(221, 462);

// Built at the first call and shared afterwards. The font and size must stay those the template
// places were measured in, or the whole layout shifts.
const res::DialogUnits& units()
{
    static const res::DialogUnits du(QStringLiteral("Arial"), 7);
    return du;
}

QRect dlu(int x, int y, int w, int h)
{
    return units().rect(x, y, w, h);
}

// The bands past the shown ones wrap round to the same columns, so band kShownBands lands on
// column 0 again. They can overlap because the constructor hides them.
int columnX(int band)
{
    return kColumnX + (band % CInPutDlg::kShownBands) * kColumnPitch;
}

} // namespace

// A link without a fader drops the value silently, so a caller may write through it whether or not
// it is bound.
void CInPutDlg::FaderLink::SetValue(int value)
{
    if (m_fader)
        m_fader->SetValue(value);
}

// Builds and places the controls only; pictures, ranges and buddies come later from InitControls.
// The button members name the page as their parent but are destroyed with it as members, while the
// controls made with new are deleted by Qt as children.
CInPutDlg::CInPutDlg(InputPageHost* host, QWidget* parent)
    : SkinnedPanel(parent)
    , m_host(host)
    , m_gainCaption(this, kIdGainCaption)
    , m_eqMode(this, kIdEqMode)
    , m_bypassAll(this, kIdBypassAll)
    , m_reset(this, kIdReset)
    , m_indicator(this, kIdIndicator)
    , m_sourceButton(this, kIdSourceMenu)
    , m_oneWay(this, kIdOneWay)
    , m_twoWay(this, kIdTwoWay)
    , m_sourceMenu(this)
{
    resize(units().size(kTemplateWidth, kTemplateHeight));
    m_curve = new CFStatic(this);
    ctl::setControlId(m_curve, kIdCurve);
    m_curve->setGeometry(dlu(5, 9, 814, 156));
    for (int i = 0; i < kBands; ++i) {
        const int x = columnX(i);
        m_label[i] = new CFontStatic(this);
        ctl::setControlId(m_label[i], kIdLabel + i);
        m_label[i]->setGeometry(dlu(x, kLabelY, kFieldWidth, 8));
        m_freq[i] = new CNumEdit(this, kIdFreq + i);
        m_freq[i]->setGeometry(dlu(x, kFreqY, kFieldWidth, kFieldHeight));
        m_q[i] = new CNumEdit(this, kIdQ + i);
        m_q[i]->setGeometry(dlu(x, kQY, kFieldWidth, kFieldHeight));
        m_gain[i] = new CNumEdit(this, kIdGain + i);
        m_gain[i]->setGeometry(dlu(x, kGainY, kFieldWidth, kFieldHeight));
        m_freqSpin[i] = new CNumSpin(this, kIdFreqSpin + i);
        m_qSpin[i] = new CNumSpin(this, kIdQSpin + i);
        m_gainSpin[i] = new CNumSpin(this, kIdGainSpin + i);
        m_fader[i] = new CBitmapSlider(this, kIdFader + i);
        m_fader[i]->move(units().point(x + kFaderX, kFaderY));
        m_bypass[i] = new CXPButton(this);
        ctl::setControlId(m_bypass[i], kIdBypass + i);
        m_bypass[i]->setGeometry(dlu(x + 14, kBypassY, kBypassWidth, kFieldHeight));
        // The link is bound as soon as the fader exists, so values can reach the fader through it
        // even before Create.
        m_faderLinks[i].Bind(m_fader[i]);
        // The spins stay hidden for every band, yet they are still set up as buddies of the fields
        // and their command ids are still served.
        for (QWidget* spin : { static_cast<QWidget*>(m_freqSpin[i]), static_cast<QWidget*>(m_qSpin[i]),
                 static_cast<QWidget*>(m_gainSpin[i]) })
            spin->hide();
        if (i >= kShownBands) {
            // The second block of the template: hidden, labels, faders and bypass
            // buttons disabled; their ids are still handled.
            for (QWidget* w : { static_cast<QWidget*>(m_label[i]), static_cast<QWidget*>(m_freq[i]),
                     static_cast<QWidget*>(m_q[i]), static_cast<QWidget*>(m_gain[i]), static_cast<QWidget*>(m_fader[i]),
                     static_cast<QWidget*>(m_bypass[i]) })
                w->hide();
            m_label[i]->setEnabled(false);
            m_fader[i]->Enable(false);
            m_bypass[i]->setEnabled(false);
        }
        // The page sees the fields' key presses before the fields do, which lets eventFilter take
        // over Enter, Tab and Escape.
        for (CNumEdit* f : { m_freq[i], m_q[i], m_gain[i] })
            f->installEventFilter(this);
    }
    m_gainCaption.setGeometry(dlu(812, kFreqY, 30, 10));
    m_gainCaption.setEnabled(false);
    for (int k = 0; k < kInputs; ++k) {
        m_input[k] = new CBitButton(this, kIdInput + k);
        m_input[k]->setGeometry(dlu(911, 12 + 18 * k, 40, 12));
    }
    m_indicator.setGeometry(dlu(854, 124, 56, 14));
    // The indicator and the gain caption are pictures rather than buttons: they stay disabled and
    // are given their look through SetDisabledBitmaps.
    m_indicator.setEnabled(false);
    m_sourceButton.setGeometry(dlu(911, 124, 56, 14));
    m_bypassAll.setGeometry(dlu(891, 196, 40, 12));
    m_reset.setGeometry(dlu(891, 214, 40, 12));
    m_eqMode.setGeometry(dlu(891, 232, 40, 12));
    m_oneWay.setGeometry(dlu(891, 262, 40, 12));
    m_twoWay.setGeometry(dlu(891, 280, 40, 12));
    for (int s = 0; s < 3; ++s) {
        m_subMode[s] = new CBitButton(this, kIdSubMode + s);
        m_subMode[s]->setGeometry(dlu(38, 374 + 16 * s, 40, 12));
    }
    // Each entry passes on its own item number, captured by value. The entries start without text,
    // and only entries 3 to 5 are named here, so kSources must be at least 6.
    for (int n = 0; n < kSources; ++n) {
        QAction* a = m_sourceMenu.addAction(QString());
        const int item = kMenuFirstSource + n;
        connect(a, &QAction::triggered, this, [this, item] { OnSourceMenuItem(item); });
    }
    const char* const auxNames[3] = { "AUX1", "AUX2", "AUX3" };
    for (int k = 0; k < 3; ++k)
        m_sourceMenu.actions().at(3 + k)->setText(QString::fromLatin1(auxNames[k]));
}

// The body runs while the faders still exist, because Qt deletes the child widgets later, in the
// base class destructor. The global is cleared only if it still names this page, so a newer page
// stays registered.
CInPutDlg::~CInPutDlg()
{
    // The level page posts through the pointer while it is set.
    if (g_inputPage == this)
        g_inputPage = nullptr;
    // The bands must not point at faders that are gone.
    unlinkFaders();
}

// A second call does nothing, which keeps the set-up in InitControls from running twice. A null
// parent keeps the one given to the constructor.
void CInPutDlg::Create(QWidget* parent)
{
    if (m_created)
        return;
    if (parent) {
        setParent(parent);
        setWindowFlags(Qt::Widget);
    }
    OnInitDialog();
}

bool CInPutDlg::OnInitDialog()
{
    m_created = true;
    // With on = 0 both calls only clear the marked label and the highlighted field; the band
    // number plays no part.
    MarkBandLabel(0, 0);
    HighlightField(0, kKindGain, 0);
    g_inputPage = this;
    InitControls();
    // Without this the mode, bypass-all, reset and arrangement buttons would stay
    // without pictures: only the language update gives them theirs.
    UpdateLanguage();
    return true;
}

void CInPutDlg::InitControls()
{
    m_sourceButton.SetFonts(nullptr, nullptr, nullptr);
    static const QFont heavy = skinfont::arial(kFontArial16Heavy.height, 900);
    m_sourceButton.setFont(heavy);
    for (int i = 0; i < kBands; ++i) {
        m_freq[i]->setMaxLength(kFieldChars);
        m_freq[i]->SetMode(kModeFreq);
        m_freqSpin[i]->SetBuddy(m_freq[i]);
        m_freqSpin[i]->SetRange32(kFreqMin, kFreqMax);
        // These rectangles are recorded while the controls stand in their parametric places.
        // SetEqLayout moves the fields and faders between them, so it must not run before this
        // function has.
        m_freqRect[i] = m_freq[i]->geometry();

        m_q[i]->setMaxLength(kFieldChars);
        m_q[i]->SetMode(kModeQ);
        m_qSpin[i]->SetBuddy(m_q[i]);
        m_qSpin[i]->SetRange32(0, kQMax);

        m_gain[i]->setMaxLength(kFieldChars);
        m_gain[i]->SetScale(0.1);
        m_gain[i]->SetOffset(20.0);
        m_gain[i]->SetMode(kModeGain);
        m_gainSpin[i]->SetBuddy(m_gain[i]);
        m_gainSpin[i]->SetRange32(kGainMin, kGainMax);
        m_gainRect[i] = m_gain[i]->geometry();

        CBitmapSlider* f = m_fader[i];
        f->SetBitmapChannel(kFaderChannel, kFaderChannel, false);
        f->SetBitmapThumb(kThumb, kThumbActive, true, CBitmapSlider::kColourFromPixel, 0, 0);
        f->SetThumbMaskBitmap(kThumbMask);
        f->SetRange(0, kFaderMax);
        f->SetHoverNotify(true);
        f->SetMargin(i == 0 ? 0 : 15, 1, 1, 1);
        f->SetValueMode(kFaderValueMode);
        // The fader and its gain field are told of each other, in both directions, so both calls
        // are needed for the pair.
        f->SetBuddyEdit(m_gain[i]);
        m_gain[i]->SetBuddySlider(f);
        m_faderRect[i] = f->geometry();
        // The graphic-mode place: same left edge and bottom, but the top is raised to the Q
        // field's row, which is free once the Q fields are hidden.
        m_tallFaderRect[i] = QRect(QPoint(m_faderRect[i].left(), m_q[i]->y()), m_faderRect[i].bottomRight());

        m_label[i]->SetWindowText(QString::number(i + 1));
        m_label[i]->SetFontHeight(kLabelHeight);
        m_label[i]->SetTextColor(kLabelColour);
        m_label[i]->SetLeftAlign(0);

        CXPButton* b = m_bypass[i];
        // On = checked = bypassed (a red dot).
        b->SetBitmaps(8830, 8831, 8831, 8832, 8833, 8833);
        b->SetHoverNotify(true);
        b->SetCheck(0);
        if (i >= 2) {
            // The button is placed from the fader's real pixel position, not from dialog units, so
            // that rounding cannot spread the gap between them. Band index 10 gets one pixel more
            // than the rest.
            const int left = f->x() + (i == 10 ? kBypassOffsetBand10 : kBypassOffset);
            b->move(left, b->y());
        } else {
            b->move(f->x() + kBypassOffset, b->y());
        }
    }
    m_gainCaption.SetDisabledBitmaps(797, 796);
    m_sourceButton.SetBitmaps(722, 723, 723);
    m_indicator.SetDisabledBitmaps(452, 452);
    setInputButtonBitmaps();

    // Create has to come before SetOwner, because the strip's own initialisation sets its owner to
    // null. The explicit show is needed for a child that gets its parent only now.
    m_modeStrip.Create(this);
    m_modeStrip.SetOwner(this);
    m_modeStrip.move(kModeStripPos);
    m_modeStrip.show();
    // The strip reaches below the template's height: the page takes it in whole.
    if (m_modeStrip.geometry().bottom() >= height())
        resize(width(), m_modeStrip.geometry().bottom() + 1);
}

// Switches the shown bands between the two layouts; bands from kShownBands on are not touched.
// Graphic mode hides frequency and Q, moves the gain field up into the frequency row and raises
// the fader to the Q row. Parametric mode puts everything back from the recorded rectangles, so
// repeated switching does not add up any offset.
void CInPutDlg::SetEqLayout(int graphic)
{
    for (int i = 0; i < kShownBands; ++i) {
        CBitmapSlider* f = m_fader[i];
        if (graphic) {
            m_freq[i]->hide();
            m_q[i]->hide();
            m_gain[i]->setGeometry(m_freqRect[i]);
            f->SetBitmapThumb(kThumb, kThumbActive, true, CBitmapSlider::kColourFromPixel, 0, 0);
            // The first and last shown bands have channel pictures of their own, and the bands
            // between them share one.
            f->SetBitmapChannel(i == 0     ? kChannelGraphicFirst
                    : i == kShownBands - 1 ? kChannelGraphicLast
                                           : kChannelGraphic);
            f->move(m_tallFaderRect[i].topLeft());
        } else {
            m_freq[i]->show();
            m_q[i]->show();
            m_gain[i]->setGeometry(m_gainRect[i]);
            f->SetBitmapChannel(i == 0 ? kChannelParamFirst : i == kShownBands - 1 ? kChannelParamLast : kChannelParam);
            f->move(m_faderRect[i].topLeft());
        }
    }
    m_gainCaption.setVisible(graphic != 0);
}

// The check state of the mode button is the record of the mode that keyboard movement goes by, so
// it has to agree with the layout last set.
bool CInPutDlg::isGraphic() const
{
    return m_eqMode.GetCheck() != 0;
}

// Returns a reference and so cannot report failure: an unknown id gives the source button, just as
// kIdSourceMenu does. Callers must pass an id they know to be a button.
CBitButton& CInPutDlg::Button(int id)
{
    if (id >= kIdInput && id < kIdInput + kInputs)
        return *m_input[id - kIdInput];
    if (id >= kIdSubMode && id < kIdSubMode + 3)
        return *m_subMode[id - kIdSubMode];
    switch (id) {
    case kIdGainCaption:
        return m_gainCaption;
    case kIdEqMode:
        return m_eqMode;
    case kIdBypassAll:
        return m_bypassAll;
    case kIdReset:
        return m_reset;
    case kIdIndicator:
        return m_indicator;
    case kIdOneWay:
        return m_oneWay;
    case kIdTwoWay:
        return m_twoWay;
    default:
        return m_sourceButton;
    }
}

// Covers the hidden bands as well as the shown ones, and gives null for an id that is no
// frequency, Q or gain field.
CNumEdit* CInPutDlg::FieldById(int id)
{
    if (id >= kIdFreq && id < kIdFreq + kBands)
        return m_freq[id - kIdFreq];
    if (id >= kIdQ && id < kIdQ + kBands)
        return m_q[id - kIdQ];
    if (id >= kIdGain && id < kIdGain + kBands)
        return m_gain[id - kIdGain];
    return nullptr;
}

// ---- Language and painting -------------------------------------------------------------

void CInPutDlg::setInputButtonBitmaps()
{
    // All six input buttons have picture sets; the AUX2 and AUX3 buttons get theirs
    // like the first four.
    const bool cn = g_chineseUi != 0;
    // The checked picture depends on this byte as well as on the language, so the sets must be
    // loaded again when either changes. For k = 1 in Chinese the checked picture is 8201 with the
    // byte set, and otherwise 8151, the pressed one.
    const bool mixing = g_systemData[4] != 0;
    for (int k = 0; k < kInputs; ++k) {
        const int normal = (cn ? 8130 : 8100) + k;
        const int hover = (cn ? 8140 : 8110) + k;
        const int pressed = (cn ? 8150 : 8120) + k;
        const int checked = mixing ? (cn ? 8200 : 8210) + k : pressed;
        m_input[k]->SetBitmaps(normal, hover, pressed, checked, checked, checked);
    }
}

// Reloads every language-dependent picture from g_chineseUi, so it must be called after that flag
// changes. It can be repeated freely, since it only sets state.
void CInPutDlg::UpdateLanguage()
{
    const bool cn = g_chineseUi != 0;
    if (cn) {
        m_reset.SetBitmaps(7004, 7003, 7003, 7004, 7003, 7003);
        m_reset.SetDisabledBitmaps(7012, 7013);
        m_bypassAll.SetBitmaps(7000, 7005, 7005, 7002, 7001, 7001);
        m_bypassAll.SetDisabledBitmaps(7010, 7011);
        m_eqMode.SetBitmaps(744, 747, 747, 746, 745, 745);
        m_eqMode.SetDisabledBitmaps(753, 755);
    } else {
        m_reset.SetBitmaps(359, 360, 360, 359, 360, 360);
        m_reset.SetDisabledBitmaps(7022, 7023);
        m_bypassAll.SetBitmaps(8820, 8821, 8821, 8822, 8823, 8823);
        m_bypassAll.SetDisabledBitmaps(7020, 7021);
        m_eqMode.SetBitmaps(740, 743, 743, 742, 741, 741);
        m_eqMode.SetDisabledBitmaps(749, 751);
    }
    for (int s = 0; s < 3; ++s) {
        // Three consecutive pictures per button: for s = 2 the English set is 685, 686 and 687.
        // The third also serves for all the checked states, so the chosen arrangement looks held
        // down.
        const int base = (cn ? 4420 : 679) + 3 * s;
        m_subMode[s]->SetBitmaps(base, base + 1, base + 2, base + 2, base + 2, base + 2);
    }
    const int oneWay = cn ? 3140 : 3150;
    const int twoWay = cn ? 3143 : 3153;
    m_oneWay.SetBitmaps(oneWay, oneWay + 1, oneWay + 2, oneWay + 2, oneWay + 2, oneWay + 2);
    m_twoWay.SetBitmaps(twoWay, twoWay + 1, twoWay + 2, twoWay + 2, twoWay + 2, twoWay + 2);
    setInputButtonBitmaps();
    UpdateSourceButton();
    // The caption takes no clicks; its check state is used to select the picture of the language.
    m_gainCaption.SetCheck(cn ? 1 : 0);
    UpdateSourceIndicator();
    m_modeStrip.RedrawButtons();
    update();
}

void CInPutDlg::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatio();
    // The page is composed in an image of device pixels, because the mode strip needs the same
    // pixels as an image to copy from. At ratio 1.5 a width of 1000 becomes 1500 pixels.
    QImage page(ratio == 1.0 ? size() : size() * ratio, QImage::Format_ARGB32_Premultiplied);
    page.setDevicePixelRatio(ratio);
    page.fill(kPageFill);
    {
        // This painter lives in its own scope so that it has finished with the image before the
        // image is drawn and copied below.
        QPainter bp(&page);
        // The other language's background is drawn when a switch first shows it.
        const QPixmap bg = m_created ? res::skinPixmap(g_chineseUi ? kBackgroundCn : kBackgroundEn, ratio) : QPixmap();
        if (!bg.isNull())
            bp.drawPixmap(0, 0, bg);
    }
    QPainter p(this);
    p.drawImage(0, 0, page);
    // The strip shows the page through its picture; it takes a copy only when the
    // page's pixels under it change (language), so its own repaints never come back
    // here in a loop.
    if (m_created && m_stripCopyLanguage != int(g_chineseUi)) {
        // Noted before the copy is handed over, because that makes the strip ask for a repaint,
        // and a paint that follows must find the language already recorded.
        m_stripCopyLanguage = g_chineseUi;
        m_modeStrip.CopyParentBackground(page);
    }
}

// ---- Selection look --------------------------------------------------------------------

void CInPutDlg::MarkBandLabel(int band, int on)
{
    if (m_markedLabel >= 0)
        m_label[m_markedLabel]->SetTextColor(kLabelColour);
    m_markedLabel = -1;
    if (on && band >= 0 && band < kBands) {
        m_markedLabel = band;
        m_label[band]->SetTextColor(kMarkedColour);
    }
}

// Keeps the label and the curve on the same band. The band goes to the curve unchecked, so the
// caller has to pass a valid one.
void CInPutDlg::SelectBand(int band)
{
    MarkBandLabel(band, 1);
    m_curve->Redraw(band);
}

// At most one field is highlighted, and m_highlighted remembers it without owning it. A kind other
// than kKindFreq or kKindQ means the gain field. The end of a fader move uses the same pointer to
// decide which field gets the focus.
void CInPutDlg::HighlightField(int band, int kind, int on)
{
    if (m_highlighted)
        m_highlighted->SetHighlight(false);
    m_highlighted = nullptr;
    if (!on || band < 0 || band >= kBands)
        return;
    CNumEdit* f = kind == kKindFreq ? m_freq[band] : kind == kKindQ ? m_q[band] : m_gain[band];
    f->SetHighlight(true);
    m_highlighted = f;
}

// ---- Keyboard ----------------------------------------------------------------------------

bool CInPutDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return SkinnedPanel::eventFilter(watched, e);
    auto* field = qobject_cast<CNumEdit*>(watched);
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (!field)
        return SkinnedPanel::eventFilter(watched, e);
    const int id = ctl::controlId(field);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In graphic mode only the gain fields show, so Enter just steps to the next band. In
        // parametric mode it goes through the fields of one band first.
        if (isGraphic())
            post(kMsgFieldNavigate, plat::WParam(id), kVkRight);
        else
            post(kMsgFieldEnter, plat::WParam(id), 0);
        return true;
    case Qt::Key_Tab:
        post(kMsgFieldNavigate, plat::WParam(id), kVkRight);
        return true;
    case Qt::Key_Escape:
        // Moving the focus to the page itself leaves the field without choosing another.
        setFocus(Qt::OtherFocusReason);
        return true;
    default:
        return SkinnedPanel::eventFilter(watched, e);
    }
}

bool CInPutDlg::focusNextPrevChild(bool)
{
    // Tab outside a field is swallowed; inside one the filter above moves the focus.
    return true;
}

void CInPutDlg::focusField(CNumEdit* field)
{
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
}

// Both rectangle and cursor are in screen coordinates. A cursor over the curve goes to its left
// edge, on the first row below it; one elsewhere stays where it is.
void CInPutDlg::moveCursorOffCurve()
{
    const QRect r(m_curve->mapToGlobal(QPoint(0, 0)), m_curve->size());
    if (r.contains(QCursor::pos()))
        QCursor::setPos(r.left(), r.top() + m_curve->height());
}

void CInPutDlg::OnFieldNavigate(int fieldId, unsigned key)
{
    if (key != kVkLeft && key != kVkRight)
        return;
    const int step = key == kVkRight ? 1 : -1;
    int band = 0;
    CNumEdit* target = nullptr;
    if (isGraphic()) {
        // The gain fields of the shown bands in a ring; an id before the ring (the
        // first-field request) starts it.
        const int at = fieldId >= kIdGain && fieldId < kIdGain + kShownBands ? fieldId - kIdGain : -1;
        // Adding the ring size before the remainder keeps the left step from going negative. With
        // 15 bands, left from band 0 gives (0 - 1 + 15) % 15 = 14, and right from 14 gives 0.
        band = at < 0 ? (step > 0 ? 0 : kShownBands - 1) : (at + step + kShownBands) % kShownBands;
        target = m_gain[band];
    } else {
        // Frequency fields, then Q fields, then gain fields: one ring of 45.
        constexpr int ring = 3 * kShownBands;
        int at = -1;
        if (fieldId >= kIdFreq && fieldId < kIdFreq + kShownBands)
            at = fieldId - kIdFreq;
        else if (fieldId >= kIdQ && fieldId < kIdQ + kShownBands)
            at = kShownBands + fieldId - kIdQ;
        else if (fieldId >= kIdGain && fieldId < kIdGain + kShownBands)
            at = 2 * kShownBands + fieldId - kIdGain;
        // Right from the frequency field of band 14 goes from place 14 to 15, which is band 0 of
        // kind 1, its Q field. The quotient is used directly as the kind, so kKindFreq must stay 0
        // and kKindQ 1.
        const int next = at < 0 ? (step > 0 ? 0 : ring - 1) : (at + step + ring) % ring;
        band = next % kShownBands;
        const int kind = next / kShownBands;
        target = kind == kKindFreq ? m_freq[band] : kind == kKindQ ? m_q[band] : m_gain[band];
    }
    moveCursorOffCurve();
    focusField(target);
    SelectBand(band);
}

// Goes down a band before going on to the next: frequency, Q, gain, then the next band's
// frequency. The gain field of the last shown band wraps round to band 0. Ids outside the shown
// bands are ignored, leaving focus and selection alone.
void CInPutDlg::OnFieldEnter(int fieldId)
{
    int band = 0;
    CNumEdit* target = nullptr;
    if (fieldId >= kIdFreq && fieldId < kIdFreq + kShownBands) {
        band = fieldId - kIdFreq;
        target = m_q[band];
    } else if (fieldId >= kIdQ && fieldId < kIdQ + kShownBands) {
        band = fieldId - kIdQ;
        target = m_gain[band];
    } else if (fieldId >= kIdGain && fieldId < kIdGain + kShownBands) {
        band = (fieldId - kIdGain + 1) % kShownBands;
        target = m_freq[band];
    } else {
        return;
    }
    focusField(target);
    SelectBand(band);
}

void CInPutDlg::FocusFirstField()
{
    // focusWidget() may name a field that had the focus earlier, so hasFocus() is asked too. If
    // the user is already in a field, nothing moves.
    if (qobject_cast<CNumEdit*>(focusWidget()) && focusWidget()->hasFocus())
        return;
    // The id just before the first field lies outside the ring, and with a right step
    // OnFieldNavigate then starts at place 0.
    post(kMsgFieldNavigate, plat::WParam(isGraphic() ? kIdGain - 1 : kIdFreq - 1), kVkRight);
    HighlightField(0, kKindGain, 0);
    SelectBand(0);
}

// ---- Messages ----------------------------------------------------------------------------

plat::LParam CInPutDlg::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    switch (msg) {
    case plat::WM_COMMAND:
        onCommand(int(ctl::loWord(wParam)));
        return 0;
    case ctl::WM_USER_FADER_MOVING:
    case ctl::WM_USER_FADER_MOVED: {
        const int id = int(wParam);
        if (id >= kIdFader && id < kIdFader + kBands) {
            OnFaderMoved(id - kIdFader);
            // Only the end of a move hands the focus back to the highlighted field; doing so
            // during the drag would move the focus at every step. With no field highlighted,
            // focusField does nothing.
            if (msg == ctl::WM_USER_FADER_MOVED)
                focusField(m_highlighted);
        }
        return 1;
    }
    case kMsgCurvePoint:
        OnCurvePointMsg(int(wParam), int(lParam));
        return 0;
    case kMsgCurveSelect:
        OnCurveSelectMsg(int(wParam), int(lParam));
        return 0;
    case kMsgModeStrip:
        OnInputModeMsg(int(lParam));
        return 0;
    case kMsgSelectInput:
        SelectInput(int(lParam));
        return 0;
    case kMsgMixingState:
        OnMixingStateMsg(int(wParam), int(lParam));
        return 0;
    case kMsgFieldNavigate:
        OnFieldNavigate(int(wParam), unsigned(lParam));
        return 0;
    case kMsgFieldEnter:
        OnFieldEnter(int(wParam));
        return 0;
    default:
        return 0; // WM_USER+602 (hover) and the rest: nothing
    }
}

// A field and its spin lead to the same handler with the same band number, so a value is handled
// alike whichever control reported it. The band ranges run over kBands, which is why the hidden
// bands are served too.
void CInPutDlg::onCommand(int id)
{
    auto in = [id](int base) { return id >= base && id < base + kBands; };
    if (in(kIdFreq))
        OnBandFreqChanged(id - kIdFreq);
    else if (in(kIdFreqSpin))
        OnBandFreqChanged(id - kIdFreqSpin);
    else if (in(kIdQ))
        OnBandQChanged(id - kIdQ);
    else if (in(kIdQSpin))
        OnBandQChanged(id - kIdQSpin);
    else if (in(kIdGain))
        OnBandGainChanged(id - kIdGain);
    else if (in(kIdGainSpin))
        OnBandGainChanged(id - kIdGainSpin);
    else if (in(kIdBypass))
        OnBandBypass(id - kIdBypass);
    else if (id >= kIdInput && id < kIdInput + kInputs)
        OnInputButton(id - kIdInput);
    else if (id >= kIdSubMode && id < kIdSubMode + 3)
        OnSubModeButton(id - kIdSubMode);
    else if (id == kIdEqMode)
        OnEqModeButton();
    else if (id == kIdBypassAll)
        OnBypassAll();
    else if (id == kIdReset)
        OnResetEq();
    else if (id == kIdSourceMenu)
        ShowSourceMenu();
    // 3980 and 3981 do nothing.
}
