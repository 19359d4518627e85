// The icon layer's icons over people: bubbles and responses, busy bars,
// cancel and quick-complete effects, censors, the fashion slot machine, and
// the pet and hobby icons built on the generic tappable object icon.
#include "worldview/ui/IconLayer.h"

#include "worldview/ui/BusyZebProgressWidget.h"
#include "worldview/ui/ClickableWorldspaceWidget.h"
#include "worldview/ui/IWorldspaceScene.h"
#include "worldview/ui/PlayerDrivenSlotMachineIconWidget.h"
#include "worldview/ui/QuickCompleteWidget.h"
#include "worldview/ui/WorldspaceWidget.h"

#include "qf/Format.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/UILayoutFactory.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

using Vectormath::Aos::Point3;

namespace {

// Looks the scene up on each call instead of keeping a pointer, since callbacks run long after the
// icon was made. The result can be null, and each caller here tests for that before using it.
IWorldspaceScene* PeopleScene()
{
    return IWorldspaceScene::Get();
}

// Seconds as whole milliseconds, truncated; nothing below 0 and nothing
// beyond the integers (a bad figure makes the icon leave at once).
int32_t SecondsToMilliseconds(float seconds)
{
    // The product is taken in double before it is cut, so 1.5 gives 1500 and 0.0015 gives 1.
    const double ms = std::trunc(double(seconds) * 1000.0);
    // The test is written as a negation so that NaN, which compares false with everything, also
    // ends as 0.
    if (!(ms > 0.0))
        return 0;
    // Converting a double beyond the range of int32_t is undefined, so large figures and infinity
    // are capped before the cast.
    return ms >= double(INT32_MAX) ? INT32_MAX : int32_t(ms);
}

// A path with folder and extension; the picture is found under the bare file name
// events_icon_dig2.
const char* const kDigPicture = "hud_events/events_icon_dig2.tif";

} // namespace

// Makes the tappable icon that pet and hobby icons share, but neither places it nor adds it to the
// layer. The caller must give it a position or location accessor and then register it with
// AddMapObjectEffectWidget. The result is null without an object, a scene, a model of the object
// or a usable layout.
std::shared_ptr<ClickableWorldspaceWidget> IconLayer::AddGenericObjectIcon(const MapObject* object,
                                                                           const ZebObject* zeb,
                                                                           const CString& layout)
{
    IWorldspaceScene* scene = PeopleScene();
    if (object == nullptr || scene == nullptr || !scene->HasObjectModel(object))
        return nullptr;
    // The icon is created under the object's id, the key by which queued bubbles of a person wait
    // for what is already shown over them.
    auto icon = UILayoutFactory::CreateLayoutOfType<ClickableWorldspaceWidget>(scene->GetObjectID(object), layout);
    if (!icon)
        return nullptr;
    // The owner must be set for the tap to work: the click callback reads the object back from the
    // icon instead of capturing a pointer to it.
    icon->SetOwner(object);
    icon->SetClickableDuringFullscreen(true);
    icon->SetPivot(0.5f, 1.0f);
    WorldspaceWidget::StartClip(*icon, Symbol(IDLE));
    // The tap asks for the menu of the object as it is then: an object gone
    // meanwhile is no owner any more.
    std::weak_ptr<ClickableWorldspaceWidget> weak = icon;
    // Held by reference object and not by raw pointer, because the person can be destroyed between
    // this call and the tap.
    WorldObjectRef<ZebObject> person(zeb);
    // The icon stores this callback, so capturing the shared pointer would make the icon own
    // itself and never be freed. The weak pointer is locked at the tap.
    icon->SetClickCallback([weak, person] {
        const auto tapped = weak.lock();
        IWorldspaceScene* current = PeopleScene();
        if (tapped && current && tapped->GetOwner())
            current->CreateContextMenu(tapped->GetOwner(), person.Get());
    });
    icon->SetClickSound(Symbol(SOUND_UI_GENERIC_SELECTITEM));
    return icon;
}

// --- bubbles and responses ----------------------------------------------------------------

void IconLayer::AddSpeech(const Symbol& icon, const ZebObject* zeb, float seconds, float heightOffset)
{
    if (zeb == nullptr)
        return;
    auto bubble = UILayoutFactory::CreateLayoutOfType<WorldspaceWidget>(CString("icon_layer_speech"));
    if (!bubble)
        return;
    // The caller's offset is added to a base height of 38, so -15 puts the bubble at 23.
    bubble->SetWorldOffset(Point3(0.0f, heightOffset + 38.0f, 0.0f));
    bubble->SetScaleMinMax(0.5f, 1.5f);
    bubble->SetScaleHeight(16.0f);
    bubble->SetPivot(0.5f, 0.5f);
    bubble->SetLifetime(SecondsToMilliseconds(seconds));
    bubble->SetLocationAccessor(WorldspaceWidget::GetMoodgemAccessor(zeb));
    bubble->ReplaceImage(Symbol("ICON_REPLACE"), m_IconManager.GetIconPath(icon));
    // Queued and not added directly, so that bubbles and responses of one person show one after
    // another instead of on top of each other.
    AddToQueue(bubble, zeb);
}

