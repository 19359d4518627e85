// The installed scene of the world-anchored widgets.
#include "worldview/ui/IWorldspaceScene.h"

#include "qf/Platform.h"

namespace qf::app {

namespace {
uint64_t s_LastViewStamp = 0;
} // namespace

IWorldspaceScene::~IWorldspaceScene()
{
    // A scene destroyed after its successor was installed leaves that successor in place.
    if (s_Installed == this)
        s_Installed = nullptr;
}

uint64_t IWorldspaceScene::NewViewStamp()
{
    // Increments before returning, so the first stamp is 1 and 0 keeps its meaning of no promise.
    return ++s_LastViewStamp;
}

bool IWorldspaceScene::IsTablet() const
{
    const Platform* platform = Platform::GetPlatform();
    // Without a platform the answer is false.
    return platform != nullptr && platform->IsTargetDeviceiPad();
}

void IWorldspaceScene::Install(IWorldspaceScene* scene)
{
    s_Installed = scene;
}

} // namespace qf::app
