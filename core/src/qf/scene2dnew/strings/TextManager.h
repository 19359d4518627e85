// The string tables of the interface, each under the path it was loaded
// from, answering look-ups from all of them. Reloading reads every path
// again, so that after the language's folders are mounted every look-up
// answers in the new language.
#pragma once

#include "qf/String.h"

#include <map>
#include <memory>

namespace qf {

class StringTable;
class Symbol;

class TextManager {
public:
    TextManager() = default;
    // The game keeps a copy of its own; the copy shares the tables.
    TextManager(const TextManager&) = default;
    TextManager& operator=(const TextManager&) = default;

    // The process's manager, made on first use and released at shutdown
    // (null afterwards).
    static TextManager* GetInstance();

    // Loads the table at `path` and stores it under the path, replacing the
    // table stored there; holders of the old table keep it alive.
    void LoadStringTable(const CString& path);
    // Loads every stored path again.
    void ReloadStringTables();

    // The text of the first table, in ascending order of the tables' paths,
    // that has `id`; false with `out` untouched when none has.
    bool GetStringIfExists(const Symbol& id, String& out) const;
    // The found text; otherwise the marked identifier when missing strings
    // are shown, else the empty string.
    String GetString(const char* id) const;
    String GetString(const Symbol& id) const;

    // The table stored under `path`, or null.
    std::shared_ptr<const StringTable> GetStringTable(const CString& path) const;
    size_t GetStringTableCount() const { return m_Tables.size(); }

    // Shows missing identifiers as "XXXXX[id]XXXXX"; off in the game.
    bool m_ShowMissingStrings = false;

private:
    // Ordered by path, so that which table answers an identifier held by
    // several never depends on hashing or on the order of loading.
    std::map<CString, std::shared_ptr<const StringTable>> m_Tables;
};

} // namespace qf
