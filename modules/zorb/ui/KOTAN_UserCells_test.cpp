// The rows of people and the search results: buttons by friend status, the
// default avatar, a reused row letting go of its previous result, the
// group header's arrow and icons, the name-and-message line, and what each
// row's buttons tell the screen.
#include "zorb/overlay/KOTAN_SocialUserSearchResult.h"
#include "zorb/ui/KOTAN_CommonUserCell.h"
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_FriendAddInviteCell.h"
#include "zorb/ui/KOTAN_FriendSectionHeaderCell.h"
#include "zorb/ui/KOTAN_FriendsBlankCell.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_TwoBtnUserDescriptionCell.h"
#include "zorb/ui/KOTAN_UITestSupport.h"
#include "zorb/ui/KOTAN_UserCellListeners.h"

#include "qf/scene2dnew/TextTestSupport.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using qf::ui::MakeRect;
using zorb::KOTAN_SocialUserSearchResult;
using zorb::KOTAN_TableViewCell;
using zorb::KOTAN_Utf8;

// Reads the normal state's title as UTF-8, so that tests can compare it with plain string
// literals.
std::string UserRowTitle(const qf::ui::Button& button)
{
    return KOTAN_Utf8(button.titleForState(qf::ui::ControlState::Normal));
}

// Hears every row operation as a line of text.
class PeopleScreen : public zorb::KOTAN_FriendAddInviteDelegate,
               public zorb::KOTAN_FriendReqAcceptDelegate,
               public zorb::KOTAN_FriendChallengeAcceptDelegate,
               public zorb::KOTAN_TwoBtnUserDescDelegate,
               public zorb::KOTAN_FriendsBlankDelegate {
public:
    void inviteFriend(const qf::ui::IndexPath& path, KOTAN_SocialUserSearchResult& user) override
    {
        hear("invite", path, user.mDisplayName);
    }
    void addFriend(const qf::ui::IndexPath& path, KOTAN_SocialUserSearchResult& user) override
    {
        hear("add", path, user.mDisplayName);
    }
    void profileFriendPressed(const qf::ui::IndexPath& path) override { hear("profile", path); }
    void rejectFriend(const qf::ui::IndexPath& path) override { hear("reject", path); }
    void acceptFriend(const qf::ui::IndexPath& path) override { hear("accept", path); }
    void ignoreFriendChallenge(const qf::ui::IndexPath& path) override { hear("ignore", path); }
    void launchFriendChallenge(const qf::ui::IndexPath& path) override { hear("launch", path); }
    void reportUserAtIndex(const qf::ui::IndexPath& path, const std::string& message) override
    {
        hear("report", path, message);
    }
    void blockUserAtIndex(const qf::ui::IndexPath& path) override { hear("block", path); }
    void twoBtnCellClosed(const qf::ui::IndexPath& path) override { hear("closed", path); }
    void friendsBlankGoPressed() override { m_Heard.push_back("go"); }

    std::vector<std::string> m_Heard;

private:
    // Joins the call's name, the path as section/row and an optional text: "add", path 1/4 and
    // "Bo" give "add 1/4 Bo". An empty text leaves no trailing space.
    void hear(const char* what, const qf::ui::IndexPath& path, const std::string& more = {})
    {
        m_Heard.push_back(std::string(what) + " " + std::to_string(path.section) + "/" + std::to_string(path.row) +
                          (more.empty() ? "" : " " + more));
    }
};

class UserCells : public testing::Test {
public:
    void SetUp() override
    {
        // The image pack is set globally, so TearDown has to take it away again. Its pictures
        // differ in width, which lets a test recognise one by width alone: 40 is the default
        // avatar, 11 to 15 are the network icons.
        qf::ui::Image::setImagePack(std::make_shared<zorb::test::SizedImagePack>(std::map<std::string, int>{
            {"default_avatar_40x40.png", 40}, {"icon_mini_contact.png", 11}, {"icon_mini_kotan.png", 12},
            {"icon_mini_facebook.png", 13}, {"btn_gmail.png", 14}, {"icon_mini_twitter.png", 15}}));
        m_Font->m_Advance = 10.0f;
    }
    void TearDown() override { qf::ui::Image::setImagePack(nullptr); }

