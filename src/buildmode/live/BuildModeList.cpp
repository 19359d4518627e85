// The catalogue's item buttons: filled from the catalogue or the inventory,
// locked by the screen's rules, laid out per device and pooled.
#include "buildmode/live/BuildModeList.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeLayer.h"
#include "buildmode/ui/BuildModeData.h"
#include "definitions/Action.h"
#include "goals/ITimedEventData.h"
#include "house/live/House.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/TextureImage.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/ObjectTypePredicates.h"
#include "savegame/SaveGame.h"
#include "savegame/SurfaceData.h"
#include "store/Price.h"
#include "store/ui/ListItemSorting.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/Thumbnail.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/UICommon.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace qf::app {

namespace {

// The condition under which a countdown button shows its timer.
constexpr int kCatalogueCountdownCondition = 6;

// The localised "level {0}" text of an unlock level.
String CatalogueLevelText(int level)
{
    String text = StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_LEVEL_NUM));
    qf::internal::Replace(FormatOptions::Default, text, 0, level);
    return text;
}

// The distinct object types on the lot into `used`; whether they reach the
// lot's limit.
bool CollectCatalogueObjectsInUse(const House* house, std::unordered_set<Symbol>& used)
{
    // Without a house nothing is in use and the limit is not reached, so the callers pass a null
    // set and no item is closed by the cap.
    if (house == nullptr)
        return false;
    // The set holds types, not objects, so ten chairs of one type on the lot count as one.
    std::set<const ObjectType*> types;
    house->CollectUniqueObjects(types);
    for (const ObjectType* type : types)
        used.insert(type->GetID());
    return int(types.size()) >= House::MaxUniqueObjects();
}

void SetCatalogueThumbnail(UIButton& button, const std::shared_ptr<TextureImage>& image)
{
    // A button whose layout lacks the thumbnail node is left as it is. Clear passes a null image
    // to take the icon off.
    if (std::shared_ptr<Thumbnail> thumbnail = button.GetCastNodeFromSymbolNoCreate<Thumbnail>(Symbol(ITEMREGION)))
        thumbnail->SetIcon(image);
}

} // namespace

// The layer is read from the build mode once, here, so a layer set there later does not reach this
// list. Without one the list still fills, but nothing is disabled or locked by level and clicks do
// nothing. The fills dereference m_BuildMode without a check and need it to be set.
BuildModeList::BuildModeList(BuildMode* buildMode, std::shared_ptr<Scrollable> scrollable)
    : m_BuildMode(buildMode), m_Layer(buildMode != nullptr ? buildMode->GetLayer() : nullptr),
      m_Scrollable(std::move(scrollable)), m_ButtonPool(CString(kItemLayout))
{
}

BuildModeList::~BuildModeList()
{
    // Clear gives the thumbnail packs still listed here back to the layout cache, which would
    // otherwise keep them after the list is gone.
    Clear();
}

bool BuildModeList::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh) {
        if (ITimedEventData* events = ITimedEventData::GetCurrent()) {
            // The buttons are held weakly, so one that has gone since the fill is skipped. The
            // event goes on to LayoutWidget below in either case.
            for (const std::weak_ptr<UIButton>& weak : m_CountdownButtons) {
                if (const std::shared_ptr<UIButton> button = weak.lock())
                    events->ShowEventNodeWithCondition(Symbol(EVENT_CONSTRUCTION_COINS_TIMED),
                                                       Symbol("BUILDMODE_TIMER"), button.get(),
                                                       kCatalogueCountdownCondition);
            }
        }
    }
    return LayoutWidget::OnEvent(event);
}

