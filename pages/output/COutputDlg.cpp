/*
 * Builds and lays out the page that edits one output: its equaliser bands, crossover, level, delay
 * and polarity. The model reaches the controls through the refresh methods, which look up the
 * current output from the shared global g_curOutput through current(). User actions come back as
 * messages: post() queues them, send() runs them at once, and both end in OnMessage(), which hands
 * control commands to onCommand() and so to a handler for each group of controls. Control ids tie
 * the parts together, because routing and lookup recover a band or unit from an id by subtraction.
 * AttachData() has to run before a refresh can show values.
 */
#include "pages/output/COutputDlg.h"

#include "controls/ControlMessages.h"
#include "controls/SkinFont.h"
#include "controls/WinStyles.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "pages/output/OutputPageTables.h"
#include "res/Skin.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace outpage;

namespace {

// The font is built at the first call and then shared. A QFont made at namespace scope would be
// constructed before the application object exists, which Qt does not support.
const QFont& arial12()
{
    static const QFont f = skinfont::arial(kFontArial12.height, kFontArial12.weight);
    return f;
}
const QFont& arial14()
{
    static const QFont f = skinfont::arial(kFontArial14.height, kFontArial14.weight);
    return f;
}

// The page is laid out on the view's page frame, whose client area is this size.
constexpr int kPageWidth = 1280;
// Also the lower limit of the band columns: layoutControls() places the bypass row upwards from
// this height and gives the faders what remains.
constexpr int kPageHeight = 466;
// The curve toggles and the delay-unit panel are placed in pixels.
constexpr QRect kDelayPanelRect(5, 333, 93, 111);

// Band grid below the curve, in pixels from the curve's bottom edge.
constexpr int kBandGap = 6;
constexpr int kLabelHeight = 16;
constexpr int kFieldHeight = 17;
constexpr int kRowStep = 19;
constexpr int kBypassSize = 14;
constexpr int kBottomMargin = 8;

// An explicit hide() outlasts the showing of the parent: when ShowPanel(true) makes the page
// visible, Qt leaves these children hidden. They still exist, hold values and can be found by id.
void hideForGood(QWidget& w)
{
    w.hide();
}

} // namespace

// The controls are members and also Qt children of the page. Members are destroyed before the
// QWidget base, so each one leaves the parent's child list in time and Qt does not delete it a
// second time.
COutputDlg::COutputDlg(QWidget* parent, OutputPageHost* host)
    : QWidget(parent)
    , m_host(host)
    , m_units(QStringLiteral("Arial"), 7)
    , m_curve(this)
    , m_allBypass(this)
    , m_eqMode(this)
    , m_eqReset(this)
    , m_hpFamily(this)
    , m_lpFamily(this)
    , m_hpSlope(this)
    , m_lpSlope(this)
    , m_hpFreq(this, kIdHpFreq)
    , m_lpFreq(this, kIdLpFreq)
    , m_hpSpin(this, kIdHpSpin)
    , m_lpSpin(this, kIdLpSpin)
    , m_level(this, kIdLevel)
    , m_levelSpin(this, kIdLevelSpin)
    , m_levelFader(this, kIdLevelFader)
    , m_polarity(this, kIdPolarity)
    , m_lockMirror(this, kIdLockMirror)
    , m_linkMirror(this, kIdLinkMirror)
    , m_unused4702(this, kIdUnused4702)
    , m_loadMap(this, kIdLoadMap)
    , m_saveMap(this, kIdSaveMap)
    , m_languageMark(this, kIdLanguageMark)
    , m_sourcePicture(this, kIdSourcePicture)
    , m_pageButton(this, kIdPageButton)
    , m_toggles(this)
    , m_delayPanel(this, this)
{
    // Controls whose constructor takes no id get theirs here. onCommand() and Control() know a
    // control by this number alone.
    ctl::setControlId(&m_curve, kIdCurve);
    ctl::setControlId(&m_allBypass, kIdAllBypass);
    ctl::setControlId(&m_eqMode, kIdEqMode);
    ctl::setControlId(&m_eqReset, kIdEqReset);
    ctl::setControlId(&m_hpFamily, kIdHpFamily);
    ctl::setControlId(&m_lpFamily, kIdLpFamily);
    ctl::setControlId(&m_hpSlope, kIdHpSlope);
    ctl::setControlId(&m_lpSlope, kIdLpSlope);
    for (int i = 0; i < kBands; ++i) {
        // Each kind of band control has a block of kBands consecutive ids, base + i. onCommand()
        // and fieldById() get i back as id - base, so the blocks must not overlap.
        Band& b = m_bands[i];
        b.label = std::make_unique<CFontStatic>(this);
        ctl::setControlId(b.label.get(), kIdBandLabel + i);
        b.freq = std::make_unique<CNumEdit>(this, kIdBandFreq + i);
        b.freqSpin = std::make_unique<CNumSpin>(this, kIdBandFreqSpin + i);
        b.q = std::make_unique<CNumEdit>(this, kIdBandQ + i);
        b.qSpin = std::make_unique<CNumSpin>(this, kIdBandQSpin + i);
        b.gain = std::make_unique<CNumEdit>(this, kIdBandGain + i);
        b.gainSpin = std::make_unique<CNumSpin>(this, kIdBandGainSpin + i);
        b.fader = std::make_unique<CBitmapSlider>(this, kIdBandFader + i);
        // RefreshEqBands() hands the address of this link to the model's filters. The Band array
        // must therefore stay where it is while a filter holds such a pointer.
        b.link.fader = b.fader.get();
        b.bypass = std::make_unique<CXPButton>(this);
        ctl::setControlId(b.bypass.get(), kIdBandBypass + i);
    }
    for (int k = 0; k < 3; ++k) {
        // k is the unit: 0 for MS, 1 for CM, 2 for INCH. The ids of the three fields have to be
        // consecutive, as do those of their spins.
        m_delayEdits[k] = std::make_unique<CNumEdit>(this, kIdDelayMs + k);
        m_delaySpins[k] = std::make_unique<CNumSpin>(this, kIdDelayMsSpin + k);
    }
    for (int k = 0; k < 6; ++k) {
        m_pictures[k] = std::make_unique<QWidget>(this);
        ctl::setControlId(m_pictures[k].get(), kIdPictureFirst + k);
        m_pictures[k]->hide();
    }
    for (int code = 1; code <= kPositions; ++code) {
        // Position codes start at 1, so code n sits in slot n - 1. The id comes from the table
        // because ids do not have to follow the order of the codes.
        auto b = std::make_unique<CBtnPng>(this);
        ctl::setControlId(b.get(), kPositionButtons[code].id);
        m_positions[code - 1] = std::move(b);
    }
    setFocusPolicy(Qt::StrongFocus);
    resize(kPageWidth, kPageHeight);
    // Has to come after the loops above, since the set-up dereferences the controls they create.
    InitControls();
}

