// Texture packs assembled here by hand, without the pack tool, so that a
// misreading of the format shared by the tool and the loader cannot pass:
// pages, boxes, blank images per page, names, and the boxes that are skipped.
#include "qf/scene2dnew/TexturePack.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/scene2dnew/TextureImage.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using qf::serialization::FieldType;

// An unset page or contentScale, or withRects set to false, leaves the key out of the stored box
// instead of writing a default, so the loader meets a key that is really missing.
struct HandBox {
    std::string name;
    std::optional<int> page;
    int sourceWidth, sourceHeight;
    std::optional<int> contentScale;
    qf::BaseRectangle<int> sourceRect;
    qf::BaseRectangle<int> destRect;
    bool withRects = true;
};

// A table of contents written the long way: a box with every key is of a
// declared "Box" struct with its rectangles inline; one that lacks keys is an
// ad-hoc object holding "Rectangle" values.
qf::MemoryBuffer HandTableOfContents(const std::vector<HandBox>& boxes, std::optional<bool> premultiplied)
{
    qf::serialization::Database database;
    qf::serialization::Struct rectangle = database.CreateStruct("Rectangle");
    for (const char* field : {"x", "y", "width", "height"})
        rectangle.AddField(field, FieldType(qf::serialization::TYPE_INT32, 0));
    const FieldType rectangleType(qf::serialization::TYPE_STRUCT, rectangle.GetIndex());
    // The integer fields mix 8, 16 and 32 bits, so a loader that reads them at one fixed width
    // instead of by their declared type fails on the complete boxes.
    qf::serialization::Struct boxStruct = database.CreateStruct("Box");
    boxStruct.AddField("name", FieldType(qf::serialization::TYPE_CSTRING, 0));
    boxStruct.AddField("texture", FieldType(qf::serialization::TYPE_INT32, 0));
    boxStruct.AddField("source_width", FieldType(qf::serialization::TYPE_INT16, 0));
    boxStruct.AddField("source_height", FieldType(qf::serialization::TYPE_INT32, 0));
    boxStruct.AddField("content_scale", FieldType(qf::serialization::TYPE_INT8, 0));
    boxStruct.AddField("source_rect", rectangleType);
    boxStruct.AddField("dest_rect", rectangleType);

    qf::serialization::Object root = database.GetRoot();
    // This tests whether a value was given, not the value itself: false is still written, and
    // nullopt leaves the key out, which the tests expect to read back as true.
    if (premultiplied)
        root.Set("is_alpha_premultiplied", *premultiplied);
    qf::serialization::Array array = root.GetOrCreateArray(
        "boxes", FieldType(qf::serialization::TYPE_OBJECT, 0), static_cast<int>(boxes.size()));
    for (size_t i = 0; i < boxes.size(); ++i) {
        const HandBox& box = boxes[i];
        // One missing key is enough for the ad-hoc form: "button" below has a page, a scale and
        // rectangles and uses the declared struct, while "icon" has no scale and does not.
        const bool complete = box.page && box.contentScale && box.withRects;
        qf::serialization::Object stored = complete ? database.CreateObject(boxStruct) : database.CreateObject();
        stored.Set("name", box.name.c_str());
        stored.Set("source_width", box.sourceWidth);
        stored.Set("source_height", box.sourceHeight);
        if (box.page)
            stored.Set("texture", *box.page);
        if (box.contentScale)
            stored.Set("content_scale", *box.contentScale);
        if (box.withRects) {
            const std::pair<const char*, qf::BaseRectangle<int>> rects[] = {{"source_rect", box.sourceRect},
                                                                           {"dest_rect", box.destRect}};
            for (const auto& [key, value] : rects) {
                // In a complete box the rectangle is already part of the struct, so GetObject
                // gives a handle that writes in place. An ad-hoc box has no such member yet, so a
                // separate Rectangle is filled and then stored under the key.
                qf::serialization::Object rect = complete ? stored.GetObject(key) : database.CreateObject(rectangle);
                rect.Set("x", value.x);
                rect.Set("y", value.y);
                rect.Set("width", value.width);
                rect.Set("height", value.height);
                if (!complete) {
                    EXPECT_TRUE(stored.Set(key, rect, rectangleType));
                }
            }
        }
        EXPECT_TRUE(array.Set(static_cast<int>(i), stored));
    }
    qf::MemoryBuffer bytes;
    qf::MemoryBufferStream stream(bytes);
    EXPECT_TRUE(database.Save(stream));
    return bytes;
}

