// The construction dialog of an empty town-map site over a real save: which
// lot row it shows and what, the build's checks in their order (another
// building under way, Zebcoins, Zebs in town with the lifestyle-point offer)
// with what each charges, the social building's friends and lifestyle
// points, the store's way back to the same site, and the layouts by kind.
#include "contextmenus/ui/ConstructionDialog.h"

#include "MessageBoxTestSupport.h"
#include "StoreRecordingTestApplication.h"
#include "TestAppEngine.h"
#include "TestStringTable.h"
#include "data/DataTableTestSupport.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/BuildableLotData.h"
#include "definitions/StoredEnumTestSupport.h"
#include "network/OnlineManagerUtils.h"
#include "notifications/ui/NotificationDirector.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "social/ui/PartyBoatLayer.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "ui/dialogs/MessageBoxDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// SetUp registers these ids as object types, and the lot rows name them as their buildingid.
// kSchool is the exception: it is a type without a lot row.
constexpr const char* kOffice = "OBJECT_TEST_OFFICE";
constexpr const char* kShop = "OBJECT_TEST_SHOP";
constexpr const char* kSchool = "OBJECT_MM_SCHOOL";
// 25 characters: its reasons are cut to the last 20.
constexpr const char* kPark = "OBJECT_TEST_SOCIAL_PARK_1";
constexpr const char* kOtherPark = "OBJECT_TEST_OTHER_PARK";

// The three layouts with every node the dialog reads; registered again by
// every test, since other tests of the program load the published layouts
// of the same names.
void RegisterConstructionTestLayouts()
{
    scene2d_new::layouts::LayoutTestLayouts db;
    // Adds a child entity under the given id and stores it as visible. It captures db by
    // reference, so it is of use only within this function.
    const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
        db.AddEntity(parent, id, content).Set("visible", true);
    };
    // The small layouts come first because the dialog layouts below refer to them by name. Their
    // widget_class matters to the tests: the fixture's helpers look up UIButton and TextBox nodes
    // by type.
    db.AddLayout("test_construct_button").Set("widget_class", "UIButton");
    db.AddLayout("test_construct_thumbnail").Set("widget_class", "Thumbnail");
    serialization::Object value = db.AddLayout("test_construct_value");
    value.Set("widget_class", "TextBox");
    shown(value, "TEXT", db.MakeText("", ""));
    // TEXT_TITLE sits inside this nested layout, yet the tests read it by name from the dialog
    // itself.
    serialization::Object header = db.AddLayout("test_construct_header");
    shown(header, "TEXT_TITLE", db.MakeText("", ""));
    // All three dialog layouts get the same full set of nodes, so what a test reads depends on the
    // dialog's code and not on which layout it was given.
    for (const char* name : { ConstructionDialog::kWorkplaceLayout, ConstructionDialog::kBusinessLayout,
                              ConstructionDialog::kSocialLayout }) {
        serialization::Object dialog = db.AddLayout(name);
        dialog.Set("widget_class", "ConstructionDialog");
        dialog.Set("default_size", db.MakeSize(400, 300));
        shown(dialog, "HEADER_CONSTRUCT", db.MakeSubLayout("test_construct_header"));
        for (const char* text : { "TEXT_CONTENT", "TEXT_TIME", "TEXT_TOWNVALUE", "TEXT_WORKHOURS", "TEXT_WORKDAYS" })
            shown(dialog, text, db.MakeText("", ""));
        for (const char* box : { "TEXT_ZEBCOINS", "ZEBS", "SALARY", "XP", "TEXT_PARTYBOAT", "TEXT_LIFEPOINTS" })
            shown(dialog, box, db.MakeSubLayout("test_construct_value"));
        shown(dialog, "THUMBNAIL", db.MakeSubLayout("test_construct_thumbnail"));
        for (const char* button : { "BTN_CLOSE", "BTN_BUILD" })
            shown(dialog, button, db.MakeSubLayout("test_construct_button"));
    }
    const CString path = scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "construction_layouts.sb");
    // The folder is mounted only when the saved file cannot be found through the VFS yet, so a
    // mount that still stands is not added a second time.
    IFileSystem::FileInfo info;
    if (!VFS::GetVFS()->GetFileInfo(path, info))
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString(scene2d_new::layouts::LayoutTestFolder()), "/layouttest");
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(path, true);
}

// The stored requirement kinds in an order of the file's own.
constexpr std::initializer_list<const char*> kConstructionKinds = { "Friends", "Level", "Zebcoins", "Zebs",
                                                                    "Lifepoints" };