COutputDlg::~COutputDlg() = default;

// ---- set-up ------------------------------------------------------------------------

void COutputDlg::InitControls()
{
    // 1. Map-state mirrors and the level controls (hidden).
    m_lockMirror.SetBitmaps(600, 599, 597, 597, 597, 597);
    m_linkMirror.SetBitmaps(604, 603, 601, 601, 601, 601);
    // The value is held by the spin and shown by its buddy field. Field and fader are also made
    // buddies below, in both directions, so that either one can find the other.
    m_levelSpin.SetBuddy(&m_level);
    m_levelSpin.SetRange32(0, kLevelMax);
    m_level.SetScale(0.1);
    m_level.SetOffset(60.0);
    m_level.SetMode(23);
    m_level.setMaxLength(6);
    m_level.setFont(arial14());
    m_level.SetBuddySlider(&m_levelFader);
    m_levelFader.SetBitmapChannel(281, 283);
    m_levelFader.SetBitmapThumb(280, 282, true);
    m_levelFader.SetVertical(true);
    m_levelFader.SetRange(0, kLevelMax, false);
    m_levelFader.SetMargin(11, 4, 1, 4);
    m_levelFader.SetBuddyEdit(&m_level);
    m_levelFader.SetHoverNotify(true);

    // 2. Delay fields in the three units, each with its step button.
    static const char* const suffixes[3] = { "MS", "CM", "INCH" };
    for (int k = 0; k < 3; ++k) {
        // The references are taken from owning pointers of the page, so the links made between
        // spin and edit below last as long as both controls do.
        CNumSpin& spin = *m_delaySpins[k];
        CNumEdit& edit = *m_delayEdits[k];
        spin.SetBuddy(&edit);
        spin.SetRange32(0, kDelayMax);
        spin.SetSpinKind(CNumSpin::kKindDelay);
        // The unit number doubles as the field's mode, 0 to 2, and the suffix goes with it.
        // Reordering the suffixes would label the values with the wrong unit.
        edit.SetMode(k, QString::fromLatin1(suffixes[k]));
        edit.SetValue(0);
        edit.setFont(arial14());
        edit.setMaxLength(10);
        // The step button has to exist before SpinButton() can return it. SetSpinTarget() then
        // ties the field to its spin, by id and by pointer.
        edit.CreateSpinButton(kIdDelayStepButton + k);
        if (CSpinBtn* step = edit.SpinButton())
            (void)step;
        edit.SetSpinTarget(kIdDelayMsSpin + k, &spin);
    }

    // 3.-5. Crossover column.
    for (CComBoxBtn* list : { &m_hpFamily, &m_lpFamily, &m_hpSlope, &m_lpSlope }) {
        list->SetBitmaps(701, 702);
        list->SetHoverNotify(true);
        list->setFont(arial14());
    }
    // Only the two family lists get a disabled look. RefreshCrossover() passes the slope to
    // EnableFamilyList(), so the slope decides whether a family can be chosen.
    m_hpFamily.SetDisabledBitmap(1218);
    m_lpFamily.SetDisabledBitmap(1218);
    m_hpFamily.SetShowNullWhenDisabled(true);
    m_lpFamily.SetShowNullWhenDisabled(true);
    // Each list gets its own notify code, which tells the four apart when they report a pick.
    // Picks arrive as WM_USER_ITEM_PICKED and go to OnComboPicked().
    m_hpFamily.Create(this, kNotifyHpFamily);
    m_hpSlope.Create(this, kNotifyHpSlope);
    m_lpFamily.Create(this, kNotifyLpFamily);
    m_lpSlope.Create(this, kNotifyLpSlope);
    fillFamilyList(m_hpFamily);
    fillFamilyList(m_lpFamily);
    fillSlopeItems(m_hpSlope);
    fillSlopeItems(m_lpSlope);
    // High-pass and low-pass get the same set-up. The pairs hold pointers, so the copies made by
    // the loop still refer to the real controls.
    for (auto [edit, spin] : { std::pair { &m_hpFreq, &m_hpSpin }, std::pair { &m_lpFreq, &m_lpSpin } }) {
        edit->SetMode(8);
        spin->SetBuddy(edit);
        spin->SetRange32(kFreqMin, kFreqMax);
        edit->setFont(arial14());
        edit->setMaxLength(7);
    }

    // 6. The band columns.
    for (int i = 0; i < kBands; ++i) {
        // The three numeric rows share one scheme: the spin holds the range, the field is its
        // buddy and displays the value. Gain has a fader as a third partner.
        Band& b = m_bands[i];
        b.freq->SetMode(4);
        b.freq->setFont(arial12());
        b.freqSpin->SetBuddy(b.freq.get());
        b.freqSpin->SetRange32(kFreqMin, kFreqMax);
        b.q->SetMode(11);
        b.q->setFont(arial12());
        b.qSpin->SetBuddy(b.q.get());
        b.qSpin->SetRange32(0, kQIndexMax);
        // One step of the gain index is 0.1 units, so 10 steps change the displayed gain by 1.
        b.gain->SetScale(0.1);
        b.gain->SetOffset(20.0);
        b.gain->SetMode(10);
        b.gain->setFont(arial12());
        b.gainSpin->SetBuddy(b.gain.get());
        b.gainSpin->SetRange32(kGainIndexMin, kGainIndexMax);
        b.fader->SetBitmapChannel(610);
        b.fader->SetBitmapThumb(611, 613, true);
        b.fader->SetVertical(true);
        b.fader->SetRange(0, kFaderRange);
        b.fader->SetHoverNotify(true);
        b.fader->SetMargin(3, 1, 1, 1);
        // The same mode number as the gain field above, so that the two partners are set up alike.
        // Change them together.
        b.fader->SetValueMode(10);
        b.fader->SetBuddyEdit(b.gain.get());
        b.gain->SetBuddySlider(b.fader.get());
        // Bands are counted from 0 in the code and from 1 on the screen: band 0 is labelled "1".
        b.label->SetTextStyle(QString::number(i + 1), 14, kLabelGrey, CFontStatic::kStyleCentre);
        b.label->SetWindowText(QString::number(i + 1));
        b.bypass->SetBitmaps(8830, 8831, 8831, 8832, 8833, 8833);
        b.bypass->SetHoverNotify(true);
        for (QWidget* w : { static_cast<QWidget*>(b.freq.get()), static_cast<QWidget*>(b.q.get()),
                 static_cast<QWidget*>(b.gain.get()) }) {
            // The page sees the events of these fields before the fields do. The casts below are
            // unchecked, so nothing but line edits may be added to this list.
            w->installEventFilter(this);
            static_cast<QLineEdit*>(w)->setAlignment(Qt::AlignCenter);
            static_cast<QLineEdit*>(w)->setFrame(false);
        }
        // The band spins are hidden but remain the fields' partners, and onCommand() still routes
        // their ids to the same handlers as the fields.
        b.freqSpin->hide();
        b.qSpin->hide();
        b.gainSpin->hide();
    }
    for (QWidget* w : { static_cast<QWidget*>(&m_hpFreq), static_cast<QWidget*>(&m_lpFreq),
             static_cast<QWidget*>(&m_level), static_cast<QWidget*>(m_delayEdits[0].get()),
             static_cast<QWidget*>(m_delayEdits[1].get()), static_cast<QWidget*>(m_delayEdits[2].get()) })
        w->installEventFilter(this);
    // Of the six fields that get the filter here, only the two frequencies stay visible, so only
    // they are centred.
    m_hpFreq.setAlignment(Qt::AlignCenter);
    m_lpFreq.setAlignment(Qt::AlignCenter);

    // 7. Channel curve toggles.
    m_toggles.SetOwnerPage([this] { RefreshOutputChannel(); });
    // The callback installed above reloads the whole current output after a toggle. It captures
    // this, which is sound because the toggles are a member and go before the page does.
    m_toggles.OnInitDialog();
    m_toggles.PlaceOnPage();

    // 8. Language mark.
    m_languageMark.SetDisabledBitmaps(797, 796);

    // 9. Position buttons: a speaker icon each.
    for (int code = 1; code <= kPositions; ++code) {
        CBtnPng& b = *m_positions[code - 1];
        const int first = kPositionButtons[code].image;
        // A position owns three consecutive pictures starting at first. The checked state uses the
        // third one for all its faces, so a checked button does not change under the mouse.
        b.LoadImages(first, first + 1, first + 2);
        b.LoadCheckedImages(first + 2, first + 2, first + 2);
        b.SetHandCursor(true);
        b.hide();
    }

    // 10. Delay-unit panel.
    m_delayPanel.SetOwner(this);
    // Owner and message target are both the page: the panel's reports enter through the same
    // post() and send() as those of the page's own controls.
    m_delayPanel.SetParentTarget(this);
    m_delayPanel.OnInitDialog();
    m_delayPanel.setGeometry(kDelayPanelRect);
    m_delayPanel.show();
    // The page starts in milliseconds, which matches unit 0 of the delay fields.
    m_delayPanel.SetMsButton(1);

    // Template controls that nothing shows.
    for (QWidget* w : std::initializer_list<QWidget*> { &m_hpSpin, &m_lpSpin, &m_level, &m_levelSpin, &m_levelFader,
             m_delayEdits[0].get(), m_delayEdits[1].get(), m_delayEdits[2].get(), m_delaySpins[0].get(),
             m_delaySpins[1].get(), m_delaySpins[2].get(), &m_polarity, &m_lockMirror, &m_linkMirror, &m_unused4702,
             &m_loadMap, &m_saveMap, &m_languageMark, &m_sourcePicture, &m_pageButton })
        hideForGood(*w);
    // Disabled widgets get no mouse input from Qt and show their disabled faces. That is why the
    // language mark and the source picture are given disabled bitmaps.
    for (CBitButton* b : { &m_lockMirror, &m_linkMirror, &m_unused4702, &m_languageMark, &m_sourcePicture })
        b->setEnabled(false);

    // Must follow the SetBitmaps() calls for the mirrors at the top, because it replaces those
    // faces with the ones of the current language.
    applyLanguageBitmaps();
    ShowInputSourcePicture();
    layoutControls();
}

