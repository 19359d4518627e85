// CareerGoToWorkButton's construction and its Zeb.
#include "contextmenus/ui/CareerGoToWorkButton.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "people/IZebObject.h"
#include "savegame/ZebRecord.h"

namespace qf::app {

CareerGoToWorkButton::CareerGoToWorkButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

CareerGoToWorkButton::~CareerGoToWorkButton() = default;

void CareerGoToWorkButton::SetZeb(IZebObject* zeb)
{
    const ZebRecord* record = zeb != nullptr ? zeb->GetZebRecord() : nullptr;
    m_ZebID = record != nullptr ? record->GetID() : Symbol();
}

IZebObject* CareerGoToWorkButton::GetZeb() const
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine != nullptr ? engine->GetSceneGame() : nullptr;
    return (scene != nullptr && m_ZebID != Symbol()) ? scene->GetZeb(m_ZebID) : nullptr;
}

} // namespace qf::app
