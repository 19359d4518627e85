// Render tests of the published start-up set through the layout viewer on
// Mesa: the sample screen with its button pressed, its texts drawn from the
// common pack's glyph region, the same screen after a change of language, a
// back-and-forth scrolling text at three times and the scrolling list's clip.
// Each frame is compared with its reference and probed at points whose
// colours follow from the content.
#include "LayoutViewer.h"

#include "qf/PointerEvent.h"
#include "qf/Symbol.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/Button.h"
#include "qf/scene2dnew/FontDescription.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextureImage.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/scene2dnew/TexturePack.h"
#include "qf/scene2dnew/Widget.h"

#include "platform/linux/host/FramePNG.h"

#include "OffscreenGL.h"
#include "ReferenceImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::m3g::FramePixels;
using qf::scene2d_new::layouts::Button;

// The sample screen's default size.
constexpr int kSampleWidth = 240;
constexpr int kSampleHeight = 160;

// One context and one loaded viewer for the suite: the layout cache and
// the sprite renderer are one per process, as in the game.
struct ViewerGround {
    ViewerGround()
    {
        if (m_GL.IsReady())
            m_Loaded = m_Viewer.Load(ZT_PUBLISHED_DIR, "en", m_Error);
    }
    ~ViewerGround() { m_Viewer.ReleaseTarget(); }

    zt::OffscreenGL m_GL{2, kSampleWidth, kSampleHeight};
    zt::layoutviewer::LayoutViewer m_Viewer;
    bool m_Loaded = false;
    std::string m_Error;
};

class LayoutViewerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_Ground = new ViewerGround(); }
    static void TearDownTestSuite()
    {
        delete s_Ground;
        s_Ground = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_Ground->m_GL.IsReady());
        ASSERT_TRUE(s_Ground->m_Loaded) << s_Ground->m_Error;
        std::string error;
        if (Viewer().GetLanguage() != "en") {
            ASSERT_TRUE(Viewer().ChangeLanguage("en", error)) << error;
        }
        ASSERT_TRUE(Viewer().Open("sample", -1, -1, error)) << error;
    }

    static zt::layoutviewer::LayoutViewer& Viewer() { return s_Ground->m_Viewer; }

    // Opens a start-up layout at its own size; the loading screen, which
    // fills whatever screen shows it, at the sample's.
    static bool OpenStartUpLayout(const std::string& name, std::string& error)
    {
        const bool screen = name == "loading";
        return Viewer().Open(name, screen ? kSampleWidth : -1, screen ? kSampleHeight : -1, error);
    }

    static FramePixels Draw()
    {
        FramePixels pixels;
        std::string error;
        EXPECT_TRUE(Viewer().Draw(pixels, error)) << error;
        return pixels;
    }

    // Updates for `milliseconds` in steps of at most 100.
    static void Run(int milliseconds)
    {
        for (; milliseconds > 0; milliseconds -= 100)
            Viewer().Step(milliseconds < 100 ? milliseconds : 100);
    }

    static ViewerGround* s_Ground;
};

ViewerGround* LayoutViewerTest::s_Ground = nullptr;

// A probe: the pixel at (x, y) is `rgba`, each channel within `tolerance`.
struct ViewerProbe {
    const char* m_What;
    int m_X, m_Y;
    uint32_t m_RGBA;
    int m_Tolerance;
};

void ExpectProbes(const FramePixels& pixels, std::initializer_list<ViewerProbe> probes)
{
    for (const ViewerProbe& probe : probes) {
        const uint32_t actual = pixels.GetPixel(probe.m_X, probe.m_Y);
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((actual >> shift) & 0xFF);
            const int e = static_cast<int>((probe.m_RGBA >> shift) & 0xFF);
            EXPECT_LE(std::abs(a - e), probe.m_Tolerance)
                << probe.m_What << " at " << probe.m_X << ", " << probe.m_Y << ": 0x" << std::hex << actual
                << " for 0x" << probe.m_RGBA;
        }
    }
}

// The pixel at (x, y) is within `tolerance` of the one at (nearX, nearY):
// the smoothly stretched background shows at both.
void ExpectBackground(const FramePixels& pixels, const char* what, int x, int y, int nearX, int nearY, int tolerance)
{
    ExpectProbes(pixels, {{what, x, y, pixels.GetPixel(nearX, nearY), tolerance}});
}

