// A game scene for the event, reward, catch-up and resume tests: a saved
// household of scripted people, object types with the building families,
// the scene's own notification director and help, and a camera whose calls
// are logged and whose answers are scripted.
#pragma once

#include "RecordingNotificationDirector.h"
#include "RecordingHelpManager.h"
#include "RecordingZebObject.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "app/AppEngine.h"
#include "app/SceneGame.h"
#include "app/SceneGameTestScene.h"
#include "app/SceneTestObjectTypes.h"
#include "definitions/ActionTestSupport.h"
#include "house/live/Room.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/ZebObject.h"
#include "world/live/ZebWorld.h"
#include "world/live/ZebLoader.h"
#include "worldview/ui/gamecamera/Frustum.h"
#include "worldview/ui/gamecamera/GameCameraAnimating.h"
#include "worldview/ui/gamecamera/SlowInSlowOutTransition.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {

using EventsLog = std::vector<std::string>;

// A person whose event answers and catch-up are scripted and logged.
class EventsZeb final : public RecordingZebObject {
public:
    // The log is borrowed and written to without a null check. The scene passes its own, so
    // entries from the people and from the camera stand in one list in the order they happened.
    EventsZeb(ISceneGame* scene, std::shared_ptr<ZebRecord> record, EventsLog* log)
        : RecordingZebObject(scene, std::move(record)), m_Log(log)
    {
    }
    // The room is what the test put in m_Room and is not worked out from the person's position.
    std::shared_ptr<Room> GetRoom() const override { return m_Room; }
    // The base class records the call first and its answer is dropped; what the caller gets is
    // m_Responds.
    bool RespondToEvent(const Symbol& event, MapObject* source, MapObject* target) override
    {
        RecordingZebObject::RespondToEvent(event, source, target);
        m_Log->push_back(std::string("asked:") + GetID().c_str());
        return m_Responds;
    }
    bool IsDoingSupportAction() const override { return m_Supporting; }
    bool IsPersistenceValid(const Symbol&) const override { return m_PersistenceValid; }
    // Returns true to ask for another pass until m_PassesWanted have been made: with 3 the answers
    // are true, true, false, and with the default 1 the first answer is already false. The hook
    // runs after the pass is counted and before the answer, so it can still change that answer.
    bool RestoreRealTimeActionState(float seconds) override
    {
        m_Log->push_back(std::string("restore:") + GetID().c_str());
        m_Seconds.push_back(seconds);
        ++m_Passes;
        if (m_OnRestore)
            m_OnRestore();
        return m_Passes < m_PassesWanted;
    }
    void PostRestoreRealTimeActionState(float seconds) override
    {
        m_PostSeconds = seconds;
        // Noted at the moment of the call, because the flag may have changed by the time a test
        // looks.
        m_WasRestoringAtPost = IsAbstractUpdate();
    }
    Symbol GetZebPhaseID() const override { return m_Phase; }
    // Logs the request and leaves the motive itself unchanged. The level is written with six
    // decimals, so 0.5 ends the entry as "=0.500000".
    void SetMotiveLevel(const Symbol& motive, float level) override
    {
        m_Log->push_back(std::string("motive:") + motive.c_str() + "=" + std::to_string(level));
    }
    IZebObject* GetActionAssociatedZeb() const override { return m_Partner; }
    // The reminder is due until shown, as the test says.
    bool GoToWorkMessageNeeded() override { return m_WorkReminderDue; }
    void GotoWorkMessageShown() override { m_WorkReminderDue = false; }

    std::shared_ptr<Room> m_Room;
    bool m_Responds = false;
    bool m_Supporting = false;
    bool m_PersistenceValid = true;
    // Passes after which it no longer asks for another one.
    int m_PassesWanted = 1;
    // Counts passes over the person's whole life; a test that runs a second catch-up must reset it
    // or raise m_PassesWanted.
    int m_Passes = 0;
    std::function<void()> m_OnRestore;
    std::vector<float> m_Seconds;
    // Negative until the closing call has come, which tells no call apart from a call with 0
    // seconds.
    float m_PostSeconds = -1.0f;
    bool m_WasRestoringAtPost = false;
    Symbol m_Phase;
    ZebObject* m_Partner = nullptr;
    bool m_WorkReminderDue = false;

private:
    EventsLog* m_Log;
};

// A world whose house is a plain field, so a test can move the scene to another house by assigning
// to it.
class EventsWorld final : public ZebWorld {
public:
    Symbol GetHouseID() const override { return m_House; }
    Symbol m_House { "HOUSE_PLAYER_HOME" };
};

// The scene under test. Camera calls and full-screen effects become log entries, and the answers
// it gives come from public fields that a test sets beforehand. SetPlayer is logged and then also
// carried out by SceneGame.
class EventsScene final : public RecordingPeopleScene {
public:
    using SceneGame::GetHelpManager;
    using SceneGame::GetNotificationDirector;
    using RecordingPeopleScene::RecordingPeopleScene;

