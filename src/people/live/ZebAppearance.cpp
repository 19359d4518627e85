// How a person's look changes: the character editor opened on it or on a
// person being made, ageing at once, the costume a phase asks for, and
// undressing.
#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "game/ISceneGame.h"
#include "maz/MAZEditor_Simplified.h"
#include "maz/ui/MAZLayer.h"
#include "notifications/ui/GameLayer.h"
#include "savegame/Buff.h"
#include "savegame/BuffKeeper.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "toolkit/GameUIEvents.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/PortraitManager.h"
#include "world/model/Model.h"
#include "worldview/ui/HUDLayer.h"

#include <memory>
#include <vector>

namespace qf::app {

class Buff;

namespace {

// The model's appearance state while the person wears nothing.
constexpr int kAppearanceNakedState = 3;

// The editor over the person's record in the mode, with nothing set yet;
// null without a record.
std::shared_ptr<MAZLayer> AppearanceMakeEditor(const std::shared_ptr<ZebRecord>& record, int mode)
{
    if (!record)
        return nullptr;
    return std::make_shared<MAZLayer>(SaveGame::GetCurrent(), record, mode);
}

// The object type a person of the age is.
Symbol AppearanceTypeForAge(const Symbol& age)
{
    if (age == MAZDescription::AgeInfant)
        return Symbol(OBJECT_INFANT);
    if (age == MAZDescription::AgeToddler)
        return Symbol(OBJECT_TODDLER);
    if (age == MAZDescription::AgeTween)
        return Symbol(OBJECT_TWEEN);
    return Symbol(OBJECT_ADULT_ZEB);
}

// The tutorial goal event that growing into the age completes; empty for
// the ages that have none.
Symbol AppearanceGoalEventForAge(const Symbol& age)
{
    if (age == MAZDescription::AgeToddler)
        return Symbol(GOAL_TUTE_GROW_TODDLER);
    if (age == MAZDescription::AgeTween)
        return Symbol(GOAL_TUTE_HAVE_PRETEEN);
    return Symbol();
}

// The first cot of the lot that nobody lies in; null when every cot is
// taken or there is none.
MapObject* AppearanceFindFreeCot()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!scene)
        return nullptr;
    std::vector<MapObject*> cots;
    scene->FindObjectsByType(Symbol(OBJECT_ABSTRACT_COT), cots);
    for (MapObject* cot : cots) {
        if (cot && cot->GetOccupants().empty())
            return cot;
    }
    return nullptr;
}

void AppearanceRefreshCotIcons()
{
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->RefreshCotIconVisibility();
}

} // namespace

void ZebObject::EditAppearance()
{
    if (!m_ZebRecord)
        return;
    m_ZebRecord->CacheAppearance();
    const bool templateEditing = m_Scene && m_Scene->IsHouseTemplateEditing();
    const std::shared_ptr<MAZLayer> editor =
        AppearanceMakeEditor(m_ZebRecord, templateEditing ? kAppearanceEditorEditTemplate : kAppearanceEditorEdit);
    // The editor runs in a scene of its own: when it closes, the person is
    // found again by its id in the scene then shown, if it is there.
    const Symbol id = GetID();
    editor->SetCompletionCallback([id]() {
        IPlacedObjectScene* placed = IPlacedObjectScene::GetCurrent();
        ISceneGame* scene = placed ? placed->GetSceneGame() : nullptr;
        IZebObject* found = scene ? scene->GetZeb(id) : nullptr;
        if (ZebObject* person = found ? found->ToZebObject() : nullptr)
            person->UpdateAppearance();
    });
    if (m_Scene)
        m_Scene->ShowAppearanceEditor(editor);
}

void ZebObject::NewAppearance(const std::function<void()>& completion, int randomise, int currencyKind, int amount)
{
    const bool templateEditing = m_Scene && m_Scene->IsHouseTemplateEditing();
    const std::shared_ptr<MAZLayer> editor =
        AppearanceMakeEditor(m_ZebRecord, templateEditing ? kAppearanceEditorNewTemplate : kAppearanceEditorNew);
    if (!editor)
        return;
    editor->SetCompletionCallback(completion);
    editor->SetRandomise(static_cast<MAZRandomise>(randomise));
    editor->SetZebCost(currencyKind, amount);
    if (m_Scene)
        m_Scene->ShowAppearanceEditor(editor);
}

