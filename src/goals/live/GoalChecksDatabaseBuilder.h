// Test support for the goal keeper's tests and benchmark: a goal database
// built in code, whose stored "GoalType" and "GoalFlags" list the names in an
// order of their own, and its image for a data set.
#pragma once

#include "definitions/StoredEnumTestSupport.h"
#include "qf/MemoryBuffer.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <initializer_list>
#include <string>

namespace qf::app::test {

// A goal database whose stored "GoalType" and "GoalFlags" list the names in
// an order of their own.
class GoalChecksDatabaseBuilder {
public:
    GoalChecksDatabaseBuilder()
    {
        m_Flags = AddStoredEnum(m_Database, "GoalFlags",
                                { "Repeatable", "Tutorial", "Disabled", "ParkRequired", "PetStoreRequired", "HasDog",
                                  "HasCat", "HasInfant", "HasToddler", "HasTween", "MultiZeb", "Employed",
                                  "CaryardRequired", "HobbyShopRequired", "SupermarketRequired",
                                  "CommunityCenterRequired", "SwimmingCenterRequired", "SchoolRequired",
                                  "CompetitionCenterRequired", "Unemployed", "OnceOnly" });
        m_Types = AddStoredEnum(m_Database, "GoalType",
                                { "SellObject", "BuyObject", "PlaceObject", "SellObjectStarRating",
                                  "BuyObjectStarRating", "BetterObject", "DoAction", "UseObject", "UseNeighbours",
                                  "DoActionNeighbours", "GetJob", "RelationshipWithSpecificNPC", "FirstXCollectibles",
                                  "BuyHouseQuality", "ChangeRoom", "CareerOrHobbyLevel", "ZebWithRelationships",
                                  "BuildBuilding", "MaxMotive", "GainSkill", "Bake", "GrowSeed", "Photo",
                                  // Stored only: a goal counted by its watcher reads as none.
                                  "Watcher" });
        m_Goals = ObjectArray(m_Database.GetRoot(), "goals");
        ObjectArray(m_Database.GetRoot(), "goalsets");
    }

    // Appends a goal of the type (a program name).
    serialization::Object AddGoal(const char* id, const char* type)
    {
        serialization::Object goal = AppendObject(m_Goals);
        goal.Set("goalid", Symbol(id));
        goal.Set<int32_t>("goal_type", m_Types.GetValue(type));
        return goal;
    }
    void SetFlags(serialization::Object goal, std::initializer_list<const char*> names) const
    {
        goal.Set("requirement_flags", StoredBits(m_Flags, names));
    }
    static serialization::Object Extra(serialization::Object goal) { return goal.GetOrCreateObject("extra"); }
    static void SetWatcher(serialization::Object goal, const char* id, const char* type, const char* conditional,
                           int32_t count)
    {
        serialization::Object watcher = goal.GetOrCreateObject("watcher");
        watcher.Set("watcherid", Symbol(id));
        watcher.Set("watcher_type", Symbol(type));
        if (conditional)
            watcher.Set("conditional", Symbol(conditional));
        watcher.Set<int32_t>("count", count);
    }
    static void SetSymbols(serialization::Object owner, const char* key, std::initializer_list<const char*> symbols)
    {
        serialization::Array array = owner.GetOrCreateArray(key, serialization::FieldType(serialization::TYPE_SYMBOL, 0),
                                                            int(symbols.size()));
        int index = 0;
        for (const char* symbol : symbols)
            array.Set(index++, Symbol(symbol));
    }

    std::string Image()
    {
        m_Database.GetRoot().Set<int32_t>("stream_version", 1);
        m_Database.GetRoot().Set<int32_t>("version", 1);
        MemoryBuffer buffer;
        MemoryBufferStream stream(buffer);
        if (!m_Database.Save(stream))
            return std::string();
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
    }

private:
    serialization::Database m_Database;
    serialization::Enum m_Flags;
    serialization::Enum m_Types;
    serialization::Array m_Goals;
};

// An "objects" database whose buy categories name those the goal keeper
// counts money by, in an order unlike the program's.
class GoalObjectsDatabaseBuilder : public DefinitionsDatabaseBuilder {
public:
    GoalObjectsDatabaseBuilder()
    {
        DeclareEnum("ObjectFlags", { "Selectable", "Object" });
        DeclareEnum("FootprintFlags", { "Static" });
        DeclareEnum("BuyCategory", { "Electronics", "Kitchen", "OutdoorGarden", "Living", "OutdoorFurniture" });
        DeclareEnum("BuyCategoryExt", { "Floors" });
        DeclareEnum("RepositionFlags", { "IPBehind" });
    }
    // A type entry with its id and, when given, its supertype.
    serialization::Object AddType(const char* id, const char* supertype = nullptr)
    {
        serialization::Object entry = Add();
        entry.Set("typeid", Symbol(id));
        if (supertype)
            entry.Set("supertype", Symbol(supertype));
        return entry;
    }
    void SetCategories(serialization::Object entry, std::initializer_list<const char*> names) const
    {
        entry.Set<int32_t>("buy_category", Bits("BuyCategory", names));
    }
    std::string Image(int32_t version = 1) { return DefinitionsDatabaseBuilder::Image("object_types", version); }
};

} // namespace qf::app::test
