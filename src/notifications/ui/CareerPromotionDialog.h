// CareerPromotionDialog: a dialog of the notification queue, from the
// notifications, dialogs and screens. So far what layouts need of it (it is
// made from its layout entity) and what a level unlocks, which the person's
// choice of promotion layout asks too; its subsystem fills in the rest.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <memory>
#include <utility>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Career;

class CareerPromotionDialog : public NotificationWidget {
public:
    explicit CareerPromotionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerPromotionDialog() override;

    // ---- careers: what a level unlocks ----
    // One appearance thumbnail: its path and its text id.
    using MAZThumbnail = std::pair<CString, Symbol>;
    // Empties the lists and zeroes the numbers, then fills them for the
    // career's level: the inventory icons of the object types its unlock
    // event unlocks (none once that event has been triggered), the
    // appearance thumbnails of the event, and the level's fallback
    // experience, town value, lifestyle points and Zebcoins. A level outside
    // the career's levels, or no career, unlocks nothing.
    static void GetUnlocks(const Career* career, int level, vnstl::vector<CString>& images,
                           vnstl::vector<MAZThumbnail>& mazThumbnails, int& xp, int& townValue,
                           int& lifestylePoints, int& zebcoins);
    // ---- end careers ----
};

} // namespace qf::app
