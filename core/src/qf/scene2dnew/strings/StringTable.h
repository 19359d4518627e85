// The localised texts of one or more string databases, looked up by their
// identifiers. The texts stay in the databases' own string storage, so the
// table keeps every database it was given loaded for as long as it lives.
#pragma once

#include "qf/String.h"
#include "qf/vnstl.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace qf {

namespace serialization {
class Database;
}

class StringTable {
public:
    StringTable() = default;
    // An empty table with the database at `path` added.
    explicit StringTable(const CString& path);
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // Opens the database at `path` (through the file system's mounts), adds
    // its pairs and keeps it, also when it did not load.
    void AddDatabase(const CString& path);
    // Adds the pairs of an open database, which must outlive the table. A
    // later pair replaces the text of an identifier already present.
    void AddDatabase(serialization::Database& database);

    // True, with the text decoded into `out`, when `id` is present; false
    // with `out` untouched otherwise. A pair without a text is present and empty.
    bool GetStringIfExists(const char* id, String& out) const;

    size_t GetStringCount() const { return m_Strings.size(); }

private:
    // Keys are hashed over their bytes and compared by their characters, so
    // equal identifiers from different databases meet in one entry.
    struct KeyHash {
        size_t operator()(const char* key) const;
    };
    struct KeyEqual {
        bool operator()(const char* left, const char* right) const;
    };

    std::unordered_map<const char*, const char*, KeyHash, KeyEqual> m_Strings;
    vnstl::vector<std::shared_ptr<serialization::Database>> m_Databases;
};

} // namespace qf
