// How a person's look changes: the character editor opened on it or on a
// person being made, ageing at once, the costume a phase asks for, the spin
// change of clothes and undressing.
#include "people/live/ZebAppearance.h"

#include "people/live/ZebModels.h"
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
MapObject* AppearanceFindFreeCot(const ZebObject& person)
{
    IPlacedObjectScene* scene = person.GetPlacedObjectScene();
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

void AppearanceRefreshCotIcons(const ZebObject& person)
{
    if (IPlacedObjectScene* scene = person.GetPlacedObjectScene())
        scene->RefreshCotIconVisibility();
}

// The editor over the person's record, or over no record at all.
MAZEditor_Simplified AppearanceEditorOf(const ZebObject& person)
{
    const ZebRecord* record = person.GetZebRecord();
    return record ? MAZEditor_Simplified(*record, 0) : MAZEditor_Simplified(MAZDescription(), 0);
}

} // namespace

void ZebAppearance::UpdateAppearance()
{
    const ZebRecord* record = m_Person.GetZebRecord();
    if (Model* model = m_Person.GetModel(); model && record) {
        const MAZDescription description = record->GetMAZDescription(MAZDescription::Default);
        model->ModifyZeb(description, 0);
        ZebModels::ShowWornParts(*model, description);
    }
    if (PortraitManager* portraits = PortraitManager::GetInstance())
        portraits->RefreshZebPortraits(m_Person.GetID());
}

void ZebAppearance::EditAppearance()
{
    const std::shared_ptr<ZebRecord>& record = m_Person.GetRecordRef();
    if (!record)
        return;
    record->CacheAppearance();
    ISceneGame* scene = m_Person.GetScene();
    const bool templateEditing = scene && scene->IsHouseTemplateEditing();
    const std::shared_ptr<MAZLayer> editor = AppearanceMakeEditor(
        record, templateEditing ? ZebObject::kAppearanceEditorEditTemplate : ZebObject::kAppearanceEditorEdit);
    // The editor runs in a scene of its own: once a new look is accepted,
    // the person is found again by its id in the scene then shown, if it is
    // there.
    const Symbol id = m_Person.GetID();
    editor->SetOnAcceptCallback([id]() {
        IPlacedObjectScene* placed = IPlacedObjectScene::GetCurrent();
        ISceneGame* current = placed ? placed->GetSceneGame() : nullptr;
        IZebObject* found = current ? current->GetZeb(id) : nullptr;
        if (ZebObject* person = found ? found->ToZebObject() : nullptr)
            person->UpdateAppearance();
    });
    if (scene)
        scene->ShowAppearanceEditor(editor);
}

void ZebAppearance::NewAppearance(const std::function<void()>& completion, int randomise, int zebcoins,
                                  int lifestylePoints)
{
    ISceneGame* scene = m_Person.GetScene();
    const bool templateEditing = scene && scene->IsHouseTemplateEditing();
    const std::shared_ptr<MAZLayer> editor =
        AppearanceMakeEditor(m_Person.GetRecordRef(), templateEditing ? ZebObject::kAppearanceEditorNewTemplate
                                                                      : ZebObject::kAppearanceEditorNew);
    if (!editor)
        return;
    // The caller's work runs when the player leaves without the new Zeb.
    editor->SetOnAbandonCallback(completion);
    editor->SetRandomise(static_cast<MAZRandomise>(randomise));
    editor->SetZebCost(zebcoins, lifestylePoints);
    if (scene)
        scene->ShowAppearanceEditor(editor);
}

