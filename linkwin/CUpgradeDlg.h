#pragma once
// The firmware-upgrade dialog (template 270): the firmware file field with its
// Browse button, Update, Quit, the gradient progress bar and the red status line.
// The whole sequence runs in the dsplink::UpgradeSequence the dialog owns; the
// dialog only passes its buttons on, asks the Quit question and shows what the
// sequence, the worker and the poll thread post to it.
//
// Wiring (the main view, in FirmwareUpgradeHooks::RunUpgradeDialog):
//
//     dsplink::ConnectionUpgradeHost host(m_connection); // may live with the view
//     CUpgradeDlg dlg(this, { m_command, m_link, &m_net, host, &m_viewTarget, &m_firmwareChoice });
//     m_upgradeDlg = &dlg;                                // for SetUpgradeStatusText
//     dlg.DoModal();
//     m_upgradeDlg = nullptr;
//
//   - command, link, net: the view's command queue, I/O worker and TCP client;
//     `view` the message target the link posts to (WM_USER+151/154/158 reach
//     connection management through it while the dialog runs: exec() keeps the
//     event loop going).
//   - host: connection management as the upgrade sees it (ConnectionUpgradeHost).
//   - fileChoice: the view's FirmwareFileChoice (it keeps the firmware folder and
//     saves it to the settings); without one Browse asks the program's file dialog itself.
//   - SetUpgradeStatusText(text) of the hooks goes to SetStatusText() of the open
//     dialog; connection management calls it when it ends a failed update.
//   - SetAsk(fn): the program's own Yes/No box for the Quit question (the default
//     is a plain QMessageBox); other boxes go out as plat::requestNotice.
//   ConnectionManager::OnFirmwareUpgradeMenu clears g_upgradeProgress,
//   g_upgradeStatusText and g_firmwareMode after the run, as before.
//
// Quit and the close box ask first while an update runs; a confirmed close, or
// the dialog's destruction, aborts the update, closes the firmware link and says
// so. The normal link is only closed once the chosen file has passed its checks.

#include "controls/SkinnedDialog.h"
#include "link/ConnectionUi.h"
#include "link/UpgradeSequence.h"
#include "platform/QtMessageTarget.h"

#include <QColor>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CGradientProgressCtrl;
class CSxGroupBox;
class CTransparentStatic;
class CButtonRadio;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace dsplink {
class CNet_Socket;
class DeviceLink;
class FirmwareFileChoice;
class UpgradeHost;
} // namespace dsplink

// What the dialog drives; everything is owned by the view and outlives the dialog.
struct UpgradeDlgLinks {
    CKTVCommand& command;
    dsplink::DeviceLink& link;
    dsplink::CNet_Socket* net;
    dsplink::UpgradeHost& host;
    plat::MessageTarget* view;
    dsplink::FirmwareFileChoice* fileChoice = nullptr;
    dsplink::UpgradeTimings timings = {};
};

class CUpgradeDlg : public SkinnedDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 270;
    static constexpr int kIdFile = 1882;
    static constexpr int kIdBrowse = 1883;
    static constexpr int kIdUpdate = 1881;
    static constexpr int kIdQuit = 1891;
    static constexpr int kIdProgress = 1414;
    static constexpr int kIdStatus = 1886;
    static constexpr int kIdFileGroup = 1889;
    static constexpr int kIdComboGroup = 1890;
    static constexpr int kIdRadioUsb = 1798;
    static constexpr int kIdRadioWifi = 1880;
    static constexpr int kIdRadioCom = 1888;
    static constexpr int kIdPortCombo = 1898;
    static constexpr int kWidth = 397;
    static constexpr int kHeight = 160;

    // A question or a box: (text, caption, MB_ type) -> IDYES / IDNO / IDOK.
    using AskFn = std::function<int(const QString& text, const QString& caption, unsigned type)>;
    // The transport popup at a global point; the chosen command, 0 when dismissed.
    using PopupFn = std::function<unsigned(const std::vector<dsplink::PopupItem>& items, QPoint at)>;

    CUpgradeDlg(QWidget* parent, const UpgradeDlgLinks& links);
    ~CUpgradeDlg() override;

    int DoModal() { return exec(); }

    void SetAsk(AskFn ask) { m_ask = std::move(ask); }
    void SetPopup(PopupFn popup) { m_popup = std::move(popup); }

    // Handlers.
    void OnUpdate();
    void OnBrowse();
    void OnQuit();
    void OnMenuPick(unsigned command);
    // The status line (any text; the view's failure text arrives here).
    void SetStatusText(const QString& text);

    // For the view and tests.
    QString StatusText() const;
    // Red while it reports progress or a failure, green for a finished update.
    QColor StatusColour() const;
    QString FileField() const;
    void SetFileField(const QString& path);
    dsplink::UpgradeSequence& Sequence() { return *m_sequence; }
    CGradientProgressCtrl* Progress() const { return m_progress; }
    QPushButton* UpdateButton() const { return m_update; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* QuitButton() const { return m_quit; }
    QLineEdit* FileEdit() const { return m_file; }
    QComboBox* PortCombo() const { return m_ports; }
    // The popup items the last Update offered (empty when it started at once).
    const std::vector<dsplink::PopupItem>& LastPopup() const { return m_lastPopup; }

    void reject() override;

protected:
    void OnInitDialog() override;
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetTexts();
    void FillPortCombo();
    // The chosen file passes its checks; otherwise the file error was shown.
    bool CheckFile(const std::string& path);
    std::vector<dsplink::PopupItem> PopupItems(dsplink::UpgradeChoice choice) const;

    UpgradeDlgLinks m_links;
    // Where the worker and the poll thread post: queued to this window's thread.
    plat::QtMessageTarget m_target;
    std::unique_ptr<dsplink::FirmwareFileChoice> m_ownChoice;
    std::unique_ptr<dsplink::UpgradeSequence> m_sequence;

    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_quit = nullptr;
    CGradientProgressCtrl* m_progress = nullptr;
    CTransparentStatic* m_status = nullptr;
    CSxGroupBox* m_fileGroup = nullptr;
    CSxGroupBox* m_comboGroup = nullptr;
    CButtonRadio* m_radioUsb = nullptr;
    CButtonRadio* m_radioWifi = nullptr;
    CButtonRadio* m_radioCom = nullptr;
    QComboBox* m_ports = nullptr;
    std::string m_rememberedPort;

    AskFn m_ask;
    PopupFn m_popup;
    std::vector<dsplink::PopupItem> m_lastPopup;
    bool m_closing = false;
};
