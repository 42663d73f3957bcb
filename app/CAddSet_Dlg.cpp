/*
 * Runs a frameless skinned panel that connects a device, recalls its presets and switches the
 * interface language, with the device work handed to PresetOps. The constructor makes the buttons
 * and wires their clicks; OnInitDialog, run once by DoModal or the first showEvent, loads the
 * pictures and starts in basic mode. m_mode decides which buttons LayoutMode shows and, with
 * g_chineseUi, which background paintEvent draws. m_highlight holds the index of the preset last
 * marked, moved by a click here or by a message through OnUserMessage. Because accept and reject
 * are overridden to keep the panel open, closing goes through done().
 */
#include "app/CAddSet_Dlg.h"

#include "app/CAdd_PW_Dlg.h"
#include "app/CDisplayDlg.h"
#include "app/PresetOps.h"
#include "controls/CBitButton.h"
#include "model/Globals.h"
#include "platform/UserNotice.h"
#include "res/DialogUnits.h"
#include "res/Skin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QWindow>

namespace {

constexpr int kPanelBaseX = 6;
constexpr int kPanelBaseY = 12;
constexpr int kCaptionCodeNone = 0;
// Bitmaps by button: normal, hover, pressed, then the checked triple (0 = none).
struct Bitmaps {
    int n, h, p, cn, ch, cp;
};
constexpr Bitmaps kLanguage { 878, 879, 880, 881, 882, 883 };
constexpr Bitmaps kConnectCn { 884, 885, 885, 886, 887, 887 };
constexpr Bitmaps kConnectEn { 890, 891, 891, 892, 893, 893 };
constexpr Bitmaps kBasicCn { 888, 889, 889, 0, 0, 0 };
constexpr Bitmaps kBasicEn { 894, 895, 895, 0, 0, 0 };
constexpr Bitmaps kPasswordCn { 924, 925, 926, 0, 0, 0 };
constexpr Bitmaps kPasswordEn { 927, 928, 929, 0, 0, 0 };
constexpr Bitmaps kFullCn { 930, 931, 931, 0, 0, 0 };
constexpr Bitmaps kFullEn { 932, 933, 933, 0, 0, 0 };
constexpr Bitmaps kMinimise { 934, 935, 935, 0, 0, 0 };
constexpr Bitmaps kReturn { 936, 937, 937, 0, 0, 0 };
// Presets 1..4: their own normal picture and one picture for every other state.
constexpr int kPresetNormalCn = 896;
constexpr int kPresetOtherCn = 906;
constexpr int kPresetNormalEn = 916;
constexpr int kPresetOtherEn = 920;
// Presets 5 and 6, the same in both languages.
constexpr int kPreset5Normal = 900;
constexpr int kPreset5Other = 910;
constexpr int kPreset6Normal = 901;
constexpr int kPreset6Other = 911;
constexpr int kSkinnedPresets = 6;
constexpr int kLanguagePresets = 4;

void apply(CBitButton* b, const Bitmaps& m)
{
    b->SetBitmaps(m.n, m.h, m.p, m.cn, m.ch, m.cp);
}

void applyPreset(CBitButton* b, int normal, int other)
{
    b->SetBitmaps(normal, other, other, other, other, other);
}

} // namespace

CAddSet_Dlg::CAddSet_Dlg(QWidget* parent, PresetOps& ops)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint)
    , m_ops(ops)
{
    // The template's units as the panel's pictures are drawn: its 187 x 316 units
    // span the background picture, so every button lands on the picture it was
    // placed on (with the font's own units the lower buttons fall off the panel).
    const res::DialogUnits du(kPanelBaseX, kPanelBaseY);
    resize(du.size(187, 316));
    auto make = [&](int id, int x, int y, int w, int h) {
        auto* b = new CBitButton(this, id);
        b->setGeometry(du.rect(x, y, w, h));
        return b;
    };
    m_connect = make(kIdConnect, 11, 7, 20, 15);
    m_minimise = make(kIdMinimise, 139, 12, 8, 10);
    m_return = make(kIdReturn, 150, 9, 11, 11);
    const int rows[] = { 62, 104, 160, 202, 244 };
    for (int i = 0; i < kPresetButtons; ++i) {
        // Two columns, filled row by row: preset 6 has i = 5, so x is 96 and the row is rows[2] =
        // 160.
        const int x = i % 2 == 0 ? 22 : 96;
        m_presets[std::size_t(i)] = make(kIdPreset1 + i, x, rows[i / 2], 37, 15);
        // The pictured buttons carry their number in the picture; a caption of
        // their own would be drawn over it.
        if (i >= kSkinnedPresets)
            m_presets[std::size_t(i)]->setText(QString::number(i + 1));
        const int n = i + 1;
        connect(m_presets[std::size_t(i)], &QAbstractButton::clicked, this, [this, n] { RecallPreset(n); });
    }
    m_password = make(kIdPassword, 36, 224, 37, 15);
    m_fullMode = make(kIdFullMode, 36, 248, 37, 15);
    m_basicMode = make(kIdBasicMode, 55, 286, 37, 15);
    m_language = make(kIdLanguage, 59, 295, 37, 15);
    connect(m_connect, &QAbstractButton::clicked, this, &CAddSet_Dlg::OnConnect);
    connect(m_minimise, &QAbstractButton::clicked, this, &CAddSet_Dlg::OnMinimise);
    connect(m_return, &QAbstractButton::clicked, this, &CAddSet_Dlg::OnReturn);
    connect(m_password, &QAbstractButton::clicked, this, &CAddSet_Dlg::OnPasswordButton);
    connect(m_fullMode, &QAbstractButton::clicked, this, [this] { SetMode(ModeFull); });
    connect(m_basicMode, &QAbstractButton::clicked, this, [this] { SetMode(ModeBasic); });
    connect(m_language, &QAbstractButton::clicked, this, &CAddSet_Dlg::OnLanguage);
    // The default prompt; SetPasswordPrompt can replace it. The dialog lives on the stack, so its
    // result is read before the lambda returns.
    m_prompt = [this] {
        CAdd_PW_Dlg prompt(this);
        prompt.DoModal();
        return prompt.Result();
    };
}

