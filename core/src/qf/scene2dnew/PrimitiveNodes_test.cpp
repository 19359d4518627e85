// The drawable nodes that need no GL to check: how a tiled sprite covers its
// box and finds its image in texture packs, the gradient's animated second
// colour, and the scroll viewport's limits, capture, dragging, inertia and
// cancel.
#include "qf/scene2dnew/Gradient.h"
#include "qf/scene2dnew/ScrollViewport.h"
#include "qf/scene2dnew/Sprite.h"

#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/AnimationClip.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/NodeEvent.h"
#include "qf/scene2dnew/SpriteTestSupport.h"
#include "qf/scene2dnew/TexturePack.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using qf::Timestep;
using qf::scene2d_new::ScrollViewport;
using qf::scene2d_new::Sprite;

// Checks tiling, image look-up, gradient tracks and scrolling through the nodes' public calls
// alone. The tile tests collect what Sprite::ForEachTile hands to its callback, the viewport tests
// send pointer events and timed updates while a recording child shows what is passed on, and the
// look-up tests send pack-change events with packs backed by a map. Order matters in the inertia
// tests: OnUpdate, not the move itself, measures a drag's velocity, so an update has to run
// between the last move and the release.
struct TileCount {
    int m_Full = 0;
    int m_Cut = 0;
    std::vector<Sprite::Tile> m_Tiles;
};

// Tiles a box placed at the origin, so tile edges can be read directly as distances. The return
// value of ForEachTile goes out through `drawn`, apart from the counts.
TileCount CountTiles(float width, float height, int tileWidth, int tileHeight, bool* drawn = nullptr)
{
    TileCount count;
    bool result = Sprite::ForEachTile(0.0f, 0.0f, width, height, tileWidth, tileHeight, [&](const Sprite::Tile& tile) {
        (tile.m_Full ? count.m_Full : count.m_Cut)++;
        count.m_Tiles.push_back(tile);
    });
    if (drawn != nullptr)
        *drawn = result;
    return count;
}

TEST(Sprite, TilesRowsTopToBottomWithCutColumnAndRow)
{
    // 100 x 50 with 32 x 32: 3 full tiles and a 4-wide cut one in the first
    // row, then 3 cut tiles 18 high and the corner.
    TileCount count = CountTiles(100, 50, 32, 32);
    EXPECT_EQ(count.m_Full, 3);
    EXPECT_EQ(count.m_Cut, 5);
    ASSERT_EQ(count.m_Tiles.size(), 8u);
    // Tiles arrive row by row from the left: index 3 ends the first row, 4 starts the second and 7
    // is the last corner. Three tiles of 32 reach 96, which leaves 4 of the 100.
    const Sprite::Tile& cut = count.m_Tiles[3];
    EXPECT_FLOAT_EQ(cut.m_Left, 96);
    EXPECT_FLOAT_EQ(cut.m_Right, 100);
    // A cut tile takes only as much of the image as it covers, so nothing is squeezed: 4 wide on
    // screen is 4 wide in the source.
    EXPECT_FLOAT_EQ(cut.m_SourceRight, 4);
    EXPECT_FLOAT_EQ(cut.m_SourceBottom, 32);
    const Sprite::Tile& bottom = count.m_Tiles[4];
    EXPECT_FLOAT_EQ(bottom.m_Top, 32);
    EXPECT_FLOAT_EQ(bottom.m_Bottom, 50);
    // The second row starts at 32 and the box ends at 50, so 18 of the image's 32 rows are used.
    EXPECT_FLOAT_EQ(bottom.m_SourceBottom, 18);
    const Sprite::Tile& corner = count.m_Tiles[7];
    EXPECT_FLOAT_EQ(corner.m_SourceRight, 4);
    EXPECT_FLOAT_EQ(corner.m_SourceBottom, 18);
}

