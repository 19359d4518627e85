// A person's buffs on the game tick (starting, timing, chaining and ending
// them with their motive and custom effects), the particle effects of moods
// and moments, and the ageing timers.
#include "people/live/ZebBuffs.h"

#include "people/live/ZebObject.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"

#include "game/ISceneGame.h"
#include "game/TimeValue.h"
#include "maz/MAZDescription.h"
#include "people/ModifierData.h"
#include "qf/serialization/Database.h"
#include "savegame/Buff.h"
#include "savegame/BuffFactory.h"
#include "savegame/BuffKeeper.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/Model.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qf::app {
namespace {

// Starting a buff that changes what the person does holds back the next
// event reaction this long.
constexpr int kBuffEventDelayMS = 2500;
// Ageing: the lift of the puff's group, how long the new look stays hidden
// and how long the puffs last.
constexpr float kBuffAgeingLift = 12.0f;
constexpr int32_t kBuffAgeingHiddenMS = 300;
constexpr int32_t kBuffAgeingPuffSeconds = 2;
constexpr int32_t kBuffAgeFXSeconds = 1;
// The scale of the stink by the person's age.
constexpr float kBuffStinkScaleInfant = 16.0f;
constexpr float kBuffStinkScaleToddler = 20.8f;
constexpr float kBuffStinkScaleOther = 32.0f;
// The model's hotspot that carries the stink.
constexpr int kBuffStinkHotspot = 2;

bool BuffIsFoul(const Symbol& id)
{
    return id == Symbol(BUFF_FOUL) || id == Symbol(BUFF_INFANT_FOUL) || id == Symbol(BUFF_TODDLER_FOUL);
}

const Buff* BuffFindDefinition(const Symbol& id)
{
    const BuffFactory* factory = BuffFactory::GetInstance();
    return factory ? factory->GetBuff(id) : nullptr;
}

std::vector<const Buff*> BuffHeldNow(ZebRecord& record)
{
    const vnstl::vector<const Buff*> held = record.GetBuffKeeper().GetBuffs();
    return std::vector<const Buff*>(held.begin(), held.end());
}

// Whether a held list names the buff.
bool BuffListedIn(const std::vector<const Buff*>& held, const Symbol& id)
{
    return std::any_of(held.begin(), held.end(), [&id](const Buff* buff) { return buff->m_ID == id; });
}

// Whether the person holds the buff, answered from a held list that is
// current: a defined buff is held exactly when the list names it; an id
// without a definition never enters the list, so the save is asked. An id
// the list names is defined, so the definition is looked up only for the
// others.
bool BuffHeldIn(const std::vector<const Buff*>& held, const BuffKeeper& keeper, const Symbol& id)
{
    if (BuffListedIn(held, id))
        return true;
    return !BuffFindDefinition(id) && keeper.HasBuff(id);
}

// The start conditions of a buff over a held list that is current; the
// same test as ZebObject::BuffStartConditionsExist without reading the save.
bool BuffStartConditionsMet(const ZebObject& person, const Buff* buff, const std::vector<const Buff*>& held,
                            const BuffKeeper& keeper)
{
    if (int(buff->m_TimeoutChain) != 0 && BuffHeldIn(held, keeper, buff->m_TimeoutChain))
        return false;
    return std::all_of(buff->m_StartConditions.begin(), buff->m_StartConditions.end(),
                       [&person](const BuffCondition* condition) { return condition->IsSatisfied(person); });
}

// ZebBuffs::IsResolutionTriggered over a held list that is current.
bool BuffResolutionMet(const ZebObject& person, const Buff* buff, const std::vector<const Buff*>& held,
                       const BuffKeeper& keeper)
{
    if (buff->m_EndConditions.empty())
        return !BuffStartConditionsMet(person, buff, held, keeper);
    return std::any_of(buff->m_EndConditions.begin(), buff->m_EndConditions.end(),
                       [&person](const BuffCondition* condition) { return condition->IsSatisfied(person); });
}

bool BuffTownMapShown(const ZebObject& person)
{
    const IPlacedObjectScene* scene = person.GetPlacedObjectScene();
    return scene && scene->IsTownMapView();
}

// The age a person grows into from its own look's age; empty for an adult.
Symbol BuffNextAge(const ZebRecord& record)
{
    if (record.IsInfant())
        return MAZDescription::AgeToddler;
    if (record.IsToddler())
        return MAZDescription::AgeTween;
    if (record.IsTween())
        return MAZDescription::AgeAdult;
    return Symbol();
}

::m3g::Node* BuffModelFirstNode(const ZebObject& person)
{
    const Model* model = person.GetModel();
    ::m3g::Group* root = model ? ::m3g::m3g_cast<::m3g::Group>(model->GetNode()) : nullptr;
    return root && root->GetChildCount() > 0 ? root->GetChild(0) : nullptr;
}

} // namespace