// Gives the position of a kind in kConstructionKinds: "Friends" is 0, "Zebcoins" 2, "Lifepoints"
// 4. SetUp stores the same list as the "RequirementType" enum, so the numbers written to the rows
// match the stored names. A name outside the list gives -1, which AddConstructionLot would store
// unchecked.
int ConstructionKind(const char* name)
{
    int index = 0;
    for (const char* kind : kConstructionKinds) {
        // Comparing through std::string compares the characters; two const char pointers would
        // compare addresses.
        if (std::string(kind) == name)
            return index;
        ++index;
    }
    return -1;
}

// Appends one row to the named array, so the order of the calls is the order of the rows, and the
// tests depend on it to tell a building's first lot from its second. An empty list of requirements
// leaves the row with no "requirements" element at all.
void AddConstructionLot(serialization::Object root, const char* array, const char* building, int time, int value,
                        std::vector<std::pair<const char*, int>> requirements)
{
    serialization::Object lot = test::ActionDatabaseBuilder::AddElement(root, array);
    lot.Set("buildingid", Symbol(building));
    lot.Set<int32_t>("time", time);
    lot.Set<int32_t>("town_value", value);
    for (const auto& [kind, count] : requirements) {
        serialization::Object stored = test::ActionDatabaseBuilder::AddElement(lot, "requirements");
        stored.Set<int32_t>("req_type", ConstructionKind(kind));
        stored.Set<int32_t>("count", count);
    }
}

// The site: its type from the factory, and the constructions started on it.
class ConstructionSite final : public IMapObject {
public:
    explicit ConstructionSite(const char* type) : m_Type(type) {}
    // The id is the type's id, so two sites of one type cannot be told apart by it; the tests
    // compare the site's address instead.
    Symbol GetID() const override { return Symbol(m_Type); }
    // The type is looked up at each call and not kept, because the fixture's sites are constructed
    // before SetUp loads the types. Without a factory the result is null.
    const IObjectType* GetObjectType() const override
    {
        const ObjectFactory* factory = ObjectFactory::GetInstance();
        return factory != nullptr ? factory->GetObjectType(Symbol(m_Type)) : nullptr;
    }
    // Asks the type and does not compare ids, so that the parents given in SetUp can count: an
    // office is also an OBJECT_ABSTRACT_WORKPLACE. A site without a type answers false.
    bool IsType(const Symbol& type) const override
    {
        const IObjectType* own = GetObjectType();
        return own != nullptr && own->IsType(type);
    }
    // Only notes the lot. It touches neither the save's money nor its buildings, so any charge a
    // test sees was made by other code. The pointers are not owned.
    void StartConstruction(const BuildableLot* lot) override { m_Started.push_back(lot); }
    const char* m_Type;
    std::vector<const BuildableLot*> m_Started;
};