midp::ReferenceCountedPointer<m3g::Image2D> HandPage(int width, int height)
{
    return midp::ReferenceCountedPointer<m3g::Image2D>(new m3g::Image2D(m3g::Image2D::RGBA, width, height));
}

// A group first (carrying the table), then the pages among other objects.
qf::m3g::Object3DVector HandPackObjects(const std::vector<HandBox>& boxes, std::optional<bool> premultiplied,
                                        std::vector<midp::ReferenceCountedPointer<m3g::Image2D>> pages)
{
    // Boxes refer to pages by their order among the images, not by their place in this list. With
    // two pages the list is table group, page 0, group, page 1, group, so page 1 sits at index 3
    // and the extra groups must not shift the numbering.
    qf::m3g::Object3DVector objects;
    midp::ReferenceCountedPointer<m3g::Group> first(new m3g::Group());
    first->SetUserData(qf::TexturePack::kTableOfContentsUserData, HandTableOfContents(boxes, premultiplied));
    objects.emplace_back(first.get());
    for (const auto& page : pages) {
        objects.emplace_back(page.get());
        objects.emplace_back(new m3g::Group());
    }
    return objects;
}

TEST(TexturePack, HandAssembledPackHasItsBoxesOnTheirPagesWithBlanksPerPage)
{
    auto page0 = HandPage(1024, 512);
    auto page1 = HandPage(64, 32);
    const std::vector<HandBox> boxes = {
        {"button", 0, 101, 51, 2, {2, 4, 97, 43}, {256, 128, 64, 32}},
        {"__blank", 0, 4, 4, 1, {0, 0, 4, 4}, {1000, 500, 4, 4}},
        {"icon", 1, 16, 8, std::nullopt, {0, 0, 16, 8}, {16, 0, 32, 8}},
        {"__blank", 1, 4, 4, 1, {0, 0, 4, 4}, {0, 28, 4, 4}},
        {"__blankX", 1, 4, 4, 1, {0, 0, 4, 4}, {8, 28, 4, 4}},
        {"", std::nullopt, 2, 2, 1, {0, 0, 2, 2}, {0, 0, 2, 2}},
    };
    auto pack = qf::TexturePack::Load(HandPackObjects(boxes, false, {page0, page1}));
    ASSERT_TRUE(pack->IsValid());
    EXPECT_FALSE(pack->IsAlphaPremultiplied());
    // Six boxes give five entries because two are named "__blank". A lookup by that name finds
    // page 0's, which comes first, but page 1's must still be kept for the images on its page.
    EXPECT_EQ(pack->GetImages().size(), 5u);

    auto button = pack->GetImage("button");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetTexture(), nullptr);
    EXPECT_EQ(button->GetTexture()->GetImage(), page0.get());
    // Sampling stays on the base level and clamps in both directions, so an image touching the
    // page's border does not pick up texels from the opposite side.
    EXPECT_EQ(button->GetTexture()->GetLevelFilter(), m3g::Texture2D::FILTER_BASE_LEVEL);
    EXPECT_EQ(button->GetTexture()->GetImageFilter(), m3g::Texture2D::FILTER_LINEAR);
    EXPECT_EQ(button->GetTexture()->GetWrappingS(), m3g::Texture2D::WRAP_CLAMP);
    EXPECT_EQ(button->GetTexture()->GetWrappingT(), m3g::Texture2D::WRAP_CLAMP);
    // Coordinates are the destination box divided by the 1024 x 512 page, with the vertical axis
    // turned over: left 256 / 1024 = 0.25, right (256 + 64) / 1024 = 0.3125, top 1 - 128 / 512 =
    // 0.75, bottom 1 - (128 + 32) / 512 = 0.6875.
    EXPECT_FLOAT_EQ(button->GetTextureLeft(), 0.25f);
    EXPECT_FLOAT_EQ(button->GetTextureTop(), 0.75f);
    EXPECT_FLOAT_EQ(button->GetTextureRight(), 0.3125f);
    EXPECT_FLOAT_EQ(button->GetTextureBottom(), 0.6875f);
    // The destination box stays in page pixels; the content scale of 2 applies to the source
    // sizes. Width and height divide as integers, 101 / 2 = 50 and 51 / 2 = 25, while the trimmed
    // box keeps its halves: 97 / 2 = 48.5 and 43 / 2 = 21.5.
    EXPECT_EQ(button->GetDestRect(), (qf::BaseRectangle<int>{256, 128, 64, 32}));
    EXPECT_EQ(button->GetWidth(), 50);
    EXPECT_EQ(button->GetHeight(), 25);
    EXPECT_EQ(button->GetTrimmedRect(), (qf::BaseRectangle<float>{1.0f, 2.0f, 48.5f, 21.5f}));
    EXPECT_FALSE(button->IsPremultiplied());

    // Each page's images borrow that page's blank; the blank has none.
    auto blank0 = pack->GetImage(qf::TexturePack::kBlankImageName);
    ASSERT_NE(blank0, nullptr);
    // Images on one page share a single texture object, not merely the same Image2D.
    EXPECT_EQ(blank0->GetTexture(), button->GetTexture());
    EXPECT_EQ(button->GetBlankImage(), blank0);
    EXPECT_EQ(blank0->GetBlankImage(), nullptr);
    auto icon = pack->GetImage("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetTexture()->GetImage(), page1.get());
    // This box has no "content_scale", and a missing scale counts as 1.
    EXPECT_EQ(icon->GetContentScale(), 1);
    ASSERT_NE(icon->GetBlankImage(), nullptr);
    EXPECT_EQ(icon->GetBlankImage()->GetTexture(), icon->GetTexture());
    // The box at (0, 28) identifies page 1's own blank, although the lookup by name gives page
    // 0's.
    EXPECT_EQ(icon->GetBlankImage()->GetDestRect(), (qf::BaseRectangle<int>{0, 28, 4, 4}));
    // A name that only begins like the blank's is an ordinary image.
    auto blankX = pack->GetImage("__blankX");
    ASSERT_NE(blankX, nullptr);
    EXPECT_EQ(blankX->GetBlankImage(), icon->GetBlankImage());
    EXPECT_EQ(icon->GetBlankImage()->GetBlankImage(), nullptr);
    // A box without "texture" lies on page 0.
    auto unnamed = pack->GetImage("");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetTexture(), button->GetTexture());

    for (auto mode : {qf::TexturePack::kImageWarningsOn, qf::TexturePack::kImageWarningsQuiet}) {
        EXPECT_EQ(pack->GetImage("missing", mode), nullptr);
        EXPECT_EQ(pack->GetImage("icon", mode), icon);
    }
}