void COutputDlg::layoutControls()
{
    // The anchor of the layout: the band columns take their left edge, width and top from this
    // rectangle, and the position grid must stay to the right of it.
    const QRect curve = m_units.rect(90, 21, 886, 139);
    m_curve.setGeometry(curve);

    auto placeBitmap = [this](QWidget& w, int x, int y, int id) {
        const QSize s = res::Skin::instance().size(id);
        // A picture the skin cannot supply would leave a button without area, so 64 x 20 pixels
        // stand in.
        QSize size = s.isValid() && !s.isEmpty() ? s : QSize(64, 20);
        // The three buttons stand 41 dialog units apart: none may reach under the next.
        size.setWidth(std::min(size.width(), m_units.x(41) - 2));
        w.setGeometry(QRect(m_units.point(x, y), size));
    };
    // The sizes come from the English faces whatever the language is, and UpdateLanguage() does
    // not lay out again. New faces should therefore suit these sizes.
    placeBitmap(m_eqReset, 848, 7, 359);
    placeBitmap(m_allBypass, 889, 7, 8820);
    placeBitmap(m_eqMode, 930, 7, 740);

    // Left column: lists 90 x 20 px, fields as wide as the lists.
    const QSize list = res::Skin::instance().size(701);
    const QSize listSize = list.isValid() && !list.isEmpty() ? list : QSize(90, 20);
    m_hpFamily.setGeometry(QRect(m_units.point(14, 32), listSize));
    m_hpFreq.setGeometry(QRect(m_units.point(14, 58), QSize(listSize.width(), 18)));
    m_hpSlope.setGeometry(QRect(m_units.point(14, 88), listSize));
    m_lpFamily.setGeometry(QRect(m_units.point(14, 146), listSize));
    m_lpFreq.setGeometry(QRect(m_units.point(14, 172), QSize(listSize.width(), 18)));
    m_lpSlope.setGeometry(QRect(m_units.point(14, 202), listSize));

    // Band columns share the curve's width; fields, fader and bypass stack below it.
    const double step = curve.width() / double(kBands);
    // QRect::bottom() is the last row inside the rectangle, not the one after it. A gap of 6 thus
    // leaves 5 empty rows between the curve and the labels.
    const int top = curve.bottom() + kBandGap;
    // The label takes 16 pixels, the three field rows 3 x 19 = 57, and 2 more separate them from
    // the fader, which begins 75 pixels below top.
    const int faderTop = top + kLabelHeight + 3 * kRowStep + 2;
    // Counted from the page's lower edge: 466 - 8 - 14 = 444.
    const int bypassTop = kPageHeight - kBottomMargin - kBypassSize;
    // The fader is as tall as its channel picture where the page has the room.
    const QSize channel = res::Skin::instance().size(610);
    // With the values above this is 442 - (top + 75) = 367 - top. A taller curve takes height
    // straight from the faders, and nothing would be left once top reached 367.
    const int room = bypassTop - 2 - faderTop;
    const int faderHeight = channel.isValid() && channel.height() > 0 ? std::min(room, channel.height()) : room;
    const QSize thumb = res::Skin::instance().size(611);
    // At least 18 pixels wide, otherwise the thumb plus 4: a thumb of 12 gives 18, one of 20 gives
    // 24.
    const int faderWidth = std::max(18, thumb.isValid() ? thumb.width() + 4 : 18);
    for (int i = 0; i < kBands; ++i) {
        Band& b = m_bands[i];
        // Both edges are rounded from the exact position instead of adding up a rounded width, so
        // errors do not accumulate and the last column ends with the curve. For example, 100
        // pixels in 8 columns have a step of 12.5 and edges at 0, 13, 25, 38 and so on, with
        // widths alternating between 13 and 12.
        const int x0 = curve.left() + int(std::lround(i * step));
        const int x1 = curve.left() + int(std::lround((i + 1) * step));
        // One pixel less than the column, which keeps neighbouring labels apart. The fields below
        // take the full x1 - x0 and touch each other.
        const int w = x1 - x0 - 1;
        b.label->setGeometry(x0, top, w, kLabelHeight);
        // The fields fill their column: "20000" needs all of its width. Their own
        // side margins give way to the figures (they are centred anyway).
        for (CNumEdit* field : { b.freq.get(), b.q.get(), b.gain.get() })
            field->setTextMargins(-1, 0, -1, 0);
        b.freq->setGeometry(x0, top + kLabelHeight, x1 - x0, kFieldHeight);
        b.q->setGeometry(x0, top + kLabelHeight + kRowStep, x1 - x0, kFieldHeight);
        b.gain->setGeometry(x0, top + kLabelHeight + 2 * kRowStep, x1 - x0, kFieldHeight);
        // Centred in the column. If the fader were wider than w, the offset would turn negative
        // and the fader would reach into both neighbours.
        b.fader->setGeometry(x0 + (w - faderWidth) / 2, faderTop, faderWidth, faderHeight);
        b.bypass->setGeometry(x0 + (w - kBypassSize) / 2, bypassTop, kBypassSize, kBypassSize);
        // The hidden spins need no room; one pixel each keeps them out of the way.
        b.freqSpin->setGeometry(x0, top, 1, 1);
        b.qSpin->setGeometry(x0, top, 1, 1);
        b.gainSpin->setGeometry(x0, top, 1, 1);
    }

    // Position buttons close together in a grid under the curve toggles, where the
    // reset to the default map or a map file shows them: three to a row in the order
    // of their ids, all 24 inside the page and none over another.
    const QSize icon = res::Skin::instance().size(7100, res::ResKind::Png);
    // One icon's size is used for all buttons, since the grid needs equal cells. Without that
    // picture the cells are 16 x 16.
    const QSize iconSize = icon.isValid() && !icon.isEmpty() ? icon : QSize(16, 16);
    constexpr int kIconsPerRow = 3;
    constexpr int kIconGap = 3;
    // Three icons and the two gaps between them: 3 x 16 + 2 x 3 = 54 pixels for icons 16 wide.
    const int gridWidth = kIconsPerRow * iconSize.width() + (kIconsPerRow - 1) * kIconGap;
    // Centred under the curve toggles, but at least 3 pixels right of the curve. The page's right
    // edge is applied last and so wins over both: a grid 54 wide starts at 1280 - 2 - 54 = 1224 at
    // the latest.
    const int gridLeft
        = std::min(std::max(CChangnal_Line::kPageX + (CChangnal_Line::kPageWidth - gridWidth) / 2, curve.right() + 3),
            kPageWidth - 2 - gridWidth);
    const int gridTop = CChangnal_Line::kPageY + CChangnal_Line::kPageHeight + 6;
    for (int code = 1; code <= kPositions; ++code) {
        // The cell follows from the id while the array is indexed by code. Slot 7 lands in column
        // 7 % 3 = 1 and row 7 / 3 = 2; with icons of 16 pixels that is 19 right of and 38 below
        // the grid's corner.
        const int slot = kPositionButtons[code].id - kIdPosition;
        m_positions[code - 1]->setGeometry(
            QRect(QPoint(gridLeft + (slot % kIconsPerRow) * (iconSize.width() + kIconGap),
                      gridTop + (slot / kIconsPerRow) * (iconSize.height() + kIconGap)),
                iconSize));
    }

    // Hidden controls stay where the template had them.
    m_level.setGeometry(QRect(m_units.point(14, 240), QSize(60, 18)));
    m_levelFader.setGeometry(QRect(m_units.point(14, 260), QSize(30, 80)));
    for (int k = 0; k < 3; ++k)
        m_delayEdits[k]->setGeometry(QRect(m_units.point(14, 240 + 14 * k), QSize(80, 18)));
    m_polarity.setGeometry(QRect(m_units.point(14, 290), QSize(36, 16)));
}

