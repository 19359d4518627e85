// An idle person chooses what to do by itself: the idle state's frame (out
// of the way first, then the cool-down, then the scene's turn), the dispatch
// by kind of person, and a pet called over by an object.
#include "people/live/ZebObject.h"

#include "contextmenus/ContextMenuLayer.h"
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

// Some other person holds a lock on this one (a baby carried, a partner).
bool AutonomyIsOccupiedByAnyone(const ZebObject& person)
{
    for (const OccupiedLock& lock : person.GetOccupants()) {
        if (lock.m_Holder != nullptr)
            return true;
    }
    return false;
}

// The in-the-way check: a person standing where it blocks others or cannot
// stand.
bool AutonomyIsInTheWay(const ZebObject& person)
{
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

bool AutonomyMenuIsOpen()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    ContextMenuLayer* layer = scene ? scene->GetSceneContextMenuLayer() : nullptr;
    return layer && layer->IsOpen();
}

// A pet digs for treasure once the treasure goal has been triggered: when
// its type's dig frequency has passed, or always under the switch.
bool AutonomyPetDigs(ZebObject& pet)
{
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

} // namespace

void ZebObject::ZebUpdateIdle(int frameMS)
{
    UpdateAnim3D(frameMS);
    // Saturates: a person left idle for weeks of frames keeps its turn.
    const int64_t timer = int64_t(m_NeedCheckTimer) + frameMS;
    m_NeedCheckTimer = SaturateToInt32(std::max<int64_t>(timer, 0));

    if (const auto* ghost = dynamic_cast<GhostComponent*>(m_CreatureComponent.get()))
        QueueZebAction(ghost->GetRunaroundAction(this), nullptr, Tile::NotSet, Symbol(), -1);

    const Symbol current = GetZebActionID();
    if (current == Symbol(ACTION_IDLE)) {
        if (m_ActionQueue.size() >= 2 && m_ActionQueue[1] && m_ActionQueue[1]->m_Action) {
            const Symbol waiting = m_ActionQueue[1]->m_Action->GetID();
            if (int(waiting) != 0 && waiting != Symbol(ACTION_IDLE)) {
                Interrupt();
                return;
            }
        }
    } else {
        if (m_ActionQueue.empty() || int(current) == 0) {
            QueueZebAction(Symbol(ACTION_IDLE), nullptr, Tile::NotSet, Symbol(), -1);
            BeginZebAction();
        }
        return;
    }

    // Out of the way before anything else: others wait for this tile.
    if (AutonomyIsInTheWay(*this) && m_Posture == Symbol(POSTURE_STANDING)) {
        QueueZebAction(Symbol(ACTION_WALKTO_AVOID), nullptr, Tile::NotSet, Symbol(), -1);
        return;
    }

    // The tweak is in seconds and downloadable: its milliseconds are kept
    // to 32 bits.
    const int32_t cooldownMs = SaturateToInt32(std::max<int64_t>(int64_t(Tweaks::AUTONOMY_COOLDOWN), 0) * 1000);
    if (int64_t(m_NeedCheckTimer) <= cooldownMs)
        return;
    if (AutonomyIsOccupiedByAnyone(*this) && !IsIdle())
        return;
    if (!m_Scene || !m_Scene->CanCheckNeedsNow(this))
        return;

    m_NeedCheckTimer = 0;
    if (const std::shared_ptr<LocationAI>& driver = m_Scene->GetLocationAI())
        driver->CheckZebNeeds(this);
    else if (m_Active)
        DoAutonomy();
}

void ZebObject::DoAutonomy()
{
    if (AutonomyMenuIsOpen() || AutonomyIsOccupiedByAnyone(*this) || IsBusy())
        return;
    if (AutonomyPetDigs(*this))
        return;

    Autonomy autonomy;
    if (IsType(Symbol(OBJECT_ABSTRACT_DOG))) {
        autonomy.CheckNeedsDog(this);
    } else if (IsType(Symbol(OBJECT_ABSTRACT_CAT))) {
        autonomy.CheckNeedsCat(this);
    } else if (IsType(Symbol(OBJECT_ABSTRACT_GHOST)) || IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_FISH)) ||
               IsType(Symbol(OBJECT_ABSTRACT_DOLL))) {
        // The creature has served its purpose.
        if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
            scene->KillZebWithID(GetID());
    } else if (IsType(Symbol(OBJECT_POOL_CLEANER))) {
        autonomy.DoAutonomyAction(this, "autonomy_pool_cleaner");
    } else if (IsType(Symbol(OBJECT_PEE_CLEANER))) {
        autonomy.DoAutonomyAction(this, "autonomy_pee_cleaner");
    } else if (IsType(Symbol(OBJECT_AUTONOMOUS_ALIEN))) {
        autonomy.DoAutonomyAction(this, "autonomy_alien");
    } else if ((m_ZebRecord && m_ZebRecord->IsAdult()) || IsType(Symbol(OBJECT_TWEEN))) {
        if (!IsInPool())
            autonomy.CheckNeedsAdult(this);
    } else if (IsType(Symbol(OBJECT_TODDLER))) {
        autonomy.CheckNeedsToddler(this);
    } else if (IsType(Symbol(OBJECT_INFANT))) {
        autonomy.CheckNeedsInfant(this);
    }
}

void ZebObject::QueueAutonomousActionFor(MapObject* object)
{
    if (!object)
        return;
    const Symbol group = Autonomy().GetAutonomousActionForObject(this, object->GetObjectType());
    if (int(group) == 0)
        return;
    ClearActionQueue();
    InterruptWithAction(group, object, Tile::NotSet, Symbol(), -1);
}

} // namespace qf::app
