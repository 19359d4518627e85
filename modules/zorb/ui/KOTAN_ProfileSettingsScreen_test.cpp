// The profile settings screen: the real name's split, the typing limits,
// the mobile number's text once its field lets go, the request each row's
// save hands to the data layer (or the popup that stops it), the failures
// of the answer by row, one row edited at a time with back closing it
// first, the password editor empty on every showing, the tablet's heights,
// and the typed password gone from the working copy once it was sent.
#include "zorb/core/ValueJson.h"
#include "zorb/overlay/KOTAN_MyProfile.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_NativeFieldTestSupport.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingChoiceCells.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingFacebookCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingImageCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingPasswordCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingTextCells.h"
#include "zorb/ui/KOTAN_ProfileSettingsViewController.h"
#include "zorb/ui/KOTAN_ProfileTestSdk.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "DataManagerHarness.h"
#include "qf/NotificationCenter.h"
#include "viewkit/Button.h"
#include "viewkit/Label.h"
#include "viewkit/TableView.h"
#include "viewkit/TextField.h"
#include "viewkit/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::ui::IndexPath;
using zorb::KOTAN_MyProfile;
using zorb::KOTAN_ProfileSettingsViewController;
using zorb::Value;

class SettingsHostRoot : public zorb::test::RecordingRootController {
public:
    // Noted and not carried out, which lets a test tell a back that only closes a row from one
    // that leaves the screen.
    void goBackToPreviousScreen() override { m_Calls.push_back("goBackToPreviousScreen"); }
    int getKOTANUIMode() override { return s_Mode; }
    float getNavBarHeight() override { return 44.0f; }
    // The background takes whatever height it is offered.
    float resizeView(float height) override { return height; }
    // Static because the overlay factory creates the object, and a test can set the mode without
    // holding it. It outlives each test, so SetUp and TearDown both put it back to 0.
    static inline int s_Mode = 0;
};

// The screen with the data layer's door watched: each setting handed over,
// as its type and values, before the data layer takes it.
class WatchedSettingsScreen : public KOTAN_ProfileSettingsViewController {
public:
    std::vector<std::string> m_Sent;
    // The working copy's password right after each request went.
    std::vector<std::string> m_PasswordAfterSend;

protected:
    void sendProfileSettings(int settingType, const Value& values) override
    {
        // Noted before the call is passed on, so the entry shows the values exactly as handed
        // over. An entry reads like 7 {"mobile":"555"}, the setting type followed by its values as
        // JSON.
        m_Sent.push_back(std::to_string(settingType) + " " + zorb::ToJson(values));
        KOTAN_ProfileSettingsViewController::sendProfileSettings(settingType, values);
    }
};

// Starts each test with the screen already shown for one known user, over a scripted SDK and a
// data layer harness. Tests either call the screen's handlers directly or go through an editor
// cell.
class SettingsScreenTest : public testing::Test {
public:
    void SetUp() override
    {
        SettingsHostRoot::s_Mode = 0;
        // Old entries are cleared before the factory is set, and the factory is set before the
        // controller is checked, so that the main controller is a SettingsHostRoot, as Host()
        // requires.
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory([]() -> zorb::IZorbOverlay* { return new SettingsHostRoot; });
        zorb::CheckKOTANUIViewController();
        // The cell classes have to be registered before Show() below makes the screen build its
        // rows.
        zorb::RegisterKOTANCellClasses();
        zorb::SetKOTANProfileSdk(m_Sdk);
        m_Me.nodusId = "1";
        m_Me.username = "ann";
        zorb::IdentityUserProfile profile;
        profile.firstName = "Ann";
        profile.lastName = "Lee";
        profile.mobileNumber = "555";
        // Gender 1 is the one the display row shows as female.
        profile.gender = 1;
        m_Me.setProfile(profile);
        m_Me.email = "ann@example.com";
        m_Me.setPrivacy(0);
        // The data layer and the screen start out from the same profile, so a later difference
        // comes from the test.
        m_Data.sdk.currentUser = m_Me;
        m_Screen = std::make_shared<WatchedSettingsScreen>();
        // The delegate and the profile are set before Show(), since the rows take their values
        // from the profile.
        m_Screen->setRootControllerDelegate(&Host());
        m_Screen->setMMyProfile(&m_Me);
        Host().m_View->addSubview(m_Screen->view());
        Show();
    }
    void TearDown() override
    {
        // The screen goes first, while the SDK and the overlay are still there. It was also given
        // the address of m_Me, which is declared after m_Screen and would otherwise be destroyed
        // before it.
        m_Screen.reset();
        zorb::SetKOTANProfileSdk(nullptr);
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(nullptr);
        SettingsHostRoot::s_Mode = 0;
    }
    // The result of the cast is dereferenced unchecked, so this works only between SetUp and
    // TearDown, while the factory's root is the main controller.
    static SettingsHostRoot& Host() { return *dynamic_cast<SettingsHostRoot*>(zorb::GetKOTANUIMainViewController()); }

