// Thumbnails and icons: fitting on phone and tablet (never enlarging), the
// picture's visibility, the ignored texture-pack change, the icon widget's
// sprites, and texture-pack references moving on copy and releasing by their
// clear method.
#include "toolkit/Thumbnail.h"

#include "toolkit/IconWidget.h"
#include "toolkit/ListItemThumbnail.h"
#include "toolkit/UIListItem.h"
#include "toolkit/TexturePackCacheReference.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextureImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

std::shared_ptr<TextureImage> MakePicture(int width, int height)
{
    // The first argument is null because these tests look only at the picture's size and identity.
    // Both rectangles cover the whole picture, so nothing is trimmed from it.
    return std::make_shared<TextureImage>(nullptr, width, height, BaseRectangle<int>{0, 0, width, height},
                                          BaseRectangle<int>{0, 0, width, height}, true, 1);
}

// Sets the declared device idiom for the test's scope.
class ScopedIdiom {
public:
    explicit ScopedIdiom(int32_t idiom) : m_Saved(PlatformSettings::Get().m_Idiom)
    {
        // The initializer has already saved the old value by the time this overwrites it.
        PlatformSettings::Get().m_Idiom = idiom;
    }
    ~ScopedIdiom() { PlatformSettings::Get().m_Idiom = m_Saved; }

private:
    int32_t m_Saved;
};

std::shared_ptr<Thumbnail> MakeThumbnail()
{
    auto thumbnail = std::make_shared<Thumbnail>(nullptr);
    // The expected rectangles of the fitting test are worked out from this box, whose centre is at
    // 60, 70.
    thumbnail->SetBox(10.0f, 20.0f, 100.0f, 100.0f, false);
    auto image = std::make_shared<scene2d_new::Sprite>();
    // The name has to be set before the sprite is appended, since AppendChild is where the
    // thumbnail looks at it.
    image->SetIdentifier(qf::Symbol("IMAGE"));
    thumbnail->AppendChild(image);
    return thumbnail;
}

TEST(Thumbnail, PicturesAreCentredAndShrunkOnlyOnPhones)
{
    struct Case {
        const char* m_Name;
        int32_t m_Idiom; // 0 phone, 1 tablet
        int m_Width;
        int m_Height;
        BaseRectangle<int> m_Bounds;
    };
    // The wide picture is halved to 100 by 50 on a phone and stands at 20 + 25 = 45 down; on a
    // tablet it keeps its 200 and starts at 10 - 50 = -40. The tall one shrinks to a quarter, 25
    // by 100, and its x of 10 + 37.5 is expected as 48, so the half is rounded up. The small one
    // keeps its size on both, as there is nothing to shrink.
    const Case cases[] = {
        {"wide picture on a phone", 0, 200, 100, {10, 45, 100, 50}},
        {"wide picture on a tablet", 1, 200, 100, {-40, 20, 200, 100}},
        {"tall picture on a phone", 0, 100, 400, {48, 20, 25, 100}},
        {"small picture on a phone", 0, 50, 50, {35, 45, 50, 50}},
        {"small picture on a tablet", 1, 50, 50, {35, 45, 50, 50}},
    };
    for (const Case& c : cases) {
        // This has to come before the thumbnail is made, because the constructor reads the device
        // kind once and keeps the answer in its flags. The old idiom returns at the end of each
        // pass.
        ScopedIdiom idiom(c.m_Idiom);
        std::shared_ptr<Thumbnail> thumbnail = MakeThumbnail();
        EXPECT_EQ(thumbnail->GetFlags(), c.m_Idiom == 0 ? 1u : 0u) << c.m_Name;
        thumbnail->SetIcon(MakePicture(c.m_Width, c.m_Height));
        // SetIcon only gives the sprite the picture's own size. The centring and shrinking happen
        // in this call, which stands in for a layout pass.
        thumbnail->OnEvaluateLayout();
        const BaseRectangle<int> bounds = thumbnail->GetIcon()->GetBounds();
        EXPECT_EQ(bounds.x, c.m_Bounds.x) << c.m_Name;
        EXPECT_EQ(bounds.y, c.m_Bounds.y) << c.m_Name;
        EXPECT_EQ(bounds.width, c.m_Bounds.width) << c.m_Name;
        EXPECT_EQ(bounds.height, c.m_Bounds.height) << c.m_Name;
        EXPECT_TRUE(thumbnail->GetIcon()->GetVisible()) << c.m_Name;
        EXPECT_EQ(thumbnail->GetIcon()->GetBlending(), Thumbnail::kIconBlending) << c.m_Name;
    }
}

