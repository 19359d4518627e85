// Dialogs a player meets while playing, as the player sees them: each
// published layout with the two-locale fixture's fonts, drawn on Mesa once
// its opening clip has played, probed and matched with its reference
// picture. A started goal's notice, the town value reward, the Zeb count, the
// offer to complete a goal at once, the meal pick list and the job offers.
#include "contextmenus/ui/AutocompleteDialog.h"
#include "contextmenus/ui/CareerDialog.h"
#include "contextmenus/ui/CareerItem.h"
#include "contextmenus/ui/ContextMenuListItem.h"
#include "contextmenus/ui/PlantSeedContextMenu.h"
#include "data/MealFactory.h"
#include "definitions/ZebObjectTestSupport.h"
#include "notifications/ui/CareerPromotionDialog.h"
#include "notifications/ui/GoalNotification.h"
#include "notifications/ui/TownValueRewardDialog.h"
#include "notifications/ui/ZebCountDialog.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "game/TownValueReward.h"
#include "TestSupport.h"
#include "goals/Goal.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/renderer/FramePixels.h"
#include "savegame/ObjectFactory.h"
#include "savegame/CareerFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ZebRecord.h"
#include "qf/serialization/Database.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The shipped day table's flags and full names (data "days").
Symbol ShippedDaySymbol(const char* key, int dayFlags)
{
    (void)key;
    switch (dayFlags) {
    case 1: return Symbol("STR_DAY_THURSDAY");
    case 2: return Symbol("STR_DAY_SUNDAY");
    case 4: return Symbol("STR_DAY_MONDAY");
    case 8: return Symbol("STR_DAY_SATURDAY");
    case 16: return Symbol("STR_DAY_WEDNESDAY");
    case 32: return Symbol("STR_DAY_FRIDAY");
    case 64: return Symbol("STR_DAY_TUESDAY");
    default: return Symbol();
    }
}

// Writes and loads the job offers' fixture: an adult type, the career
// CAREER_TEST_RENDER of three shifts (its first level named "Kitchen hand") and
// the hobby HOBBY_TEST_RENDER, each of two levels, for `objects` and `careers`.
void LoadCareerFixture(ObjectFactory& objects, CareerFactory& careers)
{
    const std::string folder = zt::MakeTempDir("play-dialogs-careers");
    test::DefinitionsDatabaseBuilder types;
    types.DeclareEnum("ObjectFlags", { "Object" });
    types.Add().Set("typeid", Symbol("OBJECT_TEST_RENDER_ADULT"));
    std::ofstream(folder + "/career_types.sb", std::ios::binary) << types.Image("object_types", 1);
    test::DefinitionsDatabaseBuilder data;
    serialization::Object shifts = data.Add();
    shifts.Set("careerid", Symbol("CAREER_TEST_RENDER"));
    shifts.Set("type", Symbol("CAREER"));
    shifts.Set("target_age", Symbol("OBJECT_TEST_RENDER_ADULT"));
    shifts.Set("icon", CString("careers/chef.tif"));
    shifts.Set("description", Symbol("STRING_CHEF_DESCRIPTION"));
    shifts.Set("promotion_string", Symbol("STRING_CHEF_PROMOTION_STRING"));
    shifts.Set("promotion_header", CString("STRING_CAREER_PROMOTION_HEADER"));
    const serialization::FieldType records(serialization::TYPE_OBJECT, 0);
    serialization::Array levels = shifts.GetOrCreateArray("levels", records, 2);
    serialization::Object level = levels.GetOrCreateObject(0);
    level.Set<int32_t>("income", 1200);
    level.Set<int32_t>("xp", 25);
    level.Set<int32_t>("hours_start", 900);
    level.Set<int32_t>("hours_end", 1700);
    level.Set<int32_t>("flags", 31);
    level.Set("description", Symbol("STRING_CHEF_LEVEL_1"));
    level.Set<int32_t>("unlock_lp_fallback", 20);
    // A second level, so that the first is not the top one.
    levels.GetOrCreateObject(1).Set("description", Symbol("STRING_CHEF_LEVEL_1"));
    levels.GetOrCreateObject(1).Set<int32_t>("unlock_xp_fallback", 50);
    serialization::Array times = shifts.GetOrCreateArray("times", records, 3);
    const int32_t hours[][2] = { { 600, 1400 }, { 1400, 2200 }, { 2200, 600 } };
    const char* const icons[] = { "careers/time_morning.tif", "careers/time_afternoon.tif", "careers/ghosthunter.tif" };
    for (int i = 0; i < 3; ++i) {
        times.GetOrCreateObject(i).Set<int32_t>("start", hours[i][0]);
        times.GetOrCreateObject(i).Set<int32_t>("end", hours[i][1]);
        times.GetOrCreateObject(i).Set("icon", CString(icons[i]));
    }
    serialization::Object hobby = data.Add();
    hobby.Set("careerid", Symbol("HOBBY_TEST_RENDER"));
    hobby.Set("type", Symbol("HOBBY"));
    hobby.Set("target_age", Symbol("OBJECT_TEST_RENDER_ADULT"));
    hobby.Set("icon", CString("careers/fishing.tif"));
    hobby.Set("description", Symbol("STRING_FISHING_DESCRIPTION"));
    serialization::Array hobbyLevels = hobby.GetOrCreateArray("levels", records, 2);
    for (int i = 0; i < 2; ++i)
        hobbyLevels.GetOrCreateObject(i).Set("description", Symbol("STRING_FISHING_LEVEL_1"));
    std::ofstream(folder + "/careers.sb", std::ios::binary) << data.Image("careers", 1);
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(folder.c_str()), "/play_dialogs_careers");
    ASSERT_TRUE(objects.GetObjectsDatabase().Reload(CString("/play_dialogs_careers/career_types.sb")));
    ASSERT_TRUE(careers.Reload(CString("/play_dialogs_careers/careers.sb")));
}

