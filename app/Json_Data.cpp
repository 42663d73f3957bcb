/*
 * Turns the live device image and the settings around it into a JSON preset, and loads such a
 * preset back. ToJson copies the shared globals under g_sendLock and then builds the text from the
 * copies. FromJson works in two phases: it parses and checks everything into temporaries, then
 * commits to the globals under the same lock and replaces the object last. The lock marker inside
 * the first output block decides whether the output arrays are stored scrambled, so both
 * directions treat that byte apart from the rest.
 */
#include "app/Json_Data.h"

#include "app/KWM471Doc.h"
#include "app/PresetFiles.h"
#include "link/OutputScramble.h"
#include "model/Globals.h"
#include "model/ParamImage.h"
#include "platform/UserNotice.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The position in this table is also the index into the maker and client text arrays. The lists in
// setDefaults must follow the same order: index 4 is company_name, so the fifth string there is
// the name.
const std::array<const char*, kJsonCompanyFields> kJsonCompanyKeys = {
    "company_brand",
    "company_briefing_en",
    "company_briefing_zh",
    "company_contacts",
    "company_name",
    "company_qq",
    "company_tel",
    "company_web",
    "company_weixin",
};

namespace {

constexpr int kNoticeCodeTitle = 0;
// The highest preset number accepted from a file; a larger one is read as 0.
constexpr int kCurrentPresetMax = 6;
constexpr std::size_t kJsonFileReadLimit = 16 * 1024 * 1024;

constexpr const char* kKeyMaker = "kvx";
constexpr const char* kKeyClient = "client";
constexpr const char* kKeyDataInfo = "data_info";
constexpr const char* kKeyData = "data";
constexpr const char* kKeyMusic = "music";
constexpr const char* kKeyOutput = "output";
constexpr const char* kKeySystem = "system";
constexpr const char* kKeyFileType = "fileType";
constexpr const char* kKeyEncryptionBool = "data_encryption_bool";
constexpr const char* kKeyPasswordData = "cur_password_data";
constexpr const char* kKeyEffGroupName = "eff_group_name";
constexpr const char* kKeyOutLed = "out_led";
constexpr const char* kKeyPcSourceSet = "pc_source_set";
constexpr const char* kKeySoundDelay = "sound_delay_field";
constexpr const char* kKeySystemData = "system_data";
constexpr const char* kKeySystemGroupName = "system_group_name";
constexpr const char* kKeySystemSpkType = "system_spk_type";
constexpr const char* kFileTypeSingle = "single";

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// cJSON takes ints, so the bytes are widened first. It copies the numbers into its own nodes, so
// the vector may go at the return.
cJSON* intArray(const std::uint8_t* bytes, int count)
{
    std::vector<int> v(bytes, bytes + count);
    return cJSON_CreateIntArray(v.data(), count);
}

cJSON* intArray(const std::array<int, kJsonGroupArraySize>& a)
{
    return cJSON_CreateIntArray(a.data(), static_cast<int>(a.size()));
}

cJSON* companyObject(const std::array<std::string, kJsonCompanyFields>& texts)
{
    cJSON* obj = cJSON_CreateObject();
    for (int i = 0; i < kJsonCompanyFields; ++i)
        cJSON_AddItemToObject(obj, kJsonCompanyKeys[i], cJSON_CreateString(texts[i].c_str()));
    return obj;
}

// Bytes read from an array, and which of them the array held.
template <std::size_t N> struct ByteRun {
    std::array<std::uint8_t, N> bytes {};
    std::array<bool, N> taken {};
};

// Takes the numbers of an array, at most N of them; each number's low byte. False
// when the item is no array or one of the taken elements is no number.
template <std::size_t N> bool takeBytes(const cJSON* array, ByteRun<N>& run)
{
    // cJSON_IsArray is false for a null pointer too, so a missing item fails here unless the
    // caller has let it pass beforehand.
    if (!cJSON_IsArray(array))
        return false;
    std::size_t i = 0;
    // Elements beyond N are not looked at, so a longer array is accepted whatever its tail holds.
    // A failure part way leaves the run half filled, and the caller has to drop it.
    for (const cJSON* e = array->child; e != nullptr && i < N; e = e->next, ++i) {
        if (!cJSON_IsNumber(e))
            return false;
        // 300 is stored as 44 and -1 as 255.
        run.bytes[i] = static_cast<std::uint8_t>(e->valueint & 0xFF);
        run.taken[i] = true;
    }
    return true;
}

// A member that may be missing; when present it must be an array of numbers.
template <std::size_t N> bool takeOptionalBytes(const cJSON* object, const char* key, ByteRun<N>& run)
{
    // cJSON_GetObjectItem compares keys without regard to case.
    const cJSON* item = cJSON_GetObjectItem(object, key);
    return item == nullptr || takeBytes(item, run);
}

// Writes only the elements the array held, which lets a stored 0 be told from a missing one. With
// N of 4, the array [7, 0] turns a target of 1 2 3 4 into 7 0 3 4.
template <std::size_t N> void applyRun(const ByteRun<N>& run, std::uint8_t* target)
{
    for (std::size_t i = 0; i < N; ++i)
        if (run.taken[i])
            target[i] = run.bytes[i];
}

// A missing key keeps the text already in the array, while a value of the wrong type fails the
// whole object. The texts may be partly changed by then, so the caller passes a temporary.
bool takeCompany(const cJSON* obj, std::array<std::string, kJsonCompanyFields>& texts)
{
    if (!cJSON_IsObject(obj))
        return false;
    for (int i = 0; i < kJsonCompanyFields; ++i) {
        const cJSON* item = cJSON_GetObjectItem(obj, kJsonCompanyKeys[i]);
        if (item == nullptr)
            continue;
        if (!cJSON_IsString(item))
            return false;
        texts[i] = item->valuestring;
    }
    return true;
}

// Walks the known fields rather than the object's members, so unknown keys are ignored and missing
// ones keep their value. As with takeCompany, a failure can leave earlier fields changed.
bool takeDataInfo(const cJSON* obj, std::array<CJson_Data::Field, kJsonDataInfoFields>& fields)
{
    if (!cJSON_IsObject(obj))
        return false;
    for (CJson_Data::Field& f : fields) {
        const cJSON* item = cJSON_GetObjectItem(obj, f.key);
        if (item == nullptr)
            continue;
        switch (f.type) {
        case CJson_Data::FieldType::Text:
            if (!cJSON_IsString(item))
                return false;
            f.text = item->valuestring;
            break;
        case CJson_Data::FieldType::Number:
            if (!cJSON_IsNumber(item))
                return false;
            // valueint drops a fraction, so 2.9 becomes 2.
            f.number = item->valueint;
            break;
        case CJson_Data::FieldType::Bool:
            // Accepts true and false as well as a number, where anything but 0 counts as true.
            if (cJSON_IsBool(item))
                f.number = cJSON_IsTrue(item) ? 1 : 0;
            else if (cJSON_IsNumber(item))
                f.number = item->valueint != 0 ? 1 : 0;
            else
                return false;
            break;
        }
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    // Asking for one byte over the limit tells a file of exactly 16777216 bytes, which passes,
    // from a longer one, which is refused and not cut short.
    if (!ReadFilePrefix(path, kJsonFileReadLimit + 1, bytes) || bytes.size() > kJsonFileReadLimit)
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

// Shown when the file cannot be read or its text is not a JSON object. Later failures in FromJson
// are reported by the return value alone.
void showReadError()
{
    plat::requestNotice(UiText(kTextReadMusicFileErrorCn, kTextReadMusicFileErrorEn), plat::MB_OK, kNoticeCodeTitle);
}

} // namespace

// ---- The record -------------------------------------------------------------------------

CJson_Data::CJson_Data()
{
    setDefaults();
}

void CJson_Data::setDefaults()
{
    using T = FieldType;
    m_maker = { "DSP Audio", "Car audio signal processors and amplifiers.", "车载音频处理器与功放。", "Service",
        "DSP Audio Co., Ltd.", "", "", "", "" };
    m_client = { "", "", "", "", "", "", "", "", "" };
    // The key and type given here drive both directions: ToJson writes the fields in this order,
    // and takeDataInfo checks each value against its type. Loading a file changes only the text or
    // the number.
    m_dataInfo = { {
        { "data_android_version", T::Text, "ANQV-AV1.01" },
        { "data_car_brand", T::Text, "Generic" },
        { "data_car_type", T::Text, "Sedan" },
        { "data_eff_briefing", T::Text, "Balanced sound for every seat" },
        { kKeyEncryptionBool, T::Bool, "", 0 },
        { "data_encryption_byte", T::Number, "", 0 },
        { "data_group_name", T::Text, "Share" },
        { "data_group_num", T::Number, "", 0 },
        { "data_head_data", T::Number, "", 94 },
        { "data_ios_version", T::Text, "IOS-QV-V1.00" },
        { "data_json_version", T::Text, "JsonV1.00" },
        { "data_machine_type", T::Text, "QV-DSP-12+" },
        { "data_mcu_version", T::Text, "QV305-V1.00" },
        { "data_pc_version", T::Text, "TK305-V1.01" },
        { "data_upload_time", T::Text, "" },
        { "data_user_info", T::Text, "TB" },
        { "data_user_mailbox", T::Text, "" },
        { "data_user_name", T::Text, "User" },
        { "data_user_tel", T::Text, "" },
    } };
    m_effGroupName.fill(0);
    m_outLed.fill(0);
    m_systemGroupName.fill(0);
    m_passwordDataTail.fill(0);
    m_fileType = kFileTypeSingle;
}

// The pointer leads into this object's own array, so it must not outlive the object, and a
// successful FromJson changes what it shows.
const CJson_Data::Field* CJson_Data::FindField(std::string_view key) const
{
    for (const Field& f : m_dataInfo)
        if (key == f.key)
            return &f;
    return nullptr;
}

// ---- Writing ------------------------------------------------------------------------------

std::string CJson_Data::ToJson()
{
    // These copies are declared outside the block so that the lock is held only while copying, not
    // while the JSON is built and printed.
    ParamImage image;
    std::array<std::uint8_t, kPcSourceSetSize> pcSourceSet {};
    std::array<std::uint8_t, kSystemDataSize> systemData {};
    std::array<std::uint8_t, kSystemSpkTypeSize> spkType {};
    std::array<std::uint8_t, kJsonSoundDelayBytes> soundDelay {};
    std::array<std::uint8_t, kJsonPasswordDataSize> passwordData {};
    bool locked = false;
    {
        std::lock_guard lock(g_sendLock);
        locked = g_presetLocked != 0;
        // The marker is brought into line with the flag in the live image before the copy is
        // taken, so the copied image and `locked` agree.
        WriteLockMarker(g_deviceImage, locked);
        image = g_deviceImage;
        std::copy_n(g_pcSourceSet, kPcSourceSetSize, pcSourceSet.begin());
        std::copy_n(g_systemData, kSystemDataSize, systemData.begin());
        std::copy_n(g_systemSpkType, kSystemSpkTypeSize, spkType.begin());
        std::copy_n(g_soundDelayField, kJsonSoundDelayBytes, soundDelay.begin());
        // Element 0 carries the current preset. The elements after it come from
        // m_passwordDataTail, which holds what the last loaded file brought, or zeros.
        passwordData[0] = g_currentPreset;
    }
    std::copy(m_passwordDataTail.begin(), m_passwordDataTail.end(), passwordData.begin() + 1);
    if (locked) {
        // A copy is scrambled; the live image keeps its blocks in clear. The marker
        // stays readable so a reader can tell before it unscrambles.
        dsplink::scrambleBytes(
            std::span<std::uint8_t>(image.output(0), kOutputBlockSize * kOutputs), dsplink::outputScrambleMask());
        // The pass above also covered the marker, which lies within output 0's block, so its clear
        // value is written back. Doing this before the scramble would lose it.
        image.bytes[kLockRecordOffset] = kLockMarkerLocked;
    }

    // Only the root is owned here. Each item added to a parent belongs to that parent, so deleting
    // the root frees the whole tree, and no item may be deleted on its own or added twice.
    Json root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddItemToObject(root.get(), kKeyMaker, companyObject(m_maker));
    cJSON_AddItemToObject(root.get(), kKeyClient, companyObject(m_client));

    cJSON* info = cJSON_CreateObject();
    for (const Field& f : m_dataInfo) {
        cJSON* item = nullptr;
        switch (f.type) {
        case FieldType::Text:
            item = cJSON_CreateString(f.text.c_str());
            break;
        case FieldType::Number:
            item = cJSON_CreateNumber(f.number);
            break;
        // A Bool field's stored number is not used for writing.
        case FieldType::Bool:
            // True exactly when the output arrays below are scrambled.
            item = cJSON_CreateBool(locked);
            break;
        }
        cJSON_AddItemToObject(info, f.key, item);
    }
    cJSON_AddItemToObject(root.get(), kKeyDataInfo, info);

    cJSON* data = cJSON_CreateObject();
    cJSON* music = cJSON_CreateObject();
    cJSON* musicArrays = cJSON_CreateArray();
    // Only the first kJsonMusicBytesWritten bytes of each block are written. The reader takes up
    // to kMusicBlockSize and leaves the live bytes beyond the array's end alone.
    for (int k = 0; k < kMusicInputs; ++k)
        cJSON_AddItemToArray(musicArrays, intArray(image.music(k), kJsonMusicBytesWritten));
    // The key is used at two levels, so the blocks lie at data.music.music, and the outputs
    // likewise at data.output.output. FromJson walks the same nesting.
    cJSON_AddItemToObject(music, kKeyMusic, musicArrays);
    cJSON_AddItemToObject(data, kKeyMusic, music);

    cJSON* output = cJSON_CreateObject();
    cJSON* outputArrays = cJSON_CreateArray();
    for (int j = 0; j < kOutputs; ++j)
        cJSON_AddItemToArray(outputArrays, intArray(image.output(j), kOutputBlockSize));
    cJSON_AddItemToObject(output, kKeyOutput, outputArrays);
    cJSON_AddItemToObject(data, kKeyOutput, output);

    cJSON* system = cJSON_CreateObject();
    cJSON_AddItemToObject(system, kKeyPasswordData, intArray(passwordData.data(), kJsonPasswordDataSize));
    cJSON_AddItemToObject(system, kKeyEffGroupName, intArray(m_effGroupName));
    cJSON_AddItemToObject(system, kKeyOutLed, intArray(m_outLed));
    cJSON_AddItemToObject(system, kKeyPcSourceSet, intArray(pcSourceSet.data(), kPcSourceSetSize));
    cJSON_AddItemToObject(system, kKeySoundDelay, intArray(soundDelay.data(), kJsonSoundDelayBytes));
    cJSON_AddItemToObject(system, kKeySystemData, intArray(systemData.data(), kSystemDataSize));
    cJSON_AddItemToObject(system, kKeySystemGroupName, intArray(m_systemGroupName));
    cJSON_AddItemToObject(system, kKeySystemSpkType, intArray(spkType.data(), kSystemSpkTypeSize));
    cJSON_AddItemToObject(data, kKeySystem, system);
    cJSON_AddItemToObject(root.get(), kKeyData, data);

    cJSON_AddItemToObject(root.get(), kKeyFileType, cJSON_CreateString(m_fileType.c_str()));

    char* printed = cJSON_Print(root.get());
    // cJSON_Print returns null when it runs out of memory; the empty text then makes WriteFile
    // report failure.
    std::string text = printed != nullptr ? printed : "";
    // The text was allocated by cJSON, so it has to be released through cJSON_free and not delete.
    cJSON_free(printed);
    return text;
}

int CJson_Data::WriteFile(const std::string& path)
{
    const std::string text = ToJson();
    // Leaves before the path is touched, so an existing file keeps its contents.
    if (text.empty())
        return 0;
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    return WriteFileReplacing(path, std::span<const std::uint8_t>(begin, text.size())) ? 1 : 0;
}

// ---- Reading ------------------------------------------------------------------------------

int CJson_Data::ReadFile(const std::string& path)
{
    const std::optional<std::string> text = readWholeFile(path);
    if (!text) {
        showReadError();
        return 0;
    }
    return FromJson(*text);
}

// Returns 1 when the preset was taken and 0 otherwise. Each return of 0 comes before the commit,
// so a refused file changes neither this object nor the globals. `next` starts as a copy of this
// object, so optional members missing from the file keep their present values.
int CJson_Data::FromJson(std::string_view text)
{
    // The length is passed because a string_view need not end in a zero byte.
    Json root(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete);
    if (!root || !cJSON_IsObject(root.get())) {
        showReadError();
        return 0;
    }

    // Everything goes into temporaries first.
    CJson_Data next = *this;
    // The maker, client and data_info objects must be present, as a missing one reaches the helper
    // as null and fails; fileType may be absent.
    if (!takeCompany(cJSON_GetObjectItem(root.get(), kKeyMaker), next.m_maker))
        return 0;
    if (!takeCompany(cJSON_GetObjectItem(root.get(), kKeyClient), next.m_client))
        return 0;
    if (!takeDataInfo(cJSON_GetObjectItem(root.get(), kKeyDataInfo), next.m_dataInfo))
        return 0;
    if (const cJSON* type = cJSON_GetObjectItem(root.get(), kKeyFileType); type != nullptr) {
        if (!cJSON_IsString(type))
            return 0;
        next.m_fileType = type->valuestring;
    }

    const cJSON* data = cJSON_GetObjectItem(root.get(), kKeyData);
    // Each step yields null when the level above is no object, so the one array check below covers
    // a gap at any level.
    const cJSON* music = cJSON_IsObject(data) ? cJSON_GetObjectItem(data, kKeyMusic) : nullptr;
    const cJSON* musicArrays = cJSON_IsObject(music) ? cJSON_GetObjectItem(music, kKeyMusic) : nullptr;
    if (!cJSON_IsArray(musicArrays))
        return 0;
    std::array<ByteRun<kMusicBlockSize>, kMusicInputs> musicRuns;
    {
        int k = 0;
        // Fewer blocks than kMusicInputs are accepted: the runs left over stay empty and the
        // commit does not touch those inputs. Surplus blocks are ignored. The outputs below follow
        // the same rule.
        for (const cJSON* e = musicArrays->child; e != nullptr && k < kMusicInputs; e = e->next, ++k)
            if (!takeBytes(e, musicRuns[k]))
                return 0;
    }

    // `data` is known to be an object here, or the music check would have returned already.
    const cJSON* output = cJSON_GetObjectItem(data, kKeyOutput);
    const cJSON* outputArrays = cJSON_IsObject(output) ? cJSON_GetObjectItem(output, kKeyOutput) : nullptr;
    if (!cJSON_IsArray(outputArrays))
        return 0;
    std::array<ByteRun<kOutputBlockSize>, kOutputs> outputRuns;
    {
        int j = 0;
        for (const cJSON* e = outputArrays->child; e != nullptr && j < kOutputs; e = e->next, ++j)
            if (!takeBytes(e, outputRuns[j]))
                return 0;
    }

    // The system object is required, but its members are optional; one that is present and
    // malformed still refuses the file.
    const cJSON* system = cJSON_GetObjectItem(data, kKeySystem);
    if (!cJSON_IsObject(system))
        return 0;
    ByteRun<kJsonPasswordDataSize> passwordData;
    ByteRun<kPcSourceSetSize> pcSourceSet;
    ByteRun<kJsonSoundDelayBytes> soundDelay;
    ByteRun<kSystemDataSize> systemData;
    ByteRun<kSystemSpkTypeSize> spkType;
    if (!takeOptionalBytes(system, kKeyPasswordData, passwordData)
        || !takeOptionalBytes(system, kKeyPcSourceSet, pcSourceSet)
        || !takeOptionalBytes(system, kKeySoundDelay, soundDelay)
        || !takeOptionalBytes(system, kKeySystemData, systemData)
        || !takeOptionalBytes(system, kKeySystemSpkType, spkType))
        return 0;

    // Codes that index tables later are limited to them on the way in.
    for (int i = 0; i < kFileSpeakerTypes; ++i)
        spkType.bytes[i] = static_cast<std::uint8_t>(CheckedSpeakerCode(spkType.bytes[i]));
    CheckPcSourceSet(pcSourceSet.bytes.data());
    // 6 is kept and 7 becomes 0. The element still counts as taken, so an out-of-range number
    // selects preset 0 and does not leave the current one in place.
    if (passwordData.bytes[0] > kCurrentPresetMax)
        passwordData.bytes[0] = 0;
    // Shifted by one because element 0 goes to g_currentPreset: element 1 of the file lands in
    // entry 0 of the tail.
    for (int i = 1; i < kJsonPasswordDataSize; ++i)
        if (passwordData.taken[i])
            next.m_passwordDataTail[i - 1] = passwordData.bytes[i];

    // Commit.
    {
        // One lock spans the whole commit, so no other holder of g_sendLock, ToJson included, sees
        // a mix of old and new blocks. Nothing in the block returns early.
        std::lock_guard lock(g_sendLock);
        for (int k = 0; k < kMusicInputs; ++k)
            applyRun(musicRuns[k], g_deviceImage.music(k));
        for (int j = 0; j < kOutputs; ++j)
            applyRun(outputRuns[j], g_deviceImage.output(j));
        if (passwordData.taken[0])
            g_currentPreset = passwordData.bytes[0];
        // A short array from the file is merged with live bytes, giving a combination that was not
        // checked before. The merge is therefore done in a local copy and checked again before it
        // reaches the global.
        std::uint8_t source[kPcSourceSetSize];
        std::copy_n(g_pcSourceSet, kPcSourceSetSize, source);
        applyRun(pcSourceSet, source);
        CheckPcSourceSet(source);
        std::copy_n(source, kPcSourceSetSize, g_pcSourceSet);
        applyRun(soundDelay, g_soundDelayField);
        applyRun(systemData, g_systemData);
        applyRun(spkType, g_systemSpkType);

        // Must follow the output blocks, since the marker arrives within output 0. When the file's
        // array did not hold that byte, the live marker decides.
        const bool locked = IsImageLocked(g_deviceImage);
        g_presetLocked = locked ? 1 : 0;
        if (locked) {
            // Undo the scramble on exactly the bytes the record brought, the
            // marker excepted.
            const std::uint8_t mask = dsplink::outputScrambleMask();
            // Bytes the file did not bring are the live image's own and already in clear, so
            // masking them would garble them. XOR undoes itself: with a mask of 15, a clear 48 is
            // stored as 63, and 63 turns back into 48.
            for (int j = 0; j < kOutputs; ++j)
                for (int b = 0; b < kOutputBlockSize; ++b)
                    if (outputRuns[j].taken[b] && !(j == 0 && b == kLockMarkerInBlock))
                        g_deviceImage.output(j)[b] ^= mask;
        }
    }
    *this = std::move(next);
    return 1;
}