    static int ImageWidth(const qf::ui::ImageView& view)
    {
        return view.image() ? static_cast<int>(view.image()->size().width) : 0;
    }
    static std::shared_ptr<KOTAN_SocialUserSearchResult> Person(const char* name, int status)
    {
        auto person = std::make_shared<KOTAN_SocialUserSearchResult>();
        person->mDisplayName = name;
        person->mFriendStatus = status;
        return person;
    }

    // Expected texts in the tests are the string keys themselves, so no check depends on a
    // translation. The fixture outlives the cells, which are locals of the test bodies, so the
    // pointer to m_Screen given to setMDelegate stays valid while a cell can use it.
    zorb::test::KeyNameStrings m_Strings;
    std::shared_ptr<qf::text_test::MetricFont> m_Font = std::make_shared<qf::text_test::MetricFont>();
    PeopleScreen m_Screen;
};

TEST_F(UserCells, AResultRowShowsTheButtonsAndMessageOfItsFriendStatus)
{
    struct Case {
        int status;
        const char* addTitle;  // null: the add/invite button hidden
        bool pending;
        bool message;
    };
    // Statuses 0 and 1 share one button with two titles, 2 shows the pending button and 3 the
    // message; 4, 7 and the negative -1 show none of the three.
    const Case cases[] = {{0, "KOTAN_FRIENDS_ADD_STR", false, false},
                          {1, "KOTAN_FRIENDS_INVITE_STR", false, false},
                          {2, nullptr, true, false},
                          {3, nullptr, false, true},
                          {4, nullptr, false, false},
                          {7, nullptr, false, false},
                          {-1, nullptr, false, false}};
    auto cell = KOTAN_TableViewCell::createCell<zorb::KOTAN_FriendAddInviteCell>();
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->getMIsSelectable());
    // One cell goes through all the cases, as a reused row would, so a case also proves that the
    // views of the one before are hidden again: the pending button of status 2 must go when 3
    // brings the message.
    for (const Case& c : cases) {
        cell->setCellUser(Person("Ann", c.status));
        EXPECT_EQ(cell->getType(), c.status);
        EXPECT_EQ(!cell->mAddInviteBtnView()->isHidden(), c.addTitle != nullptr) << c.status;
        if (c.addTitle) {
            EXPECT_EQ(UserRowTitle(*cell->mAddInviteBtnView()), c.addTitle) << c.status;
        }
        EXPECT_EQ(!cell->mPendingBtnView()->isHidden(), c.pending) << c.status;
        if (c.pending) {
            EXPECT_EQ(UserRowTitle(*cell->mPendingBtnView()), "KOTAN_FRIENDS_PENDING_STR");
        }
        EXPECT_EQ(!cell->mMessageLblView()->isHidden(), c.message) << c.status;
        if (c.message) {
            EXPECT_EQ(KOTAN_Utf8(cell->mMessageLblView()->text()), "KOTAN_FRIENDS_ALREADY_ADDED_STR");
        }
    }
}

TEST_F(UserCells, TheAddOrInviteButtonTellsTheScreenByStatusAndTheErrorPopupRetriesTheAdd)
{
    auto cell = KOTAN_TableViewCell::createCell<zorb::KOTAN_FriendAddInviteCell>();
    cell->setMDelegate(&m_Screen);
    cell->setMIndexPath(qf::ui::IndexPath{1, 4});
    // The comma makes one full expression of both calls, so the result made by Person still exists
    // when the button is pressed. Calling the cell directly also presses a hidden button: statuses
    // 2, 3 and 4 must then report nothing.
    for (int status : {0, 1, 2, 3, 4})
        cell->setCellUser(Person("Bo", status)), cell->addInviteBtnPressed();
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"add 1/4 Bo", "invite 1/4 Bo"}));
    m_Screen.m_Heard.clear();
    cell->setCellUser(Person("Cy", 1));
    // Both answers return true, but a single one of them adds. The result has status 1, for which
    // the button itself would invite, so the "add" heard is the popup's retry.
    EXPECT_TRUE(cell->errorPopupClickedButtonAtIndex(0));
    EXPECT_TRUE(cell->errorPopupClickedButtonAtIndex(1));
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"add 1/4 Cy"}));
}

