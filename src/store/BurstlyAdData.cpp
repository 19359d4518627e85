// Reading the ad placements and choosing their zones.
#include "store/BurstlyAdData.h"

#include "burstly/IBurstlyView.h"
#include "qf/Platform.h"
#include "qf/SystemShutdownItem.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "symbols/DataUpdater.h"

#include <cstring>
#include <mutex>

namespace qf::app {

namespace {
// Types are matched by these names, not by the number stored in the file, whose enum may list them
// in another order. A new type needs an entry here and room in the range check in Load.
constexpr serialization::EnumLayout::Name kAdTypeNames[] = {
    { "Banner", uint32_t(BurstlyAdData::Banner) },
    { "Interstitial", uint32_t(BurstlyAdData::Interstitial) },
    { "VNSquared", uint32_t(BurstlyAdData::VNSquared) },
    { "Offerwall", uint32_t(BurstlyAdData::Offerwall) },
};

std::mutex s_LevelLock;
BurstlyAdData::LevelReader s_LevelReader;

// Copies the reader under the lock and calls it after the lock is released, so a reader that takes
// long, or that itself calls SetLevelReader, does not run with the mutex held. With no reader
// installed the answer is false and `level` is untouched.
bool ReadPlayerLevel(int& level)
{
    BurstlyAdData::LevelReader reader;
    {
        std::lock_guard<std::mutex> guard(s_LevelLock);
        reader = s_LevelReader;
    }
    return reader && reader(level);
}

bool IsStruct(const serialization::Object& object, const char* name)
{
    const serialization::Struct definition = object.GetStruct();
    return definition.IsValid() && definition.GetName() && std::strcmp(definition.GetName(), name) == 0;
}
} // namespace

BurstlyAdData& BurstlyAdData::GetInstance()
{
    static std::once_flag s_Once;
    static SystemShutdownPointer<BurstlyAdData>* s_Item = nullptr;
    // The holder is created once even when several threads arrive together, and is not deleted
    // here, so Get can still be asked after the shutdown has emptied it.
    std::call_once(s_Once,
                   [] { s_Item = new SystemShutdownPointer<BurstlyAdData>(new BurstlyAdData(CString("burstly_ads"))); });
    // After the ordered shutdown a late caller finds an empty set that
    // lives on; it makes only unconfigured views.
    if (BurstlyAdData* data = s_Item->Get())
        return *data;
    static BurstlyAdData* s_Late = new BurstlyAdData(CString());
    return *s_Late;
}

BurstlyAdData::BurstlyAdData(const CString& name)
    : m_Name(name)
{
    if (m_Name.empty())
        return;
    // Loading comes before registering. The first ad of an id stays, so the latest file must fill
    // the map before updates can arrive; afterwards they add the ids it lacks.
    Load(DataUpdater::GetLatestFileFor(m_Name));
    DataUpdater::RegisterUpdatable(m_Name, this);
}

BurstlyAdData::~BurstlyAdData()
{
    if (!m_Name.empty())
        DataUpdater::DeregisterUpdatable(m_Name);
}

void BurstlyAdData::SetLevelReader(LevelReader reader)
{
    std::lock_guard<std::mutex> guard(s_LevelLock);
    s_LevelReader = std::move(reader);
}

void BurstlyAdData::ApplyDatabaseUpdate(const CString& path)
{
    Load(path);
}

void BurstlyAdData::Load(const CString& path)
{
    if (path.empty())
        return;
    serialization::Database database { path };
    if (!database.IsValid())
        return;
    serialization::EnumLayout typeLayout;
    typeLayout.AddValues(kAdTypeNames);
    const serialization::BoundEnumLayout types(typeLayout, database.GetEnum("AdType"));
    // The std::string copies the text at once, because c_str() points into a temporary that dies
    // at the end of this statement.
    const std::string environment =
        StringToCString(Platform::GetPlatform() ? Platform::GetPlatform()->GetApplicationPropertyString(
                                                      StringFromCString("ServerEnvironment"))
                                                : String())
            .c_str();
    const serialization::Array ads = database.GetRoot().GetArray("ads");
    const int count = ads.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object element = ads.GetObject(index);
        if (!IsStruct(element, "Ad"))
            continue;
        AdData ad;
        ad.m_AdID = element.Get<Symbol>("adid", Symbol());
        // A type whose name this game does not know is no placement of it.
        const int type = element.HasField("type") ? types.Deserialize(element.Get<int32_t>("type", -1)) : -1;
        if (ad.m_AdID.IsEmpty() || type < Banner || type > Offerwall)
            continue;
        ad.m_Type = AdType(type);
        ad.m_ZoneID = element.Get<Symbol>("zoneid", Symbol());
        const serialization::Array zones = element.GetArray("zones");
        const int zoneCount = zones.Size();
        for (int z = 0; z < zoneCount; ++z) {
            const serialization::Object stored = zones.GetObject(z);
            AdZone zone;
            zone.m_ZoneID = stored.Get<Symbol>("zoneid", Symbol());
            zone.m_Environment = stored.Get<Symbol>("environment", Symbol());
            zone.m_LevelMin = stored.Get<int32_t>("levelmin", -1);
            zone.m_LevelMax = stored.Get<int32_t>("levelmax", -1);
            if (zone.m_ZoneID.IsEmpty())
                continue;
            const char* zoneEnvironment = zone.m_Environment.c_str();
            // The comparison is exact, case included. With the server environment "live", zones
            // marked "live" and "any" stay, while "stage" and "ANY" are dropped.
            if (!zoneEnvironment || (environment != zoneEnvironment && std::strcmp(zoneEnvironment, "any") != 0))
                continue;
            if (ad.m_ZoneID.IsEmpty())
                ad.m_ZoneID = zone.m_ZoneID;
            ad.m_Zones.push_back(zone);
        }
        // The first ad of an id stays, in this file and across updates.
        m_Ads.emplace(ad.m_AdID, std::move(ad));
    }
}

