// Feeds fuzzed build-mode input to the furnished test lot through a real
// build-mode screen, a tablet's or a phone's: first the screen's own buttons
// (menu tabs, categories, items, the construction tools' handles and arc
// tools, the back and home buttons), then pointer gestures, the arc tool's
// buttons, undos, suspensions and frames, as the placing tests' property run
// makes them, with the input's bytes in place of its generator. After every
// step the objects on the lot plus the inventory are conserved (but for what
// was bought), no object stands invalid while build mode idles, no object
// stays tinted after leaving it, and the history holds its bounds; the
// process aborts when one of these breaks, after printing what broke and the
// steps taken.
//
// Input: the first byte picks the screen (even: tablet, odd: phone), the
// second how many screen steps come first (modulo 33); after that each byte
// is one choice of the run, taken modulo the number of choices it has; the
// run ends with the input, or after kMaxSteps steps so that one input stays
// cheap.
//
// The lot is set up anew for every input with the placing tests' own
// fixture (the save, the house, the people and the edit types, here listed
// in a small catalogue), so that an input replays alone. It needs the
// published content's new-game template and the screens' layouts: a fuzz
// tree builds no content, so there the plain build's are read.
#include "SceneGameBuildModePlacingLot.h"

#include "FuzzFolder.h"
#include "MessageBoxTestSupport.h"
#include "TestSupport.h"
#include "buildmode/live/BuildModeLayerIPad.h"
#include "buildmode/live/BuildModeLayerIPhone.h"
#include "buildmode/live/BuildModeList.h"
#include "buildmode/live/BuildModeListIPhone.h"
#include "buildmode/live/states/StateConstructionBase.h"
#include "buildmode/ui/BuildModeCategoryTab.h"
#include "buildmode/ui/BuildModeCategoryTabScrollable.h"
#include "buildmode/ui/BuildModeDataTestSupport.h"
#include "notifications/ui/HelpLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/LayerEvents.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "toolkit/UIButton.h"
#include "worldview/ui/HUDLayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace zt {
void SetTempRoot(const std::string& root);
}

namespace qf::app::test {
namespace {

constexpr int kMaxSteps = 300;
constexpr int kMaxScreenSteps = 32;

// The published folder of phones, beside the common one.
std::string PhonePublishedDir()
{
    const std::string common = ZT_PUBLISHED_CONTENT_DIR;
    return common.substr(0, common.find_last_of('/')) + "/published_iphone";
}

class BuildModeInputRun final : public StatePlacementPropertyRun {
public:
    // Sets the lot up, runs the input's steps and takes the lot down;
    // aborts on a broken property.
    void Run(const uint8_t* data, size_t size)
    {
        m_BuyCategories = true;
        SetUp();
        if (HasFatalFailure()) {
            std::fprintf(stderr, "build_mode_input: the test lot cannot be set up\n");
            __builtin_trap();
        }
        size_t at = 0;
        bool ended = false;
        // Each choice takes the next byte; past the input's end every choice
        // is the first, and the run stops at the next step.
        const Pick pick = [&](int n) {
            if (at >= size) {
                ended = true;
                return 0;
            }
            return n > 0 ? int(data[at++] % unsigned(n)) : 0;
        };
        m_Phone = pick(2) == 1;
        const int screenSteps = pick(kMaxScreenSteps + 1);
        ListTheCatalogue();
        m_App = std::make_unique<MessageBoxTestApplication>(MessageBoxTestApplication::WholeTable {});
        if (!GameLayer::GetHelpLayer())
            m_GameLayer->SetHelpLayer(std::make_shared<HelpLayer>());
        if (m_Phone && !m_GameLayer->GetHUDLayer())
            m_GameLayer->SetHUDLayer(std::make_unique<HUDLayer>());
        Furnish();
        OpenScreen();
        std::string broken;
        for (int step = 0; step < screenSteps && !ended && broken.empty(); ++step) {
            broken = RunScreenStep(step, pick);
            if (!broken.empty())
                broken = "screen step " + std::to_string(step) + ": " + broken;
        }
        if (broken.empty())
            broken = ToPointerSteps();
        for (int step = 0; step < kMaxSteps && !ended && broken.empty(); ++step) {
            broken = RunStep(step, pick);
            if (!broken.empty())
                broken = "step " + std::to_string(step) + ": " + broken;
        }
        if (broken.empty())
            broken = Finish();
        if (!broken.empty()) {
            std::fprintf(stderr, "build_mode_input: %s\n%s", broken.c_str(), Log().c_str());
            __builtin_trap();
        }
        const std::string root = m_Root;
        TearDown();
        m_Screen.reset();
        m_App.reset();
        // Every input's save folder goes: a long fuzz run makes many.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

private:
    void TestBody() override {}

    // The catalogue the screens show: the edit types' two furniture
    // categories and the garden's, every construction tool, the move tool and
    // the inventory. Build mode reads it again.
    void ListTheCatalogue()
    {
        static const bool mounted = [] {
            const auto published = std::make_shared<PosixFileSystem>();
            VFS::GetVFS()->Mount(published, CString(ZT_PUBLISHED_CONTENT_DIR), "/fuzz_published");
            const auto phone = std::make_shared<PosixFileSystem>();
            VFS::GetVFS()->Mount(phone, CString(PhonePublishedDir().c_str()), "/fuzz_published_phone");
            return true;
        }();
        (void)mounted;
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            CString(m_Phone ? "/fuzz_published_phone/layouts/layouts.sb" : "/fuzz_published/layouts/layouts.sb"),
            false);
        BuildModeDatabaseBuilder catalogue;
        const std::vector<const char*> open {nullptr};
        catalogue.AddTabEverywhere({{"Living"}, {}, {"Items"}, L"", L"", "STRING_LIVING", 0, open});
        catalogue.AddTabEverywhere({{"Kitchen"}, {}, {"Items"}, L"", L"", "STRING_KITCHEN", 0, open});
        catalogue.AddTabEverywhere({{}, {"Construction"}, {"House"}, L"", L"", "STRING_ROOMS", 0, open});
        catalogue.AddTabEverywhere({{}, {"FloorConstruction"}, {"House"}, L"", L"", "STRING_STOREYS", 0, open});
        catalogue.AddTabEverywhere({{}, {"PoolConstruction"}, {"House"}, L"", L"", "STRING_POOLS", 0, open});
        catalogue.AddTabEverywhere({{}, {"Roof"}, {"House"}, L"", L"", "STRING_ROOF", 0, open});
        catalogue.AddTabEverywhere({{}, {"Move"}, {"House"}, L"", L"", "STRING_BUY_CATEGORY_MOVESELL", 0, open});
        catalogue.AddTabEverywhere({{"OutdoorGarden"}, {}, {"Garden"}, L"", L"", "STRING_GARDEN", 0, open});
        catalogue.AddTabEverywhere({{}, {"Inventory"}, {"Inventory"}, L"", L"", "STRING_STORED", 0, open});
        catalogue.AddOrdering({"Living"}, {}, {"OBJECT_EDITTEST_SOFA", "OBJECT_EDITTEST_CHAIR"});
        DataSetFolders::Get().Reset();
        if (!DataSetFolders::Get().WriteShipped("build_mode", catalogue.Image())) {
            std::fprintf(stderr, "build_mode_input: the catalogue cannot be written\n");
            __builtin_trap();
        }
        Mode()->GetData().Reload();
    }

