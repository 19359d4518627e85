// The appearance lists' part item over an item layout made in code: which
// frame and tags each price shows, the locked look, the "none" item's clips,
// the sponsor badge and whose click handler runs.
#include "maz/ui/MAZListItemPart.h"

#include "data/SponsorshipData.h"
#include "maz/MAZModelFactory.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Platform.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/TextNode.h"
#include "RecordingSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "TestStringTable.h"
#include "toolkit/TextBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The item with its layout's nodes, and its state clips in view.
class PartItem : public MAZListItemPart {
public:
    // The nodes are built by hand because the base gets a null layout entity and so brings none of
    // its own. Their identifiers are the ones the tests below look up.
    PartItem() : MAZListItemPart(Symbol("hair_bob"), nullptr)
    {
        // Both frames start hidden, so a test that finds one visible knows the item's own code
        // turned it on.
        for (const char* frame : { "ICON", "ICON_FULL" }) {
            auto node = std::make_shared<scene2d_new::Group>();
            node->SetIdentifier(qf::Symbol(frame));
            node->SetVisible(false);
            AppendChild(node);
        }
        // Both tags hold a text with the same identifier, "PRICE", so a price can only be told
        // apart by searching inside its tag.
        for (const char* tag : { "COST_ZEBCOINS", "COST_LIFEPOINTS" }) {
            auto box = std::make_shared<TextBox>(nullptr);
            box->SetIdentifier(qf::Symbol(tag));
            auto price = std::make_shared<scene2d_new::Text>(nullptr);
            price->SetIdentifier(qf::Symbol("PRICE"));
            box->AppendChild(price);
            AppendChild(box);
        }
        auto locked = std::make_shared<scene2d_new::Text>(nullptr);
        locked->SetIdentifier(qf::Symbol("LOCKED_TEXT"));
        AppendChild(locked);
        auto badge = std::make_shared<scene2d_new::Group>();
        badge->SetIdentifier(qf::Symbol("SPONSOR_ADIDAS"));
        AppendChild(badge);
        // Init runs last, when every node above is already attached and can be found by its
        // identifier.
        Init();
    }

    // The node is used without a null check, so the name must be one that the constructor
    // attached.
    bool Shown(const char* name) { return GetNode(CString(name))->GetVisible(); }
    // Searches from the tag's node down, so the two "PRICE" texts are not confused. A node that is
    // missing or is not a text gives an empty String, which fails the comparison with an expected
    // price.
    String Price(const char* tag)
    {
        auto text = std::dynamic_pointer_cast<scene2d_new::Text>(
            FindNodeInNodeFromSymbol(Symbol("PRICE"), GetNode(CString(tag))));
        return text ? text->GetText() : String();
    }
    String LockedText()
    {
        auto text = std::dynamic_pointer_cast<scene2d_new::Text>(GetNode(CString("LOCKED_TEXT")));
        return text ? text->GetText() : String();
    }
    // Copies the clip's name into a std::string, so that EXPECT_EQ can compare it with a literal
    // by content and print it on failure.
    std::string Clip(int state) { return m_StateAnimations[state].c_str(); }
};

// Gives the item short formats with predictable results: a price of 40 becomes "40 Z" through the
// zebcoin format and "40" through the plain number format, and level 3 becomes "Level 3".
void LoadPartItemStrings()
{
    // The static is initialised on the first call only, so each test that needs the strings can
    // call this in any order and the table is loaded once per process.
    static const bool s_Loaded = [] {
        test::LoadTestStringTable({ { "STRING_NUMBER_FORMAT", "{0}" },
                                    { "STRING_HUD_ZEBCOINS", "{0} Z" },
                                    { "STRING_HUD_LIFEPOINTS", "{0} LP" },
                                    { "STRING_LEVEL_NUM", "Level {0}" } },
                                  "maz-list-item-strings.sb");
        return true;
    }();
    (void)s_Loaded;
}

// Fills just the name, the prices and the unlock level; a test that needs a colour sets it
// afterwards. The list item keeps the address it is given, not a copy, so the result has to be
// stored in a variable that lives as long as the item uses it.
MAZItem MakePartItem(const char* name, int zebcoins, int lifestylePoints, int unlockLevel)
{
    MAZItem item;
    item.m_Name = Symbol(name);
    item.m_ZebcoinPrice = zebcoins;
    item.m_LifestylePointPrice = lifestylePoints;
    item.m_UnlockLevel = unlockLevel;
    return item;
}

