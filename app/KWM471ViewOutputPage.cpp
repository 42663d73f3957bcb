// The output page as the view drives it, and the view's side of what the output
// and input pages ask of it (their host interfaces).

#include "app/KWM471View.h"

#include "app/KWM471App.h"
#include "app/MessageBoxes.h"
#include "controls/CEnTabCtrl.h"
#include "link/FrameBuilders.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "pages/input/CJoDeSet_Dlg.h"
#include "pages/output/COutRoute_Dlg.h"
#include "pages/output/COutputDlg.h"
#include "pages/output/StripLinkGroups.h"

#include <QCoreApplication>
#include <QMenu>

#include <mutex>

// ---- the page -----------------------------------------------------------------------------

void CKWM471View::pageCreate()
{
    m_output = new COutputDlg(m_frame, this);
    m_output->AttachData(m_data);
    m_output->ShowPanel(false);
    m_output->setGeometry(m_frame->rect());
    m_output->RefreshAll();
    installStripLinkHooks();
}

// ---- the strips' link hooks -----------------------------------------------------------------

namespace {

// The view whose hooks are installed. A view that replaces another is made before the
// old one is deleted: the old one must leave the new one's hooks alone.
const CKWM471View* g_stripLinkHooksOwner = nullptr;

} // namespace

void CKWM471View::installStripLinkHooks()
{
    // The whole set at once, so no hook of a view before this one is left behind.
    striplink::Hooks h;
    h.copyChannel = [this](int from, int to) { CopyChannel(from, to); };
    h.syncLinkedStripGains = [this](int channel, int group) { SyncLinkedStripGains(channel, group); };
    h.refreshOutputChannel = [this] { pageRefreshOutputChannel(); };
    h.redrawCurves = [this] { pageRedrawAllCurves(); };
    if (m_output != nullptr) {
        // The strips' link button and the link-group editor reach the page through these.
        h.refreshLinkedStrips = [this](int channel, int mask) { m_output->RefreshLinkedStrips(channel, mask); };
        h.setPageMark = [this](int, bool on) { m_output->ShowLinkMarkers(on ? 1 : 0); };
        h.linkMaskOf = [this](int channel) { return m_output->GetLinkMask(channel); };
        h.setLinkMask = [this](int channel, int mask) { m_output->SetLinkMask(channel, mask); };
        h.muteGroupAroundCopy = [this](int channel, int begin) { m_output->MuteGroupAroundCopy(channel, begin); };
        h.runLinkEditor = [this](int channel, int create, int, int, int) {
            CJoDeSet_Dlg editor(m_output, m_output, this);
            editor.SetOwnerStrip(Strip(channel));
            editor.SetChannel(channel);
            editor.SetCreate(create);
            editor.SetQuestion([](const std::string& text, unsigned type, int code) {
                return RunDialogBox(QString::fromStdString(text), type, code);
            });
            if (editor.CanOpen())
                runModal(editor);
        };
    }
    striplink::hooks() = std::move(h);
    g_stripLinkHooksOwner = this;
}

void CKWM471View::releaseStripLinkHooks()
{
    if (g_stripLinkHooksOwner != this)
        return;
    striplink::hooks() = {};
    g_stripLinkHooksOwner = nullptr;
}

void CKWM471View::pageShow(bool show)
{
    if (m_output != nullptr)
        m_output->ShowPanel(show && g_presetLocked == 0);
}

void CKWM471View::pageRefreshAll()
{
    if (m_output != nullptr)
        m_output->RefreshAll();
}

void CKWM471View::pageRefreshOutputChannel()
{
    if (m_output != nullptr) {
        m_output->RefreshOutputChannel();
        m_output->update();
    }
}

void CKWM471View::pageRedrawLinkedCurves()
{
    if (m_output != nullptr)
        m_output->RedrawLinkedCurves(g_curOutput);
}

void CKWM471View::pageRedrawAllCurves()
{
    if (m_output != nullptr)
        m_output->Curve().Redraw(-1);
}

void CKWM471View::pageClearLinkButtons()
{
    if (m_output != nullptr)
        m_output->SetLinkMirrors(0);
}