    void Show()
    {
        // One showing consists of both calls in this order; a test that needs a second showing
        // runs closingView and then this again.
        m_Screen->viewWillAppear(false);
        m_Screen->openingView();
    }
    // The row's cell as the table builds it now.
    template <class Cell>
    std::shared_ptr<Cell> CellOf(int row)
    {
        // The screen is asked directly, as the table would ask it, so this works for rows that are
        // out of view too. A cell of another type gives a failed expectation and a null pointer,
        // which the caller has to be ready for.
        auto cell = std::dynamic_pointer_cast<Cell>(
            m_Screen->cellForRowAtIndexPath(*m_Screen->getMMainTableView(), IndexPath{0, row}));
        EXPECT_TRUE(cell) << "row " << row;
        return cell;
    }
    template <class Cell>
    std::shared_ptr<Cell> Edit(int row)
    {
        // Editing has to begin before the cell is fetched, because the same row gives a display
        // cell until then.
        m_Screen->editSetting(IndexPath{0, row});
        // The table's own cell when the row is in view, as the player sees it.
        if (auto shown = std::dynamic_pointer_cast<Cell>(m_Screen->getMMainTableView()->cellForRowAtIndexPath(IndexPath{0, row})))
            return shown;
        return CellOf<Cell>(row);
    }
    std::string ErrorMessage() const
    {
        // Having no popup is reported as the word none, so that a case can state its expected
        // outcome in one string.
        const auto* popup = zorb::KOTAN_PopupMessageManager::getSharedInstance()->current();
        return popup ? zorb::KOTAN_Utf8(popup->messageLabel()->text()) : "none";
    }
    void CloseErrors()
    {
        // Closing one popup may bring up another, so this goes on until none is current and
        // nothing is left for the next case.
        while (zorb::KOTAN_PopupMessageManager::getSharedInstance()->current())
            zorb::KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
    }
    static void Answer(Value list)
    {
        // Builds the notification the screen waits for after a save. The list sits under the name
        // of the request; the tests use an empty list for success and put a failure in as its
        // first entry.
        Value info = Value::MakeDictionary();
        info.Set("saveProfileSettings:values:", std::move(list));
        qf::NotificationCenter::defaultCenter().postNotification("DM_SAVE_SETTINGS_RETRIEVED", nullptr, info);
    }
    static void Type(zorb::KOTAN_ProfileSettingsEditingTextCell& editor, const std::string& text)
    {
        // Goes straight into the field without passing the typing limit. Tests follow it with
        // cellModified or saveBtnPressed to get the value to the screen.
        editor.getMTextFieldView()->setText(zorb::KOTAN_ShownText(text));
    }

    zt::DataManagerHarness m_Data;
    // With these strings a text appears as its key, which is why the expected messages in the
    // tests are key names.
    zorb::test::KeyNameStrings m_Strings;
    std::shared_ptr<zorb::test::ScriptedProfileSdk> m_Sdk = std::make_shared<zorb::test::ScriptedProfileSdk>();
    std::shared_ptr<WatchedSettingsScreen> m_Screen;
    KOTAN_MyProfile m_Me;
};

// Blanks at both ends go, and the first run of blanks, tabs included, separates the names. What
// follows is kept as typed, so the two blanks inside "Marie  Lee" stay; a single word leaves the
// last name empty.
TEST(SettingsRealName, IsTrimmedAndSplitAtItsFirstRunOfBlanks)
{
    struct Case {
        const char* typed;
        const char* first;
        const char* last;
    };
    for (const Case& c : std::vector<Case>{
             {"Ann Marie Lee", "Ann", "Marie Lee"},
             {"  Ann Marie Lee \n", "Ann", "Marie Lee"},
             {"Ann \t  Marie  Lee", "Ann", "Marie  Lee"},
             {"Ann", "Ann", ""},
             {"\nAnn\n", "Ann", ""},
             {"   ", "", ""},
             {"", "", ""},
         }) {
        const auto [first, last] = KOTAN_ProfileSettingsViewController::splitRealName(c.typed);
        EXPECT_EQ(first, c.first) << c.typed;
        EXPECT_EQ(last, c.last) << c.typed;
    }
}

