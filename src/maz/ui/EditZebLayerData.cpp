// Finding a shop's entry in the edit-Zeb data and configuring its camera.
#include "maz/ui/EditZebLayerData.h"

#include "worldview/ui/gamecamera/ICameraTransitionController.h"

#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <string>

namespace qf::app {

// Finds the shop's entry once, at construction, and hands it to the overridable base, whose
// getters serve the later reads. The camera set-up then drives a controller from that entry in a
// fixed order: scene data, transitions, initial state. Its scene name and initial state are read
// through the overrides at the time of the call, so the description must be set before it.
EditZebLayerData::EditZebLayerData(const Symbol& shop)
    : m_ShopId(shop)
    , m_Database(std::make_unique<serialization::Database>(CString(kDataPath)))
{
    if (m_Database->IsValid()) {
        const serialization::Array shops = m_Database->GetRoot().GetArray("shops");
        const int count = shops.Size();
        for (int i = 0; i < count; ++i) {
            const serialization::Object entry = shops.GetObject(i);
            if (!entry.IsValid() || entry.GetSymbol("shop_id") != m_ShopId)
                continue;
            // The first entry wins: later ones of the same id are ignored.
            Reset(entry, MAZDescription());
            break;
        }
    }
    // Filled outside the search, so the names resolve even when no entry was found.
    m_ListPackingLayout.Add("Horizontal", Horizontal);
    m_ListPackingLayout.Add("HorizontalGrid", HorizontalGrid);
    m_DescriptionTypeLayout.Add("Default", MAZDescription::Default);
    m_DescriptionTypeLayout.Add("Naked", MAZDescription::Naked);
}

EditZebLayerData::~EditZebLayerData() = default;

serialization::Array EditZebLayerData::GetCameraGroups() const
{
    return GetArray("camera_groups");
}

void EditZebLayerData::LoadCameraTransitions(ICameraTransitionController& controller) const
{
    if (!HasShop())
        return;
    controller.LoadAnimData3DForCameraScene(std::string(GetCameraSceneFilename().c_str()));
    const serialization::Array transitions = GetArray("camera_transitions");
    const int count = transitions.Size();
    for (int i = 0; i < count; ++i) {
        const serialization::Object transition = transitions.GetObject(i);
        if (!transition.IsValid())
            continue;
        // Read straight from the array's object, so these fields take no override by age or sex.
        controller.AddTransition(transition.GetSymbol("from"), transition.GetSymbol("to"),
                                 transition.GetSymbol("anim"), transition.Get<bool>("reversed", false));
    }
    // Comes last, once the scene and its transitions are in place; a toddler in the salon starts
    // at SALON_CAMERA_TODDLER.
    controller.SetCameraAnimation(GetSymbol("initial_camera_anim"));
}

} // namespace qf::app