TEST(Sprite, TilingEdgeCases)
{
    struct Case {
        float m_Width, m_Height;
        int m_TileWidth, m_TileHeight;
        bool m_Drawn;
        int m_Full, m_Cut;
    };
    // 64.5 leaves 0.5 after two tiles and adds nothing, while 64.6 leaves 0.6 and adds a cut tile.
    // 256 x 256 tiles of one point make 65536; 257 x 256 would make 65792, and then no tile at all
    // is reported rather than the first 65536.
    const Case cases[] = {
        {20, 32, 32, 32, true, 0, 1},          // narrower than the image: cut tiles only
        {64.5f, 32, 32, 32, true, 2, 0},       // a remainder of exactly 0.5 is not drawn
        {64.6f, 32, 32, 32, true, 2, 1},
        {100, 50, 0, 32, false, 0, 0},         // an image without width
        {100, 50, 32, 0, false, 0, 0},         // or height draws nothing
        {256, 256, 1, 1, true, 65536, 0},      // at the cap
        {257, 256, 1, 1, false, 0, 0},         // beyond it: nothing
        {1.0e30f, 1.0e30f, 1, 1, false, 0, 0}, // a damaged box
        {-10, 10, 4, 4, false, 0, 0},
    };
    for (const Case& c : cases) {
        bool drawn = false;
        TileCount count = CountTiles(c.m_Width, c.m_Height, c.m_TileWidth, c.m_TileHeight, &drawn);
        // The box size is streamed into each message because the loop would otherwise not tell
        // which case failed.
        EXPECT_EQ(drawn, c.m_Drawn) << c.m_Width << " x " << c.m_Height;
        EXPECT_EQ(count.m_Full, c.m_Full) << c.m_Width << " x " << c.m_Height;
        EXPECT_EQ(count.m_Cut, c.m_Cut) << c.m_Width << " x " << c.m_Height;
    }
}

TEST(Gradient, SecondColourTracksChangeTheSecondColourOnly)
{
    using qf::scene2d_new::layouts::AnimationTrack;
    qf::scene2d_new::Gradient gradient;
    gradient.SetAnimatedPropertyValue(AnimationTrack::TargetColor2Red, 0.5f);
    gradient.SetAnimatedPropertyValue(AnimationTrack::TargetColor2Alpha, 0.0f);
    gradient.SetAnimatedPropertyValue(AnimationTrack::TargetColorRed, 0.0f); // the node's own
    // Half of 255 is 127.5, and the fraction is dropped rather than rounded up. It also shows that
    // the plain red track, sent afterwards with 0, did not reach the second colour.
    EXPECT_EQ(gradient.GetSecondColor().m_R, 127);
    EXPECT_EQ(gradient.GetSecondColor().m_A, 0);
    // Green had no track, so it keeps its starting value.
    EXPECT_EQ(gradient.GetSecondColor().m_G, 255);
    EXPECT_EQ(gradient.GetColor().m_R, 255);
}

// A child that records the pointer events it is offered.
class PointerLog : public qf::scene2d_new::Node {
public:
    bool OnEvent(const qf::Event& event) override
    {
        // Relies on the pointer types being consecutive, from press to cancel; the cast below is
        // valid only for them.
        if (event.m_Type >= qf::EventPointerPress && event.m_Type <= qf::EventPointerCancel) {
            const auto& pointer = static_cast<const qf::PointerEvent&>(event);
            m_Events.push_back({pointer.m_Type, pointer.m_X, pointer.m_Y});
        }
        // Never consumes anything, so a true result from the fixture's Send comes from the
        // viewport itself.
        return false;
    }
    struct Seen {
        int32_t m_Type;
        float m_X, m_Y;
    };
    std::vector<Seen> m_Events;
};

// A 100 x 100 viewport over content 100 wide and 400 high: the vertical scroll can run from 0 down
// to 100 - 400 = -300, while the width fits exactly and leaves the horizontal scroll at 0.
struct ViewportFixture {
    ViewportFixture()
    {
        m_Viewport->SetBox(0, 0, 100, 100, false);
        m_Viewport->SetContent({0, 0, 100, 400});
        m_Child->SetBox(0, 0, 100, 400, false);
        m_Viewport->AppendChild(m_Child);
    }
    bool Send(const qf::Event& event) { return m_Viewport->SendEvent(event); }

    std::shared_ptr<ScrollViewport> m_Viewport = std::make_shared<ScrollViewport>();
    std::shared_ptr<PointerLog> m_Child = std::make_shared<PointerLog>();
};