// A Zeb record of the fixture's adult type, and the grown-up person it is.
std::shared_ptr<ZebRecord> MakeAdultRecord(const std::shared_ptr<serialization::Database>& database, const char* id,
                                           const wchar_t* name)
{
    serialization::Object entry = database->CreateObject();
    entry.Set("zebid", Symbol(id));
    auto record = std::make_shared<ZebRecord>(nullptr, database, entry);
    record->SetObjectType(Symbol("OBJECT_TEST_RENDER_ADULT"));
    record->SetFirstName(String(name));
    return record;
}
struct RenderAdult final : test::FakeZebObject {
    using FakeZebObject::FakeZebObject;
    bool IsAdult() const override { return true; }
};

constexpr int kDialogWidth = LayoutFactoryTestApplication::kWidth;
constexpr int kDialogHeight = LayoutFactoryTestApplication::kHeight;

class PlayDialogOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Frame.IsValid());
        ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
        m_Layer.SetSize(kDialogWidth, kDialogHeight);
    }
    // Plays the widget's opening clip to its end, then `extraMs` more.
    void Show(const std::shared_ptr<NotificationWidget>& widget, int extraMs = 50)
    {
        m_Layer.AddLayoutChild(widget);
        widget->NotificationDisplaying();
        for (int update = 0; update < 40 && widget->GetTransitionState() == NotificationWidget::TRANSITION_STATE_IN;
             ++update)
            m_Layer.OnUpdate(Timestep(50));
        ASSERT_EQ(widget->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
        for (int elapsed = 0; elapsed < extraMs; elapsed += 50)
            m_Layer.OnUpdate(Timestep(50));
        ASSERT_TRUE(m_Frame.Draw(m_Layer, m_Pixels));
    }
    uint32_t At(int x, int y) const { return m_Pixels.GetPixel(x, y); }
    // The pixels of the box from (left, top), `width` by `height`, that pass.
    int Count(int left, int top, int width, int height, const std::function<bool(uint32_t)>& passes) const
    {
        int count = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                count += passes(At(x, y));
        return count;
    }
    static int Sum(uint32_t pixel) { return zt::PixelRed(pixel) + zt::PixelGreen(pixel) + zt::PixelBlue(pixel); }
    // The world beneath stays dimmed around every panel.
    void ExpectDimmedWorld() const { EXPECT_LT(Sum(At(8, 8)), 0x100) << std::hex << At(8, 8); }
    static bool IsGreen(uint32_t pixel) { return zt::PixelGreen(pixel) > zt::PixelRed(pixel) + 40; }
    static bool IsGold(uint32_t pixel) { return zt::PixelRed(pixel) > 0xC0 && zt::PixelBlue(pixel) < 0x80; }
    static bool IsNear(uint32_t pixel, int red, int green, int blue)
    {
        return std::abs(int(zt::PixelRed(pixel)) - red) < 12 && std::abs(int(zt::PixelGreen(pixel)) - green) < 12 &&
               std::abs(int(zt::PixelBlue(pixel)) - blue) < 12;
    }

    zt::LayerMesaFrame m_Frame { kDialogWidth, kDialogHeight };
    LayoutFactoryTestApplication m_Application;
    LayoutLayer m_Layer { "dialog" };
    m3g::FramePixels m_Pixels;
};

