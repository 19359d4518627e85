// The products archive's three parts meet the process's state here: the
// user info store is the process's own `mtxUserInfo`, the products are the
// store's list.
#include "zorb/wire/ProductsStore.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/wire/CoreUserInfoStore.h"

#include <optional>

namespace zorb {

ProductsStore& ProductsStore::Get()
{
    // Created on first use and never deleted, so no destructor runs at exit while other code may
    // still hold the reference.
    static ProductsStore* store = new ProductsStore;
    return *store;
}

void ProductsStore::LoadProductsData()
{
    DefaultZorbStore::LoadProductsData();
    // Set before the archive is looked for, so that a first start with no archive can still write
    // one later.
    m_Loaded = true;
    std::optional<ProductsArchive> archive = LoadProductsArchive();
    if (!archive) {
        PRINT_LOG("Loading Products Data: none stored");
        return;
    }
    mtxUserInfo() = std::move(archive->userInfo);
    m_ArchivedProducts = std::move(archive->products);
    m_Badges = std::move(archive->badges);
    PRINT_LOG("Loading Products Data: user id " + mtxUserInfo().m_VNUID);
}

void ProductsStore::SaveProductsData()
{
    if (!m_Loaded)
        return;
    PRINT_LOG("Saving Products Data... Start");
    ProductsArchive archive;
    archive.userInfo = mtxUserInfo();
    // Only a null list falls back to the archived products; a list that exists, even an empty one,
    // is what gets written. Each product is stored under its sell id.
    if (std::map<std::string, MTXProduct>* products = mtxProdsList()) {
        for (const auto& [sellId, product] : *products)
            archive.products.Set(sellId, MTXProductToValue(product));
    } else {
        archive.products = m_ArchivedProducts;
    }
    archive.badges = m_Badges;
    const bool saved = SaveProductsArchive(archive);
    PRINT_LOG(saved ? "Saving Products Data... Done" : "Saving Products Data... Failed");
}

} // namespace zorb
