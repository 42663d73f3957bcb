#pragma once
// The master volume strip below the output page: a vertical fader with a dB field
// for the device's master volume and the master mute button. The strip does not
// own the volume - it reports every new value to the view, which stores it - but
// it handles the mute itself: the button writes the master-on byte of the system
// block and asks the view to mark the block for sending. A hidden delay-unit list
// and a hidden mixer button are served as well.

#include "pages/input/SkinnedPanel.h"

#include "controls/CBitButton.h"
#include "controls/CBitmapSlider.h"
#include "controls/CComBoxBtn.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"

#include <QPixmap>

class CKTV_Data;
class InDialogHost;

class CGainDlg : public SkinnedPanel {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 737;
    static constexpr int kIdMute = 2819;
    static constexpr int kIdMixer = 2823;
    static constexpr int kIdField = 2812;
    static constexpr int kIdSpin = 2814;
    static constexpr int kIdFader = 2816;
    static constexpr int kIdUnitList = 2815;
    static constexpr int kBackgroundCn = 739;
    static constexpr int kBackgroundEn = 1153;
    static constexpr int kBackgroundLockedCn = 1211;
    static constexpr int kBackgroundLockedEn = 1212;
    static constexpr int kWidth = 94;
    static constexpr int kHeight = 203;
    static constexpr int kVolumeMin = 0; // shown as OFF
    static constexpr int kVolumeMax = 66; // +6 dB
    static constexpr int kMasterOnByte = 6; // of g_systemData: 1 sound on, 0 muted

    // `view` hears the strip's reports; `windowId` goes out as their wParam.
    CGainDlg(QWidget* parent, plat::MessageTarget* view, int windowId = kTemplateId);
    ~CGainDlg() override;

    // The window's initialisation; once, when the view creates the strip.
    void Create();
    bool IsCreated() const { return m_created; }

    // Written by the view after creation.
    void SetOwnerView(InDialogHost* view) { m_ownerView = view; }
    void SetData(CKTV_Data* data) { m_data = data; }

    void SetVolume(int value);
    int GetVolume() const;
    void SetSliderRange(int min, int max, bool redraw);
    void SetSliderChannelBitmap(int id, int activeId, bool transparent, unsigned colour, int x, int y);
    void SetSliderThumbBitmap(int id, int activeId, bool transparent, unsigned colour, int x, int y);
    void SetSliderThumbMask(int id);
    // Records the strip background the view chose; the face painted is the language's
    // own (PaintedBackgroundId), so the picture is not drawn here.
    void SetBackground(int bitmapId);
    void UpdateMixerButtonBitmaps();
    void SetListButtonBitmap(int normalId, int hoverId);
    void AddListItem(const QString& text);
    void SetListSel(int index);
    int GetListSel() const;
    void ClearList();

    CBitButton& MuteButton() { return m_mute; }
    CBitButton& MixerButton() { return m_mixer; }
    CNumEdit& Field() { return m_field; }
    CNumSpin& Spin() { return m_spin; }
    CBitmapSlider& Fader() { return m_fader; }
    CComBoxBtn& UnitList() { return m_unitList; }
    // The background the next paint draws (by language and lock state).
    int PaintedBackgroundId() const;

protected:
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void OnFaderMoved(bool released);
    void OnFieldCommitted();
    void OnMute();
    void OnMixerButton();
    void report(unsigned msg, int value);

    plat::MessageTarget* m_view;
    int m_windowId;
    InDialogHost* m_ownerView = nullptr;
    CKTV_Data* m_data = nullptr; // kept for the view; the strip does not read it
    CBitButton m_mute;
    CBitButton m_mixer;
    CNumEdit m_field;
    CNumSpin m_spin;
    CBitmapSlider m_fader;
    CComBoxBtn m_unitList;
    bool m_created = false;
};
