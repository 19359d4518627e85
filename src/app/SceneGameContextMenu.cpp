// What the placed objects' context menus ask of the scene: whether an object
// is still in it, and the quit-job question for a live Zeb.
#include "app/SceneGame.h"

#include "people/live/ZebObject.h"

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

} // namespace qf::app