// The place in the list is the family number: RefreshCrossover() passes GetFamily() to
// SetCurSel(). Both name tables must therefore keep the same order.
void COutputDlg::fillFamilyList(CComBoxBtn& list)
{
    list.ResetContent();
    for (int k = 0; k < kFamilies; ++k)
        list.AddString(QString::fromUtf8(g_chineseUi != 0 ? kFamilyNamesCn[k] : kFamilyNamesEn[k]));
}

// Here too the index is the model's value. The last index, kSlopes - 1, is the OFF entry, added
// separately because it is the only one that depends on the language.
void COutputDlg::fillSlopeItems(CComBoxBtn& list)
{
    list.ResetContent();
    for (int k = 0; k < kSlopes - 1; ++k)
        list.AddString(QString::fromLatin1(kSlopeNames[k]));
    list.AddString(QString::fromUtf8(g_chineseUi != 0 ? "关闭" : "OFF"));
}

// Refills the high-pass list alone. The refill clears the list, so a caller has to select the
// slope again afterwards, as RefreshCrossover() and UpdateLanguage() do.
void COutputDlg::FillSlopeList()
{
    fillSlopeItems(m_hpSlope);
}

// Chooses the faces by g_chineseUi, which must hold the new language before this runs. It changes
// pictures only; texts and lists are left to UpdateLanguage().
void COutputDlg::applyLanguageBitmaps()
{
    const bool cn = g_chineseUi != 0;
    if (cn) {
        m_eqReset.SetBitmaps(7004, 7003, 7003, 7004, 7003, 7003);
        m_allBypass.SetBitmaps(7002, 7001, 7001, 7000, 7005, 7005);
        m_eqMode.SetBitmaps(746, 745, 745, 744, 747, 747);
        m_polarity.SetBitmaps(4360, 4361, 4362, 4363, 4364, 4365);
        m_lockMirror.SetBitmaps(4394, 4392, 4390, 4411, 4393, 4393);
        m_linkMirror.SetBitmaps(4399, 4397, 4395, 4413, 4398, 4398);
        m_unused4702.SetBitmaps(4403, 4402, 4402);
        m_loadMap.SetBitmaps(4930, 4931, 4932);
        m_saveMap.SetBitmaps(4933, 4934, 4935);
    } else {
        m_eqReset.SetBitmaps(359, 360, 360, 359, 360, 360);
        m_allBypass.SetBitmaps(8822, 8823, 8823, 8820, 8821, 8821);
        m_eqMode.SetBitmaps(742, 743, 743, 740, 741, 741);
        m_polarity.SetBitmaps(4350, 4351, 4352, 4353, 4354, 4355);
        m_lockMirror.SetBitmaps(600, 599, 597, 4412, 607, 607);
        m_linkMirror.SetBitmaps(604, 603, 601, 4414, 608, 608);
        m_unused4702.SetBitmaps(4407, 4406, 4406);
        m_loadMap.SetBitmaps(4940, 4941, 4942);
        m_saveMap.SetBitmaps(4943, 4944, 4945);
    }
    // The mark is a disabled button, so its check state can show only through the two disabled
    // bitmaps given to it in InitControls().
    m_languageMark.SetCheck(cn ? 1 : 0);
}

