// The input page's choice of input, of the AUX arrangement and of the source of the
// popup menu; the mixing flag that locks the equaliser; the notices exchanged with
// the level page. Every choice is stored in the source set-up block and sent.

#include "pages/input/CInPutDlg.h"

#include "pages/input/CLevel_Delay_Dlg.h"
#include "pages/input/InputPageHost.h"
#include "pages/output/CFStatic.h"

#include "model/Globals.h"
#include "model/InitAllData.h"

#include <algorithm>
#include <cstdint>

namespace {

// Offsets into two different blocks: input and source lie in g_pcSourceSet, the mixing flag in
// g_systemData.
constexpr int kByteInput = 0;
constexpr int kByteSource = 1;
constexpr int kByteMixing = 4;
// The set-up block stores "no source" as 255, while the page and g_inputSourceState count it as 6.
constexpr std::uint8_t kSourceNoneByte = 255;

// Input 6 (none) is a valid current input but has no button, so it fails this test.
bool isInputButton(int input)
{
    return input >= 0 && input < CInPutDlg::kInputs;
}

// Keeps the global and its byte in the set-up block equal. Nothing is sent here; that is left to
// the caller.
void storeInput(int input)
{
    g_curInputSource = input;
    g_pcSourceSet[kByteInput] = static_cast<std::uint8_t>(input);
}

} // namespace

// Ignores numbers without a button, so callers can uncheck the current input even when it is none.
void CInPutDlg::setInputButtonCheck(int input, int check)
{
    if (isInputButton(input))
        m_input[input]->SetCheck(check);
}

// Shows again the buttons the present arrangement hides: AUX3 for 1, AUX2 and AUX3 for 2. It reads
// g_inputSubMode, so it has to run before a new arrangement is stored.
void CInPutDlg::showHiddenInputButtons()
{
    if (g_inputSubMode >= 1)
        m_input[5]->show();
    if (g_inputSubMode >= 2)
        m_input[4]->show();
}

// Posts the mixing flag and the input as they are at this moment; does nothing while there is no
// level page.
void CInPutDlg::notifyLevelPage()
{
    if (g_levelDelayPage)
        g_levelDelayPage->post(kMsgMixingState, g_systemData[kByteMixing], g_curInputSource);
}

// Ends mixing when the user picks an input or arrangement. The notice goes out before the flag is
// cleared and before the caller stores its new input, so it carries the old state: with mixing on
// and input 2 current, the level page gets a set flag and 2.
void CInPutDlg::OnInputChanged()
{
    notifyLevelPage();
    if (g_systemData[kByteMixing]) {
        g_systemData[kByteMixing] = 0;
        m_sourceButton.SetCheck(0);
        if (m_host)
            m_host->SendSystemCommand(kSysItemSystemData, 0);
        RefreshInputChannel();
    }
}

void CInPutDlg::OnInputButton(int k)
{
    if (!isInputButton(k))
        return;
    // Stands before the test for the same input, so pressing the current input's button still ends
    // mixing.
    OnInputChanged();
    if (k == g_curInputSource)
        return;
    setInputButtonCheck(g_curInputSource, 0);
    storeInput(k);
    // Has to precede the send: it may change the source byte to none, and that byte belongs to the
    // block being sent.
    ApplySourceAvailability(k, g_inputSubMode);
    if (m_host)
        m_host->SendSystemCommand(kSysItemSourceSet, 0);
    ShowInput();
    DrainViewMessages();
}

// Does the same as OnInputButton, except that naming the current input does not end the work: the
// set-up is sent and the page shown again.
void CInPutDlg::OnInputModeMsg(int mode)
{
    if (!isInputButton(mode))
        return;
    OnInputChanged();
    if (mode != g_curInputSource)
        setInputButtonCheck(g_curInputSource, 0);
    storeInput(mode);
    ApplySourceAvailability(mode, g_inputSubMode);
    if (m_host)
        m_host->SendSystemCommand(kSysItemSourceSet, 0);
    ShowInput();
    DrainViewMessages();
}