// Formatting applies only when the whole text is ten digits. Nine or eleven digits stay as they
// are, and so does "555-123-4567", whose dashes make it more than digits. In the long example the
// blanks, the letters and the dot drop out, which puts the final 9 directly after 4567.
TEST(SettingsPhoneText, TenDigitsAreFormattedAndAnythingElseKeepsDigitsAndDashUnderscoreBracketsPlus)
{
    struct Case {
        const char* typed;
        const char* kept;
    };
    for (const Case& c : std::vector<Case>{
             {"5551234567", "(555) 123-4567"},
             {"555123456", "555123456"},
             {"55512345678", "55512345678"},
             {"555-123-4567", "555-123-4567"},
             {"+1 (555) 123_4567 ext. 9", "+1(555)123_45679"},
             {"call me", ""},
             {"", ""},
         })
        EXPECT_EQ(KOTAN_ProfileSettingsViewController::finishedPhoneText(c.typed), c.kept) << c.typed;
}

TEST_F(SettingsScreenTest, TypingStopsAtTheLimitOfTheEditedFieldAndALineEndAlwaysPasses)
{
    struct Case {
        int row;
        int limit;
    };
    // Each pair is a row and its limit: 16 for the password, the same as the editor's kMaxLength,
    // 21 for the mobile number and 150 for the real name.
    for (const Case& c : std::vector<Case>{{6, 16}, {5, 21}, {3, 150}}) {
        m_Screen->editSetting(IndexPath{0, c.row});
        // The returned cell is not needed, but the call makes the screen build the editor for the
        // row and fails if no suitable cell comes back.
        CellOf<zorb::KOTAN_ProfileSettingsEditCell>(c.row);
        const auto& screen = *m_Screen;
        // The arguments act as the current length, the number of characters replaced and the new
        // text. For the password, 15 + 1 = 16 passes, 16 + 1 = 17 does not, 16 - 2 + 2 = 16 passes
        // and 15 + 2 = 17 does not.
        EXPECT_TRUE(screen.shouldChangeCharacters(c.limit - 1, 0, "x")) << c.row;
        EXPECT_FALSE(screen.shouldChangeCharacters(c.limit, 0, "x")) << c.row;
        EXPECT_TRUE(screen.shouldChangeCharacters(c.limit, 2, "xy")) << c.row;
        EXPECT_FALSE(screen.shouldChangeCharacters(c.limit - 1, 0, "xy")) << c.row;
        // A line end passes even in a full field.
        EXPECT_TRUE(screen.shouldChangeCharacters(c.limit, 0, "\n")) << c.row;
        // Two accented letters are four bytes but two characters. With a limit of 16 that makes 14
        // + 2 = 16, which passes, where counting bytes would give 18.
        EXPECT_TRUE(screen.shouldChangeCharacters(c.limit - 2, 0, "\xC3\xA9\xC3\xA9")) << c.row;
    }
}

TEST_F(SettingsScreenTest, AChangeOverTheLimitIsPutBackInTheField)
{
    auto editor = Edit<zorb::KOTAN_ProfileSettingsEditingPasswordCell>(6);
    qf::ui::TextField& field = *editor->getMPasswordTxtFieldView();
    // Exactly sixteen characters, the full length. The screen is told that editing begins while
    // this text is in the field, so this is the text it goes back to.
    field.setText(zorb::KOTAN_ShownText("abcdefghijklmnop"));
    m_Screen->textFieldDidBeginEditing(field);
    // One character inserted in the middle makes seventeen. The whole earlier text has to return,
    // since merely cutting the end off would leave the inserted character in.
    field.setText(zorb::KOTAN_ShownText("abcdefgh!ijklmnop"));
    m_Screen->textFieldDidChange(field);
    EXPECT_EQ(zorb::KOTAN_Utf8(field.text()), "abcdefghijklmnop");
    // Here the new character replaces the i, so the length stays sixteen and the change is kept.
    field.setText(zorb::KOTAN_ShownText("abcdefgh!jklmnop"));
    m_Screen->textFieldDidChange(field);
    EXPECT_EQ(zorb::KOTAN_Utf8(field.text()), "abcdefgh!jklmnop");
}