// ---- the view's operations ------------------------------------------------------------

void COutputDlg::AttachData(CKTV_Data* data)
{
    // The pointer is kept and read again at each lookup, so the data must outlive its use here.
    // Only the curve is connected now; the fields keep their old contents until a refresh, which
    // also moves the curve from output 0 to g_curOutput.
    m_data = data;
    m_curve.SetOwnerWnd(this);
    m_curve.AttachData(data, CFStatic::kAttachOutput);
    m_curve.SelectOutput(0);
    m_curve.SetMode(CFStatic::kModeOutput);
}

void COutputDlg::ShowPanel(bool show)
{
    setVisible(show);
}

// Without data the channel refresh returns early, yet the position buttons are still hidden and
// the two global states still shown.
void COutputDlg::RefreshAll()
{
    RefreshOutputChannel();
    HideAllPositionButtons();
    SetLinkMirrors(g_linkAll);
    SetLockMirrors(g_outputMapLocked);
}

// The state is displayed twice, by the hidden mirror and by the delay panel's button, and both are
// set here to keep them equal. The global g_outputMapLocked is not written.
void COutputDlg::SetLockMirrors(int locked)
{
    m_lockMirror.SetCheck(locked ? 1 : 0);
    m_delayPanel.Button(CDelayDlg::kIdMapLock).SetCheck(locked ? 1 : 0);
}