void CInPutDlg::OnSubModeButton(int sub)
{
    if (sub < 0 || sub > 2)
        return;
    OnInputChanged();
    if (sub == g_inputSubMode)
        return;
    showHiddenInputButtons();
    g_inputSubMode = sub;
    ClearSubModeChecks();
    // An input whose button the new arrangement hides, or none, falls back to input 3 (AUX1).
    // Input 4 stays with arrangement 1 but becomes 3 with arrangement 2; arrangement 0 hides
    // nothing and keeps any input.
    int s = g_curInputSource;
    if (sub == 1 && (s == 5 || s == 6))
        s = 3;
    else if (sub == 2 && (s == 4 || s == 5 || s == 6))
        s = 3;
    setInputButtonCheck(g_curInputSource, 0);
    storeInput(s);
    ApplySourceAvailability(s, sub);
    if (m_host)
        m_host->SendSystemCommand(kSysItemSourceSet, 0);
    ShowInput();
    DrainViewMessages();
}

void CInPutDlg::ApplySourceAvailability(int, int)
{
    // Every caller passes the current input and arrangement; the globals are the
    // truth, whichever page asks.
    const int before = std::clamp(g_inputSourceState.current, 0, kSourceNone);
    // The earlier source was noted above, so the flags of the new row can be asked whether that
    // one is still offered.
    if (!g_inputSourceState.ApplyRow(g_inputSubMode, g_curInputSource))
        return; // no row: the flags stay as they are
    if (g_inputSourceState.flags[static_cast<std::size_t>(before)] == 0) {
        // The source is not offered with this input: it is now none.
        UpdateSourceButton();
        g_pcSourceSet[kByteSource] = kSourceNoneByte;
    }
}

// Follows a choice made elsewhere: it stores and shows the input but sends no command and leaves
// mixing alone. Input 6 is accepted and leaves the equaliser locked.
void CInPutDlg::SelectInput(int input)
{
    if (input == g_curInputSource)
        return;
    if (input < 0 || input > kInputNone)
        return;
    setInputButtonCheck(g_curInputSource, 0);
    storeInput(input);
    ShowInput();
}

// Here g_curInputSource already holds the new input, so the sender has to name the previous one
// for its button to be unchecked.
void CInPutDlg::OnMixingStateMsg(int mixing, int previousInput)
{
    if (mixing) {
        m_sourceButton.SetCheck(0);
        RefreshInputChannel();
    }
    if (previousInput == g_curInputSource)
        return;
    setInputButtonCheck(previousInput, 0);
    if (previousInput < 0 || previousInput > kInputNone)
        return;
    ShowInput();
}

// Takes the lock from the mixing flag and m_music each time, so it can be called after either has
// changed.
void CInPutDlg::RefreshInputChannel()
{
    const bool mixing = g_systemData[kByteMixing] != 0;
    setInputButtonBitmaps();
    if (mixing) {
        MarkBandLabel(0, 0);
        HighlightField(0, kKindGain, 0);
    }
    // The equaliser is locked while mixing, and while the input has none.
    setEqControlsEnabled(!mixing && m_music != nullptr);
}

// Redraws everything that depends on the input and the arrangement, from the globals alone, so
// these have to be stored first. The previous input's button is not unchecked here; callers do
// that while they still know its number.
void CInPutDlg::ShowInput()
{
    UpdateSourceIndicator();
    ClearSubModeChecks();
    m_modeStrip.ShowSubModeButtons();
    // The buttons follow the arrangement as it is now, whoever changed it.
    m_input[4]->show();
    m_input[5]->show();
    switch (g_inputSubMode) {
    case 0:
        m_subMode[0]->SetCheck(1);
        break;
    case 1:
        m_input[5]->hide();
        m_subMode[1]->SetCheck(1);
        break;
    case 2:
        m_input[4]->hide();
        m_input[5]->hide();
        m_subMode[2]->SetCheck(1);
        break;
    default:
        break;
    }
    m_modeStrip.CheckCurrentMode();
    setInputButtonCheck(g_curInputSource, 1);
    LoadInputEq();
}

