// The level and delay page's window: its controls and their skin, painting, the
// loading of every control from the model, the language, the level lamps, the
// output selection and the keyboard movement between fields.

#include "pages/input/CLevel_Delay_Dlg.h"

#include "controls/CBitmapSlider.h"
#include "controls/CBtnPng.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "controls/CSLamp.h"
#include "controls/ControlMessages.h"
#include "controls/WinStyles.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/Music_InData.h"
#include "model/SpeakerRules.h"
#include "res/DialogUnits.h"
#include "res/Skin.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <algorithm>

// Null until Create() runs, not from construction on; the destructor clears it only when it still
// points to the page being destroyed.
CLevel_Delay_Dlg* g_levelDelayPage = nullptr;
// Lives outside the page so that a new page starts in the unit last used; RefreshFromModel()
// applies it again on every load.
int g_levelPageDelayUnit = 1;

namespace {

// The template sizes and the X tables below are in dialog units and go through units();
// kBackgroundWidth is in pixels.
constexpr int kTemplateWidth = 855;
constexpr int kTemplateHeight = 382;
constexpr int kBackgroundWidth = 1248;
// Largest spin and fader positions. At scale 0.1 the 600 steps span 60.0, equal to the offset
// setUpSkin() passes; the master's 66 steps at scale 1.0 reach 6 above the same offset.
constexpr int kLevelMax = 600;
constexpr int kMasterMax = 66;
constexpr int kLevelChars = 6;
constexpr int kModeMaster = 25;
constexpr int kModeLevel = 23;
// Left edges of the columns. The input buttons need their own table because they are spaced 80
// units apart and the faders and fields 79.
constexpr int kInputX[6] = { 352, 431, 510, 589, 668, 747 };
constexpr int kInputButtonX[6] = { 335, 415, 495, 575, 655, 735 };
constexpr int kOutputX[8] = { 321, 383, 446, 509, 571, 634, 696, 759 };
const QColor kPageFill(34, 36, 42);

const res::DialogUnits& units()
{
    // Built on the first call and shared from then on, so the page size and the control positions
    // come from one conversion.
    static const res::DialogUnits du(QStringLiteral("Arial"), 8);
    return du;
}

QRect dlu(int x, int y, int w, int h)
{
    return units().rect(x, y, w, h);
}

// Limits what the user may type without cutting a longer text the field shows
// ("-30.0dB" is seven characters).
void limitTyping(QLineEdit* field, int chars)
{
    // For 6 characters the pattern is ^.{0,6}$. QLineEdit checks a validator against the user's
    // edits but not against setText(), while setMaxLength() would truncate program-set text too.
    // The field owns the validator, so it is freed with the field.
    const QRegularExpression upTo(QStringLiteral("^.{0,%1}$").arg(chars));
    field->setValidator(new QRegularExpressionValidator(upTo, field));
}

// Ties a field, its spin and its fader into one level control. Spin and fader must get the same
// range, because RefreshFromModel() copies the spin's stored position straight into the fader.
void setUpLevelField(CNumEdit* f, CNumSpin* s, CBitmapSlider* fader, int max, int mode, double scale, double offset)
{
    f->SetScale(scale);
    f->SetOffset(offset);
    f->SetMode(mode);
    limitTyping(f, kLevelChars);
    f->setAlignment(Qt::AlignCenter);
    s->SetBuddy(f);
    s->SetRange32(0, max);
    f->SetBuddySlider(fader);
    fader->SetBuddyEdit(f);
    fader->SetRange(0, max);
    fader->SetHoverNotify(true);
}

} // namespace

