// Reading the day table by name, whatever order it declares the days in.
#include "savegame/DayData.h"

#include "qf/serialization/Database.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"
#include "symbols/SymbolConstant.h"

#include <cstdint>

namespace qf::app {

// Keeps the day table open and answers day queries by scanning its records from the start, so the
// first match wins. LoadDays has to run first: it stores the array and binds the stored day bits
// to the program's, and the flag queries pass through that binding. Turning a game time into a day
// needs no table.
DayData* DayData::m_Instance = nullptr;

DayData::DayData() = default;
DayData::~DayData() = default;

void DayData::LoadDays()
{
    m_Database = std::make_shared<serialization::Database>(CString("/published/data/days.sb"));
    // An invalid database leaves an empty array, so the lookups find no record and return their
    // empty results.
    m_Days = m_Database->IsValid() ? m_Database->GetRoot().GetArray("day_array") : serialization::Array();
    serialization::EnumLayout layout;
    for (const auto& [name, bit] : {std::pair{"Mon", Mon}, std::pair{"Tue", Tue}, std::pair{"Wed", Wed},
                                    std::pair{"Thu", Thu}, std::pair{"Fri", Fri}, std::pair{"Sat", Sat},
                                    std::pair{"Sun", Sun}})
        layout.AddBit(name, bit);
    const serialization::Enum stored =
        m_Database->IsValid() ? m_Database->GetEnum("DayEnum") : serialization::Enum();
    // The binding is created even for an invalid database, then over an empty enum.
    m_DayBits = std::make_unique<serialization::BoundEnumLayout>(layout, stored);
}

int DayData::ReadDayFlag(const serialization::Object& record) const
{
    // Before LoadDays there is no binding, and the flag reads as 0.
    return m_DayBits ? m_DayBits->DeserializeBitField(record.Get<int32_t>("day_flag", 0)) : 0;
}

Symbol DayData::GetDayFromGameTime(int32_t t)
{
    static const Symbol kDays[] = { Symbol(DAY_MON), Symbol(DAY_TUE), Symbol(DAY_WED), Symbol(DAY_THU),
                                    Symbol(DAY_FRI), Symbol(DAY_SAT), Symbol(DAY_SUN) };
    constexpr int32_t kMinutesPerDay = 1440;
    // Whole days since the epoch wrap by week: 11520 / 1440 = 8, and 8 % 7 = 1 gives Tuesday.
    const int32_t day = (t / kMinutesPerDay) % 7;
    return day < 0 ? Symbol() : kDays[day];
}

Symbol DayData::GetStringIDFromDay(const Symbol& day) const
{
    const int count = m_Days.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object record = m_Days.GetObject(index);
        if (record.Get<Symbol>("dayid") == day)
            return record.Get<Symbol>("description");
    }
    return Symbol();
}

int DayData::GetFlagFromDay(const Symbol& day) const
{
    const int count = m_Days.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object record = m_Days.GetObject(index);
        if (record.Get<Symbol>("dayid") == day)
            return ReadDayFlag(record);
    }
    return 0;
}

Symbol DayData::GetSymbolFromFlag(const char* key, int dayFlags) const
{
    const int count = m_Days.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object record = m_Days.GetObject(index);
        // With several bits in `dayFlags` the table's order decides: for Mon | Tue the earlier
        // record of the two is returned. A set of 0 matches none.
        if (ReadDayFlag(record) & dayFlags)
            return record.Get<Symbol>(key);
    }
    return Symbol();
}

} // namespace qf::app
