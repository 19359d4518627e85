// The static definition of one object type (furniture, doors, plants, pets,
// Zebs, town buildings), read from the objects database and owned by the
// object factory, which rewrites it in place on every reload.
#pragma once

#include "savegame/BuyCategory.h"
#include "definitions/IObjectType.h"
#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "store/Price.h"
#include "symbols/ZebSymbol.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class Action;
class ObjectFactory;

class ObjectType : public IObjectType {
public:
    // The program's object flags; the database stores the same names under
    // values of its own, translated by name on every load.
    enum ObjectFlag : uint32_t {
        Selectable = 0x2,
        BuildSelectable = 0x4,
        MacroMap = 0x20,
        Disabled = 0x40,
        House = 0x80,
        WallFadable = 0x100,
        TurnsOn = 0x200,
        NoStarRating = 0x400,
        Object = 0x800,
        ObjectZeb = 0x1000,
        IsMinigameActor = 0x2000,
        AnimateWhileCulled = 0x4000,
        NoCull = 0x8000,
        BuildPool = 0x10000,
        BuildPoolside = 0x20000,
        BuildBenchtopCreate = 0x40000,
        BuildBenchtop = 0x80000,
        BuildBenchtopOptional = 0x100000,
        BuildWall = 0x200000,
        BuildWallIntersect = 0x400000,
        OccupiedNever = 0x800000,
        OccupiedMulti = 0x1000000,
        GetsBroken = 0x2000000,
        LowPoly = 0x4000000,
        BuildAnywhere = 0x8000000,
        BuildOutside = 0x10000000,
        FloorNoCutThrough = 0x20000000,
        AtmosphereLayer = 0x40000000,
        BuildNoPool = 0x80000000,
    };
    // The program's footprint flags. "None" only stops inheritance and is
    // cleared from every loaded value.
    enum FootprintFlag : uint32_t {
        NoFootprint = 0x2,
        NoFootprintSpecial = 0x4,
        GhostFootprint = 0x8,
        Ghost1Tile = 0x10,
        GhostSpecial = 0x20,
        Static = 0x40,
        FootprintNone = 0x80,
    };
    // The program's reposition flags of GetRepositionFlags.
    enum RepositionFlag : uint32_t {
        OffsetOrigin = 0x2,
        IPInfront = 0x4,
        IPBehind = 0x8,
    };

    // A spot from which a Zeb uses the object, in object-local tiles.
    struct InterestPoint {
        int32_t m_X = 0;
        int32_t m_Y = 0;
        int32_t m_Floor = 0;
        // The holder type that may use the point; empty for any.
        Symbol m_Type;
        int32_t m_Facing = 0;
    };

    // An interest point index (-1 for none) and a holder type (empty for any).
    class InterestPointSpec {
    public:
        InterestPointSpec(int index, const Symbol& type) : m_Index(index), m_Type(type) {}
        int GetIndex() const { return m_Index; }
        bool HasIndex(int index) const { return m_Index == index; }
        // True for an empty type, or when the holder or a type on its parent
        // chain has the type; false for a null holder with a type.
        bool HasType(const ObjectType* holder) const;
        const Symbol& GetType() const { return m_Type; }

    private:
        int m_Index;
        Symbol m_Type;
    };

    // Which holders may use which points: an ordered list of (point, holder type) pairs.
    class InterestPointGroup {
    public:
        bool HasIndexWithType(int index, const ObjectType* holder) const;
        // The indices of the pairs that accept the holder, in list order.
        vnstl::vector<int> GetInterestPointsForType(const ObjectType* holder) const;

        vnstl::vector<InterestPointSpec> m_Specs;
    };

    ObjectType() = default;
    ObjectType(const ObjectType&) = delete;
    ObjectType& operator=(const ObjectType&) = delete;

