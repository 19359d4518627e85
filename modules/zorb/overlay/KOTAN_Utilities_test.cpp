// The overlay's device metrics and shared routines: tall displays measured
// once, the form checks' character sets, phone texts, product ids from
// links and the three-piece back button.
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/overlay/KOTAN_Utilities.h"

#include "zorb/core/CoreRoutines.h"

#include "TestProcess.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/ViewKitTestSupport.h"

#include "qf/PlatformSettings.h"
#include "qf/scene2dnew/TexturePack.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using zorb::KOTAN_UniversalUtilities;
using zorb::KOTAN_Utilities;

// Sets the process-wide device settings for one scope. m_Saved is copied before the body changes
// anything, and the destructor puts the whole object back, including fields a test altered later.
struct ScreenSettings {
    ScreenSettings(int32_t idiom, int32_t width, int32_t height) : m_Saved(qf::PlatformSettings::Get())
    {
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_Idiom = idiom;
        settings.m_ScreenWidth = width;
        settings.m_ScreenHeight = height;
    }
    ~ScreenSettings() { qf::PlatformSettings::Get() = m_Saved; }
    qf::PlatformSettings m_Saved;
};

TEST(KOTANUtilities, TallDisplaysAreMeasuredOnceInTheStoredOrientation)
{
    struct Case {
        int32_t idiom, width, height;
        int orientation;
        float screenWidth, screenHeight;
        bool tall;
        float deviceWidth, deviceHeight;
    };
    // The landscape phone rows show that tallness follows the measured extent: 320 by 568 at
    // orientation 3 measures 568 by 320, so it is not tall and the device height falls to 480. The
    // tablet's 1024 / 768 is about 1.33, below the limit.
    const Case cases[] = {
        {0, 320, 568, 1, 320, 568, true, 320, 568},   {0, 320, 480, 1, 320, 480, false, 320, 480},
        {0, 320, 568, 3, 568, 320, false, 320, 480},  {0, 320, 480, 4, 480, 320, false, 320, 480},
        {0, 320, 568, 2, 320, 568, true, 320, 568},   {1, 768, 1024, 1, 768, 1024, false, 768, 1024},
        {1, 768, 1024, 3, 1024, 768, false, 768, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " orientation " << c.orientation);
        ScreenSettings screen(c.idiom, c.width, c.height);
        // A fresh object for each case, because an instance keeps its first measurement and idiom;
        // the shared one would carry the first case into the rest.
        KOTAN_UniversalUtilities metrics;
        metrics.setOrientation(c.orientation);
        EXPECT_FLOAT_EQ(metrics.getScreenWidth(), c.screenWidth);
        EXPECT_FLOAT_EQ(metrics.getScreenHeight(), c.screenHeight);
        EXPECT_EQ(metrics.isTallDisplay(), c.tall);
        EXPECT_FLOAT_EQ(metrics.getDeviceScreenWidth(), c.deviceWidth);
        EXPECT_FLOAT_EQ(metrics.getDeviceScreenHeight(), c.deviceHeight);
        EXPECT_EQ(metrics.isDeviceIpad(), c.idiom == 1);
        EXPECT_EQ(metrics.isPortrait(), c.orientation <= 2);
        EXPECT_EQ(metrics.isLandscape(), c.orientation >= 3);
        // Turning keeps the extents measured until they are measured again.
        metrics.setOrientation(c.orientation <= 2 ? 3 : 1);
        EXPECT_FLOAT_EQ(metrics.getScreenWidth(), c.screenWidth);
        metrics.updateScreenSize();
        // The remeasured width equals the earlier height, for example 568 after 320 by 568 is
        // turned to landscape.
        EXPECT_FLOAT_EQ(metrics.getScreenWidth(), c.screenHeight);
    }
    // The idiom is asked once.
    ScreenSettings phone(0, 320, 480);
    KOTAN_UniversalUtilities metrics;
    EXPECT_TRUE(metrics.isDeviceIphone());
    // The device now claims to be a tablet, but the object keeps the phone answer it stored one
    // line earlier. The ScreenSettings above restores the idiom at the end.
    qf::PlatformSettings::Get().m_Idiom = 1;
    EXPECT_TRUE(metrics.isDeviceIphone());
    EXPECT_FALSE(metrics.hasRetinaDisplay());
    EXPECT_EQ(KOTAN_UniversalUtilities::sharedInstance(), KOTAN_UniversalUtilities::sharedInstance());
}

