// Placing objects on the furnished test lot, shared by the placing tests and
// the build-mode input fuzz target: the lot with floating values recorded, and
// the property run's steps (gestures, arc-tool buttons, undos, suspensions
// and frames) with the checks that follow each: every object on the lot plus
// the inventory is kept, nothing stays tinted after leaving build mode, and
// the history stays within its bounds. The run takes its choices from a
// source the caller gives (a seeded generator in the test, the input's bytes
// in the fuzz target) and reports a broken property as text, so that each
// caller fails in its own way.
#pragma once

#include "SceneGameObjectEditTestLot.h"

#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/states/StatePlacement.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

// The floating values the purchase shows.
class FloatingValues final : public IconLayer {
public:
    void AddMoneyEffect(const MapObject* object, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Money.push_back({object, amount});
    }
    struct Shown {
        const MapObject* m_Over;
        int m_Amount;
    };
    std::vector<Shown> m_Money;
};

class PlacingLotTest : public SceneGameObjectEditTestLot<> {
public:
    static constexpr int kPlacingPress = 0;
    static constexpr int kPlacingMove = 1;
    static constexpr int kPlacingRelease = 2;

protected:
    void SetUp() override
    {
        SceneGameObjectEditTestLot::SetUp();
        if (HasFatalFailure())
            return;
        auto icons = std::make_unique<FloatingValues>();
        m_Icons = icons.get();
        m_GameLayer->SetIconLayer(std::move(icons));
        m_Save->SetMoney(10000);
        m_Save->EnableMetascore(true);
    }

    FloatingValues* m_Icons = nullptr;
};

// The property run over the furnished lot. Pick(n) is the caller's choice in
// [0, n); the run asks for its choices in a fixed order, so a seed or an
// input replays the same run.
class StatePlacementPropertyRun : public PlacingLotTest {
protected:
    using Pick = std::function<int(int)>;

    static constexpr const char* kTypes[] = {"OBJECT_EDITTEST_CHAIR", "OBJECT_EDITTEST_SOFA", "OBJECT_EDITTEST_LAMP",
                                             "OBJECT_EDITTEST_COUNTER", "OBJECT_EDITTEST_KETTLE",
                                             "OBJECT_EDITTEST_COT"};

    // Every edit type's count on the lot (flying objects included) plus the
    // inventory's.
    std::map<std::string, int> Totals() const
    {
        std::map<std::string, int> totals;
        for (const char* type : kTypes)
            totals[type] = int(ObjectsOf(type).size()) + m_Save->GetInventory().GetQuantity(Symbol(type));
        return totals;
    }
    static std::string Describe(const std::map<std::string, int>& totals)
    {
        std::string text;
        for (const auto& [type, count] : totals)
            text += type + "=" + std::to_string(count) + " ";
        return text;
    }

    // Furnishes both rooms and stocks the inventory; the run starts from
    // here, with money enough for any purchase.
    void Furnish()
    {
        m_Save->SetMoney(1000000);
        Add("OBJECT_EDITTEST_CHAIR", Tile(1, 1, 0));
        Add("OBJECT_EDITTEST_SOFA", Tile(7, 1, 0));
        Add("OBJECT_EDITTEST_LAMP", Tile(4, 4, 0));
        MapObject* counter = Add("OBJECT_EDITTEST_COUNTER", Tile(3, 0, 0));
        if (counter && counter->GetBenchtopCount() > 0)
            Add("OBJECT_EDITTEST_KETTLE", WorldToTile(counter->GetBenchtopPosition(0)));
        Add("OBJECT_EDITTEST_COT", Tile(10, 4, 0));
        History()->Clear();
        m_Scene->VisitMapObjects([](MapObject& object) { BuildMode::SetValidStateInternal(&object, false, false); });
        m_Save->GetInventory().SetQuantity(Symbol("OBJECT_EDITTEST_LAMP"), 2);
        m_Save->GetInventory().SetQuantity(Symbol("OBJECT_EDITTEST_CHAIR"), 1);
        m_Expected = Totals();
        m_FirstTarget = nullptr;
        m_Log.clear();
    }

