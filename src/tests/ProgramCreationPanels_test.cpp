// The character-creation screen's panels in play: a game left while its
// first Zeb was being made starts on the screen; the player taps the tops tab
// and then the DNA tab, and each panel is pictured as it shows. The pictures
// are probed where the screen's own nodes stand: the tabs' category icons,
// the tops list's items with their pictures of the Zeb in each top, the
// skin-tone swatches and the sex buttons of the DNA panel.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "ProgramNewGameSupport.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "maz/ui/MAZListItemPart.h"
#include "maz/ui/MAZPanelDNA.h"
#include "maz/ui/MAZWidget.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/Platform.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "toolkit/UIList.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Bounds against a hang only; every wait ends on the state it waits for.
constexpr std::chrono::seconds kPanelsLimit{120};

// Where the screen's nodes stood when a panel was pictured, in the view's
// points.
struct PanelNodes {
    zt::ProgramTapPoint m_TabIcon;
    std::vector<zt::ProgramTapPoint> m_Pictures;
    std::vector<zt::ProgramTapPoint> m_Swatches;
    std::vector<zt::ProgramTapPoint> m_SexButtons;
};

qf::app::MAZWidget* Widget()
{
    qf::app::MAZLayer* screen = qf::app::MAZLayer::s_Singeton;
    return screen ? screen->GetMAZWidget().get() : nullptr;
}

// The game thread's: the category's tab while the main panel takes taps.
zt::ProgramTapPoint TabPoint(const char* category)
{
    return zt::ProgramMAZButtonPoint(category);
}

// The game thread's: whether the category's panel is the one shown.
bool Showing(const char* category)
{
    qf::app::MAZWidget* widget = Widget();
    return widget && widget->GetCurrentPanel() == qf::app::Symbol(category);
}

// The game thread's: the nodes of the shown panel that the pictures are
// probed at.
PanelNodes FindPanelNodes(const char* category)
{
    PanelNodes nodes;
    qf::app::MAZWidget* widget = Widget();
    if (!widget)
        return nodes;
    if (const auto tab = widget->GetCastNodeNoCreate<qf::app::UIButton>(qf::CString(category)))
        nodes.m_TabIcon = zt::ProgramBoxOf(tab->GetNode(qf::CString("ICON")));
    const auto panel = widget->GetPanels().find(qf::app::Symbol(category));
    if (panel != widget->GetPanels().end()) {
        if (const auto* torsos = panel->second.FindList(qf::app::Symbol("LIST_TORSO"))) {
            for (const qf::scene2d_new::NodePtr& child : torsos->m_List->GetChildren()) {
                if (const auto item = std::dynamic_pointer_cast<qf::app::MAZListItemPart>(child))
                    nodes.m_Pictures.push_back(zt::ProgramBoxOf(item->GetNode(qf::CString("ICON"))));
            }
        }
    }
    if (const auto& dna = widget->GetDNAPanel(); dna && Showing("CATEGORY_DNA")) {
        if (const auto& skins = dna->GetSkinToneList()) {
            for (const qf::scene2d_new::NodePtr& child : skins->GetChildren())
                nodes.m_Swatches.push_back(zt::ProgramBoxOf(child));
        }
        for (const char* sex : {"male", "female"})
            nodes.m_SexButtons.push_back(zt::ProgramBoxOf(dna->GetNode(qf::CString(sex))));
    }
    return nodes;
}

// Taps the tab until its panel shows, waits for the script's picture of it
// and reads where its nodes stood.
bool ShowAndFind(SDLHost& host, const char* category, const std::string& picture, PanelNodes& nodes)
{
    if (!zt::ProgramTapThrough(host, kPanelsLimit, [category] { return TabPoint(category); },
                               [category] { return Showing(category); }))
        return false;
    if (!zt::RunHostUntil(host, kPanelsLimit, [&picture] { return std::filesystem::exists(picture); }))
        return false;
    auto found = std::make_shared<PanelNodes>();
    zt::ProgramTapPoint unused;
    if (!zt::ProgramAskOnGameThread(host, std::chrono::seconds(30),
                                    [category, found] {
                                        *found = FindPanelNodes(category);
                                        return zt::ProgramTapPoint();
                                    },
                                    unused))
        return false;
    nodes = *found;
    return true;
}

// The frame's pixels inside a node's box (in points, scaled to the frame).
std::vector<uint32_t> PixelsIn(const qf::m3g::FramePixels& frame, const zt::ProgramTapPoint& box)
{
    std::vector<uint32_t> pixels;
    if (!box.m_Found || box.m_ViewWidth <= 0 || box.m_ViewHeight <= 0)
        return pixels;
    const double sx = double(frame.m_Width) / box.m_ViewWidth;
    const double sy = double(frame.m_Height) / box.m_ViewHeight;
    const int left = std::max(0, int(box.m_Left * sx));
    const int right = std::min(int(frame.m_Width), int(box.m_Right * sx));
    const int top = std::max(0, int(box.m_Top * sy));
    const int bottom = std::min(int(frame.m_Height), int(box.m_Bottom * sy));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            pixels.push_back(frame.GetPixel(x, y));
    return pixels;
}

int Channel(uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xFFu);
}

// Skin as the people's textures have it: warm, red well above blue.
bool IsSkin(uint32_t pixel)
{
    return Channel(pixel, 24) > 150 && Channel(pixel, 24) - Channel(pixel, 8) > 50;
}

// How many of the pixels are skin, and how many colours they show (in
// steps of 16 per channel).
struct Look {
    size_t m_Skin = 0;
    size_t m_Colours = 0;
};

