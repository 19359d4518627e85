// The character-creation screen's per-age answers from one small table: the
// main panel, the camera scene, the item layouts, packs and icons. Character
// creation's panels and salon work fill in the richer answers.
#pragma once

#include "maz/ui/IMAZLayerSetup.h"

namespace qf::app {

class MAZLayerSetup : public IMAZLayerSetup {
public:
    // One row of the table: the ages it serves and their answers.
    struct AgeRow {
        const char* m_Age;
        const char* m_Layout;
        const char* m_CameraScene;
        const char* m_OutfitItemLayout;
        const char* m_ItemLayout;
        const char* m_TexturePackRoot;
        const char* m_HairIcon;
        const char* m_OutfitIcon;
        const char* m_ListPacking;
    };

    CString GetMAZLayoutID() const override;
    CString GetOutfitItemLayoutID() const override;
    CString GetItemLayoutID() const override;
    CString GetBackgroundSceneFilename() const override;
    CString GetCameraSceneFilename() const override;
    CString GetHairCategoryIcon() const override;
    CString GetOutfitCategoryIcon() const override;
    CString GetTexturePackRoot() const override;
    Symbol GetOutfitsBaseModel() const override;
    Symbol GetListPacking() const override;

    // The row for the current record's age; the adult row for any age the
    // table does not name and while no description is bound.
    const AgeRow& GetRow() const;
};

} // namespace qf::app
