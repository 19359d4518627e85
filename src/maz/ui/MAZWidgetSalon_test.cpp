// The edit-Zeb shop widget over a real save and the shop set of its own:
// what changes cost and what buying charges (a free-restyle token, prices
// below 0, the town value, long labels), costume tokens handed out on
// trying on, the accept and back boxes with and without changes and with
// funds that changed while the box was open, the swimsuit notice, and the
// salon's part and outfit lists.
#include "maz/ui/MAZWidgetSalon.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "maz/MAZEditor_New.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/EditZebLayerData.h"
#include "maz/ui/IMAZSalonLayer.h"
#include "maz/ui/MAZListItemOutfit.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The save registers this token in SetUp() with none held, so a purchase is charged normally until
// a test raises the count by one.
const Symbol kFreeToken("TOKEN_FREE_RESTYLE");
// A costume's token is the id of its costume part.
const Symbol kGardeningToken("salon_tee_costume");

// The shop's item layouts the salon's data names, made in code: a frame for
// the picture.
void RegisterShopItemLayouts()
{
    // The static's initialiser runs once per program, so SetUp() can call this before each test
    // and the layouts are still written and loaded a single time.
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        for (const char* name : {"btn_maz_item", "btn_maz_outfit"}) {
            serialization::Object layout = db.AddLayout(name);
            // The class name has to match the "ListItem" key that ShopApplication registers with
            // the widget factory; otherwise the layouts would not become UIListItem widgets.
            layout.Set("widget_class", "ListItem");
            db.AddEntity(layout, "ICON").Set("visible", true);
        }
        const CString path = scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "shop_item_layouts.sb");
        // An earlier test of the program may have cleared the mounts.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), scene2d_new::layouts::LayoutTestFolder(),
                             "/layouttest");
        // Loading comes after the mount because the path lies in the mounted test folder. It also
        // has to happen here: SetUp() clears all the mounts right after this function returns.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(path, false);
        return true;
    }();
    (void)s_Registered;
}

