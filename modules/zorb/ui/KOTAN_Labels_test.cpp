// The overlay's shared labels and avatar view: the auto-sizing label's lines
// and height, the underline under a centred text, and the avatar's picture,
// taps and selection.
#include "zorb/core/PictureImageCache.h"
#include "zorb/core/Preferences.h"
#include "zorb/ui/KOTAN_AutoSizeLabel.h"
#include "zorb/ui/KOTAN_AvatarView.h"
#include "zorb/ui/UnderlinedLabel.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include "qf/MainThreadQueue.h"
#include "qf/scene2dnew/TextTestSupport.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

using qf::ui::MakeRect;
using zorb::KOTAN_AutoSizeLabel;

// Every character 20 points wide, lines 18 points high: ten characters to a
// line of 200 points.
std::shared_ptr<qf::text_test::MetricFont> LineFont()
{
    // Only the line height is set here. The 20 points per character are the font's own: in the
    // underline test a plain MetricFont makes three characters 60 points wide.
    auto font = std::make_shared<qf::text_test::MetricFont>();
    font->m_LineHeight = 18.0f;
    return font;
}

// Five words of eight characters, each on a line of its own at 200 points.
const char* const kFiveLines = "aaaaaaaa bbbbbbbb cccccccc dddddddd eeeeeeee";

// Copies the label's frame and text at the moment of each call, so a test can tell afterwards what
// had already changed when the listener heard.
class Resizes : public zorb::KOTAN_AutoSizeLabelDelegate {
public:
    void autoLabelChangedSize(KOTAN_AutoSizeLabel& label) override
    {
        m_Frames.push_back(label.frame());
        // The listener hears before the new text shows.
        m_TextsShown.push_back(label.text());
    }
    std::vector<qf::ui::Rect> m_Frames;
    std::vector<qf::String> m_TextsShown;
};

