// The game scene's fire alarms, the shops that shop objects and buttons
// open, and the developer menu's inventory cheats.
#include "app/SceneGame.h"

#include "savegame/BuyCategory.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/GameLoadingTask.h"
#include "app/LoadingScreenLayer.h"
#include "app/LoadingTaskManager.h"
#include "maz/ui/MAZLayer.h"
#include "maz/ui/MAZSalonLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/ZebObject.h"
#include "store/ui/CaryardLayer.h"
#include "store/ui/PetShopLayer.h"
#include "store/ui/UIShopFactory.h"
#include "world/live/MapObject.h"

#include <memory>

namespace qf::app {
namespace {

// Which object types an inventory cheat walks over.
enum class InventoryCheatTypes { All, Bought, BoughtItems, BoughtObjects, Meals, Seeds };
// Which of those it changes.
enum class InventoryCheatCondition { Any, OneCarOnly, NotHeld, Held };

// A type must pass m_Types and then m_Condition before m_Add is applied, so one constant row
// describes a whole cheat and RunInventoryCheat needs no code of its own for any of them.
struct InventoryCheatRow {
    InventoryCheatTypes m_Types;
    InventoryCheatCondition m_Condition;
    // Added to the quantity; 0 sets the quantity to 0.
    int m_Add;
};

// OneCarOnly holds back cars only; other bought types pass it freely. There is no test for what is
// already held, so running the cheat twice adds 1 twice.
constexpr InventoryCheatRow kGiveAllRow { InventoryCheatTypes::Bought, InventoryCheatCondition::OneCarOnly, 1 };
constexpr InventoryCheatRow kGiveAllItemsRow { InventoryCheatTypes::BoughtItems, InventoryCheatCondition::OneCarOnly,
                                               1 };
constexpr InventoryCheatRow kGiveAllObjectsRow { InventoryCheatTypes::BoughtObjects, InventoryCheatCondition::Any, 1 };
// NotHeld makes a second run harmless: a meal given by the first run now has a quantity above 0
// and is skipped.
constexpr InventoryCheatRow kGiveAllMealsRow { InventoryCheatTypes::Meals, InventoryCheatCondition::NotHeld, 1 };
// A seed type held 2 times stays at 2, because NotHeld skips it; only a type with none gets the 5.
constexpr InventoryCheatRow kGiveAllSeedsRow { InventoryCheatTypes::Seeds, InventoryCheatCondition::NotHeld, 5 };
constexpr InventoryCheatRow kRemoveAllRow { InventoryCheatTypes::All, InventoryCheatCondition::Held, 0 };
// Any and Held lead to the same end in a removing row, since a type that is not held is at most
// set to 0 again.
constexpr InventoryCheatRow kRemoveAllItemsRow { InventoryCheatTypes::BoughtItems, InventoryCheatCondition::Any, 0 };
constexpr InventoryCheatRow kRemoveAllObjectsRow { InventoryCheatTypes::BoughtObjects, InventoryCheatCondition::Any,
                                                   0 };
constexpr InventoryCheatRow kRemoveAllMealsRow { InventoryCheatTypes::Meals, InventoryCheatCondition::Any, 0 };
constexpr InventoryCheatRow kRemoveAllSeedsRow { InventoryCheatTypes::Seeds, InventoryCheatCondition::Held, 0 };

// The type's direct parent is `parent`.
bool InventoryCheatHasParent(const ObjectType& type, const Symbol& parent)
{
    // Only one level is looked at: a type whose grandparent is `parent` does not match, and a type
    // without a super type never does.
    return type.GetSuperType() && type.GetSuperType()->GetID() == parent;
}

// Meals and Seeds go by the parent type alone, so they also take types with no buy category, which
// the three Bought cases refuse.
bool InventoryCheatTakesType(const ObjectType& type, InventoryCheatTypes types)
{
    // Types with a mesh are placeable objects, those without inventory items.
    const bool bought = type.m_BuyCategory != BuyCategory::None;
    switch (types) {
    case InventoryCheatTypes::All:
        return true;
    case InventoryCheatTypes::Bought:
        return bought;
    case InventoryCheatTypes::BoughtItems:
        return bought && !type.m_Mesh.has_value();
    case InventoryCheatTypes::BoughtObjects:
        return bought && type.m_Mesh.has_value();
    case InventoryCheatTypes::Meals:
        return InventoryCheatHasParent(type, Symbol(OBJECT_ABSTRACT_MEAL));
    case InventoryCheatTypes::Seeds:
        return InventoryCheatHasParent(type, Symbol(OBJECT_ABSTRACT_SEEDS));
    }
    // Reached only by a value outside the enumerators. A new enumerator needs its own case above,
    // or its cheat will change nothing.
    return false;
}

// Changes the save's own inventory through a reference, one concrete type at a time. Without a
// save or an object factory it does nothing, so the callers pass on GetSceneSaveGame() untested.
void RunInventoryCheat(const std::shared_ptr<SaveGame>& save, const InventoryCheatRow& row)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    if (!save || !factory)
        return;
    Inventory& inventory = save->GetInventory();
    // Lives for one run only. The car that is given is the first one in the order of
    // FindObjectTypes(), so that order decides which car it is.
    bool carGiven = false;
    for (const ObjectType* type : factory->FindObjectTypes()) {
        if (type->IsAbstract() || !InventoryCheatTakesType(*type, row.m_Types))
            continue;
        const Symbol id = type->GetID();
        switch (row.m_Condition) {
        case InventoryCheatCondition::Any:
            break;
        case InventoryCheatCondition::OneCarOnly:
            if (InventoryCheatHasParent(*type, Symbol(OBJECT_ABSTRACT_CAR))) {
                // Inside this switch `continue` moves on to the next type, while `break` only
                // leaves the switch and goes on to the quantity change below. Mixing them up would
                // give or remove the wrong types.
                if (carGiven)
                    continue;
                carGiven = true;
            }
            break;
        case InventoryCheatCondition::NotHeld:
            if (inventory.GetQuantity(id) > 0)
                continue;
            break;
        case InventoryCheatCondition::Held:
            if (inventory.GetQuantity(id) < 1)
                continue;
            break;
        }
        // With kGiveAllSeedsRow a quantity of 0 is adjusted by 5; with kRemoveAllRow a quantity of
        // 7 is set straight to 0, without first working out how much to take away.
        if (row.m_Add != 0)
            inventory.AdjustQuantity(id, row.m_Add);
        else
            inventory.SetQuantity(id, 0);
    }
}

} // namespace