// The message-box application holding the shop set's appearance items.
class ShopApplication : public MessageBoxTestApplication {
public:
    // The map ties the widget class names used in layout data to creator functions.
    ShopApplication()
        : MessageBoxTestApplication({ { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                                      { "ListItem", &UILayoutFactory::CreateWidgetOfType<UIListItem> } },
                                    false)
    {
    }
    // Once the shop set is mounted.
    void LoadItems()
    {
        // The item tables go in first and the modifications are applied last, as an update to
        // entries that must already be there.
        for (const char* table : {"maz_adult_female", "maz_female_outfits"})
            m_Factory.AddDatabase(CString((std::string("/shop-1/data/") + table + ".sb").c_str()));
        m_Factory.ApplyDatabaseUpdate(CString("/shop-1/data/maz_modifications.sb"));
    }
    // Shop code that asks the application for the factory gets the very one that Open() builds the
    // editor on, so both see the same items and outfits.
    MAZModelFactory* GetMAZModelFactory() override { return &m_Factory; }
    MAZModelFactory m_Factory;
};

// The salon screen as the widget asks it: the item queries on the editor's
// current description, trying on through the editor, the salon's data.
class SalonStage final : public IMAZSalonLayer {
public:
    explicit SalonStage(MAZEditor_New& editor) : m_Editor(editor), m_Data(Symbol(SHOP_SALON)) {}
    const vnstl::vector<MAZItem>* GetItemList(const MAZDescription::PartType& type) const override
    {
        // The base model is read from the current description at each call, so the items offered
        // follow what is being tried on, not what the Zeb wore when the shop opened.
        return m_Editor.GetFactory().GetItems(m_Editor.GetMAZDescription().GetBaseModel(), type);
    }
    Symbol GetSelectedPart(const MAZDescription::PartType& type) const override
    {
        return m_Editor.GetMAZDescription().GetPart(type);
    }
    Symbol GetPartSelectedColor(const MAZDescription::PartType& type) const override
    {
        // A part type without colours answers with the empty symbol, in keeping with
        // CreateButtonID, where the id is then the part alone.
        return type.m_HasColor ? m_Editor.GetMAZDescription().GetPartColor(type) : Symbol();
    }
    // Trying on goes through the editor and not to the ZebRecord, so the stored look stays as it
    // was until a purchase and the change shows up in HasModifications().
    void SetPart(const MAZDescription::PartType& type, const MAZItem& item) override { m_Editor.ApplyItem(type, &item); }
    const EditZebLayerData& GetShopLayerData() const override { return m_Data; }

private:
    // Held by reference, so the editor must outlive the stage. Open() and TearDown() both reset
    // the stage before the editor for this reason.
    MAZEditor_New& m_Editor;
    EditZebLayerData m_Data;
};

// Each test gets its own save, Zeb and open shop. Calls go in at the widget or the editor, and
// results are read from four places: the save, the stored Zeb, the queued message boxes and the
// menu results. Tests that loop over rows call WearStart() and then Open() to begin each row from
// the same look, while the save, with its money and tokens, carries over from row to row.
class MAZWidgetSalonTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to precede the Clear() below, since its first run adds a mount of its own that the
        // tests do not need afterwards.
        RegisterShopItemLayouts();
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_SHOP_1_DIR, "/shop-1");
        // The tables are read from /shop-1, so this must follow the mount above.
        m_Application.LoadItems();
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Zeb = m_Save->GetZebRecord(Symbol("ZEB_PLAYER_CREATED"));
        ASSERT_NE(m_Zeb, nullptr);
        m_Zeb->SetFirstName(String(L"Ada"));
        // The Zeb must be dressed before Open() at the end, because the editor starts from her
        // stored description.
        WearStart();
        m_Save->SetMoney(1000);
        // Enough for the whole price table, whose rows share one save: three of them cost 3
        // points, 9 in all. Their Zebcoins, 200 + 10 + 210 = 420, stay within the 1000 as well.
        m_Save->SetLifestylePoints(10);
        m_Save->RegisterToken(kFreeToken, 5, Symbol(TOKEN_CONTEXT_FREE));
        // Registered with a limit of 1, so raising the count once uses the costume up; the outfit
        // list test relies on this to see it locked. The unknown costume's token is deliberately
        // not registered.
        m_Save->RegisterToken(kGardeningToken, 1, Symbol(TOKEN_CONTEXT_CLOTHING));
        zorb::InstallTelemetrySink([this](const zorb::TelemetryEvent& event) { m_Telemetry.push_back(event); });
        Open();
    }
    void TearDown() override
    {
        // The sink captures the fixture, so it is removed before anything else is torn down and no
        // later event can reach a dead object.
        zorb::InstallTelemetrySink(nullptr);
        // Reverse order of creation: the widget keeps a raw pointer to the editor and the stage a
        // reference to it, so the editor goes last.
        m_Widget.reset();
        m_Stage.reset();
        m_Editor.reset();
        VFS::GetVFS()->Clear();
    }

    // The Zeb dressed in the set's first top and hair, in every kind.
    void WearStart()
    {
        MAZDescription worn;
        worn.m_Age = MAZDescription::AgeAdult;
        worn.m_Sex = MAZDescription::SexFemale;
        worn.m_Torso = Symbol("salon_tee_start");
        worn.m_Hair = Symbol("salon_hair_start");
        worn.m_HairColor = Symbol("hair_black");
        // Overwriting all four kinds also wipes out what an earlier row bought, for instance the
        // swimsuit that a purchase stores under Naked.
        for (int kind = 0; kind < 4; ++kind)
            m_Zeb->SetMAZDescription(worn, MAZDescription::Type(kind));
    }
    // The shop menu entered on the Zeb as she is stored now.
    void Open()
    {
        // The previous widget and stage must go first, because assigning the new editor below
        // destroys the one they point to.
        m_Widget.reset();
        m_Stage.reset();
        m_Editor = std::make_unique<MAZEditor_New>(m_Application.m_Factory);
        // The look taken here is the baseline: HasModifications() compares with it, and
        // ClearModifications() and the outfit list's revert item return to it.
        m_Editor->StartEditingDescription(*m_Zeb);
        m_Stage = std::make_unique<SalonStage>(*m_Editor);
        m_Widget = std::make_shared<MAZWidgetSalon>(nullptr);
        m_Widget->SetShopId(Symbol(SHOP_SALON));
        m_Widget->SetEditor(m_Editor.get());
        m_Widget->SetZebRecord(m_Zeb);
        // Results are collected in order, so an empty vector means the widget has not closed and
        // two entries would mean it closed twice.
        m_Widget->m_ResultHandler = [this](MenuWidget::MenuResult result) { m_Results.push_back(result); };
        m_Widget->SetupLayouts({});
        // Called for its side effect: boxes already queued at this point are marked as seen and do
        // not count for the test.
        NewBoxes();
    }
    const MAZItem& Item(const MAZDescription::PartType& type, const char* name, const char* color = "")
    {
        const MAZItem* item = m_Editor->FindItem(type, Symbol(name), Symbol(color));
        EXPECT_NE(item, nullptr) << name;
        // ASSERT_ macros cannot be used in a function that returns a value, so the failure is
        // recorded above and the empty item keeps the reference valid while the test runs on.
        return item != nullptr ? *item : MAZEditor_New::GetEmptyItem();
    }
    const MAZDescription& Outfit(const char* id)
    {
        const vnstl::vector<MAZDescription>* outfits = m_Application.m_Factory.GetOutfits(Symbol("adult_female"));
        for (const MAZDescription& outfit : *outfits) {
            // Outfits are looked up by their description id, such as "salon_plain", which differs
            // from the list item id, such as "maz_female_outfits_3".
            if (outfit.m_DescId == Symbol(id))
                return outfit;
        }
        ADD_FAILURE() << id;
        return outfits->front();
    }
    // The boxes queued since the last call.
    std::vector<std::shared_ptr<MessageBoxDialog>> NewBoxes()
    {
        std::vector<std::shared_ptr<MessageBoxDialog>> fresh;
        for (const std::shared_ptr<MessageBoxDialog>& box : m_Application.Boxes()) {
            // Boxes are told apart by pointer. As m_SeenBoxes shares ownership, a seen box is
            // never freed, so a new one cannot turn up at its address and be taken for it.
            if (std::find(m_SeenBoxes.begin(), m_SeenBoxes.end(), box) == m_SeenBoxes.end()) {
                fresh.push_back(box);
                m_SeenBoxes.push_back(box);
            }
        }
        return fresh;
    }
    // Whether a charge was booked under the label.
    bool Booked(const std::wstring& label) const
    {
        for (const zorb::TelemetryEvent& event : m_Telemetry) {
            // Either value field may hold the label; the test only cares that the charge was
            // booked under it, not in which position.
            if (event.m_Value1 == label || event.m_Value2 == label)
                return true;
        }
        return false;
    }

    // Declared before the editor, which refers to its factory: members are destroyed in reverse
    // order, so the factory outlives its user.
    ShopApplication m_Application;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::shared_ptr<ZebRecord> m_Zeb;
    std::unique_ptr<MAZEditor_New> m_Editor;
    std::unique_ptr<SalonStage> m_Stage;
    std::shared_ptr<MAZWidgetSalon> m_Widget;
    std::vector<MenuWidget::MenuResult> m_Results;
    std::vector<zorb::TelemetryEvent> m_Telemetry;
    std::vector<std::shared_ptr<MessageBoxDialog>> m_SeenBoxes;
};

