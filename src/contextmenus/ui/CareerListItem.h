// CareerListItem: one offer of the career dialog, a career at a level and,
// for careers with shifts, one of its shifts. It shows pay, experience,
// workplace, work days and hours and the icon; its state says whether it
// starts or changes the job, quits the current one, or is greyed out until
// the workplace building is unlocked.
#pragma once

#include "toolkit/LayoutWidget.h"
#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Career;

class CareerListItem : public UIListItem {
public:
    enum CareerItemState : int {
        // The workplace building is not unlocked: the item is disabled.
        Locked = 0,
        // "BTN_YES" starts or changes to this career and shift.
        Available = 1,
        // The Zeb's own career and shift: "BTN_QUIT_JOB" quits it.
        CurrentJob = 2,
    };

    // As the layouts make it; the dialog gives each offer its id.
    explicit CareerListItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    CareerListItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerListItem() override;

    // Keeps the offer and fills the item: texts, numbers, icon, and the
    // state's button bound to the handler (none for a locked item); only the
    // current job shows the quit button, every other offer the take-job one.
    // A shift index past the career's shifts shows the level's own hours.
    void Setup(const Career* career, int levelIndex, int shiftIndex, CareerItemState state,
               const ButtonMethod& handler);

    // Shows the number with digit grouping in the node, whether the layout
    // made it a text box or a plain text.
    static void ShowNumber(LayoutWidget& widget, const char* node, int value);

    const Career* GetCareer() const { return m_Career; }
    int GetLevelIndex() const { return m_LevelIndex; }
    int GetTimeRangeIndex() const { return m_TimeRangeIndex; }
    CareerItemState GetState() const { return m_State; }
    // The start of work of the offer's level at its shift, in minutes after
    // midnight: the list's order within a group.
    int GetStartTime() const { return m_StartTime; }

private:
    int m_LevelIndex = 0;
    // -1 for a career without shifts.
    int m_TimeRangeIndex = -1;
    const Career* m_Career = nullptr;
    CareerItemState m_State = Locked;
    int m_StartTime = 0;
};

} // namespace qf::app