ZebBuffs::ZebBuffs(ZebObject& person) : m_Person(person) {}

// ---- Conditions ----

bool ZebBuffs::StartConditionsExist(const Buff* buff) const
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (!buff)
        return false;
    if (int(buff->m_TimeoutChain) != 0 && record && record->HasBuff(buff->m_TimeoutChain))
        return false;
    return std::all_of(buff->m_StartConditions.begin(), buff->m_StartConditions.end(),
                       [this](const BuffCondition* condition) { return condition->IsSatisfied(m_Person); });
}

bool ZebBuffs::IsResolutionTriggered(const Buff* buff) const
{
    if (!buff)
        return true;
    if (buff->m_EndConditions.empty())
        return !StartConditionsExist(buff);
    return std::any_of(buff->m_EndConditions.begin(), buff->m_EndConditions.end(),
                       [this](const BuffCondition* condition) { return condition->IsSatisfied(m_Person); });
}

bool ZebBuffs::IsExcludedByCurrentBuffs(const Symbol& buff, const std::vector<const Buff*>& held)
{
    return std::any_of(held.begin(), held.end(), [&buff](const Buff* other) {
        return other && std::find(other->m_Excludes.begin(), other->m_Excludes.end(), buff) != other->m_Excludes.end();
    });
}

// ---- The game tick ----

std::shared_ptr<const vnstl::vector<const Buff*>> ZebBuffs::GetBuffsOfKind(const BuffFactory& factory)
{
    const IObjectType* type = m_Person.GetObjectType();
    if (!m_BuffsOfKind.m_Buffs || m_BuffsOfKind.m_FactorySerial != factory.GetSerial() || m_BuffsOfKind.m_Type != type) {
        m_BuffsOfKind.m_FactorySerial = factory.GetSerial();
        m_BuffsOfKind.m_Type = type;
        m_BuffsOfKind.m_Buffs = std::make_shared<const vnstl::vector<const Buff*>>(factory.GetBuffsFor(type));
    }
    return m_BuffsOfKind.m_Buffs;
}

bool ZebBuffs::StampHeldBuffs(HeldBuffs& stamp) const
{
    ZebRecord* const record = m_Person.GetZebRecord();
    const BuffFactory* factory = BuffFactory::GetInstance();
    const serialization::Array& buffs = record->GetBuffKeeper().GetArray();
    const serialization::Database* database = buffs.GetDatabase();
    if (!factory || !database)
        return false;
    stamp.m_ImageSerial = database->GetImageSerial();
    stamp.m_WriteCount = database->GetWriteCount();
    stamp.m_Array = buffs.GetObjectIndex();
    stamp.m_FactorySerial = factory->GetSerial();
    return true;
}

void ZebBuffs::ReadHeldBuffs(std::vector<const Buff*>& held)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    HeldBuffs now;
    if (StampHeldBuffs(now) && now.m_ImageSerial == m_HeldBuffs.m_ImageSerial &&
        now.m_WriteCount == m_HeldBuffs.m_WriteCount && now.m_Array == m_HeldBuffs.m_Array &&
        now.m_FactorySerial == m_HeldBuffs.m_FactorySerial) {
        held = m_HeldBuffs.m_Buffs;
        return;
    }
    const vnstl::vector<const Buff*> read = record->GetBuffKeeper().GetBuffs();
    held.assign(read.begin(), read.end());
    KeepHeldBuffs(held);
}

void ZebBuffs::KeepHeldBuffs(const std::vector<const Buff*>& held)
{
    if (!StampHeldBuffs(m_HeldBuffs)) {
        m_HeldBuffs.m_Array = -1;
        m_HeldBuffs.m_ImageSerial = 0;
        return;
    }
    m_HeldBuffs.m_Buffs = held;
}

