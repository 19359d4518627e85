// The application's small settings kept across launches: named texts and
// numbers in one file of the documents folder ("UserDefaults.json"), read on
// first use and written whole by Synchronize, so that a failed write leaves
// the file as it was. Safe to use from several threads.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace qf {

class UserDefaults {
public:
    static constexpr const char* kFileName = "UserDefaults.json";

    // The process's defaults, in the platform's documents folder.
    static UserDefaults& StandardUserDefaults();
    // Forgets what was read, so that the next use reads the file again (a
    // new documents folder, a test's restart).
    static void ResetStandardUserDefaults();

    // Defaults kept in `path`.
    explicit UserDefaults(std::string path) : m_Path(std::move(path)) {}

    // Nothing when the key is absent or holds the other kind.
    std::optional<std::string> StringForKey(const std::string& key);
    std::optional<double> DoubleForKey(const std::string& key);
    bool HasKey(const std::string& key);

    void SetString(const std::string& key, const std::string& value);
    void SetDouble(const std::string& key, double value);
    void RemoveObjectForKey(const std::string& key);

    // Writes every value to the file; false, the old file whole, when it
    // cannot be written.
    bool Synchronize();

    const std::string& GetPath() const { return m_Path; }

private:
    using Entry = std::variant<std::string, double>;
    // A file that does not read, or is not an object of texts and numbers,
    // counts as empty; entries of other kinds are skipped.
    void LoadLocked();

    std::mutex m_Lock;
    std::string m_Path;
    bool m_Loaded = false;
    std::map<std::string, Entry> m_Values;
};

} // namespace qf