TEST_F(UserCells, AResultWithoutAPictureShowsTheDefaultAvatarAndItsGetterIsNeverNull)
{
    auto person = Person("Dee", 0);
    ASSERT_TRUE(person->getMPicture());
    EXPECT_EQ(person->getMPicture()->size().width, 40);
    person->setMPicture(nullptr);
    ASSERT_TRUE(person->getMPicture());
    // Without a URL, loading the picture sets the default avatar.
    struct Listener : zorb::KOTAN_SocialUserSearchResultDelegate {
        void userDidChangePicture(KOTAN_SocialUserSearchResult& user) override { m_Widths.push_back(int(user.getMPicture()->size().width)); }
        std::vector<int> m_Widths;
    } listener;
    person->setPictureDelegate(&listener);
    person->loadSocialUserPicture();
    EXPECT_EQ(listener.m_Widths, (std::vector<int>{40}));
    // A picture at hand is told again rather than fetched.
    person->mPictureUrl = "https://pictures.example/dee.png";
    // The picture at hand is the default avatar from the first load, and it counts as one although
    // a URL is now set: the listener hears 40 a second time.
    person->loadSocialUserPicture();
    EXPECT_EQ(listener.m_Widths, (std::vector<int>{40, 40}));
    // Damaged contact bytes give the default avatar too.
    auto contact = Person("Eve", 1);
    contact->mPicture = {0x89, 'P', 'N', 'G', 1, 2, 3};
    ASSERT_TRUE(contact->getMPicture());
    EXPECT_EQ(contact->getMPicture()->size().width, 40);
    auto cell = KOTAN_TableViewCell::createCell<zorb::KOTAN_FriendAddInviteCell>();
    cell->setCellUser(contact);
    EXPECT_EQ(ImageWidth(*cell->mIconImgView()), 40);
}

TEST_F(UserCells, AReusedRowLetsGoOfItsPreviousResultWhosePictureNoLongerReachesIt)
{
    auto first = Person("Fay", 0);
    auto second = Person("Gus", 0);
    auto cell = KOTAN_TableViewCell::createCell<zorb::KOTAN_FriendAddInviteCell>();
    cell->setCellUser(first);
    // The cell makes itself the result's picture listener. The tie must be undone when the row is
    // given another person, or a late picture of Fay would appear beside Gus's name.
    EXPECT_EQ(first->pictureDelegate(), cell.get());
    cell->setCellUser(second);
    EXPECT_EQ(first->pictureDelegate(), nullptr);
    EXPECT_EQ(second->pictureDelegate(), cell.get());
    EXPECT_EQ(KOTAN_Utf8(cell->mUserNameLblView()->text()), "Gus");
    // A picture that comes late for the earlier person must leave the row's 40 wide avatar alone,
    // while the 88 wide one set on the second reaches the image view at once.
    first->setMPicture(qf::ui::test::MakeImage(77, 10));
    EXPECT_EQ(ImageWidth(*cell->mIconImgView()), 40);
    second->setMPicture(qf::ui::test::MakeImage(88, 10));
    EXPECT_EQ(ImageWidth(*cell->mIconImgView()), 88);
    // A row that goes away leaves its result without a listener.
    cell.reset();
    // The result outlives the cell here, so the cell's end must clear the pointer; the setMPicture
    // that follows would otherwise call a destroyed listener.
    EXPECT_EQ(second->pictureDelegate(), nullptr);
    second->setMPicture(qf::ui::test::MakeImage(99, 10));
    // A copy of a result has the picture, not the listener.
    auto third = std::make_shared<KOTAN_SocialUserSearchResult>(*second);
    EXPECT_EQ(third->getMPicture()->size().width, 99);
}

