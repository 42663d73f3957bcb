/*
 * Moves preset data between the document and disk, with the whole file held in memory in both
 * directions. A save lets a document serializer fill an archive and passes the bytes to the
 * replacing write; a load reads the bytes first and then runs the same serializer on them under
 * g_sendLock. Failures travel as a PresetFileOutcome: its status picks the message for the user,
 * its detail goes to the trace. The last part derives a preset's device and display names from a
 * title and stores them under the same lock.
 */
#include "app/PresetFiles.h"

#include "app/KWM471Doc.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "platform/ByteArchive.h"
#include "platform/Gbk.h"
#include "platform/Trace.h"
#include "platform/UserNotice.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCaptionPromptCn = -2;
constexpr int kCaptionPromptEn = -3;
constexpr const char* kEndOfFileText = "An attempt was made to access %1 past its end.";

// Reads errno when it runs, so call it straight after the failing system call, before a close or
// unlink can overwrite the value.
std::string errnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

std::string folderOf(const std::string& path)
{
    // "a.dxfs" gives "." and "/a.dxfs" gives "/"; without the second case the substring would be
    // empty and could not be opened as a folder.
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A name in the target's folder that no other save uses at the same time.
std::string temporaryNameFor(const std::string& path, unsigned attempt)
{
    // The process id keeps two processes apart and the counter keeps calls within one process
    // apart. The counter also moves on at each retry.
    static std::atomic<unsigned> counter { 0 };
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-"
        + std::to_string(attempt);
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may accept fewer bytes than offered, so each round continues at the first byte not
        // yet taken.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal arrived before anything was written; the same range is offered again.
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

struct KindTexts {
    const char* saveCn;
    const char* saveEn;
    const char* readCn;
    const char* readEn;
};

KindTexts textsOf(PresetFileKind kind)
{
    switch (kind) {
    case PresetFileKind::Preset:
        return { "保存场景文件错误!", "Save presets file error!", "读场景文件错误!", "Read presets file  error!" };
    case PresetFileKind::AllPresets:
        return { "保存整机场景文件错误!", "Save all presets file error!", "读整机场景文件错误!",
            "Read all presets file error!" };
    // Both kinds share the output map texts returned below the switch.
    case PresetFileKind::OutputMap:
    case PresetFileKind::ModeTable:
        break;
    }
    return { "保存输出配置错误!", "Save output map error!", "读输出配置错误!", "Read output map error!" };
}

} // namespace

const char* PresetFileExtension(PresetFileKind kind)
{
    switch (kind) {
    case PresetFileKind::Preset:
        return g_presetFileExt;
    case PresetFileKind::AllPresets:
        return g_allPresetsFileExt;
    case PresetFileKind::OutputMap:
        return g_mapFileExt;
    case PresetFileKind::ModeTable:
        break;
    }
    // An empty string rather than null, so the result can be turned into a std::string.
    return "";
}

std::string WithDefaultExtension(const std::string& path, const char* extension)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    std::string current;
    // A dot counts only after the last slash: "/a.b/name" has no extension, so with "dxfs" it
    // becomes "/a.b/name.dxfs". A different extension is kept and extended: "song.txt" becomes
    // "song.txt.dxfs".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        current = path.substr(dot + 1);
    if (current == extension)
        return path;
    return path + "." + extension;
}

std::string PresetFileErrorText(
    PresetFileKind kind, bool saving, const PresetFileOutcome& outcome, const std::string& path)
{
    // This status is tested first and overrides the texts of the kind. The constant must keep its
    // %1, because the result of find is used unchecked.
    if (outcome.status == PresetFileStatus::Truncated) {
        std::string text = kEndOfFileText;
        text.replace(text.find("%1"), 2, path);
        return text;
    }
    const KindTexts t = textsOf(kind);
    return saving ? UiText(t.saveCn, t.saveEn) : UiText(t.readCn, t.readEn);
}

void ReportPresetFileError(PresetFileKind kind, bool saving, const PresetFileOutcome& outcome, const std::string& path)
{
    if (!outcome.detail.empty())
        plat::trace("%s: %s", path.c_str(), outcome.detail.c_str());
    plat::requestNotice(PresetFileErrorText(kind, saving, outcome, path), plat::MB_OK,
        g_chineseUi != 0 ? kCaptionPromptCn : kCaptionPromptEn);
}