TEST(Thumbnail, APictureThatIsMissingHidesTheIcon)
{
    std::shared_ptr<Thumbnail> thumbnail = MakeThumbnail();
    thumbnail->SetIcon(MakePicture(10, 10));
    ASSERT_TRUE(thumbnail->GetIcon()->GetVisible());
    // Neither a pack nor a loose file has this name, so the search gives a null picture and
    // SetIcon hides the sprite.
    thumbnail->SetIcon(CString("no_such_picture.png"));
    EXPECT_FALSE(thumbnail->GetIcon()->GetVisible());
    EXPECT_FALSE(Thumbnail::CanLoadImage("no_such_picture.png"));
    EXPECT_FALSE(Thumbnail::FindTextureImage(""));
    // The blending reaches the sprite even while it is hidden and has no picture.
    thumbnail->SetIconBlending(3);
    EXPECT_EQ(thumbnail->GetIcon()->GetBlending(), 3);

    // Without an IMAGE sprite the calls do nothing.
    auto bare = std::make_shared<Thumbnail>(nullptr);
    bare->SetIcon(MakePicture(10, 10));
    bare->SetIconBlending(3);
    bare->OnEvaluateLayout();
    EXPECT_FALSE(bare->GetIcon());
}

TEST(Thumbnail, APictureSetInCodeSurvivesTheLayoutsTexturePackChange)
{
    std::shared_ptr<Thumbnail> thumbnail = MakeThumbnail();
    const std::shared_ptr<TextureImage> picture = MakePicture(10, 10);
    thumbnail->SetIcon(picture);
    const scene2d_new::layouts::TexturePackChangedLayoutEvent changed({}, true);
    EXPECT_FALSE(thumbnail->OnEvent(changed));
    // The event is given a second time through SendEvent, so the picture has to survive both ways
    // in.
    thumbnail->SendEvent(changed);
    EXPECT_EQ(thumbnail->GetIcon()->GetImage(), picture);
}

TEST(ListItemThumbnail, ThePictureGoesBelowTheFrameAndFitsIt)
{
    struct Case {
        const char* m_Name;
        int32_t m_Idiom;
        bool m_ForceFit;
        BaseRectangle<int> m_Bounds;
    };
    // The box and picture are those of the wide case above, so the numbers are the same: 100 by 50
    // at 10, 45 when fitted, 200 by 100 at -40, 20 when not. The last case shows that asking for
    // the fit overrides the tablet's default.
    const Case cases[] = {
        {"phone", 0, false, {10, 45, 100, 50}},
        {"tablet", 1, false, {-40, 20, 200, 100}},
        {"tablet told to fit", 1, true, {10, 45, 100, 50}},
    };
    for (const Case& c : cases) {
        ScopedIdiom idiom(c.m_Idiom);
        auto item = std::make_shared<UIListItem>(Symbol("ITEM"), nullptr);
        auto frame = std::make_shared<scene2d_new::Sprite>();
        // The frame carries the box that the picture is fitted to; the item itself is given none.
        frame->SetBox(10.0f, 20.0f, 100.0f, 100.0f, false);
        item->AppendChild(frame);
        ListItemThumbnail thumbnail;
        if (c.m_ForceFit)
            thumbnail.ScaleThumbnailToFit(true);
        thumbnail.SetFrame(frame);
        thumbnail.SetIcon(item.get(), MakePicture(200, 100), nullptr);
        ASSERT_EQ(item->GetChildren().size(), 2u) << c.m_Name;
        // The frame was appended first, yet the new sprite stands at index 0. It has been put in
        // front of the other children in the list so that the frame covers it.
        EXPECT_EQ(item->GetChildren()[0], thumbnail.GetIcon()) << c.m_Name;
        thumbnail.UpdateIconPosition();
        const BaseRectangle<int> bounds = thumbnail.GetIcon()->GetBounds();
        EXPECT_EQ(bounds.x, c.m_Bounds.x) << c.m_Name;
        EXPECT_EQ(bounds.y, c.m_Bounds.y) << c.m_Name;
        EXPECT_EQ(bounds.width, c.m_Bounds.width) << c.m_Name;
        EXPECT_EQ(bounds.height, c.m_Bounds.height) << c.m_Name;
        // A second picture reuses the sprite; no picture hides it.
        thumbnail.SetIcon(item.get(), nullptr, frame);
        EXPECT_EQ(item->GetChildren().size(), 2u) << c.m_Name;
        EXPECT_FALSE(thumbnail.GetIcon()->GetVisible()) << c.m_Name;
    }
    ListItemThumbnail none;
    // With neither an item nor a frame no sprite is made, and the position update that follows has
    // to cope with that.
    none.SetIcon(nullptr, MakePicture(1, 1), nullptr);
    EXPECT_FALSE(none.GetIcon());
    none.UpdateIconPosition();
}