TEST_F(SettingsScreenTest, ATapOnAnEditorsFieldHoldsTheTableAndATapOnARowThenOnlyEndsTheTyping)
{
    // Has to exist before the editor is made, so that the field gets a native field of the quiet
    // kind, which the cast below depends on.
    zorb::test::QuietNativeFields fields;
    // Taps and first responder changes are played out for real in this test, so the host's view is
    // placed in a window of its own.
    auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
    window->addSubview(Host().m_View);
    auto editor = Edit<zorb::KOTAN_ProfileSettingsEditingTextCell>(3);
    qf::ui::TextField& field = *editor->getMTextFieldView();
    auto* native = dynamic_cast<zorb::test::QuietNativeField*>(field.nativeField().get());
    ASSERT_TRUE(native);
    auto& table = *m_Screen->getMMainTableView();
    ASSERT_TRUE(table.isScrollEnabled());
    // The tap takes the same path as a player's touch: the field becomes first responder, and the
    // screen stops the table from scrolling.
    native->tap();
    EXPECT_TRUE(field.isFirstResponder());
    EXPECT_FALSE(table.isScrollEnabled());
    // A tap on another row while the table is held selects nothing: the
    // editor gives up the keyboard and the table scrolls again.
    auto tapRow = [&table](int row) {
        const qf::ui::Rect rect = table.rectForRowAtIndexPath(IndexPath{0, row});
        // The point lies 5 in from the row's left edge and halfway down, converted out of the
        // table's own coordinates before it is used for the touch.
        const qf::ui::Point at = table.convertPointToView(
            qf::ui::Point{rect.origin.x + 5, rect.origin.y + rect.size.height / 2}, nullptr);
        table.touchesBegan(qf::ui::Touch{at, 0});
        table.touchesEnded(qf::ui::Touch{at, 0});
    };
    tapRow(0);
    EXPECT_FALSE(field.isFirstResponder());
    EXPECT_TRUE(table.isScrollEnabled());
    // Row 3 is still the edited one, which shows that the tap on row 0 was not taken as a
    // selection.
    EXPECT_EQ(m_Screen->getMCurrentEditingRow(), std::optional<IndexPath>(IndexPath{0, 3}));
    // The host's view outlives this local window, so it is taken out before the window goes.
    Host().m_View->removeFromSuperview();
}

TEST_F(SettingsScreenTest, TheMobileNumberIsFormattedWhenItsFieldLetsGoAndSavedInThatForm)
{
    auto editor = Edit<zorb::KOTAN_ProfileSettingsEditingTextCell>(5);
    Type(*editor, "555 123 4567");
    // When editing begins, the blanks are removed and leave ten plain digits, which is the form
    // that gets formatted when editing ends.
    m_Screen->textFieldDidBeginEditing(*editor->getMTextFieldView());
    EXPECT_EQ(editor->getValue(), "5551234567");
    m_Screen->textFieldDidEndEditing(*editor->getMTextFieldView());
    EXPECT_EQ(editor->getValue(), "(555) 123-4567");
    editor->saveBtnPressed(nullptr);
    // The formatted text is what goes out, not the bare digits. The mobile number is row 5 but
    // setting type 7, as rows and types are numbered separately.
    EXPECT_EQ(m_Screen->m_Sent, std::vector<std::string>{"7 {\"mobile\":\"(555) 123-4567\"}"});
}