void CInPutDlg::UpdateSourceIndicator()
{
    const int input = std::clamp(g_curInputSource, 0, kInputNone);
    // Seven pictures per language, one for each input and none: input 3 gives 455 in English and
    // 462 in Chinese.
    const int id = (g_chineseUi ? 459 : 452) + input;
    m_indicator.SetDisabledBitmaps(id, id);
}

void CInPutDlg::ClearSubModeChecks()
{
    for (CBitButton* b : m_subMode)
        b->SetCheck(0);
}

void CInPutDlg::DrainViewMessages()
{
    // A message dispatched from the drain may come back here; the drain that runs
    // already takes whatever arrives meanwhile.
    if (m_draining || !m_host)
        return;
    m_draining = true;
    m_host->DrainViewMessages();
    m_draining = false;
}

// Texts and enabled states are set at each opening, so the menu follows the current language and
// input. The position of an action is its source number, so the order of the menu's items must not
// change.
void CInPutDlg::ShowSourceMenu()
{
    const bool cn = g_chineseUi != 0;
    const QList<QAction*> items = m_sourceMenu.actions();
    items.at(0)->setText(QString::fromUtf8(cn ? "数字" : "S/PDIF"));
    items.at(1)->setText(QString::fromUtf8(cn ? "高电平" : "Hi.Level"));
    items.at(2)->setText(QString::fromUtf8(cn ? "蓝牙" : "Phone"));
    items.at(6)->setText(QString::fromUtf8(cn ? "关闭" : "OFF"));
    for (int n = 0; n < kSources; ++n)
        items.at(n)->setEnabled(g_inputSourceState.flags[static_cast<std::size_t>(n)] != 0);
    if (isVisible())
        m_sourceMenu.popup(m_sourceButton.mapToGlobal(QPoint(0, m_sourceButton.height() + 2)));
}

void CInPutDlg::OnSourceMenuItem(int itemId)
{
    // Command ids 174..180 become sources 0..6; 176, for example, is source 2.
    const int n = itemId - kMenuFirstSource;
    if (n < 0 || n >= kSources)
        return;
    // A greyed item cannot be chosen, also when the call does not come from the menu.
    if (g_inputSourceState.flags[static_cast<std::size_t>(n)] == 0)
        return;
    SetInputSource(n);
}

// When the source state refuses the choice, the button stays as it is and nothing is sent.
void CInPutDlg::SetInputSource(int n)
{
    if (!g_inputSourceState.SelectSource(n))
        return;
    UpdateSourceButton();
    if (m_host)
        m_host->SendSystemCommand(kSysItemSourceSet, 0);
}

void CInPutDlg::UpdateSourceButton()
{
    const int s = std::clamp(g_inputSourceState.current, 0, kSourceNone);
    const bool cn = g_chineseUi != 0;
    // The source number is added to a base for language and state: source 2 in English uses 3122
    // and 3132.
    const int normal = (cn ? 3100 : 3120) + s;
    const int hover = (cn ? 3110 : 3130) + s;
    m_sourceButton.SetBitmaps(normal, hover, hover);
}

// Sets arrangement and input together and sends them once. Unlike OnSubModeButton it takes the
// input as given, without the fall back to AUX1, and it does not end mixing.
void CInPutDlg::SetInputAndSubMode(int sub, int input)
{
    if (sub < 0 || sub > 2 || input < 0 || input > kInputNone)
        return;
    if (g_inputSubMode == 2 && sub != 2)
        m_input[5]->show();
    setInputButtonCheck(g_curInputSource, 0);
    g_inputSubMode = sub;
    storeInput(input);
    if (m_host)
        m_host->SendSystemCommand(kSysItemSourceSet, 0);
    ShowInput();
}

// Only releases the buttons and leaves the stored input and arrangement alone. It has to run while
// g_curInputSource still names the button that is checked.
void CInPutDlg::ResetInputButtons()
{
    UpdateSourceButton();
    m_oneWay.SetCheck(0);
    m_twoWay.SetCheck(0);
    showHiddenInputButtons();
    setInputButtonCheck(g_curInputSource, 0);
    UpdateSourceButton();
}
