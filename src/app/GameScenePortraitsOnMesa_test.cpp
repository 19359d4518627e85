// The player's portrait across two runs of the game in the test's process,
// drawn on Mesa as the application's frame draws: in the first run the
// portrait is asked for (as the HUD's portrait will ask; no ordinary load
// asks yet), the draws render it and write its file; the second run, on the
// same folders, loads that file at once and renders nothing.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"
#include "qf/scene2dnew/TextureImage.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "world/live/PortraitManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// The test leaves its runs' shared root in the process's environment.
ZT_EACH_TEST_ALONE(GameScenePortraitsOnMesa);

namespace qf::app {
namespace {

// Both runs' documents and temporary files: made by the test's process and
// handed to each run's child process, which makes a root of its own.
std::string GameScenePortraitsSharedRoot()
{
    constexpr const char* kVariable = "ZT_PORTRAIT_BOOTS_ROOT";
    if (const char* inherited = std::getenv(kVariable))
        return inherited;
    const std::string root = zt::MakeTempDir("portrait-boots");
    setenv(kVariable, root.c_str(), 1);
    return root;
}

class GameScenePortraitsOnMesa : public ::m3g::test::MesaFrameTest {
protected:
    void TearDown() override
    {
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        ::m3g::test::MesaFrameTest::TearDown();
    }

    // Points the platform at the shared folders and the back-end; before
    // the application is made, which reads the settings.
    static void UseFolders(const zt::DevServicesProcess& services, const std::string& root)
    {
        PlatformSettings::Get().m_Root = root.c_str();
        zt::GameSceneRunUseServices(services);
    }

    // One frame of the game, then the application engine's draw with the
    // test's renderer, as the application's frame calls it.
    void RunAndDraw(Application& application)
    {
        zt::GameSceneRunFrame(application);
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Renderer->Bind(m_Frame);
        application.GetAppEngine()->OnDraw(boost::intrusive_ptr<::m3g::Renderer>(m_Renderer.get()));
        m_Renderer->Release();
    }

    static Symbol Player(Application& application)
    {
        const auto save = std::dynamic_pointer_cast<SaveGame>(application.GetAppEngine()->GetSaveGame());
        return save ? save->GetPlayerZeb() : Symbol();
    }

    static std::string ReadAll(const CString& path)
    {
        std::unique_ptr<IInputStream> in = VFS::GetVFS()->OpenInputStream(path);
        std::string bytes;
        char buffer[4096];
        for (int got; in && (got = in->Read(buffer, int(sizeof(buffer)))) > 0;)
            bytes.append(buffer, size_t(got));
        return bytes;
    }
};

TEST_F(GameScenePortraitsOnMesa, TheFirstRunWritesThePlayersPortraitAndTheSecondLoadsItWithoutRendering)
{
    const std::string root = GameScenePortraitsSharedRoot();
    const Symbol normal(PORTRAIT_NORMAL);

    zt::RunInChildProcess([&] {
        Open(64, 64);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        UseFolders(services, root);
        Application application;
        ASSERT_NE(zt::GameSceneRunBootToPlaying(application), nullptr) << "the game scene never played";
        const Symbol player = Player(application);
        ASSERT_NE(player, Symbol());
        PortraitManager* portraits = PortraitManager::GetInstance();
        const CString path = portraits->GetPortraitFilename(player, normal);
        ASSERT_FALSE(path.empty()) << player.c_str();
        EXPECT_FALSE(VFS::GetVFS()->FileExists(path));
        // Asked for as the HUD's portrait asks: none yet, the player waits
        // for the next draws.
        EXPECT_EQ(portraits->GetPortrait(player, normal), nullptr);
        EXPECT_TRUE(portraits->IsPending(player));
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [&] {
            RunAndDraw(application);
            return VFS::GetVFS()->FileExists(path);
        })) << "no portrait file was written";
        EXPECT_EQ(portraits->GetRenderedCount(), int(portraits->GetPortraitTypes().size()));
        const int32_t side = portraits->GetPortraitSize(normal);
        EXPECT_EQ(ReadAll(path).size(), size_t(PortraitManager::kFileHeaderSize + side * side * 4));
    });

    zt::RunInChildProcess([&] {
        Open(64, 64);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        UseFolders(services, root);
        Application application;
        ASSERT_NE(zt::GameSceneRunBootToPlaying(application), nullptr) << "the game scene never played";
        const Symbol player = Player(application);
        PortraitManager* portraits = PortraitManager::GetInstance();
        const CString path = portraits->GetPortraitFilename(player, normal);
        const std::string written = ReadAll(path);
        ASSERT_FALSE(written.empty()) << "the first run's file is gone";
        const std::shared_ptr<TextureImage> portrait = portraits->GetPortrait(player, normal);
        ASSERT_NE(portrait, nullptr) << "loaded at once";
        EXPECT_EQ(portrait->GetWidth(), portraits->GetPortraitSize(normal));
        EXPECT_TRUE(portraits->GetPending().empty());
        for (int frame = 0; frame < 10; ++frame)
            RunAndDraw(application);
        EXPECT_EQ(portraits->GetPortrait(player, normal), portrait);
        EXPECT_EQ(portraits->GetRenderedCount(), 0);
        EXPECT_EQ(ReadAll(path), written);
    });
}

} // namespace
} // namespace qf::app
