// Layout entities read from a layout database: the common fields bound by
// name, kinds from the content structures, clips and exclusions, the copies
// of referenced layouts and the overrides applied to them, and the nodes
// each kind becomes.
#include "qf/scene2dnew/LayoutEntity.h"

#include "qf/scene2dnew/AnimationClip.h"
#include "qf/scene2dnew/Button.h"
#include "qf/scene2dnew/Gradient.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/scene2dnew/Widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::CString;
using qf::Symbol;
using qf::scene2d_new::layouts::BaseLayoutEntity;
using qf::scene2d_new::layouts::GradientEntity;
using qf::scene2d_new::layouts::ImageEntity;
using qf::scene2d_new::layouts::LayoutCache;
using qf::scene2d_new::layouts::LayoutEntity;
using qf::scene2d_new::layouts::LayoutTestLayouts;
using qf::scene2d_new::layouts::SubLayoutEntity;
using qf::scene2d_new::layouts::TextEntity;
using qf::scene2d_new::layouts::Widget;
using qf::serialization::Object;

// Registers the database with a cache of the test's own.
void EntityTestRegister(LayoutCache& cache, LayoutTestLayouts& layouts, const std::string& name)
{
    // The database is saved under the given name with ".sb" added, and the cache loads what that
    // save returns, so tests finish editing their objects before this call. Layouts are then
    // looked up by their own names, not by this one: the test that saves "common" asks the cache
    // for "main".
    cache.LoadLayouts(qf::scene2d_new::layouts::LayoutTestSave(layouts.GetDatabase(), name + ".sb"), false);
}

// The reference points into an entity owned by the tree, so the caller must hold the root for as
// long as it uses the child. An index past the end makes at() throw std::out_of_range, which fails
// the test instead of reading a child that is not there.
const LayoutEntity& EntityTestChild(const SubLayoutEntity& root, size_t index)
{
    return *root.GetChildren().at(index);
}

// Two entities cover both sides of the reader. "full" gives its keys values that differ from the
// defaults checked on the second entity, for example maskenabled false against true and visible
// true against false. A key looked up under a wrong name would leave the default in place and fail
// the first half.
TEST(LayoutEntity, ReadsTheCommonFieldsByName)
{
    LayoutTestLayouts db;
    Object layout = db.AddLayout("main");
    Object full = db.AddEntity(layout, "full");
    // The eight numbers run left, top, left anchor, top anchor, then right, bottom, right anchor,
    // bottom anchor. The edges array below lists the fields in that same order, so the two must
    // change together.
    full.Set("rect", db.MakeRect({1, 2, 0.25f, 0.5f, -3, -4, 1, 0.75f}));
    full.Set("color", db.MakeColor(10, 20, 30, 40));
    full.Set("rotation", 45.0f);
    db.SetEnum(full, "blendmode", db.m_BlendMode, "AlphaAdd");
    full.Set("maskenabled", false);
    full.Set("visible", true);
    full.Set("properties", db.MakeProperties({{"sound", "click"}, {"count", "3"}}));
    Object bare = db.AddEntity(layout, nullptr);
    // Takes the key away altogether, so that the reader meets an entity with no rectangle, not one
    // whose rectangle holds zeros.
    bare.Unset("rect");

    LayoutCache cache;
    EntityTestRegister(cache, db, "common");
    const auto root = cache.GetLayoutData("main");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->GetChildren().size(), 2u);

    const LayoutEntity& read = EntityTestChild(*root, 0);
    const qf::scene2d_new::layouts::Rectangle& rect = read.GetRect();
    const float edges[] = {rect.m_Left, rect.m_Top, rect.m_AnchorLeft, rect.m_AnchorTop,
                           rect.m_Right, rect.m_Bottom, rect.m_AnchorRight, rect.m_AnchorBottom};
    const float expected[] = {1, 2, 0.25f, 0.5f, -3, -4, 1, 0.75f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(edges[i], expected[i]) << "edge " << i;
    EXPECT_EQ(read.GetColor().m_R, 10);
    EXPECT_EQ(read.GetColor().m_A, 40);
    EXPECT_FLOAT_EQ(read.GetRotation(), 45.0f);
    // The blend mode is held as the number stored for the enum entry, not as its position:
    // "AlphaAdd" reads as 65, and the first entry, which the bare entity gets, as 64.
    EXPECT_EQ(read.GetBlendMode(), 65);
    EXPECT_FALSE(read.GetMaskEnabled());
    EXPECT_TRUE(read.GetVisible());
    EXPECT_EQ(read.GetIdentifier(), Symbol("full"));
    EXPECT_EQ(read.GetProperties().at("sound"), "click");
    // Property values stay text, so a count comes back as the string "3" and whoever uses it has
    // to convert it.
    EXPECT_EQ(read.GetProperties().at("count"), "3");
    EXPECT_EQ(read.GetType(), BaseLayoutEntity::EntityGroup);
    EXPECT_EQ(read.GetParent(), root.get());

    // Missing keys: mask-enabled, invisible, opaque white, the first
    // stored blend mode, and without a rectangle the all-zero one.
    const LayoutEntity& defaults = EntityTestChild(*root, 1);
    EXPECT_TRUE(defaults.GetMaskEnabled());
    EXPECT_FALSE(defaults.GetVisible());
    EXPECT_EQ(defaults.GetColor().m_G, 255);
    EXPECT_EQ(defaults.GetColor().m_A, 255);
    EXPECT_EQ(defaults.GetBlendMode(), 64);
    EXPECT_FLOAT_EQ(defaults.GetRect().m_AnchorRight, 0.0f);
    EXPECT_TRUE(defaults.GetProperties().empty());
    EXPECT_NE(read.GetObjectID(), defaults.GetObjectID());
}

