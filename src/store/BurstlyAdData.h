// The ad placement data: which zone of the ad network each placement of the
// game uses, read from the replaceable data set "burstly_ads". A placement
// (an ad) lists candidate zones, each limited to one server environment and
// a range of player levels; the first that fits the player's level is used
// when a view is made.
#pragma once

#include "qf/String.h"
#include "symbols/Updatable.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf::burstly {
class IBurstlyView;
}

namespace qf::app {

class BurstlyAdData final : public Updatable {
public:
    enum AdType { Banner = 0, Interstitial = 1, VNSquared = 2, Offerwall = 3 };

    struct AdZone {
        Symbol m_ZoneID;
        Symbol m_Environment;
        int32_t m_LevelMin = -1;
        int32_t m_LevelMax = -1;
    };
    struct AdData {
        Symbol m_AdID;
        AdType m_Type = Banner;
        Symbol m_ZoneID;
        // In stored order, only those accepted at load.
        std::vector<AdZone> m_Zones;
    };

    // The process's placement data, made and loaded on first use.
    static BurstlyAdData& GetInstance();

    explicit BurstlyAdData(const CString& name);
    ~BurstlyAdData();
    BurstlyAdData(const BurstlyAdData&) = delete;
    BurstlyAdData& operator=(const BurstlyAdData&) = delete;

    // Adds the ads of the file whose ids are new; an unreadable file adds
    // nothing.
    void Load(const CString& path);
    void ApplyDatabaseUpdate(const CString& path) override;

    // The zone of the ad for the player's level now; false when none fits
    // or a limited zone comes first while no save game is loaded.
    bool GetAdZone(const AdData& ad, AdZone& zone) const;
    void SetupAd(burstly::IBurstlyView& view, const AdData& ad) const;
    std::shared_ptr<burstly::IBurstlyView> CreateBanner(const Symbol& adID);
    std::shared_ptr<burstly::IBurstlyView> CreateInterstitial(const Symbol& adID);
    // The zone text is assigned only when true.
    bool GetOfferwallZoneID(std::string& zone) const;
    bool GetVNSquaredZoneID(std::string& zone) const;

    // The ad of that id, or null.
    const AdData* Find(const Symbol& adID) const;

    // Where the player's level comes from: true with the level while a save
    // game is loaded. The application installs it (the save game lives
    // above the store); without one no save game is loaded.
    using LevelReader = std::function<bool(int& level)>;
    static void SetLevelReader(LevelReader reader);

private:
    bool GetTypedZone(const char* adID, AdType type, std::string& zone) const;

    CString m_Name;
    std::unordered_map<Symbol, AdData> m_Ads;
};

} // namespace qf::app