// Creates and places the controls but loads nothing from the model: Create() skins them and
// RefreshFromModel() fills them. Repeated controls get the id base plus index, which onCommand(),
// onFader() and OnHover() subtract again to find the column.
CLevel_Delay_Dlg::CLevel_Delay_Dlg(InDialogHost* host, CKTV_Data* data, QWidget* parent)
    : SkinnedPanel(parent)
    , m_host(host)
    , m_data(data)
{
    // The backgrounds are 1248 pixels wide, a little less than the template's width
    // in these units: the page is as wide as its picture, so no strip of it stays
    // unpainted (every control lies well inside).
    resize(units().size(kTemplateWidth, kTemplateHeight).boundedTo(QSize(kBackgroundWidth, 10000)));
    // Value initialisation leaves zeros, and 0 is a valid position, so without this each output
    // would look bound to the first position.
    m_binding.fill(-1);
    for (int i = 0; i < kFamilyButtons; ++i) {
        m_family[i] = new CBtnPng(this);
        ctl::setControlId(m_family[i], kIdFamily + i);
    }
    for (int k = 0; k < kOutputColumns; ++k) {
        const int x = kOutputX[k];
        m_outFader[k] = new CBitmapSlider(this, kIdOutputFader + k);
        m_outFader[k]->setGeometry(dlu(x, 147, 40, 84));
        m_outField[k] = new CNumEdit(this, kIdOutputField + k);
        m_outField[k]->setGeometry(dlu(x + 1, 264, 40, 10));
        m_outSpin[k] = new CNumSpin(this, kIdOutputSpin + k);
        // Hidden but still in use: the spin holds the position that the field and the fader are
        // loaded from.
        m_outSpin[k]->hide();
        m_outOn[k] = new CBitButton(this, kIdOutputOn + k);
        m_outOn[k]->setGeometry(dlu(x + 1, 279, 40, 12));
        m_polarity[k] = new CBitButton(this, kIdPolarity + k);
        m_polarity[k]->setGeometry(dlu(x + 1, 297, 40, 12));
        m_placeholder[k] = new CBitButton(this, kIdPlaceholder + k);
        m_placeholder[k]->setGeometry(dlu(x + 1, 315, 40, 8));
        // Placeholder and type label serve as pictures only. Being disabled they take no clicks,
        // which is why their images are set through SetDisabledBitmaps().
        m_placeholder[k]->setEnabled(false);
        m_typeLabel[k] = new CBitButton(this, kIdTypeLabel + k);
        m_typeLabel[k]->setGeometry(dlu(x + 1, 325, 40, 14));
        m_typeLabel[k]->setEnabled(false);
        m_lamp[k] = new CSLamp(this);
        ctl::setControlId(m_lamp[k], kIdLamp + k);
        m_lamp[k]->setGeometry(dlu(x + 1, 349, 40, 8));
        // Lets eventFilter() see Enter, Tab and Escape before the field handles them.
        m_outField[k]->installEventFilter(this);
    }
    m_linkedPicture = new QLabel(this);
    ctl::setControlId(m_linkedPicture, kIdLinkedPicture);
    m_linkedPicture->setGeometry(dlu(355, 134, 30, 12));
    static_cast<QLabel*>(m_linkedPicture)->setPixmap(res::skinPixmap(710, devicePixelRatio()));
    m_masterOn = new CBitButton(this, kIdMasterOn);
    m_masterOn->setGeometry(dlu(216, 105, 19, 10));
    for (int k = 0; k < kInputStrips; ++k) {
        m_inButton[k] = new CBitButton(this, kIdInputButton + k);
        // The last button is wider than the others, 63 units against 42; CompactInputStrips()
        // replaces this size when it moves the strip.
        m_inButton[k]->setGeometry(dlu(kInputButtonX[k], 105, k == 5 ? 63 : 42, 10));
        m_inFader[k] = new CBitmapSlider(this, kIdInputFader + k);
        m_inFader[k]->setGeometry(dlu(kInputX[k] + 2, 12, 40, 76));
        m_inField[k] = new CNumEdit(this, kIdInputField + k);
        m_inField[k]->setGeometry(dlu(kInputX[k], 91, 42, 10));
        m_inField[k]->installEventFilter(this);
    }
    for (int k = 0; k < 7; ++k) {
        m_inSpin[k] = new CNumSpin(this, kIdInputSpin + k);
        m_inSpin[k]->hide();
    }
    const int unitIds[3] = { kIdUnitMs, kIdUnitCm, kIdUnitInch };
    for (int u = 0; u < 3; ++u) {
        m_unit[u] = new CBitButton(this, unitIds[u]);
        m_unit[u]->setGeometry(dlu(231, 323 + 12 * u, 50, 9));
    }
    for (int p = 0; p < kPositions; ++p) {
        m_delaySpin[p] = new CNumSpin(this, kIdDelaySpin + p);
        m_delaySpin[p]->hide();
        m_delayField[p] = new CNumEdit(this, kIdDelayField + p);
        m_delayField[p]->installEventFilter(this);
    }
    for (int t = 0; t < kMarkers; ++t) {
        m_marker[t] = new CBtnPng(this);
        ctl::setControlId(m_marker[t], kIdMarker + t);
    }
    m_masterField = new CNumEdit(this, kIdMasterField);
    m_masterField->setGeometry(dlu(231, 91, 42, 10));
    m_masterField->installEventFilter(this);
    m_masterSpin = new CNumSpin(this, kIdMasterSpin);
    m_masterSpin->hide();
    m_masterFader = new CBitmapSlider(this, kIdMasterFader);
    m_masterFader->setGeometry(dlu(234, 12, 40, 76));
    // Keyboard order: master, six input levels, fifteen delays, eight output levels, so 1 + 6 + 15
    // + 8 = 30 entries, the size of m_fieldOrder. The literals repeat kIdInputField, kIdDelayField
    // and kIdOutputField plus index and must change together with them.
    const int order[30] = { kIdMasterField, 3000, 3001, 3002, 3003, 3004, 3005, 6000, 6001, 6002, 6003, 6004, 6005,
        6006, 6007, 6008, 6009, 6010, 6011, 6012, 6013, 6014, 3030, 3031, 3032, 3033, 3034, 3035, 3036, 3037 };
    std::copy(std::begin(order), std::end(order), m_fieldOrder.begin());
}