TEST(ScrollViewport, KeepsTheScrollWithinTheContent)
{
    ViewportFixture fixture;
    struct Case {
        int m_X, m_Y;
        int m_ScrollX, m_ScrollY;
    };
    // In order: past the start is held at 0, a value in range is kept, -500 is held at -300, and a
    // sideways -20 becomes 0 because the content is no wider than the viewport.
    const Case cases[] = {{0, 50, 0, 0}, {0, -150, 0, -150}, {0, -500, 0, -300}, {-20, -10, 0, -10}};
    for (const Case& c : cases) {
        fixture.m_Viewport->SetScroll(c.m_X, c.m_Y);
        EXPECT_EQ(fixture.m_Viewport->GetScrollX(), c.m_ScrollX) << c.m_X << ", " << c.m_Y;
        EXPECT_EQ(fixture.m_Viewport->GetScrollY(), c.m_ScrollY) << c.m_X << ", " << c.m_Y;
    }
    fixture.m_Viewport->SetContent({0, 0, 100, 100}); // no larger than the viewport
    fixture.m_Viewport->SetScroll(0, -50);
    EXPECT_EQ(fixture.m_Viewport->GetScrollY(), 0);
    fixture.m_Viewport->SetContent({0, 0, 100, 400});
    // The content is tall again, so only the disabled vertical axis can hold the scroll at 0 here.
    fixture.m_Viewport->SetScrollAxes(true, false);
    fixture.m_Viewport->SetScroll(0, -50);
    EXPECT_EQ(fixture.m_Viewport->GetScrollY(), 0);
}

TEST(ScrollViewport, CapturesOnTheFirstMoveAndScrollsOnTheNext)
{
    ViewportFixture fixture;
    // A press does not capture: it goes to the child, whose false comes back as the result.
    EXPECT_FALSE(fixture.Send(qf::PointerPressEvent(50, 80, 7)));
    ASSERT_EQ(fixture.m_Child->m_Events.size(), 1u);

    // The x of 50.4 is rounded to 50. The pointer is 10 above the press, yet the scroll stays 0,
    // since this move only captures and stores (50, 70) as the point the next move is measured
    // from.
    EXPECT_TRUE(fixture.Send(qf::PointerMoveEvent(50.4f, 70, 7)));
    EXPECT_EQ(fixture.m_Viewport->GetCapturedPointer(), 7);
    EXPECT_EQ(fixture.m_Viewport->GetScrollY(), 0);
    // The child gets a cancel in place of the move, so a press it had begun is ended before the
    // viewport takes over.
    ASSERT_EQ(fixture.m_Child->m_Events.size(), 2u);
    EXPECT_EQ(fixture.m_Child->m_Events[1].m_Type, qf::EventPointerCancel);

    EXPECT_TRUE(fixture.Send(qf::PointerMoveEvent(50, 40, 7)));
    // Measured from the capturing move, not from the press: 40 - 70 = -30.
    EXPECT_EQ(fixture.m_Viewport->GetScrollY(), -30);
    EXPECT_TRUE(fixture.m_Viewport->IsDragging());
    // Another pointer's press reaches the children shifted by the scroll.
    fixture.Send(qf::PointerPressEvent(10.6f, 10, 8));
    // 10.6 is rounded to 11 and the horizontal scroll is 0; vertically the child gets 10 - (-30) =
    // 40, its position in the unscrolled content.
    EXPECT_FLOAT_EQ(fixture.m_Child->m_Events.back().m_X, 11.0f);
    EXPECT_FLOAT_EQ(fixture.m_Child->m_Events.back().m_Y, 40.0f);

    const size_t seen = fixture.m_Child->m_Events.size();
    EXPECT_TRUE(fixture.Send(qf::PointerReleaseEvent(50, 40, 7)));
    EXPECT_EQ(fixture.m_Child->m_Events.size(), seen); // the children never see the release
    EXPECT_EQ(fixture.m_Viewport->GetCapturedPointer(), -1);
}