// Reduces the recorded sounds to their event names, so that a whole click can be checked against
// one expected list, extra sounds included.
std::vector<std::string> PartItemSounds(const sound::RecordingSoundManager& sounds)
{
    std::vector<std::string> events;
    for (const auto& played : sounds.m_Played)
        events.emplace_back(played.m_Event.c_str());
    return events;
}

// Runs the four combinations of zero and non-zero prices. For 40 and 0 on a phone, "ICON_FULL"
// stays hidden, the zebcoin tag reads "40 Z" and the life point tag is hidden; for 0 and 0 the
// full frame shows and both tags are hidden.
TEST(MAZListItemPart, PricesPickTheFrameAndShowOnlyTheirNonZeroTags)
{
    LoadPartItemStrings();
    // A null text means that the tag must be hidden, so one column gives both the visibility and
    // the wording.
    const struct {
        int m_Zebcoins;
        int m_LifestylePoints;
        bool m_FullFrame;
        const wchar_t* m_ZebcoinText;
        const wchar_t* m_LifestyleText;
    } phoneCases[] = {
        { 0, 0, true, nullptr, nullptr },
        { 40, 0, false, L"40 Z", nullptr },
        { 0, 7, false, nullptr, L"7 LP" },
        { 40, 7, false, L"40 Z", L"7 LP" },
    }, tabletCases[] = {
        { 0, 0, true, nullptr, nullptr },
        { 40, 0, false, L"40", nullptr },
        { 0, 7, false, nullptr, L"7" },
        { 40, 7, false, L"40", L"7" },
    };
    // Tablets show bare numbers, phones the currency's own format.
    const Platform* platform = Platform::GetPlatform();
    // The two tables share one element type and one length, which lets the conditional bind a
    // whole array by reference. A row added to just one of them would turn the result into a
    // pointer, and the loop below would no longer compile.
    const auto& cases = platform != nullptr && platform->IsTargetDeviceiPad() ? tabletCases : phoneCases;
    for (const auto& c : cases) {
        // Names the failing row by its prices, for example "40/7".
        SCOPED_TRACE(std::to_string(c.m_Zebcoins) + "/" + std::to_string(c.m_LifestylePoints));
        // A new item for each row keeps the frames and tags shown for one row from leaking into
        // the next.
        PartItem item;
        const MAZItem data = MakePartItem("hair_bob", c.m_Zebcoins, c.m_LifestylePoints, 0);
        item.SetMAZItem(&data);
        EXPECT_EQ(item.GetMAZItem(), &data);
        EXPECT_EQ(item.Shown("ICON_FULL"), c.m_FullFrame);
        // "ICON" is expected in every row, also where "ICON_FULL" shows, so the full frame comes
        // on top of the plain one and does not replace it.
        EXPECT_TRUE(item.Shown("ICON"));
        EXPECT_EQ(item.Shown("COST_ZEBCOINS"), c.m_ZebcoinText != nullptr);
        EXPECT_EQ(item.Shown("COST_LIFEPOINTS"), c.m_LifestyleText != nullptr);
        if (c.m_ZebcoinText != nullptr) {
            EXPECT_TRUE(item.Price("COST_ZEBCOINS") == String(c.m_ZebcoinText));
        }
        if (c.m_LifestyleText != nullptr) {
            EXPECT_TRUE(item.Price("COST_LIFEPOINTS") == String(c.m_LifestyleText));
        }
        // An ordinary item keeps the usual pressing clip; the next test covers the name that
        // changes it.
        EXPECT_EQ(item.Clip(UIButton::ButtonStatePressing), "PRESSING");
    }
}

// The item is recognised by its name, "none". Its pressing clip differs from the start, while its
// idle clip depends on whether it is selected.
TEST(MAZListItemPart, TheNoneItemTicksNoMarkWhenActive)
{
    PartItem item;
    const MAZItem none = MakePartItem("none", 0, 0, 0);
    item.SetMAZItem(&none);
    EXPECT_EQ(item.Clip(UIButton::ButtonStateIdle), "IDLE");
    EXPECT_EQ(item.Clip(UIButton::ButtonStatePressing), "ACTIVE_NO_TICK");
    // Selecting changes the idle clip from "IDLE" to "ACTIVE_NO_TICK"; the pressing clip already
    // had that value and must keep it.
    item.SetSelected(true);
    EXPECT_EQ(item.Clip(UIButton::ButtonStateIdle), "ACTIVE_NO_TICK");
    EXPECT_EQ(item.Clip(UIButton::ButtonStatePressing), "ACTIVE_NO_TICK");
}

