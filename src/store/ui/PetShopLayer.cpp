// The pet shop's assortment by kind, its pets' models playing their idle
// animations in a shuffled order, what a household owns and what buying a
// pet adds to it.
#include "store/ui/PetShopLayer.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "goals/IGoalKeeper.h"
#include "maz/MAZDescription.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "notifications/IMessageBoxes.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/ObjectTypePredicates.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "store/ui/ListItemSorting.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIToggle.h"
#include "toolkit/UIToggleGroup.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"

#include <algorithm>
#include <utility>

namespace qf::app {
namespace {

// Carries a pet from toggle to purchase. A toggle sets m_PetKind, RefreshPetList rebuilds m_Types
// for it, and the selected type decides the model, its idle animations and which pet is looked up
// in the household. PopulateAnimationListForType shuffles the animations, and OnUpdate starts the
// next one when the player has stopped. CreateMessageForZeb either refuses or asks, and OnPurchase
// hands the type to the game scene by kind. The scene is looked up anew when needed and is null
// without an engine.
ISceneGame* CurrentScene()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    return engine ? engine->GetSceneGame() : nullptr;
}

} // namespace

PetShopLayer::PetShopLayer() : ModelShopLayer("PetShopLayer")
{
    m_ShopName = "Pet Shop";
}

PetShopLayer::~PetShopLayer() = default;

Symbol PetShopLayer::GetNoObjectOwnedStringID() const
{
    return Symbol(STRING_PETSHOP_NOPET);
}

std::vector<const ObjectType*> PetShopLayer::GetShopObjectTypeList()
{
    // Without a toggle group the null toggle gives the generic kind, so the list stays empty.
    if (m_Types.empty())
        PetTypeChanged(m_PetTypes ? m_PetTypes->Selected() : nullptr);
    return m_Types;
}

void PetShopLayer::PetTypeChanged(const UIToggle* toggle)
{
    const Symbol generic(OBJECT_ABSTRACT_PET);
    m_PetKind = toggle ? toggle->GetCustomPropertySymbol(CString("PetType"), generic) : generic;
    if (m_PetKind == generic)
        return;
    RefreshPetList();
    PopulateAnimationListForType();
}

void PetShopLayer::RefreshPetList()
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* shop = GetObjectTypeFor(Symbol(OBJECT_MM_PETSTORE));
    // Cleared before the test, so without a factory or the shop's own type the list ends empty
    // instead of keeping the previous kind's pets.
    m_Types.clear();
    if (factory && shop) {
        // Disabled types are not admitted; the category test, abstractness
        // and the unlock trigger come before the kind.
        const ConjunctionPredicateType<ObjectTypeBuyCategoryPredicate, ObjectIsTypePredicate> predicate(
            ObjectTypeBuyCategoryPredicate(shop->m_SellCategory, false), ObjectIsTypePredicate(m_PetKind));
        for (const ObjectType* type : factory->FindObjectTypes(predicate))
            m_Types.push_back(type);
        std::sort(m_Types.begin(), m_Types.end(), ListItemSorting::Comparator());
    }
    RefreshList();
}

void PetShopLayer::PopulateAnimationListForType()
{
    const ObjectType* type = GetObjectTypeFor(m_SelectedType);
    if (!type)
        return;
    vnstl::vector<Symbol> anims;
    type->GetIdleAnimationList(anims);
    m_IdleAnims.assign(anims.begin(), anims.end());
    // Shuffles in place, starting at the second entry: five animations take four draws, and a list
    // of none or one is left as it is.
    for (size_t position = 1; position < m_IdleAnims.size(); ++position)
        std::swap(m_IdleAnims[position], m_IdleAnims[size_t(Random::GetInt(0, int(position) + 1))]);
    m_NextIdleAnim = 0;
}

void PetShopLayer::PlayNextIdleAnimation()
{
    // A type without idle animations keeps the pose it was built in.
    AnimPlayer3D* player = m_Model ? m_Model->GetAnimPlayer() : nullptr;
    // The empty test also keeps the modulo below from dividing by zero.
    if (!player || m_IdleAnims.empty())
        return;
    if (m_NextIdleAnim < 0 || size_t(m_NextIdleAnim) >= m_IdleAnims.size())
        m_NextIdleAnim = 0;
    player->StartAnim(m_IdleAnims[size_t(m_NextIdleAnim)], kIdleAnimOptions);
    // Moved on after the start, so m_NextIdleAnim names the clip to come, not the one playing.
    // With five animations, index 4 is followed by 0.
    m_NextIdleAnim = (m_NextIdleAnim + 1) % int(m_IdleAnims.size());
}

void PetShopLayer::OnLoadLayout()
{
    m_PetTypes = GetCastNode<UIToggleGroup>(CString("TOGGLE_PET_TYPES"));
    if (m_PetTypes)
        m_PetTypes->AddSelectionChangedHandler([this](const UIToggle* toggle) { PetTypeChanged(toggle); });
}

