// The profile cards: facts stacked from the top without gaps, at most five,
// blank values skipped, a long e-mail pushing the next fact down, unknown
// categories with an empty label, the avatar asked for once per address and
// the listener's controls.
#include "zorb/ui/KOTAN_AutoSizeLabel.h"
#include "zorb/ui/KOTAN_ProfileInfoCells.h"
#include "zorb/ui/KOTAN_ProfileTestSdk.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_UITestSupport.h"

#include "qf/scene2dnew/TextTestSupport.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zorb::KOTAN_ProfileBaseInfoCell;
using zorb::KOTAN_TableViewCell;
using zorb::KOTAN_Utf8;

// Every letter 5 points wide, lines 20 high.
std::shared_ptr<qf::text_test::MetricFont> ProfileFivePointFont()
{
    auto font = std::make_shared<qf::text_test::MetricFont>();
    // The fixed advance makes widths plain arithmetic: 4 letters are 20 points and 40 letters are
    // 200.
    font->m_Advance = 5.0f;
    return font;
}

// Takes all three listener roles in one object, so the single pointer given to setMDelegate can
// answer each control. The calls are logged in order, which lets a test check both what was heard
// and the sequence.
class ProfileCardScreen : public zorb::KOTAN_ProfileBaseInfoDelegate,
                      public zorb::KOTAN_ProfileInfoDelegate,
                      public zorb::KOTAN_ProfileInfoEditDelegate {
public:
    void switchLayout() override { m_Heard.push_back("switchLayout"); }
    void logout() override { m_Heard.push_back("logout"); }
    void editPressed(qf::ui::View&) override { m_Heard.push_back("edit"); }
    std::vector<std::string> m_Heard;
};

// Gives each test a scripted SDK, a known default picture and short category texts, so that frames
// and requests can be checked as exact numbers.
class ProfileCells : public testing::Test {
public:
    void SetUp() override
    {
        // The default avatar is made 41 wide, so a test can recognise it by its width alone.
        qf::ui::Image::setImagePack(
            std::make_shared<zorb::test::SizedImagePack>(std::map<std::string, int>{{"default_avatar.png", 41}}));
        zorb::SetKOTANProfileSdk(m_Sdk);
    }
    void TearDown() override
    {
        // The SDK and the image pack are set globally, so both are cleared to keep one test from
        // reaching into the next. Cards are locals of the test bodies and are gone by now.
        zorb::SetKOTANProfileSdk(nullptr);
        qf::ui::Image::setImagePack(nullptr);
    }

    // A card whose fact lines measure with the five-point font.
    template <class Card>
    std::shared_ptr<Card> makeCard()
    {
        auto card = KOTAN_TableViewCell::createCell<Card>();
        EXPECT_TRUE(card);
        // The font has to be in place before a fact is activated, since the frames the tests check
        // come from text measured at that point.
        for (const auto& entry : card->mEntries()) {
            entry->mCategoryLbl()->setFont(m_Font);
            entry->mDataLbl()->setFont(m_Font);
        }
        return card;
    }

    static std::string CategoryOf(const zorb::KOTAN_ProfileInfoEntryView& entry)
    {
        return KOTAN_Utf8(entry.mCategoryLbl()->text());
    }
    static std::string DataOf(const zorb::KOTAN_ProfileInfoEntryView& entry)
    {
        return KOTAN_Utf8(entry.mDataLbl()->text());
    }
    // Answers -1 for a view without an image, which no real width can equal.
    static int ImageWidth(const qf::ui::ImageView& view)
    {
        return view.image() ? static_cast<int>(view.image()->size().width) : -1;
    }

    // Category texts of 4 letters (20 points) so that values have room.
    zorb::test::KeyNameStrings m_Strings{std::map<std::string, std::string>{{"KOTAN_FRIENDS_LAST_LOGIN_DEFAULT_STR", "Last"},
                                          {"KOTAN_PROFILE_REAL_NAME_STR", "Name"},
                                          {"KOTAN_PROFILE_GENDER_STR", "Sex:"},
                                          {"KOTAN_PROFILE_EMAIL_STR", "Mail"},
                                          {"KOTAN_PROFILE_MOBILE_STR", "Tel:"}}};

