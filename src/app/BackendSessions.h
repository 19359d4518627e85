// The application's two sessions of the game back-end, each made on first
// use: the default one, whose base the platform SDK names (the clock asks it
// for the time), and the HTTP one of the cloud save and friends services,
// whose service base follows the server environment. Both send the game's
// user agent.
#pragma once

#include "app/BackendEndpoints.h"

#include <memory>

namespace qf::ruckus {
class RuckusSession;
}

namespace qf::app {

class BackendSessions {
public:
    // The deployment values come from the property list when not given.
    BackendSessions();
    explicit BackendSessions(BackendEndpoints endpoints);
    ~BackendSessions();
    BackendSessions(const BackendSessions&) = delete;
    BackendSessions& operator=(const BackendSessions&) = delete;

    const std::shared_ptr<ruckus::RuckusSession>& GetRuckusSession();
    // Made with no server for assets; its service base is the production
    // back-end, then the one of the platform SDK's server environment.
    const std::shared_ptr<ruckus::RuckusSession>& GetHttpSession();

    const BackendEndpoints& GetEndpoints() const { return m_Endpoints; }

    // Ends the transfer threads of the sessions made so far, which would
    // otherwise still run when the process ends; their pending requests
    // settle as failed.
    void Shutdown();

private:
    const BackendEndpoints m_Endpoints;
    std::shared_ptr<ruckus::RuckusSession> m_RuckusSession;
    std::shared_ptr<ruckus::RuckusSession> m_HttpSession;
};

} // namespace qf::app