    // People made through here are EventsZeb objects, which is what makes the static_cast in Zeb
    // valid. An unknown id still gives null there.
    qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record) override
    {
        return qf::Ref<ZebObject>(new EventsZeb(this, std::move(record), &m_Log));
    }
    EventsZeb* Zeb(const char* id) const { return static_cast<EventsZeb*>(GetZeb(Symbol(id))); }

    NotificationDirector* GetNotificationDirector() const override
    {
        // With an outside director set, requests go to that one and no longer show up in the
        // fixture's Queued, which reads m_Director.
        return m_OutsideDirector ? m_OutsideDirector : &m_Director;
    }
    HelpManager* GetHelpManager() const override { return &m_Help; }

    void SetCameraLookAt(MapObject* object) override
    {
        m_Log.push_back(std::string("look-at:") + (object ? object->GetID().c_str() : "none"));
    }
    void SetZoom(float zoom) override { m_Log.push_back("zoom:" + std::to_string(zoom)); }
    float GetCameraMinZoom() const override { return 0.25f; }
    void StartAnimatingCamera(const char* file) override { m_Log.push_back(std::string("intro-camera:") + file); }
    gamecamera::GameCameraAnimating* GetAnimatingCamera() const override { return m_IntroCamera.get(); }
    // Null when m_HasCamera is off, for the case of a scene without a camera transition.
    gamecamera::CameraTransition* GetCameraTransition() override { return m_HasCamera ? &m_Transition : nullptr; }
    // Every plane keeps x >= 0: the half of the lot in front of the camera.
    gamecamera::Frustum GetCameraFrustum() const override
    {
        gamecamera::Frustum frustum;
        // With the plane (1, 0, 0, 0) a point's distance is simply its x: a person at x 5 is in
        // view and one at x -5 is not. The x given to Enter thus decides who is seen.
        for (int i = 0; i < gamecamera::Frustum::kPlaneCount; ++i)
            frustum.SetPlane(i, Vectormath::Aos::Vector4(1.0f, 0.0f, 0.0f, 0.0f));
        return frustum;
    }
    bool DancefloorContainsZebs(const ZebObject*, const ZebObject*) const override { return m_OnDancefloor; }
    void SetPlayer(const Symbol& id) override
    {
        m_Log.push_back(std::string("player:") + id.c_str());
        SceneGame::SetPlayer(id);
    }
    bool ShowResumeInterstitial() override
    {
        // Just an ad that was ready is logged; a refused one leaves no entry.
        if (m_AdReady)
            m_Log.push_back("interstitial");
        return m_AdReady;
    }
    void MaxMotivesForAll() override { m_Log.push_back("max-motives"); }

    EventsLog m_Log;
    // Mutable because the const getter hands out a pointer that can be changed.
    mutable RecordingNotificationDirector m_Director;
    // A queue that outlives the scene, as the application's does; the
    // scene's own when null.
    NotificationDirector* m_OutsideDirector = nullptr;
    mutable RecordingHelpManager m_Help;
    gamecamera::SlowInSlowOutTransition m_Transition;
    std::unique_ptr<gamecamera::GameCameraAnimating> m_IntroCamera;
    bool m_HasCamera = true;
    bool m_OnDancefloor = false;
    bool m_AdReady = false;
};