TEST_F(UserCells, TheGroupHeadersArrowTurnsAQuarterLeftWhenCollapsedAndItsIconIsTheNetworks)
{
    auto header = KOTAN_TableViewCell::createCell<zorb::KOTAN_FriendSectionHeaderCell>();
    ASSERT_TRUE(header);
    header->setIsCollapsed(true);
    EXPECT_FLOAT_EQ(header->mArrowImgView()->transform().rotation, -std::numbers::pi_v<float> / 2);
    header->setIsCollapsed(false);
    EXPECT_TRUE(header->mArrowImgView()->transform().isIdentity());
    const int widths[] = {11, 12, 13, 14, 15};
    for (int network = 0; network < 5; ++network) {
        header->setIconImg(network);
        EXPECT_EQ(ImageWidth(*header->mIconImgView()), widths[network]) << network;
        EXPECT_FALSE(header->mIconImgView()->isHidden());
        EXPECT_TRUE(header->mCounterView()->isHidden());
    }
    header->setIconImg(9);
    EXPECT_EQ(ImageWidth(*header->mIconImgView()), 15);
    // Icon and counter exclude each other: the loop above found the counter hidden beside an icon,
    // and a counter value now hides the icon.
    header->setCounterValue(3);
    EXPECT_TRUE(header->mIconImgView()->isHidden());
    EXPECT_FALSE(header->mCounterView()->isHidden());
    EXPECT_EQ(KOTAN_Utf8(header->mCounterView()->mCounterLbl()->text()), "3");
}

TEST_F(UserCells, ANameWiderOrNarrowerThanBeforeMovesTheMessageByWholePointsKeepingItsRightEdge)
{
    struct Case {
        float nameX;
        float advance;
        const char* name;
        float shift;
    };
    // The name label 100 wide; the message at 175, right edge 285. At 70.5
    // the gap is 4.5 points, taken as 4, and the shift is cut to whole points.
    const Case cases[] = {{70, 10, "abcdefghijkl", 20}, {70, 10, "abcdefghij", 0}, {70, 10, "abc", -70},
                          {70, 7, "abcdefghijkl", -16}, {70.5f, 10, "abcdefghijkl", 19}};
    for (const Case& c : cases) {
        // A new cell for each case, because the shift is counted from the laid-out place of the
        // message and an earlier name would already have moved it.
        auto cell = KOTAN_TableViewCell::createCell<zorb::KOTAN_FriendReqAcceptCell>();
        ASSERT_TRUE(cell);
        // A font of its own: measures are kept per font.
        auto font = std::make_shared<qf::text_test::MetricFont>();
        font->m_Advance = c.advance;
        cell->mUserNameLblView()->setFont(font);
        cell->mUserNameLblView()->setFrame(MakeRect(c.nameX, 8, 100, 18));
        const qf::ui::Rect message = cell->mMessageLblView()->frame();
        const qf::ui::Rect decoration = cell->mDecorationLblView()->frame();
        ASSERT_EQ(message.origin.x, 175);
        // In the first case the gap is 175 - 170 = 5; twelve letters at 10 end the name at 70 +
        // 120 = 190, so the message starts at 195, a shift of 20. With "abc" the name ends at 100
        // and the message starts at 105, a shift of -70. At 70.5 the start would be 70.5 + 120 + 4
        // = 194.5, and 19.5 is cut to 19.
        cell->setUserName(c.name);
        EXPECT_EQ(cell->mMessageLblView()->frame().origin.x, message.origin.x + c.shift) << c.name << c.advance;
        // With the right edge held at 285, a shift of 20 narrows the message from 110 to 90
        // points; the decoration moves by the same shift but keeps its size.
        EXPECT_EQ(cell->mMessageLblView()->frame().maxX(), message.maxX()) << c.name;
        EXPECT_EQ(cell->mDecorationLblView()->frame(),
                  MakeRect(decoration.origin.x + c.shift, decoration.origin.y, decoration.size.width,
                           decoration.size.height))
            << c.name;
        EXPECT_FLOAT_EQ(cell->mUserNameLblView()->frame().size.width, c.advance * float(std::strlen(c.name)));
    }
}

