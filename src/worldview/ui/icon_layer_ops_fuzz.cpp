// Drives the icon layer with a script read from the input: floating values
// over people and at points, object icons added, replaced and removed, busy
// bars, fruit icons, goal prompts, queued bubbles, icon states, clears,
// screenshots and frames, and the kinds of icons over people and objects
// (responses, censors, the fashion slot machine, pet, hobby, cot, mailbox,
// car, meal and fruit icons, prompts by action), over scripted people and
// objects that the script also destroys and makes anew while their icons
// live. Built with the
// sanitizers, it shows that no freed object is read; after every step the
// layer's tables and its children must agree.
//
// Input: a byte script, two bytes a step (operation, argument).
#include "FuzzFolder.h"
#include "LayoutFactoryTestSupport.h"

#include "worldview/ui/BusyZebProgressWidget.h"
#include "worldview/ui/ClickableWorldspaceWidget.h"
#include "worldview/ui/ConstructionProgressIcon.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/WorldspaceTestScene.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/serialization/Database.h"
#include "symbols/SymbolConstant.h"
#include "game/TimeValue.h"
#include "toolkit/UILayoutFactory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using qf::app::IconLayer;
using qf::app::WorldspaceTestObject;
using Vectormath::Aos::Point3;

// Runs each input against a fresh scene, a fresh icon layer and eight counted objects, four used
// as people and four as things. A step's first byte picks the operation and its second serves as
// slot number, amount, time and flags at once. One operation branches on into a second table of
// icon kinds, numbered from both bytes. The layouts are built and loaded once and shared by later
// inputs. The layer is let go before the slots give up their objects.
constexpr const char kIconLayerOpsMount[] = "/iconlayerops";
constexpr size_t kIconLayerOpsSlots = 4;
constexpr size_t kIconLayerOpsMaxSteps = 512;

// Floating-value layouts written in code: a FLOAT clip of half a second.
void IconLayerOpsLayouts()
{
    // Static, like the flag below it, so the folder stays for the whole process while the layouts
    // mounted from it are in use. The lambda runs on the first input only.
    static zt::FuzzFolder s_Folder("iconlayerops");
    static const bool s_Ready = [] {
        qf::scene2d_new::layouts::LayoutTestLayouts layouts;
        for (const char* kind : {"zebcoins", "xp", "lifepoints", "construct_coins", "hobbies"})
            for (const char* sign : {"positive", "negative", "platinum"}) {
                // Five kinds by three signs give fifteen layouts, such as
                // "icon_layer_xp_negative".
                const std::string name = std::string("icon_layer_") + kind + "_" + sign;
                auto layout = layouts.AddLayout(name.c_str());
                layout.Set("widget_class", "WorldspaceWidget");
                layouts.AddEntity(layout, "TEXT");
                layouts.AddClip(layout, "FLOAT", 30.0f, 0, 15);
            }
        // The icons over people and objects: a root with the button
        // BTN_COLLECT (its button clips, ACTIVE a sixth of a second) and the
        // picture ICON_REPLACE.
        for (const char* name :
             {"icon_layer_speech", "icon_layer_plus_1", "icon_layer_minus_1", "icon_layer_heart_1",
              "icon_layer_heart_2", "icon_layer_heart_3", "hud_zeb_busy_progress_bar_main", "hud_cancel_action",
              "hud_lifepoints_main", "icon_layer_censor", "icon_layer_slot_machine", "hud_mailbox_dog_dig",
              "btn_hud_ghost_found", "icon_layer_add_zeb", "hud_mailbox_daily_reward", "icon_layer_fruit_ready",
              "icon_layer_intro_trashcan"}) {
            // The button's face is a layout of its own, made first because the root refers to it
            // by name as a sublayout.
            const std::string button = std::string(name) + "_button";
            auto face = layouts.AddLayout(button.c_str());
            layouts.AddEntity(face, "ICON_REPLACE", layouts.MakeImage("icon_bubble"));
            for (const char* clip : {"IDLE", "PRESSING", "DISABLE"})
                layouts.AddClip(face, clip, 30.0f, 0, 1);
            layouts.AddClip(face, "ACTIVE", 30.0f, 0, 5);
            auto root = layouts.AddLayout(name);
            root.Set("widget_class", "WorldspaceWidget");
            layouts.AddEntity(root, "BTN_COLLECT", layouts.MakeSubLayout(button.c_str()));
            for (const char* clip : {"IDLE", "FLASH", "ANIM"})
                layouts.AddClip(root, clip, 30.0f, 0, 10);
        }
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the cache reads it through the mount.
        std::ofstream(s_Folder.GetRoot() + "/layouts.sb", std::ios::binary)
            << qf::scene2d_new::layouts::LayoutTestImage(layouts.m_Database);
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), s_Folder.GetRoot().c_str(),
                                 kIconLayerOpsMount);
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            qf::CString(std::string(kIconLayerOpsMount).append("/layouts.sb").c_str()), false);
        static qf::app::LayoutFactoryTestApplication s_Application{
            std::initializer_list<qf::app::UILayoutFactory::TypeName>{}};
        return true;
    }();
    (void)s_Ready;
}