void PetShopLayer::OnChangeSelectedObject(const Symbol& previous, const Symbol& current)
{
    (void)previous;
    (void)current;
}

void PetShopLayer::OnSetup3DModel()
{
    ::m3g::Node* root = m_Model->GetNode();
    // The old node leaves the group before the early return, so an unknown type does not leave the
    // previous pet on show. An M3G node has at most one parent, so it must also be detached before
    // it can be added again below.
    if (root && root->GetParent())
        m_ModelGroup->RemoveChild(root);
    if (!GetObjectTypeFor(m_SelectedType))
        return;
    ISceneGame* scene = CurrentScene();
    MAZDescription description;
    if (scene && scene->GetMAZDescriptionOfType(m_SelectedType, description)) {
        m_Model->AssembleZeb(description, 2);
        if (::m3g::Node* built = m_Model->GetNode()) {
            m_ModelGroup->AddChild(built);
            built->SetScale(3.0f, 3.0f, 3.0f);
        }
    }
    // The animation order belongs to the type, built or not.
    PopulateAnimationListForType();
    // Given a player, starts entry 0 of the new order at once and leaves m_NextIdleAnim at 1, or
    // at 0 when there is a single animation.
    PlayNextIdleAnimation();
}

bool PetShopLayer::OnUpdate(const Timestep& timestep)
{
    const bool handled = ModelShopLayer::OnUpdate(timestep);
    // Fetched after the base update, so a model changed during it is the one looked at.
    const AnimPlayer3D* player = m_Model ? m_Model->GetAnimPlayer() : nullptr;
    if (player && !player->IsAnimating())
        PlayNextIdleAnimation();
    return handled;
}

Symbol PetShopLayer::GetCurrentlyOwnedShopObject(const ZebRecord& zeb)
{
    const ObjectType* type = GetObjectTypeFor(m_SelectedType);
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (int(m_SelectedType) == 0 || !save)
        return Symbol();
    // The direct supertype stands for the kind: with OBJECT_DOG_SPOT selected the home is searched
    // for OBJECT_ABSTRACT_DOG, so a dog of another type counts as owned too. A type without a
    // supertype is looked up by its own id.
    const Symbol kind = type && type->GetSuperType() ? type->GetSuperType()->GetID() : m_SelectedType;
    return save->GetHouseOccupantOfAbstractType(kind, zeb.GetHome());
}

void PetShopLayer::CreateMessageForZeb(const ZebRecord& zeb)
{
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    if (!boxes) {
        BackToZebList();
        return;
    }
    if (int(m_OwnedType) != 0) {
        boxes->ShowMessage(Symbol(STRING_CARYARD_MSG_CONFIRM_TITLE), Symbol(STRING_PETSHOP_MSG_ONEPET),
                           Symbol(SOUND_UI_GENERIC_SELECTITEM));
        // The note's OK has nothing more to do: the list waits under it.
        BackToZebList();
        return;
    }
    // The buyer's id is copied into the handler because the answer comes later, when the zeb
    // reference may no longer be valid.
    boxes->ShowYesNo(
        Symbol(STRING_CARYARD_MSG_CONFIRM_TITLE), Symbol(STRING_PETSHOP_MSG_CONFIRM_PURCHASE),
        [this, id = zeb.GetID()](const UIButton*, uint32_t) { OnConfirmPurchase(id); },
        [this](const UIButton*, uint32_t) { BackToZebList(); }, Symbol(SOUND_UI_GENERIC_BUYITEM),
        Symbol(SOUND_UI_GENERIC_BUYREJECT));
}

void PetShopLayer::OnPurchase(const Symbol& zebId, const Symbol& type)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<ZebRecord> zeb = save ? save->GetZebRecord(zebId) : nullptr;
    ISceneGame* scene = CurrentScene();
    if (!scene)
        return;
    // The kind chosen with the toggle, not the type bought, decides between cat and dog.
    if (zeb && m_PetKind == Symbol(OBJECT_ABSTRACT_CAT))
        scene->AddCat(zeb->GetHome(), type);
    else if (zeb && m_PetKind == Symbol(OBJECT_ABSTRACT_DOG))
        scene->AddDog(zeb->GetHome(), type);
    // Sent for cats as well as dogs, despite the event's name.
    scene->WatchedEvent(Symbol(WATCHERTYPE_OWNDOG));
    if (IGoalKeeper* goals = scene->GetGoalKeeper())
        goals->BuyObjectTriggers(type);
}

void PetShopLayer::TransitionOn()
{
    ModelShopLayer::TransitionOn();
    if (m_PetTypes)
        m_PetTypes->SetEnabled(true);
}

void PetShopLayer::TransitionOff()
{
    ModelShopLayer::TransitionOff();
    if (m_PetTypes)
        m_PetTypes->SetEnabled(false);
}

} // namespace qf::app
