// MagnifyWidget's construction from its layout entity and its zoom-in.
#include "worldview/ui/MagnifyWidget.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"

namespace qf::app {

MagnifyWidget::MagnifyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

MagnifyWidget::~MagnifyWidget() = default;

void MagnifyWidget::ZoomIn()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    if (ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr)
        scene->SetFindMyZebCameraLookat();
}

} // namespace qf::app