TEST(TexturePack, BoxesAndPacksThatCannotStandAreLeftOut)
{
    const qf::BaseRectangle<int> rect{0, 0, 8, 8};
    struct Case {
        const char* what;
        std::vector<HandBox> boxes;
        std::optional<bool> premultiplied;
        // Names that must load (with their source width), names that must not.
        std::vector<std::pair<std::string, int>> present;
        std::vector<std::string> absent;
        bool premultipliedRead;
    };
    // Boxes that share a name differ in source width, and their scale is 1, so GetWidth tells
    // which of them was kept: 10 and not 20 for "twin", and 16 for "late" because its first box
    // asks for page 5 when there are two pages.
    const std::vector<Case> cases = {
        {"first of two equal names wins",
         {{"twin", 0, 10, 8, 1, rect, rect}, {"twin", 0, 20, 8, 1, rect, rect}},
         true,
         {{"twin", 10}},
         {},
         true},
        {"page outside the file, negative page, scale 0 and below, no rectangles",
         {{"beyond", 2, 8, 8, 1, rect, rect},
          {"negative", -1, 8, 8, 1, rect, rect},
          {"flat", 0, 8, 8, 0, rect, rect},
          {"inverted", 0, 8, 8, -2, rect, rect},
          {"shapeless", 0, 8, 8, 1, rect, rect, false},
          {"kept", 1, 8, 8, 1, rect, rect}},
         std::nullopt,
         {{"kept", 8}},
         {"beyond", "negative", "flat", "inverted", "shapeless"},
         true},
        {"a skipped first box leaves the name to the next", 
         {{"late", 5, 8, 8, 1, rect, rect}, {"late", 0, 16, 8, 1, rect, rect}},
         false,
         {{"late", 16}},
         {},
         false},
    };
    for (const Case& c : cases) {
        auto pack = qf::TexturePack::Load(HandPackObjects(c.boxes, c.premultiplied, {HandPage(32, 32), HandPage(16, 16)}));
        SCOPED_TRACE(c.what);
        // The count is compared as well as the names, so a box that loads under a name not listed
        // fails too.
        EXPECT_EQ(pack->GetImages().size(), c.present.size());
        EXPECT_EQ(pack->IsAlphaPremultiplied(), c.premultipliedRead);
        for (const auto& [name, width] : c.present) {
            auto image = pack->GetImage(name.c_str());
            ASSERT_NE(image, nullptr) << name;
            EXPECT_EQ(image->GetWidth(), width) << name;
        }
        for (const std::string& name : c.absent)
            EXPECT_EQ(pack->GetImage(name.c_str()), nullptr) << name;
    }
}