Look LookOf(const std::vector<uint32_t>& pixels)
{
    Look look;
    std::set<uint32_t> colours;
    for (uint32_t pixel : pixels) {
        look.m_Skin += IsSkin(pixel) ? 1 : 0;
        colours.insert(pixel & 0xF0F0F000u);
    }
    look.m_Colours = colours.size();
    return look;
}

} // namespace

TEST(ProgramCreationPanels, TheTopsAndDNATabsShowTheirPanelsWithTheScreensIconsPicturesAndSwatches)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-creation-panels");
        ASSERT_TRUE(zt::WriteSeededSave(ZT_CONTENT_DIR "/published", dir + "/root/documents", "MAZCreate"))
            << "the save was not written";
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        const std::string tops = dir + "/tops.png";
        const std::string dna = dir + "/dna.png";
        // The script pictures each panel a few frames after it shows; the
        // test taps the tabs.
        std::ofstream(dir + "/panels.txt") << "wait log MAZLayer: the main panel takes taps\n"
                                           << "wait log MAZWidget: CATEGORY_TOPS shown\n"
                                           << "wait frames 3\n"
                                           << "screenshot " << tops << "\n"
                                           << "wait log MAZWidget: CATEGORY_DNA shown\n"
                                           << "wait frames 3\n"
                                           << "screenshot " << dna << "\n";
        HostOptions options;
        std::string failure;
        ASSERT_TRUE(zt::ProgramScriptedHostOptions(dir, dir + "/panels.txt", services.GetBaseURL(), options, failure))
            << failure;

        zt::ProgramLogCapture log(dir + "/log.txt");
        qf::Platform::SetMainThread();
        SDLHost host(options);
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&qf::IApplication::GetApplication);
        host.Launch(delegate);
        PanelNodes topsNodes;
        PanelNodes dnaNodes;
        const bool topsShown = ShowAndFind(host, "CATEGORY_TOPS", tops, topsNodes);
        const bool dnaShown = topsShown && ShowAndFind(host, "CATEGORY_DNA", dna, dnaNodes);
        SDLHost::RequestQuit();
        while (host.RunOnce()) {
        }
        log.Restore();
        const std::string text = log.Read();
        ASSERT_TRUE(topsShown) << "the tops tab never showed its panel\n" << text;
        ASSERT_TRUE(dnaShown) << "the DNA tab never showed its panel\n" << text;
        EXPECT_EQ(text.find("MAZWidget: no thumbnail pack"), std::string::npos) << text;

        qf::m3g::FramePixels topsFrame;
        ASSERT_TRUE(qf::ReadFramePNG(tops.c_str(), topsFrame)) << text;
        qf::m3g::FramePixels dnaFrame;
        ASSERT_TRUE(qf::ReadFramePNG(dna.c_str(), dnaFrame)) << text;

        // Each tab's category icon is drawn on its marker: the icon's own
        // colour over the tab's face, not the bare tab (the title, below
        // the icon, adds none).
        for (const auto& [what, frame, nodes] :
             {std::tuple{"tops", &topsFrame, &topsNodes}, std::tuple{"DNA", &dnaFrame, &dnaNodes}}) {
            ASSERT_TRUE(nodes->m_TabIcon.m_Found) << what;
            EXPECT_GE(LookOf(PixelsIn(*frame, nodes->m_TabIcon)).m_Colours, 2u) << what;
        }

        // The tops list shows the Zeb's tops, each item with its picture of
        // the Zeb wearing it: skin at the neck and arms, and the top's own
        // colours.
        ASSERT_GE(topsNodes.m_Pictures.size(), 2u);
        for (size_t index = 0; index < topsNodes.m_Pictures.size(); ++index) {
            SCOPED_TRACE(index);
            const std::vector<uint32_t> pixels = PixelsIn(topsFrame, topsNodes.m_Pictures[index]);
            ASSERT_FALSE(pixels.empty());
            const Look look = LookOf(pixels);
            EXPECT_GE(look.m_Skin, pixels.size() / 50) << "no skin in the item's picture";
            EXPECT_GE(look.m_Colours, 6u) << "the item's picture is flat";
        }

        // The DNA panel: the skin-tone swatches tinted with the skins (each
        // swatch's middle warm, and the swatches apart), and both sex buttons.
        ASSERT_GE(dnaNodes.m_Swatches.size(), 2u);
        std::set<uint32_t> swatchColours;
        for (const zt::ProgramTapPoint& swatch : dnaNodes.m_Swatches) {
            ASSERT_TRUE(swatch.m_Found);
            const uint32_t middle = dnaFrame.GetPixel(swatch.m_X * dnaFrame.m_Width / swatch.m_ViewWidth,
                                                      swatch.m_Y * dnaFrame.m_Height / swatch.m_ViewHeight);
            EXPECT_GT(Channel(middle, 24), Channel(middle, 8)) << std::hex << middle;
            swatchColours.insert(middle);
        }
        EXPECT_EQ(swatchColours.size(), dnaNodes.m_Swatches.size());
        for (const zt::ProgramTapPoint& button : dnaNodes.m_SexButtons) {
            ASSERT_TRUE(button.m_Found);
            EXPECT_GE(LookOf(PixelsIn(dnaFrame, button)).m_Colours, 2u);
        }
        // The tops panel is gone from the DNA picture: nothing of the list
        // is drawn where its first item stood.
        EXPECT_NE(PixelsIn(dnaFrame, topsNodes.m_Pictures.front()), PixelsIn(topsFrame, topsNodes.m_Pictures.front()));
    });
}