// Whether some pixel inside the box has the colour `rgba`, each channel
// within 2: how a coloured word is found wherever the font puts it.
bool ShowsColourWithin(const FramePixels& pixels, uint32_t rgba, int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const uint32_t actual = pixels.GetPixel(x, y);
            bool near = true;
            for (int shift = 8; shift < 32; shift += 8)
                near = near && std::abs(int((actual >> shift) & 0xFF) - int((rgba >> shift) & 0xFF)) <= 2;
            if (near)
                return true;
        }
    }
    return false;
}

// Whether the two frames agree everywhere outside the box and differ in it.
bool ChangedOnlyWithin(const FramePixels& a, const FramePixels& b, int left, int top, int right, int bottom)
{
    bool changedInside = false;
    for (int y = 0; y < a.m_Height; ++y) {
        for (int x = 0; x < a.m_Width; ++x) {
            const bool same = a.GetPixel(x, y) == b.GetPixel(x, y);
            const bool inside = x >= left && x < right && y >= top && y < bottom;
            if (!inside && !same)
                return false;
            changedInside = changedInside || (inside && !same);
        }
    }
    return changedInside;
}

// Where the content puts things (layouts.json): the star at (208, 32) drawn
// twice its size, the round photo at (160, 28)-(200, 68), the gradient panel
// at (8, 28)-(148, 96), the list at (160, 74)-(232, 150) with 16-point rows,
// the language badge at (220, 8)-(232, 16) drawn at its own size, the start
// button at (8, 126)-(88, 152).
TEST_F(LayoutViewerTest, TheSampleScreenWithItsButtonPressedMatchesItsReference)
{
    auto button = std::dynamic_pointer_cast<Button>(Viewer().GetRoot()->GetEntity("start"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(Viewer().Deliver(qf::PointerPressEvent(48, 139, 0)));
    Viewer().Step(16);
    EXPECT_EQ(button->GetActualState(), Button::ButtonStatePressed);

    const FramePixels pixels = Draw();
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "tools/layoutviewer/references/SampleScreen.png"));
    ExpectProbes(pixels, {
                              {"star", 217, 42, 0xFFD030FFu, 0},
                              {"photo's sky in the mask", 172, 36, 0x7EC8F0FFu, 2},
                              {"photo's grass in the mask", 180, 64, 0x70B050FFu, 2},
                              {"gradient's first colour", 9, 29, 0x6A4CA0FFu, 6},
                              {"gradient's second colour", 147, 95, 0x2C8C8CFFu, 6},
                              {"list row's stripe", 164, 80, 0xE8A030FFu, 0},
                              {"English badge", 225, 8, 0xC83030FFu, 0},
                          });
    ExpectBackground(pixels, "outside the round mask", 160, 28, 157, 28, 4);
    // The body's markup colours its words ffd040 and 80e0ff; plain text is white.
    EXPECT_TRUE(ShowsColourWithin(pixels, 0xFFD040FFu, 12, 30, 144, 94));
    EXPECT_TRUE(ShowsColourWithin(pixels, 0x80E0FFFFu, 12, 30, 144, 94));
    EXPECT_TRUE(ShowsColourWithin(pixels, 0xFFFFFFFFu, 12, 30, 144, 94));
    EXPECT_FALSE(ShowsColourWithin(pixels, 0xFFD040FFu, 8, 100, 148, 116));
    // The last row reaches down to 154, but the list clips it at 150: the
    // dark background shows below, not the light row.
    EXPECT_LT(pixels.GetPixel(200, 151) >> 24, 0x60u);
    EXPECT_GT(pixels.GetPixel(200, 149) >> 24, 0xC0u);
}