TEST(IconWidget, PicksUpItsIconHiddenAndItsNullIcon)
{
    auto widget = std::make_shared<IconWidget>(nullptr);
    auto icon = std::make_shared<scene2d_new::Sprite>();
    icon->SetIdentifier(qf::Symbol("ICON"));
    auto nullIcon = std::make_shared<scene2d_new::Sprite>();
    nullIcon->SetIdentifier(qf::Symbol("NULL_ICON"));
    // This one is appended last, so it would end up as the icon if the widget did not go by the
    // names.
    auto other = std::make_shared<scene2d_new::Sprite>();
    other->SetIdentifier(qf::Symbol("FRAME"));
    for (const auto& node : {icon, nullIcon, other})
        widget->AppendChild(node);
    EXPECT_EQ(widget->GetIcon(), icon);
    // Before a picture is set, the ICON sprite is hidden while NULL_ICON stays visible.
    EXPECT_FALSE(icon->GetVisible());
    EXPECT_EQ(widget->GetNullIcon(), nullIcon);
    EXPECT_TRUE(nullIcon->GetVisible());
}

// Two packs of the published interface, mounted where no other test looks.
class TexturePackCacheReferenceTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // This runs once, before the first test of the suite, and the mount stays in place for all
        // of them.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(ZT_PUBLISHED_CONTENT_DIR), "/refpacks");
    }
    static bool Loaded(const char* pack)
    {
        // The cache itself is asked, not the reference, so the tests see what is loaded and not
        // what a holder believes. The cache has to exist, as the pointer is used unchecked.
        return scene2d_new::layouts::LayoutCache::GetLayoutCache()->FindTexturePack(pack) != nullptr;
    }
    static constexpr const char* kCommon = "/refpacks/texturepacks_ui/common.m3g";
    static constexpr const char* kMask = "/refpacks/texturepacks_ui/alphamask.m3g";
};

TEST_F(TexturePackCacheReferenceTest, SetPackIDLoadsAndReleasesByItsRules)
{
    {
        TexturePackCacheReference reference;
        reference.SetPackID(kCommon);
        EXPECT_TRUE(Loaded(kCommon));
        // The same identifier neither releases nor loads.
        reference.SetPackID(kCommon);
        EXPECT_TRUE(Loaded(kCommon));
        reference.SetPackID(kMask);
        EXPECT_FALSE(Loaded(kCommon));
        EXPECT_TRUE(Loaded(kMask));
        reference.SetPackID("");
        EXPECT_FALSE(Loaded(kMask));
        EXPECT_TRUE(reference.GetPackID().empty());
        // A pack is loaded again so that the destructor has something to release at the end of the
        // block.
        reference.SetPackID(kMask);
    }
    // Destruction releases.
    EXPECT_FALSE(Loaded(kMask));
}

TEST_F(TexturePackCacheReferenceTest, ACopyTakesThePackOverAndOneReleaseUnloadsItForAll)
{
    // The source is on the heap so that it can be destroyed while the copy still lives.
    auto source = std::make_unique<TexturePackCacheReference>();
    source->SetPackID(kCommon);
    TexturePackCacheReference copy(*source);
    EXPECT_TRUE(source->GetPackID().empty());
    EXPECT_EQ(copy.GetPackID(), CString(kCommon));
    // The source gave its identifier away, so its destructor must leave the pack loaded for the
    // copy.
    source.reset();
    EXPECT_TRUE(Loaded(kCommon));

    // Two holders of one pack: the first release unloads it for both.
    TexturePackCacheReference second;
    second.SetPackID(kCommon);
    second.ClearPackID(TexturePackCacheReference::kClearRelease);
    EXPECT_FALSE(Loaded(kCommon));
    // The copy is not told of the unloading and still names the pack: GetPackID gives what was
    // asked for, which need not be loaded any more.
    EXPECT_EQ(copy.GetPackID(), CString(kCommon));

    // Detaching forgets without releasing.
    TexturePackCacheReference third;
    third.SetPackID(kMask);
    third.ClearPackID(TexturePackCacheReference::kClearDetach);
    EXPECT_TRUE(third.GetPackID().empty());
    EXPECT_TRUE(Loaded(kMask));
    // After the detach no reference will release this pack, so the test does it by hand; otherwise
    // it would stay loaded after the test.
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->ReleaseTexturePack(kMask);
}

} // namespace
} // namespace qf::app
