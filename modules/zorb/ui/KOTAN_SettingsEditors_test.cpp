// The profile settings' rows and editors: the display row's title pushing
// its value, the password's marks and messages in their order, the avatar
// grid's heights and single choice, the choices of the other editors, and
// the Facebook link that logs in and out through the data layer.
#include "zorb/core/PictureImageCache.h"
#include "zorb/core/Preferences.h"
#include "zorb/ui/KOTAN_AvatarView.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingChoiceCells.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingFacebookCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingImageCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingPasswordCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingTextCells.h"
#include "zorb/ui/KOTAN_ProfileTestSdk.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/UnderlinedLabel.h"

#include "DataManagerHarness.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include "qf/MainThreadQueue.h"
#include "qf/scene2dnew/TextTestSupport.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using zorb::KOTAN_ProfileSettingsEditingPasswordCell;
using zorb::KOTAN_TableViewCell;
using zorb::KOTAN_Utf8;

// The settings screen as the cells see it: what it heard, in order.
class SettingsScreen : public zorb::KOTAN_ProfileSettingsEditDelegate,
                       public zorb::KOTAN_ProfileSettingsEditingDelegate,
                       public qf::ui::TextFieldDelegate {
public:
    void editSetting(const qf::ui::IndexPath& path) override { m_Heard.push_back("edit " + Row(path)); }
    void cellModified(zorb::KOTAN_ProfileSettingsEditingCell& cell) override
    {
        // The cell reports itself and not a path, so the row is read from the index path that
        // makeCell gave it.
        m_Heard.push_back("modified " + Row(cell.indexPathOrFirst()));
    }
    void saveCell(const qf::ui::IndexPath& path) override { m_Heard.push_back("save " + Row(path)); }
    // This call carries no row, so its entry is the bare word.
    void hideKeyboard() override { m_Heard.push_back("hideKeyboard"); }

    // Section and row joined by a slash: IndexPath{0, 4} gives 0/4, and a save on that row is
    // heard as "save 0/4".
    static std::string Row(const qf::ui::IndexPath& path)
    {
        return std::to_string(path.section) + "/" + std::to_string(path.row);
    }
    // Entries only accumulate, so one comparison checks the calls, their rows and their order
    // together. An expectation must include what was heard earlier in the same test unless the
    // test clears the list first.
    std::vector<std::string> m_Heard;
};

// Googletest builds a new fixture for each test, so the list of heard calls starts empty. The
// cells are locals of the test bodies and are gone before the screen whose address they were
// given.
class SettingsEditors : public testing::Test {
public:
    // The SDK is installed for the whole process, so it is set before each test and taken out
    // after it. Otherwise one test's scripted SDK would still be there for the next.
    void SetUp() override { zorb::SetKOTANProfileSdk(m_Sdk); }
    void TearDown() override { zorb::SetKOTANProfileSdk(nullptr); }

    // A cell from its class's layout (none in these tests: the defaults),
    // listened to by the screen at `row`.
    template <class Cell>
    std::shared_ptr<Cell> makeCell(int row)
    {
        auto cell = KOTAN_TableViewCell::createCell<Cell>();
        // An ASSERT cannot stand here: it returns without a value, and this function returns the
        // cell.
        EXPECT_TRUE(cell);
        // Listener and row are set before the test touches the cell, because the entries it
        // expects name the row.
        cell->setMDelegate(&m_Screen);
        cell->setMIndexPath(qf::ui::IndexPath{0, row});
        return cell;
    }

    static std::string TextOf(const qf::ui::Label& label) { return KOTAN_Utf8(label.text()); }

    // With these strings a text comes out as its own key, so the expectations name keys and do not
    // depend on a language.
    zorb::test::KeyNameStrings m_Strings;
    // Kept as a member so that a test can look at the requests it recorded and deliver their
    // answers by hand.
    std::shared_ptr<zorb::test::ScriptedProfileSdk> m_Sdk = std::make_shared<zorb::test::ScriptedProfileSdk>();
    SettingsScreen m_Screen;
};

// --- display rows ----------------------------------------------------------------------------