// Runs each test over a real save with its own types, lot rows and strings. A test sets money,
// points, Zebs and friends, calls Open for a site and Press for a button, and then reads the
// director's queue, the save's balances and the site's m_Started to see what the dialog did.
class ConstructionDialogTest : public test::SaveGameZebsTest {
protected:
    void SetUp() override
    {
        // The base comes first: the steps below write files under m_Root and change the save that
        // Game() returns.
        SaveGameZebsTest::SetUp();
        RegisterConstructionTestLayouts();
        // The formats are kept short so that expected texts can be worked out by hand: a town
        // value of 150 reads "+150 value", 5 lifestyle points read "5 LP", and a plain number
        // stands alone.
        test::LoadTestStringTable({ { "STRING_NUMBER_FORMAT", "{0}" },
                                    { "STRING_TOWNVALUE_INCREASE_FORMAT", "+{0} value" },
                                    { "STRING_HUD_LIFEPOINTS", "{0} LP" },
                                    { "STRING_CANT_BUILD_OTHER_BUILDING_DESC", "{0} waits for {1}" },
                                    { "STRING_TEST_OFFICE", "Office" },
                                    { "STRING_TEST_PARK", "Park" },
                                    { "STRING_TEST_OTHER_PARK", "Other park" },
                                    { "STRING_TEST_OFFICE_TEXT", "Where Zebs work" },
                                    { "STRING_TEST_OFFICE_HEADING", "Build an office" } },
                                  "construction_strings.sb");

        // The parents decide how a building is treated: workplace, business and social building
        // each hang below the town building, while OBJECT_ADULT lies outside that branch and
        // serves as the site that gets no dialog.
        test::ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ABSTRACT_TOWN_BUILDING");
        for (const char* kind : { "OBJECT_ABSTRACT_WORKPLACE", "OBJECT_ABSTRACT_BUSINESS", "OBJECT_ABSTRACT_BUILDING_SOCIAL" })
            types.AddType(kind, "OBJECT_ABSTRACT_TOWN_BUILDING");
        types.AddType(kOffice, "OBJECT_ABSTRACT_WORKPLACE").Set("description", Symbol("STRING_TEST_OFFICE"));
        // The factory here and the booth below have no lot row. They stand for buildings the town
        // already owns, which moves the next workplace or business on to a later row.
        types.AddType("OBJECT_TEST_FACTORY", "OBJECT_ABSTRACT_WORKPLACE");
        types.AddType(kSchool, "OBJECT_ABSTRACT_WORKPLACE");
        types.AddType(kShop, "OBJECT_ABSTRACT_BUSINESS");
        types.AddType("OBJECT_TEST_BOOTH", "OBJECT_ABSTRACT_BUSINESS");
        types.AddType("OBJECT_TEST_BAD_PARK", "OBJECT_ABSTRACT_BUILDING_SOCIAL");
        types.AddType(kPark, "OBJECT_ABSTRACT_BUILDING_SOCIAL").Set("description", Symbol("STRING_TEST_PARK"));
        types.AddType(kOtherPark, "OBJECT_ABSTRACT_BUILDING_SOCIAL").Set("description", Symbol("STRING_TEST_OTHER_PARK"));
        // The types are written to disk below m_Root and read back by their path in the virtual
        // file system. This must precede any use of a site's type.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/construction_types.sb", types.Image()));
        ASSERT_TRUE(ObjectFactory::GetInstance()->GetObjectsDatabase().Reload("/tmp/construction_types.sb"));

        test::DataSetFolders::Get().Reset();
        serialization::Database lots;
        // The enum's names go into the table from the same list that numbers req_type, so a stored
        // number can be traced back to its kind whatever order the list has.
        test::AddStoredEnum(lots, "RequirementType", kConstructionKinds);
        serialization::Object root = lots.GetRoot();
        // The two office rows differ in cost, so the shown price tells which was chosen: 500
        // Zebcoins and 2 Zebs for the first, 900 Zebcoins and no Zebs for the second.
        AddConstructionLot(root, "workplaces", kOffice, 3600, 150, { { "Zebcoins", 500 }, { "Zebs", 2 } });
        AddConstructionLot(root, "workplaces", kOffice, 7200, 250, { { "Zebcoins", 900 } });
        // The first shop row names only a level, so its Zebcoins count as 0; the second has
        // negative counts, to show that they are not taken as a payment to the player.
        AddConstructionLot(root, "businesses", kShop, 600, 80, { { "Level", 2 } });
        AddConstructionLot(root, "businesses", kShop, 600, 80, { { "Zebcoins", -50 }, { "Zebs", -3 } });
        AddConstructionLot(root, "social", kPark, 1800, 300, { { "Friends", 3 }, { "Lifepoints", 5 } });
        AddConstructionLot(root, "social", kOtherPark, 1800, 300, {});
        AddConstructionLot(root, "social", "OBJECT_TEST_BAD_PARK", 1800, 300, { { "Friends", 2 }, { "Lifepoints", -5 } });
        // The office's long text and heading come from this separate entry, not from the
        // "description" of its type, which is the building's name.
        serialization::Object info = test::ActionDatabaseBuilder::AddElement(root, "business_info");
        info.Set("buildingid", Symbol(kOffice));
        info.Set("description", Symbol("STRING_TEST_OFFICE_TEXT"));
        info.Set("heading", Symbol("STRING_TEST_OFFICE_HEADING"));
        test::WriteShippedTable("construction_lots", lots);
        m_Lots.ApplyDatabaseUpdate(CString("/published/data/construction_lots.sb"));
        ASSERT_TRUE(m_Lots.IsLoaded());
        // The dialog's lots come through the static instance, which is pointed at the fixture's
        // own table here. TearDown must put the old pointer back, since m_Lots ends with the
        // fixture.
        m_PreviousLots = BuildableLotData::m_Instance;
        BuildableLotData::m_Instance = &m_Lots;

        SaveGame& game = Game();
        // The town gets exactly two adults, just what the first office row asks for; the count is
        // asserted because the tests' results depend on it.
        RemoveAllZebs(game);
        AddZeb(game, "ZEB_ONE", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
        AddZeb(game, "ZEB_TWO", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
        ASSERT_EQ(game.GetTownmapZebCount(), 2);
        // An aliasing shared_ptr with an empty owner: it points at the fixture's save but owns
        // nothing, so letting it go never deletes the save.
        m_Save = std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &game);
        m_Engine.SetSaveGame(m_Save);

        m_Director = m_Application.SetNotificationDirector(std::make_shared<NotificationDirector>());
        // Gives the director the means to build this dialog when Open asks for one; TearDown takes
        // it out again with an empty builder.
        InstallConstructionDialogBuilder();
        // The handler captures this fixture and is stored statically, so it has to be cleared in
        // TearDown before the fixture is gone.
        PartyBoatLayer::SetShowHandler([this](const std::string& context) { m_PartyBoat.push_back(context); });
        // The friend count is static too. It is zeroed at both ends, so that neither an earlier
        // test nor this one can unlock a social building by what it left.
        OnlineManagerUtils::SetLatestFriendCount(0);
    }
    // Takes back what outlives the fixture or points into it. The queue is emptied while the save
    // and the lots are still in place, and the base's own teardown comes after all of these steps.
    void TearDown() override
    {
        OnlineManagerUtils::SetLatestFriendCount(0);
        PartyBoatLayer::SetShowHandler({});
        NotificationDirector::InstallConstructionDialogBuilder({});
        m_Director->RemoveAllNotifications();
        m_Engine.SetSaveGame(nullptr);
        BuildableLotData::m_Instance = m_PreviousLots;
        SaveGameZebsTest::TearDown();
        // The save's teardown clears every mount: the layout tests that come
        // later find their folder where the program first put it.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(),
                             CString(scene2d_new::layouts::LayoutTestFolder()), "/layouttest");
    }

