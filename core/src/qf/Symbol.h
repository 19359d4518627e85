// Interned strings: each distinct text exists once per process, so symbols
// compare, copy and hash as one pointer. The table also keeps one integer per
// text, the switch value, for the game's predefined symbols.
#pragma once

#include "qf/String.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qf {

class Symbol {
public:
    constexpr Symbol() : m_Text(s_EmptyName) {}
    // A null text is the empty symbol.
    explicit Symbol(const char* text) : m_Text(Lookup(text)) {}
    explicit Symbol(const CString& text) : m_Text(Lookup(text.c_str())) {}

    const char* c_str() const { return m_Text; }
    CString ToCString() const { return CString(m_Text); }

    bool operator==(Symbol other) const { return m_Text == other.m_Text; }
    bool operator!=(Symbol other) const { return m_Text != other.m_Text; }

    // The number the table gave the text when it was interned: distinct for
    // every text of the process, counting from 1; 0 for the empty symbol.
    uint32_t GetSerial() const;

    // The switch value of the symbol's text, or -1 when none was set.
    int GetSwitchValue() const;
    // Sets the switch value unless one was already set (the first setting wins).
    static void SetSwitchValue(Symbol symbol, int value);

    // Creates the table and its lock unless they exist (Lookup also does).
    static void Init();
    // Frees every interned text and empties the table, which stays usable.
    // Symbols made before must not be read afterwards.
    static void Shutdown();

    // The interned text equal to `text`, interning it when new. Safe from any thread.
    static const char* Lookup(const char* text);

    // 32-bit FNV-1 of the bytes up to the NUL (null hashes as the empty text).
    static uint32_t Hash(const char* text);

    static const char s_EmptyName[];

private:
    const char* m_Text;
};

} // namespace qf

// Symbols as keys of hash maps: the text's address, never its characters.
template <>
struct std::hash<qf::Symbol> {
    size_t operator()(qf::Symbol symbol) const noexcept
    {
        return reinterpret_cast<uintptr_t>(symbol.c_str());
    }
};