CLevel_Delay_Dlg::~CLevel_Delay_Dlg()
{
    // The input page posts through the pointer while it is set.
    if (g_levelDelayPage == this)
        g_levelDelayPage = nullptr;
}

// Takes effect once; later calls return without touching the skin, the lamps or the focus.
void CLevel_Delay_Dlg::Create()
{
    if (m_created)
        return;
    // paintEvent() draws the background picture only once this is set.
    m_created = true;
    g_levelDelayPage = this;
    setUpSkin();
    ClearLevelLamps();
    m_masterField->setFocus(Qt::OtherFocusReason);
}

void CLevel_Delay_Dlg::setUpSkin()
{
    // Stays hidden until RefreshFromModel() finds g_linkAll set.
    m_linkedPicture->hide();
    // Master.
    setUpLevelField(m_masterField, m_masterSpin, m_masterFader, kMasterMax, kModeMaster, 1.0, 60.0);
    m_masterOn->SetHoverNotify(true);
    m_masterFader->SetBitmapChannel(357, 357, false);
    m_masterFader->SetBitmapThumb(358, 282, true, CBitmapSlider::kColourFromPixel, 0, 0);
    m_masterFader->SetMargin(33, 10, 1, 7);
    // Inputs 1 to 4; strips 5 and 6 keep the controls' defaults.
    for (int k = 0; k < kInputStrips; ++k) {
        // Strips 5 and 6 have no music input behind them: they look like the
        // others and edit nothing.
        setUpLevelField(m_inField[k], m_inSpin[k], m_inFader[k], kLevelMax, kModeLevel, 0.1, 60.0);
        m_inFader[k]->SetBitmapChannel(388, 388, false);
        m_inFader[k]->SetBitmapThumb(387, 282, true, CBitmapSlider::kColourFromPixel, 0, 0);
        m_inFader[k]->SetMargin(38, 0, 1, 2);
        if (k >= kMusicInputs) {
            m_inField[k]->EnableWindow(false);
            m_inFader[k]->Enable(false);
        }
        m_inButton[k]->SetHoverNotify(true);
        // Records the original places while the strips still stand where the constructor put them.
        // CompactInputStrips() uses them as fixed slots, so they must be taken before any strip
        // moves.
        m_stripPlaces[k] = { m_inFader[k]->geometry(), m_inField[k]->geometry(), m_inButton[k]->geometry() };
    }
    RefreshInputButtonBitmaps();
    // Outputs 1 to 8.
    for (int k = 0; k < kOutputColumns; ++k) {
        setUpLevelField(m_outField[k], m_outSpin[k], m_outFader[k], kLevelMax, kModeLevel, 0.1, 60.0);
        m_outFader[k]->SetBitmapChannel(539, 539, false);
        m_outFader[k]->SetBitmapThumb(538, 282, true, CBitmapSlider::kColourFromPixel, 0, 0);
        m_outFader[k]->SetMargin(35, 4, 1, 4);
        m_outOn[k]->SetBitmaps(529, 530, 531, 526, 527, 528);
        m_outOn[k]->SetDisabledBitmaps(4376, 4377);
        m_outOn[k]->SetHoverNotify(true);
        m_polarity[k]->SetHoverNotify(true);
        m_lamp[k]->Layout();
        m_placeholder[k]->SetDisabledBitmaps(4200, 4200);
    }
    setUpPositions();
    // Supplies the pictures that depend on the language and are not set above: master on,
    // polarity, type labels and unit buttons.
    ApplyLanguage();
}

