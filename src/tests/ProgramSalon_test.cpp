// The game booted in this process as the program boots it, headless over the
// published content with its own dev services: on the town map a tap on the
// salon opens its stage with the household to choose from, each Zeb with
// its portrait; the selection's accept button flies the camera to the shop,
// whose clips' triggers swap the menus; a style of the salon's own tried on shows in the subtotal; backing
// out asks and charges nothing, accepting asks, charges the style's price,
// raises the town value, and the way back to the town saves it. The taps on
// the salon and on the selection's accept button go through the host as a
// finger's; both menus are read back from the screenshots the host's
// scripted input takes once each stands.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "ProgramTownMapSite.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "app/SceneGame.h"
#include "maz/MAZDescription.h"
#include "maz/MAZEditor_New.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZSalonLayer.h"
#include "maz/ui/MAZWidgetSalon.h"
#include "maz/ui/MAZWidgetSelectZeb.h"
#include "notifications/ui/NotificationDirector.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/Node.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "store/ui/ZebSelectList.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "worldview/ui/Portrait.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Guards only, generous for a shared machine: the test waits for states.
constexpr std::chrono::seconds kSalonBootLimit {240};
constexpr std::chrono::seconds kSalonLimit {120};

constexpr const char* kSelectionLine = "MAZSalonLayer: the selection takes taps";
constexpr const char* kShopLine = "MAZSalonLayer: the shop takes taps";
constexpr const char* kSelectionShotLine = "ProgramSalon: the selection stands";
constexpr const char* kShopShotLine = "ProgramSalon: the shop stands";
constexpr const char* kDoneLine = "ProgramSalon: done";

using qf::app::MAZDescription;
using qf::app::MAZSalonLayer;
using qf::app::Symbol;

// The game thread's: a click on a button of a menu of the salon, as a tap
// on it delivers it; false without the button.
bool ClickButton(qf::app::LayoutWidget& widget, const char* name)
{
    const std::shared_ptr<qf::app::UIButton> button = widget.GetCastNodeNoCreate<qf::app::UIButton>(qf::CString(name));
    if (!button)
        return false;
    button->OnClick();
    return true;
}

// The game thread's: the message box on the screen when its title is
// `title`, else null.
std::shared_ptr<qf::app::MessageBoxDialog> ShownBox(const Symbol& title)
{
    qf::app::Application* application = qf::app::Application::Get();
    const auto& director = application ? application->GetNotificationDirector() : nullptr;
    if (!director)
        return nullptr;
    auto box = std::dynamic_pointer_cast<qf::app::MessageBoxDialog>(director->GetDisplayedNotification());
    if (!box)
        return nullptr;
    const auto text = box->GetCastNodeNoCreate<qf::scene2d_new::Text>(qf::CString("TITLE"));
    return text && Symbol(text->GetStringID()) == title ? box : nullptr;
}

// The game thread's: the first priced hairstyle the salon sells for the
// Zeb being restyled.
const qf::app::MAZItem* SalonHairstyle(MAZSalonLayer& salon)
{
    const vnstl::vector<qf::app::MAZItem>* items = salon.GetItemList(MAZDescription::HairType);
    if (!items)
        return nullptr;
    for (const qf::app::MAZItem& item : *items) {
        if (qf::app::IsFromShop(item, Symbol(qf::app::SHOP_SALON)) && item.m_ZebcoinPrice > 0)
            return &item;
    }
    return nullptr;
}

bool Near(uint32_t rgba, uint32_t other)
{
    for (int shift : {24, 16, 8}) {
        if (std::abs(int((rgba >> shift) & 0xFFu) - int((other >> shift) & 0xFFu)) >= 14)
            return false;
    }
    return true;
}

// The stage's pixels below the wall's middle that are none of the stage's
// own colours (the wall, the rug, the floor): the Zeb standing on it.
int ZebPixels(const qf::m3g::FramePixels& frame)
{
    const uint32_t stage[] = {frame.GetPixel(frame.m_Width / 2, frame.m_Height / 2),
                              frame.GetPixel(frame.m_Width / 2, frame.m_Height * 7 / 8),
                              frame.GetPixel(frame.m_Width / 2, frame.m_Height - 4)};
    int zeb = 0;
    for (int y = frame.m_Height / 2; y < frame.m_Height * 7 / 8; y += 2) {
        for (int x = frame.m_Width / 8; x < frame.m_Width * 3 / 4; x += 2) {
            const uint32_t pixel = frame.GetPixel(x, y);
            bool known = false;
            for (uint32_t colour : stage)
                known = known || Near(pixel, colour);
            zeb += known ? 0 : 1;
        }
    }
    return zeb;
}

