// The developer menu and the performance graphs drawn on Mesa with the
// published default font, compared with their references: the menu at the
// top level, the menu with a choice panel open, and the three standard
// graphs with their histograms.
#include "qf/debug/DebugGraph.h"
#include "qf/debug/DebugGraphLayer.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/DebugMenuItem.h"
#include "qf/debug/DebugMenuLayer.h"
#include "qf/debug/DebugMenuUI.h"
#include "qf/IGraphicsContext.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/debug/ActionList.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/ScrollViewport.h"

#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qf::debug::ActionList;
using qf::debug::DebugGraph;
using qf::debug::DebugMenu;
using qf::debug::DebugMenuLayer;
using qf::debug::DebugMenuUI;

constexpr int kWidth = 480;
constexpr int kHeight = 320;
// Opaque dark teal, ARGB: far from the menu's grey and the graphs' colours.
constexpr uint32_t kBackground = 0xFF104040u;

class DebugToolsOnMesa : public m3g::test::MesaFrameTest {
protected:
    void SetUp() override
    {
        // The context's own surface stays small; the frame is an offscreen
        // buffer of the screen's size.
        Open(64, 64);
        m_Width = kWidth;
        m_Height = kHeight;
        m_Frame = MakeFrame(m_Renderer->CreateColorRenderBuffer(kWidth, kHeight, 0));
        ASSERT_TRUE(m_Frame->IsValid());
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_DIR, "/published");
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        ActionList::Shutdown();
        ActionList::Init();
        DebugMenu::SetEnabled(true);
        auto choice = DebugMenu::AddChoice<int>("Core/Renderer/Max Texture Size", [this] { return m_Size; },
                                                [this](const int& size) { m_Size = size; });
        for (int size = 2048; size >= 256; size /= 2)
            choice->Add(qf::CString(std::to_string(size).c_str()), size);
        DebugMenu::Add("Core/Renderer/Show Normals", &m_ShowNormals);
        DebugMenu::Add("Game/Scene/Scene Edit", &m_SceneEdit);
        DebugMenu::Add("Shutdown", std::function<void()>([] {}));
    }
    void TearDown() override
    {
        DebugMenu::SetEnabled(false);
        ActionList::Shutdown();
        MesaFrameTest::TearDown();
    }

    qf::m3g::FramePixels DrawLayer(qf::Layer& layer)
    {
        StartFrame(kBackground);
        layer.OnDraw(m_Renderer);
        return EndFrame();
    }

    int m_Size = 1024;
    bool m_ShowNormals = false;
    bool m_SceneEdit = true;
};

TEST_F(DebugToolsOnMesa, TheMenuAtTheTopLevelAndWithAChoicePanel)
{
    DebugMenuLayer layer;
    layer.SetSize(kWidth, kHeight);
    layer.SetVisible(true);
    DebugMenuUI& menu = *layer.GetMenu();
    const int s = DebugMenuUI::GetRowSize();
    ASSERT_GT(s, 20) << "the published font has a line height";

    const qf::m3g::FramePixels top = DrawLayer(layer);
    // The close square and the first line are the lines' grey over the
    // background; right of the list the background shows.
    const uint32_t closeSquare = top.GetPixel(2, 2);
    EXPECT_NE(closeSquare, top.GetPixel(kWidth - 2, kHeight - 2));
    EXPECT_EQ(top.GetPixel(kWidth - 2, kHeight - 2) & 0xFFFFFF00u, 0x10404000u);
    EXPECT_TRUE(zt::MatchesReferenceImage(top, "core/tests/gl-references/DebugMenuTopLevel.png"));

    menu.SetCurrentPath("Core/Renderer");
    std::shared_ptr<qf::debug::IAction> entry;
    for (const auto& child : menu.GetListViewport()->GetChildren()) {
        auto line = std::dynamic_pointer_cast<qf::debug::DebugMenuItem>(child);
        if (line && line->GetLabel() == "Max Texture Size")
            entry = line->GetAction();
    }
    ASSERT_NE(entry, nullptr);
    menu.Choose("Core/Renderer/Max Texture Size", entry);
    ASSERT_NE(menu.GetActionPanel(), nullptr);
    const qf::m3g::FramePixels panel = DrawLayer(layer);
    EXPECT_TRUE(zt::MatchesReferenceImage(panel, "core/tests/gl-references/DebugMenuChoicePanel.png"));
}

TEST_F(DebugToolsOnMesa, TheThreeStandardGraphsWithTheirHistograms)
{
    DebugGraph::Init();
    const int ids[] = {DebugGraph::kFrameTime, DebugGraph::kUpdateTime, DebugGraph::kRenderTime};
    // Fixed samples: a saw, a slow wave and a step, in microseconds.
    for (int i = 0; i < 64; ++i) {
        DebugGraph::AddSample(DebugGraph::kFrameTime, static_cast<float>(16000 + (i % 16) * 500));
        DebugGraph::AddSample(DebugGraph::kUpdateTime, static_cast<float>(4000 + (i % 32 < 16 ? i % 16 : 16 - i % 16) * 300));
        DebugGraph::AddSample(DebugGraph::kRenderTime, static_cast<float>(i < 32 ? 6000 : 9000));
    }
    for (int id : ids) {
        DebugGraph::Graph* graph = DebugGraph::GetGraph(id);
        graph->m_ShowTimeSeries = true;
        graph->m_ShowHistogram = true;
        graph->CreateDefaultHistogramBuckets();
    }
    qf::debug::DebugGraphLayer layer;
    layer.SetSize(kWidth, kHeight);
    const qf::m3g::FramePixels pixels = DrawLayer(layer);
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "core/tests/gl-references/DebugGraphsWithHistograms.png"));
    DebugGraph::Shutdown();
}

} // namespace
