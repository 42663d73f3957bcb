/*
 * Edits the limiter of each channel and the noise gate of the music input, and shows the
 * compressor values for reading only. buildChannel() gives every control the id "base + channel",
 * and OnMessage() turns such an id back into an editor and a channel. The limiter handlers read
 * the spin, write the model and let forLinked() repeat the change on the outputs of the same link
 * group. OnInitDialog() loads the values, so m_data has to be set before it runs; without it the
 * handlers do nothing.
 */
#include "pages/output/CCurSYSDlg.h"

#include "controls/ControlMessages.h"
#include "controls/SkinFont.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/Music_InData.h"
#include "pages/output/TextFit.h"
#include "res/SkinFonts.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kModeLevel = 24; // "%0.1fdBu" of raw * 0.1 - 30
constexpr int kModeAttack = 5;
constexpr int kModeRelease = 6;
constexpr int kModeRatio = 40;
constexpr int kModeNoiseGate = 23;
constexpr int kLabelHeight = 15;
constexpr int kNoiseGateMin = 0;
constexpr int kNoiseGateMax = 100;
constexpr int kNoiseGateMaxChars = 8;
constexpr int kIdSourceLabel = 2061;
constexpr int kIdNoiseGateLabel = 2062;

// Group boxes of the template (dialog units).
constexpr std::array<int, 4> kGroupX = { 39, 210, 382, 554 };
constexpr std::array<int, 2> kGroupY = { 35, 153 };
constexpr int kGroupWidth = 166;
constexpr int kGroupWidthLast = 168;
constexpr int kGroupHeight = 108;
constexpr int kFieldW = 44;
constexpr int kFieldH = 12;
constexpr int kSpinW = 9;
// Row offsets from the top of a group box, shared by the editors and the labels at the left, which
// keeps the two in line.
constexpr std::array<int, 4> kRowY = { 13, 39, 65, 91 };

// The dialog sits on the skin's dark face, so the white field texts stay legible.
const QColor kFaceColour(38, 40, 46);
const QColor kBoxColour(90, 96, 110);
const QColor kLabelColour(200, 200, 200);

struct Words {
    const char* cn;
    const char* en;
};
// In the order of the row numbers that rowOf() returns: level, ratio, attack, release.
constexpr std::array<Words, 4> kRowTexts
    = { { { "电平", "Level" }, { "比率", "Ratio" }, { "响应", "At.Time" }, { "释放", "Re.Time" } } };
constexpr Words kSourceWord { "音源", "Source" };
constexpr Words kNoiseGateWord { "噪声门限", "NoiseGate" };
constexpr std::array<Words, 4> kSourceItems
    = { { { "主音源", "Main" }, { "低电平", "AUX" }, { "高电平", "High" }, { "蓝牙", "Bluetooth" } } };
constexpr int kGroupTitleInset = 8; // from the group box's left edge

QString word(const Words& w)
{
    return QString::fromUtf8(UiText(w.cn, w.en));
}

// The group box's title of channel ch in the current language.
QString groupTitle(int ch)
{
    if (g_chineseUi != 0)
        return QString::fromUtf8("CH%1  限幅与压缩").arg(ch + 1);
    return ch == 0 ? QStringLiteral("CH1  Limiter &Compression")
                   : QStringLiteral("CH%1  Limiter & Compression").arg(ch + 1);
}

// A label's font height: the template's, or the largest below it at which the text
// fits the label's rectangle.
int fittedLabelHeight(const QString& text, int width, int height)
{
    // The height passed in is the first font height to try, not the height of the rectangle. From
    // 15 the loop tests down to 9; 8 is returned untested as the floor.
    for (int h = height; h > 8; --h)
        if (QFontMetrics(skinfont::arial(h, QFont::Normal)).horizontalAdvance(text) <= width)
            return h;
    return 8;
}
// The first four belong to the upper row of groups and the last four to the lower one, in row
// order within each.
const std::array<int, 8> kRowLabelIds = { 5600, 9136, 5601, 5602, 5603, 9137, 5604, 5605 };

