#pragma once
// The strip of the input page that pictures the device's input connectors: one
// image button per input; a click chooses that input and tells the owner with
// WM_USER+401 (0, input). Which connector buttons show depends on the AUX
// arrangement (g_inputSubMode); the check marks follow g_curInputSource.

#include "controls/CBtnPng.h"
#include "controls/PngResourceImage.h"
#include "platform/Messages.h"

#include <QImage>
#include <QWidget>

#include <array>

class CInMode_Dlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 653;
    static constexpr int kBackgroundPng = 654;
    static constexpr unsigned kMsgInputChosen = plat::WM_USER + 401;
    static constexpr int kButtonCount = 11;
    static constexpr int kNoButton = 0;
    static constexpr int kInputNone = 6;
    // Button ids.
    static constexpr int kIdHiLevel = 2704;
    static constexpr int kIdSpdif = 2705;
    static constexpr int kIdAux1Ch12 = 2706;
    static constexpr int kIdAux2Ch34 = 2707;
    static constexpr int kIdAux3Ch56 = 2708;
    static constexpr int kIdAux1Ch14 = 2710;
    static constexpr int kIdAux2Ch56 = 2711;
    static constexpr int kIdAux3Ch78 = 2712;
    static constexpr int kIdAux1Ch16 = 2713;
    static constexpr int kIdAux2Ch78 = 2714;
    static constexpr int kIdBluetooth = 2715;

    CInMode_Dlg();
    ~CInMode_Dlg() override;

    // The window's creation from template 653 as a child of `parent` (the input page).
    void Create(QWidget* parent);
    bool OnInitDialog();
    void LoadButtonImages();
    // The owner's paint handler hands over its client pixels; the strip keeps the
    // part under itself to show through the transparent parts of its picture.
    void CopyParentBackground(const QImage& ownerClient);
    void RedrawButtons();
    void ShowSubModeButtons();
    void CheckCurrentMode();
    void UncheckCurrentMode();
    void UncheckAll();
    // Shows or hides the Bluetooth and the S/PDIF button (no caller yet).
    void ShowBluetoothButton(bool show);
    void ShowSpdifButton(bool show);

    void SetOwner(plat::MessageTarget* owner) { m_owner = owner; }
    plat::MessageTarget* Owner() const { return m_owner; }

    // The mode button handler of button `id`.
    void OnModeButton(int id);
    CBtnPng* Button(int id);
    // The button that shows `input` in `subMode` checked, and the one unchecked for
    // it (kNoButton: none); the same button, so a check mark is always taken back.
    static int CheckButtonFor(int input, int subMode);
    static int UncheckButtonFor(int input, int subMode);
    // The input button `id` posts, -1 for an id of no button.
    static int InputOf(int id);

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Tab stays in the strip: the focus goes to the strip itself.
    bool focusNextPrevChild(bool next) override;

private:
    struct ButtonSpec {
        int id;
        int input;
        int images[3];
        int chineseImages[3]; // 0: none
        int x, y, width; // dialog units, all 14 high
        bool hiddenInTemplate;
    };
    static const std::array<ButtonSpec, kButtonCount> kButtons;
    static int indexOf(int id);
    void setCheck(int id, int check);

    std::array<CBtnPng*, kButtonCount> m_buttons {};
    PngResourceImage m_background;
    QSize m_backgroundSize;
    QImage m_ownerCopy;
    plat::MessageTarget* m_owner = nullptr;
};