void CKWM471View::pageFocusFirstBandEdit()
{
    if (m_output != nullptr)
        m_output->FocusFirstBandEdit();
}

void CKWM471View::pageApplyMapLockAtStart()
{
    if (m_output != nullptr) {
        m_output->SetLockMirrors(1);
        m_output->UpdateMapLockState();
    }
}

void CKWM471View::pageUpdateMapLockState()
{
    if (m_output != nullptr) {
        m_output->SetLockMirrors(g_outputMapLocked);
        m_output->UpdateMapLockState();
    }
}

void CKWM471View::pageUpdateLanguage()
{
    if (m_output != nullptr)
        m_output->UpdateLanguage();
}

void CKWM471View::pageRefreshCrossover()
{
    if (m_output != nullptr)
        m_output->RefreshCrossover();
}

void CKWM471View::pageCheckMapLockAfterLoad()
{
    if (m_output != nullptr)
        m_output->CheckMapLockAfterLoad();
}

void CKWM471View::pageRefreshEqBands()
{
    if (m_output != nullptr)
        m_output->RefreshEqBands();
}

bool CKWM471View::pageToggleLinkLR() { return m_output != nullptr && m_output->ToggleLinkLR(); }

void CKWM471View::pageSetChannelEnable(int channel, int on)
{
    if (m_output != nullptr)
        m_output->SetChannelEnable(channel, on);
}

void CKWM471View::pageSetChannelPolarity(int channel, int inverted)
{
    if (m_output != nullptr)
        m_output->SetChannelPolarity(channel, inverted);
}

void CKWM471View::pageSetChannelDelay(int channel, int delay)
{
    if (m_output != nullptr)
        m_output->SetChannelDelay(channel, delay);
}

void CKWM471View::pageSetChannelInputMix(int channel, int input, int level)
{
    if (m_output == nullptr)
        return;
    m_output->SetInputMixLevel(input, level);
    m_output->SetChannelInputMix(channel, input, level != 0 ? 1 : 0);
}

// ---- InputPageHost -------------------------------------------------------------------------

void CKWM471View::ResendInputChannel(int input) { m_resend.ResendInputChannel(input); }

void CKWM471View::DrainViewMessages()
{
    // Handlers run in the order they were posted; a handler that drains again gets
    // nothing, so no message is handled inside another one's handling twice.
    if (m_draining)
        return;
    m_draining = true;
    QCoreApplication::sendPostedEvents(&m_target);
    m_draining = false;
}

// ---- OutputPageHost --------------------------------------------------------------------------

void CKWM471View::ResendOutputChannel(int output) { m_resend.ResendOutputChannel(output); }

void CKWM471View::ResendOutputChannelNoLock(int output) { m_resend.ResendOutputChannelNoLock(output); }

void CKWM471View::SendOutputOff(int output) { m_resend.SendOutputOff(output); }

void CKWM471View::SendSpeakerTypeChange(int output, int all)
{
    const int type = output >= 0 && output < kOutputs ? g_outputSpeakerType[output] : 0;
    m_resend.SendSpeakerTypeChange(output, all, type);
}

void CKWM471View::QueueOutputBasicItem(int output)
{
    CKTV_OutData* out = m_data->GetOutData(output);
    if (out == nullptr || Connected() == 0)
        return;
    std::lock_guard lock(g_sendLock);
    m_command.AddCommand(BuildPacketFor(out->WriteBasicItem()));
}

void CKWM471View::MuteAroundBulk(int restore) { m_bulk.MuteAroundBulk(restore); }

void CKWM471View::ReloadSpeakerMenu()
{
    // The strips build their own popups per language; the shared menu follows too,
    // so that whoever shows it sees the current language.
    if (g_speakerTypeMenu != nullptr)
        CKWM471App::FillSpeakerTypeMenu(*static_cast<QMenu*>(g_speakerTypeMenu));
}

void CKWM471View::PostToView(unsigned msg, plat::WParam wParam, plat::LParam lParam) { post(msg, wParam, lParam); }

int CKWM471View::RunMessageBox(const std::string& text, unsigned type, int code)
{
    return RunDialogBox(QString::fromStdString(text), type, code);
}

int CKWM471View::RunModalDialog(QDialog& dialog) { return runModal(dialog); }