// Each row is first added up and then bought, so the subtotal shown and the amount charged are
// checked against the same numbers.
TEST_F(MAZWidgetSalonTest, TheSubtotalAndTheChargeFollowThePricesTheFreeTokenAndTheTownValue)
{
    struct Pick {
        const MAZDescription::PartType* m_Type;
        const char* m_Name;
        const char* m_Color;
    };
    struct Row {
        const char* m_Name;
        std::vector<Pick> m_Picks;
        bool m_FreeToken;
        int m_Zebcoins;
        int m_LifestylePoints;
        int m_TownValue;
        // Labels that must be booked; an empty list checks none, as where nothing is charged.
        std::vector<std::wstring> m_Labels;
    };
    // Town value in these rows: 3 points alone add 150, but once Zebcoins are paid only those
    // count, so 200 coins and 3 points add 200, not 350. Labels: "salon_hair_braid_hair_red" is 16
    // + 1 + 8 = 25 characters, and keeping the last 20 drops "salon". A part without colour keeps
    // the joining underscore, as in "salon_tee_both_".
    const Row rows[] = {
        {"0 Zebcoins and 3 points", {{&MAZDescription::TorsoType, "salon_tee_lsp", ""}}, false, 0, 3, 150,
         {L"salon_tee_lsp_"}},
        {"200 Zebcoins and 3 points", {{&MAZDescription::TorsoType, "salon_tee_both", ""}}, false, 200, 3, 200,
         {L"salon_tee_both_"}},
        {"prices below 0 count as 0", {{&MAZDescription::TorsoType, "salon_tee_negative", ""}}, false, 0, 0, 0, {}},
        {"a 25-character label keeps its last 20",
         {{&MAZDescription::HairType, "salon_hair_braid", "hair_red"}}, false, 10, 0, 10, {L"_hair_braid_hair_red"}},
        {"two parts", {{&MAZDescription::TorsoType, "salon_tee_both", ""},
                       {&MAZDescription::HairType, "salon_hair_braid", "hair_red"}}, false, 210, 3, 210,
         {L"_hair_braid_hair_red", L"salon_tee_both_"}},
        {"a free restyle", {{&MAZDescription::TorsoType, "salon_tee_both", ""}}, true, 0, 0, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Name);
        if (row.m_FreeToken) {
            // Only the last row needs a token, and its purchase must use it up, so the count of 0
            // expected after buying holds for every row.
            ASSERT_TRUE(m_Save->AdjustTokenCount(kFreeToken, 1));
        }
        WearStart();
        Open();
        for (const Pick& pick : row.m_Picks)
            m_Editor->ApplyItem(*pick.m_Type, &Item(*pick.m_Type, pick.m_Name, pick.m_Color));
        // Starting from -1 shows that the call really writes both outputs, even in rows where the
        // expected cost is 0.
        int points = -1;
        int coins = -1;
        m_Widget->GetAndAdjustTotalItemCosts(points, coins, MAZWidgetSalon::kSavedFundsAddUp);
        EXPECT_EQ(coins, row.m_Zebcoins);
        EXPECT_EQ(points, row.m_LifestylePoints);

        // Balances are read anew in each row and compared as differences, because earlier rows
        // have already spent from the same save.
        const int money = m_Save->GetMoney();
        const int lifestyle = m_Save->GetLifestylePoints();
        const int town = m_Save->GetTownmapValue();
        m_Telemetry.clear();
        m_Results.clear();
        // Buys directly, without the question that TryBuy() asks first; that path has its own test
        // below.
        m_Widget->DoBuy();
        EXPECT_EQ(m_Results, std::vector<MenuWidget::MenuResult>{1});
        EXPECT_EQ(money - m_Save->GetMoney(), row.m_Zebcoins);
        EXPECT_EQ(lifestyle - m_Save->GetLifestylePoints(), row.m_LifestylePoints);
        EXPECT_EQ(m_Save->GetTownmapValue() - town, row.m_TownValue);
        EXPECT_EQ(m_Save->GetTokenCount(kFreeToken, Symbol(TOKEN_CONTEXT_FREE)), 0) << "one free token used";
        for (const std::wstring& label : row.m_Labels)
            EXPECT_TRUE(Booked(label)) << std::string(label.begin(), label.end());
        EXPECT_FALSE(Booked(L"salon_hair_braid_hair_red")) << "no label is longer than 20 characters";
        EXPECT_EQ(m_Zeb->GetMAZDescription(MAZDescription::Default), m_Editor->GetMAZDescription())
            << "the Zeb wears what was bought";
        // A purchase makes the bought look the new baseline, so nothing is left that could be
        // charged a second time.
        EXPECT_FALSE(m_Editor->HasModifications());
    }
}