// A blue panel in a golden rim, the goal's title in light letters along the
// top, the empty progress bar's dark track and the green button.
TEST_F(PlayDialogOnMesa, AStartedGoalShowsItsTitleItsEmptyBarAndItsButton)
{
    Goal goal;
    goal.m_ID = Symbol("GOAL_TEST_RENDERED");
    // The fixture's one text, as the goal's title.
    goal.m_Name = Symbol(STRING_CUPCAKE);
    const auto notice = UILayoutFactory::CreateLayoutOfType<GoalNotification>(goal.GetLayoutNew());
    ASSERT_TRUE(notice);
    notice->Setup(goal, 0, 0);
    Show(notice);

    ExpectDimmedWorld();
    const uint32_t panel = At(kDialogWidth / 2, 140);
    EXPECT_GT(zt::PixelBlue(panel), zt::PixelRed(panel) + 0x20) << std::hex << panel;
    EXPECT_TRUE(IsGold(At(37, kDialogHeight / 2))) << std::hex << At(37, kDialogHeight / 2);
    EXPECT_GT(Count(140, 46, 200, 20, [](uint32_t pixel) { return zt::PixelRed(pixel) > 0xD0; }), 50);
    EXPECT_LT(Sum(At(200, 228)), Sum(panel)) << std::hex << At(200, 228);
    EXPECT_TRUE(IsGreen(At(360, 256))) << std::hex << At(360, 256);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/GoalNoticeStarted.png"));
}

// A green panel in a golden rim, its title, the town value, the reward's
// light green figure once it has counted up, and the buttons' lighter green
// along the bottom with their labels.
TEST_F(PlayDialogOnMesa, ARewardedTownValueShowsTheCountedReward)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<TownValueRewardDialog>(CString("hud_event_town_value"));
    ASSERT_TRUE(dialog);
    TownValueReward reward;
    reward.m_GiveLsp = 10;
    dialog->Setup(1500, reward);
    Show(dialog, TownValueRewardDialog::kCountMilliseconds + 50);

    ExpectDimmedWorld();
    const uint32_t panel = At(kDialogWidth / 2, 60);
    EXPECT_GT(zt::PixelGreen(panel), zt::PixelRed(panel) + 0x20) << std::hex << panel;
    EXPECT_TRUE(IsGold(At(81, kDialogHeight / 2))) << std::hex << At(81, kDialogHeight / 2);
    EXPECT_GT(Count(kDialogWidth / 2 - 15, 112, 30, 24, [](uint32_t pixel) { return zt::PixelGreen(pixel) > 0xD0; }), 10);
    EXPECT_GT(zt::PixelGreen(At(137, 267)), zt::PixelGreen(panel)) << std::hex << At(137, 267);
    // The town value itself in white letters under the title, and the
    // buttons' labels.
    EXPECT_GT(Count(kDialogWidth / 2 - 30, 70, 60, 18, [](uint32_t pixel) { return Sum(pixel) > 3 * 0xE0; }), 20);
    for (const int x : { 137, kDialogWidth / 2, 342 })
        EXPECT_GT(Count(x - 30, 249, 60, 14, [](uint32_t pixel) { return Sum(pixel) > 3 * 0xE0; }), 10) << x;
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/TownValueReward.png"));
}

