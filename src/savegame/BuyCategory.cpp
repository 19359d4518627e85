// The category masks, the program's name tables and the per-database binding.
#include "savegame/BuyCategory.h"

#include "qf/SystemShutdownItem.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"

#include <mutex>

namespace qf::app {

// A category set is a pair of bit words, low and high, and this code supplies the fixed masks and
// the translation of stored words into such pairs. Two name tables tie the program's bits to
// names, and a single shared layout object is filled from them on first use. A serialization
// context joins that layout to the enums of one database, after which Deserialize can turn that
// database's stored words into the program's bits.
const BuyCategory BuyCategory::None {};
const BuyCategory BuyCategory::OutdoorMask(OutdoorFurniture | OutdoorDecorations | OutdoorGarden | Pool, 0);
const BuyCategory BuyCategory::IndoorFurnitureMask(Bedroom | Dining | Living | Benchtop, 0);
// The first argument is the low word and the second the high one. Pool is a low bit and the other
// three are high bits, so this mask needs both; a bit passed in the wrong place would stand for
// another category.
const BuyCategory BuyCategory::PoolMask(Pool, PoolInterior | PoolPaving | PaverWidth);
const BuyCategory BuyCategory::SurfaceMask(0, Floors | Roof | WallsInterior | WallsExterior | PoolInterior |
                                                  PoolPaving | PaverWidth);
// The surfaces of SurfaceMask without Roof, WallsExterior and PaverWidth.
const BuyCategory BuyCategory::LimitedSurfacesMask(0, Floors | WallsInterior | PoolInterior | PoolPaving);
const BuyCategory BuyCategory::BuildModeConstructionMask(0, Construction | PoolConstruction | FloorConstruction);
const BuyCategory BuyCategory::BuildModeExteriorViewMask(0, Roof | WallsExterior | FloorConstruction);
// BuildModeConstructionMask with Move and Inventory added; a new construction bit has to be
// entered in both.
const BuyCategory BuyCategory::BuildModeDummyMask(0, Construction | PoolConstruction | Move | Inventory |
                                                         FloorConstruction);

namespace {

constexpr serialization::EnumLayout::Name kBuyCategoryLowNames[] = {
    {"Disabled", BuyCategory::Disabled},
    {"Bathroom", BuyCategory::Bathroom},
    {"Bedroom", BuyCategory::Bedroom},
    {"Decorations", BuyCategory::Decorations},
    {"Dining", BuyCategory::Dining},
    {"Electronics", BuyCategory::Electronics},
    {"Kitchen", BuyCategory::Kitchen},
    {"Living", BuyCategory::Living},
    {"Lighting", BuyCategory::Lighting},
    {"OutdoorFurniture", BuyCategory::OutdoorFurniture},
    {"OutdoorDecorations", BuyCategory::OutdoorDecorations},
    {"OutdoorGarden", BuyCategory::OutdoorGarden},
    {"Pool", BuyCategory::Pool},
    {"ChildInfant", BuyCategory::ChildInfant},
    {"ChildToddler", BuyCategory::ChildToddler},
    {"ChildTween", BuyCategory::ChildTween},
    {"Social", BuyCategory::Social},
    {"PetsBuildMode", BuyCategory::PetsBuildMode},
    {"HobbyShop", BuyCategory::HobbyShop},
    {"Door", BuyCategory::Door},
    {"Window", BuyCategory::Window},
    {"Specials", BuyCategory::Specials},
    {"BestSellers", BuyCategory::BestSellers},
    {"Caryard", BuyCategory::Caryard},
    {"DevaZede", BuyCategory::DevaZede},
    {"Pets", BuyCategory::Pets},
    {"Benchtop", BuyCategory::Benchtop},
    {"Stairs", BuyCategory::Stairs},
    {"MysteryBox", BuyCategory::MysteryBox},
};

// These names go into the high layout and are matched with a different database enum than the low
// ones, so an entry has to stand in the table of the word that holds its bit.
constexpr serialization::EnumLayout::Name kBuyCategoryHighNames[] = {
    {"Construction", BuyCategory::Construction},
    {"PoolConstruction", BuyCategory::PoolConstruction},
    {"Floors", BuyCategory::Floors},
    {"Roof", BuyCategory::Roof},
    {"WallsInterior", BuyCategory::WallsInterior},
    {"WallsExterior", BuyCategory::WallsExterior},
    {"PoolInterior", BuyCategory::PoolInterior},
    {"PoolPaving", BuyCategory::PoolPaving},
    {"Move", BuyCategory::Move},
    {"Inventory", BuyCategory::Inventory},
    {"PaverWidth", BuyCategory::PaverWidth},
    {"FloorConstruction", BuyCategory::FloorConstruction},
};

std::mutex s_BuyCategoryLayoutLock;
// Null until the first use. Afterwards it can also point to an item whose layout the shutdown has
// already released, so both the pointer and its content need checking. Guarded by the lock above.
SystemShutdownPointer<BuyCategoryEnumLayout>* s_BuyCategoryLayoutItem = nullptr;

} // namespace

BuyCategoryEnumLayout::BuyCategoryEnumLayout()
{
    m_Low.AddBits(kBuyCategoryLowNames);
    m_High.AddBits(kBuyCategoryHighNames);
}

BuyCategoryEnumLayout* BuyCategoryEnumLayout::GetInstance()
{
    // Loading runs on a worker thread, so the first use may race with another.
    const std::lock_guard<std::mutex> guard(s_BuyCategoryLayoutLock);
    // The layout is handed out only while the item still holds one; after a shutdown the call goes
    // on and builds a new one.
    if (s_BuyCategoryLayoutItem && s_BuyCategoryLayoutItem->Get())
        return s_BuyCategoryLayoutItem->Get();
    // An item emptied by the shutdown is unlinked already.
    delete s_BuyCategoryLayoutItem;
    // The item owns the layout, so callers get a plain pointer that they must not delete and that
    // is good only until the shutdown.
    s_BuyCategoryLayoutItem = new SystemShutdownPointer<BuyCategoryEnumLayout>(new BuyCategoryEnumLayout());
    return s_BuyCategoryLayoutItem->Get();
}

// A null database is accepted: the program's layouts are then paired with empty enums.
BuyCategorySerializationContext::BuyCategorySerializationContext(
    const std::shared_ptr<serialization::Database>& database)
    : m_Low(BuyCategoryEnumLayout::GetInstance()->GetLowLayout(),
            database ? database->GetEnum("BuyCategory") : serialization::Enum()),
      m_High(BuyCategoryEnumLayout::GetInstance()->GetHighLayout(),
             database ? database->GetEnum("BuyCategoryExt") : serialization::Enum())
{
}

BuyCategorySerializationContext::BuyCategorySerializationContext(serialization::Database& database)
    : m_Low(BuyCategoryEnumLayout::GetInstance()->GetLowLayout(), database.GetEnum("BuyCategory")),
      m_High(BuyCategoryEnumLayout::GetInstance()->GetHighLayout(), database.GetEnum("BuyCategoryExt"))
{
}

BuyCategory BuyCategorySerializationContext::Deserialize(int storedLow, int storedHigh) const
{
    // Each word goes through its own binding, since the two enums are independent. The conversion
    // to uint32_t keeps the bit pattern when the top bit makes the number negative: -2147483648
    // becomes 0x80000000.
    return BuyCategory(uint32_t(m_Low.DeserializeBitField(storedLow)),
                       uint32_t(m_High.DeserializeBitField(storedHigh)));
}

} // namespace qf::app