// Which row and column of its group each editor sits in.
int rowOf(int e)
{
    switch (e) {
    case CCurSYSDlg::LimLevel:
    case CCurSYSDlg::CompThreshold:
        return 0;
    case CCurSYSDlg::CompRatio:
        return 1;
    case CCurSYSDlg::LimAttack:
    case CCurSYSDlg::CompAttack:
        return 2;
    // Both release editors end here, and so would any editor added without a case of its own.
    default:
        return 3;
    }
}
bool isCompressor(int e)
{
    // Holds only while the limiter editors come before CompThreshold in the enum and the
    // compressor's follow it.
    return e >= CCurSYSDlg::CompThreshold;
}

} // namespace

CCurSYSDlg::CCurSYSDlg(QWidget* parent)
    : OutDialogBase(parent, QStringLiteral("Arial"), 8)
    , m_sourceLabel(this)
    , m_noiseLabel(this)
    , m_sourceList(this)
    , m_noiseField(this, kIdNoiseGateField)
    , m_noiseSpin(this, kIdNoiseGateSpin)
{
    setFixedSize(units().size(730, 271));
    setFont(res::templateFont(QStringLiteral("Arial"), 8));
    textfit::captionWithCloseOnly(*this);
    for (int ch = 0; ch < kChannels; ++ch)
        buildChannel(ch);
    for (int i = 0; i < 8; ++i) {
        auto& l = m_rowLabels[static_cast<std::size_t>(i)];
        l = std::make_unique<CFontStatic>(this);
        ctl::setControlId(l.get(), kRowLabelIds[static_cast<std::size_t>(i)]);
        // i / 4 picks the row of groups and i % 4 the line within it: label 5 lands at y = 153 +
        // 39 = 192.
        place(l.get(), 8, kGroupY[static_cast<std::size_t>(i / 4)] + kRowY[static_cast<std::size_t>(i % 4)], 28, 12);
    }
    ctl::setControlId(&m_sourceLabel, kIdSourceLabel);
    ctl::setControlId(&m_noiseLabel, kIdNoiseGateLabel);
    place(&m_sourceLabel, 42, 7, 40, 10);
    place(&m_sourceList, 39, 18, 48, 14);
    ctl::setControlId(&m_sourceList, kIdSourceList);
    place(&m_noiseLabel, 130, 2, 48, 10);
    // The spin at 170 covers the field's right end: the text keeps to the left of it.
    place(&m_noiseField, 127, 13, 170 - 127, 12);
    place(&m_noiseSpin, 170, 11, kSpinW, 14);
}

CCurSYSDlg::~CCurSYSDlg() = default;