// Each call draws anew, so the same action can show a different icon the next time. The height
// offset is 0, which leaves the bubble at its base height.
void IconLayer::AddSpeech(const Action& action, const ZebObject* zeb, float seconds)
{
    // The action does not pick the icon: any icon of the whole set does.
    (void)action;
    AddSpeech(m_IconManager.GetRandomIcon(Symbol(ICONGROUP_ALL)), zeb, seconds, 0.0f);
}

// The common path of plus, minus and heart: the layout alone decides the look, and the widget goes
// through the same queue as the speech bubbles.
void IconLayer::AddResponse(const CString& layout, const ZebObject* zeb, float seconds)
{
    if (zeb == nullptr)
        return;
    auto response = UILayoutFactory::CreateLayoutOfType<WorldspaceWidget>(layout);
    if (!response)
        return;
    response->SetWorldOffset(Point3(0.0f, 15.0f, 0.0f));
    response->SetScaleMinMax(0.5f, 2.0f);
    response->SetScaleHeight(6.0f);
    response->SetPivot(0.5f, 0.5f);
    response->SetLifetime(SecondsToMilliseconds(seconds));
    WorldspaceWidget::StartClip(*response, Symbol("FLASH"));
    response->SetLocationAccessor(WorldspaceWidget::GetMoodgemAccessor(zeb));
    AddToQueue(response, zeb);
}

// The amount has no influence on what is shown; a gain of 5 uses the same layout as a gain of 1.
void IconLayer::AddPlus(const ZebObject* zeb, int amount, float seconds)
{
    (void)amount;
    AddResponse(CString("icon_layer_plus_1"), zeb, seconds);
}

void IconLayer::AddMinus(const ZebObject* zeb, int amount, float seconds)
{
    (void)amount;
    AddResponse(CString("icon_layer_minus_1"), zeb, seconds);
}

void IconLayer::AddHeart(const ZebObject* zeb, int count, float seconds)
{
    // The count becomes part of the layout's name, so it is held to 1 to 3: a count of 0 asks for
    // icon_layer_heart_1 and a count of 7 for icon_layer_heart_3.
    AddResponse(Format(CString("icon_layer_heart_{0}"), std::clamp(count, 1, 3)), zeb, seconds);
}

// --- busy bars and one-shot effects -------------------------------------------------------

void IconLayer::AddBusyEffect(const ZebObject* zeb)
{
    IWorldspaceScene* scene = PeopleScene();
    // A person has one bar. A second request keeps the bar that is there, so its progress display
    // is not replaced.
    if (zeb == nullptr || GetBusyEffect(zeb))
        return;
    auto bar = UILayoutFactory::CreateLayoutOfType<BusyZebProgressWidget>(CString("hud_zeb_busy_progress_bar_main"));
    if (!bar)
        return;
    bar->SetWorldOffset(Point3(0.0f, 11.0f, 0.0f));
    bar->SetScaleMinMax(0.1f, 0.8f);
    bar->SetScaleHeight(2.0f);
    bar->SetPivot(0.5f, 0.5f);
    bar->SetZeb(zeb);
    // Without a scene or a model the new bar is let go here, before it is registered, so
    // GetBusyEffect still finds none for this person.
    if (scene == nullptr || !scene->HasModel(zeb))
        return;
    bar->SetLocationAccessor(WorldspaceWidget::GetMoodgemAccessor(zeb));
    SetBusyEffectWidget(zeb, bar);
}

// Shared by the cancel and quick-complete effects. They are neither queued nor kept per person, so
// two of them can show over one person at the same time.
void IconLayer::AddActionQuickFinishEffect(const ZebObject* zeb, const CString& layout)
{
    if (zeb == nullptr)
        return;
    auto effect = UILayoutFactory::CreateLayoutOfType<QuickCompleteWidget>(layout);
    if (!effect)
        return;
    effect->SetLocationAccessor(WorldspaceWidget::GetPelvisAccessor(zeb));
    effect->SetScaleHeight(64.0f);
    effect->SetScaleMinMax(1.0f, 64.0f);
    effect->SetPivot(0.5f, 0.5f);
    AddQuickFinishEffect(effect);
}

void IconLayer::AddCancelActionEffect(const ZebObject* zeb)
{
    AddActionQuickFinishEffect(zeb, CString("hud_cancel_action"));
}

void IconLayer::AddQuickCompleteEffect(const ZebObject* zeb)
{
    AddActionQuickFinishEffect(zeb, CString("hud_lifepoints_main"));
}