TEST_F(SettingsEditors, ALongerTitleShiftsTheValueRightAndNarrowsItKeepingItsRightEdge)
{
    auto cell = makeCell<zorb::KOTAN_ProfileSettingsEditCell>(3);
    // Half points, so that the whole-point cuts show.
    auto font = std::make_shared<qf::text_test::MetricFont>();
    font->m_Advance = 5.5f;
    cell->getMTitleLblView()->setFont(font);
    const qf::ui::Rect title = cell->getMTitleLblOriginalFrame();
    const qf::ui::Rect value = cell->getMValueLblOriginalFrame();
    // The gap is cut to whole points before it is used, and the shift below is cut once more. The
    // expected frames repeat both cuts, since a single cut at the end could differ by a point.
    const float gap = std::trunc(value.origin.x - (title.origin.x + title.size.width));
    const float rightEdge = value.origin.x + value.size.width;

    // The same reused row, titled again and again: each title lays out from
    // the frames as laid out; from the last title's, the cuts would drift
    // (after "a", "aaa" would stand a point short).
    struct Case {
        const char* title;
        float titleWidth;
    };
    // Each width is 5.5 times the number of characters: 25 give 137.5, one gives 5.5, three give
    // 16.5 and none gives 0. The order matters too, as "aaa" after "a" is what would show a drift.
    const Case cases[] = {
        {"aaaaaaaaaaaaaaaaaaaaaaaaa", 137.5f}, // longer than the laid-out title
        {"a", 5.5f},                           // shorter: the value comes left
        {"aaa", 16.5f},
        {"", 0.0f},
    };
    for (const Case& c : cases) {
        cell->setTitle(std::string(c.title));
        const qf::ui::Rect shownTitle = cell->getMTitleLblView()->frame();
        const qf::ui::Rect shownValue = cell->getMValueLblView()->frame();
        // The cut goes toward zero in both directions: a shift of 3.5 counts as 3 and one of -3.5
        // as -3. It is always taken from the laid-out frames, not from those of the previous case.
        const float shift = std::trunc(title.origin.x + c.titleWidth + gap - value.origin.x);
        EXPECT_EQ(TextOf(*cell->getMTitleLblView()), c.title);
        EXPECT_FLOAT_EQ(shownTitle.origin.x, title.origin.x) << c.title;
        EXPECT_FLOAT_EQ(shownTitle.size.width, c.titleWidth) << c.title;
        EXPECT_FLOAT_EQ(shownTitle.size.height, title.size.height) << c.title;
        EXPECT_FLOAT_EQ(shownValue.origin.x, value.origin.x + shift) << c.title;
        // What the origin gains the width loses, so (x + shift) + (width - shift) leaves the right
        // edge where it was, also for a negative shift.
        EXPECT_FLOAT_EQ(shownValue.size.width, value.size.width - shift) << c.title;
        EXPECT_FLOAT_EQ(shownValue.origin.x + shownValue.size.width, rightEdge) << c.title;
    }
}

TEST_F(SettingsEditors, TheDisplayRowAsksToEditItsRowAndTheEditorSavesAfterReportingTheChange)
{
    auto row = makeCell<zorb::KOTAN_ProfileSettingsEditCell>(4);
    EXPECT_TRUE(row->getMIsSelectable());
    EXPECT_EQ(KOTAN_Utf8(row->getMEditBtnView()->titleForState(qf::ui::ControlState::Normal)),
              "KOTAN_PROFILE_SETTINGS_EDIT_STR");
    // The press is heard at once as "edit 0/4". The setValue calls that follow on this display row
    // must add nothing, since the one "modified" in the final list belongs to the editor's save.
    row->editBtnPressed();
    row->setValue(std::string("Ann Lee"));
    EXPECT_EQ(TextOf(*row->getMValueLblView()), "Ann Lee");
    // No value empties the display row. The text editor treats the same call differently and keeps
    // what it has.
    row->setValue(std::nullopt);
    EXPECT_EQ(TextOf(*row->getMValueLblView()), "");

    // The editor stands at the same row as the display row, so all three entries name 0/4.
    auto editor = makeCell<zorb::KOTAN_ProfileSettingsEditingGenderCell>(4);
    EXPECT_FALSE(editor->getMIsSelectable());
    EXPECT_EQ(KOTAN_Utf8(editor->getMSaveBtnView()->titleForState(qf::ui::ControlState::Normal)),
              "KOTAN_PROFILE_SETTINGS_SAVE_STR");
    EXPECT_EQ(TextOf(*editor->getMMaleLblView()), "KOTAN_PROFILE_SETTINGS_MALE_STR");
    // The change must be reported before the save: the screen then knows the cell's new state by
    // the time it is asked to save the row.
    editor->saveBtnPressed(editor->getMSaveBtnView().get());
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"edit 0/4", "modified 0/4", "save 0/4"}));
}

// --- password ----------------------------------------------------------------------------------

