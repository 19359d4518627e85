// The developer menu at "Game/Cheats" over the running game, drawn on Mesa:
// the game scene registers its cheats at its start, and the menu opened at
// the cheats folder lists its entries and submenus in their order; the
// frame is compared with its kept one.
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "ReferenceImage.h"
#include "TestProcess.h"
#include "qf/IGraphicsContext.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/DebugMenuItem.h"
#include "qf/debug/DebugMenuLayer.h"
#include "qf/debug/DebugMenuUI.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/ScrollViewport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

constexpr int kCheatMenuWidth = 192;
constexpr int kCheatMenuHeight = 256;
// Opaque dark teal: far from the menu's greys.
constexpr uint32_t kCheatMenuBackground = 0xFF104040u;

class CheatMenuOnMesa : public ::m3g::test::MesaFrameTest {};

// The first names below "Game/Cheats/" in the registry's order, each once.
std::vector<std::string> CheatFolderNames()
{
    const std::string prefix = "Game/Cheats/";
    std::vector<std::string> names;
    for (const debug::NamedAction& entry : debug::ActionList::GetActionList().GetEntries()) {
        const std::string path(entry.name.c_str());
        if (path.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = path.substr(prefix.size());
        const std::string name = rest.substr(0, rest.find('/'));
        if (!name.empty() && (names.empty() || std::find(names.begin(), names.end(), name) == names.end()))
            names.push_back(name);
    }
    return names;
}

TEST_F(CheatMenuOnMesa, TheCheatsFolderOverTheRunningGame)
{
    zt::RunInChildProcess([this] {
        Open(kCheatMenuWidth, kCheatMenuHeight);
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        debug::ActionList::Init();
        debug::DebugMenu::SetEnabled(true);
        Application application;
        application.SeedRandom(1234);
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr) << "the game scene never played";

        const std::vector<std::string> registered = CheatFolderNames();
        ASSERT_FALSE(registered.empty()) << "the scene registered no cheats";
        debug::DebugMenuLayer layer;
        layer.SetSize(kCheatMenuWidth, kCheatMenuHeight);
        layer.SetVisible(true);
        layer.GetMenu()->SetCurrentPath("Game/Cheats");
        std::vector<std::string> shown;
        for (const auto& child : layer.GetMenu()->GetListViewport()->GetChildren())
            if (auto line = std::dynamic_pointer_cast<debug::DebugMenuItem>(child))
                shown.push_back(line->GetLabel().c_str());
        // Each registered name has its line, in the registry's order.
        std::vector<std::string> listed;
        for (const std::string& label : shown)
            if (std::find(registered.begin(), registered.end(), label) != registered.end())
                listed.push_back(label);
        EXPECT_EQ(listed, registered);

        StartFrame(kCheatMenuBackground);
        layer.OnDraw(m_Renderer);
        const qf::m3g::FramePixels frame = EndFrame();
        EXPECT_TRUE(zt::MatchesReferenceImage(frame, "src/app/testdata/gl-references/CheatMenuCheatsFolder.png"));
        debug::DebugMenu::SetEnabled(false);
    });
}

} // namespace
} // namespace qf::app
