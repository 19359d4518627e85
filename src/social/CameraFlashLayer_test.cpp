// The camera flash on a stack of its own: its rise, the dialog at the peak,
// the one opaque frame, the fade, the native-view events around it and the
// touches it stops.
#include "social/CameraFlashLayer.h"

#include "qf/Event.h"
#include "qf/Timestep.h"
#include "qf/layer/Layer.h"
#include "qf/layer/LayerStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app {
namespace {

// The game below the flash: records the events that reach it.
class GameBelow final : public Layer {
public:
    GameBelow() : Layer("GameBelow") {}
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
    // The game's own events; the stack's layer events are left out.
    bool OnEvent(const Event& event) override
    {
        if (event.m_Type >= 1000)
            m_Events.push_back(event.m_Type);
        return false;
    }
    std::vector<int32_t> m_Events;
};

TEST(CameraFlashLayer, RisesOpensTheDialogAtItsPeakStaysWhiteOneFrameFadesAndLeaves)
{
    int dialogs = 0;
    CameraFlashLayer::SetDialogOpener([&dialogs] { ++dialogs; });
    LayerStack stack;
    auto below = std::make_shared<GameBelow>();
    stack.Push(below);
    std::weak_ptr<CameraFlashLayer> flash;
    {
        auto layer = std::make_shared<CameraFlashLayer>();
        flash = layer;
        stack.Push(layer);
    }
    EXPECT_TRUE(CameraFlashLayer::IsInstanceCreated());
    below->m_Events.clear();

    const Timestep frame(16);
    int updates = 0;
    int opaqueFrames = 0;
    int updateOfDialog = -1;
    int updateOfPeak = -1;
    while (!flash.expired() && updates < 1000) {
        const std::shared_ptr<CameraFlashLayer> layer = flash.lock();
        if (updateOfPeak < 0 && layer->GetAlpha() == 255.0f)
            updateOfPeak = updates;
        const int dialogsBefore = dialogs;
        stack.OnUpdate(frame);
        ++updates;
        if (dialogs != dialogsBefore)
            updateOfDialog = updates - 1;
        opaqueFrames += layer->IsOpaque() ? 1 : 0;
        if (updates == 1) {
            EXPECT_EQ(layer->GetState(), 1);
            EXPECT_EQ(below->m_Events, std::vector<int32_t>{ CameraFlashLayer::kEventForceHideNativeViews });
        }
    }
    EXPECT_TRUE(flash.expired()) << "the layer left the stack and went";
    EXPECT_FALSE(CameraFlashLayer::IsInstanceCreated());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(updateOfDialog, updateOfPeak) << "the dialog opens in the first update after the peak";
    EXPECT_EQ(opaqueFrames, 1);
    // 0.1 s up, one frame, 1.0 s down, at 16 ms a frame.
    EXPECT_GE(updates, 6 + 1 + 62);
    EXPECT_LE(updates, 6 + 1 + 64 + 3);
    EXPECT_EQ(below->m_Events, (std::vector<int32_t>{ CameraFlashLayer::kEventForceHideNativeViews,
                                                      CameraFlashLayer::kEventAllowUnhideNativeViews }));
    CameraFlashLayer::SetDialogOpener(nullptr);
}

TEST(CameraFlashLayer, StopsPressesMovesAndReleasesButNotACancel)
{
    CameraFlashLayer flash;
    const struct {
        int32_t type;
        bool consumed;
    } cases[] = { { 1, true }, { 2, true }, { 3, true }, { 4, false }, { 1011, false } };
    for (const auto& c : cases)
        EXPECT_EQ(flash.OnEvent(Event(c.type)), c.consumed) << c.type;
}

} // namespace
} // namespace qf::app