// ---- fire alarms -----------------------------------------------------------------

void SceneGame::ToggleFireAlarms(bool on)
{
    // The alarms are looked up on each call, and a scene without any simply leaves the loop with
    // nothing to do.
    std::vector<MapObject*> alarms;
    FindObjectsByType(Symbol(OBJECT_FIRE_EXTINGUISHER_RECEPTICLE), alarms);
    const Symbol anim(on ? ANIM_ON : ANIM_IDLE);
    for (MapObject* alarm : alarms)
        alarm->SetAnim3D(anim, false);
}

// ---- shops -----------------------------------------------------------------------

void SceneGame::OpenShop(MapObject* object)
{
    // The object's type doubles as the shop id, which is why OpenShopHUD compares against object
    // types as well as shop symbols.
    if (object)
        OpenShopHUD(object->GetType());
}

void SceneGame::OpenShopHUD(const Symbol& id)
{
    if (id == Symbol(OBJECT_MM_PETSTORE)) {
        OpenShopPetstore();
    } else if (id == Symbol(OBJECT_MM_SALON)) {
        OpenEditZebShop(Symbol(SHOP_SALON), "Salon");
    } else if (id == Symbol(OBJECT_MM_COSTUMESTORE)) {
        OpenEditZebShop(Symbol(SHOP_COSTUME), "Costumes");
    } else if (id == Symbol(OBJECT_MM_CARYARD)) {
        OpenShopCaryard();
    } else if (id == Symbol(SHOP_MAZ)) {
        OpenEditZebShop(Symbol(SHOP_MAZ), "MAZ");
    } else {
        // Every id not matched above ends here. The event is completed even when there is no shop
        // factory and so no layer was made; the branches above do not complete it.
        if (UIShopFactory* shops = UIShopFactory::GetInstance())
            shops->CreateShopLayer(id);
        CompleteEvent(Symbol(EVENT_ENTER_SUPERMARKET));
    }
}

void SceneGame::OpenShopPetstore()
{
    if (GameLayer* gameLayer = GameLayer::GetInstance())
        gameLayer->AddMenuLayer(std::make_shared<PetShopLayer>());
}

void SceneGame::OpenShopCaryard()
{
    if (GameLayer* gameLayer = GameLayer::GetInstance())
        gameLayer->AddMenuLayer(std::make_shared<CaryardLayer>());
}