CBitButton* CAddSet_Dlg::Button(int id) const
{
    // Preset ids run in sequence: 2824 gives index 2, which is preset 3. An id the panel does not
    // know gives nullptr, so callers must test the result.
    if (id >= kIdPreset1 && id < kIdPreset1 + kPresetButtons)
        return m_presets[std::size_t(id - kIdPreset1)];
    switch (id) {
    case kIdConnect:
        return m_connect;
    case kIdMinimise:
        return m_minimise;
    case kIdReturn:
        return m_return;
    case kIdPassword:
        return m_password;
    case kIdFullMode:
        return m_fullMode;
    case kIdBasicMode:
        return m_basicMode;
    case kIdLanguage:
        return m_language;
    default:
        return nullptr;
    }
}

void CAddSet_Dlg::OnInitDialog()
{
    m_initialised = true;
    const qreal ratio = devicePixelRatio();
    m_bitmaps[0] = res::skinPixmap(kBitmapFullCn, ratio);
    m_bitmaps[1] = res::skinPixmap(kBitmapFullEn, ratio);
    m_bitmaps[2] = res::skinPixmap(kBitmapBasic, ratio);
    m_mode = ModeBasic;
    m_highlight = 0;
    // The size follows the Chinese full picture in both modes and languages; without that picture
    // the size from the constructor stays.
    if (!m_bitmaps[0].isNull())
        setFixedSize(m_bitmaps[0].deviceIndependentSize().toSize());
    SetLanguageBitmaps();
    apply(m_language, kLanguage);
    apply(m_minimise, kMinimise);
    apply(m_return, kReturn);
    applyPreset(m_presets[4], kPreset5Normal, kPreset5Other);
    applyPreset(m_presets[5], kPreset6Normal, kPreset6Other);
    setWindowTitle(QString::fromUtf8(g_passwordDlgTitle));
    LayoutMode();
}

int CAddSet_Dlg::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    return exec();
}

void CAddSet_Dlg::SetLanguageBitmaps()
{
    const bool cn = g_chineseUi != 0;
    apply(m_connect, cn ? kConnectCn : kConnectEn);
    apply(m_basicMode, cn ? kBasicCn : kBasicEn);
    apply(m_password, cn ? kPasswordCn : kPasswordEn);
    apply(m_fullMode, cn ? kFullCn : kFullEn);
    // The four pictures of a series have consecutive ids: for i = 2 Chinese takes 898 and 908,
    // English 918 and 922.
    for (int i = 0; i < kLanguagePresets; ++i)
        applyPreset(m_presets[std::size_t(i)], (cn ? kPresetNormalCn : kPresetNormalEn) + i,
            (cn ? kPresetOtherCn : kPresetOtherEn) + i);
}

void CAddSet_Dlg::LayoutMode()
{
    const bool full = m_mode == ModeFull;
    // Buttons for presets 7 to 10 stay hidden in both modes. Basic mode shows password, full mode
    // and language instead of the presets; connect, minimise and return are not touched here and
    // so remain in both.
    for (int i = 0; i < kPresetButtons; ++i)
        m_presets[std::size_t(i)]->setVisible(full && i < kSkinnedPresets);
    m_basicMode->setVisible(full);
    m_password->setVisible(!full);
    m_fullMode->setVisible(!full);
    m_language->setVisible(!full);
    m_language->SetCheck(g_chineseUi != 0 ? 1 : 0);
}

