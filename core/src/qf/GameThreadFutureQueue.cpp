// The game-thread future queue's registration with the platform.
#include "qf/GameThreadFutureQueue.h"

#include "qf/Platform.h"

namespace qf {

GameThreadFutureQueue::GameThreadFutureQueue()
{
    if (Platform* platform = Platform::GetPlatform())
        platform->AddPlatformDelegate(this);
}

GameThreadFutureQueue::~GameThreadFutureQueue()
{
    if (Platform* platform = Platform::GetPlatform())
        platform->RemovePlatformDelegate(this);
}

void GameThreadFutureQueue::OnRunLoopTick()
{
    Flush();
}

} // namespace qf
