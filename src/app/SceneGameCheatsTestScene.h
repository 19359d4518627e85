// A game scene for the tests of fire alarms, shops, needs and the developer
// cheats: people that count their vomits, scripted shakes, and the calls
// into neighbours (loading screen, notifications, events, work, placing)
// noted in a log; over a saved new game with the test's own object types
// and motives.
#pragma once

#include "RecordingZebObject.h"
#include "savegame/MotiveFactory.h"
#include "savegame/NeedsTestSupport.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "app/AppEngine.h"
#include "app/LoadingScreenLayer.h"
#include "app/SceneGame.h"
#include "app/SceneGameTestScene.h"
#include "maz/MAZDescription.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Database.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::app::test {

// A person that counts its vomits and stays sea-sick once it is.
class CheatsZeb final : public RecordingZebObject {
public:
    using RecordingZebObject::RecordingZebObject;
    // The base version is not called, so a vomit does nothing here beyond raising the count.
    void StartVomit() override { ++m_Vomits; }
    // The nausea lasts the whole test: these people have no model whose
    // animation would end it, and the tests time the shakes against it.
    void ZebUpdateSeaSickness(int /*frameMS*/) override {}
    int m_Vomits = 0;
};

// A placed object that notes the 3-D animations it is told to play.
class CheatsAnimatedObject final : public MapObject {
public:
    CheatsAnimatedObject(const char* type, const char* id) : MapObject(Symbol(type), Symbol(id)) {}
    void SetAnim3D(const Symbol& anim, bool flag) override
    {
        // A set flag is kept as a trailing plus, so comparing one string checks both arguments:
        // "OPEN" with true is noted as "OPEN+", with false as "OPEN".
        m_Anims.push_back(std::string(anim.c_str()) + (flag ? "+" : ""));
    }
    void SetupCot() override { ++m_CotSetups; }
    std::vector<std::string> m_Anims;
    int m_CotSetups = 0;
};

class CheatsScene final : public SceneGame {
public:
    using SceneGame::SceneGame;
    using SceneGame::Update;

    // People made through this hook are CheatsZeb objects, which is what the unchecked cast in
    // Zeb() relies on.
    qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record) override
    {
        return qf::Ref<ZebObject>(new CheatsZeb(this, std::move(record)));
    }
    // The answer comes from the m_Shakes script and the elapsed time is ignored, so a test decides
    // beforehand what the checks will see.
    bool DetectShake(int32_t /*ms*/) override { return TakeScriptedShake(m_Shakes); }
    // The layer is held here instead of being passed on; as the pointer is shared, a test can
    // still examine it after the caller drops its own.
    void SetApplicationLoadingLayer(const std::shared_ptr<LoadingScreenLayer>& screen) override
    {
        m_LoadingLayer = screen;
    }
    // Null until a test sets m_Director. The scene does not own the director, so the test must
    // keep it alive while the scene can ask for it.
    NotificationDirector* GetNotificationDirector() const override { return m_Director; }
    // This and the next three overrides write to one log in place of the real work, so a test can
    // check the order of different calls too. SpawnZeb for ANN, for example, adds "spawn:ANN".
    void CompleteEvent(const Symbol& event) override { m_Log.push_back(std::string("event:") + event.c_str()); }
    void GotoWork(ZebObject* zeb) override { m_Log.push_back(std::string("work:") + zeb->GetID().c_str()); }
    void ShowQuitJob(ZebObject* zeb) override { m_Log.push_back(std::string("quit:") + zeb->GetID().c_str()); }
    void SpawnZeb(const Symbol& id) override { m_Log.push_back(std::string("spawn:") + id.c_str()); }

    // The cast is unchecked: it holds only for people made by NewZebObject. A null from GetZeb
    // stays null.
    CheatsZeb* Zeb(const char* id) const { return static_cast<CheatsZeb*>(GetZeb(Symbol(id))); }

    std::deque<bool> m_Shakes;
    std::shared_ptr<LoadingScreenLayer> m_LoadingLayer;
    NotificationDirector* m_Director = nullptr;
    std::vector<std::string> m_Log;
};

// Object types: people and pets, fire alarms, and inventory types of every
// kind the cheats tell apart, in a fixed order.
class SceneGameCheatsTest : public SaveGameZebsTest {
public:
    static constexpr float kHighest = 100.0f;

    // One line of the object type table. A null parent marks a root type, and a null mesh leaves
    // the field out of the database. The strings are plain pointers, so those returned by
    // ExtraTypes must outlive the call, as literals do.
    struct TypeRow {
        const char* m_Id;
        const char* m_Parent;
        int32_t m_Flags;
        bool m_Abstract;
        bool m_Bought;
        const char* m_Mesh;
    };