// Runs each row through the same steps of opening, changing and saving, and compares the request,
// the popup and the state of the row. Rows 0 to 8 send the setting types 8, 6, 1, 2, 4, 7, 0, 9
// and 12, so a new case needs the type and not the row number in its expected text.
TEST_F(SettingsScreenTest, EachRowsSaveHandsItsSettingToTheDataLayerOrShowsWhyNot)
{
    zorb::IdentityAvatar avatar;
    avatar.avatarId = 7;
    avatar.imageUrl = "https://avatars.example/7.png";
    struct Case {
        const char* name;
        int row;
        bool facebookLogin;
        // Adjusts this case's own copy of the profile before the screen receives it.
        std::function<void(KOTAN_MyProfile&)> profile;
        std::function<void(zorb::KOTAN_TableViewCell&, KOTAN_ProfileSettingsViewController&)> edit;
        std::string sent; // empty: nothing sent
        std::string popup;
    };
    // A name part of 64 letters is the longest accepted. The cases add one letter to the first
    // name and then to the last name to show that each part is measured separately.
    const std::string sixtyFour(64, 'a');
    auto none = [](KOTAN_MyProfile&) {};
    auto typed = [](std::string text) {
        // The text is captured by value, because the function runs long after this helper has
        // returned.
        return [text](zorb::KOTAN_TableViewCell& cell, KOTAN_ProfileSettingsViewController&) {
            Type(dynamic_cast<zorb::KOTAN_ProfileSettingsEditingTextCell&>(cell), text);
        };
    };
    auto password = [](std::string text) {
        return [text](zorb::KOTAN_TableViewCell& cell, KOTAN_ProfileSettingsViewController& screen) {
            auto& editor = dynamic_cast<zorb::KOTAN_ProfileSettingsEditingPasswordCell&>(cell);
            // Both fields get the same text, and the screen is told after each that its editing
            // ended, as when a player leaves one field and then the other.
            for (const auto& field : {editor.getMPasswordTxtFieldView(), editor.getMConfirmPasswordTxtFieldView()}) {
                field->setText(zorb::KOTAN_ShownText(text));
                screen.textFieldDidEndEditing(*field);
            }
        };
    };
    const std::vector<Case> cases{
        {"privacy", 0, false, none,
         [](auto& cell, auto&) { dynamic_cast<zorb::KOTAN_ProfileSettingsEditingPrivacyCell&>(cell).setPrivacy(2); },
         "8 {\"privacy\":\"2\"}", "none"},
        {"e-mail", 1, false, none,
         [](auto& cell, auto&) { dynamic_cast<zorb::KOTAN_ProfileSettingsEditingEmailCell&>(cell).setEmailPrivacy(0); },
         "6 {\"emailDiscoverable\":\"1\"}", "none"},
        {"avatar kept", 2, false,
         [avatar](KOTAN_MyProfile& me) {
             // The avatar and the fetched flag are set together. This case expects the encoded
             // avatar in the request, while the next one, with the profile unchanged, expects
             // null.
             me.avatar = avatar;
             me.isAvatarFetched = true;
         },
         [](auto&, auto&) {}, "1 {\"avatar\":" + zorb::ToJson(avatar.encodeWithCoder()) + "}", "none"},
        {"no avatar", 2, false, none, [](auto&, auto&) {}, "1 null", "none"},
        {"real name", 3, false, none, typed("  Ann Marie Lee "),
         "2 {\"firstnameType\":\"Ann\",\"lastnameType\":\"Marie Lee\"}", "none"},
        {"one word", 3, false, none, typed("Ann"), "2 {\"firstnameType\":\"Ann\"}", "none"},
        {"64 letters", 3, false, none, typed(sixtyFour + " Lee"),
         "2 {\"firstnameType\":\"" + sixtyFour + "\",\"lastnameType\":\"Lee\"}", "none"},
        {"65 letters", 3, false, none, typed(sixtyFour + "a Lee"), "", "KOTAN_ERROR_REAL_NAME_TOO_LONG"},
        {"65 letters last", 3, false, none, typed("Ann " + sixtyFour + "a"), "", "KOTAN_ERROR_REAL_NAME_TOO_LONG"},
        {"braces", 3, false, none, typed("Ann {Lee}"), "", "KOTAN_ERROR_REAL_NAME_INVALID_CHARACTERS"},
        {"male", 4, false, none,
         [](auto& cell, auto&) { dynamic_cast<zorb::KOTAN_ProfileSettingsEditingGenderCell&>(cell).setGender(0); },
         "4 {\"gender\":\"0\"}", "none"},
        {"no gender", 4, false, none,
         [](auto& cell, auto&) { dynamic_cast<zorb::KOTAN_ProfileSettingsEditingGenderCell&>(cell).setGender(2); },
         "", "none"},
        {"mobile", 5, false, none, typed("+44 20"), "7 {\"mobile\":\"+44 20\"}", "none"},
        {"password", 6, false, none, password("abcd1234"), "0 {\"password\":\"abcd1234\"}", "none"},
        {"no Facebook login", 7, false, none,
         [](auto& cell, auto&) { dynamic_cast<zorb::KOTAN_ProfileSettingsEditingFacebookCell&>(cell).setSearchable(2); },
         "", "KOTAN_ERROR_LOG_INTO_FACEBOOK_STR"},
        {"nothing chosen", 7, true, none,
         [](auto& cell, auto&) { dynamic_cast<zorb::KOTAN_ProfileSettingsEditingFacebookCell&>(cell).setSearchable(0); },
         "", "KOTAN_PROFILE_ERROR_FACEBOOK_ALREADY_TIED_STR"},
        {"searchable", 7, true, none,
         [](auto& cell, auto&) { dynamic_cast<zorb::KOTAN_ProfileSettingsEditingFacebookCell&>(cell).setSearchable(2); },
         "9 {\"fbDiscoverable\":\"2\"}", "none"},
        {"posting", 8, false, none,
         [](auto& cell, auto&) {
             // The three choices are independent, and each is sent as 1 or 0. The expected JSON
             // lists the keys alphabetically, not in the order set here.
             auto& editor = dynamic_cast<zorb::KOTAN_ProfileSettingsEditingAutoPostingCell&>(cell);
             editor.getMButScores()->setSelected(true);
             editor.getMButAchievements()->setSelected(false);
             editor.getMButGamesPlayed()->setSelected(true);
         },
         "12 {\"achievementsPosting\":\"0\",\"gamesPlayedPosting\":\"1\",\"scoresPosting\":\"1\"}", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one case's changes do not reach the next. The screen
        // gets its address, so it has to last until the end of this pass.
        KOTAN_MyProfile me = m_Me;
        c.profile(me);
        m_Screen->setMMyProfile(&me);
        m_Data.sdk.fbLoggedIn = c.facebookLogin;
        m_Screen->m_Sent.clear();
        // Asked for as the common base class, which fits all nine rows; each case's edit function
        // casts to the type it needs.
        auto editor = Edit<zorb::KOTAN_ProfileSettingsEditingCell>(c.row);
        ASSERT_TRUE(editor);
        c.edit(*editor, *m_Screen);
        // This step moves the editor's value into the working copy, and saveCell then sends from
        // that copy. Without it the save would not see the change.
        m_Screen->cellModified(*editor);
        m_Screen->saveCell(IndexPath{0, c.row});
        // An empty text stands for no request at all, so it is compared with an empty list and not
        // with a list holding one empty string.
        EXPECT_EQ(m_Screen->m_Sent, c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent});
        EXPECT_EQ(ErrorMessage(), c.popup);
        // The screen waits only if a request went out. Choosing no gender sends nothing and shows
        // no popup either.
        EXPECT_EQ(m_Screen->isSaving(), !c.sent.empty());
        // Only the answer ends the editing: a refused save keeps the row.
        EXPECT_EQ(m_Screen->getMCurrentEditingRow(), std::optional<IndexPath>(IndexPath{0, c.row}));
        // An empty list is the answer for success. It is posted only when a request is waiting, so
        // the next line expects an edited row just where the save was refused.
        if (m_Screen->isSaving())
            Answer(Value::MakeArray());
        EXPECT_EQ(m_Screen->getMCurrentEditingRow().has_value(), c.sent.empty());
        CloseErrors();
        // Closes the row that a refused save left open, so the next case starts without one.
        m_Screen->backBtnPressed();
    }
}

