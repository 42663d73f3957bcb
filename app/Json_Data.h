#pragma once
// The JSON preset record: the live preset with a description of it (the maker's
// and the client's company, car, sound effect, versions, user). Written and read
// with cJSON.
//
// Reading checks the whole document into temporaries before anything changes: a
// missing required object, an element of the wrong type or a file that does not
// parse leaves the record and the images as they were. Arrays longer than what
// they fill are read only as far as their block reaches. The record keeps its own
// copies of the texts.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kJsonCompanyFields = 9;
constexpr int kJsonDataInfoFields = 19;
constexpr int kJsonGroupArraySize = 16;
// The record carries the first 112 bytes of each music block (the layout other
// readers of the format expect); a reader takes up to the whole block.
constexpr int kJsonMusicBytesWritten = 112;
constexpr int kJsonSoundDelayBytes = 50;
constexpr int kJsonPasswordDataSize = 8; // g_currentPreset and seven bytes after it

class CJson_Data {
public:
    enum class FieldType { Text, Number, Bool };
    struct Field {
        const char* key;
        FieldType type;
        std::string text;
        int number = 0;
    };

    CJson_Data();

    // 1 when the file was written (through a temporary file, as the preset files);
    // 0 when it could not be.
    int WriteFile(const std::string& path);
    // 1 on success; 0 (with the read-error notice for an unreadable or unparsable
    // file) otherwise.
    int ReadFile(const std::string& path);

    // The formatted document of the live preset. While g_presetLocked is set the
    // output arrays are scrambled and output 0's lock marker becomes 0x21 (in the
    // live image too); otherwise the marker becomes 0x20.
    std::string ToJson();
    // Fills the record and the live image from a document; 1 on success.
    int FromJson(std::string_view text);

    std::array<std::string, kJsonCompanyFields> m_maker;
    std::array<std::string, kJsonCompanyFields> m_client;
    std::array<Field, kJsonDataInfoFields> m_dataInfo;
    std::array<int, kJsonGroupArraySize> m_effGroupName {};
    std::array<int, kJsonGroupArraySize> m_outLed {};
    std::array<int, kJsonGroupArraySize> m_systemGroupName {};
    // The seven bytes that follow g_currentPreset in "cur_password_data".
    std::array<std::uint8_t, kJsonPasswordDataSize - 1> m_passwordDataTail {};
    std::string m_fileType;

    const Field* FindField(std::string_view key) const;

private:
    void setDefaults();
};

extern const std::array<const char*, kJsonCompanyFields> kJsonCompanyKeys;
constexpr const char* kTextReadMusicFileErrorCn = "读音乐文件错误!";
constexpr const char* kTextReadMusicFileErrorEn = "Read MusicFile  Error";
