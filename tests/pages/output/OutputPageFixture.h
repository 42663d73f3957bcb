#pragma once
// The output page over a fresh data set, with a recording main view: start-up
// defaults in the globals, every output its own link group, the device synchronised
// (setters mark their items) and the marks of the start cleared.

#include "OutDialogTestSupport.h"
#include "OutputPageHostRecorder.h"

#include "model/Filter.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "pages/output/COutputDlg.h"
#include "pages/output/CReMap_Dlg.h"
#include "platform/RecordingTarget.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace outtest {

struct OutputPageFixture : ::testing::Test {
    void SetUp() override
    {
        InitAllData();
        g_linkView = &view;
        g_curOutput = 0;
        g_linkAll = 0;
        g_outputMapLocked = 0;
        g_chineseUi = 0;
        data = std::make_unique<CKTV_Data>();
        data->ResetLinkGroups();
        data->ClearChangedFlags(0);
        g_deviceSynced = 1;
        page = std::make_unique<COutputDlg>(nullptr, &host);
        page->AttachData(data.get());
        page->RefreshAll();
        host.calls.clear();
    }
    void TearDown() override
    {
        page.reset();
        data.reset();
        for (auto& p : g_outputData)
            p = nullptr;
        g_deviceSynced = 0;
        g_linkView = nullptr;
        g_chineseUi = 0;
    }

    CKTV_OutData& out(int j) { return *data->GetOutData(j); }
    CFilter& band(int j, int i) { return *out(j).GetBand(i); }
    void select(int channel)
    {
        g_curOutput = channel;
        page->RefreshOutputChannel();
    }
    void link(std::initializer_list<int> outputs)
    {
        const int group = *outputs.begin();
        for (int j : outputs)
            g_linkGroup[j] = group;
    }
    static void drainPosts()
    {
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
    }
    // The output items the change polling hands out now, as (channel, item).
    std::set<std::pair<int, int>> polledOutputItems()
    {
        std::set<std::pair<int, int>> items;
        for (int k = 0; k < 400; ++k) {
            PendingWrite w;
            data->GetNextCommand(w);
            if (w.kind == PendingKind::StatusRequest)
                break;
            if (w.kind == PendingKind::ItemWrite && w.blockType == kBlockOutput)
                items.insert({ w.channel, w.item });
        }
        return items;
    }

    plat::RecordingTarget view;
    OutputPageHostRecorder host;
    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<COutputDlg> page;
};

} // namespace outtest
