// The shop factory's registration and its record of shops.
#include "store/ui/UIShopFactory.h"

namespace qf::app {

namespace {
// Made and destroyed on the run-loop thread, like every screen.
UIShopFactory* s_ShopFactoryInstance = nullptr;
}

UIShopFactory::UIShopFactory(const CString& path) : m_Path(path)
{
    s_ShopFactoryInstance = this;
}

UIShopFactory::~UIShopFactory()
{
    if (s_ShopFactoryInstance == this)
        s_ShopFactoryInstance = nullptr;
}

UIShopFactory* UIShopFactory::GetInstance()
{
    return s_ShopFactoryInstance;
}

void UIShopFactory::CreateShopLayer(const Symbol& shopId)
{
    m_ShopsCreated.push_back(shopId);
}

} // namespace qf::app