PresetFileOutcome WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes)
{
    constexpr unsigned kNameAttempts = 8;
    std::string temp;
    int fd = -1;
    for (unsigned attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temp = temporaryNameFor(path, attempt);
        // 0666 under the process's umask, as a plain create would give.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another attempt; a missing folder or a full disk
        // would fail the same way again. O_EXCL makes an existing file an error, so the unlink
        // further down can only hit a file created here.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return { PresetFileStatus::CannotWrite, errnoText("create") };

    // Starts as Ok, and the steps below run only while it stays so. The flush must come before the
    // rename: otherwise a crash could leave the target's name on a file whose data never reached
    // the disk.
    PresetFileOutcome result;
    if (!writeAll(fd, bytes))
        result = { PresetFileStatus::CannotWrite, errnoText("write") };
    else if (::fsync(fd) != 0)
        result = { PresetFileStatus::CannotWrite, errnoText("fsync") };
    // The close runs after a failed write too, so the descriptor is not leaked, but its own error
    // is recorded only when nothing failed earlier. The first cause is the one reported.
    if (::close(fd) != 0 && result)
        result = { PresetFileStatus::CannotWrite, errnoText("close") };
    // The target is replaced only by a complete file; until then it stays as it was.
    if (result && ::rename(temp.c_str(), path.c_str()) != 0)
        result = { PresetFileStatus::CannotWrite, errnoText("rename") };
    // Covers a failed rename as well, so no temporary file is left behind on purpose.
    if (!result) {
        ::unlink(temp.c_str());
        return result;
    }
    // The new name is durable once the folder itself is flushed.
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The target has already been replaced here, so a folder that cannot be opened or flushed does
    // not turn the save into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

PresetFileOutcome ReadFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return { PresetFileStatus::CannotOpen, errnoText("open") };
    struct stat st { };
    // A directory can be opened read-only without error, so the type is checked. Asking the
    // descriptor rather than the path means the checked file is the one read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return { PresetFileStatus::CannotOpen, "not a regular file" };
    }
    // Grown as the file is read, never beyond maxBytes whatever the file claims.
    constexpr std::size_t kChunk = 64 * 1024;
    std::size_t got = 0;
    while (got < maxBytes) {
        // Offers up to 64 KiB beyond what has arrived. With maxBytes 65536 and a first read of
        // 1000 bytes, the second round offers the remaining 64536; a file of 1000 bytes then
        // returns 0 and ends the loop.
        out.resize(std::min(maxBytes, got + kChunk));
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Built before the close, which could change errno.
            const PresetFileOutcome err { PresetFileStatus::CannotOpen, errnoText("read") };
            ::close(fd);
            // A failed read hands back no partial data.
            out.clear();
            return err;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Cuts off the part of the last chunk that was never filled.
    out.resize(got);
    return {};
}

// ---- PresetFiles -------------------------------------------------------------------------

PresetFileOutcome PresetFiles::Save(PresetFileKind kind, const std::string& path)
{
    plat::ArchiveWriter ar;
    int stored = 0;
    switch (kind) {
    case PresetFileKind::Preset:
        stored = m_doc.SerializePreset(ar);
        break;
    case PresetFileKind::AllPresets:
        stored = m_doc.SerializeAllPresets(ar);
        break;
    case PresetFileKind::OutputMap:
        stored = m_doc.SerializeOutputMap(ar);
        break;
    case PresetFileKind::ModeTable:
        stored = m_doc.SerializeModeTable(ar);
        break;
    }
    // A serializer result of 0 ends the save before any file is created, so an existing target
    // keeps its contents.
    if (stored == 0)
        return { PresetFileStatus::WrongFormat, "nothing to store" };
    return WriteFileReplacing(path, ar.data());
}

PresetFileOutcome PresetFiles::Load(PresetFileKind kind, const std::string& path)
{
    // The disk is read before g_sendLock is taken, so a slow file does not hold up other users of
    // the lock.
    std::vector<std::uint8_t> bytes;
    PresetFileOutcome read = ReadFilePrefix(path, kPresetFileReadLimit, bytes);
    if (!read)
        return read;

    plat::ArchiveReader ar(bytes);
    std::lock_guard lock(g_sendLock);
    // A refused file leaves the data as they were, modified mark included.
    const int modifiedBefore = g_dataModified;
    // Only these two kinds clear the mark; output maps and mode tables leave it to the serializer.
    // The old value must be saved before this, since both refusals below put it back.
    if (kind == PresetFileKind::Preset || kind == PresetFileKind::AllPresets)
        g_dataModified = 0;
    int loaded = 0;
    try {
        switch (kind) {
        case PresetFileKind::Preset:
            loaded = m_doc.SerializePreset(ar);
            break;
        case PresetFileKind::AllPresets:
            loaded = m_doc.SerializeAllPresets(ar);
            break;
        case PresetFileKind::OutputMap:
            loaded = m_doc.SerializeOutputMap(ar);
            break;
        case PresetFileKind::ModeTable:
            loaded = m_doc.SerializeModeTable(ar);
            break;
        }
    } catch (const plat::ArchiveError& e) {
        g_dataModified = modifiedBefore;
        return { PresetFileStatus::Truncated, e.what() };
    }
    if (loaded == 0) {
        g_dataModified = modifiedBefore;
        return { PresetFileStatus::WrongFormat, "not a file of this kind" };
    }
    return {};
}

// ---- Naming the live preset after a file --------------------------------------------------

namespace {
constexpr std::size_t kTitleNameBytes = 13;
constexpr std::size_t kTitleShownWhenCut = 12;

// In GBK a byte from 0x81 to 0xFE starts a two-byte character. Trail bytes overlap this range, so
// the test means something only at a character boundary.
bool isGbkLead(std::uint8_t b)
{
    return b >= 0x81 && b <= 0xFE;
}
} // namespace

// Works on GBK bytes, of which at most the first 13 count. "abcdefghijklmno" gives the device name
// "abcdefghijklm" and the display name "abcdefghijkl". A title of seven two-byte characters whose
// bytes are all 0x80 or above leaves the device name empty, so g_textCustom is used, and shows the
// first six characters.
PresetNamesFromTitle MakePresetNamesFromTitle(const std::string& titleUtf8)
{
    std::string gbk;
    if (std::optional<std::string> encoded = plat::utf8ToGbk(titleUtf8)) {
        gbk = *encoded;
    } else {
        // A character GBK cannot hold: name the preset after what it can.
        for (unsigned char c : titleUtf8)
            if (c < 0x80)
                gbk.push_back(static_cast<char>(c));
    }
    const std::size_t n = std::min(kTitleNameBytes, gbk.size());
    std::string device;
    std::string display;
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<std::uint8_t>(gbk[i]);
        if (b < 0x80)
            device.push_back(static_cast<char>(b));
        // True only for the thirteenth byte, so the index i - 1 is always valid. Only n is tested,
        // so a title of exactly 13 bytes is treated like a longer one.
        const bool cutAfterSingle
            = n == kTitleNameBytes && i == kTitleShownWhenCut && static_cast<std::uint8_t>(gbk[i - 1]) < 0x80;
        if (!cutAfterSingle)
            display.push_back(static_cast<char>(b));
    }
    // Drop a lead byte whose second half was cut off.
    std::size_t i = 0;
    // The walk must start at the front, because a byte seen alone may be a lead or a trail byte.
    // With six pairs and one lone lead byte, i reaches 12, 12 + 2 exceeds 13, and complete stays
    // at 12.
    std::size_t complete = 0;
    while (i < display.size()) {
        const auto b = static_cast<std::uint8_t>(display[i]);
        const std::size_t len = isGbkLead(b) ? 2 : 1;
        if (i + len > display.size())
            break;
        i += len;
        complete = i;
    }
    display.resize(complete);
    PresetNamesFromTitle names;
    names.deviceName = device.empty() ? g_textCustom : device;
    names.displayName = plat::gbkToUtf8(display);
    return names;
}

PresetNamesFromTitle ApplyPresetNameFromTitle(const std::string& titleUtf8)
{
    PresetNamesFromTitle names = MakePresetNamesFromTitle(titleUtf8);
    {
        // One lock covers both stores, so code holding g_sendLock never sees a new device name
        // beside the old title.
        std::lock_guard lock(g_sendLock);
        CopyStringToFixedBuffer(g_deviceImage.presetName(), kPresetNameSize, names.deviceName);
        g_presetTitle = names.displayName;
    }
    g_presetNameChanged = 1;
    return names;
}
