// The character-creation screen's per-age answers.
#include "maz/ui/MAZLayerSetup.h"

#include "maz/MAZDescription.h"
#include "toolkit/UIList.h"

#include <string>
#include <utility>

namespace qf::app {

// Answers which layouts, scenes, icons, texture packs and list packings the character-creation
// screen uses for the Zeb being edited. Each answer that depends on the Zeb asks the getter again
// through Description, so a change of age or sex shows in the next call and nothing has to be
// refreshed. Ages without a case of their own fall through to a shared default.
MAZLayerSetup::MAZLayerSetup(DescriptionGetter getDescription) : m_GetDescription(std::move(getDescription))
{
}

MAZLayerSetup::~MAZLayerSetup()
{
    m_GetDescription = nullptr;
}

const MAZDescription& MAZLayerSetup::Description() const
{
    // Static, so the reference handed out when there is no getter stays valid after the call.
    static const MAZDescription s_Empty;
    return m_GetDescription ? m_GetDescription() : s_Empty;
}

CString MAZLayerSetup::GetMAZLayoutID() const
{
    const Symbol& age = Description().m_Age;
    if (age == MAZDescription::AgeToddler)
        return CString("maz_toddler");
    if (age == MAZDescription::AgeInfant)
        return CString("maz_baby");
    return CString("maz_maingame");
}

CString MAZLayerSetup::GetOutfitItemLayoutID() const
{
    if (Description().m_Age == MAZDescription::AgeInfant)
        return CString("btn_item_store_maz_outfit_baby");
    return CString("btn_item_store_maz_outfit");
}

CString MAZLayerSetup::GetItemLayoutID() const
{
    if (Description().m_Age == MAZDescription::AgeToddler)
        return CString("btn_item_store_maz_toddler");
    return CString("btn_item_store_maz");
}

// The same for every age. MAZLayer::Setup3DBackground loads the room through its own constant with
// this path, so the two have to change together.
CString MAZLayerSetup::GetBackgroundSceneFilename() const
{
    return CString("/published/models/env_maz.m3g");
}

CString MAZLayerSetup::GetCameraSceneFilename() const
{
    // Toddlers and tweens have their own camera scenes; a baby shares the last one with the
    // remaining ages.
    const Symbol& age = Description().m_Age;
    if (age == MAZDescription::AgeToddler)
        return CString("/published/models/camera_maz_toddler.m3g");
    if (age == MAZDescription::AgeTween)
        return CString("/published/models/camera_maz_child.m3g");
    return CString("/published/models/camera_maz.m3g");
}

CString MAZLayerSetup::GetHairCategoryIcon() const
{
    if (Description().m_Age == MAZDescription::AgeToddler)
        return CString("hud_icons/maz_category_hair.tif");
    return CString("hud_icons/maz_category_head.tif");
}

CString MAZLayerSetup::GetOutfitCategoryIcon() const
{
    if (Description().m_Age == MAZDescription::AgeInfant)
        return CString("hud_icons/maz_category_baby_outfit.tif");
    return CString("hud_icons/maz_category_outfit.tif");
}

// Toddlers are looked up by age alone, whatever their sex; others by their base model.
CString MAZLayerSetup::GetTexturePackRoot() const
{
    const MAZDescription& description = Description();
    if (description.m_Age == MAZDescription::AgeToddler)
        return MAZDescription::AgeToddler.ToCString();
    return description.GetBaseModel().ToCString();
}

// Adults go by sex alone and babies by age alone. The ages between join both with an underscore,
// so age "a" and sex "b" would give "a_b".
CString MAZLayerSetup::GetOutfitsBaseModel() const
{
    const MAZDescription& description = Description();
    if (description.m_Age == MAZDescription::AgeAdult)
        return description.m_Sex.ToCString();
    if (description.m_Age == MAZDescription::AgeInfant)
        return MAZDescription::AgeInfant.ToCString();
    const std::string name = std::string(description.m_Age.c_str()) + "_" + description.m_Sex.c_str();
    return CString(name.c_str());
}

IUIList::PackFunction MAZLayerSetup::GetListPacking(const Symbol& listId) const
{
    // The returned function captures the alignment by value, because it runs after this call has
    // ended.
    const auto row = [](int action) -> IUIList::PackFunction {
        return [action](UIList& list, float& width, float& height) {
            UIList::PackHorizontally(list, width, height, action);
        };
    };
    const auto grid = [](int action) -> IUIList::PackFunction {
        return [action](UIList& list, float& width, float& height) {
            UIList::PackHorizontalGrid(list, width, height, action);
        };
    };
    if (listId == Symbol(LIST_HEAD) || listId == Symbol(LIST_OUTFIT))
        return row(UIList::PackAlignNear);
    // Hair is a centred grid for toddlers and tweens and a single row for other ages.
    if (listId == Symbol(LIST_HAIR)) {
        const Symbol& age = Description().m_Age;
        if (age == MAZDescription::AgeToddler || age == MAZDescription::AgeTween)
            return grid(UIList::PackCentre);
        return row(UIList::PackAlignNear);
    }
    // Lists not named above, an empty id among them, are packed as a centred grid.
    return grid(UIList::PackCentre);
}

} // namespace qf::app