// A navy panel in a light rim, its title, the count's white figure above the
// middle, and three green buttons along the bottom with their labels.
TEST_F(PlayDialogOnMesa, ATownOfSixZebsShowsTheCount)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<ZebCountDialog>(CString("hud_event_zeb_count"));
    ASSERT_TRUE(dialog);
    dialog->Setup(6);
    Show(dialog);

    ExpectDimmedWorld();
    const uint32_t panel = At(kDialogWidth / 2, 60);
    EXPECT_GT(zt::PixelBlue(panel), zt::PixelRed(panel) + 0x20) << std::hex << panel;
    EXPECT_GT(zt::PixelBlue(At(81, kDialogHeight / 2)), 0xC0) << std::hex << At(81, kDialogHeight / 2);
    EXPECT_GT(Count(kDialogWidth / 2 - 15, 95, 30, 30, [](uint32_t pixel) { return Sum(pixel) > 3 * 0xE0; }), 10);
    // Each button green below its label, and the label's white letters.
    for (const int x : { 137, kDialogWidth / 2, 342 }) {
        EXPECT_TRUE(IsGreen(At(x, 267))) << x << std::hex << " " << At(x, 267);
        EXPECT_GT(Count(x - 30, 249, 60, 14, [](uint32_t pixel) { return Sum(pixel) > 3 * 0xE0; }), 10) << x;
    }
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/ZebCountSix.png"));
}

// The goal notice's blue panel in its golden rim, the question in cream
// letters along the top, the red close button in the corner and the green
// use button with the price in white.
TEST_F(PlayDialogOnMesa, TheOfferToCompleteAGoalShowsItsQuestionAndItsPrice)
{
    Goal goal;
    goal.m_ID = Symbol("GOAL_TEST_RENDERED");
    const auto dialog = UILayoutFactory::CreateLayoutOfType<AutocompleteDialog>(CString(AutocompleteDialog::kLayout));
    ASSERT_TRUE(dialog);
    // The price is read once, at set-up.
    const int savedPrice = Tweaks::TWEAK_GOAL_AUTOCOMPLETE;
    Tweaks::TWEAK_GOAL_AUTOCOMPLETE = 25;
    dialog->Setup(&goal);
    Tweaks::TWEAK_GOAL_AUTOCOMPLETE = savedPrice;
    Show(dialog);

    ExpectDimmedWorld();
    const uint32_t panel = At(kDialogWidth / 2, 185);
    EXPECT_TRUE(IsNear(panel, 38, 96, 120)) << std::hex << panel;
    EXPECT_TRUE(IsGold(At(58, kDialogHeight / 2))) << std::hex << At(58, kDialogHeight / 2);
    EXPECT_GT(Count(140, 70, 200, 20, [](uint32_t pixel) { return zt::PixelRed(pixel) > 0xD0; }), 50);
    const uint32_t close = At(kDialogWidth / 2 + 160, 61);
    EXPECT_GT(zt::PixelRed(close), zt::PixelGreen(close) + 0x40) << std::hex << close;
    EXPECT_TRUE(IsGreen(At(kDialogWidth / 2 - 50, 228))) << std::hex << At(kDialogWidth / 2 - 50, 228);
    EXPECT_GT(Count(kDialogWidth / 2 - 20, 214, 50, 28, [](uint32_t pixel) { return Sum(pixel) > 3 * 0xE0; }), 10);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/AutocompleteOffer.png"));
}

