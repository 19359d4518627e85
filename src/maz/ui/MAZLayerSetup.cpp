// The per-age table of the character-creation screen's layouts and scenes.
#include "maz/ui/MAZLayerSetup.h"

#include "maz/MAZDescription.h"

#include <iterator>

namespace qf::app {

namespace {

// The adult row comes first: it serves every age the table does not name.
const MAZLayerSetup::AgeRow s_Rows[] = {
    { "adult", "maz_maingame", "/published/models/camera_maz.m3g", "maz_listitem_outfit", "maz_listitem_part",
      "images_maz_adult", "maz_icon_hair", "maz_icon_outfit", "horizontal" },
    { "tween", "maz_maingame", "/published/models/camera_maz_child.m3g", "maz_listitem_outfit", "maz_listitem_part",
      "images_maz_tween", "maz_icon_hair", "maz_icon_outfit", "horizontal" },
    { "toddler", "maz_maingame", "/published/models/camera_maz_toddler.m3g", "maz_listitem_outfit",
      "maz_listitem_part", "images_maz_toddler", "maz_icon_hair_toddler", "maz_icon_outfit", "horizontal" },
    { "infant", "maz_maingame", "/published/models/camera_maz_toddler.m3g", "maz_listitem_outfit",
      "maz_listitem_part", "images_maz_infant", "maz_icon_hair_toddler", "maz_icon_outfit", "horizontal" },
};

} // namespace

const MAZLayerSetup::AgeRow& MAZLayerSetup::GetRow() const
{
    if (!m_GetDescription)
        return s_Rows[0];
    const Symbol& age = m_GetDescription().m_Age;
    for (const AgeRow& row : s_Rows) {
        if (age == Symbol(row.m_Age))
            return row;
    }
    return s_Rows[0];
}

CString MAZLayerSetup::GetMAZLayoutID() const
{
    return CString(GetRow().m_Layout);
}

CString MAZLayerSetup::GetOutfitItemLayoutID() const
{
    return CString(GetRow().m_OutfitItemLayout);
}

CString MAZLayerSetup::GetItemLayoutID() const
{
    return CString(GetRow().m_ItemLayout);
}

CString MAZLayerSetup::GetBackgroundSceneFilename() const
{
    return CString("/published/models/env_maz.m3g");
}

CString MAZLayerSetup::GetCameraSceneFilename() const
{
    return CString(GetRow().m_CameraScene);
}

CString MAZLayerSetup::GetHairCategoryIcon() const
{
    return CString(GetRow().m_HairIcon);
}

CString MAZLayerSetup::GetOutfitCategoryIcon() const
{
    return CString(GetRow().m_OutfitIcon);
}

CString MAZLayerSetup::GetTexturePackRoot() const
{
    return CString(GetRow().m_TexturePackRoot);
}

Symbol MAZLayerSetup::GetOutfitsBaseModel() const
{
    return m_GetDescription ? m_GetDescription().GetBaseModel() : Symbol();
}

Symbol MAZLayerSetup::GetListPacking() const
{
    return Symbol(GetRow().m_ListPacking);
}

} // namespace qf::app
