// Opening the offer wall.
#include "store/ui/BurstlyViewManager.h"

#include "burstly/IBurstlyView.h"
#include "qf/Platform.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/Node.h"
#include "store/BurstlyAdData.h"
#include "store/ui/BurstlyAdNotices.h"
#include "zorb/LogTelemetry.h"

#include <string>

namespace qf::app {

namespace {
// Opens the offer wall through one view, made on demand and reused until Release, and logs where
// it was opened from. ShowOfferWall raises the loading notice, shows the view and drops held
// touches; the dismiss callback drops them again. GetTelemetryContext works out a node's name for
// the log.
constexpr int kOfferwallTelemetryEvent = 40026;
constexpr int kTextKeyType = 15;
} // namespace

void BurstlyViewManager::ShowOfferWall(const String& context)
{
    if (BurstlyAdNotices::Callback showLoading = BurstlyAdNotices::GetShowLoading())
        showLoading(nullptr);
    // The zone is looked up only when the view is made, so a changed zone takes effect after
    // Release.
    if (!m_View) {
        m_View = burstly::IBurstlyView::CreateBurstlyOfferwallView();
        std::string zone;
        if (m_View && BurstlyAdData::GetInstance().GetOfferwallZoneID(zone))
            m_View->SetZoneID(zone);
    }
    // Without a view nothing is logged and no touches are dropped.
    if (!m_View)
        return;
    m_View->SetDismissCallback(&BurstlyViewManager::OnOfferwallClosed, nullptr);
    m_View->Show();
    if (Platform* platform = Platform::GetPlatform())
        platform->ClearViewInput(0);
    zorb::LogTelemetry(kOfferwallTelemetryEvent, kTextKeyType, std::wstring(context.begin(), context.end()), 0,
                       std::wstring());
    m_View->SetPresentFullScreenCallback(BurstlyAdNotices::GetFullScreenShown(), nullptr);
    m_View->SetDismissFullScreenCallback(BurstlyAdNotices::GetFullScreenHidden(), nullptr);
}

void BurstlyViewManager::OnOfferwallClosed(void* /*argument*/)
{
    if (Platform* platform = Platform::GetPlatform())
        platform->ClearViewInput(0);
}

void BurstlyViewManager::Release()
{
    // Ended explicitly, since resetting the pointer would not end a view that GetView's callers
    // still share.
    if (m_View)
        m_View->HideAndDestroy();
    m_View.reset();
}

String GetTelemetryContext(const scene2d_new::Node& node)
{
    if (const auto& entity = node.GetLayoutEntity()) {
        const auto& properties = entity->GetProperties();
        auto found = properties.find(CString("TelemetryContext"));
        // An empty property counts as unset and falls through to the identifier.
        if (found != properties.end() && !found->second.empty())
            return StringFromCString(found->second);
    }
    const char* name = node.GetIdentifier().c_str();
    return StringFromCString(name ? name : "");
}

} // namespace qf::app