void CCurSYSDlg::buildChannel(int ch)
{
    const auto c = static_cast<std::size_t>(ch);
    // Four groups to a row: channel 6 falls in column 2 and row 1, at x = 382, y = 153.
    const int gx = kGroupX[c % 4];
    const int gy = kGroupY[c / 4];
    for (int e = 0; e < kEditors; ++e) {
        const auto ei = static_cast<std::size_t>(e);
        // The ids of one editor run on from its base, one per channel. OnMessage() subtracts the
        // base again, so the ranges must not overlap.
        m_fields[ei][c] = std::make_unique<CNumEdit>(this, kFieldBase[ei] + ch);
        m_spins[ei][c] = std::make_unique<CNumSpin>(this, kSpinBase[ei] + ch);
        // The last group is two units wider; its compressor fields are narrower.
        const int w = (ch == 7 && isCompressor(e) && e != CompThreshold) ? 40 : kFieldW;
        // In a group the limiter fields take units 3 to 47, the graph 49 to 116 and the compressor
        // fields start at 119.
        const int x = gx + (isCompressor(e) ? 119 : 3);
        const int y = gy + kRowY[static_cast<std::size_t>(rowOf(e))];
        // The spin sits at the right edge of its buddy and takes its room from it,
        // so the field's text never runs under the arrows.
        place(m_fields[ei][c].get(), x, y, w - kSpinW, kFieldH);
        place(m_spins[ei][c].get(), x + w - kSpinW, y, kSpinW, kFieldH);
    }
    m_graphs[c] = std::make_unique<CCOM_EXT_LIMStatic>(this, kIdGraphBase + ch);
    place(m_graphs[c].get(), gx + 49, gy + 14, 67, 90);
    if (ch < kHiddenCombos) {
        auto combo = [this](int id, QStringList items) {
            auto box = std::make_unique<QComboBox>(this);
            ctl::setControlId(box.get(), id);
            box->addItems(items);
            // Filling an empty combo selects its first entry. Going back to -1 before the
            // connection below means that setting up sends no message.
            box->setCurrentIndex(-1);
            box->hide();
            // Qt emits this signal for changes made by code as well, so setting an index on a
            // hidden combo also reaches OnSource() or OnLimiterRelease().
            connect(box.get(), &QComboBox::currentIndexChanged, this, [this, id](int) {
                send(plat::WM_COMMAND, ctl::makeWParam(static_cast<unsigned>(id), CBN_SELCHANGE));
            });
            return box;
        };
        m_releaseCombos[c] = combo(kIdReleaseComboBase + ch,
            { QStringLiteral("Atk * 2"), QStringLiteral("Atk * 4"), QStringLiteral("Atk * 6"),
                QStringLiteral("Atk * 8"), QStringLiteral("Atk * 16"), QStringLiteral("Atk * 32") });
        m_sourceCombos[c] = combo(kIdSourceComboBase + ch, { QStringLiteral("L"), QStringLiteral("R"), QStringLiteral("L+R") });
    }
}

CKTV_OutData* CCurSYSDlg::out(int ch) const
{
    // Null when no model is set, which is why each caller tests the result or supplies a 0
    // instead.
    return m_data != nullptr ? m_data->GetOutData(ch) : nullptr;
}