TEST(KOTANUtilities, EachFieldAcceptsItsCharacterSetAndTheEmptyText)
{
    struct Case {
        const char* text;
        bool username, realname, password, age;
    };
    // The rows separate the sets from one another: a dot or a space passes only as a real name,
    // and braces only in a password. The euro sign is a symbol, neither letter, mark nor number,
    // so it fails everywhere. Digits of another script pass the first three checks but not the age
    // check, which takes ASCII digits alone.
    const Case cases[] = {
        {"", true, true, true, true},
        {"user_name-1", true, true, true, false},
        {"user.name", false, true, false, false},
        {"Ann Lee", false, true, false, false},
        {"pass word", false, true, false, false},
        {"p@ss{w}rd!", false, false, true, false},
        {"O'Brien, \"Jo\" (Dr.) <x>|`~", false, true, false, false},
        {"\xc3\x89lodie", true, true, true, false},        // a Latin letter with an accent
        {"\xe5\xb1\xb1\xe7\x94\xb0", true, true, true, false}, // two Han letters
        {"e\xcc\x81", true, true, true, false},            // a letter and a combining mark
        {"\xd9\xa3", true, true, true, false},             // an Arabic-Indic digit
        {"1987", true, true, true, true},
        {"19 87", false, true, false, false},
        {"\xe2\x82\xac", false, false, false, false},      // the euro sign
        {"ab\xff", false, false, false, false},            // not UTF-8
    };
    const KOTAN_Utilities& utilities = *KOTAN_Utilities::sharedInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utilities.isValidUsernameCharacters(c.text), c.username);
        EXPECT_EQ(utilities.isValidRealnameCharacters(c.text), c.realname);
        EXPECT_EQ(utilities.isValidPasswordCharacters(c.text), c.password);
        EXPECT_EQ(utilities.isValidAgeCharacters(c.text), c.age);
    }
}

TEST(KOTANUtilities, PhoneTextsAreTrimmedCheckedAndFormatted)
{
    struct Case {
        const char* text;
        bool numeric;
        const char* trimmed;
        std::optional<std::string> formatted;
    };
    // "555-123456" has ten characters but only nine digits, so it fails on the digits and not on
    // the length. The long row is ten Arabic-Indic digits of two bytes each, which shows that
    // characters are counted. The literal with the bad byte is split in two because a hex escape
    // would otherwise swallow the digits after it.
    const Case cases[] = {
        {"5551234567", true, "5551234567", std::string("(555) 123-4567")},
        {"+1 (55) 12-34 ext", false, "+1(55)12-34", std::nullopt},
        {"555-123456", false, "555-123456", std::nullopt},
        {"55512345678", false, "55512345678", std::nullopt},
        {"555123456", false, "555123456", std::nullopt},
        {"", false, "", std::nullopt},
        {"\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3", true,
         "\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3",
         std::string("(\xd9\xa3\xd9\xa3\xd9\xa3) \xd9\xa3\xd9\xa3\xd9\xa3-\xd9\xa3\xd9\xa3\xd9\xa3\xd9\xa3")},
        {"555\xff""1234567", false, "", std::nullopt},
    };
    const KOTAN_Utilities& utilities = *KOTAN_Utilities::sharedInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utilities.isPhoneNumberNumericOnlyUSandCanada(c.text), c.numeric);
        EXPECT_EQ(utilities.trimPhoneNumber(c.text), c.trimmed);
        EXPECT_EQ(utilities.formatPhoneNumber(c.text), c.formatted);
    }
}

// The number being formatted is personal data: the debug line tells only its
// length.
TEST(KOTANUtilities, ThePhoneNumbersDebugLineHoldsItsLengthOnly)
{
    // Debug output is switched on inside the child, so the setting does not reach the other tests.
    // The pattern is anchored at both ends, and around the two expected lines it allows a 5 only
    // when neither 5 nor 9 follows. Both numbers start with "555", so printing either one would
    // break the match.
    zt::RunInChildProcess(
        [] {
            zorb::SetDebugOutputEnabled(true);
            EXPECT_EQ(KOTAN_Utilities::sharedInstance()->formatPhoneNumber("5559876543"), "(555) 987-6543");
            // Ten characters with one hyphen: the length is logged with a count of 1, yet no
            // formatted text comes back.
            EXPECT_EQ(KOTAN_Utilities::sharedInstance()->formatPhoneNumber("555-987654"), std::nullopt);
        },
        "^([^5]|5[^59])*Phone Number: \\(char qty:10\\), remove numbers: \\(char qty:0\\)([^5]|5[^59])*"
        "Phone Number: \\(char qty:10\\), remove numbers: \\(char qty:1\\)([^5]|5[^59])*$");
}