TEST_F(SettingsEditors, ThePasswordsMessageSaysTheLengthFirstThenASpaceThenTheCharacters)
{
    auto cell = makeCell<KOTAN_ProfileSettingsEditingPasswordCell>(6);
    struct Case {
        const char* password;
        // 0 accepts, 1 is a wrong length, 2 a space and 4 a character outside the set. The value 3
        // does not occur here, as it needs a confirmation to compare with.
        int validity;
        const char* message;
    };
    // Lengths from 4 to 16 pass, so 3 and 17 characters answer 1. The three characters of "a" with
    // two spaces also answer 1, which shows that length is judged before spaces. Three two-byte
    // letters are 6 bytes and must still be too short, while nine of them are 18 bytes and must
    // pass; counting bytes would get both wrong.
    const Case cases[] = {
        {"abc", 1, "KOTAN_ERROR_PASSWORD_RESTRICTIONS_STR"},
        {"abcd", 0, ""},
        {"abcdefghijklmnop", 0, ""},
        {"abcdefghijklmnopq", 1, "KOTAN_ERROR_PASSWORD_RESTRICTIONS_STR"},
        {"a  ", 1, "KOTAN_ERROR_PASSWORD_RESTRICTIONS_STR"},
        {"ab cd", 2, "KOTAN_ERROR_PASSWORD_CONTAIN_SPACES_STR"},
        // A space is told even when a character outside the set is there too.
        {"ab c.", 2, "KOTAN_ERROR_PASSWORD_CONTAIN_SPACES_STR"},
        {"abc.d", 4, "KOTAN_ERROR_PASSWORD_INVALID_STR"},
        // Characters, not bytes: letters of any script count once each.
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 1, "KOTAN_ERROR_PASSWORD_RESTRICTIONS_STR"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0, ""},
        {"\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6\xD0\xB6", 0, ""},
    };
    for (const Case& c : cases) {
        cell->getMPasswordTxtFieldView()->setText(zorb::KOTAN_ShownText(c.password));
        // The check is called directly, so the test does not depend on the field announcing a text
        // that was set from code.
        cell->checkPasswordValidity();
        // The static function and the cell's views are checked against the same row of the table,
        // so the rule and what is shown cannot drift apart.
        EXPECT_EQ(KOTAN_ProfileSettingsEditingPasswordCell::passwordValidityOf(c.password), c.validity) << c.password;
        EXPECT_EQ(TextOf(*cell->getMPasswordDescLblView()), c.message) << c.password;
        // The message label stays visible for an accepted password too, only with an empty text.
        // The confirmation's label behaves the other way: it is hidden and keeps its text.
        EXPECT_FALSE(cell->getMPasswordDescLblView()->isHidden()) << c.password;
        EXPECT_FALSE(cell->getMPasswordValidImgView()->isHidden()) << c.password;
        // The mark is shown for both outcomes, and its highlighted state is the one that means
        // wrong.
        EXPECT_EQ(cell->getMPasswordValidImgView()->isHighlighted(), c.validity != 0) << c.password;
    }
}

TEST_F(SettingsEditors, TheConfirmationIsMarkedForADifferenceBeforeItsLength)
{
    auto cell = makeCell<KOTAN_ProfileSettingsEditingPasswordCell>(6);
    struct Case {
        const char* password;
        const char* confirmation;
        // The code itself is not read back from the cell. Only zero or not zero is seen, in the
        // hidden label and the mark, and the message tells 1 from 3.
        int validity;
        const char* message;
    };
    // Equal texts are needed before length counts: "abc" twice answers 1, but "ab" against
    // "abcdefgh" answers 3 although "ab" is too short. The last case depends on its place: the
    // cell is reused, so the message it expects under the hidden label is the one left by the case
    // before it.
    const Case cases[] = {
        {"abc", "abc", 1, "KOTAN_ERROR_PASSWORD_RESTRICTIONS_STR"},
        {"abcd", "abce", 3, "KOTAN_ERROR_PASSWORD_DO_NOT_MATCH_STR"},
        // A difference is told whatever the confirmation's length.
        {"ab", "abcdefgh", 3, "KOTAN_ERROR_PASSWORD_DO_NOT_MATCH_STR"},
        {"abcdefgh", "ab", 3, "KOTAN_ERROR_PASSWORD_DO_NOT_MATCH_STR"},
        {"abcdefgh", "abcdefghijklmnopq", 3, "KOTAN_ERROR_PASSWORD_DO_NOT_MATCH_STR"},
        {"abcdefghijklmnopq", "abcdefghijklmnopq", 1, "KOTAN_ERROR_PASSWORD_RESTRICTIONS_STR"},
        // An accepted confirmation hides its message and keeps its text.
        {"abcd", "abcd", 0, "KOTAN_ERROR_PASSWORD_RESTRICTIONS_STR"},
    };
    for (const Case& c : cases) {
        cell->getMPasswordTxtFieldView()->setText(zorb::KOTAN_ShownText(c.password));
        cell->getMConfirmPasswordTxtFieldView()->setText(zorb::KOTAN_ShownText(c.confirmation));
        cell->checkConfirmValidity();
        EXPECT_EQ(TextOf(*cell->getMPasswordMatchingLblView()), c.message) << c.confirmation;
        EXPECT_EQ(cell->getMPasswordMatchingLblView()->isHidden(), c.validity == 0) << c.confirmation;
        EXPECT_FALSE(cell->getMConfirmationPasswordValidImgView()->isHidden()) << c.confirmation;
        EXPECT_EQ(cell->getMConfirmationPasswordValidImgView()->isHighlighted(), c.validity != 0) << c.confirmation;
    }
}