// Each failure is tried on the row it belongs to and on another one. The same -20020 gives a popup
// on row 7 and nothing on row 3, so the screen has to go by the row as well as the code.
TEST_F(SettingsScreenTest, TheAnswersKnownFailuresShowTheirPopupOnlyOnTheirOwnRow)
{
    struct Case {
        int row;
        Value first;
        std::string popup;
    };
    const std::vector<Case> cases{
        {7, Value::MakeNumber(-20020), "KOTAN_ERROR_FACEBOOK_ACCOUNT_ALREADY_MAPPED_STR"},
        {3, Value::MakeNumber(-20020), "none"},
        {6, Value::MakeText("passwordFailure"), "KOTAN_ERROR_PASSWORD_INVALID_STR"},
        {7, Value::MakeText("passwordFailure"), "none"},
        {3, Value::MakeNumber(-20086), "KOTAN_ERROR_REAL_NAME_TOO_LONG"},
        {6, Value::MakeNumber(-20086), "none"},
        {3, Value(), "none"},
    };
    // Without a login the save of row 7 is stopped by a popup and would never get to an answer.
    m_Data.sdk.fbLoggedIn = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        auto editor = Edit<zorb::KOTAN_ProfileSettingsEditingCell>(c.row);
        // Each row gets a value that its save accepts, because the answer matters only once a
        // request is under way.
        if (c.row == 3)
            Type(dynamic_cast<zorb::KOTAN_ProfileSettingsEditingTextCell&>(*editor), "Ann Marie Lee");
        if (c.row == 6)
            for (const auto& field : {dynamic_cast<zorb::KOTAN_ProfileSettingsEditingPasswordCell&>(*editor)
                                          .getMPasswordTxtFieldView(),
                                      dynamic_cast<zorb::KOTAN_ProfileSettingsEditingPasswordCell&>(*editor)
                                          .getMConfirmPasswordTxtFieldView()})
                field->setText(zorb::KOTAN_ShownText("abcd1234"));
        if (c.row == 7)
            dynamic_cast<zorb::KOTAN_ProfileSettingsEditingFacebookCell&>(*editor).setSearchable(1);
        m_Screen->cellModified(*editor);
        m_Screen->saveCell(IndexPath{0, c.row});
        ASSERT_TRUE(m_Screen->isSaving());
        Value list = Value::MakeArray();
        // A null entry in the table means that the list stays empty, which is the successful
        // answer.
        if (!c.first.IsNull())
            list.Append(c.first);
        Answer(list);
        EXPECT_EQ(ErrorMessage(), c.popup);
        // Every answer, good or bad, ends the editing with the working copy shown.
        EXPECT_FALSE(m_Screen->getMCurrentEditingRow());
        EXPECT_FALSE(m_Screen->isSaving());
        CloseErrors();
    }
    // One screen goes through all the cases, so its profile now holds what they entered: the last
    // name has changed from Lee to Marie Lee. The Facebook choice is there too, although row 7 was
    // given only the two failure entries above.
    ASSERT_TRUE(m_Screen->mMyProfileValue());
    EXPECT_EQ(m_Screen->mMyProfileValue()->firstName, "Ann");
    EXPECT_EQ(m_Screen->mMyProfileValue()->lastName, "Marie Lee");
    EXPECT_EQ(m_Screen->mMyProfileValue()->getFacebookDiscoverable(), 1);
}

