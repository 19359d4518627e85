// The world-space icons by themselves: floating values' text, sounds and
// freezing; the construction icon's states and timer fraction; the busy bar's
// fill and when it shows (a bar behind a wall stays hidden); the
// quick-complete effect's own death; the mailbox portrait's fades; and the
// portrait button's tap.
#include "worldview/ui/BusyZebProgressWidget.h"
#include "worldview/ui/ConstructionProgressIcon.h"
#include "worldview/ui/FloatyValueWidget.h"
#include "worldview/ui/IPortraitSource.h"
#include "worldview/ui/Portrait.h"
#include "worldview/ui/PortraitMotivePanel.h"
#include "worldview/ui/QuickCompleteWidget.h"
#include "worldview/ui/WorldspaceEvents.h"
#include "worldview/ui/WorldspacePortraitIcon.h"

#include "RecordingSoundManager.h"
#include "WorldspaceTestScene.h"

#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextureImage.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/ProgressBar.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;
using Vectormath::Aos::Point3;

// The name is set before the node is handed to any parent, because the widgets under test find
// their parts by identifier.
template <class T>
std::shared_ptr<T> Child(const char* name, std::shared_ptr<LayoutEntity> entity = nullptr)
{
    auto node = std::make_shared<T>(entity);
    node->SetIdentifier(qf::Symbol(name));
    return node;
}

TEST(FloatyValueWidget, TextAndEarnedSoundByTypeAndAmount)
{
    struct Case {
        int32_t m_Type;
        int32_t m_Amount;
        const wchar_t* m_Text;
        const char* m_Sound; // empty: none
    };
    // Only positive amounts of money, experience, lifestyle points and construction coins expect a
    // sound, and the last two share one. Zero and negative money stay silent, as do hobby skill
    // and the plain type even at 25.
    const Case cases[] = {
        {FloatyValueWidget::TYPE_MONEY, 150, L"150", "sound/ui/misc/earnedmoney"},
        {FloatyValueWidget::TYPE_MONEY, -100, L"-100", ""},
        {FloatyValueWidget::TYPE_MONEY, 0, L"0", ""},
        {FloatyValueWidget::TYPE_XP, 1, L"1", "sound/ui/misc/earnedxp"},
        {FloatyValueWidget::TYPE_LIFESTYLE_POINTS, 3, L"3", "sound/ui/misc/earnedlp"},
        {FloatyValueWidget::TYPE_CONSTRUCTION_COINS, 3, L"3", "sound/ui/misc/earnedlp"},
        {FloatyValueWidget::TYPE_HOBBY_SKILL, 25, L"25", ""},
        {FloatyValueWidget::TYPE_NONE, 25, L"25", ""},
    };
    WorldspaceTestScene scene;
    for (const Case& c : cases) {
        // A new recorder for each row, so the count of one below cannot include a sound from an
        // earlier row. It is created before the widget so that it is listening from the start.
        sound::RecordingSoundManager sounds;
        auto value = std::make_shared<FloatyValueWidget>(std::shared_ptr<LayoutEntity>());
        value->SetValue(c.m_Type, c.m_Amount);
        EXPECT_EQ(std::wstring(value->GetText().c_str()), std::wstring(c.m_Text));
        EXPECT_TRUE(sounds.m_Played.empty()) << "no sound before it is shown";
        value->OnEvent(PlayUISoundEvent());
        if (*c.m_Sound == '\0') {
            EXPECT_TRUE(sounds.m_Played.empty()) << c.m_Type << " " << c.m_Amount;
        } else {
            // An assert, not an expect: the next line reads element 0, which must not happen on an
            // empty list.
            ASSERT_EQ(sounds.m_Played.size(), 1u) << c.m_Type << " " << c.m_Amount;
            EXPECT_EQ(std::string(sounds.m_Played[0].m_Event.c_str()), c.m_Sound);
        }
    }
}