    // Shared with the global hook set in SetUp, while the fixture keeps its own pointer to read
    // requests and deliver pictures.
    std::shared_ptr<zorb::test::ScriptedProfileSdk> m_Sdk = std::make_shared<zorb::test::ScriptedProfileSdk>();
    std::shared_ptr<qf::text_test::MetricFont> m_Font = ProfileFivePointFont();
    ProfileCardScreen m_Screen;
};

// Offers five facts of which two are blank, and expects the three others to stand directly below
// one another.
TEST_F(ProfileCells, FactsStackFromTheTopAndBlankValuesUseNoLine)
{
    auto card = makeCard<zorb::KOTAN_ProfileInfoCell>();
    // Taken from the first entry before anything is filled, and used as the start of the stack for
    // both fills.
    const float top = card->mEntries()[0]->frame().origin.y;
    card->clearEntry();
    // The shown flag serves twice: as the answer expected from activateEntry and as the choice of
    // which facts the layout check looks for.
    struct Case {
        int category;
        const char* value;
        bool shown;
    };
    const Case cases[] = {
        {KOTAN_ProfileBaseInfoCell::CatLastLogin, "Today", true},
        {KOTAN_ProfileBaseInfoCell::CatRealName, "", false},
        {KOTAN_ProfileBaseInfoCell::CatGender, "Female", true},
        {KOTAN_ProfileBaseInfoCell::CatMobile, " \t\r\n ", false},
        {KOTAN_ProfileBaseInfoCell::CatEmail, "a@b.c", true},
    };
    // Points into cases, which lives as long as the test; its order is the order expected on the
    // card.
    std::vector<const Case*> shown;
    for (const Case& c : cases) {
        EXPECT_EQ(card->activateEntry(c.category, c.value), c.shown) << c.value;
        if (c.shown)
            shown.push_back(&c);
    }
    // Two of the five were refused, so 3 are counted. The loop below indexes by this order, so a
    // wrong count ends the test here.
    ASSERT_EQ(card->getMNumEntries(), 3);
    float y = top;
    for (size_t i = 0; i < card->mEntries().size(); ++i) {
        const auto& entry = *card->mEntries()[i];
        // The card keeps entries beyond those filled; here the ones from index 3 on have to be
        // hidden.
        if (i >= shown.size()) {
            EXPECT_TRUE(entry.isHidden()) << i;
            continue;
        }
        EXPECT_FALSE(entry.isHidden()) << i;
        EXPECT_EQ(DataOf(entry), shown[i]->value);
        EXPECT_FLOAT_EQ(entry.frame().origin.y, y) << i;
        // One line of the font.
        EXPECT_FLOAT_EQ(entry.frame().size.height, 20.0f) << i;
        // Adds up the heights seen so far, so the three facts are expected at top, top + 20 and
        // top + 40. A blank value that used up a line would shift the later ones by 20.
        y += entry.frame().size.height;
    }
    EXPECT_EQ(CategoryOf(*card->mEntries()[0]), "Last");
    EXPECT_EQ(CategoryOf(*card->mEntries()[1]), "Sex:");
    EXPECT_EQ(CategoryOf(*card->mEntries()[2]), "Mail");

    // A new fill starts again at the top.
    card->clearEntry();
    // Clearing resets the count, and the next fact reuses entry 0. Entry 1, visible in the first
    // fill, must be hidden again.
    EXPECT_EQ(card->getMNumEntries(), 0);
    EXPECT_TRUE(card->activateEntry(KOTAN_ProfileBaseInfoCell::CatGender, "Male"));
    EXPECT_FLOAT_EQ(card->mEntries()[0]->frame().origin.y, top);
    EXPECT_TRUE(card->mEntries()[1]->isHidden());
}