void CLevel_Delay_Dlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Keeps the page painted before Create() has run and when the picture comes back null.
    p.fillRect(rect(), kPageFill);
    // The other language's background is drawn when a switch first shows it.
    const QPixmap bg
        = m_created ? res::skinPixmap(g_chineseUi ? kBackgroundCn : kBackgroundEn, devicePixelRatio()) : QPixmap();
    if (!bg.isNull())
        p.drawPixmap(0, 0, bg);
}

// Returns null without a model or for an index outside 0..11, so callers test the result instead
// of the index.
CKTV_OutData* CLevel_Delay_Dlg::out(int k) const
{
    return m_data && k >= 0 && k < kOutputs ? m_data->GetOutData(k) : nullptr;
}

// Null for strips 4 and 5 as well, since only four music inputs exist; RefreshFromModel() relies
// on this to pass over them.
CMusic_InData* CLevel_Delay_Dlg::music(int k) const
{
    return m_data && k >= 0 && k < kMusicInputs ? m_data->GetMusicIn(k) : nullptr;
}

// Folds every invalid case into type 0, meaning no speaker: an output outside 0..11 and a stored
// type that is negative or above kSpeakerTypeMax.
int CLevel_Delay_Dlg::speakerTypeOf(int output) const
{
    if (output < 0 || output >= kOutputs)
        return 0;
    const int t = g_outputSpeakerType[output];
    return t >= 0 && t <= kSpeakerTypeMax ? t : 0;
}

// ---- Loading ---------------------------------------------------------------------------

void CLevel_Delay_Dlg::RefreshFromModel()
{
    // The master volume is stored low byte first: bytes 44 and 1 give 44 + 256 = 300, beyond the
    // range of 66. The fader therefore takes the spin's stored position and not this raw value,
    // which keeps the two in step.
    const int master = g_systemData[0] | (g_systemData[1] << 8);
    m_masterSpin->SetPosClamped(master);
    m_masterFader->SetValue(m_masterSpin->StoredPos());
    m_masterOn->SetCheck(g_systemData[kMasterOnByte] == 1);
    m_linkedPicture->setVisible(g_linkAll != 0);
    for (int k = 0; k < kInputStrips; ++k) {
        CMusic_InData* in = music(k);
        if (!in) {
            m_inSpin[k]->SetPosClamped(0);
            continue;
        }
        const int g = in->GetEffectiveGain();
        m_inSpin[k]->SetPosClamped(g);
        m_inFader[k]->SetValue(m_inSpin[k]->StoredPos());
        m_inSpin[k]->setEnabled(true);
        m_inFader[k]->Enable(true);
    }
    showInputStripsBySubMode();
    // Reset directly and not through SelectOutput(-1), which would look up the old output's marker
    // by speaker types that may have changed with the load. The loop over all markers below
    // unchecks them anyway.
    m_selected = -1;
    const bool cn = g_chineseUi != 0;
    for (int k = 0; k < kOutputColumns; ++k) {
        CKTV_OutData* o = out(k);
        if (!o)
            continue;
        m_outSpin[k]->SetPosClamped(o->GetGain());
        m_outFader[k]->SetValue(m_outSpin[k]->StoredPos());
        m_outField[k]->ShowWindow(winstyle::SW_SHOW);
        m_outFader[k]->show();
        m_outOn[k]->show();
        m_outOn[k]->SetCheck(o->GetEnable() ? 1 : 0);
        m_polarity[k]->show();
        m_polarity[k]->SetCheck(o->GetPolarity() ? 1 : 0);
        // Label pictures are numbered by speaker type from a base per language: type 7 gives 4237
        // in Chinese and 4207 otherwise. ApplyLanguage() uses the same formula, so change both
        // together.
        const int label = (cn ? 4230 : 4200) + speakerTypeOf(k);
        m_typeLabel[k]->SetDisabledBitmaps(label, label);
    }
    // Has to follow the loop above, which shows the level controls of each column that has model
    // data; this call hides them again where the output has no speaker type.
    showOutputColumnsByType();
    // Starts with all delay fields and markers hidden, so nothing stays visible from the speaker
    // types of the previous load.
    for (int p = 0; p < kPositions; ++p) {
        m_delayField[p]->ShowWindow(winstyle::SW_HIDE);
        m_delayField[p]->SetReadOnly(false);
    }
    for (CBtnPng* m : m_marker) {
        m->hide();
        m->SetCheck(0);
    }
    // Covers all twelve outputs, not just the eight with a level column. An output bound to no
    // position (-1) has no delay spin to load.
    for (int k = 0; k < kOutputs; ++k) {
        SetupSpeakerTypeControls(speakerTypeOf(k), k);
        const int p = m_binding[static_cast<std::size_t>(k)];
        if (p >= 0 && out(k))
            m_delaySpin[p]->SetPos(out(k)->GetDelay());
    }
    RefreshFamilyButtons();
    ApplyDelayUnit(g_levelPageDelayUnit);
}

