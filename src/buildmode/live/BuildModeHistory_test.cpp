// The undo history over scripted edits that write down every perform and
// rollback: pushing, undo and redo, the summed cost, clearing, sub-actions, and
// the flights to the inventory that land before each undo and redo.
#include "buildmode/live/BuildModeHistory.h"

#include "buildmode/live/BuildMode.h"
#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// What the scripted edits did, in order ("+A" performed, "-A" rolled back,
// "~A" deleted; "+A flying" performed while a flight to the inventory ran).
using EditLog = std::vector<std::string>;

class ScriptedEdit : public BuildModeHistory::Action {
public:
    ScriptedEdit(BuildMode* buildMode, EditLog& log, std::string name, CurrencyValue cost)
        : Action(buildMode), m_Log(log), m_Name(std::move(name))
    {
        m_Cost = cost;
    }
    ~ScriptedEdit() override { m_Log.push_back("~" + m_Name); }
    void Perform() override { m_Log.push_back("+" + m_Name + Flying()); }
    void Rollback() override { m_Log.push_back("-" + m_Name + Flying()); }

    // The step with its sub-actions, as the edits that carry others run them.
    CurrencyValue PerformWithSubActions()
    {
        CurrencyValue total;
        PerformSubActions(total);
        return total;
    }
    CurrencyValue RollbackWithSubActions()
    {
        CurrencyValue total;
        RollbackSubActions(total);
        return total;
    }

private:
    std::string Flying() const
    {
        return m_BuildMode != nullptr && m_BuildMode->IsAnythingInterpolating() ? " flying" : "";
    }

    EditLog& m_Log;
    std::string m_Name;
};

class BuildModeHistoryTest : public testing::Test {
protected:
    ScriptedEdit* Push(const char* name, int zebcoins, int lifestylePoints = 0)
    {
        return m_History.PushAction(
            new ScriptedEdit(&m_Mode, m_Log, name, CurrencyValue{zebcoins, lifestylePoints, 0}));
    }
    // The log since the last call.
    EditLog Edits()
    {
        EditLog edits;
        edits.swap(m_Log);
        return edits;
    }

    EditLog m_Log;
    BuildMode m_Mode;
    BuildModeHistory m_History {&m_Mode};
};

TEST_F(BuildModeHistoryTest, APushPerformsAtOnceAndEndsEveryRedo)
{
    EXPECT_EQ(m_History.GetLastStep(), nullptr);
    EXPECT_FALSE(m_History.CanUndo());

    Push("A", 100);
    EXPECT_EQ(Edits(), (EditLog{"+A"}));
    Push("B", 40, 2);
    EXPECT_EQ(m_History.GetTotalCost(), (CurrencyValue{140, 2, 0}));
    m_History.UndoLastStep();
    EXPECT_EQ(m_History.GetTotalCost(), (CurrencyValue{100, 0, 0}));
    ScriptedEdit* c = Push("C", 7);
    // The undone B is deleted before C is performed.
    EXPECT_EQ(Edits(), (EditLog{"+B", "-B", "~B", "+C"}));
    EXPECT_EQ(m_History.GetStepCount(), 2u);
    EXPECT_EQ(m_History.GetPerformedCount(), 2u);
    EXPECT_EQ(m_History.GetLastStep(), c);
    EXPECT_EQ(m_History.GetTotalCost(), (CurrencyValue{107, 0, 0}));

    // Undo backs out newest first; redo performs again oldest first.
    m_History.UndoLastStep();
    m_History.UndoLastStep();
    EXPECT_FALSE(m_History.CanUndo());
    m_History.RedoLastStep();
    EXPECT_EQ(Edits(), (EditLog{"-C", "-A", "+A"}));
    EXPECT_EQ(m_History.GetTotalCost(), (CurrencyValue{100, 0, 0}));
    EXPECT_TRUE(m_History.CanUndo());
}

TEST_F(BuildModeHistoryTest, AnUndoneStepStaysTheLastStepAndRedoesOnce)
{
    ScriptedEdit* a = Push("A", 25);
    m_History.UndoLastStep();
    EXPECT_EQ(m_History.GetLastStep(), a) << "still held for a redo";
    EXPECT_FALSE(m_History.CanUndo());
    EXPECT_EQ(m_History.GetTotalCost(), CurrencyValue());

    m_History.RedoLastStep();
    // Nothing more to redo: only the total is recomputed.
    m_History.RedoLastStep();
    EXPECT_EQ(Edits(), (EditLog{"+A", "-A", "+A"}));
    EXPECT_EQ(m_History.GetTotalCost(), (CurrencyValue{25, 0, 0}));
    EXPECT_EQ(m_History.GetPerformedCount(), 1u);
}