    // One step of the run and the checks after it; empty while every
    // property holds, else what broke.
    std::string RunStep(int step, const Pick& pick)
    {
        const auto randomTile = [&pick] { return Tile(pick(13), pick(11), 0); };
        auto* state = dynamic_cast<StatePlacement*>(Mode()->CurrentState());
        if (state == nullptr) {
            // Idle: start placing an object of the lot, a bought one or a
            // stored one.
            const char* type = kTypes[pick(4)];
            // Only what the idle state lets the player pick: nothing that is
            // flying to the inventory.
            std::vector<MapObject*> standing = ObjectsOf(type);
            std::erase_if(standing, [this](MapObject* object) { return Mode()->IsInterpolating(object); });
            const int how = pick(3);
            m_Log.push_back(std::to_string(step) + ":open" + std::to_string(how) + type);
            if (how == 0 && !standing.empty())
                Mode()->PushState(new StatePlacement(Mode(), standing[size_t(pick(int(standing.size())))]));
            else
                Buy(type, how == 2 && m_Save->GetInventory().GetQuantity(Symbol(type)) > 0);
            if (auto* opened = dynamic_cast<StatePlacement*>(Mode()->CurrentState()))
                m_FirstTarget = opened->GetTarget();
            return {};
        }
        const std::shared_ptr<BuildModeArcTool> tool = state->GetArcTool();
        // Only the buttons the ring shows: a purchase has no store button,
        // an invalid placement no confirm button.
        const bool open = tool && !tool->IsClosing();
        const bool bought = open && tool->IsNewObject() && !tool->IsFromInventory();
        const MapObject* target = state->GetTarget();
        const std::string type = target ? target->GetType().c_str() : "";
        const int op = pick(9);
        m_Log.push_back(std::to_string(step) + ":" + std::to_string(op) + (bought ? "b" : "") +
                        (tool && tool->IsFromInventory() ? "i" : "") + type);
        switch (op) {
        case 0:
        case 1: {
            const Tile from = randomTile();
            Pointer(kPlacingPress, from);
            for (int moves = pick(4); moves > 0; --moves)
                Pointer(kPlacingMove, randomTile());
            Pointer(kPlacingRelease, randomTile());
            break;
        }
        case 2:
            if (open && tool->CanRotateObject())
                tool->OnRotate();
            break;
        case 3:
            if (open && target && !Invalid(*target)) {
                tool->OnConfirm();
                if (bought && state->GetSkipExitCheck())
                    ++m_Expected[type];
            }
            break;
        case 4:
            if (open)
                tool->OnCancel();
            break;
        case 5:
            if (open && !bought)
                tool->OnInventory();
            break;
        case 6:
            // Undo as the states use it, on the object they opened with (the
            // history also holds the moves of objects selected since); a
            // new object's own adding step is taken back by cancelling,
            // never from under its state.
            if (target == m_FirstTarget && (!(open && tool->IsNewObject()) || History()->GetPerformedCount() > 1))
                History()->UndoLastStep();
            break;
        case 7:
            Mode()->OnAppSuspension();
            break;
        default:
            Mode()->Update(pick(1000));
            break;
        }
        Mode()->Update(16);
        return CheckAfterStep(pick);
    }

    // Ends what is open, leaves build mode and checks the totals once more.
    std::string Finish()
    {
        Mode()->Update(16);
        if (Mode()->GetStateCount() > 1)
            Mode()->OnAppSuspension();
        Mode()->Update(16);
        if (std::string broken = LeaveAndCheckUntinted(); !broken.empty())
            return broken;
        if (Totals() != m_Expected)
            return "at the end the lot and inventory hold " + Describe(Totals()) + "instead of " + Describe(m_Expected);
        return {};
    }

    // The steps taken so far, one line each, for a failure's report.
    std::string Log() const
    {
        std::string text;
        for (const std::string& line : m_Log)
            text += "LOG " + line + "\n";
        return text;
    }

    void Note(std::string line) { m_Log.push_back(std::move(line)); }

    // The screen over build mode once it is entered again; the run's own is
    // a scripted one.
    virtual void OpenScreen()
    {
        m_Layer = std::make_unique<ScriptedBuildModeScreen>(Mode());
        m_Layer->SetInventoryButtonBounds({900, 700, 100, 60});
        // The screen has come in with its panel.
        m_Layer->UpdateTransitions();
    }

    // The checks after a step: empty while every property holds.
    std::string CheckAfterStep(const Pick& pick)
    {
        // The history holds its performed steps, and an object's edits cost
        // nothing (a construction tool's do).
        if (History()->GetPerformedCount() > History()->GetStepCount())
            return "the history performed " + std::to_string(History()->GetPerformedCount()) + " of only " +
                   std::to_string(History()->GetStepCount()) + " steps";
        if (dynamic_cast<StatePlacement*>(Mode()->CurrentState()) && !(History()->GetTotalCost() == CurrencyValue()))
            return "the history's edits cost something";
        // Nothing is lost or made but what was bought, and what is being
        // bought stands on the lot until it is paid for or taken back.
        std::map<std::string, int> pending = m_Expected;
        if (auto* placing = dynamic_cast<StatePlacement*>(Mode()->CurrentState())) {
            const std::shared_ptr<BuildModeArcTool>& open = placing->GetArcTool();
            if (open && open->IsNewObject() && !open->IsFromInventory() && placing->GetTarget())
                ++pending[placing->GetTarget()->GetType().c_str()];
        }
        if (Totals() != pending)
            return "the lot and inventory hold " + Describe(Totals()) + "instead of " + Describe(pending);
        if (Mode()->GetStateCount() == 1) {
            // Idle again: no step is held, and nothing stands invalid (an
            // object flying to the inventory has left the lot already).
            if (History()->GetStepCount() != 0)
                return "idle with " + std::to_string(History()->GetStepCount()) + " steps held";
            std::string invalid;
            m_Scene->VisitMapObjects([this, &invalid](MapObject& object) {
                if (Invalid(object) && !Mode()->IsInterpolating(&object))
                    invalid += std::string(object.GetType().c_str()) + " ";
            });
            if (!invalid.empty())
                return "idle with invalid objects: " + invalid;
            if (pick(20) == 0)
                return LeaveAndCheckUntinted();
        }
        return {};
    }

    // Leaving build mode lets go of every object: none stays tinted; then
    // build mode is entered again.
    std::string LeaveAndCheckUntinted()
    {
        Mode()->Deactivate();
        return CheckUntintedAndReenter();
    }
    // The same once build mode was left (as a screen's home button does).
    std::string CheckUntintedAndReenter()
    {
        std::string tinted;
        m_Scene->VisitMapObjects([&tinted](MapObject& object) {
            if (Tinted(object))
                tinted += std::string(object.GetType().c_str()) + " ";
        });
        m_Scene->GotoBuildMode();
        OpenScreen();
        return tinted.empty() ? std::string() : "tinted after leaving build mode: " + tinted;
    }

private:
    std::map<std::string, int> m_Expected;
    const MapObject* m_FirstTarget = nullptr;
    std::vector<std::string> m_Log;
};

} // namespace qf::app::test