void CLevel_Delay_Dlg::setInputStripVisible(int k, bool on)
{
    m_inFader[k]->setVisible(on);
    m_inField[k]->ShowWindow(on ? winstyle::SW_SHOW : winstyle::SW_HIDE);
    m_inButton[k]->setVisible(on);
}

// Sub-mode 0 shows strips 4 and 5, sub-mode 1 shows strip 4 only, and any other value hides both.
void CLevel_Delay_Dlg::showInputStripsBySubMode()
{
    setInputStripVisible(4, g_inputSubMode == 0 || g_inputSubMode == 1);
    setInputStripVisible(5, g_inputSubMode == 0);
}

// For an output with a speaker type this brings back only the lamp. Field, fader and buttons are
// hidden here but shown again by RefreshFromModel(), so a type change needs a full refresh.
void CLevel_Delay_Dlg::showOutputColumnsByType()
{
    for (int k = 0; k < kOutputColumns; ++k) {
        const bool typed = speakerTypeOf(k) != 0;
        if (typed) {
            m_lamp[k]->show();
            m_placeholder[k]->hide();
        } else {
            m_outField[k]->ShowWindow(winstyle::SW_HIDE);
            m_outFader[k]->hide();
            m_outOn[k]->hide();
            m_polarity[k]->hide();
            m_lamp[k]->hide();
            m_placeholder[k]->show();
        }
    }
}

// Packs the strips first, then checks the button of the current input source. Buttons 4 and 5 have
// no music input and keep their check state.
void CLevel_Delay_Dlg::RelayoutInputs()
{
    CompactInputStrips();
    RefreshInputButtonBitmaps();
    for (int k = 0; k < kMusicInputs; ++k)
        m_inButton[k]->SetCheck(k == g_curInputSource);
}

// Drops strips 0 and 2 and moves 1, 3, 4 and 5 into the first four places. Repeating it is
// harmless because the places are fixed copies, but Create() must have recorded them first; before
// that they are empty rectangles.
void CLevel_Delay_Dlg::CompactInputStrips()
{
    setInputStripVisible(0, false);
    setInputStripVisible(2, false);
    const int moved[4] = { 1, 3, 4, 5 };
    for (int place = 0; place < 4; ++place) {
        const int k = moved[place];
        // The fader keeps its size and only moves, while field and button take the slot's size
        // too: button 5 shrinks from 63 units to the 42 of place 3.
        m_inFader[k]->move(m_stripPlaces[place].fader.topLeft());
        m_inField[k]->setGeometry(m_stripPlaces[place].field);
        m_inButton[k]->setGeometry(m_stripPlaces[place].button);
    }
}

void CLevel_Delay_Dlg::ReleaseFocusToMaster()
{
    // focusWidget() also reports a child that merely would get the focus, so hasFocus() confirms
    // that a field is really being edited before it is left alone.
    if (qobject_cast<CNumEdit*>(focusWidget()) && focusWidget()->hasFocus())
        return;
    m_masterField->setFocus(Qt::OtherFocusReason);
    SelectOutput(-1);
}

