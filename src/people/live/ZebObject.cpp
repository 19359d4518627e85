// The live person's neutral behaviour: what it keeps and answers until the
// simulation's own person takes over.
#include "people/live/ZebObject.h"

#include "savegame/MotiveFactory.h"
#include "savegame/ZebRecord.h"
#include "definitions/ActionRelationshipEffect.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "symbols/ZebSymbol.h"

#include <algorithm>
#include <utility>

namespace qf::app {

namespace {

bool ZebObjectShuttingDown()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    return engine && engine->IsShuttingDown();
}

} // namespace

ZebObject::ZebObject(ISceneGame* scene, std::shared_ptr<ZebRecord> record)
    : m_Scene(scene), m_ZebRecord(std::move(record))
{
    SetObjectFlags(MapObject::ObjectZeb | MapObject::Selectable);
    // The placed objects below reach a scene's person through the live Zeb.
    IZebObject::InstallFromZebObject([](ZebObject* zeb) -> IZebObject* { return zeb; });
    if (m_ZebRecord)
        SetID(m_ZebRecord->GetID());
}

ZebObject::~ZebObject()
{
    // The registry is the process's own: a stale entry would outlive the
    // person even at shutdown.
    if (IZebObject::Find(GetID()) == this)
        IZebObject::Register(GetID(), nullptr);
    if (ZebObjectShuttingDown())
        return;
    m_Queue.clear();
    m_Support.reset();
}

void ZebObject::Init(const Symbol& id, const Symbol& type)
{
    SetID(id);
    const uint32_t personFlags = GetObjectFlags();
    MapObject::Init(type, GetPos(), GetFacing(), id);
    // Until the people simulation sets a person up itself, a person keeps
    // the person flags it was made with, whatever its type's definition
    // says or lacks (the placed object's set-up copies the type's flags).
    SetObjectFlags(GetObjectFlags() | personFlags);
}

void ZebObject::Update(int ms)
{
    (void)ms;
}

void ZebObject::UpdateGameTick(int ms)
{
    UpdateMotives(ms);
}

void ZebObject::UpdateMotives(int ms)
{
    (void)ms;
    const IAppEngine* engine = IAppEngine::GetCanvas();
    if (!m_ZebRecord || !engine || engine->IsMotiveDecayEnabled())
        return;
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    if (!motives)
        return;
    const float half = motives->m_Highest * 0.5f;
    const serialization::Array& elements = m_ZebRecord->GetMotiveKeeper().GetArray();
    for (int index = 0; index < elements.Size(); ++index) {
        const Symbol motive = elements.GetObject(index).Get<Symbol>("motiveid", Symbol());
        if (m_ZebRecord->GetMotiveKeeper().HasMotive(motive))
            m_ZebRecord->GetMotiveKeeper().SetMotiveLevel(motive, half);
    }
}

void ZebObject::Activate(const Point3& position, int facing, MapObject* support)
{
    SetPos(position);
    SetFacing(facing);
    m_Support = support;
    m_Active = true;
    IZebObject::Register(GetID(), this);
}

void ZebObject::Deactivate()
{
    m_Active = false;
    m_InScene = false;
    m_Support.reset();
    if (IZebObject::Find(GetID()) == this)
        IZebObject::Register(GetID(), nullptr);
}

void ZebObject::PrepareBackgroundLoadParams()
{
    m_ModelLoadingOrLoaded = true;
}

void ZebObject::LoadZebModelsBackgroundThread()
{
    // The people simulation builds the models here, from what the first
    // step took; it touches nothing the game thread reads meanwhile.
}

void ZebObject::FinishThreadedLoad()
{
    SetRuntimeFlag(kRuntimeFlagZebLoading, false);
    m_InScene = true;
}

void ZebObject::LoadZebModelsInCallingThread()
{
    PrepareBackgroundLoadParams();
    LoadZebModelsBackgroundThread();
    FinishThreadedLoad();
}

void ZebObject::Serialize(bool currentActionOnly)
{
    // Writing the whole person is the people simulation's.
    if (currentActionOnly)
        SerializeCurrentActionOnly();
}

bool ZebObject::RestoreRealTimeActionState(float seconds)
{
    (void)seconds;
    return false;
}

bool ZebObject::IsPersistenceValid(const Symbol& place) const
{
    return m_PersistenceMarkedValid && place == m_PersistencePlace;
}

