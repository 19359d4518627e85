// The party boat screen as the town map opens it: the screen itself is the
// social work's; until then opening it goes to an installable handler (a
// test records) and otherwise does nothing.
#pragma once

#include <functional>
#include <string>

namespace qf::app {

class PartyBoatLayer {
public:
    using ShowHandler = std::function<void(const std::string& context)>;

    // Opens the party boat screen, unless it is shown already; `context`
    // names where it was opened from ("Map Icon").
    static void ShowPartyBoatLayer(const std::string& context);
    // Installs what ShowPartyBoatLayer calls; an empty handler removes it.
    static void SetShowHandler(ShowHandler handler);

private:
    static ShowHandler& Handler();
};

} // namespace qf::app
