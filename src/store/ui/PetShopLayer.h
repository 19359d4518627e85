// The pet shop: sells cats and dogs, the kind picked with the layout's
// toggles; a household may have one pet of each kind, and a bought pet joins
// it as a new member.
#pragma once

#include "store/ui/ModelShopLayer.h"

#include <memory>
#include <vector>

namespace qf::app {

class UIToggle;
class UIToggleGroup;

class PetShopLayer : public ModelShopLayer {
public:
    // Restart the clip and blend into it from the pose before.
    static constexpr uint32_t kIdleAnimOptions = 48;

    PetShopLayer();
    ~PetShopLayer() override;

    bool OnUpdate(const Timestep& timestep) override;

    // The pets of the kind, computed when the kind changes; with none yet,
    // the toggle group's selected toggle gives the kind first.
    std::vector<const ObjectType*> GetShopObjectTypeList() override;
    // The kind becomes the toggle's "PetType"; the generic pet kind (also a
    // toggle without one) changes nothing.
    void PetTypeChanged(const UIToggle* toggle);
    void RefreshPetList();
    void PopulateAnimationListForType();

    const Symbol& GetPetKind() const { return m_PetKind; }
    const std::vector<Symbol>& GetIdleAnimations() const { return m_IdleAnims; }
    int GetNextIdleAnimation() const { return m_NextIdleAnim; }

protected:
    CString GetCameraModel() const override { return CString("/published/models/camera_petstore.m3g"); }
    CString GetLayoutID() const override { return CString("store_petshop"); }
    Symbol GetNoObjectOwnedStringID() const override;
    void OnLoadLayout() override;
    void OnSetup3DModel() override;
    void OnChangeSelectedObject(const Symbol& previous, const Symbol& current) override;
    Symbol GetCurrentlyOwnedShopObject(const ZebRecord& zeb) override;
    void CreateMessageForZeb(const ZebRecord& zeb) override;
    void OnPurchase(const Symbol& zebId, const Symbol& type) override;
    void TransitionOn() override;
    void TransitionOff() override;

private:
    void PlayNextIdleAnimation();

    std::shared_ptr<UIToggleGroup> m_PetTypes;
    Symbol m_PetKind;
    std::vector<Symbol> m_IdleAnims;
    int m_NextIdleAnim = 0;
    std::vector<const ObjectType*> m_Types;
};

} // namespace qf::app