TEST_F(LayoutViewerTest, TextsAreDrawnFromTheCommonPacksGlyphRegion)
{
    // As in the game, the atlas searches the common pack's "__glyphs" region
    // first, and the sample screen's texts all fit it.
    const FramePixels pixels = Draw();
    EXPECT_TRUE(ShowsColourWithin(pixels, 0xFFFFFFFFu, 12, 30, 144, 94));
    const auto common = qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->FindTexturePack(
        "/published/texturepacks_ui/common.m3g");
    ASSERT_TRUE(common);
    const auto region = common->GetImage(qf::TexturePack::kGlyphsImageName);
    ASSERT_TRUE(region);
    const auto& pages = qf::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().GetPages();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front()->m_Texture.get(), region->GetTexture());
    // In use: glyphs of this frame's pass came from it, and from no other page.
    EXPECT_TRUE(pages.front()->m_InUse);
    for (const auto& page : pages)
        EXPECT_EQ(page->m_InUse, page == pages.front());
}

TEST_F(LayoutViewerTest, TheStartupFontNamesLoadTheirFontFilesWithFrenchLetters)
{
    // The names that start-up layouts ask for, and the published file each
    // must load from: a missing file would fall back to the platform's font,
    // and a face without accents would show French text with holes.
    struct Case {
        const char* m_Name;
        const char* m_Face;
    };
    const Case cases[] = {
        { "default", "DejaVuSans" },     { "small", "DejaVuSans" },       { "title", "DejaVuSans-Bold" },
        { "button", "DejaVuSans-Bold" }, { "number", "DejaVuSans-Bold" },
    };
    const auto* cache = qf::scene2d_new::layouts::LayoutCache::GetLayoutCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const auto* description = cache->GetFont(qf::Symbol(c.m_Name));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->m_Face, qf::CString(c.m_Face));
        EXPECT_GT(description->m_Size, 0.0f);
        EXPECT_TRUE(qf::VFS::GetVFS()->OpenInputStream(qf::CString("/published/fonts/") + c.m_Face + ".ttf"));
        ASSERT_TRUE(description->m_Font);
        // The French locale groups digits with a no-break space.
        for (wchar_t letter : std::wstring(L"Aéèçàô«»\u00a0")) {
            const qf::Glyph* glyph = description->m_Font->GetGlyphForLayout(letter);
            ASSERT_NE(glyph, nullptr) << int(letter);
            EXPECT_GT(description->m_Font->MeasureCharAdvance(letter), 0.0f) << int(letter);
        }
    }
}

TEST_F(LayoutViewerTest, ALanguageChangeShowsWhatOpeningInThatLanguageShows)
{
    std::string error;
    ASSERT_TRUE(Viewer().ChangeLanguage("fr", error)) << error;
    const FramePixels changed = Draw();
    EXPECT_TRUE(zt::MatchesReferenceImage(changed, "tools/layoutviewer/references/SampleScreenFrench.png"));
    ExpectProbes(changed, {{"French badge", 221, 12, 0x2040A0FFu, 0}, {"French badge", 230, 12, 0xD03030FFu, 0}});
    EXPECT_EQ(Viewer().GetStrings().GetString("TITLE"), qf::String(L"Bienvenue à Zebtown"));

    ASSERT_TRUE(Viewer().Open("sample", -1, -1, error)) << error;
    const FramePixels opened = Draw();
    EXPECT_TRUE(opened.m_RGBA == changed.m_RGBA);
}

TEST_F(LayoutViewerTest, ABackAndForthTextMovesOnlyWithinItsBox)
{
    // The ticker at (8, 100)-(148, 116) waits three seconds, then moves.
    const FramePixels waiting = Draw();
    Run(3500);
    const FramePixels moving = Draw();
    Run(3000);
    const FramePixels later = Draw();
    EXPECT_TRUE(zt::MatchesReferenceImage(waiting, "tools/layoutviewer/references/PingPongWaiting.png"));
    EXPECT_TRUE(zt::MatchesReferenceImage(moving, "tools/layoutviewer/references/PingPongMoving.png"));
    EXPECT_TRUE(zt::MatchesReferenceImage(later, "tools/layoutviewer/references/PingPongLater.png"));
    EXPECT_TRUE(ChangedOnlyWithin(waiting, moving, 8, 100, 148, 116));
    EXPECT_TRUE(ChangedOnlyWithin(moving, later, 8, 100, 148, 116));
}

