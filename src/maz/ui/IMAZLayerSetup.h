// What the character-creation screen asks for the age and sex being edited:
// the layouts, scenes, icons, packs, outfit names and list packing.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/IUIList.h"

namespace qf::app {

class IMAZLayerSetup {
public:
    IMAZLayerSetup() = default;
    IMAZLayerSetup(const IMAZLayerSetup&) = delete;
    IMAZLayerSetup& operator=(const IMAZLayerSetup&) = delete;
    virtual ~IMAZLayerSetup() = default;

    // The screen's layout.
    virtual CString GetMAZLayoutID() const = 0;
    // The layouts of one outfit entry and of one part entry.
    virtual CString GetOutfitItemLayoutID() const = 0;
    virtual CString GetItemLayoutID() const = 0;
    virtual CString GetBackgroundSceneFilename() const = 0;
    // The scene that holds the screen's camera for the age.
    virtual CString GetCameraSceneFilename() const = 0;
    virtual CString GetHairCategoryIcon() const = 0;
    virtual CString GetOutfitCategoryIcon() const = 0;
    // The folder part of the thumbnail packs and images.
    virtual CString GetTexturePackRoot() const = 0;
    // The base name of the outfit ids the outfit list shows.
    virtual CString GetOutfitsBaseModel() const = 0;
    // How the list of that id lays out its entries.
    virtual IUIList::PackFunction GetListPacking(const Symbol& listId) const = 0;
};

} // namespace qf::app