// Runs the same limit over three card types through their common base. The cards are fresh, so no
// clearEntry is needed before filling.
TEST_F(ProfileCells, EveryCardTakesFiveFactsAndAnswersFalseToASixth)
{
    std::vector<std::shared_ptr<KOTAN_ProfileBaseInfoCell>> cards = {
        makeCard<zorb::KOTAN_ProfileInfoCell>(), makeCard<zorb::KOTAN_ProfileInfoExpandedCell>(),
        makeCard<zorb::KOTAN_ProfileFriendInfoCell>()};
    for (const auto& card : cards) {
        ASSERT_TRUE(card);
        EXPECT_EQ(card->getMaxEntries(), 5);
        EXPECT_FALSE(card->getMIsSelectable());
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(card->activateEntry(KOTAN_ProfileBaseInfoCell::CatGender, "v" + std::to_string(i)));
        // The five entries hold v0 to v4 by now. The refusal must leave the count at 5 and must
        // not overwrite an existing value, which the loop below checks.
        EXPECT_FALSE(card->activateEntry(KOTAN_ProfileBaseInfoCell::CatEmail, "sixth@example.org"));
        EXPECT_EQ(card->getMNumEntries(), 5);
        for (const auto& entry : card->mEntries())
            EXPECT_NE(DataOf(*entry), "sixth@example.org");
    }
}

// Compares an e-mail with a mobile number that is even longer, to show that wrapping depends on
// the category and not on the length.
TEST_F(ProfileCells, ALongEmailWrapsToTwoLinesAndPushesTheNextFactDown)
{
    auto card = makeCard<zorb::KOTAN_ProfileFriendInfoCell>();
    card->clearEntry();
    // The value starts 2 points after the 20-point label; 40 letters are 200
    // points, more than one line of what is left of the line's width.
    const std::string email(40, 'm');
    ASSERT_TRUE(card->activateEntry(KOTAN_ProfileBaseInfoCell::CatEmail, email));
    // 60 digits are 300 points, wider than the e-mail's 200, yet this fact must stay 20 high.
    ASSERT_TRUE(card->activateEntry(KOTAN_ProfileBaseInfoCell::CatMobile, std::string(60, '5')));
    const auto& mail = *card->mEntries()[0];
    const auto& phone = *card->mEntries()[1];
    const float lineWidth = mail.frame().size.width;
    // The label is as wide as its text: the 4 letters of Mail at 5 points each.
    EXPECT_FLOAT_EQ(mail.mCategoryLbl()->frame().size.width, 20.0f);
    EXPECT_FLOAT_EQ(mail.mDataLbl()->frame().origin.x, mail.mCategoryLbl()->frame().origin.x + 22.0f);
    // The value takes all that remains to the right edge of the line, and this is the width it
    // wraps in.
    EXPECT_FLOAT_EQ(mail.mDataLbl()->frame().size.width, lineWidth - mail.mDataLbl()->frame().origin.x);
    // Two lines of 20 points; the next fact has to start below both of them.
    EXPECT_FLOAT_EQ(mail.frame().size.height, 40.0f);
    EXPECT_FLOAT_EQ(phone.frame().origin.y, mail.frame().origin.y + 40.0f);
    // Any other fact keeps to one line however long it is.
    EXPECT_FLOAT_EQ(phone.frame().size.height, 20.0f);
}

TEST_F(ProfileCells, AFactOfAnUnknownCategoryShowsItsValueBesideAnEmptyLabel)
{
    // 9 and 0 stand for numbers without a category text; the answer is empty rather than some
    // default key.
    EXPECT_FALSE(KOTAN_ProfileBaseInfoCell::getCatString(9));
    EXPECT_FALSE(KOTAN_ProfileBaseInfoCell::getCatString(0));
    EXPECT_EQ(KOTAN_ProfileBaseInfoCell::getCatString(KOTAN_ProfileBaseInfoCell::CatPrivacy),
              "KOTAN_STRING_PRIVACY_CAPS_COLON_STR");
    auto card = makeCard<zorb::KOTAN_ProfileInfoCell>();
    card->clearEntry();
    // An unknown category is no reason to refuse: the fact is accepted and takes a line like any
    // other.
    ASSERT_TRUE(card->activateEntry(9, "Somewhere"));
    const auto& entry = *card->mEntries()[0];
    EXPECT_EQ(CategoryOf(entry), "");
    EXPECT_EQ(DataOf(entry), "Somewhere");
    // The empty label is 0 wide, so just the gap of 2 points remains, against 20 + 2 for a label
    // of four letters.
    EXPECT_FLOAT_EQ(entry.mDataLbl()->frame().origin.x, entry.mCategoryLbl()->frame().origin.x + 2.0f);
}