TEST(TexturePack, FilesWithoutPagesOrTableGiveAPackThatIsNotValid)
{
    // This box would load given its page and table, so a failed lookup of "image" below comes from
    // the pack and not from the box.
    const std::vector<HandBox> boxes = {{"image", 0, 8, 8, 1, {0, 0, 8, 8}, {0, 0, 8, 8}}};

    // Pages but no user data 500 on the first object.
    qf::m3g::Object3DVector untitled = HandPackObjects(boxes, true, {HandPage(8, 8)});
    // The first object carried the table, so putting a bare group in its place removes the table
    // and leaves the page.
    untitled.front() = midp::ReferenceCountedPointer<m3g::Object3D>(new m3g::Group());
    // A table but no page.
    qf::m3g::Object3DVector pageless = HandPackObjects(boxes, true, {});
    // A table that is not a database.
    qf::m3g::Object3DVector garbled = HandPackObjects(boxes, true, {HandPage(8, 8)});
    midp::ReferenceCountedPointer<m3g::Group> holder(new m3g::Group());
    const char junk[] = "not a database at all";
    holder->SetUserData(qf::TexturePack::kTableOfContentsUserData, qf::MemoryBuffer(junk, sizeof(junk)));
    garbled.front() = holder.get();

    // The last entry has no objects at all. In each case Load has to return a pack that answers
    // lookups with null, instead of returning null itself.
    for (const auto& objects : {untitled, pageless, garbled, qf::m3g::Object3DVector()}) {
        auto pack = qf::TexturePack::Load(objects);
        ASSERT_NE(pack, nullptr);
        EXPECT_FALSE(pack->IsValid());
        EXPECT_EQ(pack->GetImage("image"), nullptr);
    }
    // The overload that takes a path must keep the same promise when there is no file to read.
    auto missing = qf::TexturePack::Load(qf::CString("/published/texturepacks_ui/missing.m3g"));
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->IsValid());
}

} // namespace
