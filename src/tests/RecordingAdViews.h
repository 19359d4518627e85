// The ad placement data's views for tests: while it lives it records every
// view made, oldest first, from any thread.
#pragma once

#include "store/BurstlyAdData.h"
#include "store/BurstlyView.h"

#include <memory>
#include <mutex>
#include <vector>

namespace qf::app {

class RecordingAdViews final : public BurstlyAdData::Observer {
public:
    RecordingAdViews() { BurstlyAdData::GetInstance().SetObserver(this); }
    ~RecordingAdViews() { BurstlyAdData::GetInstance().SetObserver(nullptr); }
    RecordingAdViews(const RecordingAdViews&) = delete;
    RecordingAdViews& operator=(const RecordingAdViews&) = delete;

    void OnViewCreated(const std::shared_ptr<burstly::BurstlyView>& view) override
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Created.push_back(view);
    }

    // Every view made so far, oldest first.
    std::vector<std::shared_ptr<burstly::BurstlyView>> GetCreatedViews() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Created;
    }

private:
    mutable std::mutex m_Lock;
    std::vector<std::shared_ptr<burstly::BurstlyView>> m_Created;
};

} // namespace qf::app