    // The real screen of the input's kind in place of the scripted one, as
    // the layer stack inserts it.
    void OpenScreen() override
    {
        m_Layer.reset();
        m_Screen.reset();
        if (m_Phone) {
            m_Screen = std::make_shared<BuildModeLayerIPhone>(Mode());
        } else {
            m_Screen = std::make_shared<BuildModeLayerIPad>(Mode());
            m_Screen->SetSize(kViewportWidth, kViewportHeight);
        }
        m_Screen->OnEvent(LayerInsertEvent());
        Settle();
    }

    // Frames until the screen has come to rest (a second at most).
    void Settle()
    {
        for (int frame = 0; frame < 20; ++frame) {
            m_Screen->OnUpdate(Timestep(50));
            Mode()->Update(50);
            if (!m_Screen->IsTransitioning() && !m_Screen->m_RefreshPending)
                return;
        }
    }

    std::shared_ptr<LayoutWidget> ScreenWidget() const
    {
        if (m_Phone)
            return std::static_pointer_cast<BuildModeLayerIPhone>(m_Screen)->GetScreenWidget();
        return std::static_pointer_cast<BuildModeLayerIPad>(m_Screen)->GetScreenWidget();
    }

    // A player's tap at the centre of the node, through the screen; a button
    // that took it clicks, as its drawn frame would deliver.
    void Tap(const char* node)
    {
        const std::shared_ptr<LayoutWidget> widget = ScreenWidget();
        const scene2d_new::NodePtr found = widget ? widget->GetNode(CString(node)) : nullptr;
        if (!found)
            return;
        const BaseRectangle<int> bounds = found->GetBounds();
        const float x = float(bounds.x) + float(bounds.width) / 2.0f;
        const float y = float(bounds.y) + float(bounds.height) / 2.0f;
        m_Screen->OnEvent(PointerPressEvent(x, y, 0));
        m_Screen->OnEvent(PointerReleaseEvent(x, y, 0));
        if (const auto button = std::dynamic_pointer_cast<UIButton>(found))
            if (button->GetState() == UIButton::ButtonStateReleased)
                button->OnClick();
    }
    static void Click(const std::vector<std::shared_ptr<UIButton>>& buttons, const Pick& pick)
    {
        if (!buttons.empty())
            buttons[size_t(pick(int(buttons.size())))]->OnClick();
    }

