// The JSON preset record: layout, round trips and hostile documents.

#include "DocumentFixture.h"

#include "app/Json_Data.h"
#include "link/OutputScramble.h"

#include <cjson/cJSON.h>

#include <cstring>
#include <memory>
#include <string>

using namespace doctest;

namespace {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// The pointer owns the whole tree, so items looked up in it are borrowed and end with it.
// Unreadable text gives an empty pointer.
Json parse(const std::string& text)
{
    return Json(cJSON_Parse(text.c_str()), cJSON_Delete);
}

// The tables get different formulas, so a block restored to the wrong place shows as a mismatch.
// The values must be ones FromJson keeps unchanged, because the round trips compare them.
void fillPatterns()
{
    for (int k = 0; k < kMusicInputs; ++k)
        for (int b = 0; b < kMusicBlockSize; ++b)
            g_deviceImage.music(k)[b] = static_cast<std::uint8_t>(k * 31 + b);
    // Output 3, byte 10 gives 3 * 17 + 10 * 3 = 81, the value the locked test looks for. The loop
    // also overwrites the lock marker in output 0, which ToJson sets again.
    for (int j = 0; j < kOutputs; ++j)
        for (int b = 0; b < kOutputBlockSize; ++b)
            g_deviceImage.output(j)[b] = static_cast<std::uint8_t>(j * 17 + b * 3);
    for (int i = 0; i < kPcSourceSetSize; ++i)
        g_pcSourceSet[i] = static_cast<std::uint8_t>(i < 2 ? 4 - i : 0x30 + i);
    for (int i = 0; i < kSystemDataSize; ++i)
        g_systemData[i] = static_cast<std::uint8_t>(0x60 + i);
    // Reading turns speaker codes above 24 into 0, so the pattern has to stay low: sixteen entries
    // run from 5 to 20.
    for (int i = 0; i < kSystemSpkTypeSize; ++i)
        g_systemSpkType[i] = static_cast<std::uint8_t>(i + 5);
    for (int i = 0; i < kJsonSoundDelayBytes; ++i)
        g_soundDelayField[i] = static_cast<std::uint8_t>(200 - i);
    g_currentPreset = 3;
}

// Every byte a record carries, for comparing a state before and after.
std::vector<std::uint8_t> recordedState()
{
    std::vector<std::uint8_t> v;
    for (int k = 0; k < kMusicInputs; ++k)
        v.insert(v.end(), g_deviceImage.music(k), g_deviceImage.music(k) + kJsonMusicBytesWritten);
    for (int j = 0; j < kOutputs; ++j)
        v.insert(v.end(), g_deviceImage.output(j), g_deviceImage.output(j) + kOutputBlockSize);
    v.insert(v.end(), g_pcSourceSet, g_pcSourceSet + kPcSourceSetSize);
    v.insert(v.end(), g_systemData, g_systemData + kSystemDataSize);
    v.insert(v.end(), g_systemSpkType, g_systemSpkType + kSystemSpkTypeSize);
    v.insert(v.end(), g_soundDelayField, g_soundDelayField + kJsonSoundDelayBytes);
    v.push_back(g_currentPreset);
    return v;
}

// Zeroes the same ranges that recordedState() collects, so whatever a load fails to bring back
// stays 0. Keep the two in step: a range missing here would keep its old value and pass the
// comparison without being restored. The lock flag is left alone, so tests set it themselves.
void clobber()
{
    for (int k = 0; k < kMusicInputs; ++k)
        std::memset(g_deviceImage.music(k), 0, kJsonMusicBytesWritten);
    std::memset(g_deviceImage.output(0), 0, kOutputBlockSize * kOutputs);
    std::memset(g_pcSourceSet, 0, kPcSourceSetSize);
    std::memset(g_systemData, 0, kSystemDataSize);
    std::memset(g_systemSpkType, 0, kSystemSpkTypeSize);
    std::memset(g_soundDelayField, 0, kJsonSoundDelayBytes);
    g_currentPreset = 0;
}

} // namespace