// Follows one costume through refusal, trying on, backing out, buying and a later visit. The token
// count in the save and the Zeb's own token must move together at each step.
TEST_F(MAZWidgetSalonTest, ACostumesTokenIsRaisedBeforeTryingOnAndStaysWithTheZebUntilACancel)
{
    // A token in no table is refused: nothing is tried on.
    EXPECT_FALSE(m_Widget->SetOutfit(Outfit("salon_unknown_token")));
    EXPECT_FALSE(m_Editor->HasModifications());
    EXPECT_FALSE(m_Zeb->HasToken(Symbol("TOKEN_COSTUME_UNKNOWN")));

    // The gardening costume: its token first, then the notice once.
    EXPECT_TRUE(m_Widget->SetOutfit(Outfit("salon_gardening")));
    EXPECT_TRUE(m_Editor->HasModifications());
    EXPECT_TRUE(m_Zeb->HasToken(kGardeningToken));
    EXPECT_EQ(m_Save->GetTokenCount(kGardeningToken, Symbol()), 1);
    std::vector<std::shared_ptr<MessageBoxDialog>> boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(MessageBoxTestApplication::TextID(*boxes[0], "TITLE"), Symbol("STRING_OBJECT_MM_COSTUMESHOP"));

    // Back with the costume on: the token goes back.
    m_Widget->DoCancel(2);
    // The Zeb did not wear the costume when the menu opened, so cancelling undoes the token along
    // with the look.
    EXPECT_FALSE(m_Zeb->HasToken(kGardeningToken));
    EXPECT_EQ(m_Save->GetTokenCount(kGardeningToken, Symbol()), 0);

    // Tried on again and bought: no second notice; the token stays through
    // the next visit's cancel, as the Zeb wears the costume.
    EXPECT_TRUE(m_Widget->SetOutfit(Outfit("salon_gardening")));
    EXPECT_TRUE(NewBoxes().empty());
    m_Widget->DoBuy();
    // Opened without WearStart(), so the new editor's baseline is the costume just bought. The
    // cancel that follows has no change to undo and must leave the token alone.
    Open();
    m_Widget->DoCancel(2);
    EXPECT_TRUE(m_Zeb->HasToken(kGardeningToken));
    EXPECT_EQ(m_Save->GetTokenCount(kGardeningToken, Symbol()), 1);
}

