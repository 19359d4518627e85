// A HUD button for a bucket of goals: the main goal or the parallel goal.
// It shows the current goal's name or the goals left in its set, and a tap
// opens the goal, or asks the goal keeper for the next one when there is
// none.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/UIButton.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IGoalKeeper;

class HUDGoalButton : public UIButton {
public:
    // Reads the bucket from the layout's "GoalBucket" (the main goals by
    // default) and binds the tap.
    explicit HUDGoalButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~HUDGoalButton() override;

    // The goal-changed and localise events set the button up again.
    bool OnEvent(const Event& event) override;
    void GoalButtonPressed();
    void SetupGoalButton();

    int GetBucketKind() const { return m_BucketKind; }
    const scene2d_new::NodePtr& GetCountNode() const { return m_CountNode; }

private:
    using GoalGetter = Symbol (IGoalKeeper::*)() const;
    using GoalStarter = void (IGoalKeeper::*)(const Symbol&, bool);

    void ShowGoalSetCount(const Symbol& goalId);

    Symbol m_NoGoalText;
    int m_BucketKind = 0;
    scene2d_new::NodePtr m_CountNode;
    GoalGetter m_GetGoal = nullptr;
    GoalGetter m_GetPendingGoal = nullptr;
    GoalStarter m_NewGoal = nullptr;
};

} // namespace qf::app
