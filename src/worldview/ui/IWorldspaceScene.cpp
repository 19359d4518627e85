// The installed scene of the world-anchored widgets.
#include "worldview/ui/IWorldspaceScene.h"

namespace qf::app {

namespace {
IWorldspaceScene* s_WorldspaceScene = nullptr;
uint64_t s_LastViewStamp = 0;
} // namespace

IWorldspaceScene::~IWorldspaceScene()
{
    if (s_WorldspaceScene == this)
        s_WorldspaceScene = nullptr;
}

IWorldspaceScene* IWorldspaceScene::Get()
{
    return s_WorldspaceScene;
}

uint64_t IWorldspaceScene::NewViewStamp()
{
    return ++s_LastViewStamp;
}

void IWorldspaceScene::Install(IWorldspaceScene* scene)
{
    s_WorldspaceScene = scene;
}

} // namespace qf::app
