// For the HUD widgets' tests: a widget that records the last clip it was
// asked to play, and a goal keeper and a game scene whose answers the test
// sets and which record what the widgets ask of them.
#pragma once

#include "game/ISceneGame.h"
#include "game/TownValueReward.h"
#include "goals/IGoalKeeper.h"
#include "qf/scene2dnew/Node.h"
#include "savegame/ObjectRecord.h"
#include "worldgrid/Tile.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qf::app {

// Stands in for the parts of the game that HUD widgets talk to, answering queries from plain
// fields and turning requests into strings. A test fills the fields, drives a widget, then
// compares the recorded strings in order. The scene owns the goal keeper and hands it out, so one
// scene object serves for both. The recorder wraps a real widget class instead: it notes the
// requested clip name and still passes the call on, so the widget animates as usual.
template <class Base>
class ClipRecorder final : public Base {
public:
    using Base::Base;
    bool SetAnimation(qf::Symbol name, float time, bool reversed, float speed) override
    {
        // Noted before the base class runs, so the name is kept even if the base cannot play that
        // clip.
        m_Clip = name.c_str();
        return Base::SetAnimation(name, time, reversed, speed);
    }
    // The clip the button plays in that state (buttons only).
    std::string ClipOf(int state)
    {
        // Cleared first, so a state that asks for no clip gives an empty string and not the
        // previous name.
        m_Clip.clear();
        // As a template member, this is compiled only where ClipOf() is called, so a base without
        // UpdateAnimation() can still be wrapped.
        this->UpdateAnimation(state);
        return m_Clip;
    }
    std::string m_Clip;
};

// Answers goal queries by looking names up in sets the test fills. Requests to start or show a
// goal go to m_Asked, completed checks to m_Log, and neither changes the sets.
class HUDTestKeeper final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol& symbol, GoalType type) override
    {
        // A symbol "A" with type 2 is logged as "check:A/2".
        m_Log.push_back("check:" + std::string(symbol.c_str()) + "/" + std::to_string(type));
    }
    void CheckGoalTypeAutoComplete(GoalType type) override { m_Log.push_back("auto:" + std::to_string(type)); }
    bool IsTriggered(const Symbol& goal) const override { return m_Triggered.count(goal.c_str()) != 0; }
    bool IsWithinFocusTime(const Goal&) const override { return false; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    bool IsCompleted(const Symbol& goal) const override { return m_Completed.count(goal.c_str()) != 0; }
    bool HasGoal(const Symbol& goal) const override { return m_Held.count(goal.c_str()) != 0; }
    Symbol GetMainGoal() const override { return m_Main; }
    Symbol GetParallelGoal() const override { return m_Parallel; }
    Symbol GetFirstPendingParallelGoal() const override { return m_Pending; }
    void NewGoal(const Symbol& goal, bool show) override
    {
        // The sign records the `show` flag: "goal:A+" when it is true, "goal:A-" when it is false.
        m_Asked.push_back("goal:" + std::string(goal.c_str()) + (show ? "+" : "-"));
    }
    void NewParallelGoal(const Symbol& goal, bool show) override
    {
        m_Asked.push_back("parallel:" + std::string(goal.c_str()) + (show ? "+" : "-"));
    }
    void ShowActiveGoal(const Symbol& goal) override { m_Asked.push_back("show:" + std::string(goal.c_str())); }
    bool IsParallelGoalButtonAvailable() const override { return m_ParallelButton; }
    void SetRefreshPending() override { ++m_RefreshPending; }

    Symbol m_Main;
    Symbol m_Parallel;
    Symbol m_Pending;
    std::set<std::string> m_Triggered;
    std::set<std::string> m_Completed;
    std::set<std::string> m_Held;
    bool m_ParallelButton = false;
    // The goals asked for or shown, and the checks and events completed.
    std::vector<std::string> m_Asked;
    std::vector<std::string> m_Log;
    int m_RefreshPending = 0;
};

// Answers mode queries from independent flags and only logs scene changes. GotoMap() leaves
// m_MapMode as it was, so a test that needs the new mode sets the flags itself.
class HUDTestScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    void Save() override {}
    IGoalKeeper* GetGoalKeeper() override { return &m_Keeper; }
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    IZebObject* GetZeb(const Symbol& id) const override
    {
        const auto found = m_Zebs.find(id.c_str());
        // An id the test did not register gives null.
        return found != m_Zebs.end() ? found->second : nullptr;
    }
    bool IsMapMode() const override { return m_MapMode; }
    bool IsHouseMode() const override { return m_HouseMode; }
    bool IsInMainGame() const override { return m_MainGame; }
    bool IsHouseTemplateEditing() const override { return m_TemplateEditing; }
    bool IsPlayerAtHome() const override { return m_AtHome; }
    bool IsPlayerAtCommunityLot() const override { return m_AtCommunityLot; }
    bool IsMinigameActive() const override { return m_Minigame; }
    int32_t GetTownMapRewardMask() const override { return m_RewardMask; }
    int32_t GetMaxZebModelsLoaded() const override { return m_MaxZebs; }
    // Goes to the keeper's log and not the scene's, so events and goal checks can be compared in
    // one sequence. The bare event name has no prefix.
    void CompleteEvent(const Symbol& event, ZebObject*) override { m_Keeper.m_Log.push_back(event.c_str()); }
    void GotoMap() override { m_Log.push_back("map"); }
    void GoHome(bool flag) override { m_Log.push_back(flag ? "home+" : "home-"); }
    void GotoWork(ZebObject*) override { m_Log.push_back("work"); }
    void GotoBuildMode() override { m_Log.push_back("build"); }
    void OpenMAZShop(ZebObject*, const Symbol& context) override
    {
        m_Log.push_back("maz:" + std::string(context.c_str()));
    }

    HUDTestKeeper m_Keeper;
    // Plain pointers: the test keeps these objects alive for as long as the scene is used.
    std::map<std::string, IZebObject*> m_Zebs;
    IZebObject* m_Player = nullptr;
    bool m_MapMode = false;
    // The starting state is the main game, in house mode, with the player at home.
    bool m_HouseMode = true;
    bool m_MainGame = true;
    bool m_TemplateEditing = false;
    bool m_AtHome = true;
    bool m_AtCommunityLot = false;
    bool m_Minigame = false;
    int32_t m_RewardMask = 0;
    int32_t m_MaxZebs = 6;
    // The scene changes asked for.
    std::vector<std::string> m_Log;
};

} // namespace qf::app
