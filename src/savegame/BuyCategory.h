// Where something is offered to the player: a 64-bit set of named category
// bits, and the per-database translation of stored category bits by name.
#pragma once

#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/EnumLayout.h"

#include <cstdint>
#include <memory>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class BuyCategory {
public:
    // The program's bits of the low half ("BuyCategory" names).
    enum LowBit : uint32_t {
        Disabled = 0x1,
        Bathroom = 0x2,
        Bedroom = 0x4,
        Decorations = 0x8,
        Dining = 0x10,
        Electronics = 0x20,
        Kitchen = 0x40,
        Living = 0x80,
        Lighting = 0x100,
        OutdoorFurniture = 0x200,
        OutdoorDecorations = 0x400,
        OutdoorGarden = 0x800,
        Pool = 0x1000,
        ChildInfant = 0x2000,
        ChildToddler = 0x4000,
        ChildTween = 0x8000,
        Social = 0x10000,
        PetsBuildMode = 0x20000,
        HobbyShop = 0x40000,
        Door = 0x80000,
        Window = 0x100000,
        Specials = 0x200000,
        BestSellers = 0x400000,
        Caryard = 0x800000,
        DevaZede = 0x1000000,
        Pets = 0x2000000,
        Benchtop = 0x4000000,
        Stairs = 0x8000000,
        MysteryBox = 0x10000000,
    };
    // The program's bits of the high half ("BuyCategoryExt" names).
    enum HighBit : uint32_t {
        Construction = 0x1,
        PoolConstruction = 0x2,
        Floors = 0x4,
        Roof = 0x8,
        WallsInterior = 0x10,
        WallsExterior = 0x20,
        PoolInterior = 0x40,
        PoolPaving = 0x80,
        Move = 0x100,
        Inventory = 0x200,
        PaverWidth = 0x400,
        FloorConstruction = 0x800,
    };

    constexpr BuyCategory() = default;
    constexpr BuyCategory(uint32_t low, uint32_t high) : m_Bits(uint64_t(high) << 32 | low) {}
    constexpr BuyCategory(LowBit bit) : BuyCategory(uint32_t(bit), 0) {}
    constexpr BuyCategory(HighBit bit) : BuyCategory(0, uint32_t(bit)) {}

    constexpr uint32_t GetLow() const { return uint32_t(m_Bits); }
    constexpr uint32_t GetHigh() const { return uint32_t(m_Bits >> 32); }
    constexpr uint64_t GetBits() const { return m_Bits; }

    constexpr BuyCategory operator|(BuyCategory other) const { return FromBits(m_Bits | other.m_Bits); }
    constexpr BuyCategory operator&(BuyCategory other) const { return FromBits(m_Bits & other.m_Bits); }
    constexpr BuyCategory operator~() const { return FromBits(~m_Bits); }
    BuyCategory& operator|=(BuyCategory other)
    {
        m_Bits |= other.m_Bits;
        return *this;
    }
    BuyCategory& operator&=(BuyCategory other)
    {
        m_Bits &= other.m_Bits;
        return *this;
    }
    constexpr bool operator==(const BuyCategory& other) const = default;
    // Build mode keys its tabs by category: the order of the 64-bit value.
    constexpr bool operator<(BuyCategory other) const { return m_Bits < other.m_Bits; }
    // True when any bit is set.
    constexpr explicit operator bool() const { return m_Bits != 0; }

    static const BuyCategory None;
    static const BuyCategory OutdoorMask;
    static const BuyCategory IndoorFurnitureMask;
    static const BuyCategory PoolMask;
    static const BuyCategory SurfaceMask;
    static const BuyCategory LimitedSurfacesMask;
    static const BuyCategory BuildModeConstructionMask;
    static const BuyCategory BuildModeExteriorViewMask;
    static const BuyCategory BuildModeDummyMask;

private:
    static constexpr BuyCategory FromBits(uint64_t bits)
    {
        BuyCategory category;
        category.m_Bits = bits;
        return category;
    }

    uint64_t m_Bits = 0;
};

// The program's two name-to-bit layouts; one per process, made on first use
// and released by the ordered shutdown. Only the contexts read it.
class BuyCategoryEnumLayout {
public:
    // Never null: made again if a shutdown released it.
    static BuyCategoryEnumLayout* GetInstance();

    const serialization::EnumLayout& GetLowLayout() const { return m_Low; }
    const serialization::EnumLayout& GetHighLayout() const { return m_High; }

private:
    BuyCategoryEnumLayout();

    serialization::EnumLayout m_Low;
    serialization::EnumLayout m_High;
};

// The translation of one database's stored categories: its enums
// "BuyCategory" and "BuyCategoryExt" bound to the program's layouts by name.
class BuyCategorySerializationContext {
public:
    explicit BuyCategorySerializationContext(const std::shared_ptr<serialization::Database>& database);
    explicit BuyCategorySerializationContext(serialization::Database& database);

    // Each stored bit becomes the program's bit of its name; a bit beyond
    // the database's names or of a name the program lacks is dropped.
    BuyCategory Deserialize(int storedLow, int storedHigh) const;

private:
    serialization::BoundEnumLayout m_Low;
    serialization::BoundEnumLayout m_High;
};

} // namespace qf::app