// A slot holds a counted object that the script may destroy and make anew.
struct IconLayerOpsSlot {
    WorldspaceTestObject* m_Object = nullptr;

    // Does not release what the slot already holds, so Destroy must come first. An index gives the
    // same ID and place each time: 5 is "FUZZ_5" at x = 200, with a model because it is odd. A
    // remade object therefore matches its predecessor in all but identity. AddRef takes the slot's
    // own reference, which Destroy gives back.
    void Make(int index)
    {
        m_Object = new WorldspaceTestObject(Point3(float(index) * 40.0f, 0.0f, 10.0f));
        m_Object->m_ID = qf::app::Symbol((std::string("FUZZ_") + std::to_string(index)).c_str());
        m_Object->m_HasModel = (index & 1) != 0;
        m_Object->m_Active = true;
        m_Object->AddRef();
    }
    void Destroy()
    {
        // An empty slot is left alone, so a second Destroy does nothing.
        if (m_Object)
            m_Object->Release();
        m_Object = nullptr;
    }
    const qf::app::MapObject* Object() const { return m_Object ? m_Object->AsMapObject() : nullptr; }
    const qf::app::ZebObject* Zeb() const { return m_Object ? m_Object->AsZebObject() : nullptr; }
};

// Bits 4 to 6 each switch on one property, and the low four bits are the lifetime when bit 5 is
// set. 0x75 sets all three, with a lifetime of 5; 0x05 sets none, and its 5 then counts only
// towards the slot.
std::shared_ptr<qf::app::ClickableWorldspaceWidget> IconLayerOpsIcon(const qf::app::MapObject* owner, uint8_t arg)
{
    auto icon = std::make_shared<qf::app::ClickableWorldspaceWidget>(nullptr);
    icon->SetBox(0, 0, 20, 20, false);
    icon->SetOwner(owner);
    if (arg & 0x10)
        icon->SetIconType(qf::app::Symbol(qf::app::MINIGAME_ICON));
    if (arg & 0x20)
        icon->SetLifetime(arg & 0x0F);
    if (arg & 0x40)
        icon->SetDismissAnimated(true);
    return icon;
}

// The scene of the fuzzed layer: people are the slots it lists, every object
// with a model takes icons.
class IconLayerOpsScene final : public qf::app::WorldspaceTestScene {
public:
    bool HasObjectModel(const qf::app::MapObject* object) const override
    {
        return object && Of(object)->m_HasModel;
    }
    // People are the first slots' objects, "FUZZ_0" to "FUZZ_3".
    const qf::app::ZebObject* AsZebObject(const qf::app::MapObject* object) const override
    {
        const std::string id = object ? Of(object)->m_ID.c_str() : "";
        // The length test comes first, so that id[5] exists; null gives an empty ID and fails
        // there. A character below '0' wraps to a huge size_t and fails the last comparison too.
        // "FUZZ_3" is a person, "FUZZ_5" is not.
        const bool person = id.size() == 6 && id.compare(0, 5, "FUZZ_") == 0 && size_t(id[5] - '0') < kIconLayerOpsSlots;
        return person ? reinterpret_cast<const qf::app::ZebObject*>(object) : nullptr;
    }
    bool IsInBuildMode() const override { return m_BuildMode; }
    const qf::app::MapObject* CarAsMapObject(const qf::app::TownCarObject* car) const override
    {
        // Undoes the cast made for the car prize, where a map object's pointer is handed over as a
        // car. No real car exists here, so the pointer may only be cast back, not read as one.
        return reinterpret_cast<const qf::app::MapObject*>(car);
    }
    float GetWorldBBHeight(const qf::app::MapObject* object) const override { return object ? 30.0f : 0.0f; }

    bool m_BuildMode = false;
};

