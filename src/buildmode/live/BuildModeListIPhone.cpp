// The phone catalogue's category buttons: one per tab the player may open,
// laid out by the tab's kind, closed or pulsing as the guides ask.
#include "buildmode/live/BuildModeListIPhone.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeLayer.h"
#include "buildmode/ui/BuildModeData.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/Thumbnail.h"

namespace qf::app {

// The base takes the screen and the scroll area. The icon cache and the layout pools start empty
// and grow as PopulateCategories meets new icons and layouts.
BuildModeListIPhone::BuildModeListIPhone(BuildMode* buildMode, std::shared_ptr<Scrollable> scrollable)
    : BuildModeList(buildMode, std::move(scrollable))
{
}

// The four exact categories are compared before the mask is tested, so one of them keeps its own
// suffix even if it also has a bit of the mask. Inventory gives
// "btn_hud_store_category_inventory"; a category that matches nothing keeps the base name. The
// result is also the key of the button pool.
std::string BuildModeListIPhone::CategoryLayoutName(const BuyCategory& category)
{
    std::string name = kCategoryLayout;
    if (category == BuyCategory(BuyCategory::Inventory))
        name += "_inventory";
    else if (category == BuyCategory(BuyCategory::Specials))
        name += "_specials";
    else if (category == BuyCategory(BuyCategory::BestSellers))
        name += "_bestseller";
    else if (category == BuyCategory(BuyCategory::Social))
        name += "_social";
    else if (category & BuyCategory::BuildModeDummyMask)
        name += "_action";
    return name;
}

int BuildModeListIPhone::PopulateCategories(bool inventoryMode)
{
    // Back to front, so that each pool hands them out in the same order.
    for (auto it = m_CategoryButtons.rbegin(); it != m_CategoryButtons.rend(); ++it)
        m_CategoryPools.try_emplace(it->second, CString(it->second.c_str())).first->second.Add(it->first);
    // Forgotten once pooled, so that the next fill cannot hand the same button to a pool twice.
    m_CategoryButtons.clear();
    Clear();
    BuildModeLayer* layer = GetLayer();
    BuildMode* buildMode = GetBuildMode();
    // Checked after the list has been emptied: without a build mode the panel stays empty.
    if (buildMode == nullptr)
        return 0;
    const std::vector<BuildModeData::CategoryTabData>& tabs = buildMode->GetData().GetCategoryTabData();
    const bool pulseTabs = layer != nullptr && !inventoryMode && layer->ShouldPulseTabs();
    for (const BuildModeData::CategoryTabData& tab : tabs) {
        // In inventory mode a missing layer hides every tab, since nothing can say what is stored.
        if (inventoryMode ? layer == nullptr || !layer->HasInventoryItem(tab.m_Category)
                          : tab.m_BuildCategory == BuildModeData::Inventory)
            continue;
        if (!tab.ShouldUnlockTab())
            continue;
        const std::string layout = CategoryLayoutName(tab.m_Category);
        std::shared_ptr<UIButton> button =
            m_CategoryPools.try_emplace(layout, CString(layout.c_str())).first->second.Get(tab.m_Title);
        // A tab without a button leaves no gap, as the index below counts only appended buttons.
        if (!button)
            continue;
        m_CategoryButtons.emplace_back(button, layout);
        // A pooled button may still be disabled from an earlier fill.
        button->SetEnabled(true);
        for (const char* text : {"ACTION_NAME", "CATEGORY_NAME", "INVENTORY_NAME"})
            button->SetStringID(text, tab.m_Title);
        // Taken before Append, so it is the button's own position: 0 for the first.
        const int index = int(GetButtons().size());
        // Copied, so that the click handler does not refer to the tab data, which it may outlive.
        const BuyCategory category = tab.m_Category;
        UIButton::WireClick(
            button, this,
            [this, index, category](const UIButton* pressed, uint32_t) { OnCategoryClick(pressed, index, category); },
            Symbol("SOUND_UI_BUILDBUY_SWITCHTABS"));
        if (std::shared_ptr<Thumbnail> thumbnail = button->GetCastNodeFromSymbolNoCreate<Thumbnail>(Symbol(ITEMREGION)))
            thumbnail->SetIcon(FindIcon(tab.m_Icon));
        if (layer != nullptr) {
            if (!inventoryMode) {
                if (layer->IsDisabled(category))
                    button->SetEnabled(false);
                else if (pulseTabs && category != BuyCategory(BuyCategory::Move) &&
                         category != BuyCategory(BuyCategory::Inventory))
                    button->SetStateAnimation(UIButton::ButtonStateIdle, qf::Symbol("ATTENTION"));
            }
            // Outside the branch above, so a category can pulse in inventory mode too, and even
            // when its button was just disabled.
            if (layer->ShouldPulseCategory(category))
                button->SetStateAnimation(UIButton::ButtonStateIdle, qf::Symbol("ATTENTION"));
        }
        Append(button);
    }
    return int(GetButtons().size());
}

std::shared_ptr<TextureImage> BuildModeListIPhone::FindIcon(const std::string& name)
{
    const auto found = m_Icons.find(name);
    if (found != m_Icons.end())
        return found->second;
    // A failed search is stored as well, so a missing picture is looked for only once.
    std::shared_ptr<TextureImage> image = Thumbnail::FindTextureImage(CString(name.c_str()));
    m_Icons.emplace(name, image);
    return image;
}

// Only the category matters here; without a layer the tap does nothing.
void BuildModeListIPhone::OnCategoryClick(const UIButton*, int, BuyCategory category)
{
    if (BuildModeLayer* layer = GetLayer())
        layer->OnCategoryClick(category);
}

} // namespace qf::app