void CCurSYSDlg::OnInitDialog()
{
    auto label = [](CFontStatic& l, const QString& text, bool left) {
        l.SetFontHeight(fittedLabelHeight(text, l.width(), kLabelHeight));
        l.SetTextColor(kLabelColour);
        l.SetLeftAlign(left ? 1 : 0);
        l.SetWindowText(text);
    };
    // The row labels share one size, the largest at which all four fit.
    int rowHeight = kLabelHeight;
    // The width of the first label stands for all, since every row label is placed 28 units wide.
    for (const Words& w : kRowTexts)
        rowHeight = std::min(rowHeight, fittedLabelHeight(word(w), m_rowLabels[0]->width(), kLabelHeight));
    for (int i = 0; i < 8; ++i) {
        CFontStatic& l = *m_rowLabels[static_cast<std::size_t>(i)];
        label(l, word(kRowTexts[static_cast<std::size_t>(i % 4)]), true);
        // Replaces the height that label() has just fitted to this one text.
        l.SetFontHeight(rowHeight);
    }
    label(m_sourceLabel, word(kSourceWord), false);
    label(m_noiseLabel, word(kNoiseGateWord), false);
    // clear() loses the selection, so it is saved and restored around the refill in the current
    // language. On the first run the empty list gives -1, which becomes the first entry.
    const int keep = m_sourceList.currentIndex();
    m_sourceList.clear();
    for (const Words& w : kSourceItems)
        m_sourceList.addItem(word(w));
    m_sourceList.setCurrentIndex(std::max(keep, 0));
    setWindowTitle(QString::fromUtf8(UiText("系统", "System")));

    m_noiseSpin.SetBuddy(&m_noiseField);
    m_noiseField.SetScale(1.0);
    m_noiseField.SetOffset(120.0);
    m_noiseField.SetMode(kModeNoiseGate);
    limitTyping(&m_noiseField, kNoiseGateMaxChars);
    m_noiseSpin.SetRange32(kNoiseGateMin, kNoiseGateMax);

    // Indexed by editor, so the order must follow the enum: limiter level, attack and release,
    // then compressor threshold, ratio, attack and release.
    static constexpr std::array<int, kEditors> modes
        = { kModeLevel, kModeAttack, kModeRelease, kModeLevel, kModeRatio, kModeAttack, kModeRelease };
    for (int ch = 0; ch < kChannels; ++ch) {
        for (int e = 0; e < kEditors; ++e) {
            const auto ei = static_cast<std::size_t>(e);
            CNumEdit& f = Field(static_cast<Editor>(e), ch);
            CNumSpin& s = Spin(static_cast<Editor>(e), ch);
            s.SetBuddy(&f);
            if (modes[ei] == kModeLevel) {
                // With the level format raw * 0.1 - 30, a raw 300 reads 0.0 dBu and a raw 420
                // reads 12.0 dBu.
                f.SetScale(0.1);
                f.SetOffset(30.0);
            }
            f.SetMode(modes[ei], modes[ei] == kModeRelease ? QStringLiteral("ms") : QString());
            s.SetRange32(kRangeMin[ei], kRangeMax[ei]);
            if (isCompressor(e)) {
                // Compressor controls are for display: showCompressor() fills them and no handler
                // writes their values to the model.
                f.EnableWindow(false);
                s.setEnabled(false);
            }
        }
        CCOM_EXT_LIMStatic& g = Graph(ch);
        g.CalcPlotRect();
        g.SetMode(CCOM_EXT_LIMStatic::kModeDraw);
    }

    // Needs the modes, scales and ranges set above, because it measures the texts that the fields
    // produce over their ranges.
    fitFieldFonts();

    if (m_data != nullptr) {
        // The ranges must be in place before any position is set, since the spins clamp to them.
        // That is why all loading comes last.
        if (CMusic_InData* music = m_data->GetMusicIn(0))
            m_noiseSpin.SetPosClamped(music->GetThreshold());
    }
    for (int ch = 0; ch < kChannels; ++ch) {
        loadChannel(ch);
        showCompressor(ch);
        // The graph finds its channel through the array, so the array goes first. SetChannel()
        // then reads the limiter and takes the channel's colour.
        Graph(ch).SetChannelArray(m_data);
        Graph(ch).SetChannel(ch);
    }
}

void CCurSYSDlg::fitFieldFonts()
{
    // One size for every field, the one at which each value of every editor fits.
    QStringList texts = textfit::fieldTexts(m_noiseField, kNoiseGateMin, kNoiseGateMax);
    // Channel 0 stands for all channels, as an editor has the same mode and range in each. Texts
    // already collected are skipped so that none is measured twice.
    for (int e = 0; e < kEditors; ++e) {
        const auto ei = static_cast<std::size_t>(e);
        for (const QString& t : textfit::fieldTexts(Field(static_cast<Editor>(e), 0), kRangeMin[ei], kRangeMax[ei]))
            if (!texts.contains(t))
                texts << t;
    }
    // The last group decides: three of its compressor fields are 40 - 9 = 31 units wide, against
    // 35 for the ordinary fields and 43 for the noise gate.
    int narrowest = m_noiseField.width();
    for (const auto& row : m_fields)
        for (const auto& f : row)
            narrowest = std::min(narrowest, f->width());
    // A frameless line edit of the narrowest width, never shown, used to ask how much room a field
    // leaves for its text.
    QLineEdit probe;
    probe.setFrame(false);
    probe.resize(narrowest, m_noiseField.height());
    const QFont f = textfit::fitted(font(), texts, textfit::fieldTextWidth(probe));
    m_noiseField.setFont(f);
    for (const auto& row : m_fields)
        for (const auto& field : row)
            field->setFont(f);
}

