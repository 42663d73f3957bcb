#pragma once
// The delay-unit panel of the output page: three picture buttons choose whether
// delays are shown in milliseconds, centimetres or inches. Exactly one is lit; a
// click lights it and tells the parent the unit (WM_USER+8025). Three output-map
// buttons (reset, lock, left/right link) call the owner page directly; the panel
// keeps them hidden and disabled as its template does.

#include "controls/CBitButton.h"
#include "platform/Messages.h"
#include "res/DialogUnits.h"

#include <QWidget>

// What the panel asks of the page that owns it.
class DelayPanelOwner {
public:
    virtual ~DelayPanelOwner() = default;
    virtual void ResetOutputMap() = 0;
    // Return whether the change took place.
    virtual bool ToggleMapLock() = 0;
    virtual bool ToggleLinkLR() = 0;
};

class CDelayDlg : public QWidget, public plat::MessageTarget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 103;
    static constexpr unsigned WM_USER_DELAY_UNIT = plat::WM_USER + 8025;
    static constexpr int kUnitMs = 1;
    static constexpr int kUnitCm = 2;
    static constexpr int kUnitInch = 3;
    static constexpr int kIdMapReset = 2851;
    static constexpr int kIdLinkLR = 2824;
    static constexpr int kIdMapLock = 2823;
    static constexpr int kIdMs = 2819;
    static constexpr int kIdCm = 2820;
    static constexpr int kIdInch = 2821;
    static constexpr int kBackgroundCn = 873;
    static constexpr int kBackgroundEn = 1005;
    static constexpr int kOwnId = 0; // the template gives the panel no identifier

    // `parentTarget` receives the unit message (the output page).
    explicit CDelayDlg(QWidget* parent = nullptr, plat::MessageTarget* parentTarget = nullptr);
    ~CDelayDlg() override;

    void SetOwner(DelayPanelOwner* owner) { m_owner = owner; }
    void SetParentTarget(plat::MessageTarget* target) { m_parentTarget = target; }

    void OnInitDialog();
    void SetMsButton(int on);
    void SetCmButton(int on);
    void SetInchButton(int on);
    void UpdateLanguage(int ms, int cm, int inch);
    int MsState() const { return m_ms; }
    int CmState() const { return m_cm; }
    int InchState() const { return m_inch; }

    void OnMsButton();
    void OnCmButton();
    void OnInchButton();
    void OnResetMapButton();
    void OnLockMapButton();
    void OnLinkLRButton();

    CBitButton& Button(int id);

    void post(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;
    plat::LParam send(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void setUnitButton(CBitButton& b, int unit, int on);
    void setMapBitmaps();
    void postUnit(int unit);
    plat::LParam onCommand(int id);

    res::DialogUnits m_units;
    DelayPanelOwner* m_owner = nullptr;
    plat::MessageTarget* m_parentTarget = nullptr;
    CBitButton m_reset;
    CBitButton m_link;
    CBitButton m_lock;
    CBitButton m_msButton;
    CBitButton m_cmButton;
    CBitButton m_inchButton;
    int m_ms = 0;
    int m_cm = 0;
    int m_inch = 0;
};