TEST(FloatyValueWidget, AFormatKeepsTheAmountAndTheObjectNamesTheNode)
{
    WorldspaceTestScene scene;
    WorldspaceTestObject zeb;
    zeb.m_ID = Symbol("ZEB_A");
    auto value = std::make_shared<FloatyValueWidget>(std::shared_ptr<LayoutEntity>());
    value->SetValue(FloatyValueWidget::TYPE_XP, 7);
    // The format arrives after the amount, so the text has to be rebuilt from the stored 7: {0} is
    // replaced and "+{0} XP" reads "+7 XP".
    value->SetFormatText(String(L"+{0} XP"));
    EXPECT_EQ(std::wstring(value->GetText().c_str()), L"+7 XP");
    value->SetMapObject(zeb.AsMapObject());
    EXPECT_TRUE(value->GetIdentifier() == Symbol("ZEB_A").GetSymbol());
}

TEST(FloatyValueWidget, AFreezingNotificationHoldsItBackAndStopsItsLifetime)
{
    WorldspaceTestScene scene;
    // The one-second clip gives the lifetime the checks below count from: 1000 ms.
    auto value = std::make_shared<FloatyValueWidget>(WorldspaceTestEntity({{"FLOAT", 1.0f}}));
    ASSERT_TRUE(value->SetAnimationCalculateLifetime(Symbol("FLOAT")));
    value->SetPosition(Point3(10, 0, 10));
    EXPECT_TRUE(value->ReadyToSpawn());
    scene.m_NotificationFlags = 0x100;
    EXPECT_FALSE(value->ReadyToSpawn());
    // The same 500 ms step runs twice. Frozen, it leaves the lifetime at 1000; after the flags
    // change it takes it down to 500.
    value->OnUpdate(Timestep(500));
    EXPECT_EQ(value->GetLifetime(), 1000);
    EXPECT_FLOAT_EQ(value->GetLeft(), 0) << "not placed while frozen";
    scene.m_NotificationFlags = 0x1;
    EXPECT_TRUE(value->ReadyToSpawn()) << "other flags do not freeze";
    value->OnUpdate(Timestep(500));
    EXPECT_EQ(value->GetLifetime(), 500);
}

// A scene whose owner's timer and complete flag the test sets.
class ConstructionScene : public WorldspaceTestScene {
public:
    // Answers with the same timer for whatever object and symbol are asked about, so a test steers
    // the icon through m_Timer and m_Now alone.
    ObjectTimer GetPersistentTimer(const MapObject*, const Symbol&) const override { return m_Timer; }
    bool ReadStateFlag(const MapObject*, const char* field) const override
    {
        // Compares the text, not the pointer, and only for the field name given to Setup; a query
        // for another field reads false even when m_Complete is set.
        return m_Complete && std::string(field) == "m_Built";
    }
    int64_t NowUTC() const override { return m_Now; }

    ObjectTimer m_Timer;
    bool m_Complete = false;
    int64_t m_Now = 0;
};

// An icon with all its named parts, images and owner, ready to update. Create it after the scene:
// the constructor already runs Setup, and reverse destruction then lets the scene outlive the
// icon.
struct ConstructionIcon {
    ConstructionIcon()
    {
        icon = std::make_shared<ConstructionProgressIcon>(Symbol("ICON"),
                                                          WorldspaceTestEntity({{"COMPLETED", 1.0f}, {"IDLE", 1.0f}}));
        bar = Child<ProgressBar>("BUILD_PROGRESS");
        constructing = Child<LayoutWidget>("CONSTRUCTING", WorldspaceTestEntity({{"IDLE_LOOP", 1.0f}}));
        complete = Child<LayoutWidget>("COMPLETE");
        base = Child<scene2d_new::Sprite>("BASE_IMAGE");
        icon->AppendChild(complete);
        icon->AppendChild(bar);
        icon->AppendChild(constructing);
        icon->AppendChild(base);
        icon->SetImage(ConstructionProgressIcon::IMAGE_DISABLED, CString("off.png"));
        icon->SetImage(ConstructionProgressIcon::IMAGE_COMPLETE, CString("done.png"));
        icon->SetImage(ConstructionProgressIcon::IMAGE_ENABLED, CString("on.png"));
        // Index 7 is none of the three images set above. It must be dropped without disturbing
        // them, which the later checks of the shown image confirm.
        icon->SetImage(7, CString("ignored.png"));
        // Comes last, when parts and images are in place: the first test expects the ready state
        // and "on.png" straight after construction, before any update.
        icon->Setup(owner.AsMapObject(), Symbol("EVENT_BUILD"), "m_Built");
    }
    void Update() { icon->OnUpdate(Timestep(16)); }

