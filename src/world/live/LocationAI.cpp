// The developer test houses' drivers: the memory test's ten Zebs, and the
// action test's walk over every action of every buyable object type.
#include "world/live/LocationAI.h"

#include "definitions/Action.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "maz/MAZEditor_Simplified.h"
#include "people/IZebObject.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebLoader.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qf::app {

namespace {

// The test people stand and start here, facing 2.
constexpr int kTestFacing = 2;
const Vectormath::Aos::Point3 kActionTestZebPosition(112.0f, 0.0f, 112.0f);
const Tile kActionTestObjectTile { 1, -2, 0 };

// Null without an engine, and also when the engine's save is not a SaveGame, since the cast then
// fails.
std::shared_ptr<SaveGame> CurrentSaveGame()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine ? std::dynamic_pointer_cast<SaveGame>(engine->GetSaveGame()) : nullptr;
}

// An empty id finds nobody, so callers may pass an id that has not been set yet.
IZebObject* FindZeb(IPlacedObjectScene* scene, const Symbol& id)
{
    ISceneGame* game = scene ? scene->GetSceneGame() : nullptr;
    return game && id != Symbol() ? game->GetZeb(id) : nullptr;
}

// The completion is empty, so nothing is called back when the load ends; without a loader nobody
// is loaded.
void LoadInForeground(const Symbol& id, const Vectormath::Aos::Point3& position)
{
    if (ZebLoader* loader = ZebLoader::GetInstance())
        loader->LoadZeb(id, position, kTestFacing, ZebLoader::Completion(), false);
}

} // namespace

// Any house other than the two test houses gets null, which means no driver.
std::shared_ptr<LocationAI> LocationAI::MakeForHouse(const Symbol& house, IPlacedObjectScene* scene)
{
    if (house == Symbol(HOUSE_MEM_TEST))
        return MakeMemTestAI(scene);
    if (house == Symbol(HOUSE_ACTION_TEST))
        return MakeActionTestAI(scene);
    return nullptr;
}

std::shared_ptr<LocationAI> LocationAI::MakeMemTestAI(IPlacedObjectScene* scene)
{
    return std::make_shared<MemTestAI>(scene);
}

std::shared_ptr<LocationAI> LocationAI::MakeActionTestAI(IPlacedObjectScene* scene)
{
    return std::make_shared<ActionTestAI>(scene);
}

// Uses the ids OMG_ZEB_0 to OMG_ZEB_9. A person the scene already holds is kept, and only missing
// ones get a record, which is filled in before InitZeb receives it.
void MemTestAI::SpawnLocationZebs()
{
    const std::shared_ptr<SaveGame> save = CurrentSaveGame();
    for (int i = 0; i < 10; ++i) {
        const Symbol id(("OMG_ZEB_" + std::to_string(i)).c_str());
        if (!FindZeb(m_Scene, id) && save && m_Scene) {
            const std::shared_ptr<ZebRecord> record = save->CreateZebRecord(id, Symbol(OBJECT_SPECIAL_ZEB));
            if (record) {
                MAZEditor_Simplified editor(record->GetMAZDescription(MAZDescription::Default), 0);
                editor.SaveIntoZeb(*record);
                m_Scene->InitZeb(record);
            }
        }
        // Asked again because creation may have failed. The people stand in a row 32 apart along
        // z: i = 0 gives -5.5 * 32 = -176 and i = 9 gives 3.5 * 32 = 112.
        if (FindZeb(m_Scene, id))
            LoadInForeground(id, Vectormath::Aos::Point3(-80.0f, 0.0f, (float(i) - 5.5f) * 32.0f));
    }
}

ActionTestAI::~ActionTestAI() = default;

// Ordering by id text makes the walk independent of the factory's order. Both pointers are
// dereferenced, so nulls must be left out before sorting.
bool ActionTestAI::cmp_ObjectType(const ObjectType* first, const ObjectType* second)
{
    return std::strcmp(first->GetID().c_str(), second->GetID().c_str()) < 0;
}

void ActionTestAI::SpawnLocationZebs()
{
    m_Types.clear();
    if (const ObjectFactory* factory = ObjectFactory::GetInstance())
        for (const ObjectType* type : factory->FindObjectTypes())
            if (type)
                m_Types.push_back(type);
    std::sort(m_Types.begin(), m_Types.end(), &ActionTestAI::cmp_ObjectType);
    m_Cursor = 0;
    m_CurrentType = m_Types.empty() ? nullptr : m_Types.front();
    m_NextAction = 0;

    const Symbol id(kTestZebID);
    const std::shared_ptr<SaveGame> save = CurrentSaveGame();
    if (!FindZeb(m_Scene, id) && save && m_Scene) {
        const std::shared_ptr<ZebRecord> record = save->CreateZebRecord(id, Symbol(OBJECT_SPECIAL_ZEB));
        if (record) {
            // The test person takes the player's looks when that record exists; otherwise the new
            // record keeps its own.
            if (const std::shared_ptr<ZebRecord> player = save->GetZebRecord(Symbol(ZEB_PLAYER_CREATED)))
                record->SetMAZDescription(player->GetMAZDescription(MAZDescription::Default), MAZDescription::Default);
            m_Scene->InitZeb(record);
        }
    }
    // A person found here also proves m_Scene is not null. m_TestZeb is set only now, so
    // UpdateEvents stays idle if the person could not be made.
    if (FindZeb(m_Scene, id)) {
        LoadInForeground(id, kActionTestZebPosition);
        m_TestZeb = id;
        m_Scene->SetPlayer(id);
    }
}