TEST_F(SettingsScreenTest, TheTypedPasswordLeavesTheWorkingCopyOnceItsRequestIsSent)
{
    auto editor = Edit<zorb::KOTAN_ProfileSettingsEditingPasswordCell>(6);
    // Only the first field is filled. The test calls cellModified and saveCell itself, so the
    // editor's own check of the confirmation in saveBtnPressed does not come into it.
    editor->getMPasswordTxtFieldView()->setText(zorb::KOTAN_ShownText("secret99"));
    m_Screen->cellModified(*editor);
    ASSERT_EQ(m_Screen->mTempModificationProfile().getPassword(), "secret99");
    m_Screen->saveCell(IndexPath{0, 6});
    ASSERT_EQ(m_Screen->m_Sent, std::vector<std::string>{"0 {\"password\":\"secret99\"}"});
    // Checked before the answer is posted: the password has to go when the request is sent, not
    // when the reply arrives.
    EXPECT_EQ(m_Screen->mTempModificationProfile().getPassword(), "");
    Answer(Value::MakeArray());
    ASSERT_TRUE(m_Screen->mMyProfileValue());
    // The answer carries the working copy over into the shown profile, so both are checked for a
    // password that came back.
    EXPECT_EQ(m_Screen->mMyProfileValue()->getPassword(), "");
    EXPECT_EQ(m_Screen->mTempModificationProfile().getPassword(), "");
}

TEST_F(SettingsScreenTest, TheDisplayRowsShowTheWorkingCopysValues)
{
    struct Case {
        int gender;
        // Rows without a text value expect an empty string. The password row shows six asterisks
        // in every case, and gender 2 shows nothing.
        std::vector<std::string> values; // rows 0-8
    };
    for (const Case& c : std::vector<Case>{
             {0, {"", "ann@example.com", "", "Ann Lee", "KOTAN_PROFILE_SETTINGS_MALE_STR", "555", "******", "", ""}},
             {1, {"", "ann@example.com", "", "Ann Lee", "KOTAN_PROFILE_SETTINGS_FEMALE_STR", "555", "******", "", ""}},
             {2, {"", "ann@example.com", "", "Ann Lee", "", "555", "******", "", ""}},
         }) {
        zorb::IdentityUserProfile profile = *m_Me.profile;
        profile.gender = c.gender;
        // The profile is changed in a copy, which leaves m_Me as SetUp made it, and reloadData
        // then has the rows built from the new values.
        KOTAN_MyProfile me = m_Me;
        me.setProfile(profile);
        m_Screen->setMMyProfile(&me);
        m_Screen->reloadData();
        for (int row = 0; row < KOTAN_ProfileSettingsViewController::kRowCount; ++row) {
            auto cell = CellOf<zorb::KOTAN_ProfileSettingsEditCell>(row);
            ASSERT_TRUE(cell);
            EXPECT_EQ(zorb::KOTAN_Utf8(cell->getMValueLblView()->text()), c.values[row]) << c.gender << " row " << row;
        }
    }
}

TEST_F(SettingsScreenTest, ACancelledSaveKeepsTheRowAndIgnoresALateAnswer)
{
    auto editor = Edit<zorb::KOTAN_ProfileSettingsEditingTextCell>(3);
    Type(*editor, "Bea Moss");
    editor->saveBtnPressed(nullptr);
    ASSERT_TRUE(m_Screen->isSaving());
    // Cancelling ends the waiting but not the editing, so the player can try again from the same
    // row.
    m_Screen->resultsLoadingCancelled();
    EXPECT_FALSE(m_Screen->isSaving());
    // This answer arrives after the cancel. Had it been accepted, the row would have closed and
    // the first name would have become Bea.
    Answer(Value::MakeArray());
    EXPECT_EQ(m_Screen->getMCurrentEditingRow(), std::optional<IndexPath>(IndexPath{0, 3}));
    ASSERT_TRUE(m_Screen->mMyProfileValue());
    EXPECT_EQ(m_Screen->mMyProfileValue()->firstName, "Ann");
}

