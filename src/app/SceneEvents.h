// The scene as the meeting point of the people, the goals and the dialogs:
// events offered to the people around and completed for the goals, the
// rewards the relationship and town-value tables pay out, the goal
// presentation, photo goals, and the checks of every game tick.
#pragma once

#include "symbols/ZebSymbol.h"

#include <functional>
#include <memory>

namespace qf::app {

class AppEngine;
class Goal;
class HelpManager;
class MapObject;
class NotificationDirector;
class SaveGame;
class SceneGame;
class ZebObject;
struct TownValueReward;

class SceneEvents {
public:
    // What the events ask of the scene besides its public operations, each
    // null (or empty) for none: the save shown, the engine, the
    // application's notification director and its tutorial help.
    struct Neighbours {
        std::function<std::shared_ptr<SaveGame>()> m_SaveGame;
        std::function<AppEngine*()> m_Engine;
        std::function<NotificationDirector*()> m_Director;
        std::function<HelpManager*()> m_Help;
    };

    SceneEvents(SceneGame& scene, Neighbours neighbours);

    // Offers the event to the active people in the map's order, except
    // `source` and `target`; a radius above 0 limits it to `source`'s room
    // and that distance. The event's action may limit it to the household
    // of the house shown, and may end it at the first person who responds.
    void AdvertiseEvent(const Symbol& event, ZebObject* source, MapObject* target, int radius);
    // Completes the event for the goals, the person (when given) and the
    // help; the empty symbol does nothing.
    void CompleteEvent(const Symbol& event, ZebObject* zeb);
    void WatchedConditionalEvent(const Symbol& type, const Symbol& object);
    void WatchedEvent(const Symbol& event);
    // Paid on top of the rewards the person already paid for the state.
    void OnRelationshipRewardReceived(const Symbol& state, const ZebObject* a, const ZebObject* b);
    void OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward);
    // The goal-finished notice waits for the camera to reach a person who
    // completed the goal; otherwise it is queued at once.
    void ShowGoalCompleted(ZebObject* zeb, const Goal* goal);
    // Completes the active photo goals whose focus type is in view; nothing
    // on the town map.
    void CheckPhotoGoalComplete();
    void CheckForBuildingCompletion();
    void CheckForGotoWorkMessages();
    void CheckChallengeDialogTrigger();
    bool IsPlayerAtHome() const;
    bool IsPlayerAtCommunityLot() const;

private:
    std::shared_ptr<SaveGame> Save() const;
    NotificationDirector* Director() const;

    SceneGame& m_Scene;
    Neighbours m_Neighbours;
};

} // namespace qf::app