// The meal list's navy panel from the top of the screen to its bottom, its
// title, and cream entries one under another in its column, in shop order:
// a pie for lifestyle points, an owned soup (its count, no price), a salad at
// the price of buying from home and a roast locked until level 3. The column
// scrolls: at its end the roast, dimmed under its padlock, ends at the
// window's bottom and the top arrow shows.
TEST_F(PlayDialogOnMesa, TheMealListShowsItsEntriesAndScrollsToItsLast)
{
    const std::string folder = zt::MakeTempDir("play-dialogs-meals");
    test::DefinitionsDatabaseBuilder types;
    types.DeclareEnum("ObjectFlags", { "Object" });
    const auto type = [&types](const char* id, const char* supertype) {
        serialization::Object entry = types.Add();
        entry.Set("typeid", Symbol(id));
        if (supertype)
            entry.Set("supertype", Symbol(supertype));
        entry.Set("description", Symbol((std::string("STR_") + id).c_str()));
        return entry;
    };
    type("OBJECT_ABSTRACT_MEAL", nullptr).Set("abstract", true);
    type("OBJECT_MEAL_SOUP", "OBJECT_ABSTRACT_MEAL").Set<int32_t>("buy_price_zebcoins", 10);
    type("OBJECT_MEAL_SALAD", "OBJECT_ABSTRACT_MEAL").Set<int32_t>("buy_price_zebcoins", 20);
    serialization::Object roast = type("OBJECT_MEAL_ROAST", "OBJECT_ABSTRACT_MEAL");
    roast.Set<int32_t>("buy_price_zebcoins", 40);
    roast.Set<int32_t>("unlocked_at_level", 3);
    type("OBJECT_MEAL_PIE", "OBJECT_ABSTRACT_MEAL").Set<int32_t>("buy_price_lsp", 5);
    std::ofstream(folder + "/meal_types.sb", std::ios::binary) << types.Image("object_types", 1);
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(folder.c_str()), "/play_dialogs_meals");
    ObjectFactory factory;
    ASSERT_TRUE(factory.GetObjectsDatabase().Reload(CString("/play_dialogs_meals/meal_types.sb")));

    test::DefinitionsDatabaseBuilder records;
    MealFactory meals;
    const auto meal = [&records, &meals](const char* id, int seconds, int xp, int reward) {
        serialization::Object record = records.Add();
        record.Set("object_id", CString(id));
        record.Set<int32_t>("time_to_cook", seconds);
        record.Set<int32_t>("cook_xp", xp);
        record.Set<int32_t>("sale_reward", reward);
        meals.AddMeal(record);
    };
    meal("OBJECT_MEAL_SOUP", 120, 10, 25);
    meal("OBJECT_MEAL_SALAD", 300, 15, 40);
    meal("OBJECT_MEAL_ROAST", 7200, 60, 150);
    meal("OBJECT_MEAL_PIE", 600, 20, 55);
    const auto list = UILayoutFactory::CreateLayoutOfType<PlantSeedContextMenu>(CString("hud_store_buy_list_main"));
    ASSERT_TRUE(list);
    m_Layer.AddLayoutChild(list);
    list->SetBox(0.0f, 0.0f, float(kDialogWidth), float(kDialogHeight), false);
    list->CalculateChildLayouts();
    {
        // The meal table and the fee of buying from home while the entries
        // are made; the soup is owned (no save: set on its entry).
        MealFactory* const savedMeals = MealFactory::m_Instance;
        const float savedFee = Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE;
        MealFactory::m_Instance = &meals;
        Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE = 1.5f;
        list->Setup(Symbol(STRING_BUYTITLE_MEALS), Symbol(OBJECT_ABSTRACT_MEAL), nullptr, nullptr);
        const auto soup =
            std::dynamic_pointer_cast<ContextMenuListItem>(list->GetList()->FindListItem(Symbol("OBJECT_MEAL_SOUP")));
        if (soup)
            soup->Init(nullptr, factory.GetObjectType(Symbol("OBJECT_MEAL_SOUP")), 2, true);
        MealFactory::m_Instance = savedMeals;
        Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE = savedFee;
        ASSERT_TRUE(soup);
    }
    ASSERT_EQ(list->GetList()->GetChildren().size(), 4u);
    ASSERT_TRUE(list->SetAnimation(qf::Symbol("TRANSITION_IN"), 0.0f, false, 1.0f));
    for (int update = 0; update < 10; ++update)
        m_Layer.OnUpdate(Timestep(50));
    ASSERT_TRUE(m_Frame.Draw(m_Layer, m_Pixels));

    ExpectDimmedWorld();
    const uint32_t panel = At(kDialogWidth / 2, 44);
    EXPECT_TRUE(IsNear(panel, 44, 60, 90)) << std::hex << panel;
    EXPECT_TRUE(IsGold(At(kDialogWidth / 2 - 230, kDialogHeight / 2))) << std::hex << At(kDialogWidth / 2 - 230, 160);
    EXPECT_GT(Count(kDialogWidth / 2 - 60, 40, 120, 24, [](uint32_t pixel) { return zt::PixelRed(pixel) > 0xD0; }), 50);
    // The first entry at the top of the column, cream; the column reaches
    // below the window, so the bottom arrow shows.
    EXPECT_TRUE(IsNear(At(kDialogWidth / 2 + 60, 154), 250, 246, 236)) << std::hex << At(kDialogWidth / 2 + 60, 154);
    EXPECT_GT(Count(kDialogWidth / 2 - 12, kDialogHeight - 55, 24, 14, &IsGold), 20);

    const auto scroll = list->GetCastNodeNoCreate<Scrollable>(CString("SCROLL_BUY"));
    ASSERT_TRUE(scroll);
    scroll->SnapToOffset(1000.0f);
    m_Layer.OnUpdate(Timestep(50));
    ASSERT_TRUE(m_Frame.Draw(m_Layer, m_Pixels));
    EXPECT_GT(scroll->GetScrollOffset(), 0.0f);
    EXPECT_GT(Count(kDialogWidth / 2 - 12, 89, 24, 14, &IsGold), 20);
    EXPECT_EQ(Count(kDialogWidth / 2 - 12, kDialogHeight - 55, 24, 14, &IsGold), 0);
    EXPECT_TRUE(IsNear(At(200, 130), 250, 246, 236)) << std::hex << At(200, 130);
    EXPECT_GT(Count(66, 198, 28, 22, &IsGold), 100);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/MealListScrolled.png"));
    m_Layer.RemoveLayoutChild(list);
}