// ---- Language and lamps ------------------------------------------------------------------

void CLevel_Delay_Dlg::ApplyLanguage()
{
    const bool cn = g_chineseUi != 0;
    m_masterField->UpdateOffText();
    for (int k = 0; k < kInputStrips; ++k)
        m_inField[k]->UpdateOffText();
    for (int k = 0; k < kOutputColumns; ++k)
        m_outField[k]->UpdateOffText();
    for (int p = 0; p < kPositions; ++p)
        m_delayField[p]->UpdateOffText();
    RefreshInputButtonBitmaps();
    const int master = cn ? 4900 : 4890;
    // Six consecutive pictures per language: 4900 to 4905 for Chinese, 4890 to 4895 otherwise.
    m_masterOn->SetBitmaps(master, master + 1, master + 2, master + 3, master + 4, master + 5);
    const int pol = cn ? 4380 : 4370;
    for (int k = 0; k < kOutputColumns; ++k) {
        const int label = (cn ? 4230 : 4200) + speakerTypeOf(k);
        m_typeLabel[k]->SetDisabledBitmaps(label, label);
        m_polarity[k]->SetBitmaps(pol, pol + 1, pol + 2, pol + 3, pol + 4, pol + 5);
        // The disabled pair lies at offsets 8 and 9, for example 4378 and 4379; setUpSkin() gives
        // 4376 and 4377 to the on buttons.
        m_polarity[k]->SetDisabledBitmaps(pol + 8, pol + 9);
    }
    for (int u = 0; u < 3; ++u) {
        // Three pictures per unit: the third unit starts at 4320 + 6 = 4326 and uses 4326 to 4328,
        // the last one filling the remaining four slots.
        const int base = (cn ? 4330 : 4320) + 3 * u;
        m_unit[u]->SetBitmaps(base, base + 1, base + 2, base + 2, base + 2, base + 2);
    }
    // Forces a repaint, since paintEvent() picks the background by language.
    update();
}

void CLevel_Delay_Dlg::UpdateLevelLamps()
{
    // Columns 0 to 7 read status entries 6 to 13. Clamping before the cast matters: 300 becomes
    // 255, where a bare cast would wrap to 44. Each entry is loaded on its own, so one pass may
    // mix two status updates.
    for (int k = 0; k < kOutputColumns; ++k)
        m_lamp[k]->SetLevel(static_cast<unsigned char>(std::clamp(g_deviceStatus[6 + k].load(), 0, 255)));
}

void CLevel_Delay_Dlg::ClearLevelLamps()
{
    for (CSLamp* l : m_lamp)
        l->Clear();
}

// ---- Output selection ---------------------------------------------------------------------

int CLevel_Delay_Dlg::markerOfOutput(int output) const
{
    // Types count from 1 and markers from 0, so type 1 gives marker 0 and type 0 gives -1.
    // kSpeakerTypeMax must not exceed kMarkers, or the index would leave m_marker.
    const int t = speakerTypeOf(output);
    return t == 0 ? -1 : t - 1;
}

// Only checks the marker: m_selected stays as it is, and an output without a speaker type is
// ignored.
void CLevel_Delay_Dlg::CheckMarker(int output)
{
    const int m = markerOfOutput(output);
    if (m >= 0)
        m_marker[m]->SetCheck(1);
}

void CLevel_Delay_Dlg::SelectOutput(int a)
{
    // Markers of linked outputs may be checked along with the selected one, so all sharing its
    // link group value are cleared. With output 2 selected and output 5 in the same group, both
    // markers go off.
    if (m_selected >= 0) {
        const int group = g_linkGroup[static_cast<std::size_t>(m_selected)];
        for (int j = 0; j < kOutputs; ++j)
            if (j == m_selected || g_linkGroup[static_cast<std::size_t>(j)] == group)
                if (const int m = markerOfOutput(j); m >= 0)
                    m_marker[m]->SetCheck(0);
    }
    // Cleared before the range test, so any index outside 0..11 works as "select nothing".
    m_selected = -1;
    if (a < 0 || a >= kOutputs)
        return;
    m_selected = a;
    CheckMarker(a);
}

