// What the server-synchronised clock reaches through the application: its
// waiting screen and the content-update run that each request for the time
// starts, and letting both go at the end.
#include "app/Application.h"

#include "app/AppTimeLayer.h"
#include "game/Time.h"
#include "symbols/DataUpdater.h"

namespace qf::app {

ITimeLayer* Application::GetTimeLayer()
{
    return m_AppTimeLayer.get();
}

void Application::BeginContentUpdate(const std::shared_ptr<ruckus::RuckusSession>& client)
{
    if (!m_ContentUpdater)
        m_ContentUpdater = std::make_unique<DataUpdater>();
    m_ContentUpdater->Begin(client);
}

void Application::TryParseContentManifest()
{
    if (m_ContentUpdater)
        m_ContentUpdater->TryParseManifest();
}

bool Application::IsContentUpdateFinished()
{
    // Without a run there is nothing to wait for.
    return !m_ContentUpdater || m_ContentUpdater->IsFinished();
}

void Application::RefreshContentUpdateCheats()
{
    if (m_ContentUpdater)
        m_ContentUpdater->RefreshCheats();
}

void Application::ReleaseTime()
{
    // The clock outlives the application: it must not keep the screen, the
    // updater's session or a request that calls back into either.
    Time::m_Time.Release();
    m_ContentUpdater.reset();
    m_AppTimeLayer.reset();
}

} // namespace qf::app