    WorldspaceTestObject owner;
    std::shared_ptr<ConstructionProgressIcon> icon;
    std::shared_ptr<ProgressBar> bar;
    std::shared_ptr<LayoutWidget> constructing, complete;
    std::shared_ptr<scene2d_new::Sprite> base;
};

TEST(ConstructionProgressIcon, StatesFollowTheTimerAndTheCompleteFlag)
{
    ConstructionScene scene;
    ConstructionIcon c;
    EXPECT_EQ(c.icon->GetState(), ConstructionProgressIcon::kStateReady);
    EXPECT_EQ(std::string(c.icon->GetShownImage().c_str()), "on.png");

    // Running: the fraction of the length.
    scene.m_Timer = {true, 1000, 100};
    // The timer started at 1000 and lasts 100, so at 1025 the bar stands at (1025 - 1000) / 100 =
    // 0.25.
    scene.m_Now = 1025;
    c.Update();
    EXPECT_EQ(c.icon->GetState(), ConstructionProgressIcon::kStateBuilding);
    EXPECT_FLOAT_EQ(c.bar->GetProgress(), 0.25f);
    EXPECT_TRUE(c.constructing->GetVisible());
    EXPECT_TRUE(c.bar->GetVisible());
    EXPECT_FALSE(c.complete->GetVisible());

    // Over, flag not set: ready with the enabled image.
    scene.m_Timer = {};
    c.Update();
    EXPECT_EQ(c.icon->GetState(), ConstructionProgressIcon::kStateReady);
    EXPECT_EQ(std::string(c.icon->GetShownImage().c_str()), "on.png");
    // The COMPLETE part shows in the ready state too, not just once the flag is set; the image is
    // what tells the two states apart.
    EXPECT_TRUE(c.complete->GetVisible());
    EXPECT_FALSE(c.bar->GetVisible());
    EXPECT_FALSE(c.constructing->GetVisible());

    // The flag turns true: complete once, the bar full.
    scene.m_Complete = true;
    c.Update();
    EXPECT_EQ(c.icon->GetState(), ConstructionProgressIcon::kStateComplete);
    EXPECT_FLOAT_EQ(c.bar->GetProgress(), 1.0f);
    EXPECT_EQ(std::string(c.icon->GetShownImage().c_str()), "done.png");
    // A marker value the icon would not set itself here. If the complete state were entered again
    // on the next update, the bar would jump back to 1.0.
    c.bar->SetProgress(0.5f);
    c.Update();
    EXPECT_FLOAT_EQ(c.bar->GetProgress(), 0.5f) << "complete is entered once";

    // Disabled: no progress checks until enabled again.
    c.icon->SetDisabled(true);
    // A running timer is put in while the icon is disabled, so a progress check would move it to
    // building; it has to stay disabled.
    scene.m_Timer = {true, 1000, 100};
    c.Update();
    EXPECT_EQ(c.icon->GetState(), ConstructionProgressIcon::kStateDisabled);
    EXPECT_EQ(std::string(c.icon->GetShownImage().c_str()), "off.png");
    EXPECT_TRUE(c.complete->GetVisible());
    c.icon->SetDisabled(false);
    // m_Complete is still true at this point, so reaching the building state also shows that a
    // running timer wins over the complete flag.
    c.Update();
    EXPECT_EQ(c.icon->GetState(), ConstructionProgressIcon::kStateBuilding);
}

