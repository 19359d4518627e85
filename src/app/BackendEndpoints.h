// Where the game's back-end and its public pages live. These are deployment
// values: each comes from the application's property list and is empty when
// the list does not name it, so a build that names none sends nothing off
// the machine. The stage key, which opens the staging back-end, is one of
// them too, so that it can be changed without a new build.
#pragma once

#include "qf/String.h"

namespace qf::app {

struct BackendEndpoints {
    // Property names in the application's property list.
    static constexpr const char* kProductionProperty = "NimboxProductionURL";
    static constexpr const char* kStagingProperty = "NimboxStagingURL";
    static constexpr const char* kDevelopmentProperty = "NimboxDevelopmentURL";
    static constexpr const char* kPictureHostProperty = "FacebookPictureHostURL";
    static constexpr const char* kPublicPageProperty = "PublicPageURL";
    static constexpr const char* kStageKeyProperty = "NimboxStageKey";
    // Not a deployment value: the stage this build asks for.
    static constexpr const char* kStageProperty = "NimboxStage";
    // The stage the property "NimboxStage" names to reach staging, when the
    // list does not set another.
    static constexpr const char* kDefaultStageKey = "xmenuagjq";

    // The values of the platform's property list; a missing or empty stage
    // key is the default one.
    static BackendEndpoints FromProperties();

    // The HTTP session's service base for a server environment (0
    // development, 1 integration, 2 staging, 3 live): development for 0 and
    // 1; for 2 staging when `stage` is exactly the stage key, else
    // development; production for 3 and every other value.
    const CString& GetHttpBase(int serverEnvironment, const CString& stage) const;
    // The folder "fb/" of the pictures attached to posts: on the production
    // back-end's host in the live environment (above 2), else on the picture
    // host. Empty when that host is not configured.
    CString GetFacebookImageBaseUrl(int serverEnvironment) const;

    CString m_Production;
    CString m_Staging;
    CString m_Development;
    CString m_PictureHost;
    CString m_PublicPage;
    CString m_StageKey = kDefaultStageKey;
    CString m_Stage;
};

} // namespace qf::app