TEST(ScrollViewport, AReleasedDragCoastsAndSlowsWhileACancelledOneStops)
{
    for (bool cancel : {false, true}) {
        ViewportFixture fixture;
        // Starts away from both limits, so the drag has room and its scroll is not held back.
        fixture.m_Viewport->SetScroll(0, -100);
        // Captures without dragging. The update after it therefore coasts at zero velocity and
        // leaves the scroll at -100.
        fixture.Send(qf::PointerMoveEvent(50, 80, 1));
        fixture.m_Viewport->OnUpdate(Timestep(16));
        fixture.Send(qf::PointerMoveEvent(50, 48, 1)); // 32 points up in 16 ms
        fixture.m_Viewport->OnUpdate(Timestep(16));
        EXPECT_GT(fixture.m_Viewport->GetVelocityY(), 1.9f);
        // A step of no time keeps the velocity measured so far.
        const float velocity = fixture.m_Viewport->GetVelocityY();
        // With 0 ms there is neither a new measurement nor any friction, so the value must be
        // equal, not just close.
        fixture.m_Viewport->OnUpdate(Timestep(0));
        EXPECT_FLOAT_EQ(fixture.m_Viewport->GetVelocityY(), velocity);

        // Both end the capture, but a cancel reports false and a release true. The release also
        // ends the dragging state, and that is what lets the following updates coast.
        if (cancel)
            EXPECT_FALSE(fixture.Send(qf::PointerCancelEvent(50, 48, 1)));
        else
            EXPECT_TRUE(fixture.Send(qf::PointerReleaseEvent(50, 48, 1)));
        const int released = fixture.m_Viewport->GetScrollY();
        fixture.m_Viewport->OnUpdate(Timestep(16));
        const int afterOne = fixture.m_Viewport->GetScrollY();
        fixture.m_Viewport->OnUpdate(Timestep(16));
        const int afterTwo = fixture.m_Viewport->GetScrollY();
        if (cancel) {
            // Still in the dragging state, the next update compares two equal scroll positions and
            // measures a speed of zero.
            EXPECT_EQ(afterTwo, released);
        } else {
            // The drag went upwards, which lowers the scroll, so coasting has to lower it further.
            EXPECT_LT(afterOne, released);
            EXPECT_LT(afterTwo, afterOne);
            // Each coasting step is cut to whole points, so two steps in a row can be equally
            // long; the + 1 turns the strict comparison into "no longer than".
            EXPECT_LT(afterOne - afterTwo, released - afterOne + 1);
        }
        // A press stops any motion.
        fixture.Send(qf::PointerPressEvent(50, 50, 2));
        EXPECT_FLOAT_EQ(fixture.m_Viewport->GetVelocityY(), 0.0f);
    }
}

TEST(ScrollViewport, FrictionShrinksTheVelocityByTwoPointFourPercentPerSixteenMilliseconds)
{
    ViewportFixture fixture;
    fixture.m_Viewport->SetContent({0, 0, 100, 100000});
    fixture.m_Viewport->SetScroll(0, -50000);
    fixture.Send(qf::PointerMoveEvent(50, 80, 1));
    fixture.m_Viewport->OnUpdate(Timestep(16));
    fixture.Send(qf::PointerMoveEvent(50, 48, 1));
    fixture.m_Viewport->OnUpdate(Timestep(16));
    fixture.Send(qf::PointerReleaseEvent(50, 48, 1));
    const float before = fixture.m_Viewport->GetVelocityY();
    fixture.m_Viewport->OnUpdate(Timestep(16));
    // One step takes 0.0015 x 16 = 0.024 of the speed, which leaves 0.976 of it.
    EXPECT_NEAR(fixture.m_Viewport->GetVelocityY(), before * 0.976f, 1e-4f);
    // Shrinking by a factor alone would only creep towards zero; the cut-off at 0.001 ends it. The
    // bound of 2000 steps keeps a broken cut-off from looping forever.
    for (int i = 0; i < 2000 && fixture.m_Viewport->GetVelocityY() != 0.0f; ++i)
        fixture.m_Viewport->OnUpdate(Timestep(16));
    EXPECT_EQ(fixture.m_Viewport->GetVelocityY(), 0.0f);
}

} // namespace