// A grown-up Zeb's job offers for a career of three shifts on a phone's
// screen: the teal panel in its golden rim, the Zeb's own shift first in its
// gold rim with its labelled quit button, the two others greyed out after it
// while no save has unlocked their workplace, each with the career's name,
// its shift's icon, days, hours, pay and XP.
TEST_F(PlayDialogOnMesa, AZebsJobOffersShowThreeShiftsOfOneCareer)
{
    ObjectFactory objects;
    CareerFactory careers;
    ASSERT_NO_FATAL_FAILURE(LoadCareerFixture(objects, careers));

    auto database = std::make_shared<serialization::Database>();
    const std::shared_ptr<ZebRecord> record = MakeAdultRecord(database, "ZEB_TEST_RENDER", L"Ada");
    record->SetCareer(Symbol("CAREER_TEST_RENDER"), 0, 1, true);
    RenderAdult zeb(Symbol("ZEB_TEST_RENDER"), record.get());

    // The weekdays' names as the shipped day table gives them to the game.
    StringHelper::InstallDaySymbolFunction(&ShippedDaySymbol);
    const auto dialog = UILayoutFactory::CreateLayoutOfType<CareerDialog>(CString(CareerDialog::kLayout));
    ASSERT_TRUE(dialog);
    m_Layer.AddLayoutChild(dialog);
    dialog->SetBox(0.0f, 0.0f, float(kDialogWidth), float(kDialogHeight), false);
    dialog->CalculateChildLayouts();
    dialog->Setup(&zeb);
    ASSERT_TRUE(dialog->HasCareers());
    Show(dialog);

    EXPECT_TRUE(IsNear(At(kDialogWidth / 2, 40), 34, 86, 104)) << std::hex << At(kDialogWidth / 2, 40);
    EXPECT_TRUE(IsGold(At(10, kDialogHeight / 2))) << std::hex << At(10, kDialogHeight / 2);
    const auto isCream = [](uint32_t pixel) { return IsNear(pixel, 250, 246, 236); };
    const auto isGrey = [](uint32_t pixel) {
        return std::abs(int(zt::PixelRed(pixel)) - int(zt::PixelBlue(pixel))) < 24 && zt::PixelRed(pixel) > 0x80 &&
               zt::PixelRed(pixel) < 0xC0;
    };
    // The lit offer at the left, the greyed ones beside it.
    EXPECT_GT(Count(56, 180, 100, 30, isCream), 1000);
    EXPECT_GT(Count(186, 180, 100, 30, isGrey), 1000);
    EXPECT_GT(Count(314, 180, 100, 30, isGrey), 1000);
    // The lit offer's days and hours in dark letters on its cream face, and
    // the quit button's label in the button's salmon tint over its dark face,
    // reaching the button's left part (the shared button's own "OK" is short).
    const auto isDark = [](uint32_t pixel) { return Sum(pixel) < 0x180; };
    EXPECT_GT(Count(56, 172, 110, 36, isDark), 60);
    EXPECT_GT(Count(72, 256, 22, 16, [](uint32_t pixel) { return IsNear(pixel, 255, 120, 110); }), 15);
    // The afternoon shift's orange sun on the lit offer.
    EXPECT_GT(Count(90, 62, 40, 36, [](uint32_t pixel) { return IsNear(pixel, 0xE0, 0x7A, 0x3A); }), 100);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/CareerDialogShifts.png"));
    StringHelper::InstallDaySymbolFunction(nullptr);
}

