// Test support for needs, buffs and traits: motive tables and save arrays
// built in code, and a motive factory installed as the game's for a test.
#pragma once

#include "savegame/DefinitionsTestSupport.h"
#include "savegame/MotiveFactory.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <initializer_list>
#include <utility>

namespace qf::app::test {

struct MotiveEntry {
    const char* m_Id;
    // (object type, rate) pairs in file order.
    std::initializer_list<std::pair<const char*, float>> m_Rates;
};

// A motives database with the thresholds and the motives given.
inline void FillMotiveTable(serialization::Database& database, float highest, std::initializer_list<MotiveEntry> motives)
{
    serialization::Object root = database.GetRoot();
    root.Set<float>("highest", highest);
    root.Set<float>("high", highest * 0.75f);
    root.Set<float>("low", highest * 0.25f);
    root.Set<float>("danger", highest * 0.1f);
    serialization::Array array = MakeRecords(root, "motives", int(motives.size()));
    int index = 0;
    for (const MotiveEntry& given : motives) {
        serialization::Object motive = array.GetOrCreateObject(index++);
        motive.Set("motiveid", Symbol(given.m_Id));
        serialization::Array rates = MakeRecords(motive, "decayRates", int(given.m_Rates.size()));
        int rate = 0;
        for (const auto& [type, value] : given.m_Rates) {
            serialization::Object decay = rates.GetOrCreateObject(rate++);
            decay.Set("typeid", Symbol(type));
            decay.Set<float>("rate", value);
        }
    }
}

struct BuffEntry {
    const char* m_Id;
    const char* m_ZebType;
    // Empty for none.
    const char* m_IdleAction;
};

// A buffs database listing the buffs given, each with at most its idle action.
inline void FillBuffTable(serialization::Database& database, std::initializer_list<BuffEntry> buffs)
{
    serialization::Array array = MakeRecords(database.GetRoot(), "buffs", int(buffs.size()));
    int index = 0;
    for (const BuffEntry& given : buffs) {
        serialization::Object buff = array.GetOrCreateObject(index++);
        buff.Set("buffid", Symbol(given.m_Id));
        buff.Set("zebtypeid", Symbol(given.m_ZebType));
        if (*given.m_IdleAction)
            MakeRecords(buff, "effects", 1).GetOrCreateObject(0).Set("actionid", Symbol(given.m_IdleAction));
    }
}

// A Zeb's empty array of objects, as an old save or a test holds it.
inline serialization::Array MakeZebArray(serialization::Database& save, const char* key)
{
    return MakeRecords(save.GetRoot(), key, 0);
}

// Installs the factory as the game's for the test's life.
class InstalledMotiveFactory {
public:
    InstalledMotiveFactory() { MotiveFactory::m_Instance = &m_Factory; }
    ~InstalledMotiveFactory() = default;
    InstalledMotiveFactory(const InstalledMotiveFactory&) = delete;
    InstalledMotiveFactory& operator=(const InstalledMotiveFactory&) = delete;

    MotiveFactory& operator*() { return m_Factory; }
    MotiveFactory* operator->() { return &m_Factory; }

private:
    // Its destructor clears the instance.
    MotiveFactory m_Factory;
};

} // namespace qf::app::test
