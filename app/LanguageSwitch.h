#pragma once
// Language switching of the main view: the Chinese/English pairs of the view's own
// texts and pictures, and the order in which a switch reaches the menus, the view,
// the stored setting and the pages. The view's widgets are reached through hooks
// so that the choice of texts and the storing of "Language" can be run without a
// window.

#include <array>
#include <functional>
#include <string>

class RegistrySettings;
class ViewMenus;

// The six pictures of a skinned button: normal, hover, pressed, then the checked three.
using ButtonBitmaps = std::array<int, 6>;

struct LanguageBitmapRow {
    int control;
    ButtonBitmaps cn;
    ButtonBitmaps en;
};

class LanguageSwitch {
public:
    static constexpr const char* kChinese = "Chinese";
    static constexpr const char* kEnglish = "English";

    static constexpr int kPage1Button = 2561;
    static constexpr int kPage0Button = 2562;
    static constexpr int kPage2Button = 2563;
    static constexpr int kMixerPageButton = 2855;
    static constexpr int kLockButton = 1415;
    static constexpr int kLeftRightLinkButton = 1417;
    static constexpr int kPresetMenuButton = 8801;
    static constexpr int kSettingsMenuButton = 8802;
    static constexpr int kConnectButton = 1413;
    static constexpr int kConnectionLabel = 2776;
    static constexpr int kSourceTypeList = 2821;
    static constexpr int kInputSourceList = 2820;
    static constexpr int kPresetNameLabel = 2770;
    static constexpr int kSourceListItems = 6;
    static constexpr int kInputSourceItems = 5;

    static constexpr int kMasterStripBgCn = 739;
    static constexpr int kMasterStripBgEn = 1153;
    static constexpr int kOutputStripBgCn = 1151;
    static constexpr int kOutputStripBgEn = 1152;
    static constexpr int kStripLinkButtonCn = 1018;
    static constexpr int kStripLinkButtonEn = 1019;

    // What the view does at each step; unset hooks are skipped.
    struct Hooks {
        // Steps before the menus: page buttons and label hidden, the two source
        // lists refilled, the buttons' pictures, the connection button and label.
        std::function<void()> applyViewControls;
        // After the menus: the preset name, the master strip and the twelve strips.
        std::function<void()> applyStrips;
        // After the setting is stored: the output page, mixer page, master strip.
        std::function<void()> applyPages;
        // ToggleLanguage repaints the whole view at the end.
        std::function<void()> repaint;
    };

    // Either pointer may be null (then that step is skipped).
    LanguageSwitch(RegistrySettings* settings, ViewMenus* menus, Hooks hooks);

    // Toggle 1 switches g_chineseUi first; then ApplyLanguage and a repaint.
    void ToggleLanguage(int toggle);
    void ApplyLanguage();
    // The first showing: an empty stored language is set from g_chineseUi and
    // saved; any stored one decides g_chineseUi (only "Chinese" is Chinese).
    void ChooseStoredLanguage();

    void SetSystemLocaleChinese(bool chinese) { m_localeChinese = chinese; }

    static const char* LanguageName(bool chinese) { return chinese ? kChinese : kEnglish; }
    // Pictures of the view's language-dependent buttons (not the connect button).
    static const std::array<LanguageBitmapRow, 8>& BitmapRows();
    // The row of one control; null when it has none.
    static const LanguageBitmapRow* BitmapRow(int control);
    static ButtonBitmaps Bitmaps(int control, bool chinese);
    // Button 1413: three pictures by the synchronised state (no checked set).
    static std::array<int, 3> ConnectBitmaps(bool synced, bool chinese);
    static const char* ConnectionLabelText(bool synced, bool chinese);
    // Items of the source-type list; the input-source list takes the first five.
    static const std::array<const char*, kSourceListItems>& SourceListItems(bool chinese);
    // The preset-name label after a switch: only the live preset's "Custom" is
    // translated (synchronised, preset number 0); a name the user typed never is.
    static std::string PresetNameAfterSwitch(const std::string& label, bool synced, int currentPreset, bool chinese);

private:
    RegistrySettings* m_settings;
    ViewMenus* m_menus;
    Hooks m_hooks;
    bool m_localeChinese;
};