// The info panel's rows as a tablet shows them: a working Zeb's career row
// (the portrait, name, career icon and name, the level bar at 40 % with the
// level's name, the shift's hours, pay and XP, the go-to-work and quit
// buttons), the same Zeb's hobby row without hours, pay or go-to-work, and a
// jobless Zeb's short row with its yellow notice.
TEST_F(PlayDialogOnMesa, TheInfoPanelsCareerHobbyAndJoblessRows)
{
    ObjectFactory objects;
    CareerFactory careers;
    ASSERT_NO_FATAL_FAILURE(LoadCareerFixture(objects, careers));
    auto database = std::make_shared<serialization::Database>();
    const std::shared_ptr<ZebRecord> worker = MakeAdultRecord(database, "ZEB_TEST_WORKER", L"Ada");
    worker->SetCareer(Symbol("CAREER_TEST_RENDER"), 0, 1, true);
    worker->AdjustCareerLevelProgress(0.4f);
    worker->AddHobby(Symbol("HOBBY_TEST_RENDER"));
    worker->SetCurrentHobby(Symbol("HOBBY_TEST_RENDER"));
    const std::shared_ptr<ZebRecord> jobless = MakeAdultRecord(database, "ZEB_TEST_JOBLESS", L"Bo");
    RenderAdult working(Symbol("ZEB_TEST_WORKER"), worker.get());
    RenderAdult idle(Symbol("ZEB_TEST_JOBLESS"), jobless.get());

    struct Row {
        const char* m_Layout;
        const ICareerItemSetup& m_Setup;
        IZebObject* m_Zeb;
        int m_Top;
        int m_Height;
    };
    const Row rows[] = {
        { "hud_info_content4_career_zeb", CareerItem::s_ItemSetupForCareer, &working, 20, 72 },
        { "hud_info_content4_career_tween", CareerItem::s_ItemSetupForHobby, &working, 110, 72 },
        { "hud_info_content4_career_zeb_min", CareerItem::s_ItemSetupForCareer, &idle, 200, 48 },
    };
    std::vector<std::shared_ptr<CareerItem>> shown;
    for (const Row& row : rows) {
        const auto item = UILayoutFactory::CreateLayoutOfType<CareerItem>(CString(row.m_Layout));
        ASSERT_TRUE(item) << row.m_Layout;
        m_Layer.AddLayoutChild(item);
        item->SetBox(70.0f, float(row.m_Top), 340.0f, float(row.m_Height), false);
        item->CalculateChildLayouts();
        item->Setup(row.m_Setup, row.m_Zeb);
        shown.push_back(item);
    }
    // The bars fill once their glow over the new value has played.
    const auto glowing = [&shown] {
        for (const auto& item : shown)
            if (const auto glow = item->GetCastNodeNoCreate<LayoutWidget>(CString("GLOW")); glow && glow->GetVisible())
                return true;
        return false;
    };
    for (int update = 0; update < 200 && glowing(); ++update)
        m_Layer.OnUpdate(Timestep(50));
    ASSERT_FALSE(glowing());
    m_Layer.OnUpdate(Timestep(50));
    ASSERT_TRUE(m_Frame.Draw(m_Layer, m_Pixels));

    const auto isWhite = [](uint32_t pixel) { return Sum(pixel) > 3 * 0xE0; };
    // The career row's navy face, its name and the bar's green 40 %.
    EXPECT_TRUE(IsNear(At(300, 30), 58, 78, 112)) << std::hex << At(300, 30);
    EXPECT_GT(Count(190, 22, 60, 18, isWhite), 20);
    EXPECT_GT(Count(138, 62, 30, 14, [](uint32_t pixel) { return IsNear(pixel, 92, 200, 96); }), 40);
    // The shift's hours along the career row's foot.
    EXPECT_GT(Count(138, 78, 60, 13, [](uint32_t pixel) { return Sum(pixel) > 0x200; }), 15);
    // The hobby row's face with nothing along its foot.
    EXPECT_TRUE(IsNear(At(300, 120), 58, 78, 112)) << std::hex << At(300, 120);
    EXPECT_EQ(Count(138, 168, 60, 13, [](uint32_t pixel) { return Sum(pixel) > 0x200; }), 0);
    // The jobless row's yellow notice.
    EXPECT_GT(Count(120, 224, 120, 20, [](uint32_t pixel) { return IsNear(pixel, 255, 214, 120); }), 20);
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/CareerRows.png"));
    for (const auto& item : shown)
        m_Layer.RemoveLayoutChild(item);
}

