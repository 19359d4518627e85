// What the placed objects' context menus ask of the scene: whether an object
// is still in it, the quit-job question for a live Zeb, and the menus the
// context-menu factory opens.
#include "app/SceneGame.h"

#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "people/live/ZebObject.h"
#include "ui/world/RelocateCarContextMenu.h"

namespace qf::app {

bool SceneGame::HoldsObject(const MapObject* object) const
{
    return object && m_Objects.FindFirst([object](const MapObject* listed) { return listed == object; });
}

void SceneGame::ShowQuitJobFor(IZebObject* zeb)
{
    if (auto* person = dynamic_cast<ZebObject*>(zeb))
        ShowQuitJob(person);
}

void SceneGame::InitContextMenuLayer(IMapObject* object)
{
    m_Tap.InitContextMenuLayer(dynamic_cast<MapObject*>(object));
}

void SceneGame::InstallContextMenuBuilders()
{
    ContextMenuFactory::InstallCarRelocateMenu(&RelocateCarContextMenu::Open);
    // A menu's status bar shows a placed object's recharge (never a Zeb's).
    CircularContextMenu::InstallRechargeQuery([](MapObject* target) {
        CircularContextMenu::Recharge recharge;
        if (target && !dynamic_cast<ZebObject*>(target) && target->IsRechargable()) {
            recharge.m_Rechargeable = true;
            recharge.m_Progress = target->GetRechargeProgress();
        }
        return recharge;
    });
}

} // namespace qf::app