TEST_F(DocumentTest, JsonRecordLayout)
{
    fillPatterns();
    CJson_Data record;
    const Json root = parse(record.ToJson());
    ASSERT_TRUE(root);
    // Lookups by key ignore order, so the test follows the child and next links to check the
    // sequence. The null check after the loop rules out a further member.
    const char* order[] = { "kvx", "client", "data_info", "data", "fileType" };
    const cJSON* member = root->child;
    for (const char* key : order) {
        ASSERT_NE(member, nullptr);
        EXPECT_STREQ(member->string, key);
        member = member->next;
    }
    EXPECT_EQ(member, nullptr);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(root.get(), "kvx")), kJsonCompanyFields);
    const cJSON* info = cJSON_GetObjectItem(root.get(), "data_info");
    EXPECT_EQ(cJSON_GetArraySize(info), kJsonDataInfoFields);
    EXPECT_STREQ(info->child->string, "data_android_version");
    EXPECT_TRUE(cJSON_IsFalse(cJSON_GetObjectItem(info, "data_encryption_bool")));
    EXPECT_EQ(cJSON_GetObjectItem(info, "data_head_data")->valueint, 94);
    EXPECT_STREQ(cJSON_GetObjectItem(root.get(), "fileType")->valuestring, "single");

    const cJSON* data = cJSON_GetObjectItem(root.get(), "data");
    const cJSON* music = cJSON_GetObjectItem(cJSON_GetObjectItem(data, "music"), "music");
    ASSERT_EQ(cJSON_GetArraySize(music), kMusicInputs);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetArrayItem(music, 0)), kJsonMusicBytesWritten);
    EXPECT_EQ(cJSON_GetArrayItem(cJSON_GetArrayItem(music, 2), 5)->valueint, 2 * 31 + 5);
    const cJSON* output = cJSON_GetObjectItem(cJSON_GetObjectItem(data, "output"), "output");
    ASSERT_EQ(cJSON_GetArraySize(output), kOutputs);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetArrayItem(output, 11)), kOutputBlockSize);
    const cJSON* system = cJSON_GetObjectItem(data, "system");
    const char* systemKeys[] = { "cur_password_data", "eff_group_name", "out_led", "pc_source_set", "sound_delay_field",
        "system_data", "system_group_name", "system_spk_type" };
    // Element counts, matched to systemKeys by position; a change to one list needs the same
    // change in the other.
    const int systemSizes[] = { 8, 16, 16, 8, 50, 8, 16, 16 };
    const cJSON* item = system->child;
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->string, systemKeys[i]);
        EXPECT_EQ(cJSON_GetArraySize(item), systemSizes[i]) << systemKeys[i];
        item = item->next;
    }
    // The current preset number travels as the first element here; fillPatterns() set it to 3.
    EXPECT_EQ(cJSON_GetArrayItem(cJSON_GetObjectItem(system, "cur_password_data"), 0)->valueint, 3);
}

TEST_F(DocumentTest, JsonRoundTripUnlockedRestoresEverythingItCarries)
{
    fillPatterns();
    g_presetLocked = 1; // stale: the record's marker decides
    CJson_Data record;
    record.m_client[4] = "Client Co.";
    record.m_passwordDataTail[2] = 9;
    // The flag changes after the record is built, and the unlocked marker is expected below, so
    // ToJson has to read the flag when called, not at construction.
    g_presetLocked = 0;
    const std::string text = record.ToJson();
    // Taken after ToJson, because that call writes the lock marker into the live image. An earlier
    // copy could differ from the restored state in that byte.
    const std::vector<std::uint8_t> state = recordedState();
    EXPECT_EQ(g_deviceImage.bytes[kLockRecordOffset], kLockMarkerUnlocked);

    clobber();
    // Set against the record, so FromJson has to clear it. Loading into a second object proves
    // that the texts came through the JSON.
    g_presetLocked = 1;
    CJson_Data back;
    ASSERT_EQ(back.FromJson(text), 1);
    EXPECT_EQ(recordedState(), state);
    EXPECT_EQ(g_presetLocked, 0);
    // The texts are the record's own copies, not pointers into a freed tree.
    EXPECT_EQ(back.m_client[4], "Client Co.");
    EXPECT_EQ(back.m_passwordDataTail[2], 9);
    EXPECT_EQ(back.FindField("data_group_name")->text, "Share");
}

TEST_F(DocumentTest, JsonLockedRecordScramblesOutputsOnlyInTheRecord)
{
    fillPatterns();
    g_presetLocked = 1;
    CJson_Data record;
    const std::string text = record.ToJson();
    const std::vector<std::uint8_t> state = recordedState();
    // The scramble is an XOR with one mask byte, so applying it twice restores the value. The
    // record must hold 81 ^ mask while the live image keeps 81.
    const std::uint8_t mask = dsplink::outputScrambleMask();

    // Live image still in clear, with the locked marker.
    EXPECT_EQ(g_deviceImage.bytes[kLockRecordOffset], kLockMarkerLocked);
    EXPECT_EQ(g_deviceImage.output(3)[10], static_cast<std::uint8_t>(3 * 17 + 30));
    const Json root = parse(text);
    const cJSON* info = cJSON_GetObjectItem(root.get(), "data_info");
    EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItem(info, "data_encryption_bool")));
    const cJSON* outputs
        = cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(root.get(), "data"), "output"), "output");
    EXPECT_EQ(cJSON_GetArrayItem(cJSON_GetArrayItem(outputs, 3), 10)->valueint, (3 * 17 + 30) ^ mask);
    // The marker is left out of the XOR: a reader needs it in clear to decide whether the other
    // output bytes must be unscrambled.
    EXPECT_EQ(cJSON_GetArrayItem(cJSON_GetArrayItem(outputs, 0), kLockMarkerInBlock)->valueint, kLockMarkerLocked);

    clobber();
    g_presetLocked = 0;
    CJson_Data back;
    ASSERT_EQ(back.FromJson(text), 1);
    EXPECT_EQ(g_presetLocked, 1);
    EXPECT_EQ(recordedState(), state);
}