// The face of the shop's panels ("maz_salon"'s panel layouts), opaque over
// the stage.
constexpr uint32_t kShopPanelFace = 0x262E4000u;

// The pixels of a column of the frame's lower half in the face of the shop's
// panels.
int PanelPixels(const qf::m3g::FramePixels& frame, int x)
{
    int panel = 0;
    for (int y = frame.m_Height / 2; y < frame.m_Height; y += 4)
        panel += Near(frame.GetPixel(x, y), kShopPanelFace) ? 1 : 0;
    return panel;
}

// A box on the screen as fractions of the screen's width and height.
struct ScreenBox {
    float m_Left = 0.0f;
    float m_Top = 0.0f;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
};

// The game thread's: a node's box on the screen (the layers' layout space is
// the screen's); an empty box without the node.
ScreenBox BoxOnScreen(const qf::scene2d_new::Node* node)
{
    qf::app::Application* application = qf::app::Application::Get();
    if (!node || !application || application->GetWidth() <= 0 || application->GetHeight() <= 0)
        return {};
    const qf::BaseRectangle<float> box = node->GetFloatBounds();
    const float width = float(application->GetWidth());
    const float height = float(application->GetHeight());
    return {box.x / width, box.y / height, box.width / width, box.height / height};
}

// The pixels of a portrait's picture box unlike the portrait's frame just
// outside it: the Zeb's picture. An empty picture shows the frame through.
int PortraitPixels(const qf::m3g::FramePixels& frame, const ScreenBox& box)
{
    const int left = int(box.m_Left * float(frame.m_Width));
    const int top = int(box.m_Top * float(frame.m_Height));
    const int right = std::min(frame.m_Width, int((box.m_Left + box.m_Width) * float(frame.m_Width)));
    const int bottom = std::min(frame.m_Height, int((box.m_Top + box.m_Height) * float(frame.m_Height)));
    if (left < 1 || top < 1 || right - left < 4 || bottom - top < 4)
        return 0;
    const uint32_t backdrop = frame.GetPixel(left - 1, top - 1);
    int picture = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            picture += Near(frame.GetPixel(x, y), backdrop) ? 0 : 1;
    }
    return picture;
}

// The game thread's: the portrait of each Zeb the salon's selection lists.
std::vector<std::shared_ptr<qf::app::Portrait>> ListedPortraits()
{
    std::vector<std::shared_ptr<qf::app::Portrait>> portraits;
    MAZSalonLayer* salon = MAZSalonLayer::GetInstance();
    const auto& select = salon ? salon->GetSelectWidget() : nullptr;
    const auto& zebs = select ? select->GetList() : nullptr;
    for (int i = 0; zebs && i < zebs->GetItemCount(); ++i) {
        // The list hands its items out read-only; the look-up by name
        // changes nothing.
        auto* item = const_cast<qf::app::ZebSelectItem*>(zebs->GetItem(i));
        portraits.push_back(item->GetCastNodeNoCreate<qf::app::Portrait>(qf::CString("BTN_PORTRAIT")));
    }
    return portraits;
}

// What the run saw, kept past the game thread's work.
struct SalonRun {
    size_t m_Household = 0;
    // The picture box of each listed Zeb's portrait.
    std::vector<ScreenBox> m_Listed;
    ScreenBox m_Accept;
    bool m_Accepted = false;
    Symbol m_Style;
    int m_StylePrice = 0;
    int m_SubtotalZebcoins = -1;
    int m_SubtotalAfterBack = -1;
    bool m_BackAsked = false;
    bool m_BuyAsked = false;
    int m_MoneyBefore = 0;
    int m_MoneyAfterBack = 0;
    int m_MoneyAfter = 0;
    int m_TownValueBefore = 0;
    int m_TownValueAfter = 0;
    Symbol m_HairAfter;
    uint64_t m_SavesBefore = 0;
    bool m_Saved = false;
};

// Pumps the host until the log holds `line` after `from`.
bool WaitLogged(SDLHost& host, const zt::ProgramLogCapture& log, const std::string& line, size_t from)
{
    return zt::RunHostUntil(host, kSalonLimit, [&log, &line, from] {
        std::fflush(stderr);
        return log.Read().find(line, from) != std::string::npos;
    });
}

