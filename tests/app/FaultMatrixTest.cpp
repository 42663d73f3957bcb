// Every link fault the amplifier can show, against every operation that talks to
// it, through the whole running program: a live edit, a machine preset read, the
// all-presets send and a firmware update through its dialog. Each cell must end
// with nothing lost - the model holds what the device holds, or the user was told
// and the model is as it was - and with a program that still works once the fault
// is gone: it is connected again, in step with the device, and a later edit
// reaches the device. docs/fault-matrix.md describes each cell.

#include "tests/app/ProgramRig.h"

#include "link/DeviceFrame.h"
#include "link/FirmwareImage.h"
#include "link/FirmwarePacketizer.h"
#include "link/ImageBytes.h"
#include "linkwin/CUpgradeDlg.h"
#include "app/ViewMenus.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/ParamImage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using apptest::ProgramRig;
using apptest::RigOptions;
using dsptest::Fault;
namespace fr = dsplink::frame;

constexpr int kBasicItem = 31;
constexpr int kBasicItemOffset = kBasicItem * 8;
const char* const kFirmwareDone = "Update successfully";
const char* const kFirmwareFailed = "The firmware update failed";

enum class FaultKind { Reject, Silence, BadChecksum, SplitReply, MergedReplies, HeldReply, ClosedLink, HostileLength, Removal };
enum class Op { LiveEdit, PresetRead, SendAll, Firmware };
enum class Via { Usb, Tcp };
// What the user sees: nothing (the link got over it), or the link was closed with a
// message and the program connected again.
enum class Seen { Nothing, LinkClosed };

const char* name(FaultKind f)
{
    switch (f) {
    case FaultKind::Reject:
        return "rejection";
    case FaultKind::Silence:
        return "silence";
    case FaultKind::BadChecksum:
        return "bad checksum";
    case FaultKind::SplitReply:
        return "split reply";
    case FaultKind::MergedReplies:
        return "merged replies";
    case FaultKind::HeldReply:
        return "reply held for the next";
    case FaultKind::ClosedLink:
        return "closed link";
    case FaultKind::HostileLength:
        return "hostile length";
    case FaultKind::Removal:
        return "device removal";
    }
    return "?";
}

const char* name(Op op)
{
    switch (op) {
    case Op::LiveEdit:
        return "live edit";
    case Op::PresetRead:
        return "preset read";
    case Op::SendAll:
        return "all-presets send";
    case Op::Firmware:
        return "firmware update";
    }
    return "?";
}

Fault injected(FaultKind f)
{
    switch (f) {
    case FaultKind::Reject:
        return Fault::Reject;
    case FaultKind::BadChecksum:
        return Fault::BadChecksum;
    case FaultKind::SplitReply:
        return Fault::SplitBytes;
    case FaultKind::MergedReplies:
        return Fault::DuplicateReply;
    case FaultKind::HeldReply:
        return Fault::HoldForNext;
    case FaultKind::ClosedLink:
        return Fault::CloseLink;
    case FaultKind::HostileLength:
        return Fault::HostileLength;
    case FaultKind::Silence:
    case FaultKind::Removal: // the device stops answering, then leaves
        return Fault::Silence;
    }
    return Fault::Silence;
}

// The request each operation's fault is aimed at: one in the middle of its traffic.
dsptest::RequestMatch targetOf(Op op)
{
    switch (op) {
    case Op::LiveEdit:
        return [](const fr::FrameHeader& h) {
            return h.command == fr::kCommandWrite && h.blockType == fr::kBlockOutput && h.channel == 2
                && h.item == kBasicItem;
        };
    case Op::PresetRead:
        return [](const fr::FrameHeader& h) {
            return h.command == fr::kCommandRead && h.preset == 1 && h.blockType == fr::kBlockOutput && h.channel == 5;
        };
    case Op::SendAll:
        return [](const fr::FrameHeader& h) {
            return h.command == fr::kCommandWrite && h.preset == 2 && h.blockType == fr::kBlockOutput && h.channel == 3;
        };
    case Op::Firmware:
        return [](const fr::FrameHeader& h) {
            return h.command == fr::kCommandWrite && h.blockType == fr::kBlockSystem && h.channel == dsplink::kFwMcuData;
        };
    }
    return {};
}