    // Asks the director for the dialog, finds it in the queue by its notification type and shows
    // it by calling NotificationDisplaying directly. The result is null when no construction
    // dialog was queued. The returned pointer keeps the dialog alive after it leaves the queue, so
    // a test can still ask for its lot after a press.
    std::shared_ptr<ConstructionDialog> Open(ConstructionSite& site)
    {
        m_Director->AddConstructionRequirementsDialog(&site);
        const auto dialog = std::dynamic_pointer_cast<ConstructionDialog>(
            m_Director->GetNotificationOfType(NOTIFICATION_CONSTRUCTION));
        if (dialog)
            dialog->NotificationDisplaying();
        return dialog;
    }
    // Compares the objects themselves, so a new dialog for the same site does not count as the old
    // one.
    bool IsQueued(const std::shared_ptr<ConstructionDialog>& dialog) const
    {
        for (const auto& queued : m_Director->GetQueuedNotifications())
            if (queued == dialog)
                return true;
        return false;
    }
    // Picks the message boxes out of the queue in queue order; the construction dialog may be
    // queued beside them and is passed over by the cast.
    std::vector<std::shared_ptr<MessageBoxDialog>> Boxes() const
    {
        std::vector<std::shared_ptr<MessageBoxDialog>> boxes;
        for (const auto& queued : m_Director->GetQueuedNotifications())
            if (const auto box = std::dynamic_pointer_cast<MessageBoxDialog>(queued))
                boxes.push_back(box);
        return boxes;
    }
    // Gives the title's string id, not its displayed text, when exactly one box is queued, and
    // otherwise the number of boxes. One comparison thus checks both: "0 boxes" means that nothing
    // was refused or offered.
    std::string BoxTitle() const
    {
        const auto boxes = Boxes();
        return boxes.size() == 1 ? std::string(MessageBoxTestApplication::TextID(*boxes.front(), "TITLE").c_str())
                                 : std::to_string(boxes.size()) + " boxes";
    }
    // Cuts each wide character down to a char, which keeps the text intact only for ASCII, as in
    // the strings of this test.
    static std::string Narrow(const String& text)
    {
        const std::wstring wide(text.c_str());
        return std::string(wide.begin(), wide.end());
    }
    // Tries a TextBox first, since values such as TEXT_ZEBCOINS are nested boxes with a text node
    // inside, then a plain text node. "(none)" and "(no text)" keep a missing node apart from a
    // text that is there but empty.
    static std::string Text(ConstructionDialog& dialog, const char* name)
    {
        if (const auto box = dialog.GetCastNodeNoCreate<TextBox>(CString(name)))
            return box->GetTextNode() ? Narrow(box->GetTextNode()->GetText()) : std::string("(no text)");
        const auto text = dialog.GetCastNodeNoCreate<scene2d_new::Text>(CString(name));
        return text ? Narrow(text->GetText()) : std::string("(none)");
    }
    // False both for a button without a click handler and for a button that is not there.
    static bool HasClickHandler(ConstructionDialog& dialog, const char* name)
    {
        const auto button = dialog.GetCastNodeNoCreate<UIButton>(CString(name));
        if (!button)
            return false;
        for (const auto& handler : button->GetHandlers())
            if (handler.m_Event == UIButton::ButtonEventClick)
                return true;
        return false;
    }
    // Calls the click handlers directly, without any touch input or hit test. A missing button
    // fails the test, while a button with no click handler does nothing.
    static void Press(ConstructionDialog& dialog, const char* name)
    {
        const auto button = dialog.GetCastNodeNoCreate<UIButton>(CString(name));
        ASSERT_TRUE(button);
        for (const auto& handler : button->GetHandlers())
            if (handler.m_Event == UIButton::ButtonEventClick)
                handler.m_Handler(button.get(), 0);
    }
    // The save is changed by a difference, so the target is turned into one: going from 5000 to
    // 499 adjusts by -4501. SetPoints works the same way.
    void SetMoney(int money) { m_Save->AdjustMoneyNoTelemetry(money - m_Save->GetMoney()); }
    void SetPoints(int points) { m_Save->AdjustLifestylePointsNoTelemetry(points - m_Save->GetLifestylePoints()); }
    // Clears what one case queued or recorded, so several cases can share a test. Money, points,
    // Zebs, friends and buildings stay as they were, and each case has to set those it depends on.
    void Reset()
    {
        m_Director->RemoveAllNotifications();
        m_Office.m_Started.clear();
        m_Park.m_Started.clear();
        m_PartyBoat.clear();
        m_Application.m_Pages.clear();
        m_Application.m_StoreClosed = nullptr;
    }

