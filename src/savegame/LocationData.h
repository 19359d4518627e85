// The towns the game can be set in: loading-screen media, names, town-map and
// street-view scenes, camera limits and the day's fog stages, read once from
// the shipped location table and handed out as copies.
#pragma once

#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::serialization {
class Database;
class Object;
} // namespace qf::serialization

namespace qf::app {

class LocationData {
public:
    struct Location {
        // The light of the day from a game minute (0 to 1439) on; the world
        // blends each channel towards the next stage, wrapping at midnight.
        struct FogStage {
            int32_t m_Time = 0;
            int32_t m_Colour = 0;
            int32_t m_Tint = 0;

            bool operator==(const FogStage& other) const = default;
        };

        Symbol m_Id;
        Symbol m_LoadBG;
        Symbol m_LoadFade;
        Symbol m_LoadMusic;
        Symbol m_CityString;
        Symbol m_CountryString;
        Symbol m_DescString;
        Symbol m_AirportAnim;
        Symbol m_StingSound;
        Symbol m_SouvenirsStalls;
        Symbol m_TaxiModels;
        CString m_TownmapSceneId;
        CString m_TownmapSceneLocators;
        CString m_TownmapTextureId;
        CString m_TownmapTextureId2;
        CString m_TownmapScrollingTextureId;
        CString m_TownmapCloudScrollingTextureId;
        CString m_TownmapAnimation;
        CString m_StreetsideScene;
        CString m_StreetsideTextureId1;
        CString m_StreetsideTextureId2;
        CString m_Hotels;
        CString m_Markets;
        int32_t m_TownmapScrollingTexturesTime = 0;
        int32_t m_TownmapCloudScrollingTexturesTime = 0;
        int32_t m_CamSoftLimit = 0;
        int32_t m_CamHardLimit = 0;
        int32_t m_FogDistStart = 0;
        int32_t m_FogDistEnd = 0;
        vnstl::vector<FogStage> m_FogStages;
        vnstl::vector<Symbol> m_LoadingStrings;
    };

    // Opens the database and reads every location; a later element of an
    // id replaces an earlier one.
    explicit LocationData(const CString& path);
    ~LocationData();
    LocationData(const LocationData&) = delete;
    LocationData& operator=(const LocationData&) = delete;

    // A copy of the location; an id no element defined gives an empty
    // location, which is remembered under that id.
    Location GetLocation(const Symbol& id);

    // One element of "locations", every key optional.
    static Location ParseLocation(const serialization::Object& element);

    // The game's table; null until start-up creates it.
    static LocationData* m_Instance;

private:
    std::unique_ptr<serialization::Database> m_Database;
    vnstl::hash_map<Symbol, Location> m_Locations;
};

} // namespace qf::app