TEST(LayoutEntity, KindComesFromTheContentStructure)
{
    LayoutTestLayouts db;
    Object layout = db.AddLayout("kinds");
    Object image = db.MakeImage("icon");
    db.SetEnum(image, "stretch", db.m_StretchMode, "Repeat");
    db.AddEntity(layout, "image", image);
    Object text = db.MakeText("missing_font", "HELLO");
    db.SetEnum(text, "halign", db.m_HAlignment, "HCENTER");
    db.SetEnum(text, "valign", db.m_VAlignment, "BASELINE");
    db.SetEnum(text, "overflow", db.m_TextOverflow, "PINGPONG");
    db.SetEnum(text, "case_transform", db.m_CaseTransform, "LOWERCASE");
    text.Set("mock_string", qf::String(L"Mock \u00e9"));
    text.Set("formatting", true);
    text.Set("line_height_modifier", -2);
    db.AddEntity(layout, "text", text);
    db.AddEntity(layout, "fill", db.MakeFillRect());
    Object gradient = db.MakeGradient();
    // GetObject gives a handle to the gradient's own colour object, not a detached copy, so
    // setting "g" here changes the gradient that is added on the next line.
    gradient.GetObject("color2").Set("g", 7);
    db.AddEntity(layout, "gradient", gradient);
    db.AddEntity(layout, "group");
    // Content that is not one of the five structures is a group too.
    db.AddEntity(layout, "adhoc", db.MakeProperties({{"image", "x"}}));

    LayoutCache cache;
    EntityTestRegister(cache, db, "kinds");
    const auto root = cache.GetLayoutData("kinds");
    ASSERT_TRUE(root);
    // Listed in the order of the AddEntity calls above, since children keep that order. The last
    // entry is "adhoc", whose content has an "image" key but is still a group: the structure of
    // the content decides the kind, not the keys it happens to hold.
    const BaseLayoutEntity::EntityType kinds[] = {BaseLayoutEntity::EntityImage,    BaseLayoutEntity::EntityText,
                                                  BaseLayoutEntity::EntityFillRect, BaseLayoutEntity::EntityGradient,
                                                  BaseLayoutEntity::EntityGroup,    BaseLayoutEntity::EntityGroup};
    ASSERT_EQ(root->GetChildren().size(), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_EQ(EntityTestChild(*root, i).GetType(), kinds[i]) << i;

    // A dynamic_cast to a reference throws std::bad_cast on a mismatch, so these casts also check
    // the class of the entity that was built, which GetType alone does not show.
    const auto& readImage = dynamic_cast<const ImageEntity&>(EntityTestChild(*root, 0));
    EXPECT_EQ(readImage.GetImageName(), "icon");
    EXPECT_EQ(readImage.GetStretchMode(), ImageEntity::StretchRepeat);
    const auto& readText = dynamic_cast<const TextEntity&>(EntityTestChild(*root, 1));
    // Enum names arrive as plain numbers in these fields: HCENTER is 1, BASELINE 1, PINGPONG 3 and
    // LOWERCASE 2. Reordering the enum on either side would break the match.
    EXPECT_EQ(readText.m_HorizontalAlignment, 1);
    EXPECT_EQ(readText.m_VerticalAlignment, 1);
    EXPECT_EQ(readText.m_Overflow, 3);
    EXPECT_EQ(readText.m_CaseTransform, 2);
    EXPECT_EQ(readText.m_StringID, Symbol("HELLO"));
    EXPECT_EQ(readText.m_Font, Symbol("missing_font"));
    EXPECT_EQ(readText.m_MockString, qf::String(L"Mock \u00e9"));
    EXPECT_TRUE(readText.m_Formatting);
    EXPECT_EQ(readText.m_LineHeightModifier, -2);
    // A font the font database lacks: no description, and no failure.
    EXPECT_EQ(readText.m_FontDescription, nullptr);
    const auto& readGradient = dynamic_cast<const GradientEntity&>(EntityTestChild(*root, 3));
    EXPECT_EQ(readGradient.GetSecondColor().m_G, 7);
}

// The layout declares five clips over one common frame line, and each entity cuts its own tracks
// and events down to the range of each clip. The clips are chosen to overlap in name and range, so
// the results show which clip wins a lookup, where a range ends and what a rate of zero does.
TEST(LayoutEntity, ClipsFollowTheLayoutsClipsMinusExclusions)
{
    LayoutTestLayouts db;
    Object layout = db.AddLayout("clips");
    Object moving = db.AddEntity(layout, "moving");
    Object still = db.AddEntity(layout, "still");
    // The arguments after the name are the frame rate, the first frame and the last: frames 5 to
    // 10 at 10 per second last (10 - 5) / 10 = 0.5 s. The second "intro" lasts 40 / 20 = 2 s, and
    // these different lengths tell the two apart below.
    Object intro = db.AddClip(layout, "intro", 10.0f, 5, 10, "PingPong");
    // The exclusion names the entity object and sits on this one clip, so it does not reach the
    // second clip called "intro".
    LayoutTestLayouts::Append(intro, "exclude", still);
    db.AddClip(layout, "intro", 20.0f, 0, 40);
    db.AddClip(layout, "", 10.0f, 0, 10);
    db.AddClip(layout, "", 10.0f, 0, 20);
    db.AddClip(layout, "frozen", 0.0f, 0, 10);
    // Keyframes at frames 0 and 10 on "left"; events at 5 and 10.
    Object track = db.GetDatabase().CreateObject();
    track.Set("target", Symbol("left"));
    // Key times are frames of the layout's line, not seconds and not relative to a clip. The value
    // rises from 0 at frame 0 to 1 at frame 10.
    for (const auto& [frame, value] : {std::pair<int, float>{0, 0.0f}, {10, 1.0f}}) {
        Object keyframe = db.GetDatabase().CreateObject();
        keyframe.Set("time", frame);
        keyframe.Set("value", value);
        keyframe.Set("interpolation", 1);
        LayoutTestLayouts::Append(track, "keyframes", keyframe);
    }
    LayoutTestLayouts::Append(moving, "animation_tracks", track);
    for (int frame : {5, 10}) {
        Object event = db.GetDatabase().CreateObject();
        event.Set("time", frame);
        event.Set("type", "PLAY_SOUND");
        event.Set("value", std::to_string(frame).c_str());
        LayoutTestLayouts::Append(moving, "events", event);
    }

    LayoutCache cache;
    EntityTestRegister(cache, db, "clips");
    const auto root = cache.GetLayoutData("clips");
    ASSERT_TRUE(root);

    // Child clips: "intro" once, each empty name again, 0 s for a rate of 0.
    const auto& childClips = root->GetChildClips();
    // Five declared clips give four child clips. The second "intro" is dropped because its name is
    // taken, and the 0.5 s length of the first entry shows that the earlier one is kept. Empty
    // names are not merged, so both remain.
    ASSERT_EQ(childClips.size(), 4u);
    EXPECT_FLOAT_EQ(childClips[0].m_Length, 0.5f);
    EXPECT_EQ(childClips[1].m_Name, Symbol());
    EXPECT_FLOAT_EQ(childClips[2].m_Length, 2.0f);
    EXPECT_EQ(childClips[3].m_Name, Symbol("frozen"));
    EXPECT_FLOAT_EQ(childClips[3].m_Length, 0.0f);

    const LayoutEntity& movingEntity = EntityTestChild(*root, 0);
    // Unlike the child clips, an entity's own list keeps both clips named "intro", hence five.
    // FindClip then returns the first of them, the one of 0.5 s.
    ASSERT_EQ(movingEntity.GetClips().size(), 5u);
    const auto clip = movingEntity.FindClip(Symbol("intro"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetRepeatMode(), qf::scene2d_new::layouts::AnimationClip::RepeatPingPong);
    EXPECT_FLOAT_EQ(clip->GetLength(), 0.5f);
    ASSERT_EQ(clip->GetTracks().size(), 1u);
    // Time 0 of the clip is frame 5 of the line, halfway between the keys at 0 and 10, so the
    // value is 0.5. Sampling without the clip's start frame would give 0.
    EXPECT_FLOAT_EQ(clip->GetTracks()[0]->Sample(0.0f), 0.5f);
    ASSERT_EQ(clip->GetEvents().size(), 1u); // the end frame's event belongs to the next clip
    EXPECT_EQ(clip->GetEvents()[0].m_Value, "5");
    const auto frozen = movingEntity.FindClip(Symbol("frozen"));
    ASSERT_TRUE(frozen);
    EXPECT_FLOAT_EQ(frozen->GetLength(), 0.0f);
    // With no length, time 0 yields the value at the clip's last frame: 1.0 from the key at frame
    // 10, not 0.0 from the key at frame 0.
    EXPECT_FLOAT_EQ(frozen->GetTracks()[0]->Sample(0.0f), 1.0f);

    // The excluded entity has no clip of that name, only the others.
    const LayoutEntity& stillEntity = EntityTestChild(*root, 1);
    EXPECT_EQ(stillEntity.GetClips().size(), 4u);
    // An exclusion works per clip, not per name. Only the first "intro" is missing here, so the
    // lookup falls through to the second, whose length is 2 s.
    EXPECT_EQ(stillEntity.FindClip(Symbol("intro"))->GetLength(), 2.0f);
}

// "card": a title text, an image and a nested "badge" layout with a
// gradient; "screen" uses card twice, the second time with overrides.
struct EntityTestCards {
    // As the first member it is destroyed last, after the object handles below that refer to its
    // contents.
    LayoutTestLayouts m_Db;
    Object m_Card;
    Object m_Screen;
    Object m_Plain;
    Object m_Custom;

    // Builds three levels: screen uses card, and card uses badge. The references are layout names.
    // The entities on the screen and the contents inside them are separate objects, and both can
    // carry properties. The "tone" set here goes on the content, while tests that need properties
    // on the entity set them on m_Custom.
    EntityTestCards()
    {
        Object badge = m_Db.AddLayout("badge");
        m_Db.AddEntity(badge, "shine", m_Db.MakeGradient());
        m_Card = m_Db.AddLayout("card");
        m_Card.Set("widget_class", "CardWidget");
        m_Card.Set("properties", m_Db.MakeProperties({{"style", "card"}, {"tone", "dark"}}));
        m_Db.AddClip(m_Card, "flip", 10.0f, 0, 10);
        m_Db.AddEntity(m_Card, "title", m_Db.MakeText("", "CARD_TITLE"));
        m_Db.AddEntity(m_Card, "picture", m_Db.MakeImage("card.png"));
        m_Db.AddEntity(m_Card, "badge", m_Db.MakeSubLayout("badge"));
        m_Screen = m_Db.AddLayout("screen");
        m_Plain = m_Db.AddEntity(m_Screen, "plain", m_Db.MakeSubLayout("card"));
        Object custom = m_Db.MakeSubLayout("card");
        custom.Set("properties", m_Db.MakeProperties({{"tone", "light"}}));
        m_Custom = m_Db.AddEntity(m_Screen, "custom", custom);
    }
};

TEST(SubLayoutEntity, CopiesTheReferencedLayoutDeeply)
{
    EntityTestCards cards;
    // Goes on the entity itself, beside the properties its content already has, so that both
    // sources are present for this copy.
    cards.m_Custom.Set("properties", cards.m_Db.MakeProperties({{"own", "yes"}}));

    LayoutCache cache;
    EntityTestRegister(cache, cards.m_Db, "copies");
    const auto card = cache.GetLayoutData("card");
    const auto screen = cache.GetLayoutData("screen");
    ASSERT_TRUE(card && screen);
    const auto& plain = dynamic_cast<const SubLayoutEntity&>(EntityTestChild(*screen, 0));
    const auto& custom = dynamic_cast<const SubLayoutEntity&>(EntityTestChild(*screen, 1));

    EXPECT_EQ(plain.GetType(), BaseLayoutEntity::EntitySubLayout);
    EXPECT_EQ(plain.m_LayoutName, "card");
    EXPECT_EQ(plain.m_WidgetClass, "CardWidget");
    ASSERT_EQ(plain.GetChildren().size(), 3u);
    ASSERT_EQ(plain.GetChildClips().size(), 1u);
    EXPECT_EQ(plain.GetChildClips()[0].m_Name, Symbol("flip"));
    for (size_t i = 0; i < 3; ++i) {
        // Copies of their own, adopted by the copy, sharing the clips.
        EXPECT_NE(plain.GetChildren()[i], card->GetChildren()[i]);
        EXPECT_NE(plain.GetChildren()[i], custom.GetChildren()[i]);
        EXPECT_EQ(plain.GetChildren()[i]->GetParent(), &plain);
        // Compares the pointers, not the clip contents: a copied entity refers to the very clip
        // object of its original, so changing a clip through one would show in the other. Index 0
        // exists because "flip" excludes no entity.
        EXPECT_EQ(plain.GetChildren()[i]->GetClips()[0], card->GetChildren()[i]->GetClips()[0]);
    }
    // The nested layout is copied too, down to its own children.
    const auto& badge = dynamic_cast<const SubLayoutEntity&>(EntityTestChild(plain, 2));
    ASSERT_EQ(badge.GetChildren().size(), 1u);
    EXPECT_EQ(EntityTestChild(badge, 0).GetType(), BaseLayoutEntity::EntityGradient);
    EXPECT_EQ(badge.m_DefaultSize.m_Width, 0);

    // Without properties of its own a copy takes the layout's; its content's
    // then replace any of the same name. With its own it takes none.
    EXPECT_EQ(plain.GetProperties().size(), 2u);
    EXPECT_EQ(plain.GetProperties().at("style"), "card");
    // The entity's own "own" keeps the layout's "style" and "tone" out, then the content adds
    // "tone" as "light", which makes two entries. Merging all three sources would have made three.
    EXPECT_EQ(custom.GetProperties().size(), 2u);
    EXPECT_EQ(custom.GetProperties().at("own"), "yes");
    EXPECT_EQ(custom.GetProperties().at("tone"), "light");
    EXPECT_EQ(custom.GetProperties().count("style"), 0u);
}

// Overrides are a list of elements, each naming a child entity and the properties to change on it.
// The test places such a list on the content of one copy, nests a second list to reach a child of
// a child, and then checks that the sibling copy and the source layouts still have their old
// values.
TEST(SubLayoutEntity, SubPropertiesOverrideOnlyTheirCopy)
{
    EntityTestCards cards;
    LayoutTestLayouts& db = cards.m_Db;
    Object content = cards.m_Custom.GetObject("content");
    // Only a carrier: Append needs an object and a key to build the array under, and the finished
    // array is then taken out and set where it belongs.
    Object overrides = db.GetDatabase().CreateObject();
    const auto override = [&](const char* entity, const Object& properties) {
        Object element = db.GetDatabase().CreateObject();
        element.Set("entity", Symbol(entity));
        element.Set("properties", properties);
        LayoutTestLayouts::Append(overrides, "list", element);
    };
    override("title", db.MakeProperties({{"StringID", "OTHER_TITLE"}}));
    override("title", db.MakeProperties({{"MockString", "Mock"}}));
    // Property names are matched with their case. "Image" takes effect and "image" does not,
    // although it comes later in the list.
    override("picture", db.MakeProperties({{"Image", "other.png"}, {"image", "ignored.png"}}));
    // No child of card has this name. The element is passed over and the rest of the list still
    // applies.
    override("nobody", db.MakeProperties({{"Image", "lost.png"}}));
    // One level further down, into the nested badge.
    Object nestedList = db.GetDatabase().CreateObject();
    Object nested = db.GetDatabase().CreateObject();
    nested.Set("entity", Symbol("shine"));
    Object color2 = db.GetDatabase().CreateObject();
    color2.Set("color2", db.MakeColor(1, 2, 3, 4));
    nested.Set("properties", color2);
    LayoutTestLayouts::Append(nestedList, "list", nested);
    Object badgeProperties = db.GetDatabase().CreateObject();
    // A sub-layout child takes a further list under "SubProperties" among its overriding
    // properties, and that list is applied to its own children. Here the path is custom, badge,
    // shine.
    badgeProperties.Set("SubProperties", nestedList.GetArray("list"));
    override("badge", badgeProperties);
    // Sets the list on the content of the "custom" entity only, so "plain", which refers to the
    // same card, gets no overrides.
    content.Set("subproperties", overrides.GetArray("list"));

    LayoutCache cache;
    EntityTestRegister(cache, db, "overrides");
    const auto screen = cache.GetLayoutData("screen");
    ASSERT_TRUE(screen);
    const auto& plain = dynamic_cast<const SubLayoutEntity&>(EntityTestChild(*screen, 0));
    const auto& custom = dynamic_cast<const SubLayoutEntity&>(EntityTestChild(*screen, 1));

    // Both elements that name the title apply to it, in order.
    const auto& title = dynamic_cast<const TextEntity&>(EntityTestChild(custom, 0));
    // The second element for the title sets only the mock string, so the string ID from the first
    // one survives.
    EXPECT_EQ(title.m_StringID, Symbol("OTHER_TITLE"));
    EXPECT_EQ(title.m_MockString, qf::String(L"Mock"));
    EXPECT_EQ(dynamic_cast<const ImageEntity&>(EntityTestChild(custom, 1)).GetImageName(), "other.png");
    const auto& badge = dynamic_cast<const SubLayoutEntity&>(EntityTestChild(custom, 2));
    // Blue is 3, from the colour (1, 2, 3, 4) given two levels up. It is 0 in the badge layout
    // itself, so the value can only come from the nested override.
    EXPECT_EQ(dynamic_cast<const GradientEntity&>(EntityTestChild(badge, 0)).GetSecondColor().m_B, 3);

    // The other copy and the referenced layouts keep theirs.
    EXPECT_EQ(dynamic_cast<const TextEntity&>(EntityTestChild(plain, 0)).m_StringID, Symbol("CARD_TITLE"));
    EXPECT_EQ(dynamic_cast<const ImageEntity&>(EntityTestChild(plain, 1)).GetImageName(), "card.png");
    const auto card = cache.GetLayoutData("card");
    EXPECT_EQ(dynamic_cast<const TextEntity&>(EntityTestChild(*card, 0)).m_StringID, Symbol("CARD_TITLE"));
    const auto badgeLayout = cache.GetLayoutData("badge");
    EXPECT_EQ(dynamic_cast<const GradientEntity&>(EntityTestChild(*badgeLayout, 0)).GetSecondColor().m_B, 0);
}

TEST(SubLayoutEntity, UnknownLayoutIsAnEmptySubLayout)
{
    LayoutTestLayouts db;
    Object layout = db.AddLayout("holder");
    Object content = db.MakeSubLayout("nowhere");
    content.Set("properties", db.MakeProperties({{"kept", "1"}}));
    // AddEntity returns the entity, so the widget class lands there and not on the content. With
    // no layout to copy a class from, the entity keeps its own.
    db.AddEntity(layout, "ref", content).Set("widget_class", "Button");
    LayoutCache cache;
    EntityTestRegister(cache, db, "unknown");
    const auto root = cache.GetLayoutData("holder");
    ASSERT_TRUE(root);
    const auto& ref = dynamic_cast<const SubLayoutEntity&>(EntityTestChild(*root, 0));
    EXPECT_TRUE(ref.GetChildren().empty());
    EXPECT_EQ(ref.m_LayoutName, "nowhere");
    EXPECT_EQ(ref.GetProperties().at("kept"), "1");
    EXPECT_EQ(ref.m_WidgetClass, "Button");
}

// Records which factory made each widget.
struct EntityTestFactories {
    std::vector<std::string> m_Calls;
    // Each flag makes its factory return null after recording the call, which drives Instance on
    // to its next choice.
    bool m_ClassFactoryGivesNothing = false;
    bool m_DefaultFactoryGivesNothing = false;

    // The lambdas capture this, so the object must stay alive and in place while the cache may
    // still call them. They read the flags at call time, which lets a test change a flag after
    // installing.
    void Install(LayoutCache& cache)
    {
        cache.m_DefaultWidgetFactory = [this](const std::shared_ptr<LayoutEntity>& entity) -> std::shared_ptr<Widget> {
            m_Calls.push_back("default");
            return m_DefaultFactoryGivesNothing ? nullptr : std::make_shared<Widget>(entity);
        };
        cache.m_WidgetClassFactory = [this](const std::shared_ptr<LayoutEntity>& entity) -> std::shared_ptr<Widget> {
            m_Calls.push_back("class");
            return m_ClassFactoryGivesNothing ? nullptr : std::make_shared<Widget>(entity);
        };
    }
};

// Runs SubLayoutEntity::Instance once per case with both factories installed and compares the
// exact list of calls, so an extra call fails as surely as a missing one.
TEST(SubLayoutEntity, InstanceChoosesTheWidgetByItsClass)
{
    struct Case {
        const char* m_WidgetClass;
        bool m_ClassGivesNothing;
        bool m_DefaultGivesNothing;
        std::vector<std::string> m_Calls;
        bool m_Button;
    };
    // For "Custom" with a class factory that gives nothing, the class factory is asked first and
    // the default one second, hence both names in that order. An empty class skips the class
    // factory, and "Button" asks neither, because its branch comes before both.
    const Case cases[] = {
        {"Button", false, false, {}, true},
        {"", false, false, {"default"}, false},
        {"Custom", false, false, {"class"}, false},
        {"Custom", true, false, {"class", "default"}, false},
        {"", false, true, {"default"}, false}, // a plain widget then
    };
    for (const Case& c : cases) {
        LayoutTestLayouts db;
        Object layout = db.AddLayout("root");
        // The layout "leaf" is added only afterwards. The reference is just a name, resolved when
        // the database is loaded.
        db.AddEntity(layout, "ref", db.MakeSubLayout("leaf"));
        // A copy takes the widget class of the layout it copies.
        Object leaf = db.AddLayout("leaf");
        leaf.Set("widget_class", c.m_WidgetClass);
        db.AddEntity(leaf, "dot", db.MakeFillRect());
        LayoutCache cache;
        EntityTestRegister(cache, db, std::string("instance") + c.m_WidgetClass);
        EntityTestFactories factories;
        factories.m_ClassFactoryGivesNothing = c.m_ClassGivesNothing;
        factories.m_DefaultFactoryGivesNothing = c.m_DefaultGivesNothing;
        factories.Install(cache);

        const auto root = cache.GetLayoutData("root");
        ASSERT_TRUE(root);
        const std::shared_ptr<LayoutEntity> ref = root->GetChildren().at(0);
        // The entity is passed to its own method as a shared pointer because the node keeps it as
        // its layout entity. A pointer to another entity would tie the node to the wrong one.
        const auto node = ref->Instance(ref);
        const auto widget = std::dynamic_pointer_cast<Widget>(node);
        ASSERT_TRUE(widget) << c.m_WidgetClass;
        EXPECT_EQ(factories.m_Calls, c.m_Calls) << c.m_WidgetClass;
        EXPECT_EQ(std::dynamic_pointer_cast<qf::scene2d_new::layouts::Button>(node) != nullptr, c.m_Button);
        EXPECT_EQ(widget->GetLayoutEntity(), ref);
        ASSERT_EQ(widget->GetChildren().size(), 1u);
        EXPECT_EQ(widget->GetChildren()[0]->GetLayoutEntity(), std::dynamic_pointer_cast<SubLayoutEntity>(ref)->GetChildren()[0]);
        // Instance shrinks the child list after the last append, so no spare capacity is left.
        EXPECT_EQ(widget->GetChildren().capacity(), 1u);
    }
}

// Image, gradient and text entities override Instance. Fill rectangles and groups share the base
// version, which tells them apart by GetType, so a new kind without an override of its own would
// become a group.
TEST(LayoutEntity, EachKindInstancesItsNode)
{
    LayoutTestLayouts db;
    Object layout = db.AddLayout("nodes");
    db.AddEntity(layout, "image", db.MakeImage("x"));
    db.AddEntity(layout, "fill", db.MakeFillRect());
    db.AddEntity(layout, "gradient", db.MakeGradient());
    db.AddEntity(layout, "group");
    db.AddEntity(layout, "text", db.MakeText("", "ID"));
    LayoutCache cache;
    EntityTestRegister(cache, db, "nodes");
    const auto root = cache.GetLayoutData("nodes");
    ASSERT_TRUE(root);
    const auto& children = root->GetChildren();
    ASSERT_EQ(children.size(), 5u);
    EXPECT_TRUE(std::dynamic_pointer_cast<qf::scene2d_new::Sprite>(children[0]->Instance(children[0])));
    EXPECT_TRUE(std::dynamic_pointer_cast<qf::scene2d_new::Rect>(children[1]->Instance(children[1])));
    EXPECT_TRUE(std::dynamic_pointer_cast<qf::scene2d_new::Gradient>(children[2]->Instance(children[2])));
    const auto group = children[3]->Instance(children[3]);
    EXPECT_TRUE(group->IsGroup());
    EXPECT_EQ(group->GetLayoutEntity(), children[3]);
    EXPECT_TRUE(std::dynamic_pointer_cast<qf::scene2d_new::Text>(children[4]->Instance(children[4])));
}

} // namespace