void BuildModeList::Repack()
{
    // An empty list shrinks to nothing. The return also protects front() below, which needs at
    // least one button.
    if (m_Buttons.empty()) {
        SetBoxSize(0.0f, 0.0f, false);
        return;
    }
    const int left = int(GetLeft());
    const int top = int(GetTop());
    const float height = GetBottom() - GetTop();
    // The list's total width is reckoned from the first button, while each button is placed by its
    // own width, so the layout relies on buttons of one size.
    const float firstWidth = m_Buttons.front()->GetRight() - m_Buttons.front()->GetLeft();
    const int count = int(m_Buttons.size());
    // Each button's nodes are laid out again at its new place: they are
    // boxed in the tree's space, not relative to the button.
    if (BuildModeData::IsTabletLayout()) {
        // Tablets get a single row: with buttons 100 wide, the fourth one, i = 3, starts 300 to
        // the right of the list's left edge.
        for (int i = 0; i < count; ++i) {
            UIButton& button = *m_Buttons[size_t(i)];
            const float width = button.GetRight() - button.GetLeft();
            button.SetBoxPosition(float(left) + float(i) * width, float(top), true);
        }
        SetBoxSize(float(count) * firstWidth, height, false);
        return;
    }
    for (int i = 0; i < count; ++i) {
        UIButton& button = *m_Buttons[size_t(i)];
        const float width = button.GetRight() - button.GetLeft();
        const float buttonHeight = button.GetBottom() - button.GetTop();
        // Phones fill columns from top to bottom, three buttons to each. For i = 4, 4 / 3 is 1 and
        // 4 % 3 is 1, so the button stands in the second column and second row.
        const float x = float(left) + float(i / 3) * width;
        const float y = float(top) + float(i % 3) * buttonHeight;
        // A button already in its place keeps its laid-out nodes: a refill
        // of the same tab moves none.
        if (button.GetLeft() != x || button.GetTop() != y)
            button.SetBoxPosition(x, y, true);
    }
    // The division rounds up: 7 buttons need 3 columns and 10 need 4. The box is never narrower
    // than 3 columns, so a list of 2 buttons is still three buttons wide.
    const int columns = (count + 2) / 3;
    SetBoxSize(float(std::max(columns, 3)) * firstWidth, height, false);
}

// The caller gets the packs of the previous fill and has to pass them to ReleaseHeldPacks on each
// way out; nothing else remembers them.
std::vector<std::string> BuildModeList::ReturnButtons()
{
    // Back to front, so that the pool hands them out in the same order and a
    // refill of the same tab finds each button where it stood.
    for (auto it = m_Buttons.rbegin(); it != m_Buttons.rend(); ++it)
        m_ButtonPool.Add(*it);
    // The packs stay loaded until the new fill has taken its own, so that a
    // refill of the same tab does not read its pack again.
    std::vector<std::string> held = std::move(m_ThumbnailPacks);
    // Clear releases each pack it finds in this vector, so it must be empty by then for the held
    // ones to survive. A moved-from vector has no guaranteed content, hence the explicit call.
    m_ThumbnailPacks.clear();
    Clear();
    return held;
}

void BuildModeList::ReleaseHeldPacks(const std::vector<std::string>& held)
{
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    if (cache == nullptr)
        return;
    // A pack that the new fill has also listed is in use and is passed over. This must therefore
    // run after the fill's LoadThumbnails calls; before them, each held pack would be released.
    for (const std::string& pack : held)
        if (std::find(m_ThumbnailPacks.begin(), m_ThumbnailPacks.end(), pack) == m_ThumbnailPacks.end())
            cache->ReleaseTexturePack(CString(pack.c_str()));
}

void BuildModeList::Append(const std::shared_ptr<UIButton>& button)
{
    AppendChild(button);
    // Repack and Clear walk m_Buttons, not the children, so a button added only as a child would
    // be neither placed nor removed.
    m_Buttons.push_back(button);
}