// The icons over people and objects, picked by the argument's operation.
void IconLayerOpsKinds(IconLayer& layer, IconLayerOpsScene& scene, int kind, uint8_t arg,
                       const IconLayerOpsSlot& person, const IconLayerOpsSlot& object)
{
    // The parity of the kind fixes the top bit of the argument: odd kinds see 128 to 255, even
    // kinds 0 to 127. The ranges passed below follow from that.
    qf::app::ZebObject* zeb = const_cast<qf::app::ZebObject*>(person.Zeb());
    qf::app::MapObject* thing = const_cast<qf::app::MapObject*>(object.Object());
    const qf::app::Symbol action((arg & 1) ? "ACTION_SEARCHFORGHOSTS_WAIT" : "ACTION_CAT_POUNCETREASURE");
    switch (kind) {
    case 1:
        // The argument is at least 128 here, so the first number runs from 8 to just under 16 and
        // the second from -128 to -1.
        layer.AddSpeech(qf::app::Symbol("ICON_FUZZ"), zeb, float(arg) / 16.0f, float(int8_t(arg)));
        break;
    case 2:
        layer.AddHeart(zeb, int(int8_t(arg)), float(arg) / 8.0f);
        layer.AddPlus(zeb, arg, 1.0f);
        layer.AddMinus(zeb, arg, 1.0f);
        break;
    case 3:
        layer.AddBusyEffect(zeb);
        layer.AddCancelActionEffect(zeb);
        layer.AddQuickCompleteEffect(zeb);
        break;
    case 4:
        // The callback captures the argument by value, so it stays valid if the layer calls it
        // after this step. Without bit 1 an empty function is passed instead.
        if (arg & 1)
            layer.RemoveCensor(zeb);
        else
            layer.AddCensor(zeb, Point3(0.0f), (arg & 2) ? std::function<float()>([arg] { return float(arg); })
                                                        : std::function<float()>());
        break;
    case 5:
        layer.AddPlayerSlotMachineEffect(zeb, float(arg) / 64.0f);
        break;
    case 6:
        layer.OnStopPlayerDrivenSlotMachine(person.Object(), arg);
        break;
    case 7:
        layer.RemovePlayerSlotMachineEffect(zeb);
        break;
    case 8:
        if (arg & 2)
            layer.RemovePetActionIcon(zeb);
        else
            layer.AddPetActionIcon(zeb, action);
        break;
    case 9:
        layer.AddHobbyReadyIcon((arg & 2) ? thing : const_cast<qf::app::MapObject*>(person.Object()), zeb, action);
        break;
    case 10:
        // The call may return no icon, so the result is tested before use.
        if (auto cot = layer.AddInfantIcon(thing))
            cot->SetDisabled(arg & 2);
        break;
    case 11:
        layer.AddOwnerPortrait(thing);
        if (arg & 2)
            layer.ShowDailyMailEffect();
        else
            layer.HideDailyMailEffect();
        break;
    case 12:
        layer.AddCarPrize(reinterpret_cast<qf::app::TownCarObject*>(thing), qf::app::TimeValue(arg, qf::app::Denomination::kMilliseconds));
        break;
    case 13:
        layer.AddMealReadyEffect(thing, "icon/meal.tif");
        break;
    case 14:
        layer.AddFruitReadyEffect(thing, arg % 4);
        break;
    case 15: {
        const auto fruits = layer.GetFruitEffects(thing);
        // Guards the remainder against division by zero. With three fruit icons, an argument of
        // 133 picks index 1.
        if (!fruits.empty())
            layer.DismissFruitEffectWidget(fruits[arg % fruits.size()]);
        break;
    }
    case 16:
        layer.RemoveFruitEffects(thing);
        break;
    case 17:
        layer.AddObjectActionEffect((arg & 2) ? thing : const_cast<qf::app::MapObject*>(person.Object()), action);
        break;
    case 18:
        layer.RemoveObjectActionEffectsOfAction(action);
        // Passes null when bit 1 is clear, so this call is made both with and without an object.
        layer.RemoveObjectActionEffects((arg & 2) ? thing : nullptr);
        break;
    default:
        // Takes the kinds from 19 up, to 27 at most. Hiding comes first so that the calls after it
        // have hidden prompts to show again, by action, by object and, with bit 2, all at once.
        layer.HideObjectActionEffects((arg & 2) ? action : qf::app::Symbol());
        layer.ShowObjectActionEffectsOfAction(action);
        layer.ShowObjectActionEffectsOn(thing);
        if (arg & 4)
            layer.ShowObjectActionEffects();
        // Set after the layer calls, so a change of build mode is first met by later work on the
        // layer.
        scene.m_BuildMode = (arg & 8) != 0;
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IconLayerOpsLayouts();
    IconLayerOpsScene scene;
    std::array<IconLayerOpsSlot, kIconLayerOpsSlots> people;
    std::array<IconLayerOpsSlot, kIconLayerOpsSlots> objects;
    for (size_t i = 0; i < kIconLayerOpsSlots; ++i) {
        // The index decides the role: 0 to 3 are people and 4 to 7 are objects. Remaking a slot
        // must use the same numbers, or the scene would take it for the other sort.
        people[i].Make(int(i));
        objects[i].Make(int(i + kIconLayerOpsSlots));
    }
    {
        // The inner scope drops this function's hold on the layer while the slots still hold their
        // objects.
        auto layer = std::make_shared<IconLayer>();
        layer->SetSize(480, 320);
        // Adding to step, rather than subtracting from size, keeps an empty input from wrapping.
        // An odd last byte is ignored, and at most 1024 bytes are read.
        for (size_t step = 0; step + 1 < size && step / 2 < kIconLayerOpsMaxSteps; step += 2) {
            const uint8_t op = data[step];
            const uint8_t arg = data[step + 1];
            IconLayerOpsSlot& person = people[arg % kIconLayerOpsSlots];
            IconLayerOpsSlot& object = objects[arg % kIconLayerOpsSlots];
            // Signed, from -384 to 381, so that gains, losses and zero all occur: 0xFF gives -3.
            const int amount = int(int8_t(arg)) * 3;
            switch (op % 18) {
            case 0:
                layer->AddMoneyEffect(person.Zeb(), amount);
                break;
            case 1:
                // The operation's upper part, left over from the choice of case, picks one of the
                // numbers 0 to 6.
                layer->AddEffect(op / 18 % 7, person.Zeb(), amount);
                break;
            case 2:
                layer->AddXPEffect(object.Object(), Point3(float(arg), 0, 10), amount, arg >> 6);
                break;
            case 3:
                layer->AddMapObjectEffectWidget(object.Object(), IconLayerOpsIcon(object.Object(), arg));
                break;
            case 4:
                layer->RemoveMapObjectEffect(object.Object());
                break;
            case 5:
                // The layer is not told of the change, so icons it still has for the old object
                // must cope with its going. The new object takes the same ID.
                object.Destroy();
                object.Make(int(arg % kIconLayerOpsSlots + kIconLayerOpsSlots));
                break;
            case 6:
                person.Destroy();
                person.Make(int(arg % kIconLayerOpsSlots));
                break;
            case 7:
                layer->ToggleMapObjectIcons(arg % 3);
                break;
            case 8:
                layer->ClearIcons();
                break;
            case 9:
                // Steps run from 0 to 510, so updates in which no time passes are covered too.
                layer->OnUpdate(qf::Timestep(int32_t(arg) * 2));
                break;
            case 10: {
                auto bubble = std::make_shared<qf::app::WorldspaceWidget>(nullptr);
                bubble->SetLifetime(arg);
                layer->AddToQueue(bubble, person.Zeb());
                break;
            }
            case 11: {
                auto busy = std::make_shared<qf::app::BusyZebProgressWidget>(nullptr);
                busy->SetZeb(person.Zeb());
                busy->SetLocationAccessor(qf::app::WorldspaceWidget::GetPelvisAccessor(person.Zeb()));
                layer->SetBusyEffectWidget(person.Zeb(), busy);
                break;
            }
            case 12:
                layer->RemoveBusyEffect(person.Zeb());
                break;
            case 13:
                layer->AddFruitEffectWidget(object.Object(), IconLayerOpsIcon(object.Object(), arg));
                break;
            case 14: {
                auto prompt = IconLayerOpsIcon(object.Object(), arg);
                // The prompt becomes a child before its action data is added, so table and
                // children agree when checked after the step. Its action differs from the two used
                // by the icon kinds.
                layer->AddLayoutChild(prompt);
                layer->AddObjectActionData({qf::app::Symbol("ACTION_FUZZ"), prompt});
                break;
            }
            case 15:
                // Both halves run in one step, so no other operation falls between them.
                layer->PrepareScreenshot();
                layer->CleanupScreenshot();
                break;
            case 16:
                layer->AddHobbySkillEffect(person.Zeb(), float(int8_t(arg)) / 37.0f);
                break;
            default:
                // The operation's upper part and the argument's top bit pick
                // the icons of one kind; none, as before them, the look-up.
                if (const int kind = op / 18 * 2 + (arg >> 7); kind != 0) {
                    IconLayerOpsKinds(*layer, scene, kind, arg, person, object);
                    break;
                }
                (void)layer->HasEffect(object.Object());
                scene.m_NotificationFlags = (arg & 1) ? 0x100 : 0;
                break;
            }
            // Aborting makes the fuzzer report the input at the very step that broke the
            // agreement.
            if (!layer->TablesAgreeWithChildren())
                std::abort();
        }
        // One more frame, so that what the last step left behind is updated and checked once. An
        // input under two bytes does only this.
        layer->OnUpdate(qf::Timestep(16));
        if (!layer->TablesAgreeWithChildren())
            std::abort();
    }
    // Slots have no destructor, so their references must be given back by hand or each input would
    // leak eight objects.
    for (size_t i = 0; i < kIconLayerOpsSlots; ++i) {
        people[i].Destroy();
        objects[i].Destroy();
    }
    return 0;
}