TEST_F(SettingsEditors, SavingWithBothPasswordFieldsEmptySendsNothingAndHighlightsBothMarks)
{
    auto cell = makeCell<KOTAN_ProfileSettingsEditingPasswordCell>(6);
    // As the screen shows it the first time: emptied, nothing shown.
    cell->resetCell();
    EXPECT_TRUE(cell->getMPasswordValidImgView()->isHidden());
    EXPECT_TRUE(cell->getMPasswordMatchingLblView()->isHidden());
    // A refused save still puts the keyboard away, and that is the only thing the screen hears.
    // The two highlighted marks tell the user why nothing was sent.
    cell->saveBtnPressed(cell->getMSaveBtnView().get());
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"hideKeyboard"}));
    EXPECT_TRUE(cell->getMPasswordValidImgView()->isHighlighted());
    EXPECT_TRUE(cell->getMConfirmationPasswordValidImgView()->isHighlighted());

    // A wrong password refuses the save even with a matching confirmation.
    cell->getMPasswordTxtFieldView()->setText(zorb::KOTAN_ShownText("ab.cd"));
    // The two fields match and their five characters are within the length, so only the dot is
    // left to refuse the save.
    cell->getMConfirmPasswordTxtFieldView()->setText(zorb::KOTAN_ShownText("ab.cd"));
    cell->checkPasswordValidity();
    cell->saveBtnPressed(cell->getMSaveBtnView().get());
    // The first entry is still the one from the empty save; this refused save added just the
    // second.
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"hideKeyboard", "hideKeyboard"}));

    m_Screen.m_Heard.clear();
    cell->getMPasswordTxtFieldView()->setText(zorb::KOTAN_ShownText("abcd1234"));
    cell->getMConfirmPasswordTxtFieldView()->setText(zorb::KOTAN_ShownText("abcd1234"));
    cell->checkPasswordValidity();
    cell->saveBtnPressed(cell->getMSaveBtnView().get());
    // An accepted save reports the change, asks for the save and puts the keyboard away last. A
    // refused one goes straight to the last step.
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"modified 0/6", "save 0/6", "hideKeyboard"}));

    // Reset for the next showing: empty fields, nothing shown, nothing edited.
    cell->setPasswordEdited();
    // Both edited flags are set by hand first, so that the reset has something to clear. Without
    // this the checks below would pass on flags that were never set.
    cell->setConfirmEdited();
    cell->resetCell();
    EXPECT_EQ(KOTAN_Utf8(cell->getMPasswordTxtFieldView()->text()), "");
    EXPECT_EQ(KOTAN_Utf8(cell->getMConfirmPasswordTxtFieldView()->text()), "");
    EXPECT_FALSE(cell->hasPasswordBeenEdited());
    EXPECT_FALSE(cell->hasConfirmBeenEdited());
    EXPECT_TRUE(cell->getMPasswordValidImgView()->isHidden());
    EXPECT_TRUE(cell->getMConfirmationPasswordValidImgView()->isHidden());
    EXPECT_TRUE(cell->getMPasswordDescLblView()->isHidden());
}

// --- avatar gallery ----------------------------------------------------------------------------