TEST(ConstructionProgressIcon, ATimerShorterThanASecondShowsNoProgress)
{
    ConstructionScene scene;
    ConstructionIcon c;
    // A length of 0 with 500 already elapsed: dividing by it would give no usable fraction, so the
    // bar is expected at 0 while the state still counts as building.
    scene.m_Timer = {true, 1000, 0};
    scene.m_Now = 1500;
    c.Update();
    EXPECT_EQ(c.icon->GetState(), ConstructionProgressIcon::kStateBuilding);
    EXPECT_FLOAT_EQ(c.bar->GetProgress(), 0.0f);
}

// A scene whose walls, roof and completion the busy-bar test sets.
class BusyScene : public WorldspaceTestScene {
public:
    // A negative completion means the person has no action, which the last row of the table uses.
    float GetActionCompletion(const ZebObject*) const override { return m_Completion; }
    bool IsRoofVisible() const override { return m_Roof; }
    // Ignores the ray it is given; the test decides whether a wall is in the way.
    bool FindWall(const Point3&, const Vectormath::Aos::Vector3&, float) const override { return m_Wall; }

    float m_Completion = 0.5f;
    bool m_Roof = false;
    bool m_Wall = false;
};

TEST(BusyZebProgressWidget, FillsWithTheActionAndHidesBehindWallsRoofsAndOtherStoreys)
{
    struct Case {
        const char* m_What;
        float m_Completion;
        bool m_Wall, m_Roof;
        int32_t m_Floor;
        bool m_Visible;
    };
    // Each row after the first changes one condition of the visible case, so a failing row points
    // to a single cause.
    const Case cases[] = {
        {"in the open", 0.5f, false, false, 0, true},
        {"behind a wall", 0.5f, true, false, 0, false},
        {"under the roof", 0.5f, false, true, 0, false},
        {"on another storey", 0.5f, false, false, 1, false},
        {"no action", -1.0f, false, false, 0, false},
    };
    for (const Case& c : cases) {
        BusyScene scene;
        scene.m_Completion = c.m_Completion;
        scene.m_Wall = c.m_Wall;
        scene.m_Roof = c.m_Roof;
        scene.m_Floor = c.m_Floor;
        WorldspaceTestObject zeb(Point3(0, 0, 10));
        auto busy = std::make_shared<BusyZebProgressWidget>(std::shared_ptr<LayoutEntity>());
        busy->SetBox(0, 0, 40, 10, false);
        auto bar = Child<ProgressBar>("PROGRESS");
        busy->AppendChild(bar);
        ASSERT_EQ(busy->GetProgressBar(), bar);
        busy->SetZeb(zeb.AsZebObject());
        busy->SetPosition(zeb.m_Position);
        busy->OnUpdate(Timestep(16));
        EXPECT_EQ(busy->GetVisible(), c.m_Visible) << c.m_What;
        // Hidden rows are checked as well: behind a wall, under the roof or on another storey the
        // bar must still be filled to 0.5. Only the row without an action has no fraction to
        // compare.
        if (c.m_Completion >= 0) {
            EXPECT_FLOAT_EQ(bar->GetProgress(), c.m_Completion) << c.m_What;
        }
    }
}

