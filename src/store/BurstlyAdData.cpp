// The ad placement data's stand-in views, recorded as they are made.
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
    m_Created.push_back(view);
    return view;
}

std::vector<std::shared_ptr<burstly::BurstlyView>> BurstlyAdData::GetCreatedViews() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Created;
}

void BurstlyAdData::ResetForTest()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Created.clear();
}

} // namespace qf::app
