// The registered portrait source.
#include "worldview/ui/IPortraitSource.h"

namespace qf::app {

namespace {
IPortraitSource* s_PortraitSource = nullptr;
}

IPortraitSource::~IPortraitSource()
{
    // Only the source still registered clears the pointer; one destroyed after another was
    // installed in its place leaves the newer one registered.
    if (s_PortraitSource == this)
        s_PortraitSource = nullptr;
}

IPortraitSource* IPortraitSource::Get()
{
    return s_PortraitSource;
}

void IPortraitSource::Install(IPortraitSource* source)
{
    s_PortraitSource = source;
}

} // namespace qf::app