// Brings the limiter spins in line with the model. It serves the first load and also the linked
// channels after forLinked() has changed them.
void CCurSYSDlg::loadChannel(int ch)
{
    CKTV_OutData* o = out(ch);
    if (o == nullptr)
        return;
    Spin(LimLevel, ch).SetPosClamped(o->GetLimiterThreshold());
    Spin(LimAttack, ch).SetPosClamped(o->GetLimiterAttack());
    // A word below the limiter's 50 ms (the phase dialog's 20 Hz default) shows
    // clamped and stays in the model until the user edits it.
    Spin(LimRelease, ch).SetPosClamped(o->GetLimiterRelease());
}

void CCurSYSDlg::showCompressor(int ch)
{
    CKTV_OutData* o = out(ch);
    Spin(CompThreshold, ch).SetPosClamped(o != nullptr ? o->GetCompressorThreshold() : 0);
    Spin(CompRatio, ch).SetPosClamped(kRangeMin[CompRatio]); // the model reports no ratio: 1:1
    Spin(CompAttack, ch).SetPosClamped(o != nullptr ? o->GetCompressorAttack() : 0);
    // Raised to the lowest release of the range, so a missing model or a smaller word shows that
    // minimum.
    Spin(CompRelease, ch).SetPosClamped(std::max(o != nullptr ? o->GetCompressorRelease() : 0, kRangeMin[CompRelease]));
}

template <typename Fn> void CCurSYSDlg::forLinked(int ch, Fn apply)
{
    if (m_data == nullptr)
        return;
    // Outputs are linked when their group numbers are equal, and no number is treated as "no
    // group". If outputs 0 and 2 share a number, an edit on 0 writes 2 as well; 0 is skipped
    // because its handler has already written it.
    const int group = g_linkGroup[static_cast<std::size_t>(ch)];
    for (int j = 0; j < kOutputs; ++j) {
        if (j == ch || g_linkGroup[static_cast<std::size_t>(j)] != group)
            continue;
        if (CKTV_OutData* o = m_data->GetOutData(j)) {
            apply(*o);
            // The loop covers the outputs of the model, but only those below kChannels have
            // controls here. For these the spins and the graph are read again after the write.
            if (j < kChannels) {
                loadChannel(j);
                Graph(j).RefreshFromChannel();
            }
        }
    }
}

void CCurSYSDlg::OnLimiterLevel(int ch)
{
    CKTV_OutData* o = out(ch);
    if (o == nullptr)
        return;
    int v = Spin(LimLevel, ch).GetPos();
    // The limiter never sits below the compressor's threshold.
    if (v < o->GetCompressorThreshold()) {
        // If the compressor threshold is 200 and the spin says 150, the limiter gets 200 and the
        // spin is set back to 200 to match.
        v = o->GetCompressorThreshold();
        Spin(LimLevel, ch).SetPosClamped(v);
    }
    o->SetLimiterThreshold(v);
    // The graph draws its own copy of the threshold, so it must read again after the model has
    // been written.
    Graph(ch).RefreshFromChannel();
    // Linked outputs receive v as already raised against the compressor threshold of ch.
    forLinked(ch, [v](CKTV_OutData& other) { other.SetLimiterThreshold(v); });
}

void CCurSYSDlg::OnLimiterAttack(int ch)
{
    CKTV_OutData* o = out(ch);
    if (o == nullptr)
        return;
    const int v = Spin(LimAttack, ch).GetPos();
    o->SetLimiterAttack(v);
    // No graph refresh for ch here: the curve depends on the threshold alone.
    forLinked(ch, [v](CKTV_OutData& other) { other.SetLimiterAttack(v); });
}

void CCurSYSDlg::OnLimiterRelease(int ch)
{
    CKTV_OutData* o = out(ch);
    if (o == nullptr)
        return;
    const int v = Spin(LimRelease, ch).GetPos();
    o->SetLimiterRelease(v);
    forLinked(ch, [v](CKTV_OutData& other) { other.SetLimiterRelease(v); });
}

