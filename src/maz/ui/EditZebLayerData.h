// One edit-Zeb shop's entry of "/published/data/edit_zeb_data.sb": its
// scenes, widgets, layouts, cameras and tabs, each overridable value read
// for the sex and age of the Zeb last stored here.
#pragma once

#include "maz/EnumLayoutWrapper.h"
#include "maz/MAZDescription.h"
#include "maz/OverridableDataObject.h"

#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class ICameraTransitionController;

class EditZebLayerData : public OverridableDataObject {
public:
    enum ListPacking : int32_t {
        Horizontal = 0,
        HorizontalGrid = 1,
    };

    static constexpr const char* kDataPath = "/published/data/edit_zeb_data.sb";

    // Opens the data and finds the first entry of `shop`; without the file
    // or the entry every accessor gives its empty value or default.
    explicit EditZebLayerData(const Symbol& shop);
    ~EditZebLayerData();
    // The object handles point into the database this one owns.
    EditZebLayerData(const EditZebLayerData&) = delete;
    EditZebLayerData& operator=(const EditZebLayerData&) = delete;

    const OverridableDataObject& GetShopData() const { return *this; }
    const Symbol& GetShop() const { return m_ShopId; }
    // Whether the shop's entry was found.
    bool HasShop() const { return GetObject().IsValid(); }

    const MAZDescription& GetMAZDescription() const { return GetDescription(); }
    void SetMAZDescription(const MAZDescription& description) { SetDescription(description); }

    CString GetBackgroundSceneFilename() const { return GetCString("background_scene"); }
    CString GetCameraSceneFilename() const { return GetCString("camera_scene"); }
    CString GetBackgroundWidgetName() const { return GetCString("background_widget"); }
    CString GetOverlayWidgetName() const { return GetCString("background_overlay_widget"); }
    CString GetItemLayoutID() const { return GetCString("item_layout"); }
    CString GetOutfitItemLayoutID() const { return GetCString("outfit_item_layout"); }
    serialization::Array GetCameraGroups() const;

    // Loads the camera scene's event data, adds the shop's transitions and
    // moves to the initial state; nothing without the shop's entry.
    void LoadCameraTransitions(ICameraTransitionController& controller) const;

    EnumLayoutWrapper<ListPacking> m_ListPackingLayout { "ListPacking" };
    EnumLayoutWrapper<MAZDescription::Type> m_DescriptionTypeLayout { "MAZDescriptionType" };

private:
    Symbol m_ShopId;
    std::unique_ptr<serialization::Database> m_Database;
};

} // namespace qf::app
