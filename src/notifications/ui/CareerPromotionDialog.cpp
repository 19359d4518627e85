// CareerPromotionDialog's construction from its layout entity, and what a
// career level unlocks.
#include "notifications/ui/CareerPromotionDialog.h"

#include "data/Triggers.h"
#include "game/IGameApplication.h"
#include "maz/MAZModelFactory.h"
#include "savegame/Career.h"
#include "savegame/CareerLevel.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"

namespace qf::app {

CareerPromotionDialog::CareerPromotionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

CareerPromotionDialog::~CareerPromotionDialog() = default;

// ---- careers: what a level unlocks ----

void CareerPromotionDialog::GetUnlocks(const Career* career, int level, vnstl::vector<CString>& images,
                                       vnstl::vector<MAZThumbnail>& mazThumbnails, int& xp, int& townValue,
                                       int& lifestylePoints, int& zebcoins)
{
    images.clear();
    mazThumbnails.clear();
    xp = 0;
    townValue = 0;
    lifestylePoints = 0;
    zebcoins = 0;
    // The career's level list reads a level outside it as its first or an
    // empty one; a level outside it unlocks nothing here.
    if (!career || level < 0 || level >= career->GetLevelCount())
        return;
    const CareerLevel reached = career->GetLevel(level);
    const Symbol event = reached.GetUnlockEvent();
    IGameApplication* application = GetApplication();
    if (const MAZModelFactory* appearances = application ? application->GetMAZModelFactory() : nullptr)
        appearances->GetThumbnailsByUnlockEvent(event, mazThumbnails);
    // Asked without consuming a one-shot record: the layout and the dialog
    // ask the same question and must get the same answer.
    Symbol value;
    const ObjectFactory* types = ObjectFactory::GetInstance();
    if (types && int(event) != 0 && !Triggers::Get().IsActive(event, value)) {
        for (const ObjectType* type :
             types->FindObjectTypes([&event](const ObjectType* type) { return type->GetUnlockEvent() == event; }))
            images.push_back(type->GetInventoryIconPath());
    }
    xp = reached.GetUnlockXPFallback();
    townValue = reached.GetUnlockTVFallback();
    lifestylePoints = reached.GetUnlockLPFallback();
    zebcoins = reached.GetUnlockZebcoinsFallback();
}

} // namespace qf::app
