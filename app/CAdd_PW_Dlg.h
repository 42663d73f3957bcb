#pragma once
// The panel password prompt of the preset mini panel (template 938): a six-character
// field, OK, minimise and close, on a skinned background. The result tells the panel
// whether the configured panel password was given.
//
// The panel password is a setting (g_panelPassword, filled by LoadPanelPassword);
// while none is configured no text opens the full mode. The typed text is never
// traced and is not kept after the check.

#include <QDialog>
#include <QPixmap>

class CBitButton;
class CPassWordEdit;
namespace plat {
class Settings;
}

class CAdd_PW_Dlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 938;
    static constexpr int kIdClose = 2819;
    static constexpr int kIdMinimise = 2820;
    static constexpr int kIdPassword = 2818;
    static constexpr int kBackground = 939;
    static constexpr int kPasswordLength = 6;
    // Where the panel password is configured.
    static constexpr const char* kSettingsKey = "DspMcu";
    static constexpr const char* kSettingsValue = "PanelPassword";

    explicit CAdd_PW_Dlg(QWidget* parent = nullptr);

    void OnInitDialog();
    int DoModal();
    // 1 when the right password was given.
    int Result() const { return m_result; }

    void OnOK();
    void OnCloseButton();
    void OnMinimiseButton();

    // Takes the panel password from the settings into g_panelPassword: six Latin
    // letters or digits, anything else leaves it empty. Returns whether one is set.
    static bool LoadPanelPassword(const plat::Settings& settings);
    // Six letters or digits.
    static bool IsWellFormed(const std::string& password);

    CPassWordEdit* PasswordEdit() const { return m_edit; }
    CBitButton* OkButton() const { return m_ok; }
    CBitButton* CloseButton() const { return m_close; }
    CBitButton* MinimiseButton() const { return m_minimise; }

    void accept() override { OnOK(); }
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CPassWordEdit* m_edit = nullptr;
    CBitButton* m_ok = nullptr;
    CBitButton* m_close = nullptr;
    CBitButton* m_minimise = nullptr;
    QPixmap m_background;
    int m_result = 0;
    bool m_initialised = false;
};
