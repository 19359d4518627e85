// The process-wide table of interned texts and their switch values.
#include "qf/Symbol.h"

#include "qf/ThreadLock.h"

#include <cstring>
#include <new>

namespace qf {

const char Symbol::s_EmptyName[] = "";

namespace {

struct TextHash {
    size_t operator()(const char* text) const { return Symbol::Hash(text); }
};

struct TextEqual {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
};

using TextMap = vnstl::hash_map<const char*, int32_t, TextHash, TextEqual>;

struct SymbolTable {
    TextMap m_Map{1};
    ThreadLock* m_Lock = new ThreadLock;
};

// Created on first use, from whichever thread comes first (the language
// makes that creation safe), and never destroyed: symbols with static
// storage may intern or compare until the process ends.
SymbolTable& Table()
{
    static SymbolTable* s_Table = new SymbolTable;
    return *s_Table;
}

} // namespace

void Symbol::Init()
{
    // An existing lock is kept: replacing it could pull it from under a
    // thread that is interning.
    (void)Table();
}

uint32_t Symbol::Hash(const char* text)
{
    uint32_t hash = 2166136261u;
    if (!text)
        return hash;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        hash *= 16777619u;
        hash ^= *p;
    }
    return hash;
}

const char* Symbol::Lookup(const char* text)
{
    if (!text)
        text = s_EmptyName;
    SymbolTable& table = Table();
    ScopedThreadLock guard(*table.m_Lock);
    auto found = table.m_Map.find(text);
    if (found != table.m_Map.end())
        return found->first;

    const char* key = s_EmptyName;
    char* copy = nullptr;
    if (*text) {
        const size_t length = std::strlen(text);
        copy = new (std::nothrow) char[length + 1];
        if (!copy)
            return s_EmptyName;
        std::memcpy(copy, text, length + 1);
        key = copy;
    }
    try {
        table.m_Map.emplace(key, -1);
    } catch (const std::bad_alloc&) {
        // Out of memory: the empty symbol rather than an unshared text.
        delete[] copy;
        return s_EmptyName;
    }
    return key;
}

int Symbol::GetSwitchValue() const
{
    SymbolTable& table = Table();
    ScopedThreadLock guard(*table.m_Lock);
    auto found = table.m_Map.find(m_Text);
    return found != table.m_Map.end() ? found->second : -1;
}

void Symbol::SetSwitchValue(Symbol symbol, int value)
{
    SymbolTable& table = Table();
    ScopedThreadLock guard(*table.m_Lock);
    auto found = table.m_Map.find(symbol.m_Text);
    if (found != table.m_Map.end() && found->second == -1)
        found->second = value;
}

void Symbol::Shutdown()
{
    SymbolTable& table = Table();
    ScopedThreadLock guard(*table.m_Lock);
    for (auto& entry : table.m_Map) {
        if (entry.first != s_EmptyName)
            delete[] entry.first;
    }
    TextMap(1).swap(table.m_Map);
}

} // namespace qf