namespace {

using qf::scene2d_new::layouts::ImageEntity;
using qf::scene2d_new::layouts::TexturePackChangedLayoutEvent;

// A pack that answers with the images it was given.
class NamedImagesPack : public qf::TexturePack {
public:
    std::shared_ptr<qf::TextureImage> GetImage(const qf::CString& name, GetImageWarnings) const override
    {
        auto found = m_Images.find(std::string(name.c_str()));
        // An unknown name gives null, which is how the sprite learns that it must try the next
        // pack.
        return found != m_Images.end() ? found->second : nullptr;
    }
    std::map<std::string, std::shared_ptr<qf::TextureImage>> m_Images;
};

// Each call makes a new image on its own page, so tests can tell two images apart by pointer
// although their contents match.
std::shared_ptr<qf::TextureImage> SpriteTestImage()
{
    return qf::sprite_test::MakeImage(qf::sprite_test::MakePage(8, 8), 8, 8, {0, 0, 8, 8}, {0, 0, 8, 8});
}

TEST(Sprite, FindsItsImageInTheFirstPackThatHoldsIt)
{
    auto first = std::make_shared<NamedImagesPack>();
    auto second = std::make_shared<NamedImagesPack>();
    auto button = SpriteTestImage();
    auto other = SpriteTestImage();
    second->m_Images["button"] = button;
    // The first pack holds only another name, so the look-up has to go on to the second.
    first->m_Images["icon"] = other;
    const std::vector<std::shared_ptr<qf::TexturePack>> packs = {first, second};

    auto entity = std::make_shared<ImageEntity>();
    entity->SetImageName("button");
    auto sprite = std::make_shared<Sprite>(entity);
    // False even though the image was found: the event is not consumed by the sprite that used it.
    EXPECT_FALSE(sprite->SendEvent(TexturePackChangedLayoutEvent(packs, false)));
    EXPECT_EQ(sprite->GetImage(), button);

    // Unforced, a sprite that has an image keeps it; forced, it looks again.
    second->m_Images["button"] = other;
    sprite->SendEvent(TexturePackChangedLayoutEvent(packs, false));
    EXPECT_EQ(sprite->GetImage(), button);
    sprite->SendEvent(TexturePackChangedLayoutEvent(packs, true));
    EXPECT_EQ(sprite->GetImage(), other);

    // Disposed, it has none until the next look-up.
    sprite->SendEvent(qf::scene2d_new::NodeDisposeEvent(sprite));
    EXPECT_FALSE(sprite->GetImage());
    // Unforced is enough here, because the disposed sprite has no image to keep. It finds `other`,
    // which replaced the first image in the pack above.
    sprite->SendEvent(TexturePackChangedLayoutEvent(packs, false));
    EXPECT_EQ(sprite->GetImage(), other);

    // An image set by code survives a forced change.
    sprite->SetImage(button);
    sprite->SendEvent(TexturePackChangedLayoutEvent(packs, true));
    EXPECT_EQ(sprite->GetImage(), button);
}

TEST(Sprite, AnImageNoPackHoldsLeavesTheSpriteWithoutOneAndIsNoted)
{
    auto entity = std::make_shared<ImageEntity>();
    entity->SetImageName("nowhere_to_be_found");
    auto sprite = std::make_shared<Sprite>(entity);
    // The record of missing names belongs to the class, not to one sprite, so it outlasts each
    // test. The name must therefore be used by no other test, or this check would fail depending
    // on the order they run in.
    EXPECT_FALSE(Sprite::IsImageNameReportedMissing("nowhere_to_be_found"));
    sprite->SendEvent(TexturePackChangedLayoutEvent({std::make_shared<NamedImagesPack>()}, true));
    EXPECT_FALSE(sprite->GetImage());
    EXPECT_TRUE(Sprite::IsImageNameReportedMissing("nowhere_to_be_found"));

    // A sprite made in code takes no part in pack changes.
    auto coded = std::make_shared<Sprite>();
    auto pack = std::make_shared<NamedImagesPack>();
    pack->m_Images[""] = SpriteTestImage();
    // Forced, so the missing image cannot be put down to the sprite keeping what it had.
    coded->SendEvent(TexturePackChangedLayoutEvent({pack}, true));
    EXPECT_FALSE(coded->GetImage());
}

} // namespace
