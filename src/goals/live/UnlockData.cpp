// The process's unlock data, made when the application loads it.
#include "goals/live/UnlockData.h"

#include <utility>

namespace qf::app {

namespace {

std::unique_ptr<UnlockData>& UnlockDataInstance()
{
    static std::unique_ptr<UnlockData> s_Instance;
    return s_Instance;
}

} // namespace

void UnlockData::InitialiseInstance(const char* databaseName)
{
    UnlockDataInstance().reset(new UnlockData(databaseName));
}

void UnlockData::SetInstance(std::unique_ptr<UnlockData> instance)
{
    UnlockDataInstance() = std::move(instance);
}

UnlockData* UnlockData::GetInstance()
{
    return UnlockDataInstance().get();
}

void UnlockData::DestroyInstance()
{
    UnlockDataInstance().reset();
}

} // namespace qf::app