// Runs the buttons through their question boxes, changing the funds between question and answer
// where a row asks for it. The changed top costs 200 Zebcoins, which decides what each amount of
// money allows.
TEST_F(MAZWidgetSalonTest, AcceptAndBackAskOnlyWithChangesAndChargeOnlyWhatTheFundsCover)
{
    struct Row {
        const char* m_Name;
        bool m_Change;
        int m_MoneyAtAsking;
        // The funds when the question is answered (the store may change them).
        int m_MoneyAtAnswer;
        // "accept", "back" or "town".
        std::string m_Button;
        // The box's title and the button clicked; none without a box.
        const char* m_Title;
        const char* m_Click;
        std::vector<MenuWidget::MenuResult> m_Results;
        int m_Charged;
        // Whether the try-on is still pending afterwards: a "no" or a failed purchase keeps it,
        // while buying or a confirmed cancel clears it.
        bool m_StillChanged;
    };
    // With a price of 200, 150 is short already at asking, so the store box comes at once. With
    // 1000 at asking and 50 at the answer the normal question appears and the purchase fails only
    // after "yes". Accepting without a change reports 2, the same as going back, since nothing was
    // bought.
    const Row rows[] = {
        {"accept without change", false, 1000, 1000, "accept", nullptr, nullptr, {2}, 0, false},
        {"back without change", false, 1000, 1000, "back", nullptr, nullptr, {2}, 0, false},
        {"town without change", false, 1000, 1000, "town", nullptr, nullptr, {3}, 0, false},
        {"accept, yes", true, 1000, 1000, "accept", "STRING_SALON_CHANGES_ACCEPT_TITLE", "BTN_YES", {1}, 200, false},
        {"accept, no", true, 1000, 1000, "accept", "STRING_SALON_CHANGES_ACCEPT_TITLE", "BTN_NO", {}, 0, true},
        {"accept short of funds: to the store", true, 150, 150, "accept", "STRING_PURCHASE", "BTN_BUY", {4}, 0, true},
        {"funds gone while asked", true, 1000, 50, "accept", "STRING_SALON_CHANGES_ACCEPT_TITLE", "BTN_YES", {}, 0,
         true},
        {"back, yes", true, 1000, 1000, "back", "STRING_SALON_CHANGES_CANCEL_TITLE", "BTN_YES", {2}, 0, false},
        {"town, no", true, 1000, 1000, "town", "STRING_SALON_CHANGES_CANCEL_TITLE", "BTN_NO", {}, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_Name);
        WearStart();
        Open();
        m_Results.clear();
        if (row.m_Change)
            m_Editor->ApplyItem(MAZDescription::TorsoType, &Item(MAZDescription::TorsoType, "salon_tee_both"));
        // Set after Open() and before the button, because TryBuy() decides by the funds at that
        // moment which box to show.
        m_Save->SetMoney(row.m_MoneyAtAsking);
        if (row.m_Button == "accept")
            m_Widget->TryBuy();
        else
            m_Widget->TryCancel(row.m_Button == "back" ? 2 : 3);
        std::vector<std::shared_ptr<MessageBoxDialog>> boxes = NewBoxes();
        if (row.m_Title == nullptr) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(MessageBoxTestApplication::TextID(*boxes[0], "TITLE"), Symbol(row.m_Title));
            EXPECT_TRUE(m_Results.empty()) << "nothing closes before the answer";
            // The box is already up, so this changes only what DoBuy() finds when "yes" is
            // clicked.
            m_Save->SetMoney(row.m_MoneyAtAnswer);
            EXPECT_TRUE(MessageBoxTestApplication::Click(*boxes[0], row.m_Click));
        }
        EXPECT_EQ(m_Results, row.m_Results);
        // Measured from the money at the answer, so the change of funds made by the test itself is
        // not counted as a charge.
        EXPECT_EQ(row.m_MoneyAtAnswer - m_Save->GetMoney(), row.m_Charged);
        EXPECT_EQ(m_Editor->HasModifications(), row.m_StillChanged);
        if (std::string(row.m_Name) == "funds gone while asked") {
            // Asked again at the purchase: the store is offered instead.
            boxes = NewBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(MessageBoxTestApplication::TextID(*boxes[0], "TITLE"), Symbol(STRING_PURCHASE));
            // The stored Zeb still wears the old top: a purchase that fails on funds must not save
            // the look either.
            EXPECT_EQ(m_Zeb->GetMAZDescription(MAZDescription::Default).m_Torso, Symbol("salon_tee_start"));
        }
        m_Application.ClearBoxes();
        NewBoxes();
    }
}

