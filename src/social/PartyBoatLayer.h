// The party boat screen: a menu layer named "PartyBoatLayer" that holds the
// boat's texture pack and shows its pages. Opening it from the town map goes
// through an installable handler (a test records) and otherwise does
// nothing until the screen's pages are built.
#pragma once

#include "qf/String.h"
#include "qf/layer/Layer.h"

#include <functional>
#include <string>

namespace qf::app {

class PartyBoatLayer : public Layer {
public:
    using ShowHandler = std::function<void(const std::string& context)>;

    // The boat's texture pack, held by the layer or by a notice that opens
    // over the game without it.
    static const char* const s_TexturePackPath;

    // `texturePack` names the pack the layer shows its pages with;
    // `source` says where it was opened from ("MsgBox:PARTYBOAT").
    PartyBoatLayer(const CString& texturePack, const std::string& source);
    ~PartyBoatLayer() override;

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    // Builds the boat's page, after an online update when `login` is true.
    void Setup(bool login);
    // Shows the friends leaderboard page.
    void SetupLeaderboard();
    // The pack the layer's pages use.
    void SetTexturePack(const CString& texturePack) { m_TexturePack = texturePack; }
    const CString& GetTexturePack() const { return m_TexturePack; }
    const std::string& GetSource() const { return m_Source; }
    // Whether the friends page is the one shown or pending.
    bool IsShowingLeaderboard() const { return m_ShowingLeaderboard; }

    // Refreshes the town map's party boat icon.
    static void UpdatePartyBoatIcon();

    // Opens the party boat screen, unless it is shown already; `context`
    // names where it was opened from ("Map Icon").
    static void ShowPartyBoatLayer(const std::string& context);
    // Installs what ShowPartyBoatLayer calls; an empty handler removes it.
    static void SetShowHandler(ShowHandler handler);

private:
    static ShowHandler& Handler();

    CString m_TexturePack;
    std::string m_Source;
    bool m_ShowingLeaderboard = false;
};

} // namespace qf::app