// Runs `ask` on the game thread until it answers true.
bool WaitOnGameThread(SDLHost& host, const std::function<bool()>& ask)
{
    auto answered = std::make_shared<bool>(false);
    const auto end = zt::ProgramClock::now() + kSalonLimit;
    while (!*answered && zt::ProgramClock::now() < end) {
        zt::RunOnGameThread(host, kSalonLimit, [answered, ask] { *answered = ask(); });
        if (!*answered)
            host.RunOnce();
    }
    return *answered;
}

TEST(ProgramSalon, ATapOnTheSalonRestylesAZebBackingOutChargesNothingAndBuyingChargesAndSaves)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-salon");
        const std::string selectionShot = dir + "/selection.png";
        const std::string shopShot = dir + "/shop.png";
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        ASSERT_TRUE(zt::SeedQuietRunningGameWithSalon(ZT_CONTENT_DIR "/published", dir + "/root")) << "no game was written";
        std::ofstream(dir + "/script.txt") << "wait log " << kSelectionShotLine << "\n"
                                           << "screenshot " << selectionShot << "\n"
                                           << "wait log " << kShopShotLine << "\n"
                                           << "screenshot " << shopShot << "\n"
                                           << "wait log " << kDoneLine << "\n";
        HostOptions options;
        std::string failure;
        ASSERT_TRUE(zt::ProgramScriptedHostOptions(dir, dir + "/script.txt", services.GetBaseURL(), options, failure))
            << failure;
        zt::ProgramLogCapture log(dir + "/log.txt");
        qf::Platform::SetMainThread();
        SDLHost host(options);
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&qf::IApplication::GetApplication);
        host.Launch(delegate);
        if (!zt::RunHostUntil(host, kSalonBootLimit, [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); })) {
            log.Restore();
            FAIL() << "the scene never played on the lot\n" << log.Read();
        }

        // To the town map, then taps on the salon until its stage comes (a
        // box that came meanwhile takes a tap). The stage loads after the
        // tap's own handling: a salon already there means a tap opened it.
        auto site = std::make_shared<zt::TownMapSite>();
        bool onMap = false;
        bool tapped = false;
        int taps = 0;
        auto opened = std::make_shared<bool>(false);
        const auto end = zt::ProgramClock::now() + kSalonLimit * 3;
        while (taps < 5 && !tapped && zt::ProgramClock::now() < end) {
            if (taps > 0) {
                zt::RunOnGameThread(host, kSalonLimit, [opened] { *opened = MAZSalonLayer::GetInstance() != nullptr; });
                if (*opened) {
                    tapped = true;
                    break;
                }
            }
            const bool asked = zt::RunOnGameThread(
                host, kSalonLimit, [site] { zt::FindTownMapSite("OBJECT_MM_SALON", *site); });
            onMap = onMap || site->m_OnMap;
            if (!asked || !site->m_Found) {
                host.RunOnce();
                continue;
            }
            ++taps;
            tapped = zt::ProgramTapUntilLogged(host, log, site->m_X, site->m_Y, kSelectionLine);
        }

        // The selection stands: the household listed, then its screenshot.
        auto run = std::make_shared<SalonRun>();
        const bool selecting = tapped && WaitLogged(host, log, kSelectionLine, 0);
        bool selectionWritten = false;
        if (selecting) {
            // Portraits not rendered yet fill in at the menu's next refresh.
            WaitOnGameThread(host, [] {
                const auto portraits = ListedPortraits();
                return !portraits.empty() && std::all_of(portraits.begin(), portraits.end(), [](const auto& portrait) {
                    return portrait && portrait->GetImageNode() && portrait->GetImageNode()->GetImage();
                });
            });
            zt::RunOnGameThread(host, kSalonLimit, [run] {
                MAZSalonLayer* salon = MAZSalonLayer::GetInstance();
                const auto& select = salon ? salon->GetSelectWidget() : nullptr;
                const auto& zebs = select ? select->GetList() : nullptr;
                auto* list = zebs ? dynamic_cast<qf::app::UIList*>(zebs->GetList()) : nullptr;
                run->m_Household = list ? list->GetItemCount() : 0;
                for (const auto& portrait : ListedPortraits())
                    run->m_Listed.push_back(BoxOnScreen(portrait ? portrait->GetImageNode().get() : nullptr));
                if (select) {
                    const auto accept = select->GetCastNodeNoCreate<qf::app::UIButton>(qf::CString("BTN_ACCEPT"));
                    run->m_Accept = BoxOnScreen(accept.get());
                }
                qf::log::info.GetStream() << kSelectionShotLine << "\n";
            });
            selectionWritten =
                zt::RunHostUntil(host, kSalonLimit, [&selectionShot] { return std::ifstream(selectionShot).good(); });
        }

        // A finger's tap on the selection's accept: the camera's clip hides
        // the selection and shows the shop through its triggers.
        std::fflush(stderr);
        size_t from = log.Read().size();
        if (selectionWritten && run->m_Accept.m_Width > 0.0f) {
            run->m_Accepted = true;
            zt::ProgramTapUntilLogged(host, log, run->m_Accept.m_Left + run->m_Accept.m_Width / 2.0f,
                                      run->m_Accept.m_Top + run->m_Accept.m_Height / 2.0f, kShopLine);
        }
        const bool shopping = run->m_Accepted && WaitLogged(host, log, kShopLine, from);
        bool shopWritten = false;
        if (shopping) {
            zt::RunOnGameThread(host, kSalonLimit, [run] {
                MAZSalonLayer* salon = MAZSalonLayer::GetInstance();
                const auto save = qf::app::SaveGame::GetCurrent();
                const auto& shop = salon ? salon->GetShopWidget() : nullptr;
                const qf::app::MAZItem* style = salon ? SalonHairstyle(*salon) : nullptr;
                if (!shop || !save || !style)
                    return;
                // Enough for any style; the price is what must go.
                save->GetProgress().SetMoney(100000);
                run->m_MoneyBefore = save->GetMoney();
                run->m_TownValueBefore = save->GetTownmapValue();
                run->m_SavesBefore = qf::RunStates::GetCount(qf::RunStates::kSaveWritten);
                run->m_Style = style->m_Name;
                run->m_StylePrice = style->m_ZebcoinPrice;
                salon->SetPart(MAZDescription::HairType, *style);
                shop->UpdateSubtotal();
                int points = 0;
                shop->GetAndAdjustTotalItemCosts(points, run->m_SubtotalZebcoins, qf::app::MAZWidgetSalon::kSavedFundsAddUp);
                qf::log::info.GetStream() << kShopShotLine << "\n";
            });
            shopWritten = zt::RunHostUntil(host, kSalonLimit, [&shopShot] { return std::ifstream(shopShot).good(); });
        }

        // Back asks first; its "no" keeps the shop and charges nothing.
        if (shopWritten) {
            zt::RunOnGameThread(host, kSalonLimit, [] {
                if (MAZSalonLayer* salon = MAZSalonLayer::GetInstance(); salon && salon->GetShopWidget())
                    ClickButton(*salon->GetShopWidget(), "BTN_BACK");
            });
            run->m_BackAsked = WaitOnGameThread(host, [] {
                const auto box = ShownBox(Symbol(qf::app::STRING_SALON_CHANGES_CANCEL_TITLE));
                return box && ClickButton(*box, "BTN_NO");
            });
            zt::RunOnGameThread(host, kSalonLimit, [run] {
                MAZSalonLayer* salon = MAZSalonLayer::GetInstance();
                const auto save = qf::app::SaveGame::GetCurrent();
                if (!salon || !salon->GetShopWidget() || !save)
                    return;
                run->m_MoneyAfterBack = save->GetMoney();
                int points = 0;
                salon->GetShopWidget()->GetAndAdjustTotalItemCosts(points, run->m_SubtotalAfterBack,
                                                                  qf::app::MAZWidgetSalon::kSavedFundsAddUp);
                ClickButton(*salon->GetShopWidget(), "BTN_ACCEPT");
            });
            // Accept asks too; its "yes" buys, and the camera flies back to
            // the selection.
            std::fflush(stderr);
            from = log.Read().size();
            run->m_BuyAsked = WaitOnGameThread(host, [] {
                const auto box = ShownBox(Symbol(qf::app::STRING_SALON_CHANGES_ACCEPT_TITLE));
                return box && ClickButton(*box, "BTN_YES");
            });
        }
        const bool backAtSelection = run->m_BuyAsked && WaitLogged(host, log, kSelectionLine, from);
        // The purchase is saved once the stage is left (the game saves
        // nothing while it shows): the selection's way to the town, then the
        // game's reload, holds the new style and the funds charged.
        auto zeb = std::make_shared<Symbol>();
        if (backAtSelection) {
            zt::RunOnGameThread(host, kSalonLimit, [zeb] {
                MAZSalonLayer* salon = MAZSalonLayer::GetInstance();
                if (!salon || !salon->GetSelectWidget() || !salon->GetZebRecord())
                    return;
                *zeb = salon->GetZebRecord()->GetID();
                ClickButton(*salon->GetSelectWidget(), "GO_TOWN");
            });
            run->m_Saved = WaitOnGameThread(host, [run] {
                const qf::app::SceneGame* scene = zt::ProgramScene();
                return scene && scene->IsInMainGame() &&
                       qf::RunStates::GetCount(qf::RunStates::kSaveWritten) > run->m_SavesBefore;
            });
            zt::RunOnGameThread(host, kSalonLimit, [run, zeb] {
                const auto save = qf::app::SaveGame::GetCurrent();
                const auto record = save ? save->GetZebRecord(*zeb) : nullptr;
                if (!record)
                    return;
                run->m_MoneyAfter = save->GetMoney();
                run->m_TownValueAfter = save->GetTownmapValue();
                run->m_HairAfter = record->GetMAZDescription(MAZDescription::Default).GetPart(MAZDescription::HairType);
            });
        }
        // The lines the script waits for that the run never reached, so that
        // it ends at once.
        zt::RunOnGameThread(host, kSalonLimit, [selectionWritten, shopWritten] {
            if (!selectionWritten)
                qf::log::info.GetStream() << kSelectionShotLine << "\n";
            if (!shopWritten)
                qf::log::info.GetStream() << kShopShotLine << "\n";
            qf::log::info.GetStream() << kDoneLine << "\n";
        });
        // The script ends the run once it has seen the last line.
        zt::RunHostUntil(host, kSalonLimit, [] { return false; });
        log.Restore();
        const std::string text = log.Read();

        ASSERT_TRUE(onMap) << "the town map never played\n" << text;
        ASSERT_TRUE(tapped) << "no tap on the salon opened it\n" << text;
        ASSERT_TRUE(selecting) << "the selection never took taps\n" << text;
        EXPECT_GE(run->m_Household, 2u) << "the selection does not list the household";
        ASSERT_TRUE(selectionWritten) << text;
        ASSERT_TRUE(run->m_Accepted) << "the selection has no accept button on the screen\n" << text;
        ASSERT_TRUE(shopping) << "the tap on accept never brought the shop\n" << text;
        ASSERT_TRUE(shopWritten) << "no salon style to try, or no screenshot\n" << text;
        EXPECT_EQ(run->m_SubtotalZebcoins, run->m_StylePrice) << run->m_Style.c_str();
        EXPECT_TRUE(run->m_BackAsked) << "back with a change tried on did not ask\n" << text;
        EXPECT_EQ(run->m_MoneyAfterBack, run->m_MoneyBefore) << "backing out charged";
        EXPECT_EQ(run->m_SubtotalAfterBack, run->m_StylePrice) << "backing out's no dropped the style";
        ASSERT_TRUE(run->m_BuyAsked) << "accept did not ask\n" << text;
        ASSERT_TRUE(backAtSelection) << "the camera never came back to the selection\n" << text;
        EXPECT_EQ(run->m_MoneyAfter, run->m_MoneyBefore - run->m_StylePrice);
        EXPECT_EQ(run->m_TownValueAfter, run->m_TownValueBefore + run->m_StylePrice);
        EXPECT_EQ(run->m_HairAfter, run->m_Style) << "the Zeb does not wear the style bought";
        EXPECT_TRUE(run->m_Saved) << "the game was not back on the lot and saved after the purchase\n" << text;

        // The selection shows the Zeb on the stage beside the household's
        // list, each listed Zeb's portrait with its picture; the shop its
        // panel along the left, the stage beside it.
        qf::m3g::FramePixels selection;
        ASSERT_TRUE(qf::ReadFramePNG(selectionShot.c_str(), selection));
        EXPECT_GT(ZebPixels(selection), 100) << "no Zeb on the selection's stage";
        EXPECT_LT(PanelPixels(selection, selection.m_Width / 20), 10) << "the shop's panel over the selection";
        ASSERT_GE(run->m_Listed.size(), 2u);
        for (const ScreenBox& listed : run->m_Listed) {
            const float area = listed.m_Width * listed.m_Height * float(selection.m_Width * selection.m_Height);
            EXPECT_GT(PortraitPixels(selection, listed), int(area) / 10)
                << "a listed Zeb's portrait shows no picture at " << listed.m_Left << ", " << listed.m_Top;
        }
        qf::m3g::FramePixels shop;
        ASSERT_TRUE(qf::ReadFramePNG(shopShot.c_str(), shop));
        EXPECT_GT(PanelPixels(shop, shop.m_Width / 20), 40) << "no shop panel: " << std::hex
                                                            << shop.GetPixel(shop.m_Width / 20, shop.m_Height * 3 / 4);
        EXPECT_LT(PanelPixels(shop, shop.m_Width / 2), 10) << "the shop's panel over the stage";
    });
}

} // namespace