void SceneGame::OpenEditZebShop(const Symbol& shopId, const CString& telemetryContext)
{
    auto task = std::make_shared<GameLoadingTask>(LoadingTaskManager::kEditorLoad);
    auto salon = std::make_shared<MAZSalonLayer>(shopId, GetSceneSaveGame());
    salon->SetTelemetryContext(StringFromCString(telemetryContext));
    // Only this shop is handed the player's record. If the player is missing or is not a ZebObject
    // the cast gives null, and the salon still opens without a record.
    if (shopId == Symbol(SHOP_MAZ)) {
        if (auto* player = dynamic_cast<ZebObject*>(GetPlayerZeb()))
            salon->SetZebRecord(player->GetRecordPointer());
    }
    auto screen = std::make_shared<LoadingScreenLayer>(task);
    screen->SetNextLayer(salon);
    // The screen gets its next layer first, then goes to the application, and only then does the
    // scene change, so the loading layer is complete and in place when the change is asked for.
    SetApplicationLoadingLayer(screen);
    if (AppEngine* engine = GetEngine())
        engine->ChangeScene(AppEngine::kSceneCharacterCreation, -1, Symbol(), false);
}

void SceneGame::OpenMAZShop(ZebObject* zeb, const CString& telemetryContext)
{
    // Checked before anything else happens: with no person or no record, no layer is built, no
    // notification closed and no scene changed.
    const std::shared_ptr<ZebRecord> record = zeb ? zeb->GetRecordPointer() : nullptr;
    if (!record)
        return;
    // Done before the editor receives the record. The editor shares this same record rather than a
    // copy, so the appearance is cached as it was before editing.
    record->CacheAppearance();
    auto task = std::make_shared<GameLoadingTask>(LoadingTaskManager::kEditorLoad);
    // While the developer edits the scene the editor opens in its free mode.
    const int mode = m_CheatSettings.m_SceneEdit ? kMAZSceneEditMode : kMAZRestyleMode;
    auto editor = std::make_shared<MAZLayer>(GetSceneSaveGame(), record, mode);
    editor->SetTelemetryContext(StringFromCString(telemetryContext));
    auto screen = std::make_shared<LoadingScreenLayer>(task);
    screen->SetNextLayer(editor);
    if (NotificationDirector* director = GetNotificationDirector())
        director->CloseNotificationOfType(kNotificationClosedForEditor);
    SetApplicationLoadingLayer(screen);
    if (AppEngine* engine = GetEngine())
        engine->ChangeScene(AppEngine::kSceneCharacterCreation, -1, Symbol(), false);
}

// Both editor paths come through here. Without an application the screen is not installed, but the
// callers still go on to ask the engine for the scene change.
void SceneGame::SetApplicationLoadingLayer(const std::shared_ptr<LoadingScreenLayer>& screen)
{
    if (Application* application = Application::Get())
        application->SetLoadingLayer(screen);
}

// ---- inventory cheats ------------------------------------------------------------

void SceneGame::GiveAll() { RunInventoryCheat(GetSceneSaveGame(), kGiveAllRow); }
void SceneGame::GiveAllItems() { RunInventoryCheat(GetSceneSaveGame(), kGiveAllItemsRow); }
void SceneGame::GiveAllObjects() { RunInventoryCheat(GetSceneSaveGame(), kGiveAllObjectsRow); }
void SceneGame::GiveAllMeals() { RunInventoryCheat(GetSceneSaveGame(), kGiveAllMealsRow); }
void SceneGame::GiveAllSeeds() { RunInventoryCheat(GetSceneSaveGame(), kGiveAllSeedsRow); }
// Reaches further than the other removing cheats together: All also covers types that have no buy
// category and are neither meals nor seeds.
void SceneGame::RemoveAll() { RunInventoryCheat(GetSceneSaveGame(), kRemoveAllRow); }
void SceneGame::RemoveAllItems() { RunInventoryCheat(GetSceneSaveGame(), kRemoveAllItemsRow); }
void SceneGame::RemoveAllObjects() { RunInventoryCheat(GetSceneSaveGame(), kRemoveAllObjectsRow); }
void SceneGame::RemoveAllMeals() { RunInventoryCheat(GetSceneSaveGame(), kRemoveAllMealsRow); }
void SceneGame::RemoveAllSeeds() { RunInventoryCheat(GetSceneSaveGame(), kRemoveAllSeedsRow); }

} // namespace qf::app
