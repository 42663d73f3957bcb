// The view's side of a language switch: its own buttons, lists and labels, the
// strips and the pages. LanguageSwitch holds the order and stores the choice.

#include "app/KWM471View.h"

#include "controls/CBitButton.h"
#include "controls/CComBoxBtn.h"
#include "controls/CShow_Link.h"
#include "controls/CXPButton.h"
#include "linkwin/CLockDataDlg.h"
#include "model/Globals.h"
#include "pages/input/CGainDlg.h"
#include "pages/input/CMixInPutCom.h"
#include "pages/output/COutRoute_Dlg.h"

#include <QDialog>

namespace {

// Skips a null button, so callers can pass a lookup result straight in. The six ids go on in table
// order, so the order within ButtonBitmaps is what gives each picture its place.
void setSix(CBitButton* b, const ButtonBitmaps& ids)
{
    if (b != nullptr)
        b->SetBitmaps(ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]);
}

void setSix(CXPButton* b, const ButtonBitmaps& ids)
{
    if (b != nullptr)
        b->SetBitmaps(ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]);
}

} // namespace

void CKWM471View::ToggleLanguage(int toggle) { m_language->ToggleLanguage(toggle); }

void CKWM471View::ApplyLanguage() { m_language->ApplyLanguage(); }

// Fills both lists from one table: the type list takes every entry, the source list only the first
// kInputSourceItems. The table therefore needs at least that many entries in either language, with
// the input sources in front.
void CKWM471View::fillSourceLists()
{
    const bool chinese = g_chineseUi != 0;
    const auto& items = LanguageSwitch::SourceListItems(chinese);
    m_typeList->ResetContent();
    for (const char* item : items)
        m_typeList->AddString(QString::fromUtf8(item));
    // Has to follow the refill, because ResetContent has just dropped the entries a selection
    // would refer to.
    SyncSourceTypeCombo();
    m_sourceList->ResetContent();
    for (int i = 0; i < LanguageSwitch::kInputSourceItems; ++i)
        m_sourceList->AddString(QString::fromUtf8(items[static_cast<std::size_t>(i)]));
    // A negative position means the stored source code has no place in the list; no selection is
    // then made here.
    const int position = PositionOfSourceCode(g_pcSourceSet[0], false);
    if (position >= 0)
        m_sourceList->SetCurSel(position);
}

void CKWM471View::applyViewLanguageControls()
{
    const bool chinese = g_chineseUi != 0;
    // The output page is the page in use; the connection shows on the connect button.
    for (CBitButton* b : m_pageButtons)
        b->hide();
    m_connLabel->hide();
    fillSourceLists();
    // Button(id) supplies the target for each id, and setSix passes over an id that yields null.
    for (const int id : { LanguageSwitch::kMixerPageButton, LanguageSwitch::kPage1Button, LanguageSwitch::kPage0Button,
             LanguageSwitch::kPage2Button, LanguageSwitch::kLockButton, LanguageSwitch::kLeftRightLinkButton })
        setSix(Button(id), LanguageSwitch::Bitmaps(id, chinese));
    setSix(m_presetMenuButton, LanguageSwitch::Bitmaps(LanguageSwitch::kPresetMenuButton, chinese));
    setSix(m_settingsButton, LanguageSwitch::Bitmaps(LanguageSwitch::kSettingsMenuButton, chinese));
    const bool synced = g_deviceSynced != 0;
    // Pictures and label text both depend on two flags, sync state and language, so the same pair
    // is passed to both lookups to keep them in agreement.
    const auto connect = LanguageSwitch::ConnectBitmaps(synced, chinese);
    SetConnectButtonBitmaps(connect[0], connect[1], connect[2]);
    m_connLabel->SetText(QString::fromUtf8(LanguageSwitch::ConnectionLabelText(synced, chinese)));
}

void CKWM471View::applyStripLanguage()
{
    const bool chinese = g_chineseUi != 0;
    // The text now on screen is an input to the new text, together with the sync state and current
    // preset, so it is read before being replaced.
    const std::string label = m_presetName->text().toStdString();
    m_presetName->setText(QString::fromStdString(
        LanguageSwitch::PresetNameAfterSwitch(label, g_deviceSynced != 0, g_currentPreset, chinese)));
    m_master->SetBackground(chinese ? LanguageSwitch::kMasterStripBgCn : LanguageSwitch::kMasterStripBgEn);
    for (COutRoute_Dlg* s : m_strips) {
        s->SetBackgroundBitmap(chinese ? LanguageSwitch::kOutputStripBgCn : LanguageSwitch::kOutputStripBgEn);
        s->ResetLinkBitmaps(chinese ? 1 : 0);
        s->SetLanguage(chinese ? 1 : 0);
        // The two off texts are refreshed only when the new language is English; in Chinese this
        // step is passed over.
        if (!chinese) {
            s->LevelField().UpdateOffText();
            s->DelayField().UpdateOffText();
        }
        s->UpdateCaption();
    }
}

// Runs as the language switch's applyPages hook. The mixer may not exist yet, and the cast at the
// end yields null for a missing or different log window, so both are tested before use.
void CKWM471View::applyPageLanguage()
{
    pageUpdateLanguage();
    if (m_mixer != nullptr) // a page made later takes the language as it is made
        m_mixer->UpdateLanguage();
    m_master->Field().UpdateOffText();
    m_master->UpdateMixerButtonBitmaps();
    m_master->update();
    // The traffic monitor is made after the first switch; later switches reach it.
    if (auto* monitor = qobject_cast<CLockDataDlg*>(m_commLog))
        monitor->ApplyLanguage();
}