class SettingsAvatarGallery : public SettingsEditors {
public:
    void SetUp() override
    {
        SettingsEditors::SetUp();
        // Makes the test's own thread the main one, so that work queued for the main thread runs
        // when TearDown pumps the queue.
        qf::MainThreadQueue::Get().SetMainThread();
        // New temporary folders keep the files of one test away from those of another and from
        // real preferences.
        zorb::SetPreferenceFolders(zt::MakeTempDir("settings-documents"), zt::MakeTempDir("settings-caches"));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its server.
        ASSERT_TRUE(m_Server.IsRunning());
    }
    void TearDown() override
    {
        // The steps undo SetUp from its end: the pictures in memory go first, then the queued work
        // runs while the folders are still set, then the folders are reset and the SDK is taken
        // out last.
        zorb::PictureImageCache::sharedPictureImageCache().ForgetMemory();
        qf::MainThreadQueue::Get().Pump();
        zorb::SetPreferenceFolders({}, {});
        SettingsEditors::TearDown();
    }
    // The gallery's avatar `id`, its picture on the local server (which has
    // none to give).
    zorb::IdentityAvatar Avatar(int id)
    {
        zorb::IdentityAvatar avatar;
        avatar.avatarId = id;
        // The id is part of the address, so each avatar has a picture address of its own: id 3
        // asks for /avatar3.png.
        avatar.imageUrl = m_Server.GetBaseURL() + "/avatar" + std::to_string(id) + ".png";
        return avatar;
    }
    // The pointers are borrowed from the cell's subviews and must not be used after removeAvatars.
    // The tests rely on the order of the subviews being the order in which the avatars were added;
    // the cast passes over the cell's other views.
    static std::vector<zorb::KOTAN_AvatarView*> AvatarViews(const qf::ui::View& cell)
    {
        std::vector<zorb::KOTAN_AvatarView*> views;
        for (const auto& view : cell.subviews())
            if (auto* avatar = dynamic_cast<zorb::KOTAN_AvatarView*>(view.get()))
                views.push_back(avatar);
        return views;
    }

    zt::LoopbackHttpServer m_Server;
};

TEST_F(SettingsAvatarGallery, TheGridGrowsALineOfSixtyThreeForEveryFiveAvatarsBegun)
{
    struct Case {
        int count;
        float height;
    };
    // The height is 55 plus 63 for each line begun: 1 to 5 avatars give 118, 6 to 10 give 181 and
    // 11 give 244. None, or a negative count, leaves the bare 55. The largest int needs 429496730
    // lines, and rounding up by adding 4 to the count first would overflow there.
    const Case cases[] = {{-3, 55},  {0, 55},   {1, 118}, {5, 118},
                          {6, 181}, {10, 181}, {11, 244}, {2147483647, 429496730.0f * 63.0f + 55.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(zorb::KOTAN_ProfileSettingsEditingImageCell::getNewHeight(c.count), c.height) << c.count;

    auto cell = makeCell<zorb::KOTAN_ProfileSettingsEditingImageCell>(2);
    // Emptied first, so that the count and the places start from zero whatever the new cell holds.
    cell->removeAvatars();
    for (int id = 1; id <= 5; ++id)
        cell->addAvatar(Avatar(id));
    EXPECT_FLOAT_EQ(cell->frame().size.height, 118.0f);
    // The sixth avatar begins a second line, so the cell itself grows from 118 to 181 as it is
    // added, without a separate layout call.
    cell->addAvatar(Avatar(6));
    EXPECT_FLOAT_EQ(cell->frame().size.height, 181.0f);
    EXPECT_EQ(cell->getMNumAvatars(), 6);

    const auto views = AvatarViews(*cell);
    ASSERT_EQ(views.size(), 6u);
    const qf::ui::Rect first = views[0]->frame();
    const qf::ui::Rect fifth = views[4]->frame();
    const qf::ui::Rect sixth = views[5]->frame();
    EXPECT_FLOAT_EQ(first.origin.y, zorb::KOTAN_ProfileSettingsEditingImageCell::kGridTop);
    EXPECT_FLOAT_EQ(fifth.origin.y, first.origin.y);
    // From the first column to the fifth there are four steps, each an avatar's width and a gap of
    // 4.
    EXPECT_FLOAT_EQ(fifth.origin.x, first.origin.x + 4 * (first.size.width + 4));
    // The sixth starts the second line at the first column.
    EXPECT_FLOAT_EQ(sixth.origin.x, first.origin.x);
    EXPECT_FLOAT_EQ(sixth.origin.y, first.origin.y + first.size.height + 4);
    // Its picture's left edge lines up with the chosen picture's.
    EXPECT_FLOAT_EQ(first.origin.x + views[0]->mAvatarImg()->frame().origin.x,
                    cell->getMIconImgView()->frame().origin.x);

    cell->removeAvatars();
    EXPECT_TRUE(AvatarViews(*cell).empty());
    EXPECT_EQ(cell->getMNumAvatars(), 0);
    // After a removal the next avatar must take the first column again. This fails if the views go
    // but the count that places them does not.
    cell->addAvatar(Avatar(7));
    EXPECT_FLOAT_EQ(AvatarViews(*cell)[0]->frame().origin.x, first.origin.x);
}

TEST_F(SettingsAvatarGallery, ChoosingASecondAvatarLetsTheFirstGoAndTheSecondIsTheChoice)
{
    auto cell = makeCell<zorb::KOTAN_ProfileSettingsEditingImageCell>(2);
    cell->removeAvatars();
    EXPECT_FALSE(cell->getSelectedAvatar());
    for (int id = 1; id <= 3; ++id)
        cell->addAvatar(Avatar(id));
    const auto views = AvatarViews(*cell);
    ASSERT_EQ(views.size(), 3u);

    views[0]->gameBtnAction();
    // A second press without undoing the first: the gallery has to let the earlier choice go by
    // itself.
    views[2]->gameBtnAction();
    EXPECT_FALSE(views[0]->mAvatarBtn()->isSelected());
    EXPECT_FALSE(views[1]->mAvatarBtn()->isSelected());
    EXPECT_TRUE(views[2]->mAvatarBtn()->isSelected());
    ASSERT_TRUE(cell->getSelectedAvatar());
    // Ids start at 1 and the views at index 0, so views[2] is the avatar with id 3.
    EXPECT_EQ(cell->getSelectedAvatar()->avatarId, 3);
    // Two presses make two reports. Letting the first avatar go is not reported on its own, and
    // neither is adding avatars.
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"modified 0/2", "modified 0/2"}));

    // A new gallery has no choice.
    cell->removeAvatars();
    EXPECT_FALSE(cell->getSelectedAvatar());
}