    // Types and people a test adds to the shared ones, given the person and
    // object flags of the type table.
    virtual std::vector<TypeRow> ExtraTypes(int32_t /*zebFlags*/, int32_t /*objectFlags*/) const { return {}; }
    // Called after the shared people are added and before the save is written and loaded again, so
    // whatever it adds to the game goes through that round trip as well.
    virtual void AddPeople(SaveGame& /*game*/) {}

    // The order matters: types and motives are installed before people that use them are added,
    // and the scene is built last, over the reloaded save.
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        ObjectsDatabaseBuilder types;
        const int32_t zeb = types.Bits("ObjectFlags", { "ObjectZeb" });
        const int32_t object = types.Bits("ObjectFlags", { "Object" });
        const int32_t bought = types.Bits("BuyCategory", { "Living" });
        // Each parent stands above its children; keep that when adding rows. The rows differ in
        // flags, abstractness, buy category and mesh: the cars are bought and have no object
        // flags, while the pebble has neither flags nor category.
        const TypeRow rows[] = {
            { "OBJECT_ABSTRACT_ZEB", nullptr, zeb, true, false, nullptr },
            { "OBJECT_ADULT_ZEB", "OBJECT_ABSTRACT_ZEB", zeb, true, false, nullptr },
            { "OBJECT_ADULT", "OBJECT_ADULT_ZEB", zeb, false, false, nullptr },
            { "OBJECT_ABSTRACT_CHILD", "OBJECT_ABSTRACT_ZEB", zeb, true, false, nullptr },
            { "OBJECT_INFANT", "OBJECT_ABSTRACT_CHILD", zeb, false, false, nullptr },
            { "OBJECT_TODDLER", "OBJECT_ABSTRACT_CHILD", zeb, false, false, nullptr },
            { "OBJECT_ABSTRACT_PET", nullptr, zeb, true, false, nullptr },
            { "OBJECT_CAT", "OBJECT_ABSTRACT_PET", zeb, false, false, nullptr },
            { "OBJECT_FIRE_EXTINGUISHER_RECEPTICLE", nullptr, object, false, true, "alarm.m3g" },
            { "OBJECT_TEST_LAMP", nullptr, object, false, true, "lamp.m3g" },
            { "OBJECT_ABSTRACT_COT", nullptr, object, true, false, nullptr },
            { "OBJECT_TEST_COT", "OBJECT_ABSTRACT_COT", object, false, false, "cot.m3g" },
            { "OBJECT_ABSTRACT_CAR", nullptr, 0, true, true, nullptr },
            { "OBJECT_CAR_RED", "OBJECT_ABSTRACT_CAR", 0, false, true, nullptr },
            { "OBJECT_CAR_BLUE", "OBJECT_ABSTRACT_CAR", 0, false, true, nullptr },
            { "OBJECT_TEST_GIFT", nullptr, 0, false, true, nullptr },
            { "OBJECT_ABSTRACT_MEAL", nullptr, 0, true, false, nullptr },
            { "OBJECT_MEAL_SOUP", "OBJECT_ABSTRACT_MEAL", 0, false, false, nullptr },
            { "OBJECT_MEAL_PIE", "OBJECT_ABSTRACT_MEAL", 0, false, false, nullptr },
            { "OBJECT_ABSTRACT_SEEDS", nullptr, 0, true, false, nullptr },
            { "OBJECT_SEEDS_BEAN", "OBJECT_ABSTRACT_SEEDS", 0, false, false, nullptr },
            { "OBJECT_SEEDS_PEA", "OBJECT_ABSTRACT_SEEDS", 0, false, false, nullptr },
            { "OBJECT_TEST_PEBBLE", nullptr, 0, false, false, nullptr },
        };
        // Extra rows go after the shared ones, so they can name a shared type as parent and leave
        // the shared order unchanged.
        std::vector<TypeRow> all(std::begin(rows), std::end(rows));
        for (const TypeRow& row : ExtraTypes(zeb, object))
            all.push_back(row);
        for (const TypeRow& row : all) {
            serialization::Object entry = types.AddType(row.m_Id, row.m_Parent);
            // Flags are written even when zero, whereas the fields below are set only when the row
            // has something to say, leaving them absent otherwise.
            entry.Set<int32_t>("flags", row.m_Flags);
            if (row.m_Abstract)
                entry.Set<bool>("abstract", true);
            if (row.m_Bought)
                entry.Set<int32_t>("buy_category", bought);
            if (row.m_Mesh)
                entry.Set("mesh", CString(row.m_Mesh));
        }
        // The file is written under m_Root, but Reload below gets the path without that prefix.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/cheat_types.sb", types.Image()));
        // Remembered before the test's own factory is made, because TearDown puts this pointer
        // back.
        m_FactoryBefore = ObjectFactory::m_Instance;
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload("/tmp/cheat_types.sb"));

        serialization::Database motives;
        FillMotiveTable(motives, kHighest,
                        { { "MOTIVE_HUNGER", { { "OBJECT_ADULT", -1.0f } } },
                          { "MOTIVE_ENERGY", { { "OBJECT_ADULT", -1.0f } } },
                          { "MOTIVE_PLAY", { { "OBJECT_CAT", -1.0f } } } });
        MemoryBuffer buffer;
        MemoryBufferStream stream(buffer);
        ASSERT_TRUE(motives.Save(stream));
        // The explicit size matters: the saved database is binary, and a string built from the
        // pointer alone would end at the first zero byte.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/cheat_motives.sb",
                                  std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize())));
        m_Motives.emplace();
        (*m_Motives)->ApplyDatabaseUpdate("/tmp/cheat_motives.sb");
        // Exactly the three motives filled in above: the update was read, and no others are
        // present.
        ASSERT_EQ((*m_Motives)->GetMotives().size(), 3u);

        const Symbol adult = MAZDescription::AgeAdult;
        SaveGame& game = Game();
        // The new game's own people go first, so the household consists of those added below.
        RemoveAllZebs(game);
        // Both motives start at 10, far below kHighest, so a cheat that raises them has a visible
        // effect.
        auto human = [&game, adult](const char* id, const char* home) {
            std::shared_ptr<ZebRecord> record = AddZeb(game, id, "OBJECT_ADULT", home, adult);
            record->GetMotiveKeeper().AddMotive(Symbol("MOTIVE_HUNGER"), 10.0f);
            record->GetMotiveKeeper().AddMotive(Symbol("MOTIVE_ENERGY"), 10.0f);
            return record;
        };
        human("ANN", "HOUSE_PLAYER_HOME");
        human("BOB", "HOUSE_PLAYER_HOME");
        human("CID", "HOUSE_PLAYER_HOME");
        human("DEE", "HOUSE_OTHER");
        // The cat gets only the motive whose table row names OBJECT_CAT, as the adults get the two
        // that name OBJECT_ADULT.
        AddZeb(game, "TOM", "OBJECT_CAT", "HOUSE_PLAYER_HOME", MAZDescription::AgeCat)
            ->GetMotiveKeeper()
            .AddMotive(Symbol("MOTIVE_PLAY"), 10.0f);
        AddPeople(game);
        game.SetPlayerZeb(Symbol("ANN"));
        // From here on the tests use the loaded save, not `game`; changes made to `game` later
        // would not reach the scene.
        m_Save = SaveAndLoad();
        ASSERT_NE(m_Save, nullptr);
        m_Engine = std::make_unique<AppEngine>();
        m_Engine->SetSaveGame(m_Save);
        m_Scene = std::make_unique<CheatsScene>(m_Engine.get());
        // The world is set before InitZebs, so the people are created in a scene that already has
        // one.
        m_Scene->SetZebWorld(std::make_shared<ZebWorld>());
        m_Scene->InitZebs();
    }

    void TearDown() override
    {
        // Taken down in reverse order of creation: the scene was given a raw pointer to the
        // engine, so it must go before it.
        m_Scene.reset();
        m_Engine.reset();
        m_Save.reset();
        m_Motives.reset();
        m_Factory.reset();
        ObjectFactory::m_Instance = m_FactoryBefore;
        SaveGameZebsTest::TearDown();
    }

    // The person enters the lot shown.
    CheatsZeb* Enter(const char* id)
    {
        // The id must be one the scene knows, as the result is used without a null check.
        CheatsZeb* zeb = m_Scene->Zeb(id);
        m_Scene->AddObject(zeb, false);
        m_Scene->AddToActiveZebs(zeb);
        return zeb;
    }

    // An object of the type placed at the point.
    CheatsAnimatedObject* Place(const char* type, const char* id,
                                const Vectormath::Aos::Point3& at = Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f))
    {
        auto* object = new CheatsAnimatedObject(type, id);
        // The type is looked up in the fixture's factory, so it should be a row of the table or of
        // ExtraTypes. Type and position are set before the scene receives the object.
        object->SetObjectType(m_Factory->GetObjectType(Symbol(type)));
        object->SetPos(at);
        m_Scene->AddObject(object, false);
        return object;
    }

    float Motive(const char* zeb, const char* motive) const
    {
        // Reads the level from the save's record, not from the live person in the scene.
        return m_Save->GetZebRecord(Symbol(zeb))->GetMotiveLevel(Symbol(motive));
    }

    std::unique_ptr<ObjectFactory> m_Factory;
    ObjectFactory* m_FactoryBefore = nullptr;
    std::optional<InstalledMotiveFactory> m_Motives;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<AppEngine> m_Engine;
    std::unique_ptr<CheatsScene> m_Scene;
};

} // namespace qf::app::test