    StoreRecordingTestApplication m_Application;
    TestAppEngine m_Engine;
    std::shared_ptr<NotificationDirector> m_Director;
    BuildableLotData m_Lots;
    BuildableLotData* m_PreviousLots = nullptr;
    std::shared_ptr<SaveGame> m_Save;
    ConstructionSite m_Office { kOffice };
    ConstructionSite m_Park { kPark };
    std::vector<std::string> m_PartyBoat;
};

// The test adds no workplace to the town, so the office gets row 0 of the workplaces.
TEST_F(ConstructionDialogTest, ShowsTheFirstWorkplaceRowsCostsZebsTimeAndTownValue)
{
    const auto dialog = Open(m_Office);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetNotificationType(), NOTIFICATION_CONSTRUCTION);
    EXPECT_EQ(dialog->GetFlags(), 0x25A);
    EXPECT_EQ(dialog->GetLot(), m_Lots.GetLotByIndex(kLotTypeWorkplace, 0));
    EXPECT_EQ(Text(*dialog, "TEXT_ZEBCOINS"), "500");
    EXPECT_EQ(Text(*dialog, "ZEBS"), "2");
    EXPECT_EQ(Text(*dialog, "TEXT_TOWNVALUE"), "+150 value");
    EXPECT_NE(Text(*dialog, "TEXT_TIME"), "");
    // Content and title come from the office's business_info entry; the type's own name, "Office",
    // appears in neither.
    EXPECT_EQ(Text(*dialog, "TEXT_CONTENT"), "Where Zebs work");
    EXPECT_EQ(Text(*dialog, "TEXT_TITLE"), "Build an office");
    EXPECT_TRUE(HasClickHandler(*dialog, "BTN_BUILD"));
    EXPECT_TRUE(HasClickHandler(*dialog, "BTN_CLOSE"));
}

// The row follows the workplaces the town has: the second costs more, and a
// town past the last row gets a dialog with only its close button bound.
TEST_F(ConstructionDialogTest, TheRowFollowsTheTownsWorkplacesAndNoneLeftBindsOnlyClose)
{
    // The factory is not an office, yet it moves the office on to its second row: what counts is
    // the workplaces in town, not buildings of the same id.
    Game().GetBuildings().SetBuildingActive(Symbol("OBJECT_TEST_FACTORY"), 0, -1);
    auto dialog = Open(m_Office);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Text(*dialog, "TEXT_ZEBCOINS"), "900");
    EXPECT_EQ(Text(*dialog, "ZEBS"), "0") << "a row without a Zebs requirement shows 0";

    Reset();
    // The school is a workplace as well. With the factory that makes two, and the office has only
    // the rows 0 and 1, so no lot is left.
    Game().GetBuildings().SetBuildingActive(Symbol(kSchool), 0, -1);
    dialog = Open(m_Office);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetLot(), nullptr);
    EXPECT_TRUE(HasClickHandler(*dialog, "BTN_CLOSE"));
    EXPECT_FALSE(HasClickHandler(*dialog, "BTN_BUILD"));
    EXPECT_EQ(Text(*dialog, "TEXT_ZEBCOINS"), "");
    Press(*dialog, "BTN_CLOSE");
    EXPECT_FALSE(IsQueued(dialog));
}