// Sets a real item first, so that there is something to lose. After the null the pointer is gone
// but the zebcoin tag is still visible: the look stays as the last real item left it.
TEST(MAZListItemPart, ANullItemOnlyClearsThePointer)
{
    PartItem item;
    const MAZItem priced = MakePartItem("hair_bob", 40, 0, 0);
    item.SetMAZItem(&priced);
    item.SetMAZItem(nullptr);
    EXPECT_EQ(item.GetMAZItem(), nullptr);
    EXPECT_TRUE(item.Shown("COST_ZEBCOINS"));
}

TEST(MAZListItemPart, ThePriceHandlerReplacesTheItemsSelectionSoundAndListOwnersHandlersStay)
{
    LoadPartItemStrings();
    // The recorder exists before the first click, so it holds what the clicks below play.
    sound::RecordingSoundManager sounds;
    PartItem item;
    const MAZItem priced = MakePartItem("hair_bob", 40, 0, 0);
    item.SetMAZItem(&priced);
    int listOwnerClicks = 0;
    // Only the address of this variable matters: it is the owner under which the handler is
    // registered, distinct from the item, and its value is not read.
    const int listOwner = 0;
    item.AddHandler(&listOwner, [&listOwnerClicks](const UIButton*, uint32_t) { ++listOwnerClicks; },
                    UIButton::ButtonEventClick);
    // The first click finds the handlers that SetMAZItem left: the selection sound plays once and
    // the list owner's counter goes to 1.
    item.OnClick();
    EXPECT_EQ(PartItemSounds(sounds), std::vector<std::string> { "sound/ui/maz/selectitem" });
    EXPECT_EQ(listOwnerClicks, 1);

    // Emptied here so that the later checks for silence cover only the clicks made after a price
    // handler was set.
    sounds.m_Played.clear();
    int purchases = 0;
    // Switches the item from its 40 zebcoins to 7 life points. The text is the bare "7" on every
    // device, unlike the "7 LP" that SetMAZItem writes on a phone.
    item.SetupLSPCost(7, [&purchases](const UIButton*, uint32_t) { ++purchases; });
    EXPECT_FALSE(item.Shown("COST_ZEBCOINS"));
    EXPECT_TRUE(item.Shown("COST_LIFEPOINTS"));
    EXPECT_TRUE(item.Price("COST_LIFEPOINTS") == String(L"7"));
    // Both price handlers add to the same counter. One click must leave it at 1; a count of 2
    // would mean that the life point handler had survived this second call.
    item.SetupZebcoinCost(25, [&purchases](const UIButton*, uint32_t) { ++purchases; });
    EXPECT_TRUE(item.Shown("COST_ZEBCOINS"));
    EXPECT_FALSE(item.Shown("COST_LIFEPOINTS"));
    EXPECT_TRUE(item.Price("COST_ZEBCOINS") == String(L"25"));
    EXPECT_FALSE(item.IsAvailable());
    item.OnClick();
    EXPECT_EQ(purchases, 1);
    EXPECT_TRUE(sounds.m_Played.empty());
    // The list owner's handler has run on both clicks, so changing the price handler did not
    // remove it.
    EXPECT_EQ(listOwnerClicks, 2);

    // Owned: no price, no handler of the item's own, the list owner's stays.
    item.SetupOwned();
    EXPECT_TRUE(item.IsAvailable());
    EXPECT_FALSE(item.Shown("COST_ZEBCOINS"));
    item.OnClick();
    // The counter stays at 1 because the purchase handler is gone, and the sound list stays empty
    // because the selection sound does not come back with ownership.
    EXPECT_EQ(purchases, 1);
    EXPECT_TRUE(sounds.m_Played.empty());
    EXPECT_EQ(listOwnerClicks, 3);
}

