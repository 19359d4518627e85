// The model shops' 3D layer: what its world clears, where its camera comes
// from, and that it leaves every event to the layers below.
#include "store/ui/StaticZebSceneLayer.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/World.h"
#include "qf/LayerEvents.h"
#include "qf/PointerEvent.h"
#include "worldview/ui/gamecamera/GameCameraAnimating.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

TEST(StaticZebSceneLayer, TheWorldClearsOnlyDepthAndTheCameraIsItsActiveOne)
{
    StaticZebSceneLayer layer("StaticZebSceneLayer");
    EXPECT_FALSE(layer.IsOpaque());
    layer.Setup();
    ASSERT_TRUE(layer.GetWorld());
    const ::m3g::Background* background = layer.GetWorld()->GetBackground();
    ASSERT_TRUE(background);
    EXPECT_FALSE(background->IsColorClearEnabled());
    EXPECT_TRUE(background->IsDepthClearEnabled());

    // A camera scene that cannot be read still gives the world its camera,
    // which then never moves.
    layer.SetupCamera("/published/models/no_such_camera.m3g");
    ASSERT_TRUE(layer.GetCamera());
    EXPECT_EQ(layer.GetWorld()->GetActiveCamera(), layer.GetCamera()->GetM3GCamera().get());
    midp::ReferenceCountedPointer<::m3g::Group> model(new ::m3g::Group());
    layer.AddNodeToWorld(model.get());
    EXPECT_EQ(model->GetParent(), layer.GetWorld());

    layer.SetLoopingAnimation(Symbol("ANIM_IDLE"));
    EXPECT_EQ(layer.GetCamera()->GetAnimName(), Symbol("ANIM_IDLE"));
}

TEST(StaticZebSceneLayer, InsertionSetsTheAspectAndNoEventIsHandled)
{
    StaticZebSceneLayer layer("StaticZebSceneLayer");
    layer.Setup();
    layer.SetupCamera("/published/models/no_such_camera.m3g");
    layer.SetSize(480, 320);
    EXPECT_FALSE(layer.OnEvent(LayerInsertEvent()));
    EXPECT_FLOAT_EQ(layer.GetCamera()->GetAspectRatio(), 1.5f);
    for (const PointerEvent& press : { PointerEvent(EventPointerPress, 10, 10, 0),
                                       PointerEvent(EventPointerRelease, 10, 10, 0),
                                       PointerEvent(EventPointerCancel, 10, 10, 0) })
        EXPECT_FALSE(layer.OnEvent(press)) << "presses reach the layers below";

    // A layer without height keeps the aspect it had rather than an endless one.
    layer.SetSize(480, 0);
    EXPECT_FALSE(layer.OnEvent(LayerInsertEvent()));
    EXPECT_FLOAT_EQ(layer.GetCamera()->GetAspectRatio(), 1.5f);
}

} // namespace
} // namespace qf::app