void IconLayer::AddCensor(const ZebObject* zeb, const Point3& offset, std::function<float()> scale,
                          std::function<Point3()> location)
{
    if (zeb == nullptr)
        return;
    auto censor = UILayoutFactory::CreateLayoutOfType<WorldspaceWidget>(CString("icon_layer_censor"));
    if (!censor)
        return;
    // An empty function stands for no choice by the caller, and the blur then follows the person's
    // pelvis.
    censor->SetLocationAccessor(location ? std::move(location) : WorldspaceWidget::GetPelvisAccessor(zeb));
    WorldspaceWidget::StartClip(*censor, Symbol("ANIM"));
    if (scale) {
        // The function is called for the first height before it is moved into the widget; after
        // the move the local one can no longer be relied on to hold its target.
        censor->SetScaleHeight(scale());
        censor->SetScaleAccessor(std::move(scale));
    } else {
        censor->SetScaleHeight(16.0f);
    }
    censor->SetScaleMinMax(0.0f, 640.0f);
    censor->SetWorldOffset(offset);
    // A person shows one blur: a former one goes with its entry.
    RemoveCensor(zeb);
    AddLayoutChild(censor);
    // The raw pointer serves as the key, while the reference beside it tells GetCensor whether
    // that person still exists. Table entry and layout child are added together and RemoveCensor
    // takes both away.
    m_Censors[zeb] = Entry<ZebObject, WorldspaceWidget>{WorldObjectRef<ZebObject>(zeb), censor};
}

// The pointer is used just as a key and is not read through. A person without an entry is ignored,
// which lets AddCensor call this without asking first.
void IconLayer::RemoveCensor(const ZebObject* zeb)
{
    const auto found = m_Censors.find(zeb);
    if (found == m_Censors.end())
        return;
    // Copied before the erase, because the entry's own pointer is destroyed with it and the widget
    // is still needed to take it out of the layer.
    const std::shared_ptr<WorldspaceWidget> censor = found->second.m_Widget;
    m_Censors.erase(found);
    if (censor)
        RemoveLayoutChild(censor);
}

// The result refers into the table and holds until that entry is erased; copy the shared pointer
// to keep the widget longer.
const std::shared_ptr<WorldspaceWidget>& IconLayer::GetCensor(const ZebObject* zeb) const
{
    // Gives the not-found cases something lasting to refer to, as the function returns a
    // reference.
    static const std::shared_ptr<WorldspaceWidget> none;
    const auto found = m_Censors.find(zeb);
    // An entry whose person is gone counts as none even while it still sits in the table.
    if (found == m_Censors.end() || found->second.m_Object.IsGone())
        return none;
    return found->second.m_Widget;
}

// --- the fashion slot machine -------------------------------------------------------------

void IconLayer::AddPlayerSlotMachineEffect(ZebObject* zeb, float spinSpeed)
{
    IWorldspaceScene* scene = PeopleScene();
    const MapObject* person = scene ? scene->AsMapObject(zeb) : nullptr;
    // An icon of another kind over this person also blocks the machine, because object icons share
    // one table with one entry per object.
    if (person == nullptr || HasEffect(person))
        return;
    auto machine = UILayoutFactory::CreateLayoutOfType<PlayerDrivenSlotMachineIconWidget>(
        scene->GetZebID(zeb), CString("icon_layer_slot_machine"));
    if (!machine)
        return;
    if (scene->HasModel(zeb)) {
        machine->SetPivot(0.5f, 1.0f);
        machine->SetWorldOffset(Point3(0.0f, 20.0f, 0.0f));
        machine->SetLocationAccessor(WorldspaceWidget::GetMoodgemAccessor(zeb));
        WorldspaceWidget::StartClip(*machine, Symbol(IDLE));
        WorldObjectRef<MapObject> owner(person);
        // The person is looked up when the machine stops; if they are gone by then, the result is
        // dropped.
        machine->m_StopCallback = [this, owner](int result) {
            if (const MapObject* stopped = owner.Get())
                OnStopPlayerDrivenSlotMachine(stopped, result);
        };
        machine->m_StopSound = Symbol(SOUND_UI_GENERIC_SELECTITEM);
        machine->SetupSlotMachine(spinSpeed);
    }
    AddMapObjectEffectWidget(person, machine);
}

