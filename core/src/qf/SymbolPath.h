// Interned paths of symbols (a parent path plus one symbol). The engine sets
// up the empty and root paths and the "." and ".." symbols with the symbol
// table and tears them down with it.
#pragma once

#include "qf/Symbol.h"

#include <cstddef>
#include <cstdint>

namespace qf {

// One interned path record, owned by the path table.
struct SymbolPathData {
    // Null for the empty and the root path.
    SymbolPathData* m_Parent;
    // Interned symbol text.
    const char* m_Name;
    // 1 for the empty path, 0 otherwise.
    int32_t m_Flag;
};

// The path hash: the two root records hash as the empty text; any other path
// mixes its parent's hash with the address of its name.
struct SymbolPathDataHash {
    uint32_t operator()(const SymbolPathData* path) const;
};

// The empty and root paths equal only themselves; other paths are equal when
// their parents and names are the same records and texts.
struct SymbolPathDataEqual {
    bool operator()(const SymbolPathData* a, const SymbolPathData* b) const;
};

class SymbolPath {
public:
    SymbolPath() : m_Data(s_EmptyPathData) {}
    constexpr explicit SymbolPath(SymbolPathData* data) : m_Data(data) {}

    SymbolPathData* GetData() const { return m_Data; }
    bool operator==(SymbolPath other) const { return m_Data == other.m_Data; }
    bool operator!=(SymbolPath other) const { return m_Data != other.m_Data; }

    // Creates the path table with the empty and root records and interns
    // "." and "..". Called once, after the symbol table is set up.
    static void Init();
    // Deletes every record and empties the table; the path statics become
    // null paths and the dot symbols empty.
    static void Shutdown();

    static SymbolPathData* s_EmptyPathData;
    static SymbolPathData* s_RootPathData;
    static SymbolPath s_Empty;
    static SymbolPath s_Root;
    static Symbol s_Dot;
    static Symbol s_DoubleDot;

private:
    SymbolPathData* m_Data;
};

} // namespace qf
