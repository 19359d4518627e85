// Reading the surface table and answering lookups and lists in file order.
#include "savegame/SurfaceData.h"

#include "data/Triggers.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EnumLayout.h"

namespace qf::app {

// Names the table constructed last; it does not own it.
SurfaceData* SurfaceData::s_Instance = nullptr;

namespace {

serialization::EnumLayout MakeSurfaceTypeLayout()
{
    serialization::EnumLayout layout;
    // Binding goes by these names, so they must match the table's "SurfaceType" names, while the
    // numbers in the file may differ from the program's.
    layout.Add("WallExterior", Surface::WallExterior);
    layout.Add("WallInterior", Surface::WallInterior);
    layout.Add("Floor", Surface::Floor);
    layout.Add("Roof", Surface::Roof);
    layout.Add("PoolPaving", Surface::PoolPaving);
    layout.Add("PoolInterior", Surface::PoolInterior);
    layout.Add("PaverWidth", Surface::PaverWidth);
    layout.Add("Reserved", Surface::Reserved);
    return layout;
}

// Asking must not consume a one-shot trigger: a list answers the same each
// time it is built.
bool IsSurfaceUnlocked(const Surface& surface)
{
    // A symbol that converts to 0 is the empty one: no event guards the surface.
    if (int(surface.GetUnlockEvent()) == 0)
        return true;
    Symbol value;
    return Triggers::Get().IsActive(surface.GetUnlockEvent(), value);
}

} // namespace

Surface::SurfaceType Surface::SurfaceTypeFromBuyCategory(BuyCategory category)
{
    struct Entry {
        BuyCategory::HighBit m_Bit;
        SurfaceType m_Type;
    };
    static constexpr Entry kEntries[] = {
        {BuyCategory::WallsExterior, WallExterior}, {BuyCategory::WallsInterior, WallInterior},
        {BuyCategory::Floors, Floor},               {BuyCategory::Roof, Roof},
        {BuyCategory::PoolPaving, PoolPaving},      {BuyCategory::PoolInterior, PoolInterior},
        {BuyCategory::PaverWidth, PaverWidth},
    };
    for (const Entry& entry : kEntries) {
        // Compared as a whole, not bit by bit: Floors and Roof together equal no entry and end as
        // Reserved, where a bit test would answer Floor.
        if (category == BuyCategory(entry.m_Bit))
            return entry.m_Type;
    }
    return Reserved;
}

SurfaceData::SurfaceData()
{
    s_Instance = this;
}

SurfaceData::~SurfaceData()
{
    // A table constructed later may have taken the place; destroying the older one must not clear
    // it.
    if (s_Instance == this)
        s_Instance = nullptr;
}

SurfaceData* SurfaceData::GetSurfaceData()
{
    return s_Instance;
}

void SurfaceData::AddDatabase(const CString& path)
{
    auto database = std::make_shared<serialization::Database>(path);
    if (!database->IsValid())
        return;
    m_Databases.push_back(database);
    const serialization::BoundEnumLayout types(MakeSurfaceTypeLayout(), database->GetEnum("SurfaceType"));
    const serialization::Array surfaces = database->GetRoot().GetArray("surfaces");
    const int count = surfaces.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object entry = surfaces.GetObject(index);
        auto surface = std::make_unique<Surface>();
        surface->m_Id = entry.Get<Symbol>("surfaceid");
        // An absent "type" counts as the file's number 0 and is translated like a stored one.
        surface->m_Type = types.Deserialize(entry.Get<int32_t>("type", 0));
        surface->m_Super = entry.Get<Symbol>("super");
        surface->m_Description = entry.Get<Symbol>("description");
        surface->m_Group = entry.Get<Symbol>("group");
        surface->m_X = entry.Get<int32_t>("x", 0);
        surface->m_Y = entry.Get<int32_t>("y", 0);
        surface->m_Width = entry.Get<int32_t>("width", 0);
        surface->m_Height = entry.Get<int32_t>("height", 0);
        // Counted within this database, so surfaces from two databases can share an index.
        surface->m_Index = index;
        surface->m_Texture = entry.Get<CString>("texture");
        surface->m_Thumbnail = entry.Get<CString>("thumbnail");
        surface->m_UnlockLevel = entry.Get<int32_t>("unlock_level", 0);
        surface->m_UnlockEvent = entry.Get<Symbol>("unlock_event");
        // The table gives prices in two currencies; the third amount stays 0.
        surface->m_Price = CurrencyValue{entry.Get<int32_t>("price_zebcoins", 0),
                                         entry.Get<int32_t>("price_lifepoints", 0), 0};
        surface->m_Abstract = entry.Get<bool>("abstract", false);
        // A super surface must come earlier; a later one is not loaded yet
        // and the lookup falls back like any other missing id.
        if (int(surface->m_Description) == 0 && int(surface->m_Super) != 0) {
            // Only the description is inherited. It passes down a chain in file order: if B names
            // A and C names B, B has already taken A's text when C asks for it. The null check
            // covers the very first entry, when the table is still empty.
            if (const Surface* super = GetSurface(surface->m_Super))
                surface->m_Description = super->m_Description;
        }
        surface->m_Extra = entry.GetObject("extra");

        // A repeated id keeps its first place in the order but names the newest entry: a, b, a
        // gives the order a, b, with a meaning the third entry. The replaced surface stays in
        // m_Surfaces, so pointers to it remain valid.
        const auto found = m_ById.find(surface->m_Id);
        if (found == m_ById.end()) {
            m_Order.push_back(surface->m_Id);
            m_ById.emplace(surface->m_Id, surface.get());
        } else {
            found->second = surface.get();
        }
        // Moved last, since the map needs the raw pointer first. The surface itself does not move
        // when the vector grows, so that pointer stays good.
        m_Surfaces.push_back(std::move(surface));
    }
}

