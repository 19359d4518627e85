// The shop factory: shop entries to shop screens and their tabs.
#include "store/ui/UIShopFactory.h"

#include "qf/Platform.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/BuyCategory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/ObjectTypePredicates.h"
#include "store/ui/ShopBrowseLayer.h"

namespace qf::app {

namespace {
// Made and destroyed on the run-loop thread, like every screen.
UIShopFactory* s_ShopFactoryInstance = nullptr;
}

UIShopFactory::UIShopFactory(const CString& path)
    : m_Path(path), m_Database(std::make_shared<serialization::Database>(path))
{
    // The latest factory wins, even while an older one lives. The pointer doesn't own it; the
    // destructor takes it back.
    s_ShopFactoryInstance = this;
}

UIShopFactory::~UIShopFactory()
{
    // Only the current instance clears the pointer. An older factory that goes later leaves the
    // newer one in place.
    if (s_ShopFactoryInstance == this)
        s_ShopFactoryInstance = nullptr;
}

UIShopFactory* UIShopFactory::GetInstance()
{
    return s_ShopFactoryInstance;
}

bool UIShopFactory::IsLoaded() const
{
    return m_Database && m_Database->IsValid();
}

// Null means that the database isn't loaded, that no entry names this building or that the screen
// couldn't be made. An entry without tabs still gives a screen, just an empty one.
std::shared_ptr<ShopBrowseLayer> UIShopFactory::CreateShopLayer(const Symbol& shopId)
{
    if (!IsLoaded())
        return nullptr;
    const Platform* platform = Platform::GetPlatform();
    const bool tablet = platform != nullptr && platform->IsTargetDeviceiPad();

    const serialization::Array shops = m_Database->GetRoot().GetArray("shops");
    serialization::Object shop;
    bool found = false;
    // Stops at the first valid entry for the building, so a later duplicate is ignored. After a
    // failed search `shop` holds the last entry looked at, hence the separate flag.
    for (int index = 0; index < shops.Size() && !found; ++index) {
        shop = shops.GetObject(index);
        found = shop.IsValid() && shop.Get<Symbol>("buildingid") == shopId;
    }
    if (!found)
        return nullptr;

    // A tablet entry without its own layout gets an empty path, not the phone's layout.
    const CString layout = shop.Get<CString>(tablet ? "store_layout_ipad" : "store_layout", CString());
    const std::shared_ptr<ShopBrowseLayer> layer = ShopBrowseLayer::Create(shopId, layout);
    if (!layer)
        return nullptr;

    const BuyCategorySerializationContext categories(*m_Database);
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    // Stays null without an object factory or a known type; a tab without a category then keeps
    // None.
    const ObjectType* building = factory != nullptr ? factory->GetObjectType(shopId) : nullptr;
    const serialization::Array tabs = shop.GetArray("tabs");
    for (int index = 0; index < tabs.Size(); ++index) {
        const serialization::Object tab = tabs.GetObject(index);
        if (!tab.IsValid())
            continue;
        const BuyCategory category =
            categories.Deserialize(tab.Get<int>("buy_category", 0), tab.Get<int>("buy_category_ext", 0));
        // Made anew for each tab, since the list is moved into the tab's predicate below.
        vnstl::vector<Symbol> types;
        const serialization::Array listed = tab.GetArray("object_types");
        for (int entry = 0; entry < listed.Size(); ++entry)
            types.push_back(listed.Get<Symbol>(entry, Symbol()));
        // A tab without a category sells what its building sells, but keeps
        // the empty category's ordering.
        const BuyCategory selling =
            category == BuyCategory::None && building != nullptr ? building->m_SellCategory : category;
        // Two categories go in: the predicate filters by `selling`, while the tab itself gets
        // `category`. For a tab with None in a building that sells X, the filter uses X and the
        // tab still gets None.
        layer->AddTab(tab.Get<Symbol>("tabid"), tab.Get<CString>("tab_layout", CString()),
                      tab.Get<CString>("list_item_layout", CString()), ShopItemPredicate(selling, std::move(types)),
                      category, tab.Get<bool>("scale_thumbs", false), tab.Get<CString>("texture_pack", CString()));
    }
    return layer;
}

} // namespace qf::app
