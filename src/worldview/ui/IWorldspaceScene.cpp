// The installed scene of the world-anchored widgets.
#include "worldview/ui/IWorldspaceScene.h"

namespace qf::app {

namespace {
IWorldspaceScene* s_WorldspaceScene = nullptr;
}

IWorldspaceScene::~IWorldspaceScene()
{
    if (s_WorldspaceScene == this)
        s_WorldspaceScene = nullptr;
}

IWorldspaceScene* IWorldspaceScene::Get()
{
    return s_WorldspaceScene;
}

void IWorldspaceScene::Install(IWorldspaceScene* scene)
{
    s_WorldspaceScene = scene;
}

} // namespace qf::app