// Works like SetLockMirrors(): it updates both displays of the link state and leaves g_linkAll to
// the caller.
void COutputDlg::SetLinkMirrors(int on)
{
    m_linkMirror.SetCheck(on ? 1 : 0);
    m_delayPanel.Button(CDelayDlg::kIdLinkLR).SetCheck(on ? 1 : 0);
}

// Returns null without data and for an index outside 0 to kOutputs - 1, so callers test the result
// instead of the index.
CKTV_OutData* COutputDlg::output(int j)
{
    if (m_data == nullptr || j < 0 || j >= kOutputs)
        return nullptr;
    return m_data->GetOutData(j);
}

CKTV_OutData* COutputDlg::current()
{
    // A bad index is repaired in the global itself, so other users of it see the change too: -1
    // becomes 0 and the page shows the first output.
    if (g_curOutput < 0 || g_curOutput >= kOutputs)
        g_curOutput = 0;
    // m_out is renewed at each call and becomes null when there is no data.
    m_out = output(g_curOutput);
    return m_out;
}

// Moves the page's faders to the bands of the current output. Links held by other outputs are
// removed first; otherwise a change to one of their bands could still move a fader here. The
// address comparison spares links that do not belong to this page.
void COutputDlg::RefreshEqBands()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    // Only the current output's bands drive the page's faders.
    for (int j = 0; j < kOutputs; ++j)
        if (CKTV_OutData* o = output(j); o != nullptr && o != out)
            for (int i = 0; i < kBands; ++i)
                if (CFilter* band = o->GetBand(i); band != nullptr && band->GetLinkedSlider() == &m_bands[i].link)
                    band->SetLinkedSlider(nullptr);
    // The state of the bypass-all button is not stored by the page but derived from the bands at
    // each refresh.
    m_allBypass.SetCheck(out->AreAllBandsFlat() ? 1 : 0);
    m_eqMode.SetCheck(out->GetEqMode() ? 1 : 0);
    ShowEqMode(out->GetEqMode());
    for (int i = 0; i < kBands; ++i) {
        CFilter* band = out->GetBand(i);
        if (band == nullptr)
            continue;
        // The fader is linked after the band's values have been shown. A band the model does not
        // supply is skipped and its column stays as it was.
        showBandValues(i, *band);
        band->SetLinkedSlider(&m_bands[i].link);
    }
    HighlightBandLabel(-1, 0);
    HighlightBandField(-1, 0, 0);
}

void COutputDlg::RefreshCrossover()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    // The refill empties the high-pass slope list, so it has to come before the selections below.
    FillSlopeList();
    CFilter* hp = out->GetHighPass();
    CFilter* lp = out->GetLowPass();
    m_hpSpin.SetPosClamped(hp->GetFreq());
    // The clamp keeps the list index valid even if the model holds a number beyond the table: a
    // family equal to kFamilies selects the last entry. It affects the display only and does not
    // write the model.
    m_hpFamily.SetCurSel(std::clamp(hp->GetFamily(), 0, kFamilies - 1));
    m_hpSlope.SetCurSel(std::clamp(hp->GetSlope(), 0, kSlopes - 1));
    EnableFamilyList(hp->GetSlope(), kIdHpFamily);
    m_lpSpin.SetPosClamped(lp->GetFreq());
    m_lpFamily.SetCurSel(std::clamp(lp->GetFamily(), 0, kFamilies - 1));
    m_lpSlope.SetCurSel(std::clamp(lp->GetSlope(), 0, kSlopes - 1));
    EnableFamilyList(lp->GetSlope(), kIdLpFamily);
    // The caches take the model's own values, not the clamped ones shown in the lists, and are
    // filled only after all controls have been set.
    m_hpFamilyCache = hp->GetFamily();
    m_hpSlopeCache = hp->GetSlope();
    m_hpFreqCache = hp->GetFreq();
    m_lpFamilyCache = lp->GetFamily();
    m_lpSlopeCache = lp->GetSlope();
    m_lpFreqCache = lp->GetFreq();
    // Depends on the crossover frequencies, so it is repeated whenever they are reloaded, before
    // the curve is drawn.
    MarkBandsOutsidePassBand();
    m_curve.Redraw(-1);
}

// The full reload for a change of output; the curve toggles call it as well. The bands and the
// crossover come first, then the curve is pointed at the same output.
void COutputDlg::RefreshOutputChannel()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    RefreshEqBands();
    RefreshCrossover();
    HighlightBandLabel(-1, 0);
    HighlightBandField(-1, 0, 0);
    m_polarity.SetCheck(out->GetPolarity() ? 1 : 0);
    m_curve.SelectOutput(g_curOutput);
    ShowInputSourcePicture();
    ShowDelayLinkState();
}

void COutputDlg::UpdateLanguage()
{
    // The selections are saved because refilling a list clears it. They can be restored by index,
    // since both languages list the entries in the same order.
    const int hpFamily = m_hpFamily.GetCurSel();
    const int lpFamily = m_lpFamily.GetCurSel();
    const int hpSlope = m_hpSlope.GetCurSel();
    const int lpSlope = m_lpSlope.GetCurSel();
    fillFamilyList(m_lpFamily);
    fillFamilyList(m_hpFamily);
    fillSlopeItems(m_lpSlope);
    FillSlopeList();
    m_hpFamily.SetCurSel(hpFamily);
    m_lpFamily.SetCurSel(lpFamily);
    m_hpSlope.SetCurSel(hpSlope);
    m_lpSlope.SetCurSel(lpSlope);
    // The page works without a host, so the speaker menu is reloaded only when there is one.
    if (m_host != nullptr)
        m_host->ReloadSpeakerMenu();
    applyLanguageBitmaps();
    // The panel is handed its own three button states back, so the chosen delay unit survives the
    // change of pictures.
    m_delayPanel.UpdateLanguage(m_delayPanel.MsState(), m_delayPanel.CmState(), m_delayPanel.InchState());
    // Fields can display a word for OFF instead of a number, and that word depends on the
    // language.
    for (auto& e : m_delayEdits)
        e->UpdateOffText();
    m_level.UpdateOffText();
    ShowInputSourcePicture();
    // The curve display keeps its last picture until it is redrawn, and its bypass
    // watermark is words of the language: a repaint of the page does not reach it.
    m_curve.Redraw(m_curve.SelectionArgument());
    // Schedules paintEvent(), which picks the background and the captions by the language.
    update();
}