TEST_F(LayoutViewerTest, TheListsClipScrollsItsRowsWithinTheList)
{
    const FramePixels before = Draw();
    ASSERT_TRUE(Viewer().StartClip("scroll"));
    EXPECT_FALSE(Viewer().StartClip("no such clip"));
    Run(2500);
    const FramePixels after = Draw();
    EXPECT_TRUE(zt::MatchesReferenceImage(after, "tools/layoutviewer/references/ListScrolled.png"));
    // Moved up 36 points: the fourth row now begins at 74 + 48 - 36.
    ExpectProbes(after, {{"a row's stripe", 164, 92, 0xE8A030FFu, 0}});
    // Under three seconds: the ticker has not begun to move.
    EXPECT_TRUE(ChangedOnlyWithin(before, after, 160, 74, 232, 150));
}

// The start-up screens find their parts by name: a text node to set, a
// button (a sub-layout of the widget class "UIButton") to wire, a text
// inside a button. Each named part must be the first node of that name a
// depth-first search of the whole layout meets, or the screen sets another.
enum class StartUpPart { Text, Button };

struct StartUpNode {
    const char* m_Layout;
    const char* m_Holder; // the button the part sits in, or null
    const char* m_Name;
    StartUpPart m_Part;
};

const StartUpNode kStartUpNodes[] = {
    {"loading", nullptr, "TEXT_TITLE", StartUpPart::Text},
    {"confirmation_mtx_load", nullptr, "TEXT", StartUpPart::Text},
    {"confirmation_mtx_load", nullptr, "BTN_CANCEL", StartUpPart::Button},
    {"confirmation_ok", nullptr, "TITLE", StartUpPart::Text},
    {"confirmation_ok", nullptr, "PROMPT", StartUpPart::Text},
    {"confirmation_ok", nullptr, "BTN_DISMISS", StartUpPart::Button},
    {"confirmation_ok", "BTN_DISMISS", "TEXT_OK", StartUpPart::Text},
    {"confirmation_yesno", nullptr, "TITLE", StartUpPart::Text},
    {"confirmation_yesno", nullptr, "PROMPT", StartUpPart::Text},
    {"confirmation_yesno", nullptr, "BTN_YES", StartUpPart::Button},
    {"confirmation_yesno", nullptr, "BTN_NO", StartUpPart::Button},
    {"btn_generic", nullptr, "TEXT", StartUpPart::Text},
};

qf::scene2d_new::NodePtr FindNamed(const qf::scene2d_new::NodePtr& within, const char* name)
{
    const qf::Symbol symbol(name);
    return within->Find([symbol](const qf::scene2d_new::NodePtr& node) { return node->GetIdentifier() == symbol; });
}

TEST_F(LayoutViewerTest, TheStartUpLayoutsHoldThePartsTheirScreensLookUp)
{
    using qf::scene2d_new::layouts::SubLayoutEntity;
    for (const StartUpNode& c : kStartUpNodes) {
        SCOPED_TRACE(std::string(c.m_Layout) + " " + c.m_Name);
        std::string error;
        ASSERT_TRUE(OpenStartUpLayout(c.m_Layout, error)) << error;
        const qf::scene2d_new::NodePtr root = Viewer().GetRoot();
        qf::scene2d_new::NodePtr within = root;
        if (c.m_Holder != nullptr) {
            within = FindNamed(root, c.m_Holder);
            ASSERT_TRUE(within);
        }
        const qf::scene2d_new::NodePtr node = FindNamed(within, c.m_Name);
        ASSERT_TRUE(node);
        if (c.m_Holder == nullptr) {
            EXPECT_EQ(FindNamed(root, c.m_Name), node) << "another node of that name comes first";
        }
        if (c.m_Part == StartUpPart::Text) {
            EXPECT_TRUE(std::dynamic_pointer_cast<qf::scene2d_new::Text>(node));
            continue;
        }
        const auto entity = std::dynamic_pointer_cast<SubLayoutEntity>(node->GetLayoutEntity());
        ASSERT_TRUE(entity);
        EXPECT_EQ(std::string(entity->m_WidgetClass.c_str()), "UIButton");
        // A button plays a clip of its own layout for each of its states.
        for (const char* clip : {"IDLE", "PRESSING", "DISABLED"})
            EXPECT_NE(entity->GetChildAnimationClip(qf::Symbol(clip)), nullptr) << clip;
    }
}