// The item unlocks at level 3. Level 2 is locked, while 3 itself is already open, so the
// comparison is strict. A locked item is disabled, hides its price and reads "Level 3".
TEST(MAZListItemPart, LockedOnlyBelowTheUnlockLevel)
{
    LoadPartItemStrings();
    const struct {
        int m_PlayerLevel;
        bool m_Locked;
    } cases[] = { { 2, true }, { 3, false }, { 9, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_PlayerLevel);
        PartItem item;
        const MAZItem data = MakePartItem("hair_bob", 40, 0, 3);
        item.SetMAZItem(&data);
        // Comes after SetMAZItem, as only the player's level is passed here and the level to
        // compare it with is in the item's data.
        item.SetupLocked(c.m_PlayerLevel);
        EXPECT_EQ(item.GetState() == UIButton::ButtonStateDisabled, c.m_Locked);
        EXPECT_EQ(item.Shown("COST_ZEBCOINS"), !c.m_Locked);
        EXPECT_TRUE(item.LockedText() == String(c.m_Locked ? L"Level 3" : L""));
    }
}

TEST(MAZListItemPart, TheBadgeShowsForTheOneSponsor)
{
    // The shipped sponsor table: the red sports tee is the one sponsor's.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    SponsorshipData sponsors;
    sponsors.LoadSponsorshipData();
    // Keeps the current table so that the last line can put it back. The checks in between use
    // EXPECT, which carries on after a failure, so that line is still reached.
    SponsorshipData* const previous = SponsorshipData::m_Instance;
    SponsorshipData::m_Instance = &sponsors;
    // All rows use the same item name and differ only in colour, so the badge must depend on both;
    // a match by name alone would fail the blue row and the one without a colour.
    const struct {
        const char* m_Color;
        bool m_Badge;
    } cases[] = { { "COLOR_RED", true }, { "COLOR_BLUE", false }, { "COLOR_NONE", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_Color);
        PartItem item;
        MAZItem tee = MakePartItem("CLOTHING_TOP_SPORT_TEE", 0, 0, 0);
        tee.m_Color = Symbol(c.m_Color);
        item.SetMAZItem(&tee);
        EXPECT_EQ(item.Shown("SPONSOR_ADIDAS"), c.m_Badge);
    }
    // The table is a local of this test; without this the static pointer would still refer to it
    // after it is destroyed.
    SponsorshipData::m_Instance = previous;
}

// The published item buttons, each as its device reads it: the tablet's
// price tags put a currency mark beside the bare number its format gives,
// the phone's own buttons (its layout database) are their text alone, as its
// formats name the currency; both write the price into "PRICE".
TEST(MAZListItemPart, ThePhonesPriceTagsAreTheirTextAloneAndTheTabletsCarryACurrencyMark)
{
    // Drops what earlier tests mounted, such as the "/published" of the sponsor test, so that only
    // the two trees below are searched.
    VFS::GetVFS()->Clear();
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR "/../published_iphone",
                         "/published_iphone");
    struct Device {
        const char* m_Name;
        const char* m_Layouts;
        bool m_Mark;
    };
    const Device devices[] = {
        {"a tablet", "/published/layouts/layouts.sb", true},
        {"a phone", "/published_iphone/layouts/layouts.sb", false},
    };
    for (const Device& device : devices) {
        SCOPED_TRACE(device.m_Name);
        // Each device gets its own cache, since both databases use the same button names and a
        // shared one could answer with the other device's layout.
        scene2d_new::layouts::LayoutCache cache;
        cache.LoadLayouts(CString(device.m_Layouts), false);
        for (const char* button : {"btn_item_store_maz", "btn_item_store_maz_toddler", "btn_item_store_maz_outfit",
                                   "btn_item_store_maz_outfit_baby"}) {
            SCOPED_TRACE(button);
            const auto root = cache.GetLayout(CString(button), 44.0f, 44.0f);
            ASSERT_TRUE(root);
            for (const char* tag : {"COST_ZEBCOINS", "COST_LIFEPOINTS"}) {
                SCOPED_TRACE(tag);
                // The searches for "PRICE" and "MARK" start at this tag, so a node under the other
                // tag cannot satisfy them.
                const LayoutWidget::NodePtr node = LayoutWidget::FindNodeInNodeFromSymbol(Symbol(tag), root);
                ASSERT_TRUE(node);
                EXPECT_TRUE(std::dynamic_pointer_cast<scene2d_new::Text>(
                    LayoutWidget::FindNodeInNodeFromSymbol(Symbol("PRICE"), node)));
                // Checks both directions: a tablet tag without a mark fails, and so does a phone
                // tag that has one.
                EXPECT_EQ(LayoutWidget::FindNodeInNodeFromSymbol(Symbol("MARK"), node) != nullptr, device.m_Mark);
            }
        }
    }
    VFS::GetVFS()->Clear();
}

} // namespace
} // namespace qf::app
