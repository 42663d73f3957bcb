#pragma once
// Which versions are in play: the connected device's firmware and this program
// (dialog template 269), opened by the settings menu's about item. Opening it ends
// the firmware-update mode, so the next connection uses the normal transfer mode.

#include <QDialog>
#include <QString>

class CHyLink;
class CTransparentStatic;
class QLabel;
class QPushButton;

class CVersionDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 269;
    static constexpr int kIdPicture = 2065;
    static constexpr int kPictureBitmap = 275;
    static constexpr int kIdDeviceVersion = 1877;
    static constexpr int kIdSoftwareVersion = 1875;
    static constexpr int kIdUnused = 1876;
    static constexpr int kIdFixedText = 1894;
    static constexpr int kIdHyperlink = 1895;
    static constexpr int kIdQuit = 1874;
    static constexpr int kIdHelp = 8802;
    static constexpr int kWidthDlu = 203;
    static constexpr int kHeightDlu = 84;

    explicit CVersionDlg(QWidget* parent = nullptr);

    bool OnInitDialog();
    // The device line: "Device version " and the device's version text.
    static QString DeviceVersionLine();

    QLabel* Picture() const { return m_picture; }
    CTransparentStatic* DeviceVersionStatic() const { return m_deviceVersion; }
    CTransparentStatic* SoftwareVersionStatic() const { return m_softwareVersion; }
    CTransparentStatic* UnusedStatic() const { return m_unused; }
    CTransparentStatic* FixedTextStatic() const { return m_fixedText; }
    CHyLink* Hyperlink() const { return m_link; }
    QPushButton* QuitButton() const { return m_quit; }
    QPushButton* HelpButton() const { return m_help; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnQuit();
    void OnHelp();

    QLabel* m_picture = nullptr;
    CTransparentStatic* m_deviceVersion = nullptr;
    CTransparentStatic* m_softwareVersion = nullptr;
    CTransparentStatic* m_unused = nullptr;
    CTransparentStatic* m_fixedText = nullptr;
    CHyLink* m_link = nullptr;
    QPushButton* m_quit = nullptr;
    QPushButton* m_help = nullptr;
    bool m_initialised = false;
};
