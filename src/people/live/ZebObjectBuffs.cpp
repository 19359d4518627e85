// A person's buffs on the game tick (starting, timing, chaining and ending
// them with their motive and custom effects), the particle effects of moods
// and moments, the ageing timers, and sea sickness with its vomit puddle.
#include "people/live/ZebObject.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"

#include "game/ISceneGame.h"
#include "game/Random.h"
#include "game/TimeValue.h"
#include "maz/MAZDescription.h"
#include "people/ModifierData.h"
#include "qf/serialization/Database.h"
#include "savegame/Buff.h"
#include "savegame/BuffFactory.h"
#include "savegame/BuffKeeper.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qf::app {
namespace {

// Starting a buff that changes what the person does holds back the next
// event reaction this long.
constexpr int kBuffEventDelayMS = 2500;
// A sick person's animations play at 90 to 110 percent of the normal speed.
constexpr int32_t kBuffNormalAnimSpeed = 128;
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

// Whether the person holds the buff, answered from a held list that is
// current: a defined buff is held exactly when the list names it; an id
// without a definition never enters the list, so the save is asked. An id
// the list names is defined, so the definition is looked up only for the
// others.
bool BuffHeldIn(const std::vector<const Buff*>& held, const BuffKeeper& keeper, const Symbol& id)
{
    if (std::any_of(held.begin(), held.end(), [&id](const Buff* buff) { return buff->m_ID == id; }))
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

// ZebObject::BuffIsResolutionTriggered over a held list that is current.
bool BuffResolutionMet(const ZebObject& person, const Buff* buff, const std::vector<const Buff*>& held,
                       const BuffKeeper& keeper)
{
    if (buff->m_EndConditions.empty())
        return !BuffStartConditionsMet(person, buff, held, keeper);
    return std::any_of(buff->m_EndConditions.begin(), buff->m_EndConditions.end(),
                       [&person](const BuffCondition* condition) { return condition->IsSatisfied(person); });
}

bool BuffTownMapShown()
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    return scene && scene->IsTownMapView();
}

AnimPlayer3D* BuffAnimPlayer(const ZebObject& person)
{
    Model* model = person.GetModel();
    return model ? model->GetAnimPlayer() : nullptr;
}

// Plays the animation from its start with the options; a person without a
// model keeps the name for when its model is built.
void BuffPlayAnim(ZebObject& person, const Symbol& anim, uint32_t options, bool randomSpeed)
{
    person.m_CurrentAnim = anim;
    const int32_t percent = randomSpeed ? Random::GetInt(90, 111) : 100;
    AnimPlayer3D* player = BuffAnimPlayer(person);
    if (!player)
        return;
    player->StartAnim(anim, options | AnimPlayer3D::OPTION_RESTART);
    player->m_Speed = kBuffNormalAnimSpeed * percent / 100;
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

// ---- Conditions ----

bool ZebObject::BuffStartConditionsExist(const Buff* buff) const
{
    if (!buff)
        return false;
    if (int(buff->m_TimeoutChain) != 0 && m_ZebRecord && m_ZebRecord->HasBuff(buff->m_TimeoutChain))
        return false;
    return std::all_of(buff->m_StartConditions.begin(), buff->m_StartConditions.end(),
                       [this](const BuffCondition* condition) { return condition->IsSatisfied(*this); });
}

bool ZebObject::BuffIsResolutionTriggered(const Buff* buff) const
{
    if (!buff)
        return true;
    if (buff->m_EndConditions.empty())
        return !BuffStartConditionsExist(buff);
    return std::any_of(buff->m_EndConditions.begin(), buff->m_EndConditions.end(),
                       [this](const BuffCondition* condition) { return condition->IsSatisfied(*this); });
}

bool ZebObject::BuffIsExcludedByCurrentBuffs(const Symbol& buff, const std::vector<const Buff*>& held)
{
    return std::any_of(held.begin(), held.end(), [&buff](const Buff* other) {
        return other && std::find(other->m_Excludes.begin(), other->m_Excludes.end(), buff) != other->m_Excludes.end();
    });
}

// ---- The game tick ----

std::shared_ptr<const vnstl::vector<const Buff*>> ZebObject::GetBuffsOfKind(const BuffFactory& factory)
{
    const IObjectType* type = GetObjectType();
    if (!m_BuffsOfKind.m_Buffs || m_BuffsOfKind.m_FactorySerial != factory.GetSerial() || m_BuffsOfKind.m_Type != type) {
        m_BuffsOfKind.m_FactorySerial = factory.GetSerial();
        m_BuffsOfKind.m_Type = type;
        m_BuffsOfKind.m_Buffs = std::make_shared<const vnstl::vector<const Buff*>>(factory.GetBuffsFor(type));
    }
    return m_BuffsOfKind.m_Buffs;
}

bool ZebObject::StampHeldBuffs(HeldBuffs& stamp) const
{
    const BuffFactory* factory = BuffFactory::GetInstance();
    const serialization::Array& buffs = m_ZebRecord->GetBuffKeeper().GetArray();
    const serialization::Database* database = buffs.GetDatabase();
    if (!factory || !database)
        return false;
    stamp.m_ImageSerial = database->GetImageSerial();
    stamp.m_WriteCount = database->GetWriteCount();
    stamp.m_Array = buffs.GetObjectIndex();
    stamp.m_FactorySerial = factory->GetSerial();
    return true;
}

void ZebObject::ReadHeldBuffs(std::vector<const Buff*>& held)
{
    HeldBuffs now;
    if (StampHeldBuffs(now) && now.m_ImageSerial == m_HeldBuffs.m_ImageSerial &&
        now.m_WriteCount == m_HeldBuffs.m_WriteCount && now.m_Array == m_HeldBuffs.m_Array &&
        now.m_FactorySerial == m_HeldBuffs.m_FactorySerial) {
        held = m_HeldBuffs.m_Buffs;
        return;
    }
    const vnstl::vector<const Buff*> read = m_ZebRecord->GetBuffKeeper().GetBuffs();
    held.assign(read.begin(), read.end());
    KeepHeldBuffs(held);
}

void ZebObject::KeepHeldBuffs(const std::vector<const Buff*>& held)
{
    if (!StampHeldBuffs(m_HeldBuffs)) {
        m_HeldBuffs.m_Array = -1;
        m_HeldBuffs.m_ImageSerial = 0;
        return;
    }
    m_HeldBuffs.m_Buffs = held;
}

void ZebObject::CheckForNewBuffs()
{
    const BuffFactory* factory = BuffFactory::GetInstance();
    if (!factory || !m_ZebRecord)
        return;
    BuffKeeper& keeper = m_ZebRecord->GetBuffKeeper();
    // The held list is read once and again only after a buff starts, the one
    // step of this pass that changes what the person holds.
    std::vector<const Buff*> held;
    ReadHeldBuffs(held);
    const std::shared_ptr<const vnstl::vector<const Buff*>> ofKind = GetBuffsOfKind(*factory);
    for (const Buff* buff : *ofKind) {
        if ((buff->m_Flags & Buff::ChainTarget) != 0)
            continue;
        if (!BuffStartConditionsMet(*this, buff, held, keeper) || BuffIsExcludedByCurrentBuffs(buff->m_ID, held))
            continue;
        if (BuffHeldIn(held, keeper, buff->m_ID)) {
            // Met again, the buzz starts over; any other buff runs on.
            if (buff->m_ID == Symbol(BUFF_BUZZED))
                keeper.ResetTime(buff->m_ID);
            continue;
        }
        ActivateBuff(buff->m_ID);
        m_ZebRecord->SetTimeoutDelay(kBuffEventDelayMS);
        ReadHeldBuffs(held);
    }
    // Still current: the buzz's time reset changed no held buff.
    KeepHeldBuffs(held);
}

void ZebObject::UpdateExistingBuffs(int ms)
{
    if (!m_ZebRecord)
        return;
    BuffKeeper& keeper = m_ZebRecord->GetBuffKeeper();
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
        if ((buff->m_Flags & Buff::MustTimeout) == 0 && BuffResolutionMet(*this, buff, *held, keeper)) {
            keeper.RemoveBuff(id);
            DeactivateBuffCustomEffects(id);
            readAgain();
            continue;
        }
        if (buff->m_Timeout.GetMilliseconds() >= keeper.UpdateTimeBy(id, ms))
            continue;
        keeper.ResetTime(id);
        if ((buff->m_Flags & Buff::Event) != 0)
            TriggerBuffTimeoutEvent(buff);
        if (int(buff->m_TimeoutChain) != 0) {
            keeper.RemoveBuff(id);
            DeactivateBuffCustomEffects(id);
            ActivateBuff(buff->m_TimeoutChain);
        } else if (!BuffStartConditionsExist(buff)) {
            keeper.RemoveBuff(id);
            DeactivateBuffCustomEffects(id);
        }
        // A time-out's event, chain or end may have started or ended buffs.
        readAgain();
    }
    // The list is current: the time writes since it was read changed no
    // held buff.
    KeepHeldBuffs(*held);
}

// ---- Starting and ending ----

void ZebObject::ActivateBuff(const Symbol& id)
{
    const Buff* buff = BuffFindDefinition(id);
    if (!buff || !m_ZebRecord || BuffIsResolutionTriggered(buff))
        return;
    BuffKeeper& keeper = m_ZebRecord->GetBuffKeeper();
    keeper.AddBuff(id);
    for (const ModifierData* modifier : buff->m_Modifiers) {
        if (modifier->m_EventKind != ModifierData::Arbitrary)
            continue;
        const float level = m_ZebRecord->GetMotiveLevel(modifier->m_Modifier);
        m_ZebRecord->SetMotiveLevel(modifier->m_Modifier, level + modifier->m_Value);
    }
    for (const Symbol& excluded : buff->m_Excludes) {
        if (!keeper.HasBuff(excluded))
            continue;
        keeper.RemoveBuff(excluded);
        DeactivateBuffCustomEffects(excluded);
    }
    ActivateBuffCustomEffects(id);
    if (int(buff->m_TriggerEvent) != 0 && m_Scene)
        m_Scene->CompleteEvent(buff->m_TriggerEvent, this);
}

void ZebObject::ActivateBuffCustomEffects(const Symbol& id)
{
    if (id == Symbol(BUFF_PLATINUM)) {
        AddPlatinumFX();
        // The action under way earns the platinum mood's rewards.
        if (IsBusy()) {
            if (ActionData* current = GetCurrentActionData())
                current->m_Events.push_back(id);
        }
    } else if (BuffIsFoul(id)) {
        AddStinkFX();
    } else if (id == Symbol(BUFF_PASSEDOUT)) {
        Interrupt();
        QueueZebActionAtFront(Symbol(ACTION_PASSOUT), nullptr, Tile::NotSet, Symbol(), -1);
        if (m_ZebRecord)
            m_ZebRecord->SetTimeoutDelay(kBuffEventDelayMS);
    }
    // A buff may change the walk.
    const Symbol phase = GetZebPhaseID();
    if (phase == Symbol(PHASE_WALK) || phase == Symbol(PHASE_WALK_TO))
        SelectMovementAnim();
    if (m_Scene)
        m_Scene->CompleteEvent(id, this);
}

void ZebObject::DeactivateBuffCustomEffects(const Symbol& id)
{
    if (id == Symbol(BUFF_PLATINUM))
        RemoveFX(Symbol(FX_PLATINUM));
    else if (BuffIsFoul(id))
        RemoveFX(Symbol(FX_STINK));
    const Symbol phase = GetZebPhaseID();
    if (phase == Symbol(PHASE_WALK) || phase == Symbol(PHASE_WALK_TO))
        SelectMovementAnim();
}

void ZebObject::TriggerBuffTimeoutEvent(const Buff* buff)
{
    if (!buff)
        return;
    const Symbol id = buff->m_ID;
    if (id == Symbol(BUFF_TODDLER_NEEDSTOPEE)) {
        QueueZebAction(Symbol(ACTION_TODDLER_BLADDERFAILURE), nullptr, Tile::NotSet, Symbol(), -1);
    } else if (id == Symbol(BUFF_REALLYNEEDSTOPEE)) {
        if (!BuffTownMapShown() && !IsBusy() && !IsInPool())
            QueueZebAction(Symbol(ACTION_BLADDERFAILURE), nullptr, Tile::NotSet, Symbol(), -1);
    } else if (id == Symbol(BUFF_EXHAUSTED)) {
        QueueZebActionAtFront(Symbol(ACTION_PASSOUT), nullptr, Tile::NotSet, Symbol(), -1);
        if (m_ZebRecord) {
            m_ZebRecord->SetTimeoutDelay(kBuffEventDelayMS);
            m_ZebRecord->GetBuffKeeper().RemoveBuff(id);
        }
        DeactivateBuffCustomEffects(id);
    }
}

// ---- Particle effects ----

void ZebObject::ReapplyBuffFX()
{
    if (!m_ZebRecord)
        return;
    for (const Buff* buff : BuffHeldNow(*m_ZebRecord)) {
        if (BuffIsFoul(buff->m_ID))
            AddStinkFX();
        else if (buff->m_ID == Symbol(BUFF_PLATINUM))
            AddPlatinumFX();
    }
}

void ZebObject::AddPlatinumFX()
{
    const float scale = Tweaks::PLATINUM_MOOD_FX_SCALE * (IsType(Symbol(OBJECT_INFANT)) ? 0.5f : 1.0f);
    AddParticleFXOnUserID(Symbol(USERID_CAMERA_FOLLOW_TARGET), Symbol(FX_PLATINUM), CString("inspired_sparkles.bin"),
                          scale);
}

void ZebObject::AddStinkFX()
{
    if (HasFX(Symbol(FX_STINK)))
        return;
    Model* model = GetModel();
    ::m3g::Group* group = model ? ::m3g::m3g_cast<::m3g::Group>(model->GetHotspotNode(kBuffStinkHotspot)) : nullptr;
    if (!group)
        return;
    float scale = kBuffStinkScaleOther;
    if (IsType(Symbol(OBJECT_INFANT)))
        scale = kBuffStinkScaleInfant;
    else if (IsType(Symbol(OBJECT_TODDLER)))
        scale = kBuffStinkScaleToddler;
    AddParticleFXOnNode(group, Symbol(FX_STINK), CString("stink.bin"), scale);
}

void ZebObject::AddWeddingFX()
{
    if (HasFX(Symbol(FX_WEDDING)))
        return;
    AddParticleFXOnUserID(Symbol(USERID_FOOD_NODE), Symbol(FX_WEDDING), CString("marriage_sparkles.bin"),
                          Tweaks::WEDDING_FX_SCALE);
}

void ZebObject::AddSnuggleFX()
{
    if (HasFX(Symbol(FX_SNUGGLE)))
        return;
    AddParticleFXOnUserID(Symbol(USERID_CENSOR_NODE), Symbol(FX_SNUGGLE), CString("snuggle_hearts.bin"),
                          Tweaks::SNUGGLE_FX_SCALE);
}

void ZebObject::AddAgeFX()
{
    MapObject* posture = GetPostureObject();
    if (!posture || posture->HasFX(Symbol(FX_AGE)))
        return;
    posture->AddParticleFXOnUserID(Symbol(USERID_NODE_BENCHTOP_01), Symbol(FX_AGE), CString("transition_puff.bin"),
                                   Tweaks::PLATINUM_MOOD_FX_SCALE * 0.25f);
    posture->StartPersistentTimer(Symbol(FX_AGE), TimeValue(kBuffAgeFXSeconds, Denomination::kSeconds), false);
}

// ---- Ageing timers ----

void ZebObject::OnPersistentTimerComplete(const Symbol& timer)
{
    if (timer == Symbol(EVENT_TRIGGER_AGING)) {
        const Symbol age = m_ZebRecord ? BuffNextAge(*m_ZebRecord) : Symbol();
        if (int(age) != 0)
            ForceChangeAge(age);
        Model* model = GetModel();
        if (::m3g::Group* root = model ? ::m3g::m3g_cast<::m3g::Group>(model->GetNode()) : nullptr) {
            // The first node (the new look) stays hidden under the puff.
            ::m3g::Node* first = BuffModelFirstNode(*this);
            midp::ReferenceCountedPointer<::m3g::Group> puff(new ::m3g::Group());
            puff->Translate(0.0f, kBuffAgeingLift, 0.0f);
            root->AddChild(puff.get());
            if (first)
                first->SetRenderingEnable(false);
            AddParticleFXOnNode(puff.get(), Symbol(FX_AGE), CString("transition_puff.bin"),
                                Tweaks::PLATINUM_MOOD_FX_SCALE * 0.25f);
        }
        StartPersistentTimer(Symbol(EVENT_END_TODDLER_AGING),
                             TimeValue(kBuffAgeingHiddenMS, Denomination::kMilliseconds), false);
        StartPersistentTimer(Symbol(FX_AGE), TimeValue(kBuffAgeingPuffSeconds, Denomination::kSeconds), false);
    } else if (timer == Symbol(EVENT_END_TODDLER_AGING)) {
        if (::m3g::Node* first = BuffModelFirstNode(*this))
            first->SetRenderingEnable(true);
        const Action* action = GetAction();
        if (action && action->IsType(Symbol(ACTION_ABSTRACT_AGE)))
            EndZebPhase(false);
    }
    MapObject::OnPersistentTimerComplete(timer);
}

// ---- Sea sickness ----

bool ZebObject::StartSeaSickness()
{
    if (!IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
        return false;
    const bool ageAccepted = (m_ZebRecord && m_ZebRecord->IsAdult()) || IsType(Symbol(OBJECT_TWEEN));
    // A person busy with another (its idle action aside) is not free either.
    if (!ageAccepted || m_Posture != Symbol(POSTURE_STANDING) || !IsIdle() || IsBusy() || IsInPool())
        return false;
    PlaySound(Symbol(SOUND_ZEBBISH_SAD));
    const AnimPlayer3D* player = BuffAnimPlayer(*this);
    m_SeaSickness.m_Anim = m_CurrentAnim;
    m_SeaSickness.m_AnimFlags = player ? (player->m_StateFlags & AnimPlayer3D::FLAG_LOOP) : 0u;
    BuffPlayAnim(*this, Symbol(ANIM_NAUSEOUS), AnimPlayer3D::OPTION_BLEND_IN, true);
    m_SeaSickness.m_State = m_ZebState;
    m_SeaSickness.m_Facing = float(GetFacing());
    ZebStateTransition(Symbol(ZEB_STATE_SEASICK));
    return true;
}

void ZebObject::StartVomit()
{
    if (!IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
        return;
    StartSeaSickness();
    const AnimPlayer3D* player = BuffAnimPlayer(*this);
    const bool vomiting = m_CurrentAnim == Symbol(ANIM_VOMIT) && (!player || IsAnimating3D());
    if (vomiting || m_ZebState == Symbol(ZEB_STATE_CHANGEPOSTURE))
        return;
    BuffPlayAnim(*this, Symbol(ANIM_VOMIT), AnimPlayer3D::OPTION_BLEND_IN, true);
    m_SeaSickness.m_Vomited = false;
    const int facing = GetClearFacingDir(false);
    if (facing != -1) {
        SetFacingDir(facing);
        SnapFacingAngle();
    }
}

void ZebObject::ZebUpdateSeaSickness(int frameMS)
{
    UpdateAnim3D(frameMS);
    const bool playing = IsAnimating3D();
    // The puddle follows a vomit that has played out, once.
    if (m_CurrentAnim == Symbol(ANIM_VOMIT) && !playing && !m_SeaSickness.m_Vomited) {
        m_SeaSickness.m_Vomited = true;
        IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
        ZebWorld* world = GetZebWorld();
        const Point3 point = TileToWorld(GetTilePositionInFront(1));
        const Symbol puddle(OBJECT_EFFECT_VOMITPUDDLE);
        if (scene && world && !scene->IsObjectAt(Symbol(OBJECT_ABSTRACT_EFFECT_PEE), point, false) &&
            world->IsWorldPointWalkable(point)) {
            const int direction = Facing::GetFacingDirFromFacingFull(GetFacing());
            const ObjectRecord record =
                world->GetHouseRecord() ? world->AddObject(puddle, point, direction) : ObjectRecord();
            scene->CreateObject(puddle, point, direction, Symbol(), record, true);
        }
    }
    if (playing || m_ZebState != Symbol(ZEB_STATE_SEASICK))
        return;
    BuffPlayAnim(*this, m_SeaSickness.m_Anim, m_SeaSickness.m_AnimFlags | AnimPlayer3D::OPTION_BLEND_IN, false);
    ZebStateTransition(m_SeaSickness.m_State);
    SetFacing(int(m_SeaSickness.m_Facing));
    SnapFacingAngle();
}

} // namespace qf::app
