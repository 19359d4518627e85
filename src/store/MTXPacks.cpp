// The purchase restore behind the notifications' cover.
#include "store/MTXPacks.h"

#include "game/IGameApplication.h"
#include "notifications/INotificationDirector.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/Rect.h"

#include <memory>

namespace qf::app {

// Brackets the application's restore request between setting and clearing the notification
// director's background override. Without an application it returns before the director is even
// looked up.
void MTXPacks::RestorePurchases()
{
    IGameApplication* application = GetApplication();
    if (application == nullptr)
        return;
    INotificationDirector* director = INotificationDirector::GetCurrent();
    if (director != nullptr) {
        auto cover = std::make_shared<scene2d_new::Rect>(true);
        cover->SetColor(Color(0, 0, 0, 128));
        cover->SetBox(0.0f, 0.0f, float(application->GetWidth()), float(application->GetHeight()), false);
        director->SetBackgroundOverride(cover);
    }
    // The request goes out even when there is no director, since the director only carries the
    // cover.
    application->RestoreMTXPurchases();
    if (director != nullptr)
        director->SetBackgroundOverride(nullptr);
}

} // namespace qf::app