void ZebAppearance::ForceChangeAge(const Symbol& age)
{
    ZebRecord* record = m_Person.GetZebRecord();
    if (!record)
        return;
    const Symbol oldAge = record->GetMAZDescription(MAZDescription::Default).m_Age;

    m_Person.SetType(AppearanceTypeForAge(age));
    const Symbol goalEvent = AppearanceGoalEventForAge(age);
    if (ISceneGame* scene = m_Person.GetScene(); !goalEvent.IsEmpty() && scene)
        scene->CompleteEvent(goalEvent, &m_Person);
    if (IPlacedObjectScene* placed = m_Person.GetPlacedObjectScene())
        placed->WatchedConditionalEvent(Symbol(WATCHERTYPE_ZEBSOFTYPE), m_Person.GetType());

    MAZEditor_Simplified editor(*record, 0);
    editor.ChangeAge(age);
    editor.SaveIntoZeb(*record);

    if (Model* model = m_Person.GetModel()) {
        model->AssembleZeb(editor.GetDescription(MAZDescription::Default), 0);
        m_Person.RemoveAllParticleFx();
        m_Person.ReapplyBuffFX();
        m_Person.UpdateTint();
        m_Person.SetAnimation(Symbol(ANIM_IDLE), true);
    }
    if (PortraitManager* portraits = PortraitManager::GetInstance())
        portraits->RefreshZebPortraits(m_Person.GetID());
    if (HUDLayer* hud = GameLayer::GetInstance() ? GameLayer::GetInstance()->GetHUDLayer() : nullptr)
        hud->OnEvent(PortraitRefreshEvent());

    if (oldAge == MAZDescription::AgeInfant) {
        // Out of the cot onto the floor beside it.
        if (MapObject* cot = m_Person.GetPostureObject())
            m_Person.Reposition(cot->GetInterestPoint(0), m_Person.GetFacing());
        m_Person.ReleasePostureObject();
        m_Person.SnapToWalkableLocation();
        AppearanceRefreshCotIcons(m_Person);
    }
    if (age == MAZDescription::AgeInfant) {
        // A new infant with no free cot stays where it is.
        if (MapObject* cot = AppearanceFindFreeCot(m_Person); cot && m_Person.OccupyPostureObject(cot, false))
            m_Person.Reposition(cot->GetBenchtopPosition(0), cot->GetFacing());
        AppearanceRefreshCotIcons(m_Person);
    }

    BuffKeeper& buffs = record->GetBuffKeeper();
    for (const Buff* buff : buffs.GetBuffs())
        m_Person.DeactivateBuffCustomEffects(buff->m_ID);
    buffs.ClearBuffs();
    m_Person.ReloadGoalPrompt();
    m_Person.CheckForNewBuffs();
}

void ZebAppearance::ApplyCostume()
{
    // The costume is the model's only: the stored look stays as it is.
    const Symbol costume = m_Person.GetZebPhase().GetCostume();
    Model* model = m_Person.GetModel();
    const ZebRecord* record = m_Person.GetZebRecord();
    if (costume.IsEmpty() || !model || !record)
        return;
    MAZEditor_Simplified editor(*record, 0);
    editor.ApplyOutfit(costume);
    model->SetZebAppearance(editor.GetDescription(MAZDescription::Default), ZebObject::kAppearanceCostume, 0);
}

void ZebAppearance::HandleSpinChangeCostume()
{
    const Action* action = m_Person.GetAction();
    const Phase& phase = m_Person.GetZebPhase();
    if (action && action->IsType(Symbol(ACTION_GOTOWORK)))
        m_Person.PutOnWorkClothes();
    else if (phase.GetID() == Symbol(PHASE_SPINCHANGE_NAKED))
        m_Person.MakeModelNaked();
    else if (phase.GetCostume().IsEmpty() && !phase.UseHobbyClothes() && !phase.HasMAZType())
        m_Person.PutOnHomeClothes();
    else
        m_Person.PutOnWorkClothes();
}

void ZebAppearance::MakeModelNaked()
{
    Model* model = m_Person.GetModel();
    if (!model)
        return;
    const MAZEditor_Simplified editor = AppearanceEditorOf(m_Person);
    const MAZDescription naked = editor.GetDescription(MAZDescription::Naked);
    model->SetZebAppearance(naked, kAppearanceNakedState, 0);
    ZebModels::ShowWornParts(*model, naked);
}

bool ZebAppearance::IsNaked() const
{
    if (!m_Person.IsAbstractUpdate()) {
        const Model* model = m_Person.GetModel();
        return model && model->GetAppearanceState() == kAppearanceNakedState;
    }
    const ZebRecord* record = m_Person.GetZebRecord();
    const serialization::Object object = record ? record->GetZebObject() : serialization::Object();
    return object.IsValid() && object.HasField("appearance_maz_type") &&
           MAZDescription::GetMAZType(object, "appearance_maz_type") == MAZDescription::Naked;
}

// ---- The person's appearance operations ----

void ZebObject::UpdateAppearance() { m_Appearance->UpdateAppearance(); }
void ZebObject::EditAppearance() { m_Appearance->EditAppearance(); }
void ZebObject::NewAppearance(const std::function<void()>& completion, int randomise, int zebcoins, int lifestylePoints)
{
    m_Appearance->NewAppearance(completion, randomise, zebcoins, lifestylePoints);
}
void ZebObject::ForceChangeAge(const Symbol& age) { m_Appearance->ForceChangeAge(age); }
void ZebObject::ApplyCostume() { m_Appearance->ApplyCostume(); }
void ZebObject::HandleSpinChangeCostume() { m_Appearance->HandleSpinChangeCostume(); }
void ZebObject::MakeModelNaked() { m_Appearance->MakeModelNaked(); }
bool ZebObject::IsNaked() const { return m_Appearance->IsNaked(); }

} // namespace qf::app
