// The defaults file: one JSON object of texts and numbers.
#include "qf/UserDefaults.h"

#include "qf/IFileSystem.h"
#include "qf/IInputStream.h"
#include "qf/IOutputStream.h"
#include "qf/Platform.h"
#include "qf/ReplaceFile.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace qf {

namespace {

// Defaults are small; a larger file is not ours.
constexpr size_t kMaxDefaultsBytes = 1 << 20;

// Guards only the pointer below, while it is created, reset or dereferenced. The values inside
// each object have their own m_Lock.
std::mutex s_StandardLock;
std::unique_ptr<UserDefaults> s_Standard;

} // namespace

UserDefaults& UserDefaults::StandardUserDefaults()
{
    // Held across the check and the creation, so that two first callers cannot each build an
    // object.
    std::lock_guard<std::mutex> hold(s_StandardLock);
    if (!s_Standard) {
        const std::string folder = Platform::GetDocumentPathStatic().c_str();
        s_Standard = std::make_unique<UserDefaults>(folder + "/" + kFileName);
    }
    return *s_Standard;
}

void UserDefaults::ResetStandardUserDefaults()
{
    std::lock_guard<std::mutex> hold(s_StandardLock);
    // Destroys the object, and with it any values not yet written by Synchronize. A reference
    // obtained earlier must not be used afterwards; callers fetch a new one.
    s_Standard.reset();
}

// The caller already holds m_Lock. std::mutex is not recursive, so locking it again here would
// deadlock.
void UserDefaults::LoadLocked()
{
    if (m_Loaded)
        return;
    // Set before reading, so each early return below also counts as loaded: the file is tried
    // once, not on every lookup.
    m_Loaded = true;
    m_Values.clear();
    std::unique_ptr<IInputStream> input = Platform::GetFileSystem()->OpenInputStream(CString(m_Path.c_str()));
    if (!input)
        return;
    std::string text;
    char buffer[4096];
    int read;
    while ((read = input->Read(buffer, int(sizeof buffer))) > 0) {
        text.append(buffer, size_t(read));
        // Tested after the append, so the text exceeds the limit by at most one buffer. A file of
        // exactly 1048576 bytes is still parsed; one byte more leaves the values empty.
        if (text.size() > kMaxDefaultsBytes)
            return;
    }
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return;
    // When a name occurs twice, the later text or number overwrites the earlier one. Whole numbers
    // are stored as double too, so 3 comes back as 3.0.
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member) {
        const std::string key(member->name.GetString(), member->name.GetStringLength());
        if (member->value.IsString())
            m_Values[key] = std::string(member->value.GetString(), member->value.GetStringLength());
        else if (member->value.IsNumber())
            m_Values[key] = member->value.GetDouble();
    }
}

std::optional<std::string> UserDefaults::StringForKey(const std::string& key)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    LoadLocked();
    const auto found = m_Values.find(key);
    // The kind is checked first because std::get throws on the other alternative.
    if (found == m_Values.end() || !std::holds_alternative<std::string>(found->second))
        return std::nullopt;
    return std::get<std::string>(found->second);
}

std::optional<double> UserDefaults::DoubleForKey(const std::string& key)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    LoadLocked();
    const auto found = m_Values.find(key);
    if (found == m_Values.end() || !std::holds_alternative<double>(found->second))
        return std::nullopt;
    return std::get<double>(found->second);
}

bool UserDefaults::HasKey(const std::string& key)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    LoadLocked();
    return m_Values.count(key) != 0;
}

void UserDefaults::SetString(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // Loading must come before the change: a later first load would clear the map and lose the new
    // value.
    LoadLocked();
    m_Values[key] = value;
}

void UserDefaults::SetDouble(const std::string& key, double value)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    LoadLocked();
    m_Values[key] = value;
}

void UserDefaults::RemoveObjectForKey(const std::string& key)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // Without the load, a key still in the file would return with the next read.
    LoadLocked();
    m_Values.erase(key);
}

bool UserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // On an object not used before, this keeps the file's entries from being replaced by an empty
    // object.
    LoadLocked();
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    for (const auto& [key, value] : m_Values) {
        writer.Key(key.c_str(), rapidjson::SizeType(key.size()));
        if (const std::string* string = std::get_if<std::string>(&value))
            writer.String(string->c_str(), rapidjson::SizeType(string->size()));
        else
            writer.Double(std::get<double>(value));
    }
    writer.EndObject();
    std::error_code ignored;
    // The error code form does not throw. Its result is dropped, and success is judged by
    // ReplaceFile alone.
    std::filesystem::create_directories(std::filesystem::path(m_Path).parent_path(), ignored);
    const char* bytes = text.GetString();
    const int length = int(text.GetSize());
    // A short write counts as a failure. The lock is still held here, so two calls on one object
    // cannot overlap.
    return ReplaceFile(*Platform::GetFileSystem(), CString(m_Path.c_str()),
                       [&](IOutputStream& output) { return output.Write(bytes, length) == length; });
}

} // namespace qf
