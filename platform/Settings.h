#pragma once
// The program's settings: what the device program kept in the registry, under the
// same key and value names (PC_File, DspMcu, Line_Set, USB, ...), in one INI file
// in the XDG config folder:  $XDG_CONFIG_HOME/dsp-tuner/settings.ini
// (~/.config when XDG_CONFIG_HOME is unset). Running instances share the file.
// Every call opens, reads or writes and syncs, so it is safe from any thread.

#include <optional>
#include <string>
#include <vector>

namespace plat {

class Settings {
public:
    // The file every instance of the program uses.
    static std::string defaultPath();
    // A store on the default path.
    Settings();
    // A store on another file (tests).
    explicit Settings(std::string path);

    const std::string& path() const { return m_path; }

    bool keyExists(const std::string& key) const;
    // Creates the key (empty) when it does not exist.
    void createKey(const std::string& key);
    // Removes the key with all its values.
    void removeKey(const std::string& key);
    std::vector<std::string> valueNames(const std::string& key) const;

    std::optional<std::string> readString(const std::string& key, const std::string& name) const;
    std::optional<long long> readInt(const std::string& key, const std::string& name) const;
    std::string readString(const std::string& key, const std::string& name, const std::string& fallback) const;
    long long readInt(const std::string& key, const std::string& name, long long fallback) const;

    // Writing a value creates its key. Returns false when the file cannot be written.
    bool writeString(const std::string& key, const std::string& name, const std::string& value);
    bool writeInt(const std::string& key, const std::string& name, long long value);
    bool removeValue(const std::string& key, const std::string& name);

private:
    std::string m_path;
};

} // namespace plat
