// What the starter content must hold for a new player's first minutes to be
// played from the screen: the player's own Zeb never makes itself busy (a
// busy player's taps on objects are ignored), the lot's objects that the
// first goals and menus use offer their actions on them, the first
// tutorial goal is done with an object of the lot, and no tutorial goal asks
// for a purchase while build mode is still shut, or for the town while the
// town map is; the town has a house lot where the first Zeb is added.
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "savegame/GameDefinitionsTestSupport.h"
#include "savegame/GoalFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/ObjectTypePredicates.h"
#include "savegame/SaveGameTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "platform/posix/PosixFileSystem.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameBuildings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

class StarterContentTest : public test::SaveGameTest {
protected:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_Definitions.emplace();
        ASSERT_NE(ActionFactory::GetInstance(), nullptr);
        ASSERT_NE(ObjectFactory::GetInstance(), nullptr);
    }
    void TearDown() override
    {
        m_Definitions.reset();
        test::SaveGameTest::TearDown();
    }

    std::optional<test::ScopedGameDefinitions> m_Definitions;
};

TEST_F(StarterContentTest, ThePlayersOwnAutonomyChoosesOnlyIdleActions)
{
    serialization::Database autonomy(CString("/published/data/autonomy.sb"));
    const serialization::Object root = autonomy.GetRoot();
    // A group names its actions; a chance that names no group is an action.
    std::set<std::string> groups;
    const serialization::Array groupList = root.GetArray("action_groups");
    for (int i = 0; i < groupList.Size(); ++i)
        groups.insert(groupList.GetObject(i).Get<Symbol>("groupid", Symbol()).c_str());
    auto actionsOf = [&groupList](const Symbol& group) {
        std::vector<Symbol> actions;
        for (int i = 0; i < groupList.Size(); ++i) {
            const serialization::Object entry = groupList.GetObject(i);
            if (entry.Get<Symbol>("groupid", Symbol()) != group)
                continue;
            const serialization::Array list = entry.GetArray("actions");
            for (int j = 0; j < list.Size(); ++j)
                actions.push_back(list.GetObject(j).Get<Symbol>("actionid", Symbol()));
        }
        return actions;
    };
    const serialization::Array table = root.GetArray("autonomy_adult_player");
    ASSERT_GT(table.Size(), 0);
    int checked = 0;
    for (int i = 0; i < table.Size(); ++i) {
        const serialization::Array chances = table.GetObject(i).GetArray("posture_chances");
        for (int j = 0; j < chances.Size(); ++j) {
            const Symbol group = chances.GetObject(j).Get<Symbol>("groupid", Symbol());
            const std::vector<Symbol> actions =
                groups.count(group.c_str()) ? actionsOf(group) : std::vector<Symbol> {group};
            for (const Symbol& id : actions) {
                SCOPED_TRACE(std::string(group.c_str()) + " " + id.c_str());
                const Action* action = ActionFactory::GetInstance()->GetAction(id);
                ASSERT_NE(action, nullptr);
                EXPECT_TRUE(action->HasFlag(Action::Idle)) << "leaves the player's Zeb busy";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(StarterContentTest, TheLotsObjectsOfferTheActionsTheFirstMinutesUse)
{
    struct Case {
        const char* m_Type;
        const char* m_Action;
    };
    const Case cases[] = {
        {"OBJECT_FRIDGE_BASIC", "ACTION_MAKEMEAL"}, {"OBJECT_TV_BASIC", "ACTION_WATCH_TV"},
        {"OBJECT_BED_DOUBLE", "ACTION_SLEEP"},      {"OBJECT_TOILET_BASIC", "ACTION_USE_TOILET"},
        {"OBJECT_SHOWER_BASIC", "ACTION_SHOWER"},   {"OBJECT_ADULT_ZEB", "ACTION_NAP_BED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Type);
        const ObjectType* type = ObjectFactory::GetInstance()->GetObjectType(Symbol(c.m_Type));
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->HasAction(Symbol(c.m_Action)));
        const Action* action = ActionFactory::GetInstance()->GetAction(Symbol(c.m_Action));
        ASSERT_NE(action, nullptr);
        // Offered on an object whatever its state (a Zeb's own menu asks no
        // state), and with a label.
        if (!type->IsType(Symbol("OBJECT_ABSTRACT_ZEB"))) {
            EXPECT_FALSE(action->HasFlag(Action::Active));
        }
        EXPECT_FALSE(action->GetDescription().IsEmpty());
    }
}

TEST_F(StarterContentTest, TheFirstTutorialGoalIsDoneWithTheLotsToilet)
{
    const GoalFactory* goals = GoalFactory::GetInstance();
    ASSERT_NE(goals, nullptr);
    const Goal* toilet = goals->GetGoal(Symbol("GOAL_TUTE_USE_TOILET"));
    ASSERT_NE(toilet, nullptr);
    const ObjectType* toiletType = ObjectFactory::GetInstance()->GetObjectType(Symbol("OBJECT_TOILET_BASIC"));
    ASSERT_NE(toiletType, nullptr);
    EXPECT_TRUE(toiletType->IsType(toilet->m_FocusObject)) << toilet->m_FocusObject.c_str();
}

TEST_F(StarterContentTest, NoTutorialGoalAsksForWhatTheHUDHasNotOpenedYet)
{
    // The build button opens once the toilet's purchase goal has been
    // offered, the town button once the goal of adding a Zeb has: a goal
    // before either that needs what it opens could not be done from the
    // screen, and would hold its slot for good.
    struct Gate {
        const char* m_Opener;
        const char* m_What;
        std::vector<GoalType> m_Needs;
    };
    const Gate gates[] = {
        {"GOAL_TUTE_BUY_TOILET", "build mode", {BuyObject, BuyObjectStarRating, PlaceObject}},
        {"GOAL_TUTE_ADD_ZEB", "the town map", {BuildBuilding, GetJob, VisitBuilding}},
    };
    const GoalFactory* goals = GoalFactory::GetInstance();
    ASSERT_NE(goals, nullptr);
    vnstl::vector<Symbol> order;
    goals->ConstructGoalList(Symbol(GoalFactory::kGoalBucket), order);
    for (const Gate& gate : gates) {
        SCOPED_TRACE(gate.m_What);
        bool open = false;
        int needing = 0;
        for (const Symbol& id : order) {
            const Goal* goal = goals->GetGoal(id);
            ASSERT_NE(goal, nullptr);
            if (!goal->HasFlags(GoalFactory::Tutorial))
                break;
            open = open || id == Symbol(gate.m_Opener);
            const bool needs = std::any_of(gate.m_Needs.begin(), gate.m_Needs.end(),
                                           [goal](GoalType type) { return goal->IsType(type); });
            EXPECT_TRUE(open || !needs) << id.c_str() << " comes while " << gate.m_What << " is shut";
            if (needs)
                ++needing;
            if (needs && (goal->IsType(BuyObject) || goal->IsType(BuyObjectStarRating) || goal->IsType(PlaceObject))) {
                EXPECT_NE(ObjectFactory::GetInstance()->GetObjectType(goal->m_FocusObject), nullptr)
                    << id.c_str() << " asks for " << goal->m_FocusObject.c_str();
            }
        }
        EXPECT_TRUE(open);
        EXPECT_GT(needing, 0);
    }
}

TEST_F(StarterContentTest, EveryTutorialPurchaseIsSoldByBuildModesCatalogue)
{
    // Build mode's catalogue lists the concrete types of a tab's category
    // that build mode may select: a tutorial goal that asks for a type it
    // never lists could not be done, and would hold its slot for good.
    const GoalFactory* goals = GoalFactory::GetInstance();
    const ObjectFactory* objects = ObjectFactory::GetInstance();
    ASSERT_NE(goals, nullptr);
    vnstl::vector<Symbol> order;
    goals->ConstructGoalList(Symbol(GoalFactory::kGoalBucket), order);
    int purchases = 0;
    for (const Symbol& id : order) {
        const Goal* goal = goals->GetGoal(id);
        ASSERT_NE(goal, nullptr);
        if (!goal->HasFlags(GoalFactory::Tutorial))
            break;
        if (!goal->IsType(BuyObject) && !goal->IsType(BuyObjectStarRating) && !goal->IsType(PlaceObject))
            continue;
        ++purchases;
        const Symbol wanted = goal->m_FocusObject;
        const ObjectTypeBuyCategoryPredicate sold(~BuyCategory::None, false);
        const ObjectType* listed = objects->FirstObjectType([&](const ObjectType* type) {
            return type->IsType(wanted) && sold(type) && (type->GetFlags() & ObjectType::BuildSelectable) != 0;
        });
        EXPECT_NE(listed, nullptr) << id.c_str() << " asks for " << wanted.c_str()
                                   << ", which build mode's catalogue does not list";
    }
    EXPECT_GT(purchases, 2);
}

TEST_F(StarterContentTest, TheStarterTownHasAHouseLotTheTownMapRevealsBeforeAZebIsAdded)
{
    // The town map shows the other house lots only once a Zeb has been
    // added, and a Zeb is added on a house lot: the first NPC house's kind
    // is revealed before, and the town must have a lot of it, or the goal
    // of adding a Zeb could never be done.
    PosixFileSystem files;
    const auto save = std::make_shared<SaveGame>(files.OpenInputStream(CString(ZT_PUBLISHED_CONTENT_DIR) +
                                                                       "/savegames/default.sb"));
    ASSERT_TRUE(save->IsLoaded());
    const serialization::Array& entries = save->GetBuildings().GetEntries();
    int firstHouses = 0;
    for (int i = 0; i < entries.Size(); ++i) {
        const Symbol id = save->GetBuildings().GetEntryBuildingId(entries.GetObject(i));
        const ObjectType* type = ObjectFactory::GetInstance()->GetObjectType(id);
        if (type != nullptr && type->IsType(Symbol("OBJECT_MM_SV_NPC_HOUSE_01")))
            ++firstHouses;
    }
    EXPECT_GT(firstHouses, 0);
}

} // namespace
} // namespace qf::app