TEST_F(LayoutViewerTest, TheStartUpDialogsAreMessageBoxesThatFadeInAndOut)
{
    using qf::scene2d_new::layouts::LayoutCache;
    // A dialog is made as a message box only when its root names a widget
    // class; it opens and closes with its transition clips.
    for (const char* name : {"confirmation_mtx_load", "confirmation_ok", "confirmation_yesno"}) {
        SCOPED_TRACE(name);
        std::string error;
        ASSERT_TRUE(Viewer().Open(name, -1, -1, error)) << error;
        // A point of the panel between the title and the body.
        const int x = Viewer().GetFrameWidth() / 2;
        const FramePixels before = Draw();
        const auto layout = LayoutCache::GetLayoutCache()->GetLayoutData(name);
        ASSERT_TRUE(layout);
        EXPECT_EQ(std::string(layout->m_WidgetClass.c_str()), "MessageBox");
        EXPECT_GT(layout->m_DefaultSize.m_Width, 0);
        EXPECT_GT(layout->m_DefaultSize.m_Height, 0);
        for (const char* clip : {"TRANSITION_IN", "TRANSITION_OUT", "IDLE"})
            EXPECT_NE(layout->GetChildAnimationClip(qf::Symbol(clip)), nullptr) << clip;

        ExpectProbes(before, {{"the panel's face", x, 38, 0xF4EFE2FFu, 2}});
        ASSERT_TRUE(Viewer().StartClip("TRANSITION_IN"));
        Viewer().Step(1);
        ExpectProbes(Draw(), {{"faded in from nothing", x, 38, 0x000000FFu, 4}});
        Run(300);
        ExpectProbes(Draw(), {{"faded in", x, 38, before.GetPixel(x, 38), 0}});
        ASSERT_TRUE(Viewer().StartClip("TRANSITION_OUT"));
        Run(300);
        ExpectProbes(Draw(), {{"faded out", x, 38, 0x000000FFu, 4}});
    }
}