int BuildModeList::PopulateItems(const BuyCategory& category)
{
    const std::vector<std::string> held = ReturnButtons();
    const BuildModeData& data = m_BuildMode->GetData();
    // The new pack is loaded before the held ones are released, and before CreateItemButton looks
    // for its icons.
    LoadThumbnails(data.ThumbnailFile(category));
    ReleaseHeldPacks(held);
    const std::shared_ptr<House> house = m_BuildMode->GetHouse();
    bool capReached = false;
    Symbol capMessage;
    std::vector<std::shared_ptr<UIButton>> made;

    if (category & BuyCategory::SurfaceMask) {
        std::unordered_set<Symbol> used;
        // Only the limited surface categories count what is in use. For the others capReached
        // stays false, and IsSurfaceCapLimited gets a null set, which limits nothing.
        if ((category & BuyCategory::LimitedSurfacesMask) && house) {
            std::set<Symbol> surfaces;
            house->CollectUniqueSurfaces(surfaces);
            capReached = int(surfaces.size()) >= House::MaxUniqueSurfaces();
            used.insert(surfaces.begin(), surfaces.end());
            capMessage = Symbol(STRING_UNIQUE_SURFACE_CAP_REACHED);
        }
        const SurfaceData* surfaceData = SurfaceData::GetSurfaceData();
        std::vector<const Surface*> surfaces;
        if (surfaceData != nullptr) {
            const SurfaceData::SurfaceList list =
                surfaceData->GetSurfaces(int(Surface::SurfaceTypeFromBuyCategory(category)));
            surfaces.assign(list.begin(), list.end());
        }
        ListItemSorting::SortSurfacesWithTagsInfront(surfaces, data);
        // The roof and the outer walls cover the whole house: what cannot be
        // chosen is left out rather than shown locked.
        const bool wholeHouse = category == BuyCategory(BuyCategory::Roof) ||
                                category == BuyCategory(BuyCategory::WallsExterior);
        for (const Surface* surface : surfaces) {
            const bool disabled = m_Layer != nullptr && m_Layer->IsDisabled(surface);
            // The set is passed only once the cap is reached. Surfaces already on the lot then
            // stay open, because using them again adds no new one.
            const bool capped = BuildModeLayer::IsSurfaceCapLimited(surface, capReached ? &used : nullptr);
            if (wholeHouse && (disabled || capped))
                continue;
            // The first reason that applies wins: a surface that is both closed by a guide and
            // above the player's level gets LOCK_DISABLED, not LOCK_LEVEL.
            LockType lock = LOCK_NONE;
            if (disabled)
                lock = LOCK_DISABLED;
            else if (m_Layer != nullptr && m_Layer->IsLocked(surface))
                lock = LOCK_LEVEL;
            else if (capped)
                lock = LOCK_ITEM_CAP;
            if (std::shared_ptr<UIButton> button = CreateItemButton(*surface, lock))
                made.push_back(button);
        }
    } else {
        std::unordered_set<Symbol> used;
        // Unlike the surfaces, object categories are all subject to the cap, and the count covers
        // the whole lot rather than this category.
        capReached = CollectCatalogueObjectsInUse(house.get(), used);
        capMessage = Symbol(STRING_UNIQUE_OBJECT_CAP_REACHED);
        std::vector<const ObjectType*> types;
        if (const ObjectFactory* factory = ObjectFactory::GetInstance()) {
            const vnstl::vector<const ObjectType*> found =
                factory->FindObjectTypes(ObjectTypeBuyCategoryPredicate(category, false));
            types.assign(found.begin(), found.end());
        }
        BuildModeLayer* layer = m_Layer;
        ListItemSorting::SortWithSpecificOrder(
            data.GetItemOrdering(category),
            [layer](const ObjectType* type) { return layer != nullptr && layer->IsDisabled(type); }, types, data);
        for (const ObjectType* type : types) {
            if ((type->GetFlags() & ObjectType::BuildSelectable) == 0)
                continue;
            const bool capped = BuildModeLayer::IsObjectCapLimited(type, capReached ? &used : nullptr);
            // The order is the same as for surfaces, with the Zebs asked about last: a type that
            // is both capped and short of Zebs shows the cap.
            LockType lock = LOCK_NONE;
            if (m_Layer != nullptr && m_Layer->IsDisabled(type))
                lock = LOCK_DISABLED;
            else if (m_Layer != nullptr && m_Layer->IsLocked(type))
                lock = LOCK_LEVEL;
            else if (capped)
                lock = LOCK_ITEM_CAP;
            else if (m_Layer != nullptr && m_Layer->NeedsMoreZebs(type))
                lock = LOCK_MORE_ZEBS;
            // A count of 0 marks a catalogue item, so InitItemButton shows its price and its
            // clicks do not report the inventory.
            if (std::shared_ptr<UIButton> button = CreateItemButton(*type, lock, 0))
                made.push_back(button);
        }
    }

    for (const std::shared_ptr<UIButton>& button : made) {
        // The button's identifier is read as the item's id here. Buttons with the countdown tag
        // are also noted for OnEvent, which renews their timers.
        if (data.GetDisplayTag(Symbol(button->GetIdentifier()), false) == SHOP_DISPLAY_COUNTDOWN)
            m_CountdownButtons.push_back(button);
        Append(button);
    }
    // This is asked for on each fill while the cap is reached, even if no item in this category
    // was closed by it.
    if (capReached)
        BuildMode::DisplayTutorialMessage(capMessage, capMessage, Symbol(STRING_UNIQUE_OBJECT_CAP));
    return int(m_Buttons.size());
}