TEST(KOTANUtilities, TheProductIdIsReadOutOfALink)
{
    struct Case {
        const char* link;
        const char* id;
    };
    // The rows cover a value ended by '&', one ended by the end of the text, and a repeated key,
    // where the first wins. An empty value and a missing key both give the empty string.
    const Case cases[] = {
        {"vngame://open?a=1&productid=123&b=2", "123"},
        {"http://127.0.0.1/x?productid=123", "123"},
        {"http://127.0.0.1/x?productid=&b=2", ""},
        {"http://127.0.0.1/x?product=123", ""},
        {"productid=7&productid=8", "7"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KOTAN_Utilities::sharedInstance()->getProdIdFromUrl(c.link), c.id) << c.link;
}

// A pack of the back button's images, each of its own size.
class BackImagePack : public qf::TexturePack {
public:
    // The sizes differ between the caps and between the two looks, so a piece taken from the wrong
    // place or look changes the expected frames. An unknown name gives null.
    std::shared_ptr<qf::TextureImage> GetImage(const qf::CString& name, GetImageWarnings) const override
    {
        const struct {
            const char* name;
            int width, height;
        } images[] = {{"orange_back_left.png", 12, 30},     {"orange_back_repeat.png", 2, 30},
                      {"orange_back_right.png", 8, 26},     {"orange_back_left_reg.png", 14, 20},
                      {"orange_back_repeat_reg.png", 2, 20}, {"orange_back_right_reg.png", 6, 20}};
        for (const auto& image : images)
            if (name == image.name)
                return qf::ui::test::MakeImage(image.width, image.height)->texture();
        return nullptr;
    }
};

// Installs the pack for one scope. The image pack is process-wide, and the end of the scope sets
// it to null, not to whatever was there before.
class BackImages {
public:
    BackImages() { qf::ui::Image::setImagePack(std::make_shared<BackImagePack>()); }
    ~BackImages() { qf::ui::Image::setImagePack(nullptr); }
};

TEST(KOTANUtilities, TheBackButtonHasThreePiecesOfItsLookAndATaggedTitle)
{
    BackImages images;
    // An object of its own, so the test images do not stay in the shared instance's lists.
    KOTAN_Utilities utilities;
    struct Piece {
        float x, y, width, height;
    };
    struct Case {
        bool pressed;
        std::optional<std::string> title;
        std::vector<Piece> pieces;
    };
    // Worked for a button 100 wide and 40 high. Pressed, the left cap is 12 by 30 at y (40 - 30) /
    // 2 = 5, the right cap is 8 by 26 at x 92 and y 7, and the middle spans 12 to 92. Resting, the
    // caps are 14 and 6 wide, so the middle spans 14 to 94.
    const Case cases[] = {
        {true, std::string("Back"), {{0, 5, 12, 30}, {12, 5, 80, 30}, {92, 7, 8, 26}}},
        {false, std::string("Back"), {{0, 10, 14, 20}, {14, 10, 80, 20}, {94, 10, 6, 20}}},
        {false, std::nullopt, {{0, 10, 14, 20}, {14, 10, 80, 20}, {94, 10, 6, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressed << " " << c.title.value_or("(none)"));
        const auto button = utilities.getBackButton(c.title, qf::ui::MakeRect(40, 50, 100, 40), c.pressed);
        // The origin (40, 50) of the frame passed in is dropped; only its size counts.
        EXPECT_EQ(button->frame(), qf::ui::MakeRect(0, 0, 100, 40));
        const size_t pieces = c.pieces.size();
        // One subview for each image piece, and one more for the label when there is a title.
        ASSERT_EQ(button->subviews().size(), pieces + (c.title ? 1 : 0));
        for (size_t i = 0; i < pieces; ++i) {
            const Piece& piece = c.pieces[i];
            EXPECT_EQ(button->subviews()[i]->frame(), qf::ui::MakeRect(piece.x, piece.y, piece.width, piece.height))
                << i;
        }
        const auto label = std::dynamic_pointer_cast<qf::ui::Label>(button->viewWithTag(22));
        // Without a title no view carries the tag, so the cast gives null.
        EXPECT_EQ(label != nullptr, c.title.has_value());
        if (label) {
            EXPECT_EQ(label->frame(), qf::ui::MakeRect(7, 0, 93, 40));
            EXPECT_EQ(label->text(), L"Back");
            EXPECT_EQ(label->textAlignment(), qf::ui::TextAlignment::Center);
        }
    }
    // Without the images the button is its title alone.
    utilities.dealoc();
    qf::ui::Image::setImagePack(nullptr);
    EXPECT_EQ(utilities.getBackButton(std::string("Back"), qf::ui::MakeRect(0, 0, 100, 40), true)->subviews().size(),
              1u);
}

} // namespace
