// An entry of the level-up dialog's unlocked list: swallowed taps, its title
// and its thumbnail.
#include "notifications/ui/ObjectUnlockedListItem.h"

#include "RewardTestLayouts.h"
#include "definitions/IObjectType.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

// Drives one unlocked-list entry built from a test layout and checks what it shows and which
// events it takes. Each test first creates a RewardTestApplication, then gets its item from
// MakeItem, which goes through the layout factory so that the title and thumbnail come from the
// layout's own nodes. The item is then fed pointer events or an object type, and the results are
// read back from its state, its TITLE text and its thumbnail's flags.
std::shared_ptr<ObjectUnlockedListItem> MakeItem()
{
    return UILayoutFactory::CreateLayoutOfType<ObjectUnlockedListItem>(Symbol("ITEM"),
                                                                       CString(test::kUnlockedItemLayout));
}

// An object type whose description and icon are public members, so a test can fill them in before
// handing it to SetupObjectType. The other getters answer with fixed values.
class TestObjectType final : public IObjectType {
public:
    const Symbol& GetID() const override { return m_ID; }
    bool IsType(const Symbol& type) const override { return type == m_ID; }
    int32_t GetQuality() const override { return 0; }
    float GetXPFactor() const override { return 1.0f; }
    const CString& GetInventoryIconPath() const override { return m_Icon; }
    Symbol GetDescription() const override { return m_Description; }

    Symbol m_ID { "TEST_TYPE" };
    CString m_Icon;
    Symbol m_Description;
};

TEST(ObjectUnlockedListItem, PressAndReleaseAreSwallowedSoTheEntryIsNeverPressedNorClicked)
{
    test::RewardTestApplication application;
    const auto item = MakeItem();
    ASSERT_TRUE(item);
    // The box makes (40, 40) its middle, so the press and release below land well inside and
    // cannot be ignored just for missing the entry.
    item->SetBox(0, 0, 80, 80, true);
    int clicks = 0;
    // The handler is a real click listener: a zero count below then means that the tap was
    // swallowed, not that nobody was listening.
    item->SetHandler(
        item.get(), [&clicks](const UIButton*, uint32_t) { ++clicks; }, UIButton::ButtonEventClick);

    EXPECT_TRUE(item->OnEvent(PointerPressEvent(40, 40, 0)));
    EXPECT_EQ(item->GetState(), UIButton::ButtonStateIdle);
    EXPECT_TRUE(item->OnEvent(PointerReleaseEvent(40, 40, 0)));
    // One update runs before the count is read, so a click put off until the next frame would be
    // caught too.
    item->OnUpdate(Timestep(16));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(item->IsSelected());

    // Other events reach the list item: a move is not taken, and a bounding
    // rectangle added below it is adopted.
    EXPECT_FALSE(item->OnEvent(PointerMoveEvent(41, 40, 0)));
    const auto bounds = std::make_shared<scene2d_new::Group>();
    bounds->SetIdentifier(qf::Symbol("BOUNDING_RECT"));
    item->AppendChild(bounds);
    EXPECT_EQ(item->GetBoundingRect(), bounds);
}

TEST(ObjectUnlockedListItem, TheThumbnailChildIsKeptAndShrinksItsPictureToFit)
{
    test::RewardTestApplication application;
    struct Case {
        const char* m_Name;
        const char* m_Description;
        bool m_TitleShown;
    };
    const Case cases[] = {
        { "with a description", "STRING_TEST_REWARD_TEXT", true },
        { "without a description", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const auto item = MakeItem();
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->GetThumbnail());
        EXPECT_EQ(item->GetThumbnail()->GetIdentifier(), qf::Symbol("THUMBNAIL"));
        EXPECT_EQ(item->GetThumbnail()->GetParent(), item.get());
        const auto title = item->GetCastNodeNoCreate<scene2d_new::Text>(CString("TITLE"));
        ASSERT_TRUE(title);

        TestObjectType type;
        type.m_Description = Symbol(c.m_Description);
        // The picture need not exist, since only the flags given to the thumbnail are checked, not
        // a loaded image.
        type.m_Icon = CString("no_pack_holds_this.tif");
        item->SetupObjectType(&type);
        EXPECT_EQ(title->GetVisible(), c.m_TitleShown);
        if (c.m_TitleShown) {
            EXPECT_EQ(title->GetText(), String(L"A cake"));
        }
        // The thumbnail is set up either way.
        EXPECT_EQ(item->GetThumbnail()->GetFlags(), uint32_t(Thumbnail::ScaleToFit));
    }
}

TEST(ObjectUnlockedListItem, NoTypeChangesNothing)
{
    test::RewardTestApplication application;
    const auto item = MakeItem();
    ASSERT_TRUE(item);
    // Passing no type must leave the layout's own title text and visibility alone. Flags of 0 show
    // that the thumbnail was not set up either, as a setup would leave ScaleToFit there.
    item->SetupObjectType(nullptr);
    const auto title = item->GetCastNodeNoCreate<scene2d_new::Text>(CString("TITLE"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->GetVisible());
    EXPECT_EQ(title->GetText(), String(L"From the layout"));
    EXPECT_EQ(item->GetThumbnail()->GetFlags(), 0u);
    EXPECT_EQ(item->GetSortKey(), Symbol());
}

} // namespace
} // namespace qf::app