int BuildModeList::PopulateInventory(const BuyCategory& category)
{
    const std::vector<std::string> held = ReturnButtons();
    const std::shared_ptr<House> house = m_BuildMode->GetHouse();
    std::unordered_set<Symbol> used;
    const bool capReached = CollectCatalogueObjectsInUse(house.get(), used);
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    // Without a save or a factory the list ends up empty, since ReturnButtons has already cleared
    // it, but the held packs must still be released.
    if (!save || factory == nullptr) {
        ReleaseHeldPacks(held);
        return 0;
    }
    Inventory& inventory = save->GetInventory();
    for (int i = 0; i < inventory.GetObjectCount(); ++i) {
        const ObjectType* type = factory->GetObjectType(inventory.GetInventoryObjectAt(i));
        // The null check has to come first, because the inventory can hold an id for which the
        // definitions have no type.
        if (type == nullptr || !(type->m_BuyCategory & category) ||
            (type->GetFlags() & ObjectType::BuildSelectable) == 0)
            continue;
        // The pack is asked for only when a matching item turns up, so an empty tab loads none.
        // Further items cost nothing, as LoadThumbnails returns early for a path it has listed.
        LoadThumbnails(m_BuildMode->GetData().ThumbnailFile(category));
        // Stored objects are the player's already: never level-locked or
        // closed by a guide.
        LockType lock = LOCK_NONE;
        if (BuildModeLayer::IsObjectCapLimited(type, capReached ? &used : nullptr))
            lock = LOCK_ITEM_CAP;
        else if (m_Layer != nullptr && m_Layer->NeedsMoreZebs(type))
            lock = LOCK_MORE_ZEBS;
        if (std::shared_ptr<UIButton> button = CreateItemButton(*type, lock, inventory.GetQuantity(type->GetID())))
            Append(button);
    }
    // Packs are loaded inside the loop, so the old ones can be released only after it.
    ReleaseHeldPacks(held);
    return int(m_Buttons.size());
}

void BuildModeList::Clear()
{
    for (const std::shared_ptr<UIButton>& button : m_Buttons) {
        // The icons come off before their packs are released below, so a button that lives on in
        // the pool does not keep an image from its former item.
        SetCatalogueThumbnail(*button, nullptr);
        RemoveChild(button);
    }
    m_Buttons.clear();
    m_CountdownButtons.clear();
    if (scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache()) {
        for (const std::string& pack : m_ThumbnailPacks)
            cache->ReleaseTexturePack(CString(pack.c_str()));
    }
    m_ThumbnailPacks.clear();
}

void BuildModeList::ShowLock(UIButton& button, LockType lock)
{
    // The level text goes with the lock it explains: an open item's own
    // price sits where the text would be.
    button.SetNodeVisibility("LOCKED", lock == LOCK_LEVEL);
    button.SetNodeVisibility("LOCKED_TEXT", lock == LOCK_LEVEL);
    button.SetNodeVisibility("ITEM_CAP", lock == LOCK_ITEM_CAP);
    button.SetNodeVisibility("MORE_ZEBS", lock == LOCK_MORE_ZEBS);
    button.SetEnabled(lock == LOCK_NONE);
}

std::shared_ptr<UIButton> BuildModeList::CreateItemButton(const Surface& surface, LockType lock)
{
    std::shared_ptr<UIButton> button = m_ButtonPool.Get(surface.m_Id);
    if (!button)
        return button;
    button->SetStringID("ITEM_NAME", surface.m_Description);
    if (surface.m_Type == Surface::PaverWidth)
        Price::HidePrice(*button);
    else
        Price(surface.m_Price, surface.m_Id, 0).DisplayOn(*button, -1);
    // Surfaces have neither a rating nor a need, but a pooled button may have shown an object
    // before, so both nodes are hidden here.
    button->SetNodeVisibility("STAR_RATING", false);
    button->SetNodeVisibility("NEED", false);
    const int index = int(m_Buttons.size());
    // The click handler keeps this bare pointer and the list itself, so both the surface and the
    // list must live as long as the button can be clicked. InitItemButton does the same with its
    // type.
    const Surface* clicked = &surface;
    UIButton::WireClick(
        button, this, [this, index, clicked](const UIButton* pressed, uint32_t) { OnSurfaceClick(pressed, index, clicked); },
        Symbol(SOUND_UI_GENERIC_SELECTITEM));
    SetCatalogueThumbnail(*button, GetIcon(surface));
    if (button->GetNode("LOCKED"))
        button->SetStringValue("LOCKED_TEXT", CatalogueLevelText(surface.m_UnlockLevel));
    ShowLock(*button, lock);
    m_BuildMode->GetData().SetupItemDisplay(surface.m_Id, button, false);
    return button;
}

std::shared_ptr<UIButton> BuildModeList::CreateItemButton(const ObjectType& type, LockType lock, int count)
{
    std::shared_ptr<UIButton> button = m_ButtonPool.Get(type.GetID());
    if (button)
        InitItemButton(button, type, lock, count);
    return button;
}

