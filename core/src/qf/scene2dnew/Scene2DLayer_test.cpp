// The 2D scene layer: its y-down projection, the resize notices its root
// receives and their order against the camera's replacement, and events
// entering the tree at the root.
#include "qf/scene2dnew/Scene2DLayer.h"

#include "microedition/m3g/Transform.h"
#include "qf/LayerEvents.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Vectormath::Aos::Vector4;

// A root that records the resize notices it receives, and which camera its
// layer held at that moment.
class ResizeRecorder : public qf::scene2d_new::Group {
public:
    // A raw pointer, because the layer lives on the test's stack and itself holds this recorder as
    // its root.
    explicit ResizeRecorder(const qf::scene2d_new::Scene2DLayer* layer) : m_Layer(layer) {}
    bool OnEvent(const qf::Event& event) override
    {
        if (event.m_Type == qf::EventLayerResize) {
            const auto& resize = static_cast<const qf::LayerResizeEvent&>(event);
            m_Sizes.push_back({resize.m_Width, resize.m_Height});
            // Read while the event is being delivered, so it shows whether the camera has been
            // swapped yet. Only the address is kept, for comparison.
            m_Cameras.push_back(m_Layer->GetCamera());
        }
        return Group::OnEvent(event);
    }
    const qf::scene2d_new::Scene2DLayer* m_Layer;
    std::vector<std::pair<int, int>> m_Sizes;
    std::vector<const m3g::Camera*> m_Cameras;
};

class TestScene2DLayer : public qf::scene2d_new::Scene2DLayer {
public:
    TestScene2DLayer() : Scene2DLayer("TestScene2DLayer") {}
};

TEST(Scene2DLayer, ProjectsLayerPointsWithYDown)
{
    const Vectormath::Aos::Matrix4 projection = qf::SpriteGraphicsLayer::MakeProjection(320.0f, 480.0f);
    struct Case {
        float m_X, m_Y;
        float m_ClipX, m_ClipY;
    };
    // On a 320 x 480 layer x runs from -1 to 1 and y from 1 down to -1, so the origin is the top
    // left corner and (160, 240) lands on (0, 0).
    const Case cases[] = {{0, 0, -1, 1}, {320, 480, 1, -1}, {160, 240, 0, 0}, {320, 0, 1, 1}};
    for (const Case& c : cases) {
        const Vector4 clip = projection * Vector4(c.m_X, c.m_Y, 0.0f, 1.0f);
        EXPECT_NEAR(clip.getX(), c.m_ClipX, 1e-6f) << c.m_X << ", " << c.m_Y;
        EXPECT_NEAR(clip.getY(), c.m_ClipY, 1e-6f) << c.m_X << ", " << c.m_Y;
        // With w at 1 there is no perspective division, and x and y can be compared as they are.
        EXPECT_FLOAT_EQ(clip.getW(), 1.0f);
    }
}

TEST(Scene2DLayer, TheRootHearsOfEveryResizeBeforeTheCameraIsReplaced)
{
    TestScene2DLayer layer;
    EXPECT_EQ(layer.GetCamera(), nullptr);
    ASSERT_TRUE(layer.GetRoot());
    EXPECT_TRUE(layer.GetRoot()->IsGroup());

    auto root = std::make_shared<ResizeRecorder>(&layer);
    layer.SetRoot(root);
    // SetRoot sends the size at once, and the layer has not been sized yet, hence 0 x 0.
    ASSERT_EQ(root->m_Sizes, (std::vector<std::pair<int, int>>{{0, 0}}));

    layer.SetSize(320, 480);
    const m3g::Camera* first = layer.GetCamera();
    ASSERT_NE(first, nullptr);
    m3g::Transform projection;
    EXPECT_EQ(first->GetProjection(&projection), m3g::Camera::GENERIC);
    // The camera made by SetSize must carry the same y-down mapping: the layer's far corner lands
    // on (1, -1).
    const Vector4 bottomRight = projection.GetMatrix() * Vector4(320.0f, 480.0f, 0.0f, 1.0f);
    EXPECT_NEAR(bottomRight.getX(), 1.0f, 1e-6f);
    EXPECT_NEAR(bottomRight.getY(), -1.0f, 1e-6f);
    layer.SetSize(480, 320);
    EXPECT_NE(layer.GetCamera(), first);
    EXPECT_EQ(root->m_Sizes, (std::vector<std::pair<int, int>>{{0, 0}, {320, 480}, {480, 320}}));
    // One entry for each notice: no camera existed at SetRoot or during the first resize, and
    // during the second the 320 x 480 camera was still in place.
    EXPECT_EQ(root->m_Cameras, (std::vector<const m3g::Camera*>{nullptr, nullptr, first}));

    // Setting the same root again is not skipped; it gets another notice with the current size.
    layer.SetRoot(root);
    EXPECT_EQ(root->m_Sizes.back(), (std::pair<int, int>{480, 320}));
    layer.SetRoot(nullptr); // refused: a layer always has a root
    EXPECT_EQ(layer.GetRoot(), root);
}

TEST(Scene2DLayer, EventsAndUpdatesEnterTheTreeAtTheRoot)
{
    class Consumer : public qf::scene2d_new::Node {
    public:
        // Consumes presses only, so the true and false results below show that the child's answer
        // travels back through the group to the layer.
        bool OnEvent(const qf::Event& event) override { return event.m_Type == qf::EventPointerPress; }
    };
    TestScene2DLayer layer;
    auto root = std::make_shared<qf::scene2d_new::Group>();
    root->AppendChild(std::make_shared<Consumer>());
    layer.SetRoot(root);
    EXPECT_TRUE(layer.OnEvent(qf::PointerPressEvent(1, 1, 0)));
    EXPECT_FALSE(layer.OnEvent(qf::PointerMoveEvent(1, 1, 0)));
    EXPECT_FALSE(layer.OnUpdate(qf::Timestep(16)));
}

} // namespace