// A household of the player's home (ANN the player, BOB, CAL) and a
// neighbour (NED) in a saved game, with the scene made and its people live.
class SceneGameEventsTest : public SaveGameZebsTest {
public:
    // The order matters: object types and actions are in place before the save is built, the
    // engine has the save before the scene is made, and the scene has its world before InitZebs
    // brings the people to life.
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        ObjectsDatabaseBuilder types;
        SceneTestObjectTypes lot(types);
        const int32_t zeb = lot.ZebFlag();
        const int32_t object = lot.ObjectFlag();
        // Parents are added before the types that name them, so each family can be followed from
        // its abstract type down.
        auto add = [&lot](const char* id, const char* parent, int32_t flags) { lot.Add(id, parent, flags); };
        add("OBJECT_ABSTRACT_ZEB", nullptr, zeb);
        add("OBJECT_ADULT_ZEB", "OBJECT_ABSTRACT_ZEB", zeb);
        add("OBJECT_ADULT", "OBJECT_ADULT_ZEB", zeb);
        add("OBJECT_ABSTRACT_PET", nullptr, 0);
        add("OBJECT_CAT", "OBJECT_ABSTRACT_PET", object);
        add("OBJECT_TEST_STATUE", nullptr, object);
        add("OBJECT_MM_LAKE", nullptr, object);
        add("OBJECT_ABSTRACT_BUILDING_SOCIAL", nullptr, 0);
        add("OBJECT_TEST_CLUB", "OBJECT_ABSTRACT_BUILDING_SOCIAL", object);
        add("OBJECT_ABSTRACT_WORKPLACE", nullptr, 0);
        add("OBJECT_TEST_OFFICE", "OBJECT_ABSTRACT_WORKPLACE", object);
        add("OBJECT_ABSTRACT_BUSINESS", nullptr, 0);
        add("OBJECT_TEST_SHOP", "OBJECT_ABSTRACT_BUSINESS", object);
        add("OBJECT_TEST_TOWER", nullptr, object);
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/events_types.sb", types.Image()));
        // Taken before the new factory is made, so TearDown can put the earlier one back.
        m_FactoryBefore = ObjectFactory::m_Instance;
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload("/tmp/events_types.sb"));

        ActionDatabaseBuilder actions;
        actions.Add("EVENT_TEST_PARTY");
        actions.SetActionFlags(actions.Add("EVENT_TEST_HOUSEHOLD"), { "AtHome" });
        actions.SetActionFlags(actions.Add("EVENT_TEST_ONCE"), { "ActionEventOnce" });
        m_ActionsBefore = ActionFactory::m_Instance;
        m_EventActions = std::make_unique<ActionFactory>();
        ASSERT_TRUE(m_EventActions->ApplyDatabase(actions.Get()));
        ActionFactory::m_Instance = m_EventActions.get();

        const Symbol adult = MAZDescription::AgeAdult;
        SaveGame& game = Game();
        // Starts from an empty list, so the household is exactly the four people added below.
        RemoveAllZebs(game);
        AddZeb(game, "ANN", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult);
        AddZeb(game, "BOB", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult);
        AddZeb(game, "CAL", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult);
        AddZeb(game, "NED", "OBJECT_ADULT", "HOUSE_NEIGHBOUR", adult);
        game.SetPlayerZeb(Symbol("ANN"));
        PrepareGame(game);
        // The scene runs on the save as read back from storage, so later changes to Game() are not
        // the way to alter it; use PrepareGame before this point or m_Save after it.
        m_Save = SaveAndLoad();
        ASSERT_NE(m_Save, nullptr);
        m_Engine = std::make_unique<AppEngine>();
        m_Engine->SetSaveGame(m_Save);
        m_World = std::make_shared<EventsWorld>();
        m_Scene = std::make_unique<EventsScene>(m_Engine.get());
        m_Scene->SetZebWorld(m_World);
        m_Scene->InitZebs();
    }

    // Undoes SetUp from the top down: the loader lets go first, then the scene goes before the
    // engine it points to, and the factories go after the scene whose objects came from them.
    void TearDown() override
    {
        ZebLoader::GetInstance()->Reset();
        m_Scene.reset();
        m_Engine.reset();
        m_Save.reset();
        // The global pointer is switched back before the test's factory is destroyed, so it does
        // not point to a dead object in between.
        ActionFactory::m_Instance = m_ActionsBefore;
        m_EventActions.reset();
        m_Factory.reset();
        // Set after the factory is gone, so the earlier value stands whatever the factory's end
        // does to the pointer.
        ObjectFactory::m_Instance = m_FactoryBefore;
        SaveGameZebsTest::TearDown();
    }

    // The person placed in the lot at the point, in the room.
    EventsZeb* Enter(const char* id, float x = 0.0f, const std::shared_ptr<Room>& room = {})
    {
        // The id must belong to someone live in the scene, as the result is used without a null
        // check. Position and room are set before the person joins the lot, so code that runs on
        // joining already sees them.
        EventsZeb* zeb = m_Scene->Zeb(id);
        zeb->SetPos(Vectormath::Aos::Point3(x, 0.0f, 0.0f));
        zeb->m_Room = room;
        m_Scene->AddObject(zeb, false);
        m_Scene->AddToActiveZebs(zeb);
        return zeb;
    }

    // The kinds of the director's queued requests, oldest first.
    std::vector<std::string> Queued() const
    {
        std::vector<std::string> kinds;
        for (const RecordingNotificationDirector::Request& request : m_Scene->m_Director.GetQueue())
            kinds.push_back(request.m_Kind);
        return kinds;
    }

protected:
    // The save before it is written and read back.
    virtual void PrepareGame(SaveGame&) {}

    std::unique_ptr<ObjectFactory> m_Factory;
    ObjectFactory* m_FactoryBefore = nullptr;
    std::unique_ptr<ActionFactory> m_EventActions;
    ActionFactory* m_ActionsBefore = nullptr;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<AppEngine> m_Engine;
    std::shared_ptr<EventsWorld> m_World;
    std::unique_ptr<EventsScene> m_Scene;
};

} // namespace qf::app::test
