// The career row's set-up and its trophy button.
#include "contextmenus/ui/CareerItem.h"

#include "game/IGameApplication.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/IZebObject.h"
#include "savegame/ZebRecord.h"

namespace qf::app {

const CareerItemSetupForCareer& CareerItem::s_ItemSetupForCareer = CareerItemSetupForCareer::s_Instance;
const CareerItemSetupForHobby& CareerItem::s_ItemSetupForHobby = CareerItemSetupForHobby::s_Instance;

CareerItem::CareerItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : UIListItem(entity)
{
}

CareerItem::CareerItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

CareerItem::~CareerItem() = default;

void CareerItem::Setup(const ICareerItemSetup& setup, IZebObject* zeb)
{
    m_TrophyHobby = Symbol();
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    if (setup.IsHobby() && record)
        m_TrophyHobby = record->GetCurrentHobby().GetID();
}

void CareerItem::OnTrophyButtonPressed()
{
    if (m_TrophyHobby == Symbol())
        return;
    IGameApplication* application = GetApplication();
    NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr;
    if (director)
        director->AddHobbyCollectiblesDialog(m_TrophyHobby, Symbol());
}

} // namespace qf::app