TEST_F(SettingsScreenTest, OneRowIsEditedAtATimeAndBackClosesItBeforeLeaving)
{
    auto nameEditor = Edit<zorb::KOTAN_ProfileSettingsEditingTextCell>(3);
    Type(*nameEditor, "Someone Else");
    // Puts the typed name into the working copy first; otherwise there would be nothing for the
    // switch to row 5 to drop.
    m_Screen->cellModified(*nameEditor);
    Edit<zorb::KOTAN_ProfileSettingsEditingTextCell>(5);
    // Switching rows drops what the earlier one changed.
    EXPECT_EQ(m_Screen->mTempModificationProfile().firstName, "Ann");
    auto& table = *m_Screen->getMMainTableView();
    for (int row = 0; row < KOTAN_ProfileSettingsViewController::kRowCount; ++row) {
        // The cast succeeds only for an editor cell, so the loop shows that row 5 has one and that
        // row 3 is back to its display cell.
        const bool editor =
            std::dynamic_pointer_cast<zorb::KOTAN_ProfileSettingsEditingCell>(
                m_Screen->cellForRowAtIndexPath(table, IndexPath{0, row})) != nullptr;
        EXPECT_EQ(editor, row == 5) << row;
    }
    // The edited row takes the text editor's kHeight of 95. Row 3, no longer edited, is back to
    // 45, and the avatar row has a height of its own, 63.
    EXPECT_EQ(m_Screen->heightForRowAtIndexPath(table, IndexPath{0, 5}), 95.0f);
    EXPECT_EQ(m_Screen->heightForRowAtIndexPath(table, IndexPath{0, 3}), 45.0f);
    EXPECT_EQ(m_Screen->heightForRowAtIndexPath(table, IndexPath{0, 2}), 63.0f);
    // Earlier calls are cleared so that the empty list after the first back means that this back
    // did not leave the screen. The second back finds no row open and leaves.
    Host().m_Calls.clear();
    m_Screen->backBtnPressed();
    EXPECT_FALSE(m_Screen->getMCurrentEditingRow());
    EXPECT_EQ(Host().m_Calls, std::vector<std::string>{});
    m_Screen->backBtnPressed();
    EXPECT_EQ(Host().m_Calls, std::vector<std::string>{"goBackToPreviousScreen"});
}

TEST_F(SettingsScreenTest, ThePasswordEditorIsEmptyOnEveryShowingAndKeepsWhatWasTypedWithinOne)
{
    auto editor = Edit<zorb::KOTAN_ProfileSettingsEditingPasswordCell>(6);
    editor->getMPasswordTxtFieldView()->setText(zorb::KOTAN_ShownText("abc"));
    editor->getMConfirmPasswordTxtFieldView()->setText(zorb::KOTAN_ShownText("abc"));
    // Editing the same row again within one showing has to return the same cell with its text,
    // which is why the pointers are compared before the contents.
    auto again = Edit<zorb::KOTAN_ProfileSettingsEditingPasswordCell>(6);
    ASSERT_EQ(again, editor);
    EXPECT_EQ(zorb::KOTAN_Utf8(again->getMPasswordTxtFieldView()->text()), "abc");
    // Three characters are too short: the recomputed mark says so.
    EXPECT_TRUE(again->getMPasswordValidImgView()->isHighlighted());
    // Closing and showing again makes a new showing, after which both fields have to be empty.
    m_Screen->closingView();
    Show();
    auto shownAgain = Edit<zorb::KOTAN_ProfileSettingsEditingPasswordCell>(6);
    EXPECT_EQ(zorb::KOTAN_Utf8(shownAgain->getMPasswordTxtFieldView()->text()), "");
    EXPECT_EQ(zorb::KOTAN_Utf8(shownAgain->getMConfirmPasswordTxtFieldView()->text()), "");
}

TEST_F(SettingsScreenTest, OnATabletTheTableAndScreenAreAsTallAsTheRows)
{
    // Mode 2 is the tablet layout here. It is set after SetUp has shown the screen in mode 0, so
    // the heights have to follow from the reload or edit in the loop.
    SettingsHostRoot::s_Mode = 2;
    auto& table = *m_Screen->getMMainTableView();
    // The -1 stands for no edited row and only reloads. The other rows open editors in turn, and
    // their differing heights change the total, so the sizes have to be worked out again each
    // time.
    for (int row : {-1, 6, 2, 0}) {
        if (row >= 0)
            m_Screen->editSetting(IndexPath{0, row});
        else
            m_Screen->reloadData();
        SCOPED_TRACE(row);
        EXPECT_EQ(table.frame().size.height, table.contentSize().height);
        EXPECT_EQ(m_Screen->getMContentView()->frame().size.height, table.contentSize().height);
        // The screen is taller than the table by the space above the content view: a table of 500
        // with the content starting at 44 needs 544.
        EXPECT_EQ(m_Screen->view()->frame().size.height,
                  table.contentSize().height + m_Screen->getMContentView()->frame().origin.y);
    }
}

} // namespace