void ZebBuffs::CheckForNewBuffs()
{
    ZebRecord* const record = m_Person.GetZebRecord();
    const BuffFactory* factory = BuffFactory::GetInstance();
    if (!factory || !record)
        return;
    BuffKeeper& keeper = record->GetBuffKeeper();
    // The held list is read once and again only after a buff starts, the one
    // step of this pass that changes what the person holds.
    std::vector<const Buff*> held;
    ReadHeldBuffs(held);
    const std::shared_ptr<const vnstl::vector<const Buff*>> ofKind = GetBuffsOfKind(*factory);
    const Symbol buzzed(BUFF_BUZZED);
    for (const Buff* buff : *ofKind) {
        if ((buff->m_Flags & Buff::ChainTarget) != 0)
            continue;
        // A held buff runs on whatever its start conditions say, and the
        // conditions only read: only the buzz, which starts over when met
        // again, needs them asked. The held list names the factory's own
        // definitions, so a held buff of the kind is found by its address
        // (a definition of the same id elsewhere takes the full test below).
        if (buff->m_ID != buzzed && std::find(held.begin(), held.end(), buff) != held.end())
            continue;
        if (!BuffStartConditionsMet(m_Person, buff, held, keeper) || IsExcludedByCurrentBuffs(buff->m_ID, held))
            continue;
        if (BuffHeldIn(held, keeper, buff->m_ID)) {
            // Met again, the buzz starts over; any other buff runs on.
            if (buff->m_ID == buzzed)
                keeper.ResetTime(buff->m_ID);
            continue;
        }
        m_Person.ActivateBuff(buff->m_ID);
        record->SetTimeoutDelay(kBuffEventDelayMS);
        ReadHeldBuffs(held);
    }
    // Still current: the buzz's time reset changed no held buff.
    KeepHeldBuffs(held);
}

void ZebBuffs::UpdateExistingBuffs(int ms)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (!record)
        return;
    BuffKeeper& keeper = record->GetBuffKeeper();
    // Ids the save names but the data lacks are left out of the list, so
    // they are never looked at.
    std::vector<const Buff*> atStart;
    ReadHeldBuffs(atStart);
    // What the person holds as the pass goes on: the list at the start until
    // a step that may start or end a buff, then read again after each.
    std::vector<const Buff*> reread;
    const std::vector<const Buff*>* held = &atStart;
    const auto readAgain = [&]() {
        ReadHeldBuffs(reread);
        held = &reread;
    };
    for (const Buff* buff : atStart) {
        const Symbol id = buff->m_ID;
        // An earlier buff of this pass may have removed it (a chain or an
        // exclusion).
        if (!BuffHeldIn(*held, keeper, id))
            continue;
        if ((buff->m_Flags & Buff::MustTimeout) == 0 && BuffResolutionMet(m_Person, buff, *held, keeper)) {
            keeper.RemoveBuff(id);
            DeactivateCustomEffects(id);
            readAgain();
            continue;
        }
        if (buff->m_Timeout.GetMilliseconds() >= keeper.UpdateTimeBy(id, ms))
            continue;
        keeper.ResetTime(id);
        if ((buff->m_Flags & Buff::Event) != 0)
            TriggerTimeoutEvent(buff);
        if (int(buff->m_TimeoutChain) != 0) {
            keeper.RemoveBuff(id);
            DeactivateCustomEffects(id);
            m_Person.ActivateBuff(buff->m_TimeoutChain);
        } else if (!StartConditionsExist(buff)) {
            keeper.RemoveBuff(id);
            DeactivateCustomEffects(id);
        }
        // A time-out's event, chain or end may have started or ended buffs.
        readAgain();
    }
    // The list is current: the time writes since it was read changed no
    // held buff.
    KeepHeldBuffs(*held);
}

// ---- Starting and ending ----

void ZebBuffs::Activate(const Symbol& id)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    ISceneGame* const scene = m_Person.GetScene();
    const Buff* buff = BuffFindDefinition(id);
    if (!buff || !record || IsResolutionTriggered(buff))
        return;
    BuffKeeper& keeper = record->GetBuffKeeper();
    keeper.AddBuff(id);
    for (const ModifierData* modifier : buff->m_Modifiers) {
        if (modifier->m_EventKind != ModifierData::Arbitrary)
            continue;
        const float level = record->GetMotiveLevel(modifier->m_Modifier);
        record->SetMotiveLevel(modifier->m_Modifier, level + modifier->m_Value);
    }
    for (const Symbol& excluded : buff->m_Excludes) {
        if (!keeper.HasBuff(excluded))
            continue;
        keeper.RemoveBuff(excluded);
        DeactivateCustomEffects(excluded);
    }
    ActivateCustomEffects(id);
    if (int(buff->m_TriggerEvent) != 0 && scene)
        scene->CompleteEvent(buff->m_TriggerEvent, &m_Person);
}