// The expected height is the larger of the line count times 18 and the initial 20, while x, y and
// width stay put. A limit of 0 means no limit.
TEST(AutoSizeLabel, GrowsDownByWholeLinesWithinItsLimitAndNeverBelowItsInitialFrame)
{
    struct Case {
        const char* name;
        const char* text;
        int maxLines;
        bool preserveWidth;
        int lines;
        qf::ui::Rect frame;
    };
    // Five lines make 5 times 18, or 90, and two make 36. One line needs just 18, so the initial
    // 20 stands. Twelve characters need 240 points, so that word breaks after the tenth and takes
    // two lines.
    const Case cases[] = {
        {"capped at two lines", kFiveLines, 2, false, 2, MakeRect(10, 30, 200, 36)},
        {"no limit", kFiveLines, 0, false, 5, MakeRect(10, 30, 200, 90)},
        {"a limit above the need", kFiveLines, 7, false, 5, MakeRect(10, 30, 200, 90)},
        {"shorter than a line", "ab", 2, false, 1, MakeRect(10, 30, 200, 20)},
        {"empty", "", 0, false, 1, MakeRect(10, 30, 200, 20)},
        {"a word wider than the label breaks inside it", "abcdefghijkl", 0, false, 2, MakeRect(10, 30, 200, 36)},
        {"the same, its width kept", "abcdefghijkl", 0, true, 2, MakeRect(10, 30, 200, 36)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new label, so no height grown by an earlier case carries over. Font and
        // limits go in before the text because the frame is read right after setText.
        KOTAN_AutoSizeLabel label(MakeRect(10, 30, 200, 20));
        label.setFont(LineFont());
        label.setMMaxNumLines(c.maxLines);
        label.setMPreserveOriginalWidth(c.preserveWidth);
        label.setText(std::string(c.text));
        EXPECT_EQ(label.numberOfLines(), c.lines);
        EXPECT_EQ(label.frame(), c.frame);
        EXPECT_EQ(label.getInitialFrame(), MakeRect(10, 30, 200, 20));
    }
}

// setFrame moves the label without touching its initial frame, so growth starts from (50, 60)
// while a null text returns it to (10, 30).
TEST(AutoSizeLabel, KeepsItsPlaceWhenItGrowsAndANullTextPutsItBackAtItsInitialFrame)
{
    KOTAN_AutoSizeLabel label(MakeRect(10, 30, 200, 20));
    label.setFont(LineFont());
    Resizes listener;
    label.setAutoSizeDelegate(&listener);
    label.setFrame(MakeRect(50, 60, 200, 20));
    label.setText(std::string(kFiveLines));
    EXPECT_EQ(label.frame(), MakeRect(50, 60, 200, 90));
    label.setText(std::nullopt);
    EXPECT_EQ(label.frame(), MakeRect(10, 30, 200, 20));
    EXPECT_EQ(label.numberOfLines(), 1);
    EXPECT_TRUE(label.text().empty());
    // Told after each resize, before each text showed.
    EXPECT_EQ(listener.m_Frames, (std::vector<qf::ui::Rect>{MakeRect(50, 60, 200, 90), MakeRect(10, 30, 200, 20)}));
    // At the second call the frame is already the initial one while the label still holds the five
    // words, so a listener cannot read the coming text from the label.
    EXPECT_EQ(listener.m_TextsShown, (std::vector<qf::String>{L"", L"aaaaaaaa bbbbbbbb cccccccc dddddddd eeeeeeee"}));
    // A new initial frame is what a null text goes back to.
    label.setInitialFrame(MakeRect(0, 0, 100, 40));
    label.setText(std::nullopt);
    EXPECT_EQ(label.frame(), MakeRect(0, 0, 100, 40));
}

TEST(UnderlinedLabel, TheLineRunsUnderTheCentredTextCutAtTheLabelInItsColour)
{
    struct Case {
        const wchar_t* text;
        qf::ui::Rect line;
    };
    // A label 200 by 30: the line's centre is 27 down.
    const Case cases[] = {
        {L"abc", MakeRect(70, 26.8f, 60, 0.4f)},
        {L"abcdefghijklmn", MakeRect(0, 26.8f, 200, 0.4f)},
        {L"", MakeRect(100, 26.8f, 0, 0.4f)},
    };
    // The label stands at (5, 5), yet the expected lines count from its own corner: 70 across, not
    // 75.
    zorb::UnderlinedLabel label(MakeRect(5, 5, 200, 30));
    label.setFont(std::make_shared<qf::text_test::MetricFont>());
    for (const Case& c : cases) {
        label.setText(c.text);
        const qf::ui::Rect line = label.underlineFrame();
        EXPECT_FLOAT_EQ(line.origin.x, c.line.origin.x) << c.text;
        EXPECT_FLOAT_EQ(line.origin.y, c.line.origin.y) << c.text;
        EXPECT_FLOAT_EQ(line.size.width, c.line.size.width) << c.text;
        EXPECT_FLOAT_EQ(line.size.height, c.line.size.height) << c.text;
    }
    EXPECT_EQ(label.textAlignment(), qf::ui::TextAlignment::Center);
}

// Takes taps and keeps what it was given.
class Picker : public zorb::KOTAN_AvatarViewDelegate {
public:
    bool avatarSelected(zorb::KOTAN_AvatarView& view, const std::shared_ptr<qf::ui::Image>& image) override
    {
        m_Views.push_back(&view);
        m_Images.push_back(image);
        return true;
    }
    std::vector<zorb::KOTAN_AvatarView*> m_Views;
    std::vector<std::shared_ptr<qf::ui::Image>> m_Images;
};

// The button's selected state follows the listener's answer: the base delegate leaves it
// unselected, and Picker's true selects it.
TEST(AvatarView, ATapSelectsTheAvatarOnlyForAListenerThatTakesIt)
{
    auto avatar = zorb::KOTAN_AvatarView::avatarViewFromNib();
    zorb::KOTAN_AvatarViewDelegate ignoring;
    avatar->setDelegate(&ignoring);
    avatar->gameBtnAction();
    EXPECT_FALSE(avatar->mAvatarBtn()->isSelected());

    Picker picker;
    avatar->setDelegate(&picker);
    avatar->gameBtnAction();
    EXPECT_TRUE(avatar->mAvatarBtn()->isSelected());
    // A wrong count ends the test here, before the next lines index the first entry.
    ASSERT_EQ(picker.m_Views.size(), 1u);
    EXPECT_EQ(picker.m_Views[0], avatar.get());
    EXPECT_EQ(picker.m_Images[0], avatar->mAvatarImg()->imageForState(qf::ui::ControlState::Normal));
    avatar->deselectAvatar();
    EXPECT_FALSE(avatar->mAvatarBtn()->isSelected());
}

std::string PictureBytes(int width, int height)
{
    zorb::PictureImage image;
    image.m_Width = width;
    image.m_Height = height;
    // Three bytes per pixel, all of one value: 8 by 6 gives 144 bytes. The pictures differ just in
    // size, which is how the test tells them apart.
    image.m_Rgb.assign(size_t(width) * size_t(height) * 3, 120);
    const std::vector<uint8_t> jpeg = zorb::EncodeJpeg(image, 80);
    return std::string(jpeg.begin(), jpeg.end());
}

// Runs queued main-thread work on the calling thread until the condition holds. There is no time
// limit, so the condition must be one that this work will bring about.
void PumpUntil(const std::function<bool()>& done)
{
    while (!done()) {
        qf::MainThreadQueue::Get().Pump();
        std::this_thread::yield();
    }
}

TEST(AvatarView, ASecondAvatarCancelsTheFirstsPictureSoOnlyTheSecondShows)
{
    qf::MainThreadQueue::Get().SetMainThread();
    zorb::SetPreferenceFolders(zt::MakeTempDir("avatar-documents"), zt::MakeTempDir("avatar-caches"));
    zorb::PictureImageCache& cache = zorb::PictureImageCache::sharedPictureImageCache();
    // The cache is shared by the whole process, so pictures held from earlier are dropped before
    // the downloads begin.
    cache.ForgetMemory();
    zt::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetResponse("/first.jpg", 200, PictureBytes(8, 6));
    server.SetResponse("/second.jpg", 200, PictureBytes(4, 4));
    const std::string first = server.GetBaseURL() + "/first.jpg";
    const std::string second = server.GetBaseURL() + "/second.jpg";

    // The second picture is in memory already, so it comes at once; the
    // first is still downloading when the second avatar is set.
    int warmed = 0;
    // The address of the counter serves as the listener's identity, so each request in this test
    // has a different one.
    cache.getImageWithDelegate(&warmed, [&warmed](const zorb::PictureDelivery&) { ++warmed; }, second);
    PumpUntil([&] { return warmed == 1; });

    auto avatar = std::make_shared<zorb::KOTAN_AvatarView>(MakeRect(0, 0, 70, 70));
    zorb::IdentityAvatar avatarInfo;
    avatarInfo.imageUrl = first;
    avatar->setAvatarInfo(avatarInfo);
    avatarInfo.imageUrl = second;
    // Setting the second avatar must withdraw the view's request for the first picture, or the
    // late 8 by 6 picture would replace the 4 by 4 one.
    avatar->setAvatarInfo(avatarInfo);
    // Another listener of the first picture hears when it arrives; the
    // avatar would have heard at the same time.
    int witnessed = 0;
    cache.getImageWithDelegate(&witnessed, [&witnessed](const zorb::PictureDelivery&) { ++witnessed; }, first);
    PumpUntil([&] { return witnessed == 1; });
    // Once more after the witness has heard, so a delivery queued behind it for the avatar would
    // also have run before the checks.
    qf::MainThreadQueue::Get().Pump();

    EXPECT_EQ(avatar->mAvatarInfo().imageUrl, second);
    const auto shown = avatar->mAvatarImg()->imageForState(qf::ui::ControlState::Normal);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->size(), (qf::ui::Size{4, 4}));

    // The avatar goes first, then the cached pictures, then the work still queued. The temporary
    // folders are given up last, while nothing of this test needs them any more.
    avatar.reset();
    cache.ForgetMemory();
    qf::MainThreadQueue::Get().Pump();
    zorb::SetPreferenceFolders({}, {});
}

} // namespace
