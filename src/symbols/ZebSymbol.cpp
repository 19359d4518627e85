// The game symbol's conversions and the map from switch value to predefined symbol.
#include "symbols/ZebSymbol.h"

#include <array>

namespace qf::app {

namespace {

// The predefined symbols by switch value. The values are dense, so an array
// serves as the map; it is written only while the table is built and read
// without a lock afterwards.
constinit std::array<qf::Symbol, kSymbolConstantCount> s_ConstantMap;

bool InTable(int value)
{
    return value >= 0 && value < kSymbolConstantCount;
}

} // namespace

constinit std::atomic<const qf::Symbol*> Symbol::s_BuiltTable{nullptr};

qf::Symbol Symbol::BuildAndReadConstant(SymbolConstant constant)
{
    BuildSymbolConstants();
    // Published only after the last predefined symbol is filed, so that a
    // reader that finds it reads a whole table.
    s_BuiltTable.store(s_ConstantMap.data(), std::memory_order_release);
    return InTable(constant) ? s_ConstantMap[size_t(constant)] : qf::Symbol();
}

Symbol::Symbol(const char* text, int value) : m_Symbol(text)
{
    qf::Symbol::SetSwitchValue(m_Symbol, value);
    if (InTable(value))
        s_ConstantMap[size_t(value)] = m_Symbol;
}

Symbol::operator int() const
{
    if (!*m_Symbol.c_str())
        return 0;
    const int value = m_Symbol.GetSwitchValue();
    if (value != -1)
        return value;
    // Serials count up from 1 and a process cannot hold 2^31 texts, so the
    // sum stays positive; it is formed unsigned all the same, never overflowing.
    return int(uint32_t(kFirstIdentityValue) + m_Symbol.GetSerial());
}

} // namespace qf::app

namespace qf::internal {

template <>
CString FormatValueCString<qf::app::Symbol>(const FormatOptions&, const qf::app::Symbol& value, const CString&)
{
    return value.ToCString();
}

} // namespace qf::internal

namespace qf::serialization::internal {

template <>
bool TypeConversion::Read<qf::app::Symbol>(Database* database, int object, int position, const uint8_t* stored,
                                           FieldType type, qf::app::Symbol* out)
{
    qf::Symbol symbol;
    if (!Read<qf::Symbol>(database, object, position, stored, type, &symbol))
        return false;
    *out = qf::app::Symbol(symbol);
    return true;
}

template <>
bool TypeConversion::Write<qf::app::Symbol>(Database* database, uint8_t* storage, FieldType type,
                                            const qf::app::Symbol& value)
{
    return Write<qf::Symbol>(database, storage, type, value.GetSymbol());
}

} // namespace qf::serialization::internal
