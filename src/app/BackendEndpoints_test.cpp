// Tests of the back-end's deployment values: the choice by server
// environment and stage, the picture folder, and the property list.
#include "app/BackendEndpoints.h"

#include "TestProcess.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

namespace {

using qf::CString;
using qf::app::BackendEndpoints;

// Fills only the four addresses and leaves m_StageKey at its built-in default, which the first
// rows of the stage test rely on; m_PublicPage and m_Stage stay empty. Each address has a
// different host, so a wrong choice shows up as a different string.
BackendEndpoints EndpointsForTest()
{
    BackendEndpoints endpoints;
    endpoints.m_Production = "https://live.test/rux/";
    endpoints.m_Staging = "https://stage.test/rux/";
    endpoints.m_Development = "https://dev.test/rux/";
    // This value has a port and a path with no closing slash: the picture folder must keep the
    // port and drop the path.
    endpoints.m_PictureHost = "http://127.0.0.1:8080/pictures";
    return endpoints;
}

TEST(BackendEndpoints, HttpBaseFollowsEnvironmentAndStage)
{
    // The variants are copies that differ only in their key, so their addresses equal those of
    // `endpoints`. That lets each row's expected pointer refer to `endpoints` even when another
    // variant is asked, since the check compares text, not identity.
    const BackendEndpoints endpoints = EndpointsForTest();
    BackendEndpoints customKey = endpoints;
    customKey.m_StageKey = "other-key";
    BackendEndpoints emptyKey = endpoints;
    emptyKey.m_StageKey = "";
    struct Case {
        const BackendEndpoints* endpoints;
        int environment;
        const char* stage;
        const CString* expected;
    };
    // Environment 2 is the only one where the stage matters, and the match is exact: one extra
    // character or another letter case falls back to development. The values 4 and -1 both reach
    // the default branch, so a negative environment gives production, not development.
    const Case cases[] = {
        { &endpoints, 0, "xmenuagjq", &endpoints.m_Development },
        { &endpoints, 1, "xmenuagjq", &endpoints.m_Development },
        { &endpoints, 2, "xmenuagjq", &endpoints.m_Staging },
        { &endpoints, 2, "", &endpoints.m_Development },
        { &endpoints, 2, "xmenuagjqx", &endpoints.m_Development },
        { &endpoints, 2, "XMENUAGJQ", &endpoints.m_Development },
        { &endpoints, 3, "xmenuagjq", &endpoints.m_Production },
        { &endpoints, 4, "", &endpoints.m_Production },
        { &endpoints, -1, "", &endpoints.m_Production },
        // A key from the property list replaces the built-in one.
        { &customKey, 2, "other-key", &endpoints.m_Staging },
        { &customKey, 2, "xmenuagjq", &endpoints.m_Development },
        // No key: a missing stage never opens staging.
        { &emptyKey, 2, "", &endpoints.m_Development },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "environment " << c.environment << " stage \"" << c.stage << "\"");
        EXPECT_EQ(c.endpoints->GetHttpBase(c.environment, CString(c.stage)), *c.expected);
    }
}

TEST(BackendEndpoints, PicturesLieInTheFbFolderOfTheirHost)
{
    // Not const, because each row overwrites both hosts before asking for the folder.
    BackendEndpoints endpoints = EndpointsForTest();
    struct Case {
        const char* production;
        const char* pictureHost;
        int environment;
        const char* expected;
    };
    // The root ends at the first slash after the authority. In the first row "://" is at index 5,
    // the authority starts at 8 and the next slash is at 17, so 17 characters are kept and "/fb/"
    // follows. The second row has no such slash and ends at its length, also 17, with the same
    // result. In the last row the slash is at 8, where the authority would start, so the result is
    // empty.
    const Case cases[] = {
        { "https://live.test/rux/", "http://127.0.0.1:8080/pictures", 3, "https://live.test/fb/" },
        { "https://live.test", "", 3, "https://live.test/fb/" },
        { "https://live.test/rux/", "http://127.0.0.1:8080/pictures", 2, "http://127.0.0.1:8080/fb/" },
        { "https://live.test/rux/", "http://127.0.0.1:8080/pictures", 0, "http://127.0.0.1:8080/fb/" },
        // Not configured, or not an address: no pictures rather than a
        // relative folder.
        { "", "", 3, "" },
        { "https://live.test/", "", 1, "" },
        { "https://live.test/", "pictures.test", 1, "" },
        { "https://live.test/", "https:///fb", 1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.production << " | " << c.pictureHost << " | " << c.environment);
        endpoints.m_Production = c.production;
        endpoints.m_PictureHost = c.pictureHost;
        EXPECT_EQ(endpoints.GetFacebookImageBaseUrl(c.environment), CString(c.expected));
    }
}

TEST(BackendEndpoints, ValuesComeFromThePropertyListAndAreEmptyWithoutIt)
{
    zt::RunInChildProcess([] {
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_PropertyListPath = (zt::TempRoot() + "/missing.txt").c_str();
        settings.m_PropertyOverrides = {};
        // FromProperties also returns empty values when there is no platform, so without this
        // check the expectations below could pass without a property list ever being asked.
        ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
        const BackendEndpoints endpoints = BackendEndpoints::FromProperties();
        EXPECT_EQ(endpoints.m_Production, CString());
        EXPECT_EQ(endpoints.m_Staging, CString());
        EXPECT_EQ(endpoints.m_Development, CString());
        EXPECT_EQ(endpoints.m_PictureHost, CString());
        EXPECT_EQ(endpoints.m_PublicPage, CString());
        // The one value that is not empty here: FromProperties replaces the default key only when
        // the property reads as non-empty text.
        EXPECT_EQ(endpoints.m_StageKey, CString("xmenuagjq"));
        EXPECT_EQ(endpoints.m_Stage, CString());
    });
    zt::RunInChildProcess([] {
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_PropertyListPath = (zt::TempRoot() + "/missing.txt").c_str();
        // With the list's path again pointing at a file this test does not create, the values
        // expected below have to come from these overrides.
        settings.m_PropertyOverrides = {
            { "NimboxProductionURL", "https://live.test/rux/" },
            { "NimboxStagingURL", "https://stage.test/rux/" },
            { "NimboxDevelopmentURL", "https://dev.test/rux/" },
            { "FacebookPictureHostURL", "https://pictures.test/" },
            { "PublicPageURL", "https://www.test/" },
            { "NimboxStageKey", "abc" },
            { "NimboxStage", "abc" },
        };
        ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
        const BackendEndpoints endpoints = BackendEndpoints::FromProperties();
        EXPECT_EQ(endpoints.m_Production, CString("https://live.test/rux/"));
        EXPECT_EQ(endpoints.m_Staging, CString("https://stage.test/rux/"));
        EXPECT_EQ(endpoints.m_Development, CString("https://dev.test/rux/"));
        EXPECT_EQ(endpoints.m_PictureHost, CString("https://pictures.test/"));
        EXPECT_EQ(endpoints.m_PublicPage, CString("https://www.test/"));
        EXPECT_EQ(endpoints.m_StageKey, CString("abc"));
        EXPECT_EQ(endpoints.m_Stage, CString("abc"));
    });
}

} // namespace