int gainIn(const dsptest::FakeImage& image, int output)
{
    const std::uint8_t* basic = image.data() + ImageOutputOffset(output) + kBasicItemOffset;
    return basic[2] | basic[3] << 8;
}

int delayIn(const dsptest::FakeImage& image, int output)
{
    const std::uint8_t* basic = image.data() + ImageOutputOffset(output) + kBasicItemOffset;
    return basic[4] | basic[5] << 8;
}

// The outputs' levels and delays in the model.
struct ModelView {
    std::array<int, kOutputs> gain {};
    std::array<int, kOutputs> delay {};
    bool operator==(const ModelView&) const = default;
};

ModelView modelOf(ProgramRig& rig)
{
    std::lock_guard lock(g_sendLock);
    ModelView m;
    for (int j = 0; j < kOutputs; ++j) {
        m.gain[static_cast<std::size_t>(j)] = rig.view().Data().GetOutData(j)->GetGain();
        m.delay[static_cast<std::size_t>(j)] = rig.view().Data().GetOutData(j)->GetDelay();
    }
    return m;
}

ModelView viewOf(const dsptest::FakeImage& image)
{
    ModelView m;
    for (int j = 0; j < kOutputs; ++j) {
        m.gain[static_cast<std::size_t>(j)] = gainIn(image, j);
        m.delay[static_cast<std::size_t>(j)] = delayIn(image, j);
    }
    return m;
}

std::string describe(const ModelView& m)
{
    std::ostringstream s;
    for (int j = 0; j < kOutputs; ++j)
        s << m.gain[static_cast<std::size_t>(j)] << "/" << m.delay[static_cast<std::size_t>(j)] << " ";
    return s.str();
}

// The program's live image's output blocks against a device image's.
bool outputBlocksEqual(const dsptest::FakeImage& device)
{
    std::lock_guard lock(g_sendLock);
    return std::memcmp(g_deviceImage.data() + ImageOutputOffset(0), device.data() + ImageOutputOffset(0),
               static_cast<std::size_t>(kOutputs * kOutputBlockSize))
        == 0;
}

// A machine preset the device holds that differs from its live preset.
dsptest::FakeImage storedPreset()
{
    dsptest::FakeImage image = apptest::recognisableImage();
    std::uint8_t* basic = image.data() + ImageOutputOffset(3) + kBasicItemOffset;
    basic[2] = 300 & 0xFF;
    basic[3] = 300 >> 8;
    basic = image.data() + ImageOutputOffset(5) + kBasicItemOffset;
    basic[4] = 40;
    return image;
}

// An MCU-only firmware file of `bytes` image bytes.
std::vector<std::uint8_t> firmwareFile(std::size_t bytes)
{
    std::vector<std::uint8_t> f(dsplink::kMcuImageOffsetSmall + bytes);
    std::memcpy(f.data(), dsplink::kMcuMagic, dsplink::kFirmwareMagicBytes);
    for (std::size_t i = 0; i < bytes; ++i)
        f[dsplink::kMcuImageOffsetSmall + i] = static_cast<std::uint8_t>(5 + i * 7);
    return f;
}

// The MCU image bytes the device acknowledged, in order, padding dropped.
std::vector<std::uint8_t> firmwareReceived(const dsptest::FakeDevice& device, std::size_t imageBytes)
{
    std::vector<std::uint8_t> got;
    const auto records = device.records();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        if (!r.fromHost || r.header.blockType != fr::kBlockSystem
            || (r.header.channel != dsplink::kFwMcuStart && r.header.channel != dsplink::kFwMcuData))
            continue;
        // Only what the device took counts: its next record is its acknowledgement.
        if (i + 1 < records.size() && !records[i + 1].fromHost && records[i + 1].header.command == fr::kReplyAck)
            got.insert(got.end(), r.payload.begin(), r.payload.end());
    }
    if (got.size() > imageBytes)
        got.resize(imageBytes);
    return got;
}