    const Symbol& GetID() const override { return m_ID; }
    int32_t GetQuality() const override { return m_Quality; }
    float GetXPFactor() const override { return m_XPFactor; }
    bool IsType(const Symbol& type) const override;
    const ObjectType* GetSuperType() const { return m_SuperType; }
    bool IsAbstract() const { return m_Abstract; }
    uint32_t GetFlags() const { return m_Flags; }
    const Symbol& GetUnlockEvent() const override { return m_UnlockEvent; }
    const CString& GetInventoryIconPath() const override { return m_InventoryIconPath; }
    Symbol GetDescription() const override { return m_Description; }
    // The position of the type's entry in "object_types".
    int GetIndex() const { return m_Index; }
    // The database the type was last read from; the factory keeps it alive.
    serialization::Database* GetSourceDatabase() const { return m_SourceDatabase; }
    // The type's own entry in that database's "object_types"; an empty object
    // without a database or with an index outside the list.
    serialization::Object GetSourceEntry() const;

    bool HasAction(const Symbol& actionId) const;

    // The interest point at `index`; an empty point for an index outside the
    // list, which data can name.
    const InterestPoint& GetInterestPoint(int index) const;
    // An index outside the list is held by nobody.
    bool IsTypeAllowedToHoldInterestPoint(const ObjectType* holder, int index) const;
    // The first point whose x, y, floor and facing equal the object's; -1 when none.
    int GetInterestPointIndexOf(const serialization::Object& point) const;

    bool IsHaunted() const { return GetHauntedLevel() > 0; }
    int32_t GetHauntedLevel() const;
    uint32_t GetRepositionFlags() const;
    bool PlaceObjectOnWall() const { return (m_Flags & (BuildWall | BuildWallIntersect)) != 0; }
    bool ObjectRotatesOnWall() const;
    // The "additional_rotations" of the extra object (degrees), in order;
    // empty when the extra object is not usable or has none.
    std::vector<int32_t> GetAdditionalRotations() const;
    bool ObjectAltersWallGeometry() const;
    Symbol GetTextureOverrideID() const;
    CString GetTextureOverride() const;
    // Appends the "animid" of every "idle_anims" element; does not clear `out`.
    void GetIdleAnimationList(vnstl::vector<Symbol>& out) const;
    bool IsQualityDisplayed() const;
    void GetXPandTime(unsigned& xp, unsigned& seconds) const;
    bool ObjectIsUnlocked() const;

    // The extra object is usable: it has a database, an index and is alive there.
    bool IsExtraDataUsable() const;
    // The extra object's value of `key`, or `fallback` when the extra object
    // is not usable or lacks the key.
    template <class T>
    T GetExtraData(const char* key, const T& fallback) const
    {
        if (!IsExtraDataUsable())
            return fallback;
        return m_Extra.Get<T>(key, fallback);
    }

    // Fields read directly by their users; only the factory writes them.
    Symbol m_Description;
    Symbol m_DescriptionLong;
    CString m_ActionIconPath;
    CString m_InventoryIconPath;
    CString m_SpecialIconPath;
    BuyCategory m_BuyCategory;
    BuyCategory m_SellCategory;
    Price m_Price;
    int32_t m_FootprintWidth = 0;
    int32_t m_FootprintHeight = 0;
    std::optional<CString> m_Mesh;
    Symbol m_Locator;
    uint32_t m_Flags = 0;
    uint32_t m_FootprintFlags = 0;
    int32_t m_OccupiedCount = 0;
    Symbol m_UnlockEvent;
    vnstl::vector<InterestPoint> m_InterestPoints;
    vnstl::vector<InterestPointGroup> m_InterestPointGroups;
    vnstl::vector<const Action*> m_Actions;
    CString m_AnimationFile;
    bool m_Abstract = false;
    bool m_RandomInterestPoints = false;
    int32_t m_UnlockedAtLevel = 0;
    int32_t m_Quality = 0;
    float m_XPFactor = 0.0f;
    serialization::Object m_Extra;

private:
    friend class ObjectFactory;

    // The longest chain a walk follows: the factory's type count, so that a
    // chain can never be walked without end.
    std::size_t GetChainBound() const { return m_ChainBound ? *m_ChainBound : kUnownedChainBound; }
    static constexpr std::size_t kUnownedChainBound = 1;

    Symbol m_ID;
    const ObjectType* m_SuperType = nullptr;
    int m_Index = 0;
    serialization::Database* m_SourceDatabase = nullptr;
    const std::size_t* m_ChainBound = nullptr;
};

} // namespace qf::app