TEST_F(DocumentTest, JsonKeysMatchWithoutCase)
{
    // Besides its mixed case, this is a sparse record: one music block of three numbers, no output
    // blocks and one system list. It is still accepted, whereas the hostile test shows that a
    // missing client or system object refuses the record.
    const std::string text = R"({"KVX":{"Company_Name":"Maker"},"Client":{},"DATA_INFO":{"data_group_num":4},
        "Data":{"MUSIC":{"Music":[[1,2,3]]},"Output":{"OUTPUT":[]},"System":{"PC_SOURCE_SET":[2,1]}},
        "FILETYPE":"single"})";
    CJson_Data record;
    ASSERT_EQ(record.FromJson(text), 1);
    EXPECT_EQ(record.m_maker[4], "Maker");
    EXPECT_EQ(record.FindField("data_group_num")->number, 4);
    EXPECT_EQ(g_deviceImage.music(0)[2], 3);
    EXPECT_EQ(g_pcSourceSet[0], 2);
    EXPECT_EQ(g_pcSourceSet[1], 1);
}

TEST_F(DocumentTest, HostileJsonIsRefusedWholeOrReadWithinBounds)
{
    fillPatterns();
    CJson_Data good;
    const std::string valid = good.ToJson();

    struct Case {
        const char* name;
        std::string text;
    };
    // Parses the valid text afresh for every change, so no defect carries over from one case to
    // the next. The printed buffer belongs to the caller and is copied before cJSON_free releases
    // it.
    auto edit = [&valid](auto change) {
        Json root = parse(valid);
        change(root.get());
        char* p = cJSON_PrintUnformatted(root.get());
        std::string s = p;
        cJSON_free(p);
        return s;
    };
    auto dataOf = [](cJSON* root) { return cJSON_GetObjectItem(root, "data"); };
    const Case refused[] = {
        { "no client", edit([](cJSON* r) { cJSON_DeleteItemFromObject(r, "client"); }) },
        { "no system", edit([&](cJSON* r) { cJSON_DeleteItemFromObject(dataOf(r), "system"); }) },
        { "output not an array", edit([&](cJSON* r) {
             cJSON_ReplaceItemInObject(cJSON_GetObjectItem(dataOf(r), "output"), "output", cJSON_CreateString("x"));
         }) },
        { "string among output bytes", edit([&](cJSON* r) {
             // The wrong item sits in the sixth block, after many good values, so a reader that
             // stored numbers as it went would already have changed the live image. A string is
             // refused even when it spells a number.
             cJSON* block
                 = cJSON_GetArrayItem(cJSON_GetObjectItem(cJSON_GetObjectItem(dataOf(r), "output"), "output"), 5);
             cJSON_ReplaceItemInArray(block, 7, cJSON_CreateString("7"));
         }) },
        { "music block an object", edit([&](cJSON* r) {
             cJSON_ReplaceItemInArray(
                 cJSON_GetObjectItem(cJSON_GetObjectItem(dataOf(r), "music"), "music"), 1, cJSON_CreateObject());
         }) },
        { "number as company text", edit([](cJSON* r) {
             cJSON_ReplaceItemInObject(cJSON_GetObjectItem(r, "kvx"), "company_name", cJSON_CreateNumber(1));
         }) },
        { "system_data an object", edit([&](cJSON* r) {
             cJSON_ReplaceItemInObject(cJSON_GetObjectItem(dataOf(r), "system"), "system_data", cJSON_CreateObject());
         }) },
        { "not json", "{\"kvx\": [" },
        { "an array", "[1,2,3]" },
    };
    for (const Case& c : refused) {
        // With the live tables at zero, patterns from a partly loaded text would show at once. A
        // refusal must leave the record's own fields alone too, hence the m_maker check.
        clobber();
        const std::vector<std::uint8_t> before = recordedState();
        CJson_Data record;
        record.m_maker[0] = "kept";
        EXPECT_EQ(record.FromJson(c.text), 0) << c.name;
        EXPECT_EQ(recordedState(), before) << c.name;
        EXPECT_EQ(record.m_maker[0], "kept") << c.name;
    }

    // Arrays longer than their blocks, and more blocks than there are: read up to
    // the bounds, nothing written past them.
    const std::string longArrays = edit([&](cJSON* r) {
        cJSON* data = dataOf(r);
        std::vector<int> many(5000, 7);
        cJSON* outputs = cJSON_CreateArray();
        for (int j = 0; j < 40; ++j)
            cJSON_AddItemToArray(outputs, cJSON_CreateIntArray(many.data(), static_cast<int>(many.size())));
        cJSON_ReplaceItemInObject(cJSON_GetObjectItem(data, "output"), "output", outputs);
        cJSON* musics = cJSON_CreateArray();
        for (int k = 0; k < 40; ++k)
            cJSON_AddItemToArray(musics, cJSON_CreateIntArray(many.data(), static_cast<int>(many.size())));
        cJSON_ReplaceItemInObject(cJSON_GetObjectItem(data, "music"), "music", musics);
        cJSON* system = cJSON_GetObjectItem(data, "system");
        for (const char* key :
            { "cur_password_data", "pc_source_set", "sound_delay_field", "system_data", "system_spk_type" })
            cJSON_ReplaceItemInObject(system, key, cJSON_CreateIntArray(many.data(), static_cast<int>(many.size())));
    });
    clobber();
    // Two sentinels, the byte just past the sound delay bytes a record fills and the first byte of
    // the device image, catch writes outside the target ranges.
    const std::uint8_t afterSoundDelay = g_soundDelayField[kJsonSoundDelayBytes];
    const std::uint8_t name0 = g_deviceImage.bytes[0];
    CJson_Data record;
    ASSERT_EQ(record.FromJson(longArrays), 1);
    EXPECT_EQ(g_deviceImage.music(3)[kMusicBlockSize - 1], 7);
    // The marker byte is 7 as well and counts as locked, so FromJson runs the XOR over the outputs
    // and a stored 7 arrives as 7 ^ mask.
    EXPECT_EQ(g_deviceImage.output(11)[kOutputBlockSize - 1], 7 ^ dsplink::outputScrambleMask());
    EXPECT_EQ(g_soundDelayField[kJsonSoundDelayBytes], afterSoundDelay);
    EXPECT_EQ(g_deviceImage.bytes[0], name0);
    EXPECT_EQ(g_systemSpkType[0], 7);
    EXPECT_EQ(g_systemSpkType[15], 7);
    EXPECT_EQ(g_currentPreset, 0); // 7 is no preset number
    EXPECT_EQ(g_presetLocked, 1); // marker 7

    // Wrong types in bytes that stay bytes: numbers out of range give their low
    // byte; hostile speaker codes are limited.
    const std::string odd = edit([&](cJSON* r) {
        cJSON* system = cJSON_GetObjectItem(dataOf(r), "system");
        // The low byte is taken before the limit applies: 276 becomes 20 and is kept, -1 becomes
        // 255 and ends as 0, 25 ends as 0, and 24 is the highest code that stays. With the limit
        // first, 276 would be lost.
        const int spk[] = { 276, -1, 25, 24 };
        cJSON_ReplaceItemInObject(system, "system_spk_type", cJSON_CreateIntArray(spk, 4));
    });
    ASSERT_EQ(record.FromJson(odd), 1);
    EXPECT_EQ(g_systemSpkType[0], 276 & 0xFF);
    EXPECT_EQ(g_systemSpkType[1], 0);
    EXPECT_EQ(g_systemSpkType[2], 0);
    EXPECT_EQ(g_systemSpkType[3], 24);
}

TEST_F(DocumentTest, JsonFilesWriteAndReadBack)
{
    fillPatterns();
    CJson_Data record;
    ASSERT_EQ(record.WriteFile(path("r.json")), 1);
    const std::vector<std::uint8_t> state = recordedState();
    clobber();
    ASSERT_EQ(record.ReadFile(path("r.json")), 1);
    EXPECT_EQ(recordedState(), state);

    EXPECT_EQ(record.ReadFile(path("none.json")), 0);
    writeFile(path("bad.json"), { '{', '"' });
    EXPECT_EQ(record.ReadFile(path("bad.json")), 0);
    // The missing file and the text cut off after its first quote account for both notices; the
    // successful write and read gave none. The count is checked before the failing write below, so
    // that call cannot affect it.
    ASSERT_EQ(m_notices.size(), 2U);
    EXPECT_EQ(m_notices[0].text, "Read MusicFile  Error");
    EXPECT_EQ(m_notices[0].code, 0);
    EXPECT_EQ(record.WriteFile(path("no/such/r.json")), 0);
}
