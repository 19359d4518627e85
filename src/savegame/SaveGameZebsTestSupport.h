// Test support for creating Zebs and the population queries: a new game from
// the published template with object types and actions of the test's own,
// the audio data's voice count, and Zebs and houses added to the save.
#pragma once

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "TestAppEngine.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRecordTestSupport.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "maz/MAZDescription.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "sound/AudioData.h"
#include "symbols/Tweaks.h"
#include "symbols/UpdatableDatabase.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qf::app::test {

// Prepares a world in which Zebs can be created and counted: SetUp replaces the global object
// types, actions, audio data and building tweak with the fixture's own, and TearDown puts the
// former ones back. The helpers then fill a save that the test passes in, adding Zebs through the
// game's own creation path and houses by writing the stored arrays directly. A test normally adds
// its houses and Zebs first and then runs its queries. The replaced globals are shared by the
// whole process, so each pointer is remembered before it is changed.
class SaveGameZebsTest : public ZebRecordTest {
public:
    // Numbers of the template's enum "BuildingUnlockState".
    static constexpr int32_t kVacant = 0;
    static constexpr int32_t kUnlocked = 2;

    void SetUp() override
    {
        ZebRecordTest::SetUp();
        m_PreviousAllBuildingsOn = Tweaks::ALL_BUILDINGS_ON;
        Tweaks::ALL_BUILDINGS_ON = false;

        // The parent names matter as much as the ids, because queries ask whether a type descends
        // from an abstract one. The cat and the robot dog cover both outcomes of the pet voice
        // rule.
        ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT_ZEB", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT", "OBJECT_ADULT_ZEB");
        types.AddType("OBJECT_TWEEN", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_TODDLER", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_INFANT", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_SPECIAL_ZEB", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_POOL_CLEANER", "OBJECT_SPECIAL_ZEB");
        types.AddType("OBJECT_ABSTRACT_AUTONOMOUS_ACTOR");
        types.AddType("OBJECT_AUTONOMOUS_ALIEN", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR");
        types.AddType("OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR");
        types.AddType("OBJECT_SANTA", "OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR");
        types.AddType("OBJECT_ABSTRACT_PET");
        types.AddType("OBJECT_CAT", "OBJECT_ABSTRACT_PET");
        types.AddType("OBJECT_DOG_ROBOT", "OBJECT_ABSTRACT_PET");
        // Written below the test's root directory, but loaded by the path as seen from inside that
        // root.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/zeb_types.sb", types.Image()));
        m_PreviousObjects = ObjectFactory::m_Instance;
        m_Objects = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload("/tmp/zeb_types.sb"));

        ActionDatabaseBuilder actions;
        actions.SetActionFlags(actions.Add("ACTION_TEST_TRAVEL"), { "ChangesScene" });
        actions.Add("ACTION_TEST_SIT");
        actions.Add("ACTION_LEAVEAREA");
        m_PreviousActions = ActionFactory::m_Instance;
        m_Actions = std::make_unique<ActionFactory>();
        ASSERT_TRUE(m_Actions->ApplyDatabase(actions.Get()));
        // Installed only after the database has been accepted, so a failed assertion above leaves
        // the former factory in place.
        ActionFactory::m_Instance = m_Actions.get();

        m_PreviousAudio = AudioData::m_Instance;
        // Gives new Zebs a known upper bound for the voice draw instead of whatever audio data was
        // installed before.
        m_Audio.SetNumZebVoices(4);
        AudioData::m_Instance = &m_Audio;
    }

    void TearDown() override
    {
        // The audio and action pointers are put back before the objects they pointed to go away.
        // The object factory is destroyed first and its pointer restored straight after.
        AudioData::m_Instance = m_PreviousAudio;
        ActionFactory::m_Instance = m_PreviousActions;
        m_Actions.reset();
        m_Objects.reset();
        ObjectFactory::m_Instance = m_PreviousObjects;
        Tweaks::ALL_BUILDINGS_ON = m_PreviousAllBuildingsOn;
        ZebRecordTest::TearDown();
    }

    // A new Zeb of the type, living at `home`, with the age and sex of its
    // main look.
    static std::shared_ptr<ZebRecord> AddZeb(SaveGame& game, const char* id, const char* type, const char* home,
                                             const Symbol& age, const Symbol& sex = Symbol())
    {
        // Goes through the real creation path, so the Zeb lands in both "zebs" and the record
        // list.
        std::shared_ptr<ZebRecord> record = game.CreateZebRecord(Symbol(id), Symbol(type));
        record->SetHome(Symbol(home));
        record->SetMapLocation(Symbol(home));
        MAZDescription look;
        look.m_Age = age;
        look.m_Sex = sex;
        // Replaces the empty look that CreateZebRecord has just set. Age and sex have to be in the
        // description before it is handed over.
        record->SetMAZDescription(look, MAZDescription::Default);
        return record;
    }

    // A house of that id whose town building is `building`, in `state`.
    static void AddHouse(SaveGame& game, const char* house, const char* building, int32_t state)
    {
        serialization::Database& database = game.GetDatabase();
        serialization::Object root = game.GetRoot();
        serialization::Array houses = root.GetArray("houses");
        serialization::Object object = database.CreateObject(database.GetStruct("House2"));
        object.Set("houseid", Symbol(house));
        object.Set("town_object_type", Symbol(building));
        // Grow by one, then fill the last slot. The unlock entry below is added the same way.
        houses.Resize(houses.Size() + 1);
        houses.Set(houses.Size() - 1, object);
        serialization::Array unlocks = root.GetArray("buildingunlocks");
        serialization::Object entry = database.CreateObject(database.GetStruct("BuildingUnlock2"));
        // The same symbol as the house's town_object_type, which is how the unlock state is
        // matched to the house.
        entry.Set("buildingid", Symbol(building));
        entry.Set<int32_t>("unlocked", state);
        unlocks.Resize(unlocks.Size() + 1);
        unlocks.Set(unlocks.Size() - 1, entry);
    }

    // Empties "zebs" and the record list.
    static void RemoveAllZebs(SaveGame& game)
    {
        // The array is emptied first, since the record list is rebuilt from it. With no elements
        // left there is nothing to initialise, hence false.
        game.GetRoot().GetArray("zebs").Resize(0);
        game.CreateZebRecords(false);
    }

    static std::vector<std::string> IdTexts(const SaveGame::ZebIdList& ids)
    {
        // Plain strings let a test compare a whole list with literals and print readable
        // differences.
        std::vector<std::string> texts;
        for (const Symbol& id : ids)
            texts.emplace_back(id.c_str());
        return texts;
    }

    // A member rather than a local, because the global instance points at it for the length of the
    // test.
    AudioData m_Audio;

private:
    std::unique_ptr<ObjectFactory> m_Objects;
    ObjectFactory* m_PreviousObjects = nullptr;
    std::unique_ptr<ActionFactory> m_Actions;
    ActionFactory* m_PreviousActions = nullptr;
    AudioData* m_PreviousAudio = nullptr;
    bool m_PreviousAllBuildingsOn = false;
};

} // namespace qf::app::test
