// The back-end sessions, made on first use.
#include "app/BackendSessions.h"

#include "app/RuckusUserAgent.h"
#include "ruckus/RuckusSession.h"
#include "zorb/ServerSettings.h"

#include <utility>

namespace qf::app {

namespace {
void SetSessionUserAgent(ruckus::RuckusSession& session)
{
    // Without a platform there is nothing to tell; the session keeps its own.
    const CString userAgent = BuildRuckusUserAgent();
    if (!userAgent.empty())
        session.SetUserAgent(userAgent.c_str());
}
} // namespace

BackendSessions::BackendSessions() : BackendSessions(BackendEndpoints::FromProperties()) {}

BackendSessions::BackendSessions(BackendEndpoints endpoints) : m_Endpoints(std::move(endpoints)) {}

BackendSessions::~BackendSessions() = default;

const std::shared_ptr<ruckus::RuckusSession>& BackendSessions::GetRuckusSession()
{
    if (!m_RuckusSession) {
        m_RuckusSession = std::make_shared<ruckus::RuckusSession>();
        SetSessionUserAgent(*m_RuckusSession);
    }
    return m_RuckusSession;
}

const std::shared_ptr<ruckus::RuckusSession>& BackendSessions::GetHttpSession()
{
    if (!m_HttpSession) {
        // Settings that name no server: this session downloads no assets.
        m_HttpSession = std::make_shared<ruckus::RuckusSession>(ruckus::RuckusSettings {});
        m_HttpSession->SetNimboxBaseURL(m_Endpoints.m_Production.c_str());
        const CString& base = m_Endpoints.GetHttpBase(zorb::GetServerEnvironment(), m_Endpoints.m_Stage);
        m_HttpSession->SetNimboxBaseURL(base.c_str());
        SetSessionUserAgent(*m_HttpSession);
    }
    return m_HttpSession;
}

void BackendSessions::Shutdown()
{
    for (const std::shared_ptr<ruckus::RuckusSession>& session : {m_RuckusSession, m_HttpSession}) {
        if (session)
            session->Shutdown();
    }
}

} // namespace qf::app