// A promotion whose level and next level both unlock something: the purple
// panel in its gold rim, the news under its header, the level's pay and XP,
// and the two unlock boxes, this level's lifestyle points and the next
// level's XP; a demotion of the same Zeb on its grey panel in a grey rim.
TEST_F(PlayDialogOnMesa, APromotionShowsBothLevelsUnlocksAndADemotionItsGreyPanel)
{
    ObjectFactory objects;
    CareerFactory careers;
    ASSERT_NO_FATAL_FAILURE(LoadCareerFixture(objects, careers));
    auto database = std::make_shared<serialization::Database>();
    const std::shared_ptr<ZebRecord> record = MakeAdultRecord(database, "ZEB_TEST_RENDER", L"Ada");
    record->SetCareer(Symbol("CAREER_TEST_RENDER"), 0, 1, true);

    struct Case {
        const char* m_Layout;
        const char* m_Reference;
        bool m_Promotion;
    };
    const Case cases[] = {
        { "promotion_new_unlock_and_next", "src/ui/registry/testdata/gl-references/CareerPromotion.png", true },
        { "demotion", "src/ui/registry/testdata/gl-references/CareerDemotion.png", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Layout);
        const auto dialog = UILayoutFactory::CreateLayoutOfType<CareerPromotionDialog>(CString(c.m_Layout));
        ASSERT_TRUE(dialog);
        m_Layer.AddLayoutChild(dialog);
        dialog->SetBox(0.0f, 0.0f, float(kDialogWidth), float(kDialogHeight), false);
        dialog->CalculateChildLayouts();
        dialog->Setup(record.get(), Symbol("CAREER_TEST_RENDER"));
        Show(dialog);

        ExpectDimmedWorld();
        const uint32_t panel = At(kDialogWidth / 2, 150);
        if (c.m_Promotion) {
            EXPECT_TRUE(IsNear(panel, 70, 52, 120)) << std::hex << panel;
            EXPECT_TRUE(IsGold(At(38, kDialogHeight / 2))) << std::hex << At(38, kDialogHeight / 2);
            // The unlock boxes' figures: white digits in each box.
            const auto isWhite = [](uint32_t pixel) { return Sum(pixel) > 3 * 0xE0; };
            EXPECT_GT(Count(120, 196, 100, 30, isWhite), 15);
            EXPECT_GT(Count(256, 196, 100, 30, isWhite), 15);
        } else {
            EXPECT_TRUE(IsNear(panel, 60, 64, 80)) << std::hex << panel;
        }
        // The news in light letters.
        EXPECT_GT(Count(180, 64, 170, 50, [](uint32_t pixel) { return Sum(pixel) > 3 * 0xD0; }), 40);
        EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, c.m_Reference));
        m_Layer.RemoveLayoutChild(dialog);
    }
}

} // namespace
} // namespace qf::app