// All three purchases use one save, so the number of notices already shown carries over while the
// look is reset each time. The third purchase changes the Naked look just as the first did but
// gets no box.
TEST_F(MAZWidgetSalonTest, TheSwimsuitNoticeComesWithTheFirstTwoPurchasesThatChangeTheNakedLook)
{
    for (int purchase = 1; purchase <= 3; ++purchase) {
        SCOPED_TRACE(purchase);
        WearStart();
        Open();
        m_Results.clear();
        ASSERT_TRUE(m_Widget->SetOutfit(Outfit("salon_swimsuit")));
        // Makes sure the outfit touches the Naked kind; without that the notice would be absent
        // for another reason and the third round would prove nothing.
        ASSERT_TRUE(m_Editor->HasModifications(MAZDescription::Naked));
        m_Widget->DoBuy();
        // Checked before the notice is dismissed: the purchase is complete by then, and only the
        // closing of the menu waits for the click.
        EXPECT_EQ(m_Zeb->GetMAZDescription(MAZDescription::Naked).m_Torso, Symbol("salon_tee_lsp")) << "bought";
        std::vector<std::shared_ptr<MessageBoxDialog>> boxes = NewBoxes();
        if (purchase <= 2) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(MessageBoxTestApplication::TextID(*boxes[0], "TITLE"),
                      Symbol(STRING_DIALOG_ZEB_CHANGED_INTO_SWIMSUIT_HEADER));
            EXPECT_TRUE(m_Results.empty()) << "the menu closes when the notice is dismissed";
            EXPECT_TRUE(MessageBoxTestApplication::Click(*boxes[0], "BTN_DISMISS"));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // The same single result either way: after the dismissal in the first two rounds, straight
        // from DoBuy() in the third.
        EXPECT_EQ(m_Results, std::vector<MenuWidget::MenuResult>{1});
        m_Application.ClearBoxes();
        NewBoxes();
    }
}