TEST_F(UserCells, TheTwoButtonRowsTextsAndButtonsReachTheirListeners)
{
    auto request = KOTAN_TableViewCell::createCell<zorb::KOTAN_FriendReqAcceptCell>();
    ASSERT_TRUE(request);
    EXPECT_EQ(UserRowTitle(*request->mFirstBtnView()), "KOTAN_NEWS_ACCEPT_STR");
    EXPECT_EQ(UserRowTitle(*request->mSecondBtnView()), "KOTAN_NEWS_REJECT_STR");
    EXPECT_EQ(UserRowTitle(*request->mProfileButton()), "KOTAN_NEWS_PROFILE_STR");
    EXPECT_EQ(KOTAN_Utf8(request->mMessageLblView()->text()), "KOTAN_NEWS_FRIEND_REQUEST_STR");
    request->setMDelegate(&m_Screen);
    request->setMIndexPath(qf::ui::IndexPath{0, 2});
    request->firstBtnPressed();
    request->secondBtnPressed();
    request->profilePressed();
    request->closeBtnPressed();
    request->reportUserWithMessage("spam");
    request->blockUser();
    // One of the two popup answers repeats the accept and the other merely returns true, so the
    // list has a second "accept 0/2" and no third.
    EXPECT_TRUE(request->errorPopupClickedButtonAtIndex(1));
    EXPECT_TRUE(request->errorPopupClickedButtonAtIndex(0));
    auto challenge = KOTAN_TableViewCell::createCell<zorb::KOTAN_FriendChallengeAcceptCell>();
    ASSERT_TRUE(challenge);
    EXPECT_EQ(UserRowTitle(*challenge->mSecondBtnView()), "KOTAN_NEWS_IGNORE_STR");
    challenge->showGetIt(true);
    EXPECT_EQ(UserRowTitle(*challenge->mFirstBtnView()), "KOTAN_NEWS_GET_IT_STR");
    challenge->showGetIt(false);
    EXPECT_EQ(UserRowTitle(*challenge->mFirstBtnView()), "KOTAN_NEWS_ACCEPT_STR");
    challenge->setMIndexPath(qf::ui::IndexPath{0, 3});
    // Without a listener a press does nothing.
    challenge->firstBtnPressed();
    challenge->setMDelegate(&m_Screen);
    challenge->firstBtnPressed();
    challenge->secondBtnPressed();
    // The challenge's first button was pressed twice, but "launch 0/3" stands here once, since the
    // first press came before the listener was set. The rows 0/2 and 0/3 tell which cell spoke.
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"accept 0/2", "reject 0/2", "profile 0/2", "closed 0/2",
                                                          "report 0/2 spam", "block 0/2", "accept 0/2", "launch 0/3",
                                                          "ignore 0/3"}));
}

TEST_F(UserCells, ASelectableRowShowsItsArrowYetNeverHighlightsAndSetIconChangesNothing)
{
    auto cell = KOTAN_TableViewCell::createCell<zorb::KOTAN_FriendCell>();
    ASSERT_TRUE(cell);
    EXPECT_EQ(KOTAN_Utf8(cell->mDescLblView()->text()), "KOTAN_FRIENDS_LAST_LOGIN_STR");
    EXPECT_EQ(ImageWidth(*cell->mIconImgView()), 40);
    // Before setSelectable is called the background does light up; after the call, with true as
    // well as false, the same setHighlighted has no effect.
    cell->setHighlighted(true, false);
    EXPECT_TRUE(cell->isSelBGHighlighted());
    cell->setHighlighted(false, false);
    for (bool selectable : {true, false}) {
        cell->setSelectable(selectable);
        EXPECT_EQ(!cell->mMoreImgView()->isHidden(), selectable);
        cell->setHighlighted(true, false);
        EXPECT_FALSE(cell->isHighlighted());
        EXPECT_FALSE(cell->isSelBGHighlighted());
    }
    // The 66 wide image given to setIcon is dropped. One put straight into the image view is not,
    // which is why viewWillAppear has to restore the avatar.
    cell->setIcon(qf::ui::test::MakeImage(66, 10));
    EXPECT_EQ(ImageWidth(*cell->mIconImgView()), 40);
    // A reused row shows the default avatar again.
    cell->mIconImgView()->setImage(qf::ui::test::MakeImage(66, 10));
    cell->viewWillAppear(false);
    EXPECT_EQ(ImageWidth(*cell->mIconImgView()), 40);
}

