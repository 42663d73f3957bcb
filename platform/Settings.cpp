/*
 * Stores named values under keys in an INI file, each key being a group of that file. Every
 * operation opens its own QSettings on the path while holding one process-wide mutex, so no state
 * but the path lives in the object. Changes are synced to the file before the call returns.
 * Integers are kept as text, and readInt and writeInt go through the string methods.
 */
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstdlib>
#include <mutex>

namespace plat {

namespace {

// An INI group that holds no value is not written out, so every key carries
// this marker value; it is never listed among the key's values.
const QString kKeyMarker = QStringLiteral("__key__");

// One mutex serves all Settings objects, whatever their paths. It is not recursive, so a method
// that holds it must not call another that locks it; readInt and writeInt therefore leave the
// locking to the string methods.
std::mutex& fileMutex()
{
    static std::mutex m;
    return m;
}

QString group(const std::string& key) { return QString::fromStdString(key); }
QString valueName(const std::string& key, const std::string& name)
{
    return group(key) + QLatin1Char('/') + QString::fromStdString(name);
}

} // namespace

std::string Settings::defaultPath()
{
    std::string base;
    // An empty variable counts as unset. With only HOME=/home/user the result is
    // /home/user/.config/dsp-tuner/settings.ini.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = ".";
    return base + "/dsp-tuner/settings.ini";
}

Settings::Settings() : m_path(defaultPath()) {}

Settings::Settings(std::string path) : m_path(std::move(path)) {}

bool Settings::keyExists(const std::string& key) const
{
    std::lock_guard lock(fileMutex());
    QSettings s(QString::fromStdString(m_path), QSettings::IniFormat);
    // A key without values is found too, since createKey has put the marker in its group.
    return s.childGroups().contains(group(key));
}

void Settings::createKey(const std::string& key)
{
    std::lock_guard lock(fileMutex());
    QDir().mkpath(QFileInfo(QString::fromStdString(m_path)).absolutePath());
    QSettings s(QString::fromStdString(m_path), QSettings::IniFormat);
    if (s.contains(group(key) + QLatin1Char('/') + kKeyMarker))
        return;
    s.setValue(group(key) + QLatin1Char('/') + kKeyMarker, 1);
    s.sync();
}

void Settings::removeKey(const std::string& key)
{
    std::lock_guard lock(fileMutex());
    QSettings s(QString::fromStdString(m_path), QSettings::IniFormat);
    // Removes the group with its values and marker. QSettings takes an empty name to mean
    // everything, so an empty key would clear the file.
    s.remove(group(key));
    s.sync();
}

std::vector<std::string> Settings::valueNames(const std::string& key) const
{
    std::lock_guard lock(fileMutex());
    QSettings s(QString::fromStdString(m_path), QSettings::IniFormat);
    s.beginGroup(group(key));
    std::vector<std::string> names;
    for (const QString& k : s.childKeys())
        if (k != kKeyMarker)
            names.push_back(k.toStdString());
    return names;
}

std::optional<std::string> Settings::readString(const std::string& key, const std::string& name) const
{
    std::lock_guard lock(fileMutex());
    QSettings s(QString::fromStdString(m_path), QSettings::IniFormat);
    const QVariant v = s.value(valueName(key, name));
    if (!v.isValid())
        return std::nullopt;
    return v.toString().toStdString();
}

std::optional<long long> Settings::readInt(const std::string& key, const std::string& name) const
{
    const auto text = readString(key, name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Base 0 lets the prefix choose: "0x10" reads as 16, "010" as 8 and "12" as 12. Text that is
    // not wholly a number counts as no value.
    const long long v = QString::fromStdString(*text).trimmed().toLongLong(&ok, 0);
    if (!ok)
        return std::nullopt;
    return v;
}

std::string Settings::readString(const std::string& key, const std::string& name, const std::string& fallback) const
{
    // The fallback replaces a missing value only; a stored empty text is returned as it is.
    return readString(key, name).value_or(fallback);
}

long long Settings::readInt(const std::string& key, const std::string& name, long long fallback) const
{
    // Here the fallback also covers text that does not parse as an integer.
    return readInt(key, name).value_or(fallback);
}

bool Settings::writeString(const std::string& key, const std::string& name, const std::string& value)
{
    std::lock_guard lock(fileMutex());
    QDir().mkpath(QFileInfo(QString::fromStdString(m_path)).absolutePath());
    QSettings s(QString::fromStdString(m_path), QSettings::IniFormat);
    const QString text = QString::fromStdString(value);
    // A value already stored as it is: the file stays untouched (each write syncs
    // the disk twice, and the first showing rewrites what it has just read).
    if (s.contains(group(key) + QLatin1Char('/') + kKeyMarker) && s.contains(valueName(key, name)) &&
        s.value(valueName(key, name)).toString() == text)
        return s.status() == QSettings::NoError;
    // The marker goes in with the value, so writing to a new key also creates it without
    // createKey.
    s.setValue(group(key) + QLatin1Char('/') + kKeyMarker, 1);
    s.setValue(valueName(key, name), text);
    // setValue only changes the copy in memory; the file is written here, so the status must be
    // read afterwards.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool Settings::writeInt(const std::string& key, const std::string& name, long long value)
{
    return writeString(key, name, std::to_string(value));
}

bool Settings::removeValue(const std::string& key, const std::string& name)
{
    std::lock_guard lock(fileMutex());
    QSettings s(QString::fromStdString(m_path), QSettings::IniFormat);
    // The marker stays, so a key that loses its last value still exists. Removing a value that is
    // not there is no error.
    s.remove(valueName(key, name));
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace plat