TEST_F(ConstructionDialogTest, BuildChecksInOrderAndChargesOnlyWhenItStarts)
{
    struct Case {
        const char* m_Name;
        bool m_OtherUnderWay;
        int m_Money;
        int m_Zebs;
        std::string m_Box;
        int m_MoneyAfter;
        size_t m_Started;
        bool m_DialogStays;
    };
    // The first office row costs 500 and needs 2 Zebs. In the first case both are met, so only the
    // other building can refuse. 499 stops at the money; 500 with one Zeb gets past it and stops
    // at the Zebs with nothing charged; 800 leaves 300. The Zeb refusal is the only one here that
    // leaves the construction dialog queued.
    const Case cases[] = {
        { "another building under way, with money enough", true, 5000, 2, "STRING_CANT_BUILD_OTHER_BUILDING", 5000, 0,
          false },
        { "one Zebcoin short", false, 499, 2, "STRING_NOT_ENOUGH_ZEBCOINS_TITLE", 499, 0, false },
        { "money exactly the cost, one Zeb short", false, 500, 1, "STRING_NOT_ENOUGH_ZEBS_TITLE", 500, 0, true },
        { "money exactly the cost and Zebs enough", false, 500, 2, "0 boxes", 0, 1, false },
        { "more of both", false, 800, 3, "0 boxes", 300, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Reset();
        SaveGame& game = Game();
        // The town is emptied and filled again, so that the number of Zebs is exactly the case's
        // and nothing carries over from the case before.
        RemoveAllZebs(game);
        for (int i = 0; i < c.m_Zebs; ++i)
            AddZeb(game, ("ZEB_" + std::to_string(i)).c_str(), "OBJECT_ADULT", "HOUSE_PLAYER_HOME",
                   MAZDescription::AgeAdult);
        game.GetBuildings().SetBuildingConstructionInProgress(c.m_OtherUnderWay);
        SetMoney(c.m_Money);
        const auto dialog = Open(m_Office);
        ASSERT_TRUE(dialog);
        Press(*dialog, "BTN_BUILD");
        EXPECT_EQ(BoxTitle(), c.m_Box);
        EXPECT_EQ(m_Save->GetMoney(), c.m_MoneyAfter);
        // Asserted and not just expected, because front() on an empty vector below would be
        // undefined.
        ASSERT_EQ(m_Office.m_Started.size(), c.m_Started);
        if (c.m_Started == 1) {
            EXPECT_EQ(m_Office.m_Started.front(), dialog->GetLot());
        }
        EXPECT_EQ(IsQueued(dialog), c.m_DialogStays);
    }
}

// The refusal names this site and the building under way; the buy of the
// Zeb offer pays lifestyle points for the missing Zebs (no Zeb check again),
// or sends a player short of them to the store.
TEST_F(ConstructionDialogTest, TheRefusalsNameTheBuildingsAndTheZebOfferPaysLifestylePoints)
{
    // The building under way is entered besides the flag, since the prompt needs its name: "{0}
    // waits for {1}" becomes "Office waits for Other park".
    Game().GetBuildings().SetBuildingConstructing(Symbol(kOtherPark), 0, TimeValue(1, Denomination::kHours), -1);
    Game().GetBuildings().SetBuildingConstructionInProgress(true);
    auto dialog = Open(m_Office);
    ASSERT_TRUE(dialog);
    Press(*dialog, "BTN_BUILD");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Narrow(MessageBoxTestApplication::Text(*Boxes().front(), "PROMPT")), "Office waits for Other park");

    Reset();
    Game().GetBuildings().SetBuildingConstructionInProgress(false);
    RemoveAllZebs(Game());
    // The price is asked for once the Zebs are gone, as the offer will find the town. It has to be
    // above 0 for price - 1 to be a real balance one point short.
    const int price = Game().GetBuildings().GetLifestylePointsRequiredToAddBuilding(Symbol(kOffice));
    ASSERT_GT(price, 0);
    for (const int points : { price - 1, price }) {
        SCOPED_TRACE(points);
        Reset();
        // 600 covers the cost of 500, so the press gets as far as the Zeb check. With enough
        // points the buy leaves 100 Zebcoins and 0 points; one point short, both balances stay.
        SetMoney(600);
        SetPoints(points);
        dialog = Open(m_Office);
        ASSERT_TRUE(dialog);
        Press(*dialog, "BTN_BUILD");
        ASSERT_EQ(BoxTitle(), "STRING_NOT_ENOUGH_ZEBS_TITLE");
        EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_BUY_LIFEPOINTS"));
        const bool enough = points >= price;
        EXPECT_EQ(m_Save->GetLifestylePoints(), enough ? 0 : points);
        EXPECT_EQ(m_Save->GetMoney(), enough ? 100 : 600);
        EXPECT_EQ(m_Office.m_Started.size(), enough ? 1u : 0u);
        EXPECT_FALSE(IsQueued(dialog));
    }
}