void CAddSet_Dlg::SetMode(int mode)
{
    m_mode = mode == ModeFull ? ModeFull : ModeBasic;
    LayoutMode();
    update();
}

void CAddSet_Dlg::SetHighlighted(int index, bool on)
{
    if (index >= 0 && index < kPresetButtons)
        m_presets[std::size_t(index)]->SetCheck(on ? 1 : 0);
}

void CAddSet_Dlg::RecallPreset(int n)
{
    // The device stores six presets; the four plain buttons beyond have none.
    if (n < 1 || n > kMachinePresets)
        return;
    if (!m_ops.IsConnected()) {
        RunDialogBox(QString::fromUtf8(UiText(
                         "连接失败  请检查USB线缆是否插好或重启计算机和设备后再尝试连接!", "Connection failure!")),
            plat::MB_OK, kCaptionCodeNone);
        return;
    }
    m_ops.ReadPresetFromDevice(n, 1);
    // The old mark goes before the new one is set, so the highlight moves rather than spreads, and
    // recalling the same preset leaves it checked. Going from preset 1 to 3, index 0 is cleared,
    // m_highlight becomes 2 and index 2 is checked.
    SetHighlighted(m_highlight, false);
    m_highlight = n - 1;
    SetHighlighted(m_highlight, true);
}

void CAddSet_Dlg::OnPresetRecalled(int n)
{
    if (n < 1 || n > kPresetButtons)
        return;
    SetHighlighted(m_highlight, false);
    m_highlight = n - 1;
    SetHighlighted(m_highlight, true);
}

void CAddSet_Dlg::OnDisconnected()
{
    m_connect->SetCheck(0);
    // m_highlight keeps its index; just the check mark goes, until a later recall sets one.
    SetHighlighted(m_highlight, false);
}

void CAddSet_Dlg::OnUserMessage(unsigned msg, long long wParam, long long)
{
    if (msg == kMsgPresetRecalled)
        OnPresetRecalled(static_cast<int>(wParam));
    else if (msg == kMsgDisconnected)
        OnDisconnected();
}

void CAddSet_Dlg::OnConnect()
{
    m_ops.ToggleConnection();
    // The button takes its state from the connection after the toggle, not from the click, so a
    // failed attempt ends unchecked.
    if (m_ops.IsConnected()) {
        m_connect->SetCheck(1);
    } else {
        m_connect->SetCheck(0);
        SetHighlighted(m_highlight, false);
    }
}

void CAddSet_Dlg::OnMinimise()
{
    showMinimized();
}

void CAddSet_Dlg::OnReturn()
{
    // The cast relies on g_transferDlg pointing at a CDisplayDlg. A visible transfer window blocks
    // leaving; a hidden one is closed before the panel ends.
    auto* transfer = static_cast<CDisplayDlg*>(g_transferDlg);
    if (transfer && transfer->isVisible())
        return; // a transfer is on
    if (transfer)
        transfer->Close(); // drops g_transferDlg and g_transferProgress
    done(plat::IDCANCEL);
}

void CAddSet_Dlg::OnPasswordButton()
{
    // The right password ends the panel with IDOK and leaves PasswordGiven() true for the caller;
    // another result keeps the panel open. The std::function is tested first because calling an
    // empty one throws.
    if (m_prompt && m_prompt() == 1) {
        m_passwordGiven = true;
        done(plat::IDOK);
    }
}

void CAddSet_Dlg::OnLanguage()
{
    g_chineseUi = g_chineseUi != 0 ? 0 : 1;
    m_language->SetCheck(g_chineseUi != 0 ? 1 : 0);
    // Runs after the flip because the pictures are picked by g_chineseUi; the final update() is
    // for the background, which differs by language in full mode.
    SetLanguageBitmaps();
    m_ops.ApplyLanguage();
    update();
}

void CAddSet_Dlg::accept()
{
    setFocus();
}

void CAddSet_Dlg::reject()
{
    // QDialog sends both Esc and a window close request here; as the panel stays visible, the
    // close is refused too.
    setFocus();
}

void CAddSet_Dlg::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CAddSet_Dlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Index 0 is the Chinese full picture, 1 the English full one, 2 the basic one shared by both
    // languages.
    const QPixmap& bg = m_mode == ModeBasic ? m_bitmaps[2] : (g_chineseUi != 0 ? m_bitmaps[0] : m_bitmaps[1]);
    if (!bg.isNull())
        p.drawPixmap(0, 0, bg);
}

void CAddSet_Dlg::mousePressEvent(QMouseEvent* event)
{
    // A press anywhere moves the panel, as on a caption.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}