void ZebBuffs::ActivateCustomEffects(const Symbol& id)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    ISceneGame* const scene = m_Person.GetScene();
    if (id == Symbol(BUFF_PLATINUM)) {
        AddPlatinumFX();
        // The action under way earns the platinum mood's rewards.
        if (m_Person.IsBusy()) {
            if (ActionData* current = m_Person.GetCurrentActionData())
                current->m_Events.push_back(id);
        }
    } else if (BuffIsFoul(id)) {
        AddStinkFX();
    } else if (id == Symbol(BUFF_PASSEDOUT)) {
        m_Person.Interrupt();
        m_Person.QueueZebActionAtFront(Symbol(ACTION_PASSOUT), nullptr, Tile::NotSet, Symbol(), -1);
        if (record)
            record->SetTimeoutDelay(kBuffEventDelayMS);
    }
    // A buff may change the walk.
    const Symbol phase = m_Person.GetZebPhaseID();
    if (phase == Symbol(PHASE_WALK) || phase == Symbol(PHASE_WALK_TO))
        m_Person.SelectMovementAnim();
    if (scene)
        scene->CompleteEvent(id, &m_Person);
}

void ZebBuffs::DeactivateCustomEffects(const Symbol& id)
{
    if (id == Symbol(BUFF_PLATINUM))
        m_Person.RemoveFX(Symbol(FX_PLATINUM));
    else if (BuffIsFoul(id))
        m_Person.RemoveFX(Symbol(FX_STINK));
    const Symbol phase = m_Person.GetZebPhaseID();
    if (phase == Symbol(PHASE_WALK) || phase == Symbol(PHASE_WALK_TO))
        m_Person.SelectMovementAnim();
}

void ZebBuffs::TriggerTimeoutEvent(const Buff* buff)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (!buff)
        return;
    const Symbol id = buff->m_ID;
    if (id == Symbol(BUFF_TODDLER_NEEDSTOPEE)) {
        m_Person.QueueZebAction(Symbol(ACTION_TODDLER_BLADDERFAILURE), nullptr, Tile::NotSet, Symbol(), -1);
    } else if (id == Symbol(BUFF_REALLYNEEDSTOPEE)) {
        if (!BuffTownMapShown(m_Person) && 
!m_Person.IsBusy() && !m_Person.IsInPool())
            m_Person.QueueZebAction(Symbol(ACTION_BLADDERFAILURE), nullptr, Tile::NotSet, Symbol(), -1);
    } else if (id == Symbol(BUFF_EXHAUSTED)) {
        m_Person.QueueZebActionAtFront(Symbol(ACTION_PASSOUT), nullptr, Tile::NotSet, Symbol(), -1);
        if (record) {
            record->SetTimeoutDelay(kBuffEventDelayMS);
            record->GetBuffKeeper().RemoveBuff(id);
        }
        DeactivateCustomEffects(id);
    }
}

// ---- Particle effects ----

void ZebBuffs::ReapplyFX()
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (!record)
        return;
    for (const Buff* buff : BuffHeldNow(*record)) {
        if (BuffIsFoul(buff->m_ID))
            AddStinkFX();
        else if (buff->m_ID == Symbol(BUFF_PLATINUM))
            AddPlatinumFX();
    }
}

void ZebBuffs::AddPlatinumFX()
{
    const float scale = Tweaks::PLATINUM_MOOD_FX_SCALE * (m_Person.IsType(Symbol(OBJECT_INFANT)) ? 0.5f : 1.0f);
    m_Person.AddParticleFXOnUserID(Symbol(USERID_CAMERA_FOLLOW_TARGET), Symbol(FX_PLATINUM),
                                   CString("inspired_sparkles.bin"), scale);
}

void ZebBuffs::AddStinkFX()
{
    if (m_Person.HasFX(Symbol(FX_STINK)))
        return;
    Model* model = m_Person.GetModel();
    ::m3g::Group* group = model ? ::m3g::m3g_cast<::m3g::Group>(model->GetHotspotNode(kBuffStinkHotspot)) : nullptr;
    if (!group)
        return;
    float scale = kBuffStinkScaleOther;
    if (m_Person.IsType(Symbol(OBJECT_INFANT)))
        scale = kBuffStinkScaleInfant;
    else if (m_Person.IsType(Symbol(OBJECT_TODDLER)))
        scale = kBuffStinkScaleToddler;
    m_Person.AddParticleFXOnNode(group, Symbol(FX_STINK), CString("stink.bin"), scale);
}

void ZebBuffs::AddWeddingFX()
{
    if (m_Person.HasFX(Symbol(FX_WEDDING)))
        return;
    m_Person.AddParticleFXOnUserID(Symbol(USERID_FOOD_NODE), Symbol(FX_WEDDING), CString("marriage_sparkles.bin"),
                                   Tweaks::WEDDING_FX_SCALE);
}