void CCurSYSDlg::OnSource(int ch)
{
    CKTV_OutData* o = out(ch);
    if (o == nullptr)
        return;
    // The two flags switch a side off, so L means left 0 and right 1, and L+R clears both. With no
    // selection (-1) the model stays as it is. The choice applies to ch alone, not to its link
    // group.
    switch (SourceCombo(ch).currentIndex()) {
    case 0: // L
        o->SetSourceLeftOff(0);
        o->SetSourceRightOff(1);
        break;
    case 1: // R
        o->SetSourceLeftOff(1);
        o->SetSourceRightOff(0);
        break;
    case 2: // L+R
        o->SetSourceLeftOff(0);
        o->SetSourceRightOff(0);
        break;
    default:
        break;
    }
}

void CCurSYSDlg::OnNoiseGate()
{
    if (m_data == nullptr)
        return;
    // The value is read from the spin even when the message came from the field. It belongs to
    // music input 0, the one OnInitDialog() loads from.
    if (CMusic_InData* music = m_data->GetMusicIn(0))
        music->SetThreshold(m_noiseSpin.GetPos());
}

plat::LParam CCurSYSDlg::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam)
{
    if (msg != plat::WM_COMMAND)
        return 0;
    // The notification code in the high word is not looked at, so any command from a known control
    // runs its handler.
    const int id = static_cast<int>(ctl::loWord(wParam));
    auto in = [id](int base, int count) { return id >= base && id < base + count; };
    if (id == kIdNoiseGateField || id == kIdNoiseGateSpin) {
        OnNoiseGate();
        return 0;
    }
    if (in(kIdSourceComboBase, kHiddenCombos)) {
        OnSource(id - kIdSourceComboBase);
        return 0;
    }
    if (in(kIdReleaseComboBase, kHiddenCombos)) {
        // The hidden release choice re-reads the release spin.
        OnLimiterRelease(id - kIdReleaseComboBase);
        return 0;
    }
    for (int e = 0; e < kEditors; ++e) {
        const auto ei = static_cast<std::size_t>(e);
        int ch = -1;
        // Field and spin of an editor lead to the same handler, which reads the spin. For example,
        // kSpinBase[LimAttack] + 3 gives channel 3 and OnLimiterAttack(3).
        if (in(kFieldBase[ei], kChannels))
            ch = id - kFieldBase[ei];
        else if (in(kSpinBase[ei], kChannels))
            ch = id - kSpinBase[ei];
        if (ch < 0)
            continue;
        switch (e) {
        case LimLevel:
            OnLimiterLevel(ch);
            break;
        case LimAttack:
            OnLimiterAttack(ch);
            break;
        case LimRelease:
            OnLimiterRelease(ch);
            break;
        default:
            // Nothing is kept for the compressor: show again what the model holds.
            showCompressor(ch);
            break;
        }
        return 0;
    }
    return 0;
}

void CCurSYSDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kFaceColour);
    for (int ch = 0; ch < kChannels; ++ch) {
        const auto c = static_cast<std::size_t>(ch);
        const int w = c % 4 == 3 ? kGroupWidthLast : kGroupWidth;
        const QRect box = units().rect(kGroupX[c % 4], kGroupY[c / 4], w, kGroupHeight);
        p.setPen(kBoxColour);
        // The frame starts 6 pixels below the top of the box so that its upper line runs behind
        // the title, whose baseline is at 10.
        p.drawRect(box.adjusted(0, 6, -1, -1));
        const QString title = groupTitle(ch);
        // boundingRect() is relative to the text's baseline origin, so it is moved to where the
        // title is drawn. Filling it with the face colour, 2 pixels wider on each side, breaks the
        // frame line behind the text; the frame must therefore be drawn before and the title
        // after.
        const QRect t = p.fontMetrics().boundingRect(title).translated(box.left() + kGroupTitleInset, box.top() + 10);
        p.fillRect(t.adjusted(-2, 0, 2, 0), kFaceColour);
        p.setPen(kLabelColour);
        p.drawText(t.left(), box.top() + 10, title);
    }
}