TEST_F(BuildModeHistoryTest, ClearDeletesEverythingAndLeavesNothingToUndoOrRedo)
{
    Push("A", 10);
    Push("B", 20);
    m_History.UndoLastStep();
    m_History.Clear();
    EXPECT_EQ(Edits(), (EditLog{"+A", "+B", "-B", "~A", "~B"}));
    EXPECT_EQ(m_History.GetLastStep(), nullptr);
    EXPECT_FALSE(m_History.CanUndo());

    m_History.UndoLastStep();
    m_History.RedoLastStep();
    EXPECT_EQ(Edits(), EditLog{}) << "nothing is performed or rolled back";
    EXPECT_EQ(m_History.GetTotalCost(), CurrencyValue());
    EXPECT_EQ(m_History.GetStepCount(), 0u);
}

TEST_F(BuildModeHistoryTest, EveryUndoAndRedoFirstLandsTheFlights)
{
    // A stored object on its way to the inventory (the controller is bound
    // to no world, so landing it only ends the flight).
    MapObject stored;
    Push("A", 10);
    m_Mode.AddInterpolator(&stored);
    ASSERT_TRUE(m_Mode.IsAnythingInterpolating());
    m_History.UndoLastStep();
    EXPECT_FALSE(m_Mode.IsAnythingInterpolating());
    m_Mode.AddInterpolator(&stored);
    m_History.RedoLastStep();
    EXPECT_FALSE(m_Mode.IsAnythingInterpolating());
    EXPECT_EQ(Edits(), (EditLog{"+A", "-A", "+A"})) << "the lot changes only after the flights landed";

    // Also when there is nothing to undo or redo.
    m_Mode.AddInterpolator(&stored);
    m_History.RedoLastStep();
    EXPECT_FALSE(m_Mode.IsAnythingInterpolating());
    m_History.UndoLastStep();
    m_Mode.AddInterpolator(&stored);
    m_History.UndoLastStep();
    EXPECT_FALSE(m_Mode.IsAnythingInterpolating());
    EXPECT_EQ(Edits(), (EditLog{"-A"}));
}

TEST_F(BuildModeHistoryTest, SubActionsRunForwardsAndBackWithTheirCostsAdded)
{
    ScriptedEdit* parent = Push("P", 1);
    parent->AddSubAction(std::make_unique<ScriptedEdit>(&m_Mode, m_Log, "s1", CurrencyValue{10, 0, 0}));
    parent->AddSubAction(std::make_unique<ScriptedEdit>(&m_Mode, m_Log, "s2", CurrencyValue{0, 3, 0}));
    parent->AddSubAction(std::make_unique<ScriptedEdit>(&m_Mode, m_Log, "s3", CurrencyValue{-4, 0, 0}));
    Edits();
    EXPECT_EQ(parent->PerformWithSubActions(), (CurrencyValue{6, 3, 0}));
    // Rolling back adds the costs as well.
    EXPECT_EQ(parent->RollbackWithSubActions(), (CurrencyValue{6, 3, 0}));
    EXPECT_EQ(Edits(), (EditLog{"+s1", "+s2", "+s3", "-s3", "-s2", "-s1"}));

    // The step deletes its sub-actions with itself.
    m_History.Clear();
    EXPECT_EQ(Edits(), (EditLog{"~P", "~s1", "~s2", "~s3"}));
}

TEST(BuildModeHistoryAction, StartsWithNoCostNoSubActionsAndTheNeutralAnswers)
{
    EditLog log;
    BuildMode mode;
    const ScriptedEdit edit(&mode, log, "A", CurrencyValue());
    EXPECT_EQ(edit.GetCost(), CurrencyValue());
    EXPECT_EQ(edit.GetSubActionCount(), 0u);
    EXPECT_EQ(edit.GetFreeTokenID(), Symbol());
    EXPECT_FALSE(edit.IsItemPurchase());
    EXPECT_EQ(edit.GetTelemetryID(), nullptr);
}

} // namespace
} // namespace qf::app
