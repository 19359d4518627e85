// Creation and release of the debug string table.
#include "qf/debug/StringTable.h"

namespace qf {
namespace debug {

namespace {

// Constant-initialised, so it is valid whichever static object starts first.
StringTable* s_Table = nullptr;

} // namespace

void StringTable::Init()
{
    if (!s_Table)
        s_Table = new StringTable;
}

void StringTable::Shutdown()
{
    delete s_Table;
    s_Table = nullptr;
}

StringTable* StringTable::Get()
{
    return s_Table;
}

} // namespace debug
} // namespace qf