TEST(QuickCompleteWidget, DiesWhenItsClipEnds)
{
    auto effect = std::make_shared<QuickCompleteWidget>(WorldspaceTestEntity({{"TRANSITION_IN", 0.5f}}));
    // The clip runs on the effect's children, which signal its end.
    auto part = std::make_shared<LayoutWidget>();
    effect->AppendChild(part);
    effect->Init();
    EXPECT_FALSE(effect->IsDead());
    // Twice the length of the half-second clip passes, yet the effect lives on: elapsed time alone
    // must not end it.
    effect->OnUpdate(Timestep(1000));
    EXPECT_FALSE(effect->IsDead()) << "no lifetime of its own";
    // The end signal is delivered by hand. It carries the child as a raw pointer, so part has to
    // stay alive through the call.
    effect->OnAnimationEndEvent(
        scene2d_new::layouts::ClipSignalLayoutEvent(Symbol(TRANSITION_IN).GetSymbol(), part.get(), 1));
    EXPECT_TRUE(effect->IsDead());
}

TEST(WorldspacePortraitIcon, FadesTakeASecondAndShowingTwiceKeepsTheFade)
{
    WorldspaceTestScene scene;
    WorldspaceTestObject mailbox(Point3(40, 0, 10));
    auto icon = std::make_shared<WorldspacePortraitIcon>(WorldspaceTestEntity({{"IDLE", 1}, {"ATTENTION", 1}}));
    icon->SetBox(0, 0, 40, 40, false);
    // Setup alone chooses the portrait, starts the fade from alpha 0 and places the icon at the
    // mailbox (x = 40). It does not enable the icon; that waits for ShowDailyMail.
    icon->SetupFromMailbox(mailbox.AsMapObject());
    EXPECT_EQ(icon->GetSetupState(), WorldspacePortraitIcon::kSetupPortraitSet);
    EXPECT_EQ(icon->GetFadeState(), WorldspacePortraitIcon::kFadingIn);
    EXPECT_EQ(icon->GetColor().m_A, 0);
    EXPECT_FALSE(icon->IsEnabled());
    EXPECT_FLOAT_EQ(icon->GetPosition().getX(), 40);

    icon->OnUpdate(Timestep(500));
    // Half of the one-second fade: 255 * 0.5 = 127.5, cut down to 127.
    EXPECT_EQ(icon->GetColor().m_A, 127);
    icon->ShowDailyMail(true);
    // The repeated call must not restart the fade. From zero, the 600 ms below would reach only
    // alpha 153 instead of finishing.
    icon->ShowDailyMail(true);
    EXPECT_EQ(icon->GetFadeState(), WorldspacePortraitIcon::kFadingIn);
    EXPECT_TRUE(icon->IsEnabled());
    // 500 + 600 ms runs past the full second, so the alpha has to stop at 255 rather than
    // overshoot.
    icon->OnUpdate(Timestep(600));
    EXPECT_EQ(icon->GetFadeState(), WorldspacePortraitIcon::kFadeOpaque);
    EXPECT_EQ(icon->GetColor().m_A, 255);

    icon->ShowDailyMail(false);
    // Disabled at once, while the icon is still visible and has its whole fade-out ahead of it.
    EXPECT_FALSE(icon->IsEnabled());
    icon->OnUpdate(Timestep(1000));
    EXPECT_EQ(icon->GetFadeState(), WorldspacePortraitIcon::kFadeOut);
    EXPECT_EQ(icon->GetColor().m_A, 0);
}

// A portrait source whose pictures the test makes available.
class TestPortraits : public IPortraitSource {
public:
    // Installs itself as the source portraits ask, so create it before any portrait that should
    // see it.
    TestPortraits() { Install(this); }
    std::shared_ptr<TextureImage> GetPortrait(const Symbol& zebId, const Symbol&) override
    {
        // Counts every request, including those that find nothing, so a test can tell whether a
        // refresh asked at all.
        ++m_Asked;
        auto found = m_Ready.find(zebId.GetSymbol().c_str());
        // Null stands for a picture that is not ready yet.
        return found == m_Ready.end() ? nullptr : found->second;
    }
    std::map<std::string, std::shared_ptr<TextureImage>> m_Ready;
    int m_Asked = 0;
};

