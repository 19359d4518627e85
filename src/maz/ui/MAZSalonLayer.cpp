// The salon screen: its construction's flags, the set-up of its two menus
// from the shop's data, what each menu's result does, the camera triggers
// that swap the menus and move the Zeb, the panels' cameras and trying an
// item on.
#include "maz/ui/MAZSalonLayer.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "maz/MAZEditor_New.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZWidgetSalon.h"
#include "maz/ui/MAZWidgetSelectZeb.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "sound/MusicManager.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/PointerBlockLayer.h"
#include "toolkit/UILayoutFactory.h"
#include "worldview/ui/IPortraitSource.h"

#include <utility>

namespace qf::app {

// Runs a Zeb selection menu and a shop menu over one stage and swaps them through camera moves.
// DoLayerSetup builds both and pushes the first. Accepting a Zeb or leaving the shop for the
// selection blocks input and leads to a camera change; OnCameraAnimTrigger then pops one menu,
// pushes the other and lets input through again. Trying an item on goes through SetPart, which
// changes the editor's description and updates the model from it. This pointer refers to the layer
// made last, until that layer is destroyed.
MAZSalonLayer* MAZSalonLayer::s_Singleton = nullptr;

namespace {

constexpr int kSalonModelFlags = 2;

} // namespace

MAZSalonLayer::MAZSalonLayer(const Symbol& shopId, std::shared_ptr<SaveGame> saveGame)
    : EditZebLayer(shopId, std::move(saveGame), nullptr)
{
    s_Singleton = this;
    // The parameter was moved into the base and is empty by now, so the save is read back through
    // the getter.
    if (const std::shared_ptr<SaveGame>& save = GetSaveGame()) {
        // Set for every shop id, the costume shop included; only the visited flags below tell the
        // shops apart.
        save->SetLoadIntoTownmapBuilding(Symbol(OBJECT_MM_SALON));
        if (shopId == Symbol(SHOP_SALON))
            save->SetVisitedSalon(true);
        else if (shopId == Symbol(SHOP_COSTUME))
            save->SetVisitedCostumeShop(true);
    }
}

MAZSalonLayer::~MAZSalonLayer()
{
    // A newer layer may have taken the pointer over already, and it must not be cleared by the old
    // one's end.
    if (s_Singleton == this)
        s_Singleton = nullptr;
    m_SelectWidget.reset();
    m_ShopWidget.reset();
}

MAZDescription MAZSalonLayer::GetMAZDescription(MAZDescription::Type type) const
{
    const MAZEditor_New* editor = GetEditor();
    // Without an editor the callers get a default description, so the queries further down need no
    // check of their own.
    return editor ? editor->GetMAZDescription(type) : MAZDescription();
}

bool MAZSalonLayer::OnUpdate(const Timestep& timestep)
{
    const bool stop = EditZebLayer::OnUpdate(timestep);
    const std::shared_ptr<MenuWidget>& top = GetTopWidget();
    // A menu counts as taking taps only when it is on top, was already the previous widget, has
    // reached its shown state and no visible pointer block covers it.
    const bool standing = top && top == GetPreviousWidget() && top->GetMenuState() == MenuWidget::MenuStateShown &&
                          !(GetPointerBlockLayer() && GetPointerBlockLayer()->IsVisible());
    const MenuWidget* taking = standing ? top.get() : nullptr;
    // Logs on the change only, not on every update. While the menu is blocked the remembered
    // pointer is null, so the same menu is logged again once it is free.
    if (taking && taking != m_MenuTakingTaps) {
        const char* which = taking == m_SelectWidget.get() ? "the selection"
                            : taking == m_ShopWidget.get() ? "the shop"
                                                           : "the store";
        log::info.GetStream() << "MAZSalonLayer: " << which << " takes taps\n";
    }
    m_MenuTakingTaps = taking;
    return stop;
}

// ---- set-up ---------------------------------------------------------------------

void MAZSalonLayer::DoLayerSetup()
{
    const EditZebLayerData& data = GetLayerData();
    if (!data.HasShop()) {
        log::warn.GetStream() << GetName() << ": no shop \"" << GetShopId().c_str()
                              << "\" in the edit-Zeb data; the stage shows alone\n";
        // Both widgets stay null after this return, which is one reason why the handlers and
        // triggers below test them before use.
        return;
    }
    // The cast gives null both when no layout could be made and when it is of another type; either
    // way the screen goes on with the menu it has.
    m_SelectWidget = std::dynamic_pointer_cast<MAZWidgetSelectZeb>(
        UILayoutFactory::CreateLayout(data.GetCString("select_zeb_layout")));
    m_ShopWidget =
        std::dynamic_pointer_cast<MAZWidgetSalon>(UILayoutFactory::CreateLayout(data.GetCString("shop_layout")));

    if (m_SelectWidget) {
        m_SelectWidget->Setup(data.GetArray("allowed_zebs"));
        m_SelectWidget->m_ResultHandler = [this](MenuWidget::MenuResult result) { ZebSelectResultHandler(result); };
        m_SelectWidget->SetZebSelectedHandler([this](const std::shared_ptr<ZebRecord>& zeb) { OnZebSelected(zeb); });
        // Comes after the handler is set and the shop widget is made, so the first Zeb passes
        // through OnZebSelected and reaches the layer and the shop as a tapped one would.
        m_SelectWidget->SelectFirstZeb();
    }
    if (m_ShopWidget) {
        m_ShopWidget->m_ResultHandler = [this](MenuWidget::MenuResult result) { ShopResultHandler(result); };
        m_ShopWidget->SetEditor(GetEditor());
        m_ShopWidget->SetShopId(GetShopId());
    }
    if (m_SelectWidget) {
        PushWidget(m_SelectWidget);
        PlayBackgroundWidgetAnimation(Symbol(TRANSITION_IN));
    } else if (m_ShopWidget) {
        // With no selection menu the shop opens at once and is set up here. Otherwise that waits
        // until a Zeb is accepted.
        PushWidget(m_ShopWidget);
        PlayBackgroundWidgetAnimation(Symbol(TRANSITION_IN));
        SetupShopWidget();
    }
    sound::MusicManager::GetInstance().PlayMusic(Symbol(MUSIC_MAZ), false);
    MoveZebToLocator(IsInfant() ? Symbol(USERID_ZEB_SELECTION_COT_LOCATOR) : Symbol(USERID_LOCATOR_ZEB_SELECTIONPREVIEW),
                     Tweaks::SALON_ZEB_ROTATION_SELECT_ZEB);
}

// Expects a shop widget; both callers check for it. The editor and the Zeb are handed over before
// SetupLayouts, so the panels are laid out for the current Zeb. It runs again for each accepted
// Zeb.
void MAZSalonLayer::SetupShopWidget()
{
    m_ShopWidget->SetEditor(GetEditor());
    m_ShopWidget->SetZebRecord(GetZebRecord());
    m_ShopWidget->SetupLayouts([this](const Symbol& category) { OnPanelShown(category); });
}

// ---- the menus' results -----------------------------------------------------------

void MAZSalonLayer::OnZebSelected(const std::shared_ptr<ZebRecord>& zeb)
{
    if (!zeb)
        return;
    SetZebRecord(zeb);
    if (m_ShopWidget)
        m_ShopWidget->SetZebRecord(zeb);
}

void MAZSalonLayer::LeaveShop()
{
    IGameApplication* application = GetApplication();
    // A refused load leaves this layer running as it was; the player stays in the shop and only
    // the log tells of it.
    if (!application || !application->LoadGame(false, false))
        log::warn.GetStream() << GetName() << ": the game's reload did not start; the shop stays\n";
}

void MAZSalonLayer::ZebSelectResultHandler(MenuWidget::MenuResult result)
{
    switch (result) {
    case kResultAccepted:
        // Input stays blocked until the camera reaches the SHOW_EDIT_MENU trigger, so no tap lands
        // between the two menus. The camera move itself starts from OnPanelShown, which
        // SetupShopWidget passes to the shop.
        BlockAllInput(true);
        if (m_ShopWidget)
            SetupShopWidget();
        return;
    case kResultStore:
        ShowMTXStore();
        return;
    default:
        LeaveShop();
        return;
    }
}

void MAZSalonLayer::ShopResultHandler(MenuWidget::MenuResult result)
{
    if (result == kResultGoToTown) {
        LeaveShop();
        return;
    }
    if (result == kResultStore) {
        ShowMTXStore();
        return;
    }
    // Only an accepted look refreshes the portraits and asks for a save. Any other result that
    // gets this far skips this block and just goes back to the selection.
    if (result == kResultAccepted) {
        if (m_SelectWidget) {
            const std::shared_ptr<ZebRecord>& zeb = GetZebRecord();
            // The portraits are refreshed before the event goes out, so the listed Zebs do not
            // pick up the old picture.
            if (IPortraitSource* portraits = IPortraitSource::Get(); portraits && zeb)
                portraits->RefreshZebPortraits(zeb->GetID());
            // Down to the listed Zebs' portraits, which show the new look.
            m_SelectWidget->SendEvent(PortraitRefreshEvent());
        }
        if (IAppEngine* engine = IAppEngine::GetCanvas())
            engine->SaveWhenSafe();
    }
    // Reached after accepting and after backing out alike. Input comes back with the
    // SHOW_SELECT_MENU trigger.
    BlockAllInput(true);
    ModifyZebModel(kSalonModelFlags);
    SetCamera(Symbol(SELECT_ZEB));
}

// ---- cameras and the menus they swap ------------------------------------------------

bool MAZSalonLayer::GetSelectedEffectType(Symbol& type) const
{
    const MAZItem* effect = GetSelectedMAZItem(MAZDescription::FxType);
    if (!effect)
        return false;
    // There are two kinds of "no type": false means that no effect item is selected, while true
    // with an empty symbol means that the item has no valid part record.
    type = effect->m_PartRecord.IsValid() ? Symbol(effect->m_PartRecord.GetSymbol("type")) : Symbol();
    return true;
}

// Chooses the camera and whether clothes show. On the details panel an effect of type "Head" uses
// the camera "Head" with clothes on, another named type uses its own camera with clothes off, and
// an empty type keeps the category's camera with clothes on. With no effect selected the clothes
// stay as they were.
void MAZSalonLayer::OnPanelShown(const Symbol& category)
{
    Symbol cameraId = category;
    if (category == Symbol(CATEGORY_DETAILS)) {
        Symbol type;
        if (GetSelectedEffectType(type)) {
            if (type != Symbol())
                cameraId = type;
            SetClothingVisible(type == Symbol() || type == Symbol("Head"));
        }
    } else if (category == Symbol(CATEGORY_OUTFIT_BATHING)) {
        SetClothingVisible(false);
        // Bathing outfits share the camera of the ordinary outfits; only the hidden clothes
        // differ.
        cameraId = Symbol(CATEGORY_OUTFIT);
    } else {
        SetClothingVisible(true);
    }
    SetCamera(cameraId);
}

void MAZSalonLayer::OnCameraAnimTrigger(const Symbol& trigger)
{
    if (trigger == Symbol(ZEB_MOVE_TO_EDIT)) {
        MoveZebToLocator(IsInfant() ? Symbol(USERID_COT_LOCATOR) : Symbol(USERID_LOCATOR_ZEB_ORIGIN),
                         Tweaks::SALON_ZEB_ROTATION_EDIT_MODE);
    } else if (trigger == Symbol(ZEB_MOVE_TO_SELECT)) {
        // The panel shown last may have hidden the clothes, so they are put back before the Zeb
        // returns to the selection.
        SetClothingVisible(true);
        MoveZebToLocator(IsInfant() ? Symbol(USERID_ZEB_SELECTION_COT_LOCATOR)
                                    : Symbol(USERID_LOCATOR_ZEB_SELECTIONPREVIEW),
                         Tweaks::SALON_ZEB_ROTATION_SELECT_ZEB);
    } else if (trigger == Symbol(HIDE_SELECT_MENU) || trigger == Symbol(HIDE_EDIT_MENU)) {
        PopWidget();
        PlayBackgroundWidgetAnimation(Symbol(TRANSITION_OUT));
    } else if (trigger == Symbol(SHOW_SELECT_MENU)) {
        // Ends the block set by the shop's result handler. It comes before the widget check, so
        // input returns even when there is no menu to show.
        BlockAllInput(false);
        if (m_SelectWidget) {
            PushWidget(m_SelectWidget);
            PlayBackgroundWidgetAnimation(Symbol(TRANSITION_IN));
        }
    } else if (trigger == Symbol(SHOW_EDIT_MENU)) {
        BlockAllInput(false);
        if (m_ShopWidget) {
            PushWidget(m_ShopWidget);
            PlayBackgroundWidgetAnimation(Symbol(TRANSITION_IN));
        }
    }
}

// ---- the shop widget's queries and trying on ------------------------------------------

const vnstl::vector<MAZItem>* MAZSalonLayer::GetItemList(const MAZDescription::PartType& type) const
{
    IGameApplication* application = GetApplication();
    const MAZModelFactory* factory = application ? application->GetMAZModelFactory() : nullptr;
    if (!factory)
        return nullptr;
    return factory->GetItems(GetMAZDescription(MAZDescription::Default).GetBaseModel(), type);
}

Symbol MAZSalonLayer::GetSelectedPart(const MAZDescription::PartType& type) const
{
    return GetMAZDescription(MAZDescription::Default).GetPart(type);
}

Symbol MAZSalonLayer::GetPartSelectedColor(const MAZDescription::PartType& type) const
{
    // A type without colours gives an empty symbol, and GetSelectedMAZItem then matches by name
    // alone.
    return type.m_HasColor ? GetMAZDescription(MAZDescription::Default).GetPartColor(type) : Symbol();
}

const MAZItem* MAZSalonLayer::GetSelectedMAZItem(const MAZDescription::PartType& type) const
{
    const vnstl::vector<MAZItem>* items = GetItemList(type);
    if (!items)
        return nullptr;
    const Symbol part = GetSelectedPart(type);
    const Symbol color = GetPartSelectedColor(type);
    for (const MAZItem& item : *items) {
        // Items can share a name and differ in colour, so for a type with colours both must match.
        // The returned pointer refers to an entry of the factory's list, not to a copy.
        if (item.m_Name == part && (!type.m_HasColor || item.m_Color == color))
            return &item;
    }
    return nullptr;
}

void MAZSalonLayer::SetPart(const MAZDescription::PartType& type, const MAZItem* item)
{
    MAZEditor_New* editor = GetEditor();
    if (!editor)
        return;
    // Taken before the item is applied, so that the two descriptions can be compared. Choosing the
    // part already worn leaves them equal, and the model is not touched.
    const MAZDescription before = editor->GetMAZDescription(MAZDescription::Default);
    editor->ApplyItem(type, item);
    const MAZDescription after = editor->GetMAZDescription(MAZDescription::Default);
    if (after == before)
        return;
    editor->GetFactory().UncacheTextures(after, before);
    // Types are told apart by address, so callers must pass the MAZDescription constants
    // themselves; a copy would match neither this test nor the one for effects. A change of age
    // assembles the model anew, other changes only modify it.
    if (&type == &MAZDescription::AgeType) {
        AssembleZebModel(kSalonModelFlags);
        return;
    }
    ModifyZebModel(kSalonModelFlags);
    // A new effect may sit on another part of the body, so the camera and the clothes follow its
    // type at once, without waiting for the panel to be shown again.
    if (&type == &MAZDescription::FxType) {
        Symbol effectType;
        if (GetSelectedEffectType(effectType)) {
            SetCamera(effectType);
            SetClothingVisible(effectType == Symbol() || effectType == Symbol("Head"));
        }
    }
}

} // namespace qf::app
