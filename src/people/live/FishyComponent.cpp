// The leaping fish: tappable only inside its leap's tap window, landed at
// the third tap.
#include "people/live/FishyComponent.h"

#include "game/ISceneGame.h"
#include "people/live/ZebObject.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldview/ui/IconLayer.h"

#include <memory>

namespace qf::app {

FishyComponent::FishyComponent() : MinigameComponent(3) {}

// Turns the leap's running time into a frame and compares it with the triggers. With TAPPABLE_ON
// at frame 10 and TAPPABLE_OFF at 20, frames 10 to 20 accept a tap, both ends included, while 9
// and 21 refuse it.
bool FishyComponent::IsTappable(ZebObject* actor)
{
    const Model* model = actor->GetModel();
    const AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr;
    // The nullptr branch makes this a temporary shared pointer, which the const reference keeps
    // alive until the method returns.
    const std::shared_ptr<AnimData3D>& data = model ? model->GetAnimData() : nullptr;
    // A frame length of zero or less is refused here because the next step divides by it.
    if (!player || !data || player->m_CurrentAnim != Symbol(ANIM_FISH_LEAP) || player->m_FrameLength <= 0)
        return false;
    const int64_t frame = player->m_Time / player->m_FrameLength;
    for (const std::shared_ptr<AnimData3D::AnimTrigger>& event : data->GetChannel(Symbol(ANIM_FISH_LEAP)).m_Triggers) {
        if (!event)
            continue;
        if (event->m_Id == "TAPPABLE_ON" && event->m_AtFrame > frame)
            return false;
        if (event->m_Id == "TAPPABLE_OFF" && event->m_AtFrame < frame)
            return false;
    }
    // A leap without either trigger is tappable for its whole length.
    return true;
}

void FishyComponent::WhenTapped(ZebObject* actor)
{
    actor->AwardTreasure();
    const IPlacedObjectScene* scene = actor->GetPlacedObjectScene();
    if (IconLayer* icons = scene ? scene->GetIconLayer() : nullptr)
        icons->RemoveMapObjectEffect(actor);
}

void FishyComponent::StartTappedAction(ZebObject* actor)
{
    // This is called before the interruption, while the fish's own action is still the current
    // one.
    actor->ContinueNextPhaseDoLoop(true);
    actor->InterruptWithAction(Symbol(ACTION_BEAFISH_TAPPED), nullptr, Tile::NotSet, Symbol(), -1);
}

void FishyComponent::StartCaughtAction(ZebObject* actor)
{
    // The first argument is read from the action being interrupted, so the caught action gets the
    // same person as its target.
    actor->InterruptWithAction(Symbol(ACTION_BEAFISH_CAUGHT), actor->GetZebActionArg1ZebObject(), Tile::NotSet,
                               Symbol(), -1);
}

void FishyComponent::OnActorCaught(ZebObject* actor) { RemoveActor(actor); }

void FishyComponent::OnActorEscape(ZebObject* actor) { RemoveActor(actor); }

// Landing and escaping both end here, and neither hides the fish as DollComponent does with its
// doll.
void FishyComponent::RemoveActor(ZebObject* actor) { CompleteMinigame(actor); }

std::string FishyComponent::GetSupportModelFor(const Symbol& objectType)
{
    const ObjectFactory* types = ObjectFactory::GetInstance();
    const ObjectType* type = types ? types->GetObjectType(objectType) : nullptr;
    // The mesh may be null even for a known type, and a std::string must not be built from a null
    // pointer.
    return type && type->m_Mesh ? std::string(type->m_Mesh->c_str()) : std::string();
}

} // namespace qf::app