const Surface* SurfaceData::GetSurface(const Symbol& id) const
{
    const auto found = m_ById.find(id);
    if (found != m_ById.end())
        return found->second;
    // Each id in m_Order was put into the map with it, so at() finds it.
    return m_Order.empty() ? nullptr : m_ById.at(m_Order.front());
}

const Surface* SurfaceData::GetReferencedSurface(const Surface* surface, const char* key) const
{
    // Looking up the empty id gives the first surface, unless an entry was stored with an empty
    // id.
    if (!surface)
        return GetSurface(Symbol());
    Symbol referenced = surface->m_Id;
    // A key that names an id not loaded leads to the table's first surface, not back to the
    // surface that was passed in.
    if (surface->m_Extra.IsValid() && surface->m_Extra.HasField(key))
        referenced = surface->m_Extra.Get<Symbol>(key);
    return GetSurface(referenced);
}

// Walks m_Order rather than m_Surfaces, so a replaced entry is not listed and a repeated id
// appears once. It adds to the list without clearing it, so the two methods that take a list keep
// what the caller already had in it.
template <class Predicate>
void SurfaceData::AppendSurfaces(SurfaceList& list, Predicate predicate) const
{
    for (const Symbol& id : m_Order) {
        const Surface* surface = m_ById.at(id);
        if (!surface->m_Abstract && predicate(*surface))
            list.push_back(surface);
    }
}

SurfaceData::SurfaceList SurfaceData::GetSurfaces(int type) const
{
    SurfaceList list;
    AppendSurfaces(list, [type](const Surface& surface) {
        // The trigger is asked only for surfaces of the wanted type. Type -1 lists those whose
        // stored type name the program lacks.
        return surface.m_Type == type && IsSurfaceUnlocked(surface);
    });
    return list;
}

SurfaceData::SurfaceList SurfaceData::GetSurfacesUnlockedAtLevel(int level) const
{
    SurfaceList list;
    // The unlock event is not looked at here, and level 0 lists the entries without an
    // "unlock_level".
    AppendSurfaces(list, [level](const Surface& surface) { return surface.m_UnlockLevel == level; });
    return list;
}

void SurfaceData::GetSurfacesByUnlockEvent(const Symbol& event, SurfaceList& list) const
{
    // An empty event matches the surfaces that have no unlock event.
    AppendSurfaces(list, [&event](const Surface& surface) { return surface.m_UnlockEvent == event; });
}

void SurfaceData::GetSurfacesWithUnlockEvent(SurfaceList& list) const
{
    // Whether the event's trigger is active plays no part, so surfaces still locked are listed
    // too.
    AppendSurfaces(list, [](const Surface& surface) { return int(surface.m_UnlockEvent) != 0; });
}

} // namespace qf::app