// Repeating SelectOutput() for the same output would uncheck the whole link group and check only
// this one marker again; the test avoids that.
void CLevel_Delay_Dlg::SelectOutputIfChanged(int a)
{
    if (a != m_selected)
        SelectOutput(a);
}

// Reacts to the on and polarity buttons of the outputs only: id 3072 is polarity column 2. Faders
// and the master on button notify as well, but their ids leave k at -1.
void CLevel_Delay_Dlg::OnHover(int id)
{
    int k = -1;
    if (id >= kIdOutputOn && id < kIdOutputOn + kOutputColumns)
        k = id - kIdOutputOn;
    else if (id >= kIdPolarity && id < kIdPolarity + kOutputColumns)
        k = id - kIdPolarity;
    if (k < 0)
        return;
    SelectOutput(k);
    (id < kIdPolarity ? m_outOn[k] : m_polarity[k])->setFocus(Qt::OtherFocusReason);
}

// ---- Keys and navigation ------------------------------------------------------------------

bool CLevel_Delay_Dlg::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* field = qobject_cast<CNumEdit*>(watched);
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (field && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab)) {
            // Enter behaves as Tab: the next visible field of the page's order.
            post(kMsgFieldNavigate, plat::WParam(ctl::controlId(field)), 39);
            // Consumes the key so that the field does not handle it too; the move itself happens
            // when OnMessage() receives the posted message.
            return true;
        }
        // Escape leaves the field by giving the focus to the page itself.
        if (key == Qt::Key_Escape) {
            setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return SkinnedPanel::eventFilter(watched, e);
}

// Child widgets hand Tab and Shift+Tab up to their parent, so the request ends here. Claiming
// success keeps Qt from moving the focus itself.
bool CLevel_Delay_Dlg::focusNextPrevChild(bool)
{
    return true; // the field order moves the focus, not the window's chain
}

// Moves from the given field to the next shown one for key 39 and to the previous one for 37;
// other keys do nothing.
void CLevel_Delay_Dlg::OnFieldNavigate(int fieldId, unsigned key)
{
    const int n = int(m_fieldOrder.size());
    const auto it = std::find(m_fieldOrder.begin(), m_fieldOrder.end(), fieldId);
    // An id missing from the order counts as the first entry, the master field.
    const int at = it == m_fieldOrder.end() ? 0 : int(it - m_fieldOrder.begin());
    auto fieldOf = [this](int id) -> CNumEdit* {
        if (id == kIdMasterField)
            return m_masterField;
        if (id >= kIdInputField && id < kIdInputField + kInputStrips)
            return m_inField[id - kIdInputField];
        if (id >= kIdOutputField && id < kIdOutputField + kOutputColumns)
            return m_outField[id - kIdOutputField];
        if (id >= kIdDelayField && id < kIdDelayField + kPositions)
            return m_delayField[id - kIdDelayField];
        return nullptr;
    };
    // isHidden() tells whether the field itself was hidden, so the search also works while the
    // page is not on screen, where isVisible() would be false for all of them.
    auto shown = [&](int i) {
        CNumEdit* f = fieldOf(m_fieldOrder[i]);
        return f && !f->isHidden();
    };
    int target = -1;
    if (key == 39) {
        for (int i = at + 1; i < n && target < 0; ++i)
            if (shown(i))
                target = i;
        // Past the last shown field the movement starts over at the master field.
        if (target < 0)
            target = 0;
    } else if (key == 37) {
        // Going back from the master field wraps to the last shown field; from elsewhere the
        // search runs down towards the master and does not wrap.
        if (at == 0) {
            for (int i = n - 1; i >= 0 && target < 0; --i)
                if (shown(i))
                    target = i;
        } else {
            for (int i = at - 1; i >= 0 && target < 0; --i)
                if (shown(i))
                    target = i;
        }
        if (target < 0)
            return;
    } else {
        return;
    }
    fieldOf(m_fieldOrder[target])->setFocus(Qt::OtherFocusReason);
    // Applies the selection that belongs to the new field, so the marker follows the keyboard.
    OnFieldFocused(m_fieldOrder[target]);
}

