// The shop screens' factory: made once at start-up over the shop interface
// data, it builds the shop browse screen of a shop building with the tabs
// its entry names.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class ShopBrowseLayer;

class UIShopFactory {
public:
    // Loads the shop database and becomes the process's factory (the latest
    // one made).
    explicit UIShopFactory(const CString& path);
    // Stops being it (when it still is).
    virtual ~UIShopFactory();
    UIShopFactory(const UIShopFactory&) = delete;
    UIShopFactory& operator=(const UIShopFactory&) = delete;

    // The factory that exists, or null.
    static UIShopFactory* GetInstance();

    // Builds and shows the shop screen of the first entry for `shopId`;
    // null when the database did not load or no entry names the shop.
    virtual std::shared_ptr<ShopBrowseLayer> CreateShopLayer(const Symbol& shopId);

    const CString& GetPath() const { return m_Path; }
    bool IsLoaded() const;

private:
    const CString m_Path;
    std::shared_ptr<serialization::Database> m_Database;
};

} // namespace qf::app
