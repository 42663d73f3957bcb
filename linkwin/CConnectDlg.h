#pragma once
// The connection dialog (template 144, "Link"): USB, Wi-Fi or a COM port, with the
// serial ports of this machine in a combo box. Link records the choice in
// g_connectionKind (and the port to open in g_comPortName); connecting is the
// caller's business. Closing the window leaves everything as it was.
//
// Nothing in the program opens it yet; a caller runs it modally:
//
//     CConnectDlg dlg(this);
//     if (dlg.DoModal() == plat::IDOK && g_connectionUnchanged == 0) { ... reconnect ... }

#include "controls/SkinnedDialog.h"
#include "link/ComPortList.h"

#include <string>
#include <vector>

class CButtonRadio;
class QComboBox;
class QPushButton;

class CConnectDlg : public SkinnedDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 144;
    static constexpr int kIdRadioUsb = 1798;
    static constexpr int kIdRadioWifi = 1799;
    static constexpr int kIdRadioCom = 1888;
    static constexpr int kIdPortCombo = 1896;
    static constexpr int kIdLink = 1;

    // `devDir`: where the serial ports are listed (tests list a folder of their own).
    explicit CConnectDlg(QWidget* parent, std::string devDir = "/dev");

    int DoModal() { return exec(); }

    void OnUsbRadio();
    void OnWifiRadio();
    void OnComRadio();
    void OnPortSelChange(int index);
    void OnOK();
    void FillPortList();

    // The kind the radios show (1 USB, 2 Wi-Fi, 3 COM).
    int ChosenKind() const;
    const std::string& RememberedPort() const { return m_rememberedPort; }

    CButtonRadio* UsbRadio() const { return m_usb; }
    CButtonRadio* WifiRadio() const { return m_wifi; }
    CButtonRadio* ComRadio() const { return m_com; }
    QComboBox* PortCombo() const { return m_ports; }
    QPushButton* LinkButton() const { return m_link; }

protected:
    void OnInitDialog() override;
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) override;

private:
    void SetTexts();
    // The device path of the listed port shown as `name` (empty for none).
    std::string DevicePathOf(const std::string& name) const;

    std::string m_devDir;
    std::vector<dsplink::ComPortInfo> m_listed;
    std::string m_rememberedPort;
    CButtonRadio* m_usb = nullptr;
    CButtonRadio* m_wifi = nullptr;
    CButtonRadio* m_com = nullptr;
    QComboBox* m_ports = nullptr;
    QPushButton* m_link = nullptr;
};