// The pointer stays good across later loads: an unordered_map keeps its elements in place when it
// grows, and no code here removes an ad.
const BurstlyAdData::AdData* BurstlyAdData::Find(const Symbol& adID) const
{
    auto found = m_Ads.find(adID);
    return found == m_Ads.end() ? nullptr : &found->second;
}

// Takes the first zone in stored order that fits, limits included, and reads the level at most
// once, when a limited zone is reached. With zones 1..10 and then an open one, level 5 gets the
// first and level 11 the second. With no save game the search ends at the limited zone, though the
// open one behind it would fit.
bool BurstlyAdData::GetAdZone(const AdData& ad, AdZone& out) const
{
    bool levelRead = false;
    int level = 0;
    for (const AdZone& zone : ad.m_Zones) {
        if (zone.m_LevelMin == -1 && zone.m_LevelMax == -1) {
            out = zone;
            return true;
        }
        if (!levelRead) {
            if (!ReadPlayerLevel(level))
                return false;
            levelRead = true;
        }
        if (level < zone.m_LevelMin)
            continue;
        if (zone.m_LevelMax == -1 || level <= zone.m_LevelMax) {
            out = zone;
            return true;
        }
    }
    return false;
}

// When no zone fits, the view still gets its context and keeps whatever zone it was made with.
void BurstlyAdData::SetupAd(burstly::IBurstlyView& view, const AdData& ad) const
{
    AdZone zone;
    if (GetAdZone(ad, zone))
        view.SetZoneID(zone.m_ZoneID.c_str());
    view.SetContext(ad.m_AdID.c_str());
}

std::shared_ptr<burstly::IBurstlyView> BurstlyAdData::CreateBanner(const Symbol& adID)
{
    const AdData* ad = Find(adID);
    if (!ad || ad->m_Type != Banner)
        return burstly::IBurstlyView::CreateBurstlyBannerView();
    // Null means the placement has neither a default nor an accepted zone. An ad whose zones
    // merely do not fit the level still gets a view.
    if (ad->m_ZoneID.IsEmpty() && ad->m_Zones.empty())
        return nullptr;
    std::shared_ptr<burstly::IBurstlyView> view = burstly::IBurstlyView::CreateBurstlyBannerView();
    SetupAd(*view, *ad);
    return view;
}

std::shared_ptr<burstly::IBurstlyView> BurstlyAdData::CreateInterstitial(const Symbol& adID)
{
    const AdData* ad = Find(adID);
    std::shared_ptr<burstly::IBurstlyView> view = burstly::IBurstlyView::CreateBurstlyInterstitialView();
    if (ad && ad->m_Type == Interstitial)
        SetupAd(*view, *ad);
    return view;
}

// An id alone is not enough: an ad called "Offerwall" but stored as a Banner gives false and
// leaves zoneText as it was.
bool BurstlyAdData::GetTypedZone(const char* adID, AdType type, std::string& zoneText) const
{
    const AdData* ad = Find(Symbol(adID));
    AdZone zone;
    if (!ad || ad->m_Type != type || !GetAdZone(*ad, zone))
        return false;
    zoneText = zone.m_ZoneID.c_str();
    return true;
}

bool BurstlyAdData::GetOfferwallZoneID(std::string& zone) const
{
    return GetTypedZone("Offerwall", Offerwall, zone);
}

bool BurstlyAdData::GetVNSquaredZoneID(std::string& zone) const
{
    return GetTypedZone("VNSquared", VNSquared, zone);
}

} // namespace qf::app