// Starts the machine's end: it had no lifetime while spinning and now gets two seconds to show its
// result. The result itself travels in the dismiss callback and reaches the scene when the icon
// goes.
void IconLayer::OnStopPlayerDrivenSlotMachine(const MapObject* object, int result)
{
    const std::shared_ptr<WorldspaceWidget> icon = GetMapObjectEffect(object);
    if (!icon)
        return;
    icon->SetLifetime(2000);
    icon->SetDismissAnimated(true);
    WorldObjectRef<MapObject> owner(object);
    // Runs at the dismissal, so scene and person are both asked for again. The reference holds a
    // map object, which is turned back into a person for the call.
    icon->SetDismissCallback([owner, result] {
        IWorldspaceScene* scene = PeopleScene();
        const MapObject* stopped = owner.Get();
        const ZebObject* person = (scene && stopped) ? scene->AsZebObject(stopped) : nullptr;
        if (person)
            scene->FashionDesignIconTapped(person, result);
    });
}

bool IconLayer::HasPlayerSlotMachineEffect(const ZebObject* zeb) const
{
    const IWorldspaceScene* scene = PeopleScene();
    const std::shared_ptr<WorldspaceWidget> icon = GetMapObjectEffect(scene ? scene->AsMapObject(zeb) : nullptr);
    // An icon of another kind fails the cast and a missing one is null, so both answer false.
    return std::dynamic_pointer_cast<PlayerDrivenSlotMachineIconWidget>(icon) != nullptr;
}

void IconLayer::RemovePlayerSlotMachineEffect(const ZebObject* zeb)
{
    const IWorldspaceScene* scene = PeopleScene();
    const MapObject* person = scene ? scene->AsMapObject(zeb) : nullptr;
    // Guards the erase below: a person's entry may be an icon of another kind, which must stay.
    if (!HasPlayerSlotMachineEffect(zeb))
        return;
    // The machine stays in the layer until its own lifetime ends.
    m_MapObjectEffects.erase(person);
}

// --- pet and hobby icons ------------------------------------------------------------------

void IconLayer::AddPetActionIcon(ZebObject* zeb, const Symbol& action)
{
    IWorldspaceScene* scene = PeopleScene();
    const MapObject* pet = scene ? scene->AsMapObject(zeb) : nullptr;
    if (pet == nullptr)
        return;
    // The box is worked out before its height is read for the offset further down.
    if (scene->HasModel(zeb))
        scene->CalculateZebBoundingBox(zeb);
    if (HasEffect(pet))
        return;
    // The menu opens for the player's person, not for the pet that carries the icon.
    auto icon = AddGenericObjectIcon(pet, scene->GetPlayerZeb(), CString("hud_mailbox_dog_dig"));
    if (!icon)
        return;
    // Other pet actions, such as a dog's digging, keep the picture of the layout itself.
    if (action == Symbol(ACTION_CAT_POUNCETREASURE))
        icon->ReplaceImage(Symbol("ICON_REPLACE"), CString(kDigPicture));
    // Raised by half the box: a pet 40 high gets an offset of 20.
    icon->SetWorldOffset(Point3(0.0f, scene->GetWorldBBHeight(pet) * 0.5f, 0.0f));
    icon->SetLocationAccessor(WorldspaceWidget::GetMoodgemAccessor(zeb));
    AddMapObjectEffectWidget(pet, icon);
}

// Unlike the slot machine's removal, this does not ask for the kind of icon and goes through
// RemoveMapObjectEffect, not just the table.
void IconLayer::RemovePetActionIcon(ZebObject* zeb)
{
    const IWorldspaceScene* scene = PeopleScene();
    if (const MapObject* pet = scene ? scene->AsMapObject(zeb) : nullptr)
        RemoveMapObjectEffect(pet);
}

// The icon hangs on the object, while the menu it opens is for the person given. Object and person
// may be the same, as with a ghost hunter who carries the icon.
void IconLayer::AddHobbyReadyIcon(MapObject* object, ZebObject* zeb, const Symbol& action)
{
    IWorldspaceScene* scene = PeopleScene();
    if (object == nullptr || scene == nullptr || HasEffect(object))
        return;
    const bool ghost = action == Symbol(ACTION_SEARCHFORGHOSTS_WAIT);
    auto icon = AddGenericObjectIcon(object, zeb, CString(ghost ? "btn_hud_ghost_found" : "hud_mailbox_dog_dig"));
    if (!icon)
        return;
    // The type lets the layer disable this icon while mini-game icons are off. It has to be set
    // before the icon is registered, because the current icon state is applied at that point.
    icon->SetIconType(Symbol(MINIGAME_ICON));
    if (!ghost)
        icon->ReplaceImage(Symbol("ICON_REPLACE"), CString(kDigPicture));
    // A person moves, so the icon follows them through an accessor; a plain object gets a fixed
    // point 20 above its centre.
    if (const ZebObject* person = scene->AsZebObject(object))
        icon->SetLocationAccessor(WorldspaceWidget::GetMoodgemAccessor(person));
    else
        icon->SetPosition(scene->GetObjectCentre(object) + Vectormath::Aos::Vector3(0.0f, 20.0f, 0.0f));
    AddMapObjectEffectWidget(object, icon);
}

} // namespace qf::app
