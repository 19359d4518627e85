// The game's symbol: an engine symbol whose conversion to int gives the
// predefined switch value of its text, or a number unique to the text.
#pragma once

#include "qf/Format.h"
#include "qf/Symbol.h"
#include "qf/serialization/FieldType.h"
#include "qf/serialization/TypeConversion.h"
#include "symbols/SymbolConstant.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace qf::app {

class Symbol {
public:
    // The empty symbol; also what the global symbols hold before the table is built.
    constexpr Symbol() = default;
    Symbol(const qf::Symbol& symbol) : m_Symbol(symbol) {}
    // Interns the text; never assigns a switch value.
    explicit Symbol(const char* text) : m_Symbol(text) {}
    explicit Symbol(const CString& text) : m_Symbol(text) {}
    // The predefined symbol of the constant (building the table if it is not
    // yet built); the empty symbol for a value outside the table. Inline up
    // to the built table: people compare their states and actions with
    // constants many times a frame.
    Symbol(SymbolConstant constant) : m_Symbol(ConstantValue(constant)) {}
    // A predefined symbol: interns the text, gives it the value unless it has
    // one, and files it under the value. Only the building of the table uses it.
    Symbol(const char* text, int value);

    // 0 for the empty text; the text's switch value; otherwise 65,536 plus
    // the text's serial, which no other text of the process shares.
    operator int() const;
    // Whether the symbol names nothing: the empty text, or the predefined
    // null symbol SYMBOL_NULL, whose switch value is 0 as well.
    bool IsEmpty() const { return int(*this) == 0; }

    bool operator==(const Symbol& other) const { return m_Symbol == other.m_Symbol; }
    bool operator!=(const Symbol& other) const { return m_Symbol != other.m_Symbol; }
    bool operator==(SymbolConstant constant) const { return *this == Symbol(constant); }

    const char* c_str() const { return m_Symbol.c_str(); }
    CString ToCString() const { return m_Symbol.ToCString(); }
    const qf::Symbol& GetSymbol() const { return m_Symbol; }

    // Identity values of texts without a switch value start here, above every
    // predefined value.
    static constexpr int kFirstIdentityValue = 65536;

private:
    static qf::Symbol ConstantValue(SymbolConstant constant)
    {
        const qf::Symbol* table = s_BuiltTable.load(std::memory_order_acquire);
        if (table && uint32_t(constant) < uint32_t(kSymbolConstantCount)) [[likely]]
            return table[size_t(constant)];
        return BuildAndReadConstant(constant);
    }
    static qf::Symbol BuildAndReadConstant(SymbolConstant constant);

    // The predefined symbols by switch value once every one is filed; null
    // before.
    static std::atomic<const qf::Symbol*> s_BuiltTable;

    qf::Symbol m_Symbol;
};

// Builds the predefined table once, from any thread; later calls return at once.
void BuildSymbolConstants();

} // namespace qf::app

// Game symbols are stored as symbols in object databases, like engine symbols.
namespace qf::serialization {

template <>
inline FieldType FieldType::FromCType<qf::app::Symbol>()
{
    return FieldType(TYPE_SYMBOL, 0);
}

namespace internal {
template <>
bool TypeConversion::Read<qf::app::Symbol>(Database*, int, int, const uint8_t*, FieldType, qf::app::Symbol*);
template <>
bool TypeConversion::Write<qf::app::Symbol>(Database*, uint8_t*, FieldType, const qf::app::Symbol&);
} // namespace internal

} // namespace qf::serialization

namespace qf::internal {

// A game symbol formats as its text; format options do not apply.
template <>
CString FormatValueCString<qf::app::Symbol>(const FormatOptions&, const qf::app::Symbol&, const CString&);

} // namespace qf::internal

// Game symbols as keys of hash maps: the address of the interned text.
template <>
struct std::hash<qf::app::Symbol> {
    size_t operator()(const qf::app::Symbol& symbol) const noexcept
    {
        return reinterpret_cast<uintptr_t>(symbol.c_str());
    }
};
