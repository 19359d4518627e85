// The car yard: sells cars, one to a household, kept in its house record;
// buying another car swaps it. Sponsor cars head the list.
#pragma once

#include "store/ui/ModelShopLayer.h"

#include <vector>

namespace qf::app {

class CaryardLayer : public ModelShopLayer {
public:
    CaryardLayer();
    ~CaryardLayer() override;

    // Cars of the car yard's sell categories that have a mesh and are not
    // abstract, sponsor cars first, computed on first use.
    std::vector<const ObjectType*> GetShopObjectTypeList() override;
    const NodePtr& GetSponsorNode() const { return m_SponsorNode; }

protected:
    CString GetCameraModel() const override { return CString("/published/models/camera_caryard.m3g"); }
    CString GetLayoutID() const override { return CString("store_caryard"); }
    Symbol GetNoObjectOwnedStringID() const override;
    void OnLoadLayout() override;
    void OnSetup3DModel() override;
    void OnChangeSelectedObject(const Symbol& previous, const Symbol& current) override;
    Symbol GetCurrentlyOwnedShopObject(const ZebRecord& zeb) override;
    void CreateMessageForZeb(const ZebRecord& zeb) override;
    void OnPurchase(const Symbol& zebId, const Symbol& type) override;

private:
    NodePtr m_SponsorNode;
    std::vector<const ObjectType*> m_Types;
};

} // namespace qf::app