void BuildModeList::InitItemButton(const std::shared_ptr<UIButton>& button, const ObjectType& type, LockType lock,
                                   int count)
{
    button->SetStringID("ITEM_NAME", type.m_Description);
    const int index = int(m_Buttons.size());
    const ObjectType* clicked = &type;
    // The count decides the item's origin: PopulateInventory passes the stored quantity and
    // PopulateItems passes 0. OnObjectClick hands the result on to the layer.
    const bool fromInventory = count > 0;
    UIButton::WireClick(
        button, this,
        [this, index, clicked, fromInventory](const UIButton* pressed, uint32_t) {
            OnObjectClick(pressed, index, clicked, fromInventory);
        },
        Symbol(SOUND_UI_GENERIC_SELECTITEM));
    // A catalogue item shows its own price and display tag. A stored one is given an empty price
    // together with the quantity instead.
    if (count == 0) {
        type.m_Price.DisplayOn(*button, -1);
        m_BuildMode->GetData().SetupItemDisplay(type.GetID(), button, type.m_Price.IsOnSale());
    } else {
        Price().DisplayOn(*button, count);
    }
    SetCatalogueThumbnail(*button, GetIcon(type));
    UICommon::SetMotiveIconAndRating(&type, button->GetCastNodeNoCreate<LayoutWidget>("NEED"),
                                     button->GetNode("STAR_RATING"));
    if (button->GetNode("LOCKED"))
        button->SetStringValue("LOCKED_TEXT", CatalogueLevelText(type.m_UnlockedAtLevel));
    ShowLock(*button, lock);
    // Only the type's first action is looked at, and the checks for an empty list and a null
    // action must precede the dereference. The node is then set either way, so a pooled button
    // does not keep the mark.
    const bool student = !type.m_Actions.empty() && type.m_Actions.front() != nullptr &&
                         type.m_Actions.front()->GetLearning() != Symbol() &&
                         type.m_Actions.front()->GetLearning() == CAREER_SCHOOL_STUDENT;
    button->SetNodeVisibility(Symbol(CAREER_SCHOOL_STUDENT), student);
}

void BuildModeList::OnSurfaceClick(const UIButton*, int, const Surface* surface)
{
    if (m_Layer != nullptr)
        m_Layer->OnSurfaceClick(surface);
}

void BuildModeList::OnObjectClick(const UIButton*, int, const ObjectType* type, bool fromInventory)
{
    // The list does not look at the screen's state itself; the layer ignores the tap while it is
    // hidden or in transition.
    if (m_Layer != nullptr)
        m_Layer->OnObjectClick(type, fromInventory);
}

std::shared_ptr<TextureImage> BuildModeList::GetIcon(const Surface& surface)
{
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    return cache != nullptr ? cache->FindTextureImage(surface.m_Thumbnail) : nullptr;
}

std::shared_ptr<TextureImage> BuildModeList::GetIcon(const ObjectType& type)
{
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    if (cache == nullptr)
        return nullptr;
    // The inventory icon comes first, and the type's id serves as the image name when that is not
    // found. The second search may also fail, and the thumbnail is then given a null image.
    if (std::shared_ptr<TextureImage> image = cache->FindTextureImage(type.GetInventoryIconPath()))
        return image;
    return cache->FindTextureImage(type.GetID().ToCString());
}

void BuildModeList::LoadThumbnails(const std::string& name)
{
    // The whole path is what gets listed, so the release later uses the same string as the load.
    const std::string path = std::string(kThumbnailFolder) + name;
    if (std::find(m_ThumbnailPacks.begin(), m_ThumbnailPacks.end(), path) != m_ThumbnailPacks.end())
        return;
    if (scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache())
        cache->LoadTexturePack(CString(path.c_str()));
    // The path is noted even without a cache, and the search above keeps it from standing here
    // twice, so Clear releases it once.
    m_ThumbnailPacks.push_back(path);
}

void BuildModeList::SnapCenterOn(const UIButton& button)
{
    const std::shared_ptr<Scrollable> scrollable = m_Scrollable.lock();
    if (!scrollable)
        return;
    const BaseRectangle<int> bounds = button.GetBounds();
    const int centre = bounds.x + bounds.width / 2;
    // The scrollable is given a position relative to the list. With the list's left edge at 50 and
    // a button at x 200 that is 100 wide, the centre is 250 and the result 200. Taking the smaller
    // edge also covers a box whose left and right are swapped.
    const float left = std::min(GetLeft(), GetRight());
    scrollable->SnapCenterToX(float(centre) - left);
}

bool CategorySnapPredicate::operator()(const std::shared_ptr<UIButton>& button) const
{
    // The choice rests on the identifier alone: the move-and-sell and inventory buttons are
    // refused and others accepted. The button must not be null.
    const Symbol id(button->GetIdentifier());
    return id != STRING_BUY_CATEGORY_MOVESELL && id != STRING_INVENTORY;
}

} // namespace qf::app
