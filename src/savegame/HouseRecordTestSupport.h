// Test support for the house records: the published new-game template's
// save database read straight from the content step's output (so the records
// meet the save's own structs), new house objects in it, and an object
// factory over types that a test declares.
#pragma once

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/UpdatableDatabase.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qf::app::test {

// Object types with the flags, prices, qualities and extra data the house
// records read; the flag names stored in an order of their own.
class HouseObjectTypesBuilder : public DefinitionsDatabaseBuilder {
public:
    HouseObjectTypesBuilder()
    {
        DeclareEnum("ObjectFlags", {"House", "BuildSelectable", "Object"});
        DeclareEnum("FootprintFlags", {"Static", "None"});
        DeclareEnum("BuyCategory", {"Kitchen", "Social"});
        DeclareEnum("BuyCategoryExt", {"Floors"});
        DeclareEnum("RepositionFlags", {"OffsetOrigin"});
    }

    serialization::Object AddType(const char* id, const char* supertype = nullptr, bool buildSelectable = false)
    {
        serialization::Object entry = Add();
        entry.Set("typeid", Symbol(id));
        if (supertype)
            entry.Set("supertype", Symbol(supertype));
        entry.Set<int32_t>("flags", Bits("ObjectFlags", {"Object"}) |
                                        (buildSelectable ? Bits("ObjectFlags", {"BuildSelectable"}) : 0));
        return entry;
    }
    // A type with a Zebcoin price, a quality and the level that unlocks it.
    serialization::Object AddPricedType(const char* id, const char* supertype, int32_t price, int32_t quality,
                                        int32_t unlockedAtLevel = 0)
    {
        serialization::Object entry = AddType(id, supertype);
        entry.Set<int32_t>("buy_price_zebcoins", price);
        entry.Set<int32_t>("quality", quality);
        entry.Set<int32_t>("unlocked_at_level", unlockedAtLevel);
        return entry;
    }

    std::string Image() { return DefinitionsDatabaseBuilder::Image("object_types", 1); }
};

class HouseRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string image = zt::ReadFile(ZT_PUBLISHED_CONTENT_DIR "/savegames/default.sb");
        ASSERT_FALSE(image.empty());
        MemoryBuffer buffer(image.data(), image.size());
        MemoryBufferStream stream(buffer);
        ASSERT_TRUE(m_Database.Load(stream, serialization::Database::kLoadCopy));
        DataSetFolders::Get().Reset();
    }

    void TearDown() override
    {
        m_Factory.reset();
        DataSetFolders::Get().Reset();
    }

    // The template's houses.
    serialization::Array GetHouses() { return m_Database.GetRoot().GetArray("houses"); }

    // A new object of the save's struct `name`.
    serialization::Object NewStructObject(const char* name)
    {
        return m_Database.CreateObject(m_Database.GetStruct(name));
    }

    // A house object as the save stores one, with an empty "extra" object
    // and an empty "objects" array.
    serialization::Object NewHouse(const char* id = "HOUSE_TEST")
    {
        serialization::Object house = NewStructObject("House2");
        house.Set("houseid", Symbol(id));
        house.Set("extra", m_Database.CreateObject());
        house.GetOrCreateArray("objects", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        return house;
    }

    // Makes the types the game's object factory.
    void LoadTypes(HouseObjectTypesBuilder& types)
    {
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(DataSetFolders::Get().WriteDownloaded("house_types", types.Image()));
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/updates/house_types.sb")));
    }

    serialization::Database m_Database;
    std::unique_ptr<ObjectFactory> m_Factory;
};

} // namespace qf::app::test
