// What a player sees of the notification layer, drawn on Mesa: a centred
// notice over the translucent cover its background holds, the game showing
// through the cover around the notice.
#include "LayerMesaFrame.h"
#include "ReferenceImage.h"

#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/LayerEvents.h"
#include "qf/Timestep.h"
#include "qf/math/Color.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/Rect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace qf::app {
namespace {

constexpr int kLayerWidth = 240;
constexpr int kLayerHeight = 160;

// A filled rectangle laid out over the whole box of its parent.
std::shared_ptr<scene2d_new::Rect> FillingRect(Color color)
{
    using scene2d_new::layouts::LayoutEntity;
    auto entity = std::make_shared<LayoutEntity>(LayoutEntity::EntityFillRect);
    scene2d_new::layouts::Rectangle rect;
    rect.m_AnchorRight = 1.0f;
    rect.m_AnchorBottom = 1.0f;
    entity->SetRect(rect);
    entity->SetColor(color);
    entity->SetVisible(true);
    return std::make_shared<scene2d_new::Rect>(entity);
}

uint32_t Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFFu;
}

TEST(NotificationLayerOnMesa, ACentredNoticeLiesOverItsBackgroundCover)
{
    zt::LayerMesaFrame frame(kLayerWidth, kLayerHeight);
    ASSERT_TRUE(frame.IsValid());
    auto layer = std::make_shared<NotificationLayer>(std::make_shared<NotificationDirector>(),
                                                     NOTIFICATION_FLAG_APP_LAYER);
    layer->SetSize(kLayerWidth, kLayerHeight);
    layer->OnEvent(LayerInsertEvent());

    // The game below, as the frame's clear shows it, is black: a half
    // transparent white cover turns it grey.
    auto cover = std::make_shared<scene2d_new::Rect>(true);
    cover->SetBox(0.0f, 0.0f, static_cast<float>(kLayerWidth), static_cast<float>(kLayerHeight), false);
    cover->SetColor(Color(255, 255, 255, 128));
    layer->AddBackgroundNode(cover);

    auto notice = std::make_shared<NotificationWidget>(nullptr, NOTIFICATION_NONE, NOTIFICATION_PRIORITY_LOW,
                                                       NOTIFICATION_FLAG_CENTRED);
    notice->SetBox(0.0f, 0.0f, 100.0f, 60.0f, false);
    notice->AppendChild(FillingRect(Color(40, 200, 60, 255)));
    layer->SetNotification(notice);
    layer->OnUpdate(Timestep(16));
    ASSERT_EQ(notice->GetLeft(), 70.0f);
    ASSERT_EQ(notice->GetTop(), 50.0f);

    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(*layer, pixels));
    // Probes: the notice's face is green over the cover at its centre and
    // just inside its corners; just outside it the cover is grey.
    for (const auto& [x, y] : { std::pair { 120, 80 }, std::pair { 72, 52 }, std::pair { 167, 107 } }) {
        const uint32_t face = pixels.GetPixel(x, y);
        EXPECT_GT(Channel(face, 16), 180u) << x << "," << y << " " << std::hex << face;
        EXPECT_LT(Channel(face, 24), 80u) << x << "," << y << " " << std::hex << face;
    }
    for (const auto& [x, y] : { std::pair { 10, 10 }, std::pair { 67, 80 }, std::pair { 120, 113 } }) {
        const uint32_t grey = pixels.GetPixel(x, y);
        EXPECT_NEAR(static_cast<int>(Channel(grey, 24)), 128, 8) << x << "," << y << " " << std::hex << grey;
        EXPECT_NEAR(static_cast<int>(Channel(grey, 16)), 128, 8) << x << "," << y << " " << std::hex << grey;
    }
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/app/testdata/gl-references/NotificationLayerCentred.png"));
}

} // namespace
} // namespace qf::app
