// Test support for the action queue: an actions table built in code with
// every action flag the queue reads, a scene that records what the queue asks
// of it (both of its faces, its icon layer and goal keeper), and a person
// whose idleness follows its current action and who records what later work
// fills in (experience, celebrations, the walk-to marker).
#pragma once

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Database.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldview/ui/IconLayer.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

// An actions database whose stored flag enum names every action flag.
class QueueActions {
public:
    QueueActions() : m_Database(std::make_shared<serialization::Database>())
    {
        m_Flags = AddStoredEnum(*m_Database, "ActionFlag",
                                {"Zeb", "Idle", "HiddenAction", "CarrySafe", "DisabledInBuildMode", "NoResponse",
                                 "SupportAction", "Extrinsic", "SoftInterupt", "ShellAction"});
        AddStoredEnum(*m_Database, "ActorFlag", {"Adult"});
        AddStoredEnum(*m_Database, "WalkSpeedFlags", {"Walk"});
        AddStoredEnum(*m_Database, "AnimVariationFlag", {"AdultFemale"});
        m_Entries = ObjectArray(m_Database->GetRoot(), "actions");
    }

    // An action with the flags and phases (each a phase id) given.
    serialization::Object Add(const char* id, std::initializer_list<const char*> flags,
                              std::initializer_list<const char*> phases = {"PHASE_ANIM"})
    {
        serialization::Object entry = AppendObject(m_Entries);
        entry.Set("actionid", id);
        entry.Set("flags", StoredBits(m_Flags, flags));
        for (const char* phase : phases)
            AppendObject(ObjectArray(entry, "phases")).Set("phaseid", phase);
        return entry;
    }
    static serialization::Object Phase(serialization::Object entry, int index)
    {
        return entry.GetArray("phases").GetObject(index);
    }

    std::shared_ptr<serialization::Database> Get() const { return m_Database; }

private:
    std::shared_ptr<serialization::Database> m_Database;
    serialization::Enum m_Flags;
    serialization::Array m_Entries;
};

class RecordingQueueIcons final : public IconLayer {
public:
    void RemoveObjectActionEffects(MapObject* object) override { m_Calls.push_back("remove"); (void)object; }
    void RemoveBusyEffect(const ZebObject* zeb) override { m_Calls.push_back("busy"); (void)zeb; }
    void HideObjectActionEffects(const Symbol& actionId) override
    {
        m_Calls.push_back(std::string("hide ") + actionId.c_str());
    }
    void ShowObjectActionEffects() override { m_Calls.push_back("show"); }
    void ShowObjectActionEffectsOfAction(const Symbol& actionId) override
    {
        m_Calls.push_back(std::string("show ") + actionId.c_str());
    }

    std::vector<std::string> m_Calls;
};

// The goal checks the queue makes, as texts.
class RecordingQueueGoals final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    void CheckTimedActionGoalComplete(const Action* action, const Symbol& objectType) override
    {
        m_Checks.push_back(std::string("begun ") + action->GetID().c_str() + " " + objectType.c_str());
    }
    void CheckGoalCompleteOnActionEnd(const Action* action, IZebObject*, IMapObject*, const Symbol&) override
    {
        m_Checks.push_back(std::string("ended ") + action->GetID().c_str());
    }

    std::vector<std::string> m_Checks;
};

// A scene that records the calls of the queue, registered as the current one
// while it lives.
class QueueTestScene final : public ISceneGame, public IPlacedObjectScene {
public:
    QueueTestScene() { IPlacedObjectScene::SetCurrent(this); }
    ~QueueTestScene()
    {
        if (IPlacedObjectScene::GetCurrent() == this)
            IPlacedObjectScene::SetCurrent(nullptr);
    }

    // ISceneGame
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    void AdvertiseEvent(const Symbol& event, ZebObject* source, MapObject*, int) override
    {
        m_Calls.push_back(std::string("advertise ") + event.c_str());
        (void)source;
    }
    void CompleteEvent(const Symbol& event, ZebObject*) override
    {
        m_Calls.push_back(std::string("complete ") + event.c_str());
    }
    void MakeActiveZebPlayer() override { m_Calls.push_back("make player"); }
    void SetCameraFollow(MapObject* object) override
    {
        m_CameraTarget = object;
        m_Calls.push_back(object ? "follow" : "follow none");
    }
    MapObject* GetCameraTarget() const override { return m_CameraTarget; }
    void GotoMap() override { m_Calls.push_back("goto map"); }

    // IPlacedObjectScene
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    int32_t GetSceneState() const override { return m_State; }
    IconLayer* GetIconLayer() const override { return &m_Icons; }
    std::vector<IZebObject*> GetActiveZebObjects() const override { return m_Active; }
    void CreateWakeupAlarm(ZebObject*, float) override { m_Calls.push_back("wakeup alarm"); }
    void CancelActionAlarmFor(ZebObject*) override { m_Calls.push_back("cancel alarm"); }
    void RefreshCotIconVisibility() override {}

    // Forgets what was recorded so far: a new person already enters its
    // idle state and begins its idle action.
    void ClearRecords()
    {
        m_Calls.clear();
        m_Icons.m_Calls.clear();
        m_Goals.m_Checks.clear();
    }

    std::vector<std::string> m_Calls;
    int32_t m_State = 0;
    IZebObject* m_Player = nullptr;
    MapObject* m_CameraTarget = nullptr;
    std::vector<IZebObject*> m_Active;
    mutable RecordingQueueIcons m_Icons;
    RecordingQueueGoals m_Goals;
};

// A person whose idleness and significance follow its current action, and
// who records what the rest of a person's life would do.
class QueueZeb : public ZebObject {
public:
    using ZebObject::ZebObject;

    bool IsIdle() const override
    {
        const Action* action = GetAction();
        return !action || action->HasFlag(Action::Idle);
    }
    bool DoingSignificantAction() const override { return !IsIdle(); }
    bool IsBusy() const override { return DoingSignificantAction(); }
    bool IsInPool() const override { return m_InPool; }
    Symbol CanLeaveScene() const override { return m_LeaveReason; }
    bool IsHobbyTraining() const override { return m_HobbyTraining; }
    void AdjustXP(int amount, const std::wstring* reason) override
    {
        m_XP.push_back(amount);
        (void)reason;
    }
    // Every ended action, and whether it ended early.
    Symbol GetActionCompleteCelebration(bool cancelled, MapObject*& target) override
    {
        m_Ended.push_back(std::string(GetZebActionID().c_str()) + (cancelled ? " early" : ""));
        target = nullptr;
        return cancelled ? Symbol() : m_Celebration;
    }
    void SetWalkToMarkerVisible(bool show) override
    {
        if (!show)
            ++m_MarkerHidden;
    }
    void PutOnHomeClothes() override { ++m_HomeClothes; }

    bool m_InPool = false;
    bool m_HobbyTraining = false;
    Symbol m_LeaveReason;
    Symbol m_Celebration;
    std::vector<int> m_XP;
    std::vector<std::string> m_Ended;
    int m_MarkerHidden = 0;
    int m_HomeClothes = 0;
};

} // namespace qf::app::test
