// The ad placement data's stand-in views.
#include "store/BurstlyAdData.h"

#include "store/BurstlyView.h"

namespace qf::app {

BurstlyAdData& BurstlyAdData::GetInstance()
{
    static BurstlyAdData instance;
    return instance;
}

std::shared_ptr<burstly::IBurstlyView> BurstlyAdData::CreateInterstitial(const Symbol& placement)
{
    return Create(true, placement);
}

std::shared_ptr<burstly::IBurstlyView> BurstlyAdData::CreateBanner(const Symbol& placement)
{
    return Create(false, placement);
}

std::shared_ptr<burstly::IBurstlyView> BurstlyAdData::Create(bool interstitial, const Symbol& placement)
{
    auto view = std::make_shared<burstly::BurstlyView>(
        interstitial ? burstly::BurstlyView::Kind::Interstitial : burstly::BurstlyView::Kind::Banner, placement);
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Observer)
        m_Observer->OnViewCreated(view);
    return view;
}

void BurstlyAdData::SetObserver(Observer* observer)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Observer = observer;
}

} // namespace qf::app