struct Cell {
    FaultKind fault;
    Op op;
    Via via;
    Seen seen;
};

class FaultMatrix {
public:
    explicit FaultMatrix(const Cell& c)
        : cell(c)
        , rig(options(c))
    {
    }

    static RigOptions options(const Cell& c)
    {
        RigOptions o;
        o.usbDevice = c.via == Via::Usb;
        o.network = c.via == Via::Tcp;
        return o;
    }

    std::chrono::milliseconds syncLimit() const { return cell.via == Via::Tcp ? 20s : 10s; }

    void run()
    {
        rig.device.setStoredImage(1, storedPreset());
        rig.device.setFirmwareLoader(true);
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitSynced(syncLimit())) << "never synchronised";
        ASSERT_EQ(modelOf(rig), viewOf(rig.device.liveImage()));
        const std::size_t noticesBefore = rig.notices().size();
        before = modelOf(rig);

        rig.device.clearRecords();
        rig.device.injectFaultFor(injected(cell.fault), targetOf(cell.op), 1);
        bool succeeded = false;
        switch (cell.op) {
        case Op::LiveEdit:
            succeeded = liveEdit();
            break;
        case Op::PresetRead:
            succeeded = presetRead();
            break;
        case Op::SendAll:
            succeeded = sendAll();
            break;
        case Op::Firmware:
            succeeded = firmware();
            break;
        }
        // The fault was met where it was aimed.
        EXPECT_EQ(rig.device.targetedFaultsLeft(), 0);
        const bool told = rig.notices().size() > noticesBefore;
        const bool dropped = rig.view().Connected() == 0 || lostOnce;
        EXPECT_EQ(dropped ? Seen::LinkClosed : Seen::Nothing, cell.seen)
            << "succeeded " << succeeded << " told " << told;
        if (!succeeded) {
            // Nothing done: the user was told and the model is as it was.
            EXPECT_TRUE(told) << "a failure nobody was told of";
            if (cell.op != Op::LiveEdit) { // an edit is in the model before it goes out
                EXPECT_EQ(modelOf(rig), before) << describe(modelOf(rig));
            }
        }
        if (cell.op == Op::Firmware) {
            EXPECT_NE(rig.noticed(kFirmwareDone), rig.noticed(kFirmwareFailed)) << "one verdict, and only one";
        }

        recover();
        // In step with the device (with the preset it read, when it read one and
        // was not connected anew), and a later edit still reaches it.
        const auto held = [&] {
            return readStored && !reconnected ? storedPreset() : rig.device.liveImage();
        };
        ASSERT_TRUE(rig.runUntil([&] { return modelOf(rig) == viewOf(held()); }, 5s))
            << "model " << describe(modelOf(rig)) << "\ndevice " << describe(viewOf(held()));
        if (!readStored || reconnected) {
            EXPECT_TRUE(outputBlocksEqual(rig.device.liveImage()));
        }
        {
            std::lock_guard lock(g_sendLock);
            rig.view().Data().GetOutData(0)->SetGain(77);
        }
        EXPECT_TRUE(rig.runUntil([&] { return gainIn(rig.device.liveImage(), 0) == 77; }, 5s))
            << "a later edit never reached the device";
        rig.stop();
    }