// Checks the path from a tap to the editor and on to the costs: filling the panel builds the
// items, selecting one applies it through the stage, and the price follows from the editor's
// changes.
TEST_F(MAZWidgetSalonTest, TheSalonsListsHoldItsOwnItemsWithTheWornOneSelectedAndATapTriesOneOn)
{
    m_Widget->ShowPanel(Symbol(CATEGORY_HAIR_AND_FACE));
    EXPECT_EQ(m_Widget->GetCurrentPanel(), Symbol(CATEGORY_HAIR_AND_FACE));
    const MAZWidgetBase::PanelData& panel = m_Widget->GetPanels().at(Symbol(CATEGORY_HAIR_AND_FACE));
    MAZWidgetBase::ListData* hair = panel.FindList(Symbol("LIST_HAIR"));
    ASSERT_NE(hair, nullptr);
    std::vector<std::string> ids;
    for (const scene2d_new::NodePtr& item : hair->m_List->GetChildren())
        ids.push_back(Symbol(item->GetIdentifier()).c_str());
    // Name and colour are joined without a separator, "salon_hair_start" and "hair_black" giving
    // "salon_hair_starthair_black", unlike the charge labels, which put an underscore between
    // them.
    EXPECT_EQ(ids, (std::vector<std::string>{"salon_hair_starthair_black", "salon_hair_braidhair_red",
                                             "salon_hair_braidhair_black"}))
        << "another shop's hair is left out; a part's id is its name and colour joined";
    ASSERT_TRUE(hair->m_List->GetSelectedItem());
    EXPECT_EQ(Symbol(hair->m_List->GetSelectedItem()->GetIdentifier()), Symbol("salon_hair_starthair_black"));

    // Selecting in the list stands in for a tap: the editor's hair changes without the test
    // calling the editor.
    hair->m_List->SelectItem(Symbol("salon_hair_braidhair_red"));
    EXPECT_EQ(m_Editor->GetMAZDescription().m_Hair, Symbol("salon_hair_braid"));
    int points = 0;
    int coins = 0;
    m_Widget->GetAndAdjustTotalItemCosts(points, coins, MAZWidgetSalon::kSavedFundsAddUp);
    EXPECT_EQ(coins, 10);

    // Shown again: nothing is rebuilt.
    const size_t packs = m_Widget->GetLoadedThumbnailPacks().size();
    // The shared pointer is kept so that comparing nodes afterwards shows whether the very same
    // item is still at the front.
    const scene2d_new::NodePtr first = hair->m_List->GetChildren().front();
    m_Widget->ShowPanel(Symbol(CATEGORY_HAIR_AND_FACE));
    EXPECT_EQ(m_Widget->GetLoadedThumbnailPacks().size(), packs);
    EXPECT_EQ(hair->m_List->GetChildren().front(), first);
}

