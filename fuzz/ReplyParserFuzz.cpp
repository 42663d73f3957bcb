// The reply parser against whatever a device (or something pretending to be one)
// sends, through each of the ways the transports hand it bytes. A request waits at
// the head of the queue, as on the wire, so answers get matched and stored.
//
// Input: byte 0 the transport (stream, network buffer, HID reports, serial bytes),
// byte 1 the kind of request, bytes 2..4 its arguments, byte 5 the piece size of
// the stream; the rest is what arrives.

#include "fuzz/FuzzSupport.h"

#include "link/CKTVCommand.h"
#include "link/DeviceFrame.h"
#include "link/FrameBuilders.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "platform/RecordingTarget.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace fuzzsupport;

namespace {

constexpr std::size_t kHidReportBytes = 65;
constexpr std::size_t kNetBufferBytes = 400;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static plat::RecordingTarget owner;
    static CKTVCommand* command = [] {
        auto* c = new CKTVCommand; // lives as long as the process
        c->SetOwner(&owner);
        return c;
    }();
    if (size < kReplyFuzzHeaderBytes)
        return 0;
    resetModel();
    owner.clear();
    command->RemoveAllCommands();

    std::unique_ptr<CSendData> head = requestForFuzz(data[1], data[2], data[3], data[4]);
    if (!head)
        return 0;
    head->MarkSent();
    command->AddCommand(std::move(head));

    const std::span<const std::uint8_t> rest(data + kReplyFuzzHeaderBytes, size - kReplyFuzzHeaderBytes);
    const std::size_t piece = std::max<std::size_t>(1, data[5]);
    switch (data[0] % 4) {
    case 0:
        for (std::size_t at = 0; at < rest.size(); at += piece)
            command->FeedBytes(rest.subspan(at, std::min(piece, rest.size() - at)));
        break;
    case 1:
        for (std::size_t at = 0; at < rest.size(); at += kNetBufferBytes) {
            std::vector<std::uint8_t> buffer(kNetBufferBytes, 0);
            const std::size_t n = std::min(kNetBufferBytes, rest.size() - at);
            std::copy_n(rest.begin() + static_cast<std::ptrdiff_t>(at), n, buffer.begin());
            command->OnNetData(buffer, static_cast<int>(n));
            for (std::uint8_t b : buffer)
                check(b == 0, "the network buffer was not cleared");
        }
        break;
    case 2:
        for (std::size_t at = 0; at < rest.size(); at += kHidReportBytes - 1) {
            std::array<std::uint8_t, kHidReportBytes> report {};
            const std::size_t n = std::min(kHidReportBytes - 1, rest.size() - at);
            std::copy_n(rest.begin() + static_cast<std::ptrdiff_t>(at), n, report.begin() + 1);
            command->OnHidData(report, static_cast<int>(kHidReportBytes));
        }
        break;
    default:
        for (std::uint8_t b : rest)
            command->OnSerialByte(b);
        break;
    }

    check(command->GetCommandCount() <= 1, "the queue grew from replies");
    check(g_currentPreset <= dsplink::frame::kStoredPresets, "current preset is no stored preset");
    checkSpeakerCodes();
    // Whatever the image holds now, the data set takes only values in range once
    // the receipt has run its fix-up, as the view does.
    CKWM471Doc& doc = document();
    FixHighUnitFilters();
    doc.GetData().LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindLive);
    checkDataSetLimits(doc.GetData());
    return 0;
}