private:
    // The operation ended (true: it did what it was asked) or the link closed.
    bool waitOver(const std::function<bool()>& done)
    {
        bool finished = false;
        rig.runUntil(
            [&] {
                if (rig.view().Connected() == 0)
                    lostOnce = true;
                finished = done();
                return finished || lostOnce;
            },
            20s);
        if (cell.fault == FaultKind::Removal && !finished)
            return false;
        // A closed link leaves no half-done operation behind.
        rig.run(100ms);
        return finished && !lostOnce;
    }

    void unplugWhenHit()
    {
        if (cell.fault != FaultKind::Removal)
            return;
        ASSERT_TRUE(rig.runUntil([&] { return rig.device.targetedFaultsLeft() == 0; }, 10s));
        if (cell.via == Via::Usb)
            rig.hid.setPresent(false);
        else {
            rig.server.stop();
            rig.probe.reachable = false;
        }
    }

    bool liveEdit()
    {
        {
            std::lock_guard lock(g_sendLock);
            rig.view().Data().GetOutData(2)->SetGain(400);
        }
        unplugWhenHit();
        // Done when the device holds the level and its answer was taken.
        const bool ok = waitOver([&] { return gainIn(rig.device.liveImage(), 2) == 400 && settled(); });
        if (ok) {
            EXPECT_EQ(modelOf(rig), viewOf(rig.device.liveImage()));
        }
        return ok;
    }

    bool presetRead()
    {
        rig.view().ReadPresetFromDevice(1, 1);
        unplugWhenHit();
        const bool ok = waitOver([&] { return rig.synced(); });
        if (ok) {
            EXPECT_EQ(modelOf(rig), viewOf(storedPreset()));
            rig.waitSynced(1s);
            readStored = true;
        }
        return ok;
    }

    bool sendAll()
    {
        {
            std::lock_guard lock(g_sendLock);
            rig.view().Data().GetOutData(4)->SetGain(123);
            rig.view().Data().FillImage();
        }
        before = modelOf(rig);
        rig.view().Bulk().SendAllPresets();
        unplugWhenHit();
        const bool ok = waitOver([&] {
            std::lock_guard lock(g_sendLock);
            return g_transferActive == 0 && rig.view().Command().GetCommandCount() == 0;
        });
        if (ok) {
            EXPECT_TRUE(outputBlocksEqual(rig.device.liveImage()));
            for (int p = 1; p <= kMachinePresets; ++p) {
                const auto stored = rig.device.storedImage(p);
                std::lock_guard lock(g_sendLock);
                EXPECT_EQ(std::memcmp(dsplink::storedImageBytes(p) + ImageOutputOffset(0), stored.data() + ImageOutputOffset(0),
                              static_cast<std::size_t>(kOutputs * kOutputBlockSize)),
                    0)
                    << "preset " << p;
            }
        }
        return ok;
    }

    bool firmware()
    {
        const auto file = firmwareFile(48 * 6);
        const std::string path = rig.dir + "/fw.bin";
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }
        bool over = false;
        rig.view().SetModalRunner([&](QDialog& d) {
            auto* dlg = qobject_cast<CUpgradeDlg*>(&d);
            if (dlg == nullptr)
                return 0;
            dlg->FileEdit()->setText(QString::fromStdString(path));
            QTest::mouseClick(dlg->UpdateButton(), Qt::LeftButton);
            if (cell.fault == FaultKind::Removal) {
                // Unplugged once the device went quiet on the aimed packet.
                rig.runUntil([&] { return rig.device.targetedFaultsLeft() == 0; }, 10s);
                if (cell.via == Via::Usb)
                    rig.hid.setPresent(false);
                else
                    rig.server.stop();
            }
            over = rig.runUntil(
                [&] {
                    return (rig.noticed(kFirmwareDone) || rig.noticed(kFirmwareFailed)) && g_firmwareMode == 0
                        && !rig.view().Link().HasWorker();
                },
                30s);
            QTest::mouseClick(dlg->QuitButton(), Qt::LeftButton);
            return 0;
        });
        rig.view().OnMenuCommand(ViewMenus::kCmdFirmwareUpdate);
        rig.view().SetModalRunner([](QDialog&) { return 0; });
        EXPECT_TRUE(over) << "the update never ended";
        lostOnce = true; // an update always ends with the link closed
        const bool done = rig.noticed(kFirmwareDone);
        const std::vector<std::uint8_t> image(file.begin() + dsplink::kMcuImageOffsetSmall, file.end());
        if (done) {
            EXPECT_EQ(firmwareReceived(rig.device, image.size()), image) << "success said, image not all taken";
        }
        return done;
    }

    // The fault is gone; the device is back where it left.
    void recover()
    {
        rig.device.clearFaults();
        if (cell.fault == FaultKind::Removal) {
            if (cell.via == Via::Usb) {
                rig.run(300ms);
                rig.hid.setPresent(true);
            } else {
                ASSERT_TRUE(rig.server.start(port));
                rig.probe.reachable = true;
            }
        }
        if (lostOnce || rig.view().Connected() == 0) {
            // The arrival or the network watch connect again; else the user does.
            if (!rig.runUntil([&] { return rig.view().Connected() != 0; }, 3s))
                rig.view().ToggleConnection();
            ASSERT_TRUE(rig.waitSynced(syncLimit())) << "not connected again";
            reconnected = true;
        }
        ASSERT_TRUE(rig.runUntil([&] { return settled(); }, 10s)) << "the link never settled";
    }

    // Connected, in step, no transfer and nothing waiting in the queue.
    bool settled() const
    {
        if (rig.view().Connected() == 0 || g_deviceSynced == 0 || g_transferActive != 0 || !rig.view().isEnabled())
            return false;
        std::lock_guard lock(g_sendLock);
        return rig.view().Command().GetCommandCount() == 0;
    }

