// Test support for the town map's buildings: a new game from the published
// template, installed as the current save, with object types of the town's
// building kinds, a buildable-lot data set and a fixed clock; everything it
// replaces is put back afterwards.
#pragma once

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGameTestSupport.h"
#include "TestAppEngine.h"
#include "definitions/BuildableLotData.h"
#include "game/Time.h"
#include "symbols/Tweaks.h"
#include "symbols/UpdatableDatabase.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace qf::app::test {

class SaveGameTownTest : public SaveGameTest {
public:
    // What the clock answers during the test.
    static constexpr int64_t kTownTestNow = 1000000;

    void SetUp() override
    {
        SaveGameTest::SetUp();
        m_PreviousAllBuildingsOn = Tweaks::ALL_BUILDINGS_ON;
        Tweaks::ALL_BUILDINGS_ON = false;
        Time::m_Time.SetFixedNowUTC(kTownTestNow);

        m_PreviousObjects = ObjectFactory::m_Instance;
        m_Objects = std::make_unique<ObjectFactory>();
        const CString typesPath = TypesPath();
        if (!typesPath.empty()) {
            ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload(typesPath));
        } else {
            BuildTypes();
            ASSERT_FALSE(HasFatalFailure());
        }

        m_PreviousLots = BuildableLotData::m_Instance;
        const CString lotsPath = WriteLots();
        ASSERT_FALSE(HasFatalFailure());
        m_Lots.ApplyDatabaseUpdate(lotsPath);
        ASSERT_TRUE(m_Lots.IsLoaded());
        BuildableLotData::m_Instance = &m_Lots;

        m_Game = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Game->IsLoaded());
        m_Engine.SetSaveGame(m_Game);
    }

    void TearDown() override
    {
        m_Engine.SetSaveGame(nullptr);
        m_Game.reset();
        BuildableLotData::m_Instance = m_PreviousLots;
        m_Objects.reset();
        ObjectFactory::m_Instance = m_PreviousObjects;
        Time::m_Time.ClearFixedNowUTC();
        Tweaks::ALL_BUILDINGS_ON = m_PreviousAllBuildingsOn;
        SaveGameTest::TearDown();
    }

protected:
    // The object types of the town's building kinds, made here.
    void BuildTypes()
    {
        ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_TOWN_BUILDING");
        for (const char* abstract : { "OBJECT_ABSTRACT_NPC_HOUSE", "OBJECT_ABSTRACT_WORKPLACE", "OBJECT_ABSTRACT_BUSINESS",
                                      "OBJECT_ABSTRACT_BUILDING_SOCIAL", "OBJECT_MM_PLAYER_HOME" })
            types.AddType(abstract, "OBJECT_ABSTRACT_TOWN_BUILDING");
        // The template's buildings.
        types.AddType("OBJECT_HOUSE_BRC_LOT_HOUSE_1", "OBJECT_ABSTRACT_NPC_HOUSE");
        types.AddType("OBJECT_MM_BRC_NPC_HOUSE_01", "OBJECT_ABSTRACT_NPC_HOUSE");
        types.AddType("OBJECT_MM_SCHOOL", "OBJECT_ABSTRACT_WORKPLACE");
        types.AddType("OBJECT_MM_SALON", "OBJECT_ABSTRACT_BUSINESS");
        types.AddType("OBJECT_MM_COMMUNITYCENTER", "OBJECT_ABSTRACT_BUILDING_SOCIAL");
        AddTypes(types);
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/town_types.sb", types.Image()));
        ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload(CString("/tmp/town_types.sb")));
    }

    // An objects database of the town's buildings to load instead of the
    // types made here (empty: made here).
    virtual CString TypesPath() { return CString(); }
    // Object types the test adds to the town's.
    virtual void AddTypes(ObjectsDatabaseBuilder&) {}
    // The buildable-lot data to load: the published set unless the test
    // writes its own.
    virtual CString WriteLots() { return CString("/published/data/buildable_lots.sb"); }

    bool m_PreviousAllBuildingsOn = false;
    ObjectFactory* m_PreviousObjects = nullptr;
    std::unique_ptr<ObjectFactory> m_Objects;
    BuildableLotData* m_PreviousLots = nullptr;
    BuildableLotData m_Lots;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Game;
};

} // namespace qf::app::test
