// A back-and-forth scrolling text drawn on Mesa with the test font at three
// chosen times: waiting at the start, half way along its overflow, and
// waiting at the end; each frame's glyph columns are computed and compared.
#include "qf/scene2dnew/TextNode.h"

#include "qf/IGraphicsContext.h"
#include "qf/Timestep.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/scene2dnew/FontDescription.h"
#include "qf/scene2dnew/FontTestSupport.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using qf::scene2d_new::Text;

constexpr int kTextMesaWidth = 64;
constexpr int kTextMesaHeight = 24;
constexpr uint32_t kTextMesaBackground = 0xFF204080u;
constexpr uint32_t kTextMesaBackgroundRGBA = 0x204080FFu;
constexpr uint32_t kTextMesaInkRGBA = 0xFFFFFFFFu;

class TextNodeOnMesaTest : public m3g::test::MesaFrameTest {
protected:
    void SetUp() override
    {
        Open(kTextMesaWidth, kTextMesaHeight);
        m_Sprites->GetGlyphBuffer().SetContextFactory(&qf::IGraphicsContext::Create);
    }
    void TearDown() override
    {
        m_Sprites.reset();
        MesaFrameTest::TearDown();
    }

    qf::m3g::FramePixels DrawNode(Text& node)
    {
        StartFrame(kTextMesaBackground);
        m_Renderer->SetProjectionAndViewTransform(
            Vectormath::Aos::Matrix4::orthographic(0.0f, float(kTextMesaWidth), float(kTextMesaHeight), 0.0f, -1.0f,
                                                   1.0f),
            Vectormath::Aos::Matrix4::identity());
        m_Sprites->Bind(m_Renderer.get());
        node.OnPrepare(*m_Sprites);
        node.OnDraw(*m_Sprites);
        m_Sprites->Unbind();
        return EndFrame();
    }

    std::unique_ptr<qf::SpriteGraphics> m_Sprites = std::make_unique<qf::SpriteGraphics>();
};

TEST_F(TextNodeOnMesaTest, PingPongTextAtThreeTimes)
{
    qf::scene2d_new::layouts::FontDescription description;
    // At 20 points an "A" of the test font covers 1..11 across its
    // 12-point advance and 14 rows above the baseline, on pixel edges.
    description.m_Font = qf::LoadFontTestFile(std::string(ZT_TEST_FONT_DIR) + "/ZtTest.ttf", 20.0f);
    ASSERT_TRUE(description.m_Font);
    auto entity = std::make_shared<qf::scene2d_new::layouts::TextEntity>();
    entity->SetVisible(true);
    entity->m_MockString = L"AAAAAAAAAA";
    entity->m_Overflow = Text::OverflowPingPong;
    entity->m_VerticalAlignment = qf::TextAlignment::TOP;
    entity->m_FontDescription = &description;
    Text node(entity);
    node.SetBox(0.0f, 0.0f, float(kTextMesaWidth), float(kTextMesaHeight), false);

    struct Moment {
        const char* reference;
        // Stepped before the frame is drawn.
        std::vector<int> steps;
        // How far the text has moved left.
        int distance;
    };
    // 120 points of text in 64: a range of 56 points, crossed at 40 a second.
    const Moment moments[] = {
        {"core/tests/gl-references/TextPingPongStart.png", {}, 0},
        {"core/tests/gl-references/TextPingPongMiddle.png", {3001, 700}, 28},
        {"core/tests/gl-references/TextPingPongEnd.png", {701, 1000}, 56},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.reference);
        for (int step : moment.steps)
            node.OnUpdate(qf::Timestep(step));
        const qf::m3g::FramePixels pixels = DrawNode(node);
        const auto inked = [&](int x) {
            const int pen = x + moment.distance;
            return pen >= 0 && pen % 12 >= 1 && pen % 12 < 11 && pen < 120;
        };
        // The baseline lies 16 below the top: glyph rows are 2 to 15.
        for (int x = 0; x < kTextMesaWidth; ++x) {
            EXPECT_EQ(pixels.GetPixel(x, 9), inked(x) ? kTextMesaInkRGBA : kTextMesaBackgroundRGBA) << x;
            EXPECT_EQ(pixels.GetPixel(x, 20), kTextMesaBackgroundRGBA) << x;
        }
        EXPECT_TRUE(zt::MatchesReferenceImage(pixels, moment.reference));
    }
}

} // namespace
