// The start-up refresh as the manager runs it, telling the test the state it
// ended in once the manager drops it (-1 while it has not).
#pragma once

#include "zorb/core/CRAppStart.h"

#include <memory>

namespace zt {

class ObservedAppStart : public zorb::CRAppStart {
public:
    explicit ObservedAppStart(int* finalState) : m_Final(finalState) { *m_Final = -1; }
    ~ObservedAppStart() override { *m_Final = m_State; }

    // Adds one to the manager under `requestId`; the chain while it lives.
    static ObservedAppStart* Start(int* finalState, int requestId)
    {
        auto chain = std::make_unique<ObservedAppStart>(finalState);
        ObservedAppStart* running = chain.get();
        chain->initOriginalRequestId(requestId, -1, -1);
        zorb::ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
        return running;
    }

private:
    int* m_Final;
};

} // namespace zt
