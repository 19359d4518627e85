// CareerDialog: the job offers for one Zeb, queued by the notification
// director. One item per career the Zeb's kind of person can take (one per
// shift for careers with shifts): available ones start or change the job,
// the current job's item quits it, and careers whose workplace building is
// still locked are greyed out at the end of the list.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new {
class Node;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Career;
class CareerListItem;
class IZebObject;
class UIList;

class CareerDialog : public NotificationWidget {
public:
    static constexpr const char* kLayout = "hud_career";
    // The offers' layouts: an adult's, and everyone else's.
    static constexpr const char* kAdultItemLayout = "job_offer2";
    static constexpr const char* kTweenItemLayout = "job_offer_tween";

    explicit CareerDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerDialog() override;

    // The widget's own set-up, then the close button.
    void Init() override;

    // Fills the list with the careers open to the Zeb (not owned; it must
    // outlive the dialog's set-up only: the handlers find it again by id).
    void Setup(IZebObject* zeb);
    // Whether the dialog offers any career; a Zeb with none gets no dialog.
    bool HasCareers() const;

    // Creates, sets up and adds one offer; nothing when its layout cannot be
    // made.
    void AddCareerListItem(IZebObject* zeb, const Career* career, int levelIndex, int shiftIndex);

    // The presses of the offers.
    void StartCareer(const Career* career, int levelIndex, int shiftIndex);
    void ChangeCareer(const Career* career, int levelIndex, int shiftIndex);
    void OnPressQuitJob();

    // The list's order: unlocked offers before locked ones; within each
    // group by the level's start time at the offer's shift, then career id,
    // then shift index, so that the order never depends on insertion.
    static int CareerCompare(const std::shared_ptr<scene2d_new::Node>& a,
                             const std::shared_ptr<scene2d_new::Node>& b);

    const std::shared_ptr<UIList>& GetList() const { return m_List; }

private:
    // The Zeb the offers are for, found again by its id: a confirmation
    // outlives the dialog, and the Zeb may have left the scene by then.
    IZebObject* FindZeb() const;

    IZebObject* m_Zeb = nullptr;
    Symbol m_ZebID;
    std::shared_ptr<UIList> m_List;
};

} // namespace qf::app
