// The coverings a player paints onto a house (wall papers, floors, roofs,
// pool paving and interiors, paver edgings), read once from the shipped
// surface table and looked up by id or listed by type, level and unlock event.
#pragma once

#include "savegame/BuyCategory.h"
#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "store/CurrencyValue.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class Surface {
public:
    enum SurfaceType {
        WallExterior = 0,
        WallInterior = 1,
        Floor = 2,
        Roof = 3,
        PoolPaving = 4,
        PoolInterior = 5,
        PaverWidth = 6,
        Reserved = 7,
    };

    // The type a repaint category stands for: exactly one surface bit of the
    // high half; anything else (several bits, a low-half bit, none) is Reserved.
    static SurfaceType SurfaceTypeFromBuyCategory(BuyCategory category);

    const Symbol& GetUnlockEvent() const { return m_UnlockEvent; }

    // A stored type name the program lacks gives -1.
    int m_Type = -1;
    Symbol m_Id;
    Symbol m_Super;
    Symbol m_Description;
    Symbol m_Group;
    int32_t m_X = 0;
    int32_t m_Y = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    // Position in the file's "surfaces".
    int32_t m_Index = 0;
    CString m_Texture;
    CString m_Thumbnail;
    int32_t m_UnlockLevel = 0;
    Symbol m_UnlockEvent;
    CurrencyValue m_Price;
    bool m_Abstract = false;
    // Empty when the entry has none; readable while the table lives.
    serialization::Object m_Extra;
};

class SurfaceData {
public:
    using SurfaceList = vnstl::vector<const Surface*>;

    // Becomes the instance.
    SurfaceData();
    // Clears the instance.
    ~SurfaceData();
    SurfaceData(const SurfaceData&) = delete;
    SurfaceData& operator=(const SurfaceData&) = delete;

    // The game's table, or null.
    static SurfaceData* GetSurfaceData();

    // Loads the database and adds its surfaces; one that does not load adds
    // nothing.
    void AddDatabase(const CString& path);

    // The surface of that id; an id not loaded gives the first surface of
    // the file, so a saved covering that no longer exists is still drawn
    // with some covering. Null only while the table is empty.
    const Surface* GetSurface(const Symbol& id) const;
    // The surface named by the symbol under `key` of the surface's extra
    // object (its own id when the key is absent), looked up as GetSurface.
    const Surface* GetReferencedSurface(const Surface* surface, const char* key) const;

    // Non-abstract surfaces, in file order: of the type and unlocked (no
    // unlock event, or its trigger active); unlocked at exactly that level;
    // of that unlock event; with any unlock event.
    SurfaceList GetSurfaces(int type) const;
    SurfaceList GetSurfacesUnlockedAtLevel(int level) const;
    void GetSurfacesByUnlockEvent(const Symbol& event, SurfaceList& list) const;
    void GetSurfacesWithUnlockEvent(SurfaceList& list) const;

private:
    template <class Predicate>
    void AppendSurfaces(SurfaceList& list, Predicate predicate) const;

    // Every surface read, kept for the table's life.
    vnstl::vector<std::unique_ptr<Surface>> m_Surfaces;
    // Ids in first-insertion order, and the surface each names now.
    vnstl::vector<Symbol> m_Order;
    vnstl::hash_map<Symbol, const Surface*> m_ById;
    // Kept so that the extra objects stay readable.
    vnstl::vector<std::shared_ptr<serialization::Database>> m_Databases;

    static SurfaceData* s_Instance;
};

} // namespace qf::app