void ZebObject::ForceChangeAge(const Symbol& age)
{
    if (!m_ZebRecord)
        return;
    const Symbol oldAge = m_ZebRecord->GetMAZDescription(MAZDescription::Default).m_Age;

    SetType(AppearanceTypeForAge(age));
    const Symbol goalEvent = AppearanceGoalEventForAge(age);
    if (!goalEvent.IsEmpty() && m_Scene)
        m_Scene->CompleteEvent(goalEvent, this);
    if (IPlacedObjectScene* placed = IPlacedObjectScene::GetCurrent())
        placed->WatchedConditionalEvent(Symbol(WATCHERTYPE_ZEBSOFTYPE), GetType());

    MAZEditor_Simplified editor(*m_ZebRecord, 0);
    editor.ChangeAge(age);
    editor.SaveIntoZeb(*m_ZebRecord);

    if (Model* model = GetModel()) {
        model->AssembleZeb(editor.GetDescription(MAZDescription::Default), 0);
        RemoveAllParticleFx();
        ReapplyBuffFX();
        UpdateTint();
        SetAnimation(Symbol(ANIM_IDLE), true);
    }
    if (PortraitManager* portraits = PortraitManager::GetInstance())
        portraits->RefreshZebPortraits(GetID());
    if (HUDLayer* hud = GameLayer::GetInstance() ? GameLayer::GetInstance()->GetHUDLayer() : nullptr)
        hud->OnEvent(PortraitRefreshEvent());

    if (oldAge == MAZDescription::AgeInfant) {
        // Out of the cot onto the floor beside it.
        if (MapObject* cot = GetPostureObject())
            Reposition(cot->GetInterestPoint(0), GetFacing());
        ReleasePostureObject();
        SnapToWalkableLocation();
        AppearanceRefreshCotIcons();
    }
    if (age == MAZDescription::AgeInfant) {
        // A new infant with no free cot stays where it is.
        if (MapObject* cot = AppearanceFindFreeCot(); cot && OccupyPostureObject(cot, false))
            Reposition(cot->GetBenchtopPosition(0), cot->GetFacing());
        AppearanceRefreshCotIcons();
    }

    BuffKeeper& buffs = m_ZebRecord->GetBuffKeeper();
    for (const Buff* buff : buffs.GetBuffs())
        DeactivateBuffCustomEffects(buff->m_ID);
    buffs.ClearBuffs();
    ReloadGoalPrompt();
    CheckForNewBuffs();
}

void ZebObject::ApplyCostume()
{
    // The costume is the model's only: the stored look stays as it is.
    const Symbol costume = GetZebPhase().GetCostume();
    Model* model = GetModel();
    if (costume.IsEmpty() || !model || !m_ZebRecord)
        return;
    MAZEditor_Simplified editor(*m_ZebRecord, 0);
    editor.ApplyOutfit(costume);
    model->SetZebAppearance(editor.GetDescription(MAZDescription::Default), kAppearanceCostume, 0);
}

void ZebObject::HandleSpinChangeCostume()
{
    const Action* action = GetAction();
    const Phase& phase = GetZebPhase();
    if (action && action->IsType(Symbol(ACTION_GOTOWORK)))
        PutOnWorkClothes();
    else if (phase.GetID() == Symbol(PHASE_SPINCHANGE_NAKED))
        MakeModelNaked();
    else if (phase.GetCostume().IsEmpty() && !phase.UseHobbyClothes() && !phase.HasMAZType())
        PutOnHomeClothes();
    else
        PutOnWorkClothes();
}

bool ZebObject::IsNaked() const
{
    if (!IsAbstractUpdate()) {
        const Model* model = GetModel();
        return model && model->GetAppearanceState() == kAppearanceNakedState;
    }
    const ZebRecord* record = GetZebRecord();
    const serialization::Object object = record ? record->GetZebObject() : serialization::Object();
    return object.IsValid() && object.HasField("appearance_maz_type") &&
           MAZDescription::GetMAZType(object, "appearance_maz_type") == MAZDescription::Naked;
}

void ZebObject::MakeModelNaked()
{
    Model* model = GetModel();
    if (!model)
        return;
    const MAZEditor_Simplified editor = m_ZebRecord ? MAZEditor_Simplified(*m_ZebRecord, 0)
                                                    : MAZEditor_Simplified(MAZDescription(), 0);
    const MAZDescription naked = editor.GetDescription(MAZDescription::Naked);
    model->SetZebAppearance(naked, kAppearanceNakedState, 0);
    ShowWornParts(*model, naked);
}

} // namespace qf::app