TEST_F(SettingsEditors, TheAvatarRowShowsTheDefaultUntilItsPictureComesAndKeepsItWhenNoneDoes)
{
    // The default image gets a width of 40, so the test can recognise it by its size alone.
    qf::ui::Image::setImagePack(std::make_shared<zorb::test::SizedImagePack>(
        std::map<std::string, int>{{zorb::KOTAN_ProfileSettingsIcon::kDefaultImage, 40}}));
    auto row = makeCell<zorb::KOTAN_ProfileSettingsEditImageCell>(2);
    row->setIcon("http://avatars.test/a.png");
    ASSERT_TRUE(row->getMIconImgView()->image());
    EXPECT_FLOAT_EQ(row->getMIconImgView()->image()->size().width, 40.0f);
    // A second address cancels the first's request.
    row->setIcon("http://avatars.test/b.png");
    EXPECT_EQ(m_Sdk->m_ImageUrls, (std::vector<std::string>{"http://avatars.test/a.png", "http://avatars.test/b.png"}));
    // Both addresses were asked for, but only one request may still be waiting; otherwise a late
    // first picture could replace the second.
    EXPECT_EQ(m_Sdk->m_Pending.size(), 1u);
    // A null image stands for a request that brought no picture. The row itself is the key under
    // which its request is found.
    ASSERT_TRUE(m_Sdk->deliver(row.get(), nullptr));
    ASSERT_TRUE(row->getMIconImgView()->image());
    EXPECT_FLOAT_EQ(row->getMIconImgView()->image()->size().width, 40.0f);
    // The row is released before the image pack is taken out, so it does not outlive the pack. The
    // pack is set for the whole process and would otherwise reach the next test.
    row.reset();
    qf::ui::Image::setImagePack(nullptr);
}

// --- choices -----------------------------------------------------------------------------------

