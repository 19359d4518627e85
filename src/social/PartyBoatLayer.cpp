// Opening the party boat screen through the installed handler.
#include "social/PartyBoatLayer.h"

#include <utility>

namespace qf::app {

PartyBoatLayer::ShowHandler& PartyBoatLayer::Handler()
{
    static ShowHandler s_Handler;
    return s_Handler;
}

void PartyBoatLayer::ShowPartyBoatLayer(const std::string& context)
{
    if (const ShowHandler& handler = Handler())
        handler(context);
}

void PartyBoatLayer::SetShowHandler(ShowHandler handler)
{
    Handler() = std::move(handler);
}

} // namespace qf::app