// Follows one card through its avatar states: no address, a repeated address, a picture, a new
// address, an empty delivery and its own destruction.
TEST_F(ProfileCells, TheSameAvatarAddressIsAskedForOnceAndANewOneShowsTheDefaultUntilItArrives)
{
    auto card = makeCard<zorb::KOTAN_ProfileFriendInfoCell>();
    // No address means no request, and the default picture is shown at once.
    card->setAvatarImg(std::nullopt);
    EXPECT_TRUE(m_Sdk->m_ImageUrls.empty());
    EXPECT_EQ(ImageWidth(*card->mAvatarImg()), 41) << "a card without an avatar address shows the default";
    card->setAvatarImg(std::string("https://pictures.example/ann.jpg"));
    card->setAvatarImg(std::string("https://pictures.example/ann.jpg"));
    // Two calls with one address leave a single request in the list.
    EXPECT_EQ(m_Sdk->m_ImageUrls, std::vector<std::string>{"https://pictures.example/ann.jpg"});
    EXPECT_EQ(ImageWidth(*card->mAvatarImg()), 41);
    auto picture = std::make_shared<zorb::PictureImage>();
    picture->m_Width = 3;
    picture->m_Height = 2;
    // 3 by 2 pixels with 3 bytes each make 18 bytes.
    picture->m_Rgb.assign(18, 200);
    // Requests are found by the card's address as the key; true means that one was waiting.
    ASSERT_TRUE(m_Sdk->deliver(card.get(), picture));
    EXPECT_EQ(ImageWidth(*card->mAvatarImg()), 3);

    // Another address: the default again, the earlier request let go.
    card->setAvatarImg(std::string("https://pictures.example/bea.jpg"));
    // The picture 3 wide belongs to the old address, so it must be gone before the new one
    // arrives.
    EXPECT_EQ(ImageWidth(*card->mAvatarImg()), 41);
    // One request for each different address so far: ann and bea.
    ASSERT_EQ(m_Sdk->m_ImageUrls.size(), 2u);
    // A delivery without a picture keeps the default.
    ASSERT_TRUE(m_Sdk->deliver(card.get(), nullptr));
    EXPECT_EQ(ImageWidth(*card->mAvatarImg()), 41);

    // A card that goes lets go of what it waits for.
    card->setAvatarImg(std::string("https://pictures.example/cy.jpg"));
    // Kept only as a key for the lookup after the card is destroyed; it is not dereferenced here.
    const void* gone = card.get();
    card.reset();
    // False shows that nothing waits under this key any more, so a late picture cannot reach a
    // destroyed card.
    EXPECT_FALSE(m_Sdk->deliver(gone, nullptr));
}

TEST_F(ProfileCells, TheOwnCardsControlsReachAListenerThatAnswersThemAndOthersAreSkipped)
{
    auto card = makeCard<zorb::KOTAN_ProfileInfoExpandedCell>();
    // This text is not among those set in m_Strings, and such a key is expected to come back as
    // its own name.
    EXPECT_EQ(KOTAN_Utf8(card->mEditButton()->titleForState(qf::ui::ControlState::Normal)),
              "KOTAN_PROFILE_SETTINGS_EDIT_STR");
    EXPECT_EQ(KOTAN_Utf8(card->mLogoutBtn()->text()), "KOTAN_PROFILE_LOGOUT_STR");
    // These three presses come before a delegate is set. They must do nothing, and the list at the
    // end would show them if they were heard.
    card->logoutPressed();
    card->editPressed();
    card->switchLayoutPressed();
    // A plain pointer to a fixture member, which outlives the card because the card is local to
    // the test.
    card->setMDelegate(&m_Screen);
    card->logoutPressed();
    card->editPressed();
    card->switchLayoutPressed();
    // Comparing the whole list checks the order as well, and that each press was heard exactly
    // once.
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"logout", "edit", "switchLayout"}));
}

} // namespace