void ZebBuffs::AddSnuggleFX()
{
    if (m_Person.HasFX(Symbol(FX_SNUGGLE)))
        return;
    m_Person.AddParticleFXOnUserID(Symbol(USERID_CENSOR_NODE), Symbol(FX_SNUGGLE), CString("snuggle_hearts.bin"),
                                   Tweaks::SNUGGLE_FX_SCALE);
}

void ZebBuffs::AddAgeFX()
{
    MapObject* posture = m_Person.GetPostureObject();
    if (!posture || posture->HasFX(Symbol(FX_AGE)))
        return;
    posture->AddParticleFXOnUserID(Symbol(USERID_NODE_BENCHTOP_01), Symbol(FX_AGE), CString("transition_puff.bin"),
                                   Tweaks::PLATINUM_MOOD_FX_SCALE * 0.25f);
    posture->StartPersistentTimer(Symbol(FX_AGE), TimeValue(kBuffAgeFXSeconds, Denomination::kSeconds), false);
}

// ---- Ageing timers ----

void ZebBuffs::OnPersistentTimerComplete(const Symbol& timer)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (timer == Symbol(EVENT_TRIGGER_AGING)) {
        const Symbol age = record ? BuffNextAge(*record) : Symbol();
        if (int(age) != 0)
            m_Person.ForceChangeAge(age);
        Model* model = m_Person.GetModel();
        if (::m3g::Group* root = model ? ::m3g::m3g_cast<::m3g::Group>(model->GetNode()) : nullptr) {
            // The first node (the new look) stays hidden under the puff.
            ::m3g::Node* first = BuffModelFirstNode(m_Person);
            midp::ReferenceCountedPointer<::m3g::Group> puff(new ::m3g::Group());
            puff->Translate(0.0f, kBuffAgeingLift, 0.0f);
            root->AddChild(puff.get());
            if (first)
                first->SetRenderingEnable(false);
            m_Person.AddParticleFXOnNode(puff.get(), Symbol(FX_AGE), CString("transition_puff.bin"),
                                         Tweaks::PLATINUM_MOOD_FX_SCALE * 0.25f);
        }
        m_Person.StartPersistentTimer(Symbol(EVENT_END_TODDLER_AGING),
                                      TimeValue(kBuffAgeingHiddenMS, Denomination::kMilliseconds), false);
        m_Person.StartPersistentTimer(Symbol(FX_AGE), TimeValue(kBuffAgeingPuffSeconds, Denomination::kSeconds), false);
    } else if (timer == Symbol(EVENT_END_TODDLER_AGING)) {
        if (::m3g::Node* first = BuffModelFirstNode(m_Person))
            first->SetRenderingEnable(true);
        const Action* action = m_Person.GetAction();
        if (action && action->IsType(Symbol(ACTION_ABSTRACT_AGE)))
            m_Person.EndZebPhase(false);
    }
}


void ZebBuffs::CompleteEvent(const Symbol& event)
{
    if (!HasCompletedEvent(event))
        m_CompletedEvents.push_back(event);
}

bool ZebBuffs::HasCompletedEvent(const Symbol& event) const
{
    return std::find(m_CompletedEvents.begin(), m_CompletedEvents.end(), event) != m_CompletedEvents.end();
}

// ---- The person's buff operations ----

void ZebObject::CheckForNewBuffs() { m_Buffs->CheckForNewBuffs(); }
void ZebObject::UpdateExistingBuffs(int ms) { m_Buffs->UpdateExistingBuffs(ms); }
void ZebObject::ActivateBuff(const Symbol& id) { m_Buffs->Activate(id); }
void ZebObject::DeactivateBuffCustomEffects(const Symbol& id) { m_Buffs->DeactivateCustomEffects(id); }
void ZebObject::ReapplyBuffFX() { m_Buffs->ReapplyFX(); }
void ZebObject::AddStinkFX() { m_Buffs->AddStinkFX(); }
void ZebObject::AddWeddingFX() { m_Buffs->AddWeddingFX(); }
void ZebObject::AddSnuggleFX() { m_Buffs->AddSnuggleFX(); }
void ZebObject::AddAgeFX() { m_Buffs->AddAgeFX(); }
void ZebObject::CompleteEvent(const Symbol& event) { m_Buffs->CompleteEvent(event); }
bool ZebObject::HasCompletedEvent(const Symbol& event) const { return m_Buffs->HasCompletedEvent(event); }

void ZebObject::OnPersistentTimerComplete(const Symbol& timer)
{
    m_Buffs->OnPersistentTimerComplete(timer);
    MapObject::OnPersistentTimerComplete(timer);
}

} // namespace qf::app
