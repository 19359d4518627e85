// An idle person chooses what to do by itself: the idle state's frame (out
// of the way first, then the cool-down, then the scene's turn), the dispatch
// by kind of person, and a pet called over by an object.
#include "people/live/ZebAutonomy.h"

#include "people/live/ZebObject.h"

#include "contextmenus/ui/ContextMenuLayer.h"
#include "data/DigReward.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "people/live/MinigameComponent.h"
#include "people/live/GhostComponent.h"
#include "people/live/Autonomy.h"
#include "qf/math/Saturate.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/LocationAI.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cstdint>

namespace qf::app {

namespace {

// Tile attribute bits of the in-the-way check: a stair-use count of 2 or
// more, an intention count of 2 or more.
constexpr uint32_t kAutonomyStairUseCrowded = 0x6000;
constexpr uint32_t kAutonomyIntentionCrowded = 0xF0000;

bool AutonomyMenuIsOpen(const ZebObject& person)
{
    IPlacedObjectScene* scene = person.GetPlacedObjectScene();
    ContextMenuLayer* layer = scene ? scene->GetSceneContextMenuLayer() : nullptr;
    return layer && layer->IsOpen();
}

} // namespace

ZebAutonomy::ZebAutonomy(ZebObject& person) : m_Person(person) {}

bool ZebAutonomy::IsOccupiedByAnyone() const
{
    for (const OccupiedLock& lock : m_Person.GetOccupants()) {
        if (lock.m_Holder != nullptr)
            return true;
    }
    return false;
}

bool ZebAutonomy::IsInTheWay() const
{
    const ZebObject& person = m_Person;
    if (person.IsType(Symbol(OBJECT_INFANT)) || person.IsType(Symbol(OBJECT_PEE_CLEANER)) ||
        person.IsType(Symbol(OBJECT_POOL_CLEANER)))
        return false;
    const ZebWorld* world = person.GetZebWorld();
    if (!world)
        return false;
    const Tile tile = WorldToTile(person.GetPos());
    const uint32_t attributes = world->GetAttribute(tile);
    if (!person.GetPostureObject() && !world->TileIsWalkable(tile))
        return true;
    return (attributes & kAutonomyStairUseCrowded) != 0 ||
           (attributes & kAutonomyIntentionCrowded) != 0;
}

// When its type's dig frequency has passed, or always under the switch.
bool ZebAutonomy::PetDigs()
{
    ZebObject& pet = m_Person;
    if (!pet.IsType(Symbol(OBJECT_ABSTRACT_PET)) || !Tweaks::DIG_TREASURE_ENABLED)
        return false;
    TimeValue frequency;
    const bool hasFrequency =
        DigReward::m_Instance && DigReward::m_Instance->GetFrequency(pet.GetObjectType(), frequency);
    IGoalKeeper* goals = pet.GetScene() ? pet.GetScene()->GetGoalKeeper() : nullptr;
    if (!goals || !goals->IsTriggered(Symbol(GOAL_DOG_FINDTREASURE)))
        return false;
    const bool due = hasFrequency && int64_t(pet.m_RegularAutonomousActionTimer) > frequency.GetMilliseconds();
    if (!due && !Tweaks::PET_ALWAYS_DIG)
        return false;
    pet.m_RegularAutonomousActionTimer = 0;
    if (pet.IsType(Symbol(OBJECT_ABSTRACT_DOG)))
        pet.QueueZebAction(Symbol(ACTION_DOG_DIGUPTREASURE), nullptr, Tile::NotSet, Symbol(), -1);
    else if (pet.IsType(Symbol(OBJECT_ABSTRACT_CAT)))
        pet.QueueZebAction(Symbol(ACTION_CAT_POUNCETREASURE), nullptr, Tile::NotSet, Symbol(), -1);
    return true;
}

void ZebAutonomy::ZebUpdateIdle(int frameMS)
{
    m_Person.UpdateAnim3D(frameMS);
    // Saturates: a person left idle for weeks of frames keeps its turn.
    const int64_t timer = int64_t(m_Person.m_NeedCheckTimer) + frameMS;
    m_Person.m_NeedCheckTimer = SaturateToInt32(std::max<int64_t>(timer, 0));

    // The developer's stationary switch stills everything the person would
    // start on its own (a ghost's run, stepping aside, its needs' choice);
    // what the player queues still starts below, so people stay controllable.
    const bool stationary = g_CheatAIStationaryIdle;
    if (!stationary) {
        if (const auto* ghost = dynamic_cast<GhostComponent*>(m_Person.m_CreatureComponent.get()))
            m_Person.QueueZebAction(ghost->GetRunaroundAction(&m_Person), nullptr, Tile::NotSet, Symbol(), -1);
    }

    const Symbol current = m_Person.GetZebActionID();
    if (current == Symbol(ACTION_IDLE)) {
        const ZebObject::ActionQueue& queue = m_Person.m_ActionQueue;
        if (queue.size() >= 2 && queue[1] && queue[1]->m_Action) {
            const Symbol waiting = queue[1]->m_Action->GetID();
            if (int(waiting) != 0 && waiting != Symbol(ACTION_IDLE)) {
                m_Person.Interrupt();
                return;
            }
        }
    } else {
        if (m_Person.m_ActionQueue.empty() || int(current) == 0) {
            m_Person.QueueZebAction(Symbol(ACTION_IDLE), nullptr, Tile::NotSet, Symbol(), -1);
            m_Person.BeginZebAction();
        }
        return;
    }

    if (stationary)
        return;

    // Out of the way before anything else: others wait for this tile.
    if (IsInTheWay() && m_Person.m_Posture == Symbol(POSTURE_STANDING)) {
        m_Person.QueueZebAction(Symbol(ACTION_WALKTO_AVOID), nullptr, Tile::NotSet, Symbol(), -1);
        return;
    }

    // The tweak is in seconds and downloadable: its milliseconds are kept
    // to 32 bits.
    const int32_t cooldownMs = SaturateToInt32(std::max<int64_t>(int64_t(Tweaks::AUTONOMY_COOLDOWN), 0) * 1000);
    if (int64_t(m_Person.m_NeedCheckTimer) <= cooldownMs)
        return;
    if (IsOccupiedByAnyone() && !m_Person.IsIdle())
        return;
    ISceneGame* const scene = m_Person.GetScene();
    if (!scene || !scene->CanCheckNeedsNow(&m_Person))
        return;

    m_Person.m_NeedCheckTimer = 0;
    if (const std::shared_ptr<LocationAI>& driver = scene->GetLocationAI())
        driver->CheckZebNeeds(&m_Person);
    else if (m_Person.m_Active)
        DoAutonomy();
}

void ZebAutonomy::DoAutonomy()
{
    if (AutonomyMenuIsOpen(m_Person) || IsOccupiedByAnyone() || m_Person.IsBusy())
        return;
    if (PetDigs())
        return;

    Autonomy autonomy;
    if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_DOG))) {
        autonomy.CheckNeedsDog(&m_Person);
    } else if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_CAT))) {
        autonomy.CheckNeedsCat(&m_Person);
    } else if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_GHOST)) ||
               m_Person.IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_FISH)) ||
               m_Person.IsType(Symbol(OBJECT_ABSTRACT_DOLL))) {
        // The creature has served its purpose.
        if (IPlacedObjectScene* scene = m_Person.GetPlacedObjectScene())
            scene->KillZebWithID(m_Person.GetID());
    } else if (m_Person.IsType(Symbol(OBJECT_POOL_CLEANER))) {
        autonomy.DoAutonomyAction(&m_Person, "autonomy_pool_cleaner");
    } else if (m_Person.IsType(Symbol(OBJECT_PEE_CLEANER))) {
        autonomy.DoAutonomyAction(&m_Person, "autonomy_pee_cleaner");
    } else if (m_Person.IsType(Symbol(OBJECT_AUTONOMOUS_ALIEN))) {
        autonomy.DoAutonomyAction(&m_Person, "autonomy_alien");
    } else if ((m_Person.GetZebRecord() && m_Person.GetZebRecord()->IsAdult()) ||
               m_Person.IsType(Symbol(OBJECT_TWEEN))) {
        if (!m_Person.IsInPool())
            autonomy.CheckNeedsAdult(&m_Person);
    } else if (m_Person.IsType(Symbol(OBJECT_TODDLER))) {
        autonomy.CheckNeedsToddler(&m_Person);
    } else if (m_Person.IsType(Symbol(OBJECT_INFANT))) {
        autonomy.CheckNeedsInfant(&m_Person);
    }
}

void ZebAutonomy::QueueAutonomousActionFor(MapObject* object)
{
    if (!object)
        return;
    const Symbol group = Autonomy().GetAutonomousActionForObject(&m_Person, object->GetObjectType());
    if (int(group) == 0)
        return;
    m_Person.ClearActionQueue();
    m_Person.InterruptWithAction(group, object, Tile::NotSet, Symbol(), -1);
}

// ---- The person's autonomy operations ----

void ZebObject::ZebUpdateIdle(int frameMS) { m_Autonomy->ZebUpdateIdle(frameMS); }
void ZebObject::DoAutonomy() { m_Autonomy->DoAutonomy(); }
void ZebObject::QueueAutonomousActionFor(MapObject* object) { m_Autonomy->QueueAutonomousActionFor(object); }

} // namespace qf::app
