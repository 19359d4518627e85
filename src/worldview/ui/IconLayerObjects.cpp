// The icon layer's icons over placed objects: the cot's add-a-Zeb icon, the
// mailbox portrait, town-car prizes, meal and fruit icons, and the goal
// prompts.
#include "worldview/ui/IconLayer.h"

#include "worldview/ui/ClickableWorldspaceWidget.h"
#include "worldview/ui/ConstructionProgressIcon.h"
#include "worldview/ui/IWorldspaceScene.h"
#include "worldview/ui/SlotMachineIconWidget.h"
#include "worldview/ui/WorldspacePortraitIcon.h"
#include "worldview/ui/WorldspaceWidget.h"

#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/UILayoutFactory.h"

#include <algorithm>

namespace qf::app {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

namespace {

// Puts icons and prompts over world objects, keeps track of them and takes them away again. An add
// method builds a widget from a named layout, places it with figures from the scene, gives it its
// tap or collect action and then attaches it to the layer. Taps reach the scene through callbacks
// that look up the icon's owner when they run. Collected fruit leaves in two steps: it drops out
// of its plant's list at once, and is sold and removed when its dismissal ends. Goal prompts sit
// in one ordered list that is filtered by action or by object.
IWorldspaceScene* ObjectScene()
{
    return IWorldspaceScene::Get();
}

// Runs the scene's operation on the icon's owner, if both are still there.
template <class TWidget, class TCall>
std::function<void()> OnOwner(const std::shared_ptr<TWidget>& icon, TCall call)
{
    // The returned function is stored in the icon itself. A shared pointer captured here would
    // make the icon own itself and never be freed.
    std::weak_ptr<TWidget> weak = icon;
    return [weak, call] {
        const auto current = weak.lock();
        IWorldspaceScene* scene = ObjectScene();
        // Icon, scene and owner are looked up again at each call, so a tap that comes after one of
        // them has gone does nothing.
        if (current && scene && current->GetOwner())
            call(*scene, current->GetOwner());
    };
}

// The same for the slot machines' tests, false without owner or scene.
template <class TWidget, class TCall>
std::function<bool()> TestOnOwner(const std::shared_ptr<TWidget>& icon, TCall call)
{
    // Held weakly for the same reason as in OnOwner: the icon keeps this test.
    std::weak_ptr<TWidget> weak = icon;
    return [weak, call] {
        const auto current = weak.lock();
        IWorldspaceScene* scene = ObjectScene();
        return current && scene && current->GetOwner() && call(*scene, current->GetOwner());
    };
}

// Added to the object's centre or to the fruit's place on the plant, so a centre at y 0 puts the
// icon at y 20.
const Vector3 kRaisedBy20(0.0f, 20.0f, 0.0f);

// A meal's or a fruit's icon over its object: its pictures, and the slot
// machine that spins first when the object's chance test says so.
void SetupReadyIcon(const std::shared_ptr<SlotMachineIconWidget>& icon, const CString& picture, const char* losePicture,
                    bool (IWorldspaceScene::*chanceTest)(const MapObject*),
                    bool (IWorldspaceScene::*outcomeTest)(const MapObject*))
{
    icon->SetPivot(0.5f, 1.0f);
    // The clip is started before the pictures are set, for meals and fruit alike.
    WorldspaceWidget::StartClip(*icon, Symbol(IDLE));
    icon->SetMainIcon(picture);
    icon->SetLoseIcon(CString(losePicture));
    icon->m_CollectSound = Symbol(SOUND_UI_GENERIC_SELECTITEM);
    // Both tests ask about the icon's owner when they run, not now. An icon without an owner
    // answers false to both, so callers set the owner first.
    icon->SetupSlotMachine(
        TestOnOwner(icon, [chanceTest](IWorldspaceScene& scene, const MapObject* owner) {
            // The member pointer picks the scene's question, which lets stoves and plants share
            // this whole set-up.
            return (scene.*chanceTest)(owner);
        }),
        TestOnOwner(icon, [outcomeTest](IWorldspaceScene& scene, const MapObject* owner) {
            return (scene.*outcomeTest)(owner);
        }));
}

} // namespace

// --- the cot ------------------------------------------------------------------------------

std::shared_ptr<ConstructionProgressIcon> IconLayer::AddInfantIcon(MapObject* object)
{
    IWorldspaceScene* scene = ObjectScene();
    if (object == nullptr || scene == nullptr)
        return nullptr;
    // The cast below gives null both for an object without an icon and for one with another kind
    // of icon. Keeping the uncast pointer tells the two apart: the first gets a new icon, the
    // second gets null.
    const std::shared_ptr<WorldspaceWidget> current = GetMapObjectEffect(object);
    auto icon = std::dynamic_pointer_cast<ConstructionProgressIcon>(current);
    if (current && !icon)
        return nullptr;
    if (!icon) {
        icon = UILayoutFactory::CreateLayoutOfType<ConstructionProgressIcon>(scene->GetObjectID(object),
                                                                            CString("icon_layer_add_zeb"));
        if (!icon)
            return nullptr;
    }
    // Without a model there is no box to place the icon by. A new icon is then returned unplaced
    // and unregistered, so a caller that gets a pointer back cannot take it that the icon is on
    // screen.
    if (!scene->HasObjectModel(object))
        return icon;
    // The tap handler below reads the same timer and the same flag, so what the icon shows and
    // what a tap does must change together.
    icon->Setup(object, Symbol(EVENT_INFANT_TIMER), "infant_ready_for_maz");
    icon->SetImage(ConstructionProgressIcon::IMAGE_DISABLED,
                   CString("hud_construct_building/icon_townmap_add_zeb_grey.tif"));
    icon->SetImage(ConstructionProgressIcon::IMAGE_COMPLETE,
                   CString("hud_construct_building/icon_townmap_add_zeb_green.tif"));
    icon->SetImage(ConstructionProgressIcon::IMAGE_ENABLED,
                   CString("hud_construct_building/icon_townmap_add_zeb_colour.tif"));
    icon->SetPosition(scene->GetMacroMapCenter(object));
    // Lifts the icon by half the box from the cot's centre: a cot 40 high gives an offset of 20.
    icon->SetWorldOffset(Point3(0.0f, scene->GetWorldBBHeight(object) * 0.5f, 0.0f));
    icon->SetPivot(0.5f, 1.0f);
    WorldspaceWidget::StartClip(*icon, Symbol(IDLE));
    // The same figure is given as minimum and maximum, which keeps the icon at one scale at any
    // distance.
    const float scale = scene->IsTablet() ? 0.65f : 0.6f;
    icon->SetScaleMinMax(scale, scale);
    icon->SetClickableDuringFullscreen(true);
    // A reused icon is in the table already, so only a newly built one is registered.
    if (current != icon)
        AddMapObjectEffectWidget(object, icon);
    // The tap goes to the icon's own handler, which the cot may replace
    // when it cannot be used.
    std::weak_ptr<ConstructionProgressIcon> weak = icon;
    icon->SetClickCallback([weak] {
        if (const auto tapped = weak.lock())
            tapped->Tap();
    });
    icon->SetClickSound(Symbol(SOUND_UI_GENERIC_SELECTITEM));
    icon->SetTapHandler(OnOwner(icon,
                                [](IWorldspaceScene& current, const MapObject* cot) {
                                    // The order of these tests matters. A cot that is ready while
                                    // its timer still runs makes the child and does not open the
                                    // progress dialog.
                                    if (current.ReadStateFlag(cot, "infant_ready_for_maz"))
                                        current.CreateChildZeb(cot);
                                    else if (current.GetPersistentTimer(cot, Symbol(EVENT_INFANT_TIMER)).m_Running)
                                        current.AddBabyProgressDialog(cot);
                                    else
                                        current.AddNewBabyDialog(cot);
                                }),
                        Symbol());
    return icon;
}

// --- the mailbox --------------------------------------------------------------------------

void IconLayer::AddOwnerPortrait(MapObject* object)
{
    IWorldspaceScene* scene = ObjectScene();
    auto portrait = UILayoutFactory::CreateLayoutOfType<WorldspacePortraitIcon>(CString("hud_mailbox_daily_reward"));
    if (!portrait)
        return;
    // A mailbox set up again (a second call) replaces its portrait: the
    // former one leaves the layer with its mail prompt.
    if (m_MailboxPortrait)
        RemoveLayoutChild(m_MailboxPortrait);
    portrait->SetupFromMailbox(object);
    portrait->SetOwner(object);
    // The menu is opened for whoever is the player's Zeb at the time of the tap, not at the time
    // the portrait was made.
    portrait->SetClickCallback(OnOwner(portrait, [](IWorldspaceScene& current, const MapObject* mailbox) {
        current.CreateContextMenu(mailbox, current.GetPlayerZeb());
    }));
    portrait->SetClickSound(Symbol(SOUND_UI_GENERIC_SELECTITEM));
    (void)scene;
    AddLayoutChild(portrait);
    // Kept apart from the layout so that the daily mail methods can reach the portrait and the
    // next call can find the one to replace.
    m_MailboxPortrait = portrait;
}

void IconLayer::ShowDailyMailEffect()
{
    // Mail may come before a mailbox is set up or after the icons are cleared. There is no
    // portrait then, and the call does nothing.
    if (m_MailboxPortrait)
        m_MailboxPortrait->ShowDailyMail(true);
}

void IconLayer::HideDailyMailEffect()
{
    if (m_MailboxPortrait)
        m_MailboxPortrait->ShowDailyMail(false);
}

// --- town-car prizes ----------------------------------------------------------------------

void IconLayer::AddCarPrize(TownCarObject* car, const TimeValue& lifetime)
{
    IWorldspaceScene* scene = ObjectScene();
    const MapObject* object = scene ? scene->CarAsMapObject(car) : nullptr;
    auto icon = AddGenericObjectIcon(object, scene ? scene->GetPlayerZeb() : nullptr, CString("hud_mailbox_dog_dig"));
    if (!icon)
        return;
    icon->ReplaceImage(Symbol("ICON_REPLACE"), CString("hud_events/events_icon_car.tif"));
    icon->SetClickableDuringFullscreen(false);
    // Half the car's height above its position, so a box 40 high gives 20.
    icon->SetWorldOffset(Point3(0.0f, scene->GetWorldBBHeight(object) * 0.5f, 0.0f));
    // The prize stays where the car was when it came.
    icon->SetPosition(scene->GetObjectPosition(object));
    // The widget counts its lifetime in milliseconds: ten seconds are passed as 10000.
    icon->SetLifetime(lifetime.Get(Denomination::kMilliseconds));
    icon->SetDismissAnimated(true);
    sound::GameSoundManager::GetInstance().PlaySound2D(Symbol("SOUND_UI_MISC_DRIVINGREWARD"));
    // The scene builds the payment now, from the car itself, so the tap does not go through the
    // icon's owner as the other icons' taps do.
    icon->SetClickCallback(scene->MakeCarPrizePayment(car));
    // The prize is only a child of the layout and is in no table. It therefore does not count as
    // the car's effect and has to leave by its tap or its lifetime.
    AddLayoutChild(icon);
}

// --- meals and fruit ----------------------------------------------------------------------

void IconLayer::AddMealReadyEffect(MapObject* object, const std::string& iconPath)
{
    IWorldspaceScene* scene = ObjectScene();
    // An object that already has an effect keeps it. A second call with another picture neither
    // replaces nor updates the first icon.
    if (object == nullptr || scene == nullptr || HasEffect(object))
        return;
    auto icon = UILayoutFactory::CreateLayoutOfType<SlotMachineIconWidget>(scene->GetObjectID(object),
                                                                          CString("icon_layer_fruit_ready"));
    if (!icon)
        return;
    // The owner has to be set before the slot machine and the collect action are, as both find the
    // stove through it.
    icon->SetOwner(object);
    icon->SetClickableDuringFullscreen(true);
    if (scene->HasObjectModel(object)) {
        icon->SetPosition(scene->GetObjectCentre(object) + kRaisedBy20);
        SetupReadyIcon(icon, CString(iconPath), "icon/fire.tif", &IWorldspaceScene::StoveCanStartFire,
                       &IWorldspaceScene::StoveWillStartFire);
        // Collecting sells the meal but leaves the icon in the table. Taking it away is up to the
        // stove.
        icon->m_CollectCallback = OnOwner(icon, [](IWorldspaceScene& current, const MapObject* stove) {
            current.SellMealFromStove(stove);
        });
    }
    AddMapObjectEffectWidget(object, icon);
}

void IconLayer::AddFruitReadyEffect(MapObject* object, int slot)
{
    IWorldspaceScene* scene = ObjectScene();
    if (object == nullptr || scene == nullptr)
        return;
    auto icon = UILayoutFactory::CreateLayoutOfType<SlotMachineIconWidget>(scene->GetObjectID(object),
                                                                          CString("icon_layer_fruit_ready"));
    if (!icon)
        return;
    const auto shown = GetFruitEffects(object);
    // One icon a slot: slots 0, 1, 2 and 1 again give three icons. A fruit being dismissed has
    // left the list already, so its slot can take a new icon while the old one still plays its
    // clip.
    if (std::any_of(shown.begin(), shown.end(), [slot](const auto& fruit) { return fruit->GetOwnerSlot() == slot; }))
        return;
    icon->SetClickableDuringFullscreen(true);
    if (scene->HasObjectModel(object)) {
        icon->SetOwner(object);
        icon->SetOwnerSlot(slot);
        // Each slot has its own place on the plant, which keeps the icons of one plant apart.
        icon->SetPosition(scene->GetPlantPosition(object, slot) + kRaisedBy20);
        SetupReadyIcon(icon, scene->GetFruitIconPathForSeed(object), "icon/crazy_plant.tif",
                       &IWorldspaceScene::PlantCanSpawnMonster, &IWorldspaceScene::PlantWillSpawnMonster);
        icon->m_AlwaysSendEvent = false;
        std::weak_ptr<SlotMachineIconWidget> weak = icon;
        // Unlike a meal, a fruit is not sold here. Collecting starts the dismissal, and the sale
        // follows in RemoveFruitEffectWidget.
        icon->m_CollectCallback = [this, weak] {
            if (const auto collected = weak.lock())
                DismissFruitEffectWidget(collected);
        };
    }
    AddFruitEffectWidget(object, icon);
}

std::vector<std::shared_ptr<ClickableWorldspaceWidget>> IconLayer::GetFruitEffects(const MapObject* object) const
{
    const auto found = m_FruitEffects.find(object);
    // A plant that has gone may still have an entry under its old address, so the entry's own
    // reference is checked before its icons are handed out.
    if (found == m_FruitEffects.end() || found->second.m_Object.IsGone() || !found->second.m_Widget)
        return {};
    // Returns a copy of the list, so a caller can dismiss or remove fruit while going through it.
    return *found->second.m_Widget;
}

void IconLayer::DismissFruitEffectWidget(const std::shared_ptr<ClickableWorldspaceWidget>& widget)
{
    if (!widget)
        return;
    const auto found = m_FruitEffects.find(widget->GetOwnerKey());
    if (found == m_FruitEffects.end() || !found->second.m_Widget)
        return;
    auto& list = *found->second.m_Widget;
    const auto it = std::find(list.begin(), list.end(), widget);
    // A widget that is not in the list is being dismissed already or was never added. Stopping
    // here keeps a second tap from selling the same fruit twice.
    if (it == list.end())
        return;
    // Taken out before the clip starts, not after it. The fruit count falls at once: with three
    // fruits, two are left while the third still plays.
    list.erase(it);
    std::weak_ptr<ClickableWorldspaceWidget> weak = widget;
    // The icon stays in the layout until the dismissal is over, and only then is the fruit sold
    // and the widget removed.
    DismissIcon(widget, [this, weak] {
        if (const auto dismissed = weak.lock())
            RemoveFruitEffectWidget(dismissed);
    });
}

void IconLayer::RemoveFruitEffectWidget(const std::shared_ptr<ClickableWorldspaceWidget>& widget)
{
    if (!widget)
        return;
    IWorldspaceScene* scene = ObjectScene();
    // The sale needs both the plant and the scene. If either has gone the icon is still removed
    // below, without a sale.
    if (const MapObject* plant = widget->GetOwner(); plant && scene)
        scene->PlantSellHarvest(plant, widget->GetOwnerSlot());
    // Done before the table is searched, because the early return below must not leave the widget
    // in the layout.
    RemoveLayoutChild(widget);
    const auto found = m_FruitEffects.find(widget->GetOwnerKey());
    if (found == m_FruitEffects.end() || !found->second.m_Widget)
        return;
    // Finds nothing after DismissFruitEffectWidget, which has erased the widget already. It
    // matters when this method is called directly.
    std::erase(*found->second.m_Widget, widget);
    // The entry goes with its last fruit, so the table keeps no plant without icons.
    if (found->second.m_Widget->empty())
        m_FruitEffects.erase(found);
}

void IconLayer::RemoveFruitEffects(MapObject* object)
{
    const auto found = m_FruitEffects.find(object);
    if (found == m_FruitEffects.end() || !found->second.m_Widget)
        return;
    // The copy keeps the widgets alive once the list is cleared. Clearing first makes the plant
    // count as bare at once, while the icons still play their clips.
    const auto fruits = *found->second.m_Widget;
    found->second.m_Widget->clear();
    for (const auto& fruit : fruits) {
        std::weak_ptr<ClickableWorldspaceWidget> weak = fruit;
        DismissIcon(fruit, [this, weak] {
            // Goes to the general removal and not to RemoveFruitEffectWidget, which would sell the
            // harvest. Fruit taken away here brings nothing.
            if (const auto dismissed = weak.lock())
                RemoveMapObjectEffectWidget(dismissed);
        });
    }
}

// --- goal prompts -------------------------------------------------------------------------

void IconLayer::AddObjectActionEffect(MapObject* object, const Symbol& actionId)
{
    IWorldspaceScene* scene = ObjectScene();
    if (object == nullptr || scene == nullptr)
        return;
    auto prompt = UILayoutFactory::CreateLayoutOfType<ClickableWorldspaceWidget>(scene->GetObjectID(object),
                                                                                CString("icon_layer_intro_trashcan"));
    if (!prompt)
        return;
    prompt->SetOwner(object);
    // Nothing has been registered at this point, so a prompt for an object without a model is
    // simply dropped.
    if (!scene->HasObjectModel(object))
        return;
    const float half = scene->GetWorldBBHeight(object) * 0.5f;
    // The prompt sits above the centre on a tablet and below it elsewhere: an object 40 high gives
    // 20 or -20. A locator found further down replaces this offset with zero.
    prompt->SetWorldOffset(Point3(0.0f, scene->IsTablet() ? half : -half, 0.0f));
    prompt->SetPosition(scene->GetMacroMapCenter(object));
    prompt->SetPivot(0.5f, 1.0f);
    WorldspaceWidget::StartClip(*prompt, Symbol(IDLE));
    // The accessors below run long after this call. They hold this reference instead of the bare
    // pointer so that they can tell when the object has gone.
    WorldObjectRef<MapObject> owner(object);
    Point3 locator(0.0f);
    // Three ways to keep the prompt in place, tried in order: a Zeb is followed as the camera
    // follows it, an object with a locator uses that point, and the rest use their centre.
    if (scene->AsZebObject(object) != nullptr) {
        prompt->SetLocationAccessor([owner] {
            IWorldspaceScene* current = ObjectScene();
            const MapObject* followed = owner.Get();
            return (current && followed) ? current->GetCameraFollowPosition(followed) : Point3(0.0f);
        });
    } else if (scene->GetUILocator(object, locator)) {
        prompt->SetWorldOffset(Point3(0.0f));
        prompt->SetLocationAccessor([owner, locator] {
            IWorldspaceScene* current = ObjectScene();
            const MapObject* located = owner.Get();
            // Starts from the point read when the prompt was made, so the prompt stays there if
            // the object or the scene has gone. Otherwise the locator is read afresh.
            Point3 point = locator;
            if (current && located)
                current->GetUILocator(located, point);
            return point;
        });
    } else {
        prompt->SetLocationAccessor([owner] {
            IWorldspaceScene* current = ObjectScene();
            const MapObject* centred = owner.Get();
            return (current && centred) ? current->GetObjectCentre(centred) : Point3(0.0f);
        });
    }
    // A tap on the prompt is handled as input on the object itself, so the prompt needs no action
    // of its own.
    prompt->SetClickCallback(OnOwner(prompt, [](IWorldspaceScene& current, const MapObject* tapped) {
        current.ProcessInputForMapObject(tapped);
    }));
    prompt->SetClickSound(Symbol(SOUND_UI_GENERIC_SELECTITEM));
    // The prompt is now in this list and, with the next line, in the layout. Both have to let go
    // of it, which RemoveMatchingObjectActionEffects does.
    m_ObjectActionEffects.push_back(ObjectActionData{actionId, prompt});
    AddLayoutChild(prompt);
    // A prompt added in build mode is kept but hidden, and ShowObjectActionEffects can bring it
    // back later.
    if (scene->IsInBuildMode())
        prompt->SetVisible(false);
}

void IconLayer::RemoveMatchingObjectActionEffects(const std::function<bool(const ObjectActionData&)>& condition)
{
    // The matches are gathered first and leave the layout only when the list is settled, so no
    // widget is removed while the list is being rearranged. The prompts that stay keep their
    // order.
    std::vector<ObjectActionData> removed;
    std::erase_if(m_ObjectActionEffects, [&](const ObjectActionData& data) {
        if (!condition(data))
            return false;
        removed.push_back(data);
        return true;
    });
    for (const ObjectActionData& data : removed) {
        if (data.m_Widget)
            RemoveLayoutChild(data.m_Widget);
    }
}

void IconLayer::RemoveAllObjectActionEffects()
{
    RemoveMatchingObjectActionEffects([](const ObjectActionData&) { return true; });
}

void IconLayer::RemoveObjectActionEffects(MapObject* object)
{
    // Null stands for every object here, whereas in ShowObjectActionEffectsOn it matches none.
    if (object == nullptr) {
        RemoveAllObjectActionEffects();
        return;
    }
    RemoveMatchingObjectActionEffects([object](const ObjectActionData& data) { return data.GetMapObject() == object; });
}

void IconLayer::RemoveObjectActionEffectsOfAction(const Symbol& actionId)
{
    RemoveMatchingObjectActionEffects([&actionId](const ObjectActionData& data) { return data.m_ActionID == actionId; });
}

void IconLayer::HideObjectActionEffects(const Symbol& actionId)
{
    for (const ObjectActionData& data : m_ObjectActionEffects) {
        // A default symbol hides the prompts of every action, and any other hides only its own.
        if (data.m_Widget && (actionId == Symbol() || data.m_ActionID == actionId))
            data.m_Widget->SetVisible(false);
    }
}

void IconLayer::ShowObjectActionEffectsOfAction(const Symbol& actionId)
{
    for (const ObjectActionData& data : m_ObjectActionEffects) {
        // There is no such wildcard here: a default symbol shows only prompts that were added with
        // one.
        if (data.m_Widget && data.m_ActionID == actionId)
            data.m_Widget->SetVisible(true);
    }
}

void IconLayer::ShowObjectActionEffects()
{
    for (const ObjectActionData& data : m_ObjectActionEffects) {
        // Resets the widget instead of only setting it visible, which also brings back prompts
        // hidden by build mode or by HideObjectActionEffects.
        if (data.m_Widget)
            data.m_Widget->ResetState();
    }
}

void IconLayer::ShowObjectActionEffectsOn(MapObject* object)
{
    for (const ObjectActionData& data : m_ObjectActionEffects) {
        // Null shows nothing, so a caller without an object does not bring back every prompt by
        // accident.
        if (data.m_Widget && object && data.GetMapObject() == object)
            data.m_Widget->ResetState();
    }
}

} // namespace qf::app
