// The seven weekdays as careers and timetables name them: their symbols,
// display texts and day bits, read at each query from the shipped day table.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class DayData {
public:
    // The program's day bits; a set of days is their OR.
    enum DayFlag {
        Mon = 0x1,
        Tue = 0x2,
        Wed = 0x4,
        Thu = 0x8,
        Fri = 0x10,
        Sat = 0x20,
        Sun = 0x40,
    };

    DayData();
    ~DayData();
    DayData(const DayData&) = delete;
    DayData& operator=(const DayData&) = delete;

    // Opens "/published/data/days.sb", keeps its "day_array" and binds the
    // day bits to its "DayEnum" by name, replacing an earlier binding.
    void LoadDays();

    // The weekday (DAY_MON to DAY_SUN) of an absolute game time in minutes,
    // the game's epoch being a Monday; empty for a time before it.
    static Symbol GetDayFromGameTime(int32_t t);

    // "description" of the first record of the day; empty when none.
    Symbol GetStringIDFromDay(const Symbol& day) const;
    // The record's day bit in the program's numbering; 0 when none.
    int GetFlagFromDay(const Symbol& day) const;
    // The symbol under `key` of the first record whose day bit is among
    // `dayFlags`; empty when none.
    Symbol GetSymbolFromFlag(const char* key, int dayFlags) const;

    // The game's table; null until the loading creates it.
    static DayData* m_Instance;

private:
    int ReadDayFlag(const serialization::Object& record) const;

    std::shared_ptr<serialization::Database> m_Database;
    serialization::Array m_Days;
    std::unique_ptr<serialization::BoundEnumLayout> m_DayBits;
};

} // namespace qf::app