TEST_F(SettingsEditors, EachChoiceSelectsExactlyItsButtonAndReadsBack)
{
    auto privacy = makeCell<zorb::KOTAN_ProfileSettingsEditingPrivacyCell>(0);
    auto email = makeCell<zorb::KOTAN_ProfileSettingsEditingEmailCell>(1);
    struct PrivacyCase {
        int value;
        bool publicSelected, privateSelected;
    };
    // 0 selects public and 2 private. 1 selects neither button and still reads back as 1, so these
    // two editors keep the value itself and do not derive it from their buttons.
    const PrivacyCase privacyCases[] = {{0, true, false}, {2, false, true}, {1, false, false}};
    for (const PrivacyCase& c : privacyCases) {
        privacy->setPrivacy(c.value);
        EXPECT_EQ(privacy->getPrivacy(), c.value);
        EXPECT_EQ(privacy->getMPublicBtn()->isSelected(), c.publicSelected) << c.value;
        EXPECT_EQ(privacy->getMPrivateBtn()->isSelected(), c.privateSelected) << c.value;
        email->setEmailPrivacy(c.value);
        EXPECT_EQ(email->getEmailPrivacy(), c.value);
        EXPECT_EQ(email->getMPublicBtn()->isSelected(), c.publicSelected) << c.value;
        EXPECT_EQ(email->getMPrivateBtn()->isSelected(), c.privateSelected) << c.value;
    }
    privacy->privateBtnPressed();
    email->publicBtnPressed();
    EXPECT_EQ(privacy->getPrivacy(), 2);
    EXPECT_EQ(email->getEmailPrivacy(), 0);
    // Every choice, set or pressed, is reported.
    std::vector<std::string> reported;
    // Four rounds of two: three rows of the table and the one pair of presses, each time the
    // privacy cell before the email cell, which makes eight entries.
    for (int i = 0; i < 4; ++i) {
        reported.push_back("modified 0/0");
        reported.push_back("modified 0/1");
    }
    EXPECT_EQ(m_Screen.m_Heard, reported);

    // Gender: the buttons alone tell, and a cancel goes back to the filling.
    m_Screen.m_Heard.clear();
    auto gender = makeCell<zorb::KOTAN_ProfileSettingsEditingGenderCell>(4);
    struct GenderCase {
        int value;
        int read;
    };
    // 2 and -1 both read back as 2. The buttons are all that holds the gender, so a value outside
    // the known ones cannot be kept as it was given.
    for (const GenderCase& c : {GenderCase{0, 0}, GenderCase{1, 1}, GenderCase{2, 2}, GenderCase{-1, 2}}) {
        gender->setGender(c.value);
        EXPECT_EQ(gender->getGender(), c.read) << c.value;
    }
    gender->setGender(1);
    gender->maleBtnPressed();
    EXPECT_EQ(gender->getGender(), 0);
    EXPECT_FALSE(gender->getMFemaleBtnView()->isSelected());
    // The cancel goes back to the last value given by setGender, here 1, and not to the 0 that the
    // press had chosen.
    gender->cancelEditingCell();
    EXPECT_EQ(gender->getGender(), 1);
    // Unlike the privacy and email editors, this one reports neither a filling nor a press nor a
    // cancel; its change is heard when it is saved.
    EXPECT_TRUE(m_Screen.m_Heard.empty());

    // News posting: each toggle flips on its own and is reported.
    auto posting = makeCell<zorb::KOTAN_ProfileSettingsEditingAutoPostingCell>(8);
    // One toggle starts on and one off, so the presses show the flip in both directions while the
    // third button stays as it was. Selecting a button directly is not reported, hence two entries
    // and not three.
    posting->getMButAchievements()->setSelected(true);
    posting->scoresBtnPressed();
    posting->achievementsBtnPressed();
    EXPECT_TRUE(posting->getMButScores()->isSelected());
    EXPECT_FALSE(posting->getMButAchievements()->isSelected());
    EXPECT_FALSE(posting->getMButGamesPlayed()->isSelected());
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"modified 0/8", "modified 0/8"}));
}

TEST_F(SettingsEditors, TheTextEditorKeepsItsFillingAndPutsItBackOnCancel)
{
    auto text = makeCell<zorb::KOTAN_ProfileSettingsEditingTextCell>(3);
    text->setValue(std::string("Ann Lee"));
    // Every row is first given no value; the editor keeps its own.
    text->setValue(std::nullopt);
    EXPECT_EQ(text->getValue(), "Ann Lee");
    text->getMTextFieldView()->setText(zorb::KOTAN_ShownText("Ann Marie Lee"));
    EXPECT_EQ(text->getValue(), "Ann Marie Lee");
    text->hideKeyboard(nullptr);
    // The text goes back to what setValue gave. Putting the keyboard away before did not make the
    // typed text the new filling.
    text->cancelEditingCell();
    EXPECT_EQ(text->getValue(), "Ann Lee");
    EXPECT_EQ(m_Screen.m_Heard, (std::vector<std::string>{"modified 0/3", "hideKeyboard", "modified 0/3"}));
}

// --- Facebook ----------------------------------------------------------------------------------