TEST_F(UserCells, ADescriptionTakesTheHeightItNeedsUpToItsLaidOutHeight)
{
    // Built by hand and not through createCell, so that the description's frame, font and line
    // count can be set before initialize; the height of 45 is then the limit the texts are held
    // to.
    auto cell = std::make_shared<zorb::KOTAN_CommonUserCell>("row");
    cell->mDescLblView()->setFrame(MakeRect(70, 28, 100, 45));
    cell->mDescLblView()->setFont(m_Font);
    cell->mDescLblView()->setNumberOfLines(0);
    cell->initialize();
    struct Case {
        const char* text;
        float height;
    };
    // Lines are 20 high and 100 points hold ten letters: thirteen characters wrap to two lines,
    // 40, and three words would need 60 but are held to 45. As the height grows again after the
    // short "abc", the limit is the laid-out height and not the one left by the previous text.
    const Case cases[] = {{"abc", 20}, {"abcdef ghijkl", 40}, {"abcdef ghijkl mnopqr stuvwx", 45}, {"", 0}};
    for (const Case& c : cases) {
        cell->setDesc(c.text);
        EXPECT_EQ(cell->mDescLblView()->frame(), MakeRect(70, 28, 100, c.height)) << c.text;
    }
    // The left edge moves to the icon's while the right one stays at 70 + 210 = 280, so the label
    // widens; shifting back must restore the first frame exactly.
    cell->shiftLabelsLeft(true);
    EXPECT_EQ(cell->mNameLblView()->frame().origin.x, cell->mIconImgView()->frame().origin.x);
    EXPECT_EQ(cell->mNameLblView()->frame().maxX(), 280);
    cell->shiftLabelsLeft(false);
    EXPECT_EQ(cell->mNameLblView()->frame(), MakeRect(70, 8, 210, 20));
}

TEST_F(UserCells, TheBlankRowsGoButtonTellsTheScreenAndHidingItWidensTheTexts)
{
    auto blank = KOTAN_TableViewCell::createCell<zorb::KOTAN_FriendsBlankCell>();
    ASSERT_TRUE(blank);
    EXPECT_FALSE(blank->getMIsSelectable());
    blank->setMDelegate(&m_Screen);
    blank->goPressed();
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"go"}));
    blank->hideGoButton();
    EXPECT_TRUE(blank->mGoBtnView()->isHidden());
    // Both texts now end at 80 + 230 = 310.
    EXPECT_EQ(blank->mNameLblView()->frame(), MakeRect(80, 10, 230, 20));
    EXPECT_EQ(blank->mDescriptionLblView()->frame(), MakeRect(80, 34, 230, 36));
}

TEST_F(UserCells, TheLoadingRowSpinsBesideTheLoadingText)
{
    auto loading = KOTAN_TableViewCell::createCell<zorb::KOTAN_TableLoadingCell>();
    ASSERT_TRUE(loading);
    EXPECT_EQ(KOTAN_Utf8(loading->mStatusLblView()->text()), "KOTAN_PROFILE_SETTINGS_LOADING_STR");
    // The test starts nothing itself: the indicator has to be running as soon as the cell is
    // created.
    EXPECT_TRUE(loading->mActivityView()->isAnimating());
}

} // namespace