// Where the content puts things: the dialogs' buttons 32 points high, 12
// above the bottom (the cancel button's middle at (130, 92), yes at (66,
// 122), no at (194, 122)); a mark 12 by 12 in its button's middle.
TEST_F(LayoutViewerTest, TheStartUpLayoutsDrawTheStartUpPacksPictures)
{
    struct Case {
        const char* m_Layout;
        std::vector<ViewerProbe> m_Probes;
    };
    const Case cases[] = {
        // The loading background's four tones, stretched a texel to 60 by 40
        // points: its darkest tone in the middle of the top left texel, its
        // lightest in the bottom right one.
        {"loading", {{"darkest tone", 30, 20, 0x1C2A4AFFu, 4}, {"lightest tone", 210, 140, 0x3A5686FFu, 4}}},
        // The dismiss button's face, left of its caption.
        {"confirmation_ok", {{"button face", 100, 120, 0x3C9A48FFu, 2}}},
        // The cancel button shows the cross: white where its bars cross,
        // the face where the tick's long stroke would be.
        {"confirmation_mtx_load", {{"cross's middle", 130 - 1, 92 - 1, 0xFFFFFFFFu, 0},
                                   {"no tick", 130 + 3, 92 - 2, 0x3C9A48FFu, 2}}},
        // Yes shows the tick, no the cross.
        {"confirmation_yesno", {{"tick's long stroke", 66 + 3, 122 - 2, 0xFFFFFFFFu, 0},
                                {"no cross in yes", 66 - 1, 122 - 1, 0x3C9A48FFu, 2},
                                {"cross's middle", 194 - 1, 122 - 1, 0xFFFFFFFFu, 0},
                                {"no tick in no", 194 + 3, 122 - 2, 0x3C9A48FFu, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Layout);
        std::string error;
        ASSERT_TRUE(OpenStartUpLayout(c.m_Layout, error)) << error;
        const FramePixels pixels = Draw();
        for (const ViewerProbe& probe : c.m_Probes)
            ExpectProbes(pixels, {probe});
    }
}

TEST_F(LayoutViewerTest, AButtonShowsItsPressedAndDisabledLooksByClip)
{
    std::string error;
    ASSERT_TRUE(Viewer().Open("btn_generic", -1, -1, error)) << error;
    struct Case {
        const char* m_Clip;
        uint32_t m_Face;
    };
    // The faces' fill at (16, 14), left of the caption: up, held down, and
    // the up face at 0.6 of its intensity.
    const Case cases[] = {
        {nullptr, 0x3C9A48FFu},
        {"PRESSING", 0x2A7434FFu},
        {"DISABLED", 0x245C2BFFu},
        {"IDLE", 0x3C9A48FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Clip != nullptr ? c.m_Clip : "no clip");
        if (c.m_Clip != nullptr) {
            ASSERT_TRUE(Viewer().StartClip(c.m_Clip));
            Run(200);
        }
        ExpectProbes(Draw(), {{"face", 16, 14, c.m_Face, 3}});
    }
}

using ViewerCommandResult = zt::CommandResult;

ViewerCommandResult RunViewerCommand(const std::string& arguments)
{
    return zt::RunCommandCapturingOutput(std::string(ZT_LAYOUTVIEWER_BINARY) + " " + arguments, "zlayoutviewer");
}

// The frame the command writes for `arguments` into the test's `file`.
void WriteWithCommand(const std::string& arguments, const char* file, FramePixels& written)
{
    const std::string png = zt::TempRoot() + "/" + file;
    const ViewerCommandResult result = RunViewerCommand(arguments + " --out '" + png + "'");
    ASSERT_EQ(result.m_Status, 0) << result.m_Output;
    ASSERT_TRUE(qf::ReadFramePNG(png.c_str(), written));
}

TEST_F(LayoutViewerTest, TheCommandWritesTheFrameTheViewerDraws)
{
    std::string error;
    ASSERT_TRUE(Viewer().ChangeLanguage("fr", error)) << error;
    ASSERT_TRUE(Viewer().Open("sample", -1, -1, error)) << error;
    const FramePixels drawn = Draw();

    FramePixels written;
    ASSERT_NO_FATAL_FAILURE(WriteWithCommand("--layout sample --language fr", "sample-fr.png", written));
    EXPECT_EQ(written.m_Width, kSampleWidth);
    EXPECT_EQ(written.m_Height, kSampleHeight);
    EXPECT_TRUE(written.m_RGBA == drawn.m_RGBA);
}

TEST_F(LayoutViewerTest, AFrameOfAnotherSizeIsTheFrameAFreshViewerDraws)
{
    const FramePixels first = Draw();
    std::string error;
    ASSERT_TRUE(Viewer().Open("sample", 200, 100, error)) << error;
    const FramePixels resized = Draw();

    FramePixels fresh;
    ASSERT_NO_FATAL_FAILURE(WriteWithCommand("--layout sample --size 200 100", "sample-200x100.png", fresh));
    EXPECT_EQ(resized.m_Width, 200);
    EXPECT_TRUE(resized.m_RGBA == fresh.m_RGBA);

    ASSERT_TRUE(Viewer().Open("sample", -1, -1, error)) << error;
    EXPECT_TRUE(Draw().m_RGBA == first.m_RGBA);
}

TEST(LayoutViewerCommand, RefusesWhatItCannotShowWithAReason)
{
    struct Case {
        const char* m_Arguments;
        int m_Status;
        const char* m_Reason;
    };
    const std::string out = " --out '" + zt::TempRoot() + "/refused.png'";
    const Case cases[] = {
        {"--layout no_such_layout", 1, "no layout is named \"no_such_layout\""},
        {"--layout sample --language xx", 1, "no folders for the language \"xx\""},
        {"--layout sample --clip no_such_clip", 1, "plays a clip named \"no_such_clip\""},
        {"--layout sample --size 0 10", 2, "usage:"},
        {"", 2, "usage:"},
    };
    for (const Case& c : cases) {
        const ViewerCommandResult result = RunViewerCommand(c.m_Arguments + out);
        EXPECT_EQ(result.m_Status, c.m_Status) << c.m_Arguments << ": " << result.m_Output;
        EXPECT_NE(result.m_Output.find(c.m_Reason), std::string::npos) << c.m_Arguments << ": " << result.m_Output;
    }
}

} // namespace
