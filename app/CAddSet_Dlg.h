#pragma once
// The preset mini panel (template 874): connect, one-click recall of the machine
// presets, language, and a fuller mode behind the panel password. It works through
// the view's operations; nothing in the program opens it yet.

#include <QDialog>
#include <QPixmap>

#include <array>
#include <functional>

class CBitButton;
class PresetOps;

class CAddSet_Dlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 874;
    static constexpr int kIdConnect = 2819;
    static constexpr int kIdMinimise = 2820;
    static constexpr int kIdReturn = 2821;
    static constexpr int kIdPreset1 = 2822; // ..2831 for presets 1..10
    static constexpr int kIdPassword = 2832;
    static constexpr int kIdFullMode = 2833;
    static constexpr int kIdBasicMode = 2834;
    static constexpr int kIdLanguage = 2835;
    static constexpr int kPresetButtons = 10;
    static constexpr int kBitmapFullCn = 875;
    static constexpr int kBitmapFullEn = 876;
    static constexpr int kBitmapBasic = 877;
    // Messages the view sends the panel.
    static constexpr unsigned kMsgPresetRecalled = 0x0400 + 110; // wParam: preset 1..10
    static constexpr unsigned kMsgDisconnected = 0x0400 + 154;

    enum Mode { ModeBasic = 0, ModeFull = 1 };

    // Runs the panel password prompt; returns its result (1 = right password).
    using PasswordPrompt = std::function<int()>;

    CAddSet_Dlg(QWidget* parent, PresetOps& ops);

    void OnInitDialog();
    int DoModal();
    // Set when the panel password was given.
    bool PasswordGiven() const { return m_passwordGiven; }
    int Mode() const { return m_mode; }
    int HighlightIndex() const { return m_highlight; }
    void SetPasswordPrompt(PasswordPrompt prompt) { m_prompt = std::move(prompt); }

    void RecallPreset(int n);
    void OnUserMessage(unsigned msg, long long wParam, long long lParam);
    void OnPresetRecalled(int n);
    void OnDisconnected();

    void OnConnect();
    void OnMinimise();
    void OnReturn();
    void OnPasswordButton();
    void SetMode(int mode);
    void OnLanguage();

    CBitButton* Button(int id) const;
    CBitButton* PresetButton(int n) const { return m_presets[static_cast<std::size_t>(n - 1)]; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetLanguageBitmaps();
    void LayoutMode();
    void SetHighlighted(int index, bool on);

    PresetOps& m_ops;
    CBitButton* m_connect = nullptr;
    CBitButton* m_minimise = nullptr;
    CBitButton* m_return = nullptr;
    std::array<CBitButton*, kPresetButtons> m_presets {};
    CBitButton* m_password = nullptr;
    CBitButton* m_fullMode = nullptr;
    CBitButton* m_basicMode = nullptr;
    CBitButton* m_language = nullptr;
    QPixmap m_bitmaps[3];
    int m_mode = ModeBasic;
    int m_highlight = 0;
    bool m_passwordGiven = false;
    bool m_initialised = false;
    PasswordPrompt m_prompt;
};