void CLevel_Delay_Dlg::OnFieldFocused(int id)
{
    if (id >= kIdOutputField && id < kIdOutputField + kOutputColumns) {
        const int k = id - kIdOutputField;
        RefreshLinkedGains(k);
        SelectOutputIfChanged(k);
        // SelectOutputIfChanged() does nothing when k is already selected, so the marker is
        // checked here in case it was cleared meanwhile.
        CheckMarker(k);
    } else if (id >= kIdDelayField && id < kIdDelayField + kPositions) {
        // Delay fields are numbered by position, so the output has to be looked up first; a result
        // of -1 clears the selection.
        SelectOutput(outputOfSpin(id - kIdDelayField));
    } else {
        SelectOutput(-1);
    }
}

// ---- Messages --------------------------------------------------------------------------------

plat::LParam CLevel_Delay_Dlg::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    switch (msg) {
    case plat::WM_COMMAND:
        // Only the low word, the control id, is used, so all notifications of one control reach
        // the same handler whatever the high word says.
        onCommand(int(ctl::loWord(wParam)));
        return 0;
    case ctl::WM_USER_FADER_MOVING:
    case ctl::WM_USER_FADER_MOVED:
        onFader(int(wParam), msg == ctl::WM_USER_FADER_MOVED);
        return 1;
    case ctl::WM_USER_HOVER:
        // The hover message carries the control id in lParam, unlike the fader messages, which
        // carry it in wParam.
        OnHover(int(lParam));
        return 0;
    case kMsgFieldNavigate:
        OnFieldNavigate(int(wParam), unsigned(lParam));
        return 0;
    case ctl::WM_USER_DELAY_STEP:
        OnDelayLink(int(wParam), int(lParam));
        return 0;
    case kMsgSelectInput:
        OnInputSourceMessage(int(lParam));
        return 0;
    case kMsgMixingState:
        OnMixingStateMessage(int(wParam), int(lParam));
        return 0;
    default:
        return 0;
    }
}

// Turns a control id into a handler call with a column or position index. A field and its spin
// share one handler, so id 3032 and id 3042 both edit output level 2. The unit ids must stay
// consecutive, as 2683 to 2685 become units 1 to 3.
void CLevel_Delay_Dlg::onCommand(int id)
{
    // Half-open test: in(3030, 8) accepts 3030 to 3037.
    auto in = [id](int base, int n) { return id >= base && id < base + n; };
    if (id == kIdMasterOn)
        OnMasterOnButton();
    else if (id == kIdMasterField || id == kIdMasterSpin)
        OnMasterVolumeEdited();
    else if (in(kIdInputField, kInputStrips))
        OnInputLevelEdited(id - kIdInputField);
    else if (in(kIdInputSpin, kInputStrips))
        OnInputLevelEdited(id - kIdInputSpin);
    else if (in(kIdOutputField, kOutputColumns))
        OnOutputLevelEdited(id - kIdOutputField);
    else if (in(kIdOutputSpin, kOutputColumns))
        OnOutputLevelEdited(id - kIdOutputSpin);
    else if (in(kIdOutputOn, kOutputColumns))
        OnOutputOnButton(id - kIdOutputOn);
    else if (in(kIdPolarity, kOutputColumns))
        OnPhaseButton(id - kIdPolarity);
    else if (in(kIdInputButton, kInputStrips))
        NotifyInputPage(id - kIdInputButton);
    else if (in(kIdDelayField, kPositions))
        OnPositionDelayEdited(id - kIdDelayField);
    else if (in(kIdDelaySpin, kPositions))
        OnPositionDelayEdited(id - kIdDelaySpin);
    else if (id == kIdUnitMs || id == kIdUnitCm || id == kIdUnitInch)
        OnUnitButton(id - kIdUnitMs + 1);
    else if (in(kIdMarker, kMarkers))
        OnMarkerClicked(id);
    else if (in(kIdFamily, kFamilyButtons))
        OnFamilyButton(id);
}

// Input faders count only up to kMusicInputs: 3020 to 3023 are handled, while 3024 and 3025 of the
// strips without an input are ignored.
void CLevel_Delay_Dlg::onFader(int id, bool released)
{
    if (id == kIdMasterFader)
        OnMasterFader(released);
    else if (id >= kIdInputFader && id < kIdInputFader + kMusicInputs)
        OnInputFader(id - kIdInputFader, released);
    else if (id >= kIdOutputFader && id < kIdOutputFader + kOutputColumns)
        OnOutputFader(id - kIdOutputFader, released);
}