TEST_F(SettingsEditors, TheFacebookLinkLogsInOrOutAndOnlyASuccessChangesTheChoice)
{
    struct Case {
        const char* name;
        bool loggedIn;
        int fetched;
        int chosen;
        const char* answer;
        bool loggedInAfter;
        int searchableAfter;
        const char* linkAfter;
        const char* sent;
    };
    // A successful log-in turns a fetched 0 into 2 and keeps a fetched 1, whatever was chosen
    // before. A successful log-out gives 0 even when 2 was fetched and chosen. The failed answers
    // leave both the log-in state and the choice alone: the failed log-out was chosen as 1,
    // fetched as 2, and stays at 1.
    const Case cases[] = {
        // Nothing fetched shows as searchable after a log-in.
        {"login", false, 0, 0, "1", true, 2, "KOTAN_PROFILE_SETTINGS_LOGOUTTOFACEBOOK_STR", "SBFBLogin"},
        {"login not searchable", false, 1, 0, "1", true, 1, "KOTAN_PROFILE_SETTINGS_LOGOUTTOFACEBOOK_STR", "SBFBLogin"},
        {"failed login", false, 0, 1, "0", false, 1, "KOTAN_PROFILE_SETTINGS_LOGINTOFACEBOOK_STR", "SBFBLogin"},
        // A log-out leaves nothing chosen, so that the screen refuses a save.
        {"logout", true, 2, 2, "1", false, 0, "KOTAN_PROFILE_SETTINGS_LOGINTOFACEBOOK_STR", "SBFBLogout"},
        {"failed logout", true, 2, 1, "0", true, 1, "KOTAN_PROFILE_SETTINGS_LOGOUTTOFACEBOOK_STR", "SBFBLogout"},
    };
    for (const Case& c : cases) {
        // A new harness for each case, so that the functions it lists are those sent in this case
        // alone.
        zt::DataManagerHarness data;
        // Set before checkLogInState, because the cell takes its state from there and the link
        // then offers the opposite action.
        data.sdk.fbLoggedIn = c.loggedIn;
        auto cell = makeCell<zorb::KOTAN_ProfileSettingsEditingFacebookCell>(7);
        cell->checkLogInState();
        cell->setSearchableFetched(c.fetched);
        cell->setSearchable(c.chosen);
        // Both names follow the state before the press: a logged-in cell can only log out, so it
        // waits for the log-out's notification and reads that answer's key.
        const char* notification = c.loggedIn ? "DM_FB_LOGOUT" : "DM_FB_LOGIN";
        const char* key = c.loggedIn ? "fbLogout" : "fbLogin";
        zorb::Value answer = zorb::Value::MakeDictionary();
        answer.SetText(key, c.answer);

        // An answer before the link was pressed is not the cell's.
        qf::NotificationCenter::defaultCenter().postNotification(notification, nullptr, answer);
        EXPECT_EQ(cell->getMLoggedIn(), c.loggedIn) << c.name;
        EXPECT_EQ(cell->getSearchable(), c.chosen) << c.name;

        // Counted before the press and compared with itself afterwards, so observers other than
        // the cell do not matter and one left behind by the cell shows.
        const size_t observers = qf::NotificationCenter::defaultCenter().observerCount(notification);
        cell->loginBtnPressed();
        // Exactly one request goes out for the press, and it is checked before the answer is
        // posted.
        EXPECT_EQ(data.sdk.Functions(), (std::vector<std::string>{c.sent})) << c.name;
        qf::NotificationCenter::defaultCenter().postNotification(notification, nullptr, answer);
        EXPECT_EQ(cell->getMLoggedIn(), c.loggedInAfter) << c.name;
        EXPECT_EQ(cell->getSearchable(), c.searchableAfter) << c.name;
        EXPECT_EQ(KOTAN_Utf8(cell->getMLogin()->text()), c.linkAfter) << c.name;
        // Neither wait may remain, also after a failed answer, as a cell still waiting would take
        // a later answer for its own.
        EXPECT_FALSE(cell->isWaitingForLogin() || cell->isWaitingForLogout()) << c.name;
        // The answer ends the cell's observation.
        EXPECT_EQ(qf::NotificationCenter::defaultCenter().observerCount(notification), observers) << c.name;
    }
}

TEST_F(SettingsEditors, TheSearchabilityReadsTheSelectedChoice)
{
    auto cell = makeCell<zorb::KOTAN_ProfileSettingsEditingFacebookCell>(7);
    struct Case {
        int value;
        bool yes, no;
        int read;
    };
    // Only 2 and 1 select a button. 0 and the unknown 7 select none, and with none selected the
    // cell reads 0, so the 7 is not kept.
    for (const Case& c : {Case{2, true, false, 2}, Case{1, false, true, 1}, Case{0, false, false, 0},
                          Case{7, false, false, 0}}) {
        cell->setSearchable(c.value);
        EXPECT_EQ(cell->getMSearchYes()->isSelected(), c.yes) << c.value;
        EXPECT_EQ(cell->getMSearchNo()->isSelected(), c.no) << c.value;
        EXPECT_EQ(cell->getSearchable(), c.read) << c.value;
    }
    cell->searchNoBtnPressed();
    EXPECT_EQ(cell->getSearchable(), 1);
    cell->searchYesBtnPressed();
    EXPECT_EQ(cell->getSearchable(), 2);
    // Four settings and two presses make six reports; the 0 and the 7 that select nothing are
    // reported like the others.
    EXPECT_EQ(m_Screen.m_Heard.size(), 6u);
}

} // namespace