TEST_F(MAZWidgetSalonTest, TheOutfitListSelectsTheWornOutfitOrTheRevertItemAndLocksCostumesNotHeld)
{
    // The gardening costume's only token is in use elsewhere.
    ASSERT_TRUE(m_Save->AdjustTokenCount(kGardeningToken, 1));
    const Symbol shop(SHOP_SALON);
    MAZWidgetBase::ListData record(Symbol("LIST_OUTFITS"), [shop](const MAZItem& item) { return IsFromShop(item, shop); },
                                   CString("maz_{0}_outfits"), MAZDescription::Default);
    // Captures the record by reference and reads its children at each call, so one helper
    // describes the list after each rebuild. An entry is the item id, followed by "locked" when
    // disabled and "selected" when selected.
    const auto listed = [&record] {
        std::vector<std::string> items;
        for (const scene2d_new::NodePtr& child : record.m_List->GetChildren()) {
            const auto item = std::dynamic_pointer_cast<MAZListItemOutfit>(child);
            std::string entry = Symbol(child->GetIdentifier()).c_str();
            if (item && !item->IsEnabled())
                entry += " locked";
            if (item && item->IsSelected())
                entry += " selected";
            items.push_back(entry);
        }
        return items;
    };
    m_Widget->SetupListOutfits(record, Symbol("adult_female"));
    // The starting clothes match no outfit, so the revert item "none" is selected. The numbers in
    // the ids are not closed up when an outfit is left out: 3 follows 1 here.
    EXPECT_EQ(listed(), (std::vector<std::string>{"none selected", "maz_female_outfits_0 locked",
                                                  "maz_female_outfits_1 locked", "maz_female_outfits_3"}));

    // Applied through the editor, not the list, so the selection has to come from SetupListOutfits
    // comparing the outfits with what is worn now.
    m_Editor->ApplyOutfit(Outfit("salon_plain"), 4);
    m_Widget->SetupListOutfits(record, Symbol("adult_female"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"none", "maz_female_outfits_0 locked", "maz_female_outfits_1 locked",
                                                  "maz_female_outfits_3 selected"}));

    // Picked and put back through the list of a shown panel: the revert
    // item returns to what she wore when the menu opened.
    m_Editor->ClearModifications();
    // Added before the panel is shown, because ShowPanel() is what fills a panel's lists.
    m_Widget->AddListToPanel(Symbol("CATEGORY_OUTFIT"), &record, EditZebLayerData::HorizontalGrid);
    m_Widget->ShowPanel(Symbol("CATEGORY_OUTFIT"));
    record.m_List->SelectItem(Symbol("maz_female_outfits_3"));
    EXPECT_EQ(m_Editor->GetMAZDescription().m_Torso, Symbol("salon_tee_both"));
    record.m_List->SelectItem(Symbol("none"));
    EXPECT_FALSE(m_Editor->HasModifications());
    EXPECT_EQ(m_Editor->GetMAZDescription().m_Torso, Symbol("salon_tee_start"));
}

} // namespace
} // namespace qf::app