// An image with no texture behind it. Each call makes a separate object, which is enough because
// the test compares pointers and draws nothing.
std::shared_ptr<TextureImage> MakeImage()
{
    return std::make_shared<TextureImage>(midp::ReferenceCountedPointer<::m3g::Texture2D>(), 4, 4,
                                          BaseRectangle<int>{0, 0, 4, 4}, BaseRectangle<int>{0, 0, 4, 4}, false, 1);
}

TEST(Portrait, APictureStillRenderingFillsInOnTheNextRefresh)
{
    TestPortraits portraits;
    auto portrait = std::make_shared<Portrait>(std::shared_ptr<LayoutEntity>());
    portrait->Init();
    portrait->SetZeb(Symbol("ZEB_A"), Symbol(PORTRAIT_NORMAL));
    ASSERT_TRUE(portrait->GetImageNode());
    EXPECT_FALSE(portrait->GetImageNode()->GetImage());
    auto picture = MakeImage();
    portraits.m_Ready["ZEB_A"] = picture;
    portrait->Refresh();
    EXPECT_EQ(portrait->GetImageNode()->GetImage(), picture);
    // Taken after the picture is shown, so the next Refresh has to leave the count exactly as it
    // is.
    const int asked = portraits.m_Asked;
    portrait->Refresh();
    EXPECT_EQ(portraits.m_Asked, asked) << "a shown picture is not asked again";
    auto rerendered = MakeImage();
    portraits.m_Ready["ZEB_A"] = rerendered;
    // Unlike Refresh, this asks again even though a picture is already shown, and so picks up the
    // rerendered one.
    portrait->RefreshPortrait();
    EXPECT_EQ(portrait->GetImageNode()->GetImage(), rerendered);
}

// A scene whose person's needs the test sets.
class MotiveScene : public WorldspaceTestScene {
public:
    float GetMotiveLevel(const ZebObject*, const Symbol& motive) const override
    {
        // Fun differs from the other needs and from the 0.6 average, so a bar fed from the wrong
        // source would not read 0.2.
        return motive == Symbol(MOTIVE_FUN) ? 0.2f : 0.5f;
    }
    float GetMotiveAverage(const ZebObject*) const override { return 0.6f; }
};

TEST(PortraitMotivePanel, BarsFollowTheNeedsOfTheZebAndMissingPartsAreSkipped)
{
    MotiveScene scene;
    TestPortraits portraits;
    WorldspaceTestObject zeb;
    zeb.m_ID = Symbol("ZEB_A");
    auto panel = std::make_shared<PortraitMotivePanel>(nullptr);
    // Only the fun need has a bar; no mood bar, no cupcake button.
    auto fun = Child<LayoutWidget>("MOTIVE_FUN");
    auto bar = Child<ProgressBar>("PROGRESS_BAR");
    // The bar sits inside the node named after its need; GetMotiveBar is asked for the need and
    // must return this inner bar.
    fun->AppendChild(bar);
    panel->AppendChild(fun);
    auto portrait = std::make_shared<Portrait>(nullptr);
    panel->AppendChild(portrait);
    // Runs once all the children are attached, so the panel can find them. Needs without a node
    // simply have no bar, as the null for the social need shows.
    panel->Init();
    EXPECT_EQ(panel->GetPortrait(), portrait);
    EXPECT_EQ(panel->GetMotiveBar(Symbol(MOTIVE_FUN)), bar);
    EXPECT_FALSE(panel->GetMotiveBar(Symbol(MOTIVE_SOCIAL)));

    panel->Refresh(); // no Zeb yet: nothing
    // The value of a bar nobody has set, so the refresh without a person must not have written to
    // it.
    EXPECT_EQ(bar->GetProgress(), -1.0f);
    panel->SetZeb(zeb.AsZebObject());
    EXPECT_TRUE(portrait->GetZebID() == Symbol("ZEB_A"));
    // The refresh comes in as an event this time and has to reach the bars just as a direct call
    // would.
    panel->OnEvent(RefreshEvent(0));
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.2f);
}

} // namespace
} // namespace qf::app
