// The ad placement data: makes the ad network's views for placement symbols.
// Until the ad network exists the views are stand-ins that show nothing; the
// data counts what it made, so tests can see which views were asked for.
#pragma once

#include "store/IBurstlyView.h"
#include "symbols/ZebSymbol.h"

#include <memory>
#include <mutex>
#include <vector>

namespace qf::burstly {
class BurstlyView;
}

namespace qf::app {

class BurstlyAdData {
public:
    // The process's placement data, made on first use.
    static BurstlyAdData& GetInstance();

    std::shared_ptr<burstly::IBurstlyView> CreateInterstitial(const Symbol& placement);
    std::shared_ptr<burstly::IBurstlyView> CreateBanner(const Symbol& placement);

    // Test reading: every view made so far, oldest first.
    std::vector<std::shared_ptr<burstly::BurstlyView>> GetCreatedViews() const;
    // Test control: forgets the views made so far.
    void ResetForTest();

private:
    std::shared_ptr<burstly::IBurstlyView> Create(bool interstitial, const Symbol& placement);

    mutable std::mutex m_Lock;
    std::vector<std::shared_ptr<burstly::BurstlyView>> m_Created;
};

} // namespace qf::app
