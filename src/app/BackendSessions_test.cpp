// Tests of the back-end sessions: the HTTP session's service base by server
// environment and stage, both sessions made once, their user agent, and
// their shutdown.
#include "app/BackendSessions.h"

#include "TestProcess.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "ruckus/RuckusSession.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using qf::app::BackendSessions;

// The property list of one run: the three back-ends and what the case adds.
void UseBackendProperties(std::vector<std::pair<qf::CString, qf::CString>> extra)
{
    // These settings are one object for the whole process, so each test calls this inside its own
    // child process and leaves nothing behind for the next.
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    settings.m_PropertyListPath = (zt::TempRoot() + "/missing.txt").c_str();
    settings.m_PropertyOverrides = {
        { "NimboxProductionURL", "https://live.test/rux" },
        { "NimboxStagingURL", "https://stage.test/rux" },
        { "NimboxDevelopmentURL", "https://dev.test/rux" },
        { "RuckusServerURL", "http://127.0.0.1:9" },
    };
    // The entries are moved out of the by-value parameter and go in after the four common ones.
    for (auto& entry : extra)
        settings.m_PropertyOverrides.push_back(std::move(entry));
    ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
}

TEST(BackendSessions, TheHttpServiceBaseFollowsEnvironmentAndStage)
{
    // A null stage or stageKey leaves that property out of the list altogether, which is a
    // different case from setting it to some value.
    struct Case {
        const char* environment;
        const char* stage;
        const char* stageKey;
        const char* expected;
    };
    // In the stage environment the staging back-end is expected only when the stage matches the
    // key: stage "other" with key "other" gives the stage.test address, while "xmenuagjq" with key
    // "other" falls back to dev.test, as a missing stage does.
    const Case cases[] = {
        { "dev", "xmenuagjq", nullptr, "https://dev.test/rux" },
        { "int", "xmenuagjq", nullptr, "https://dev.test/rux" },
        { "stage", nullptr, nullptr, "https://dev.test/rux" },
        { "stage", "xmenuagjq", nullptr, "https://stage.test/rux" },
        { "stage", "other", nullptr, "https://dev.test/rux" },
        { "stage", "other", "other", "https://stage.test/rux" },
        { "stage", "xmenuagjq", "other", "https://dev.test/rux" },
        { "live", nullptr, nullptr, "https://live.test/rux" },
        // Not a name the SDK knows: live.
        { "7", "xmenuagjq", nullptr, "https://live.test/rux" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "environment " << c.environment << " stage "
                                        << (c.stage ? c.stage : "(none)") << " key "
                                        << (c.stageKey ? c.stageKey : "(default)"));
        zt::RunInChildProcess([&c] {
            std::vector<std::pair<qf::CString, qf::CString>> extra { { "ServerEnvironment", c.environment } };
            if (c.stage)
                extra.emplace_back("NimboxStage", c.stage);
            if (c.stageKey)
                extra.emplace_back("NimboxStageKey", c.stageKey);
            UseBackendProperties(std::move(extra));
            // Built only after the properties are in place: the default constructor reads the
            // endpoints from them once and keeps them const.
            BackendSessions sessions;
            const auto& session = sessions.GetHttpSession();
            ASSERT_NE(session, nullptr);
            EXPECT_EQ(session->GetNimboxBaseURL(), std::string(c.expected));
            // This session downloads no assets.
            EXPECT_EQ(session->GetSettings().m_GameAssetBase, std::string());
        });
    }
}

TEST(BackendSessions, EachSessionIsMadeOnceWithTheGamesUserAgent)
{
    zt::RunInChildProcess([] {
        UseBackendProperties({});
        BackendSessions sessions;
        // Held as copies, not references: a reference to the member would be compared with itself
        // below, and the check could not notice a session made a second time.
        const auto ruckus = sessions.GetRuckusSession();
        const auto http = sessions.GetHttpSession();
        EXPECT_EQ(sessions.GetRuckusSession(), ruckus);
        EXPECT_EQ(sessions.GetHttpSession(), http);
        EXPECT_NE(ruckus, http);
        // The back-end session asks the platform SDK for its address with its first request.
        EXPECT_EQ(ruckus->GetBaseURL(), std::string());
        EXPECT_EQ(http->GetBaseURL(), std::string(qf::ruckus::RuckusSession::kPlaceholderBaseURL));
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the user agent begins with this prefix.
        for (const auto& session : { ruckus, http })
            EXPECT_EQ(session->GetUserAgent().rfind("Larkwood/", 0), 0u) << session->GetUserAgent();
    });
}

TEST(BackendSessions, AfterTheShutdownEverySessionFailsItsRequestsAtOnce)
{
    zt::RunInChildProcess([] {
        UseBackendProperties({});
        BackendSessions sessions;
        // One made and one not: the shutdown takes the one there is.
        const auto ruckus = sessions.GetRuckusSession();
        // The HTTP session was never asked for, so its pointer is still null and the shutdown has
        // to skip it.
        sessions.Shutdown();
        // Nothing waits between this call and the checks, so the request must already have failed
        // by the time it is returned.
        qf::Ref<qf::ruckus::RuckusRequestGetTime> request = ruckus->GetTime();
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetStatus(), qf::ruckus::RuckusRequestGetTime::kStatusFailed);
    });
}

} // namespace