// Leaving the store brings a fresh dialog of the same site.
TEST_F(ConstructionDialogTest, TheStoreDetourQueuesANewDialogForTheSameSite)
{
    // With no money the press is refused at the Zebcoin check, whose box has the button to the
    // store.
    SetMoney(0);
    const auto dialog = Open(m_Office);
    ASSERT_TRUE(dialog);
    Press(*dialog, "BTN_BUILD");
    ASSERT_EQ(BoxTitle(), "STRING_NOT_ENOUGH_ZEBCOINS_TITLE");
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_BUY"));
    ASSERT_EQ(m_Application.m_Pages, (std::vector<std::string> { "Building Construction" }));
    ASSERT_TRUE(m_Application.m_StoreClosed);
    EXPECT_FALSE(IsQueued(dialog));
    // Plays the closing of the store by calling the callback the application recorded. The old
    // dialog is still held here, so the comparison below is between two living objects.
    m_Application.m_StoreClosed();
    const auto again = std::dynamic_pointer_cast<ConstructionDialog>(
        m_Director->GetNotificationOfType(NOTIFICATION_CONSTRUCTION));
    ASSERT_TRUE(again);
    EXPECT_NE(again, dialog);
    EXPECT_EQ(again->GetSite(), &m_Office);
}

TEST_F(ConstructionDialogTest, ASocialBuildingWantsFriendsOrLifestylePointsAndNeverZebcoins)
{
    struct Case {
        const char* m_Name;
        int m_Friends;
        bool m_OtherUnderWay;
        int m_Points;
        const char* m_Press; // on the unlock box; null for none
        std::string m_Box;
        int m_PointsAfter;
        size_t m_Started;
        std::vector<std::string> m_PartyBoat;
    };
    // The park wants 3 friends or 5 lifestyle points. Three friends start it free of charge; with
    // two or none the unlock box appears. Its buy takes 5 points down to 0, while 4 points stay 4
    // and bring a second box.
    const Case cases[] = {
        { "friends enough", 3, false, 0, nullptr, "0 boxes", 0, 1, {} },
        { "two friends: the unlock box", 2, false, 9, nullptr, "STRING_ONLINE_HEADER_PARTYBOAT", 9, 0, {} },
        { "its confirm opens the party boat", 2, false, 9, "BTN_YES", "0 boxes", 9, 0, { "Construct Social Bdg" } },
        { "its buy pays the points", 0, false, 5, "BTN_BUY_LIFEPOINTS", "0 boxes", 0, 1, {} },
        { "its buy one point short", 0, false, 4, "BTN_BUY_LIFEPOINTS", "STRING_ONLINE_LOCKED_SOCIAL_NOLSP_TITLE", 4, 0, {} },
        // Mend: every build press is refused while another town building
        // is under construction, the social one's too.
        { "friends enough, another under way", 3, true, 0, nullptr, "STRING_CANT_BUILD_OTHER_BUILDING", 0, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Reset();
        OnlineManagerUtils::SetLatestFriendCount(c.m_Friends);
        Game().GetBuildings().SetBuildingConstructionInProgress(c.m_OtherUnderWay);
        // The money is more than zero and must still be 1000 at the end, so a charge in Zebcoins
        // would show in any case.
        SetMoney(1000);
        SetPoints(c.m_Points);
        const auto dialog = Open(m_Park);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(Text(*dialog, "TEXT_PARTYBOAT"), "3");
        EXPECT_EQ(Text(*dialog, "TEXT_LIFEPOINTS"), "5 LP");
        Press(*dialog, "BTN_BUILD");
        // The construction dialog leaves the queue in each of these cases, also when the unlock
        // box takes its place.
        EXPECT_FALSE(IsQueued(dialog));
        if (c.m_Press != nullptr) {
            ASSERT_EQ(Boxes().size(), 1u);
            const auto box = Boxes().front();
            EXPECT_TRUE(MessageBoxTestApplication::Click(*box, c.m_Press));
            // The clicked box is removed by hand, so that BoxTitle below sees only what the click
            // itself queued.
            m_Director->RemoveNotification(box.get());
        }
        EXPECT_EQ(BoxTitle(), c.m_Box);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.m_PointsAfter);
        EXPECT_EQ(m_Save->GetMoney(), 1000);
        EXPECT_EQ(m_Park.m_Started.size(), c.m_Started);
        EXPECT_EQ(m_PartyBoat, c.m_PartyBoat);
    }
}