void ZebObject::SetPersistence(bool markedValid, const Symbol& place)
{
    m_PersistenceMarkedValid = markedValid;
    m_PersistencePlace = place;
}

Symbol ZebObject::GetZebActionID() const
{
    return m_Queue.empty() ? Symbol() : m_Queue.front().m_Action;
}

MapObject* ZebObject::GetZebActionArg1() const
{
    return m_Queue.empty() ? nullptr : m_Queue.front().m_Object.get();
}

void ZebObject::QueueZebAction(const Symbol& action, MapObject* object, const Tile& tile, const Symbol& argument,
                               int position)
{
    QueuedAction queued{action, object, tile, argument, position};
    if (position == -1 || position == 0)
        m_Queue.insert(m_Queue.begin(), std::move(queued));
    else
        m_Queue.push_back(std::move(queued));
}

void ZebObject::QueueZebAction(const Symbol& action, IMapObject* object)
{
    QueueZebAction(action, dynamic_cast<MapObject*>(object), Tile::NotSet, Symbol(), -1);
}

bool ZebObject::IsActionInQueue(const Symbol& kind) const
{
    return std::any_of(m_Queue.begin(), m_Queue.end(),
                       [&](const QueuedAction& queued) { return queued.m_Action == kind; });
}

void ZebObject::CancelQueuedActionsWith(MapObject* object)
{
    if (m_Queue.size() < 2)
        return;
    m_Queue.erase(std::remove_if(m_Queue.begin() + 1, m_Queue.end(),
                                 [&](const QueuedAction& queued) { return queued.m_Object.get() == object; }),
                  m_Queue.end());
}

void ZebObject::CancelCurrentActionWith(MapObject* object)
{
    if (!m_Queue.empty() && m_Queue.front().m_Object.get() == object)
        m_Queue.erase(m_Queue.begin());
}

void ZebObject::HandleNoAvailableActions(MapObject* object, bool& switchPlayer)
{
    (void)object;
    m_NoAvailableActions = true;
    switchPlayer = false;
}

bool ZebObject::RespondToEvent(const Symbol& event, MapObject* source, MapObject* target)
{
    (void)event;
    (void)source;
    (void)target;
    return false;
}

void ZebObject::CompleteEvent(const Symbol& event)
{
    // Kept once: a person completes the same event many times in a game.
    if (!HasCompletedEvent(event))
        m_CompletedEvents.push_back(event);
}

bool ZebObject::HasCompletedEvent(const Symbol& event) const
{
    return std::find(m_CompletedEvents.begin(), m_CompletedEvents.end(), event) != m_CompletedEvents.end();
}

bool ZebObject::IsPlayerZeb() const
{
    return m_Scene && m_Scene->GetPlayerZeb() == this;
}

bool ZebObject::IsAdult() const
{
    return m_ZebRecord && m_ZebRecord->IsAdult();
}

void ZebObject::GetParents(Symbol& parent1, Symbol& parent2) const
{
    parent1 = Symbol();
    parent2 = Symbol();
    if (m_ZebRecord)
        m_ZebRecord->GetParentIDs(parent1, parent2);
}

Symbol ZebObject::GetWorkAction() const
{
    return Symbol(ACTION_GOTOWORK);
}

void ZebObject::SetCareer(const Symbol& career, int level, int optionalStartTimeIndex)
{
    // A new career starts from no progress.
    if (m_ZebRecord)
        m_ZebRecord->SetCareer(career, level, optionalStartTimeIndex, true);
}

ActionRelationshipEffect ZebObject::GetRelationshipEffect(const Symbol& actionId, const Symbol& targetId) const
{
    (void)actionId;
    (void)targetId;
    return ActionRelationshipEffect();
}

void ZebObject::SetMotiveLevel(const Symbol& motive, float level)
{
    if (m_ZebRecord)
        m_ZebRecord->SetMotiveLevel(motive, level);
}

bool ZebObject::StartSeaSickness()
{
    const bool ageAccepted = m_ZebRecord && (m_ZebRecord->IsAdult() || m_ZebRecord->IsTween());
    if (!ageAccepted || IsBusy() || IsInPool())
        return false;
    m_CurrentState = Symbol(ZEB_STATE_SEASICK);
    return true;
}

void ZebObject::NewAppearance(const std::function<void()>& completion, int randomise, int currencyKind, int amount)
{
    (void)randomise;
    (void)currencyKind;
    (void)amount;
    if (completion)
        completion();
}

// ---- What the placed object's context menu asks ----

} // namespace qf::app