bool ActionTestAI::IsTestedType(const ObjectType* type) const
{
    return !type->m_Actions.empty() && !type->IsAbstract() && type->GetID() != Symbol(OBJECT_ABSTRACT_CAR) &&
           (type->GetFlags() & ObjectType::Object) != 0 && (type->GetFlags() & ObjectType::MacroMap) == 0 &&
           type->m_BuyCategory.GetBits() != 0;
}

// Resumes at m_Cursor and m_NextAction, and leaves m_CurrentType on the type that owns the
// returned action, which SpawnObject relies on. False means all types are used up.
bool ActionTestAI::FindNextAction(Symbol& actionId)
{
    IZebObject* zeb = FindZeb(m_Scene, m_TestZeb);
    while (m_CurrentType) {
        const auto& actions = m_CurrentType->m_Actions;
        const Action* first = actions.empty() ? nullptr : actions.front();
        // Only the first action is looked at, but a match skips the whole type.
        const bool excluded = first && (first->GetID() == Symbol(ACTION_GOTOMAP) ||
                                        first->GetID() == Symbol(ACTION_CHANGECLOTHES));
        while (!excluded && m_NextAction < actions.size()) {
            // The index moves before the tests, so a rejected action is not met again and the next
            // call continues after the returned one.
            const Action* action = actions[m_NextAction++];
            if (!action)
                continue;
            // Asked of the test object as it stands, which is still the
            // previous type's just after the cursor moved.
            if (m_TestObject &&
                m_TestObject->InvalidActionConditions(zeb, action, action->GetID()))
                continue;
            // An action id is tried once in the whole run: if two types offer the same one, only
            // the first type to reach it tests it.
            if (m_Tried.count(action->GetID()) != 0)
                continue;
            actionId = action->GetID();
            return true;
        }
        // Moves at least one step, then past untested types: from 4, with 5 and 6 untested and 7
        // tested, it stops at 7. Running off the end makes m_CurrentType null, which ends the
        // outer loop.
        do {
            ++m_Cursor;
        } while (m_Cursor < m_Types.size() && !IsTestedType(m_Types[m_Cursor]));
        m_CurrentType = m_Cursor < m_Types.size() ? m_Types[m_Cursor] : nullptr;
        m_NextAction = 0;
    }
    return false;
}

// Alternates between two steps: with the person idle it queues the next action and returns; on a
// later call, with that action running, it completes the action and checks the result once.
void ActionTestAI::UpdateEvents(int32_t ms)
{
    (void)ms;
    if (m_Finished)
        return;
    IZebObject* zeb = FindZeb(m_Scene, m_TestZeb);
    if (!zeb)
        return;
    if (zeb->GetZebActionID() == Symbol()) {
        Symbol actionId;
        if (!FindNextAction(actionId)) {
            m_Finished = true;
            return;
        }
        // Noted before queueing, so an action that never starts is not picked again.
        m_Tried.insert(actionId);
        m_ActionID = actionId;
        // Must come before the queueing, which takes the object as its target.
        SpawnObject();
        zeb->QueueZebAction(actionId, m_TestObject.get());
        m_Handled = false;
        return;
    }
    if (m_Handled)
        return;
    zeb->CompleteCurrentActionForUI(true);
    const bool idle = zeb->GetZebActionID() == Symbol();
    const bool standing = zeb->GetPosture() == Symbol(POSTURE_STANDING);
    // One entry at most per action. Not standing takes precedence, so a person neither idle nor
    // standing is reported as not standing.
    if (!idle || !standing)
        m_Failures.push_back({ m_ActionID, zeb->GetZebPhaseID(),
                               standing ? "isn't idle after QC" : "not standing after QC" });
    // Keeps later calls from completing the same action again; the next queued action clears it.
    m_Handled = true;
}

void ActionTestAI::SpawnObject()
{
    // Successive actions of one type share the same object.
    if (m_TestObject && m_CurrentType && m_TestObject->GetObjectType() == m_CurrentType)
        return;
    if (m_TestObject) {
        // The scene lets go of the object first, while m_TestObject still holds it.
        m_Scene->RemoveObject(m_TestObject.get());
        m_TestObject = nullptr;
        // The last action may have moved the person, so each new type starts from the same spot.
        if (MapObject* zeb = m_Scene->FindZebToLoad(m_TestZeb))
            zeb->Reposition(kActionTestZebPosition, kTestFacing);
    }
    ISceneGame* game = m_Scene ? m_Scene->GetSceneGame() : nullptr;
    if (!game || !m_CurrentType)
        return;
    // The type's id makes the object's id: OBJECT_LAMP_BAMBOO would give TEST_OBJECT_LAMP_BAMBOO.
    const Symbol id((std::string("TEST_") + m_CurrentType->GetID().c_str()).c_str());
    m_TestObject = game->CreateObjectOnWorldTile(m_CurrentType->GetID(), kActionTestObjectTile, kTestFacing, id,
                                                 ObjectRecord(), true);
}

} // namespace qf::app