// The school is registered as a workplace and still takes the business layout, so its id must be
// told apart from the kind. OBJECT_ADULT is no town building: it has no layout, and Open gets no
// dialog.
TEST_F(ConstructionDialogTest, EachKindOfSiteHasItsLayoutAndTheSchoolTheBusinessOne)
{
    const struct {
        const char* m_Type;
        const char* m_Layout;
    } cases[] = {
        { kOffice, ConstructionDialog::kWorkplaceLayout }, { kSchool, ConstructionDialog::kBusinessLayout },
        { kShop, ConstructionDialog::kBusinessLayout },    { kPark, ConstructionDialog::kSocialLayout },
        { "OBJECT_ADULT", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_Type);
        ConstructionSite site(c.m_Type);
        const char* layout = ConstructionDialog::LayoutFor(site);
        // A null layout is turned into "none" first, because a std::string must not be made from a
        // null pointer, and plain char pointers would compare by address.
        EXPECT_EQ(layout == nullptr ? std::string("none") : std::string(layout),
                  c.m_Layout == nullptr ? std::string("none") : std::string(c.m_Layout));
        Reset();
        EXPECT_EQ(Open(site) != nullptr, c.m_Layout != nullptr);
    }
}

// A business's build charges its lot's Zebcoins: a free one charges nothing.
TEST_F(ConstructionDialogTest, AFreeLotChargesNothing)
{
    // The town has no business added by this test, so the shop gets its first row, which names no
    // Zebcoins: 40 stays 40 and the construction still starts.
    ConstructionSite shop(kShop);
    SetMoney(40);
    const auto dialog = Open(shop);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Text(*dialog, "TEXT_ZEBCOINS"), "0");
    Press(*dialog, "BTN_BUILD");
    EXPECT_EQ(m_Save->GetMoney(), 40);
    EXPECT_EQ(shop.m_Started.size(), 1u);
}

// The lots are updatable data: a negative count asks for nothing, and
// never pays the player.
TEST_F(ConstructionDialogTest, ANegativeCountInTheDataCountsZero)
{
    // The booth moves the shop on to the second business row, with -50 Zebcoins and -3 Zebs. Both
    // show as 0, and the money stays at 40 where subtracting -50 would have made it 90.
    Game().GetBuildings().SetBuildingActive(Symbol("OBJECT_TEST_BOOTH"), 0, -1);
    ConstructionSite shop(kShop);
    SetMoney(40);
    auto dialog = Open(shop);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Text(*dialog, "TEXT_ZEBCOINS"), "0");
    EXPECT_EQ(Text(*dialog, "ZEBS"), "0");
    Press(*dialog, "BTN_BUILD");
    EXPECT_EQ(m_Save->GetMoney(), 40);
    EXPECT_EQ(shop.m_Started.size(), 1u);

    Reset();
    // With no friends against the 2 wanted, the press leads to the unlock box. The -5 lifestyle
    // points count as 0, so 7 stay 7 and do not become 12.
    ConstructionSite park("OBJECT_TEST_BAD_PARK");
    SetPoints(7);
    dialog = Open(park);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Text(*dialog, "TEXT_LIFEPOINTS"), "0 LP");
    Press(*dialog, "BTN_BUILD");
    ASSERT_EQ(BoxTitle(), "STRING_ONLINE_HEADER_PARTYBOAT");
    // Free of both currencies, the box's buy is its Zebcoin button at 0.
    EXPECT_TRUE(MessageBoxTestApplication::Click(*Boxes().front(), "BTN_BUY_ZEBCOINS"));
    EXPECT_EQ(m_Save->GetLifestylePoints(), 7);
    EXPECT_EQ(park.m_Started.size(), 1u);
}

// Needs no save or dialog, since the text is made from the id alone. The 25 characters of the
// first id lose their first 5, while ids of 16 and of exactly 20 characters stay whole.
TEST(ConstructionDialogReason, IsTheTypeIdsLast20Characters)
{
    const std::pair<const char*, const char*> cases[] = {
        { "OBJECT_TEST_SOCIAL_PARK_1", "T_TEST_SOCIAL_PARK_1" },
        { "OBJECT_MM_SCHOOL", "OBJECT_MM_SCHOOL" },
        { "OBJECT_TWENTY_CHARS1", "OBJECT_TWENTY_CHARS1" },
        { "", "" },
    };
    for (const auto& [id, reason] : cases) {
        const std::wstring text = AbstractConstructionDialog::ReasonText(Symbol(id));
        EXPECT_EQ(std::string(text.begin(), text.end()), reason) << id;
    }
}

} // namespace
} // namespace qf::app
