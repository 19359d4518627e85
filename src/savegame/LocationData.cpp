// Reading the location table.
#include "savegame/LocationData.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

namespace qf::app {

// Loads the location table once into a map by id and answers lookups from that map. The
// constructor opens the database, turns each element of "locations" into a plain record through
// ParseLocation and stores it; later lookups no longer read the database. GetLocation hands out
// copies and adds an empty record for an id it does not know, so the map can grow while it is
// being used. The shared instance pointer starts null and has to be set before anything goes
// through it.
LocationData* LocationData::m_Instance = nullptr;

LocationData::LocationData(const CString& path) : m_Database(std::make_unique<serialization::Database>(path))
{
    // With an unreadable table the map stays empty, and every lookup then gives an empty record
    // instead of failing.
    if (!m_Database->IsValid())
        return;
    const serialization::Array locations = m_Database->GetRoot().GetArray("locations");
    const int count = locations.Size();
    for (int index = 0; index < count; ++index) {
        Location location = ParseLocation(locations.GetObject(index));
        // The key is copied out first, so it does not depend on a record that is being moved from.
        const Symbol id = location.m_Id;
        // Assignment lets a later element with the same id replace the earlier one: of two entries
        // for one id, the last in the table is kept.
        m_Locations[id] = std::move(location);
    }
}

// Deleting the database through its unique_ptr needs the complete type, which this file includes.
LocationData::~LocationData() = default;

// Returns a copy, so a caller's changes do not reach the table, and each call also copies the fog
// stages and loading strings. An unknown id gives a record whose own id is empty, not the one
// asked for.
LocationData::Location LocationData::GetLocation(const Symbol& id)
{
    const auto found = m_Locations.find(id);
    if (found != m_Locations.end())
        return found->second;
    // Remembered empty, as callers of an unknown id get the same each time.
    return m_Locations.emplace(id, Location()).first->second;
}

// Builds one record from its element without touching the map, so storing it is left to the
// constructor.
LocationData::Location LocationData::ParseLocation(const serialization::Object& element)
{
    Location location;
    location.m_Id = element.Get<Symbol>("locationid");
    location.m_LoadBG = element.Get<Symbol>("loadBG");
    location.m_LoadFade = element.Get<Symbol>("loadFade");
    location.m_LoadMusic = element.Get<Symbol>("loadMusic");
    location.m_CityString = element.Get<Symbol>("cityString");
    location.m_CountryString = element.Get<Symbol>("countryString");
    location.m_DescString = element.Get<Symbol>("descString");
    location.m_AirportAnim = element.Get<Symbol>("airportAnim");
    location.m_StingSound = element.Get<Symbol>("stingSound");
    location.m_SouvenirsStalls = element.Get<Symbol>("souvenirsStalls");
    location.m_TaxiModels = element.Get<Symbol>("taxiModels");
    location.m_TownmapSceneId = element.Get<CString>("townmapSceneId");
    location.m_TownmapSceneLocators = element.Get<CString>("townmapSceneLocators");
    location.m_TownmapTextureId = element.Get<CString>("townmapTextureId");
    location.m_TownmapTextureId2 = element.Get<CString>("townmapTextureId2");
    location.m_TownmapScrollingTextureId = element.Get<CString>("townmapScrollingTextureId");
    location.m_TownmapCloudScrollingTextureId = element.Get<CString>("townmapCloudScrollingTextureId");
    location.m_TownmapAnimation = element.Get<CString>("townmapAnimation");
    location.m_StreetsideScene = element.Get<CString>("streetsideScene");
    location.m_StreetsideTextureId1 = element.Get<CString>("streetsideTextureId1");
    location.m_StreetsideTextureId2 = element.Get<CString>("streetsideTextureId2");
    location.m_Hotels = element.Get<CString>("hotels");
    location.m_Markets = element.Get<CString>("markets");
    // The numeric fields fall back to 0 when absent, so a record cannot tell a missing value from
    // a stored 0.
    location.m_TownmapScrollingTexturesTime = element.Get<int32_t>("townmapScrollingTexturesTime", 0);
    location.m_TownmapCloudScrollingTexturesTime = element.Get<int32_t>("townmapCloudScrollingTexturesTime", 0);
    location.m_CamSoftLimit = element.Get<int32_t>("camSoftLimit", 0);
    location.m_CamHardLimit = element.Get<int32_t>("camHardLimit", 0);
    location.m_FogDistStart = element.Get<int32_t>("fogDistStart", 0);
    location.m_FogDistEnd = element.Get<int32_t>("fogDistEnd", 0);
    // Stages keep the order of the data; they are not sorted by time here.
    const serialization::Array stages = element.GetArray("fogStages");
    const int stageCount = stages.Size();
    for (int index = 0; index < stageCount; ++index) {
        const serialization::Object stage = stages.GetObject(index);
        location.m_FogStages.push_back(Location::FogStage{stage.Get<int32_t>("time", 0),
                                                          stage.Get<int32_t>("colour", 0),
                                                          stage.Get<int32_t>("tint", 0)});
    }
    // These elements are bare symbols, unlike the fog stages, which are objects with named fields.
    const serialization::Array strings = element.GetArray("loadingStrings");
    const int stringCount = strings.Size();
    for (int index = 0; index < stringCount; ++index)
        location.m_LoadingStrings.push_back(strings.Get<Symbol>(index));
    return location;
}

} // namespace qf::app
