// The party boat layer's state and opening it through the installed handler.
#include "social/PartyBoatLayer.h"

#include <utility>

namespace qf::app {

const char* const PartyBoatLayer::s_TexturePackPath = "/published/texturepacks_ui/event_partyboat.m3g";

PartyBoatLayer::PartyBoatLayer(const CString& texturePack, const std::string& source)
    : Layer("PartyBoatLayer"), m_TexturePack(texturePack), m_Source(source)
{
}

PartyBoatLayer::~PartyBoatLayer() = default;

void PartyBoatLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    // The boat's pages draw themselves once they are built.
    (void)renderer;
}

void PartyBoatLayer::Setup(bool login)
{
    // The boat's page (gifts, friend count, shares) is built here by the
    // party boat's page logic; so far the layer only records what it shows.
    (void)login;
    m_ShowingLeaderboard = false;
}

void PartyBoatLayer::SetupLeaderboard()
{
    m_ShowingLeaderboard = true;
}

void PartyBoatLayer::UpdatePartyBoatIcon()
{
    // The town map's icon mode is refreshed by the party boat's page logic.
}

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