void COutputDlg::ShowInputSourcePicture()
{
    // The seven pictures of each language lie in adjoining blocks, 452 to 458 and 459 to 465.
    // Source 3 gives 455 in English and 462 in Chinese. Unclamped, an English source 7 would yield
    // 459, the first Chinese picture.
    const int source = std::clamp(g_curInputSource, 0, 6);
    const int id = (g_chineseUi != 0 ? 459 : 452) + source;
    m_sourcePicture.SetDisabledBitmaps(id, id);
}

void COutputDlg::OnPageButton()
{
    // The request is posted to the view, not handled here, so the page does not switch itself.
    if (m_host != nullptr)
        m_host->PostToView(kMsgShowPage2, 0, 0);
}

// ---- controls by id ---------------------------------------------------------------------

CComBoxBtn& COutputDlg::ComboList(int id)
{
    // Returns a reference and so cannot report a failure: an id that is not listed yields the
    // high-pass family list. Control() is the lookup that can return null.
    switch (id) {
    case kIdLpFamily:
        return m_lpFamily;
    case kIdHpSlope:
        return m_hpSlope;
    case kIdLpSlope:
        return m_lpSlope;
    default:
        return m_hpFamily;
    }
}

// An id that is not listed gives the polarity button, so the result does not prove that the id was
// valid.
CBitButton& COutputDlg::Button(int id)
{
    switch (id) {
    case kIdLockMirror:
        return m_lockMirror;
    case kIdLinkMirror:
        return m_linkMirror;
    case kIdUnused4702:
        return m_unused4702;
    case kIdLoadMap:
        return m_loadMap;
    case kIdSaveMap:
        return m_saveMap;
    case kIdLanguageMark:
        return m_languageMark;
    case kIdSourcePicture:
        return m_sourcePicture;
    case kIdPageButton:
        return m_pageButton;
    default:
        return m_polarity;
    }
}

// The band blocks are tested by range, the single fields by value. Spin ids are not accepted, and
// an unknown id gives null.
CNumEdit* COutputDlg::fieldById(int id)
{
    if (id >= kIdBandFreq && id < kIdBandFreq + kBands)
        return m_bands[id - kIdBandFreq].freq.get();
    if (id >= kIdBandQ && id < kIdBandQ + kBands)
        return m_bands[id - kIdBandQ].q.get();
    if (id >= kIdBandGain && id < kIdBandGain + kBands)
        return m_bands[id - kIdBandGain].gain.get();
    switch (id) {
    case kIdHpFreq:
        return &m_hpFreq;
    case kIdLpFreq:
        return &m_lpFreq;
    case kIdLevel:
        return &m_level;
    case kIdDelayMs:
    case kIdDelayCm:
    case kIdDelayInch:
        // Relies on the ms, cm and inch ids being consecutive: the second one gives index 1.
        return m_delayEdits[id - kIdDelayMs].get();
    default:
        return nullptr;
    }
}

QWidget* COutputDlg::Control(int id)
{
    // The numeric fields are found by arithmetic, without a search. Other ids are compared over
    // the direct children only, so controls inside the delay panel or the toggles are not found
    // here.
    if (CNumEdit* e = fieldById(id))
        return e;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (ctl::controlId(w) == id)
            return w;
    return nullptr;
}

// True for any class derived from QLineEdit, and false for null, which qobject_cast passes
// through.
bool COutputDlg::isEdit(const QWidget* w) const
{
    return qobject_cast<const QLineEdit*>(w) != nullptr;
}

// ---- messages ---------------------------------------------------------------------------

void COutputDlg::post(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    // The message may still be waiting when the page is destroyed. The guarded pointer is null by
    // then and the call is dropped.
    QPointer<COutputDlg> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, msg, wParam, lParam] {
            if (self)
                self->OnMessage(msg, wParam, lParam);
        },
        Qt::QueuedConnection);
}

plat::LParam COutputDlg::send(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    // Runs the handler before returning and passes its result back, unlike post(), whose sender
    // gets none. Called from within a handler, it nests.
    return OnMessage(msg, wParam, lParam);
}

plat::LParam COutputDlg::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    // Handlers take plain ints, so both parameters are narrowed once here. WM_COMMAND uses the
    // unnarrowed wParam, because it packs two values.
    const int w = static_cast<int>(wParam);
    const int l = static_cast<int>(lParam);
    switch (msg) {
    case plat::WM_COMMAND:
        // The low word is the control id and the high word the notification code: 0x103E9 is id
        // 1001 with code 1.
        return onCommand(static_cast<int>(ctl::loWord(wParam)), ctl::hiWord(wParam));
    case ctl::WM_USER_ITEM_PICKED:
        OnComboPicked(w, l);
        return 0;
    case ctl::WM_USER_DELAY_STEP:
        OnDelayLink(w, l);
        return 0;
    case kMsgDelayUnit:
        OnDelayUnitChanged(w, l);
        return 0;
    case ctl::WM_USER_FADER_MOVING:
        // Fader messages return the handler's result, so a sender using send() can act on it. Most
        // other cases just answer 0.
        return OnSliderMoving(w, l);
    case ctl::WM_USER_FADER_MOVED:
        return OnSliderMoved(w, l);
    case kMsgCurvePoint:
        OnCurvePointEdited(w, l);
        return 0;
    case kMsgCurveFocusLost:
        OnCurveFocusLost();
        return 0;
    case kMsgCurvePointFocus:
        OnCurvePointFocus(w);
        return 0;
    case kMsgPasteChannel:
        OnPasteChannel(w, l);
        return 0;
    case kMsgLinkGroupsChanged:
        OnLinkGroupsChanged(w);
        return 0;
    case kMsgFieldNavigate:
        OnFieldNavigate(w, l);
        return 0;
    case kMsgFieldEnter:
        OnFieldEnter(w);
        return 0;
    case ctl::WM_USER_HOVER:
        return 0;
    default:
        return 0;
    }
}