    // One step on the screen, then the checks: a menu tab, a category, an
    // item, a construction handle, the back or home button (or the tablet's
    // expand button), the open tool's arc buttons, or frames.
    std::string RunScreenStep(int step, const Pick& pick)
    {
        auto* tablet = m_Phone ? nullptr : static_cast<BuildModeLayerIPad*>(m_Screen.get());
        auto* phone = m_Phone ? static_cast<BuildModeLayerIPhone*>(m_Screen.get()) : nullptr;
        const int op = pick(7);
        Note(std::to_string(step) + ":screen" + std::to_string(op));
        // The panel's tabs, categories and items take no taps while a tool
        // has it hidden.
        const bool panel = !m_Screen->IsHidden();
        switch (op) {
        case 0:
            if (!panel)
                break;
            if (tablet)
                Tap(BuildModeLayerIPad::kMenuTabs[pick(4)]);
            else
                Tap("MTXSTORE");
            break;
        case 1:
            if (!panel)
                break;
            if (tablet) {
                const auto& strip = tablet->GetCategoryTabs();
                if (strip && !strip->GetTabs().empty())
                    strip->OnTabPressed(strip->GetTabs()[size_t(pick(int(strip->GetTabs().size())))]);
            } else if (phone->GetCategoryList()) {
                Click(phone->GetCategoryList()->GetButtons(), pick);
            }
            break;
        case 2:
            if (!panel)
                break;
            if (tablet && tablet->GetList())
                Click(tablet->GetList()->GetButtons(), pick);
            else if (phone && phone->GetItemList())
                Click(phone->GetItemList()->GetButtons(), pick);
            break;
        case 3:
            if (auto* tool = dynamic_cast<StateConstructionBase*>(Mode()->CurrentState())) {
                const auto handles = tool->GetMeshes();
                if (!handles.empty())
                    tool->OnMeshSelected(handles[size_t(pick(int(handles.size())))]);
            } else {
                // A press held on the ground: a tool adds a space there.
                Pointer(kPlacingPress, Tile(pick(13), pick(11), 0));
                Mode()->Update(StateConstructionBase::kHoldToAddMs + 16);
                Pointer(kPlacingRelease, Tile(pick(13), pick(11), 0));
            }
            break;
        case 4:
            Tap(tablet && pick(2) == 1 ? "BTN_EXPAND" : "BTN_HOME");
            break;
        case 5:
            // The arc tool of a tool other than placing (placing's own are
            // the pointer steps').
            if (!dynamic_cast<StatePlacement*>(Mode()->CurrentState()) && Mode()->CurrentState()) {
                const std::shared_ptr<BuildModeArcTool> arc = Mode()->CurrentState()->GetArcTool();
                if (arc && !arc->IsClosing()) {
                    if (pick(2) == 0)
                        arc->OnConfirm();
                    else
                        arc->OnCancel();
                }
            }
            break;
        default:
            Mode()->Update(pick(1000));
            break;
        }
        Settle();
        if (!Mode()->IsActive()) {
            // The home button left build mode: nothing stays tinted, and the
            // run goes on in build mode entered again.
            if (std::string broken = CheckUntintedAndReenter(); !broken.empty())
                return broken;
        }
        // Leaving build mode is the home button's here: the checks take no
        // byte for it.
        return CheckAfterStep([](int) { return 1; });
    }

    // The pointer steps start from build mode idle or placing: what the
    // screen left open is put away as a suspension does, and a construction
    // tool, which rests open through a suspension, as the screen closes it
    // (the tablet's tool goes, the phone's back button climbs out of it).
    std::string ToPointerSteps()
    {
        const auto busy = [this] {
            return Mode()->GetStateCount() > 1 && !dynamic_cast<StatePlacement*>(Mode()->CurrentState());
        };
        if (busy()) {
            Mode()->OnAppSuspension();
            Settle();
        }
        if (busy() && dynamic_cast<StateConstructionBase*>(Mode()->CurrentState())) {
            if (m_Phone)
                static_cast<BuildModeLayerIPhone*>(m_Screen.get())->OnBackButton();
            else
                static_cast<BuildModeLayerIPad*>(m_Screen.get())->KillConstructionState();
            Settle();
        }
        if (busy())
            return std::string("a suspension left the tool ") + Mode()->CurrentState()->GetName() + " open";
        return CheckAfterStep([](int) { return 1; });
    }

    bool m_Phone = false;
    std::unique_ptr<MessageBoxTestApplication> m_App;
    std::shared_ptr<BuildModeLayer> m_Screen;
};

} // namespace
} // namespace qf::app::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The folders the fixture makes live below one folder of this process,
    // as the test main gives each test program one.
    static const zt::FuzzFolder folder("build-mode-input");
    static const bool rooted = [] {
        zt::SetTempRoot(folder.GetRoot());
        return true;
    }();
    (void)rooted;
    static const bool hasContent = std::filesystem::is_directory(ZT_PUBLISHED_CONTENT_DIR);
    if (!hasContent) {
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "build_mode_input: no published content in %s (build the plain tree first); "
                                 "nothing is run\n",
                         ZT_PUBLISHED_CONTENT_DIR);
        told = true;
        return 0;
    }
    qf::app::test::BuildModeInputRun run;
    run.Run(data, size);
    return 0;
}
