// What the character-creation panels ask of the screen for the age and sex
// being edited: the layouts, scenes, icons, packs and list packing. The
// description getter follows the editor's current record, so every answer
// changes with it.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <functional>

namespace qf::app {

class MAZDescription;

class IMAZLayerSetup {
public:
    using DescriptionGetter = std::function<const MAZDescription&()>;

    IMAZLayerSetup() = default;
    IMAZLayerSetup(const IMAZLayerSetup&) = delete;
    IMAZLayerSetup& operator=(const IMAZLayerSetup&) = delete;
    virtual ~IMAZLayerSetup() { m_GetDescription = nullptr; }

    // The main panel's layout.
    virtual CString GetMAZLayoutID() const = 0;
    // The layouts of one outfit entry and of one part entry.
    virtual CString GetOutfitItemLayoutID() const = 0;
    virtual CString GetItemLayoutID() const = 0;
    virtual CString GetBackgroundSceneFilename() const = 0;
    // The scene that holds the screen's camera for the age.
    virtual CString GetCameraSceneFilename() const = 0;
    virtual CString GetHairCategoryIcon() const = 0;
    virtual CString GetOutfitCategoryIcon() const = 0;
    virtual CString GetTexturePackRoot() const = 0;
    // The base model whose outfits the outfit list shows.
    virtual Symbol GetOutfitsBaseModel() const = 0;
    // How the part lists lay out their entries.
    virtual Symbol GetListPacking() const = 0;

    DescriptionGetter m_GetDescription;
};

} // namespace qf::app