// A field and its spin lead to the same handler, so it does not matter which of them reports a
// change. The id blocks are tested in order and the first match wins. Position ids are translated
// into codes first, because the two numberings differ.
plat::LParam COutputDlg::onCommand(int id, unsigned code)
{
    if (id >= kIdBandFreq && id < kIdBandFreq + kBands)
        OnBandFreqChanged(id - kIdBandFreq);
    else if (id >= kIdBandFreqSpin && id < kIdBandFreqSpin + kBands)
        OnBandFreqChanged(id - kIdBandFreqSpin);
    else if (id >= kIdBandQ && id < kIdBandQ + kBands)
        OnBandQChanged(id - kIdBandQ);
    else if (id >= kIdBandQSpin && id < kIdBandQSpin + kBands)
        OnBandQChanged(id - kIdBandQSpin);
    else if (id >= kIdBandGain && id < kIdBandGain + kBands)
        OnBandGainChanged(id - kIdBandGain);
    else if (id >= kIdBandGainSpin && id < kIdBandGainSpin + kBands)
        OnBandGainChanged(id - kIdBandGainSpin);
    else if (id >= kIdBandBypass && id < kIdBandBypass + kBands)
        OnBandBypass(id - kIdBandBypass);
    else if (id >= kIdPosition && id < kIdPosition + kPositions)
        OnPositionButton(CodeOfPositionButton(id));
    else {
        // Reached only by ids outside the blocks above. Unknown ids are ignored.
        switch (id) {
        case kIdAllBypass:
            OnBypassAll();
            break;
        case kIdEqMode:
            OnEqModeButton();
            break;
        case kIdEqReset:
            OnEqResetButton();
            break;
        case kIdHpFreq:
        case kIdHpSpin:
            OnHighPassFreqChanged();
            break;
        case kIdLpFreq:
        case kIdLpSpin:
            OnLowPassFreqChanged();
            break;
        case kIdHpFamily:
        case kIdHpSlope:
        case kIdLpFamily:
        case kIdLpSlope:
            // The list buttons report through WM_USER+802; code 1 is routed for completeness.
            if (code == 1) {
                if (id == kIdHpFamily)
                    OnHighPassTypeChanged();
                else if (id == kIdHpSlope)
                    OnHighPassSlopeChanged();
                else if (id == kIdLpFamily)
                    OnLowPassTypeChanged();
                else
                    OnLowPassSlopeChanged();
            }
            break;
        case kIdDelayMs:
        case kIdDelayMsSpin:
            OnDelayMsChanged();
            break;
        case kIdDelayCm:
        case kIdDelayCmSpin:
            OnDelayCmChanged();
            break;
        case kIdDelayInch:
        case kIdDelayInchSpin:
            OnDelayInchChanged();
            break;
        case kIdLevel:
        case kIdLevelSpin:
            OnLevelChanged();
            break;
        case kIdPolarity:
            OnPolarityButton();
            break;
        case kIdLoadMap:
            OnLoadOutputMap();
            break;
        case kIdSaveMap:
            OnSaveOutputMap();
            break;
        case kIdPageButton:
            OnPageButton();
            break;
        default:
            break;
        }
    }
    return 0;
}

// ---- painting ---------------------------------------------------------------------------

void COutputDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // draw() reports whether the picture could be drawn. Without it the page is filled with dark
    // grey, so the captions still have a background.
    if (!res::Skin::instance().draw(p, QPoint(0, 0), g_chineseUi != 0 ? kBackgroundCn : kBackgroundEn))
        p.fillRect(rect(), QColor(40, 40, 40));

    // Captions of the crossover column and the band rows belong to the page's
    // picture; they are drawn here so they follow the layout.
    const bool cn = g_chineseUi != 0;
    p.setPen(kLabelGrey);
    p.setFont(arial12());
    auto caption = [&p](const QRect& r, const char* cnText, const char* enText, bool chinese) {
        p.drawText(r, Qt::AlignLeft | Qt::AlignBottom, QString::fromUtf8(chinese ? cnText : enText));
    };
    // Positions are read from the laid-out controls, so the captions move with layoutControls()
    // and need no coordinates of their own.
    const int x = m_hpFamily.x();
    const int w = m_hpFamily.width();
    caption(QRect(x, m_hpFamily.y() - 17, w, 16), "高通", "High pass", cn);
    caption(QRect(x, m_lpFamily.y() - 17, w, 16), "低通", "Low pass", cn);
    const Band& b0 = m_bands[0];
    // Row captions are right-aligned and end 4 pixels before the first band's column. They may
    // start as far left as the crossover lists.
    const int labelRight = b0.freq->x() - 4;
    auto rowCaption = [&](const QWidget& field, const char* cnText, const char* enText) {
        p.drawText(QRect(m_hpFamily.x(), field.y(), labelRight - m_hpFamily.x(), field.height()),
            Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(cn ? cnText : enText));
    };
    // The first band's bypass button supplies the row's top and height, which stand for the whole
    // row because all bands share them.
    rowCaption(*b0.bypass, "直通", "Bypass");
}
