// The ad placement data: makes the ad network's views for placement symbols.
// Until the ad network exists the views are stand-ins that show nothing; an
// installed observer (a test's) is told of every view made.
#pragma once

#include "store/IBurstlyView.h"
#include "symbols/ZebSymbol.h"

#include <memory>
#include <mutex>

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

    // Told of every view made, on the thread that made it.
    class Observer {
    public:
        virtual void OnViewCreated(const std::shared_ptr<burstly::BurstlyView>& view) = 0;

    protected:
        ~Observer() = default;
    };
    // Installs the observer; null removes it. The caller keeps it alive
    // while installed.
    void SetObserver(Observer* observer);

private:
    std::shared_ptr<burstly::IBurstlyView> Create(bool interstitial, const Symbol& placement);

    std::mutex m_Lock;
    Observer* m_Observer = nullptr;
};

} // namespace qf::app
