// The installed answers, read on the game thread and by loaders.
#include "definitions/ActionServices.h"

namespace qf::app {

namespace {

ActionServices& InstalledActionServices()
{
    static ActionServices s_Services;
    return s_Services;
}

} // namespace

void InstallActionServices(const ActionServices& services)
{
    InstalledActionServices() = services;
}

const ActionServices& GetActionServices()
{
    return InstalledActionServices();
}

} // namespace qf::app
