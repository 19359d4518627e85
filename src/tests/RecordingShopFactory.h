// A shop factory that records the shops it is asked for and builds none, for
// tests of the code that opens shops.
#pragma once

#include "store/ui/UIShopFactory.h"

#include <vector>

namespace qf::app::test {

class RecordingShopFactory final : public UIShopFactory {
public:
    RecordingShopFactory() : UIShopFactory(CString("/no/shop_ui.sb")) {}

    std::shared_ptr<ShopBrowseLayer> CreateShopLayer(const Symbol& shopId) override
    {
        m_ShopsCreated.push_back(shopId);
        return nullptr;
    }
    // The shops asked for, oldest first.
    const std::vector<Symbol>& GetShopsCreated() const { return m_ShopsCreated; }

private:
    std::vector<Symbol> m_ShopsCreated;
};

} // namespace qf::app::test
