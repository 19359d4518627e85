// The deployment values read from the property list, and the choice among
// them by server environment.
#include "app/BackendEndpoints.h"

#include "qf/Platform.h"

namespace qf::app {

namespace {

CString ReadEndpointProperty(const char* name)
{
    Platform* platform = Platform::GetPlatform();
    return platform ? StringToCString(platform->GetApplicationPropertyString(StringFromCString(name))) : CString();
}

// "scheme://authority/" of an address; empty when it has no "://" or no
// authority.
CString EndpointHostRoot(const CString& url)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == CString::npos || schemeEnd == 0)
        return CString();
    const size_t authority = schemeEnd + 3;
    size_t end = url.find('/', authority);
    if (end == CString::npos)
        end = url.size();
    if (end == authority)
        return CString();
    return url.substr(0, end) + "/";
}

} // namespace

BackendEndpoints BackendEndpoints::FromProperties()
{
    BackendEndpoints endpoints;
    endpoints.m_Production = ReadEndpointProperty(kProductionProperty);
    endpoints.m_Staging = ReadEndpointProperty(kStagingProperty);
    endpoints.m_Development = ReadEndpointProperty(kDevelopmentProperty);
    endpoints.m_PictureHost = ReadEndpointProperty(kPictureHostProperty);
    endpoints.m_PublicPage = ReadEndpointProperty(kPublicPageProperty);
    endpoints.m_Stage = ReadEndpointProperty(kStageProperty);
    CString stageKey = ReadEndpointProperty(kStageKeyProperty);
    if (!stageKey.empty())
        endpoints.m_StageKey = stageKey;
    return endpoints;
}

const CString& BackendEndpoints::GetHttpBase(int serverEnvironment, const CString& stage) const
{
    switch (serverEnvironment) {
    case 0:
    case 1:
        return m_Development;
    case 2:
        // An empty key would let a missing stage open staging.
        return !m_StageKey.empty() && stage == m_StageKey ? m_Staging : m_Development;
    default:
        return m_Production;
    }
}

CString BackendEndpoints::GetFacebookImageBaseUrl(int serverEnvironment) const
{
    CString root = EndpointHostRoot(serverEnvironment > 2 ? m_Production : m_PictureHost);
    return root.empty() ? CString() : root + "fb/";
}

} // namespace qf::app