public:
    Cell cell;
    ProgramRig rig;
    ModelView before;
    bool lostOnce = false;
    bool readStored = false;
    bool reconnected = false;
    std::uint16_t port = 0;
};

std::string cellName(const Cell& c)
{
    std::string n = std::string(name(c.fault)) + "_" + name(c.op) + (c.via == Via::Tcp ? "_tcp" : "_usb");
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

constexpr Seen kOk = Seen::Nothing;
constexpr Seen kClosed = Seen::LinkClosed;

std::vector<Cell> cellsOf(FaultKind f, Via via, Seen edit, Seen read, Seen send, Seen firmware)
{
    return { { f, Op::LiveEdit, via, edit }, { f, Op::PresetRead, via, read }, { f, Op::SendAll, via, send },
        { f, Op::Firmware, via, firmware } };
}

// The matrix: one row per fault, what the user sees in each operation's column (an
// update always ends with the link closed, so its column only says so; whether it
// failed is checked against what the device took). docs/fault-matrix.md has the why.
std::vector<Cell> matrix()
{
    std::vector<Cell> all;
    auto row = [&](std::vector<Cell> r) { all.insert(all.end(), r.begin(), r.end()); };
    row(cellsOf(FaultKind::Reject, Via::Usb, kOk, kOk, kOk, kClosed));
    row(cellsOf(FaultKind::Silence, Via::Usb, kClosed, kClosed, kClosed, kClosed));
    row(cellsOf(FaultKind::BadChecksum, Via::Usb, kClosed, kClosed, kClosed, kClosed));
    // HID carries every answer in whole 64-byte reports: a split reply exists on TCP only.
    row(cellsOf(FaultKind::SplitReply, Via::Tcp, kOk, kOk, kOk, kClosed));
    row(cellsOf(FaultKind::MergedReplies, Via::Usb, kOk, kOk, kOk, kClosed));
    row(cellsOf(FaultKind::HeldReply, Via::Usb, kClosed, kClosed, kClosed, kClosed));
    row(cellsOf(FaultKind::ClosedLink, Via::Usb, kClosed, kClosed, kClosed, kClosed));
    row(cellsOf(FaultKind::HostileLength, Via::Usb, kClosed, kClosed, kClosed, kClosed));
    row(cellsOf(FaultKind::Removal, Via::Usb, kClosed, kClosed, kClosed, kClosed));
    row(cellsOf(FaultKind::Removal, Via::Tcp, kClosed, kClosed, kClosed, kClosed));
    return all;
}

class FaultMatrixTest : public ::testing::TestWithParam<Cell> { };

TEST_P(FaultMatrixTest, NothingIsLostAndTheProgramGoesOn)
{
    const Cell& c = GetParam();
    FaultMatrix m(c);
    m.port = m.rig.server.port();
    m.run();
}

std::string paramName(const ::testing::TestParamInfo<Cell>& cell) { return cellName(cell.param); }

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrixTest, ::testing::ValuesIn(matrix()), paramName);

} // namespace
