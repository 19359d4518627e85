// Reads the "stringdata" pairs of string databases into one identifier map.
#include "qf/scene2dnew/strings/StringTable.h"

#include "qf/LogBuffer.h"
#include "qf/Symbol.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <cstring>

namespace qf {

namespace {
// The string tables' channel exists from start-up, disabled, for whoever
// needs to trace a look-up; nothing writes to it.
log::LogBuffer s_StringTableLog("StringTable", nullptr, false, false);
} // namespace

size_t StringTable::KeyHash::operator()(const char* key) const
{
    return Symbol::Hash(key);
}

bool StringTable::KeyEqual::operator()(const char* left, const char* right) const
{
    return std::strcmp(left, right) == 0;
}

StringTable::StringTable(const CString& path)
{
    AddDatabase(path);
}

void StringTable::AddDatabase(const CString& path)
{
    auto database = std::make_shared<serialization::Database>(path);
    AddDatabase(*database);
    m_Databases.push_back(std::move(database));
}

void StringTable::AddDatabase(serialization::Database& database)
{
    if (!database.IsValid())
        return;
    const serialization::Object stringData = database.GetRoot().GetObject("stringdata");
    if (!stringData.IsValid())
        return;
    const serialization::Array pairs = stringData.GetArray("stringpairs");
    const int count = pairs.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object pair = pairs.GetObject(index);
        const char* id = pair.Get("stringid", "");
        const char* text = pair.Get("string", "");
        // Texts point into the database's storage; a null read (a damaged
        // entry) counts as the empty text.
        if (!id)
            id = "";
        if (!text)
            text = "";
        m_Strings.insert_or_assign(id, text);
    }
}

bool StringTable::GetStringIfExists(const char* id, String& out) const
{
    if (!id)
        return false;
    const auto found = m_Strings.find(id);
    if (found == m_Strings.end())
        return false;
    out = StringFromCString(found->second);
    return true;
}

} // namespace qf
