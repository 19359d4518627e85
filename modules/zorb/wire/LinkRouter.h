// Where the SDK sends a link it opens: this app's own links and plain paths
// to the game, web links to the system. The social overlay's links go
// nowhere until the overlay exists.
#pragma once

#include <optional>
#include <string>

namespace zorb {

// An empty link is handled; this app's own scheme ("vn<sell id>://" or
// "vn<product id>://") reaches the game as event 56 with the link from the
// scheme's last "/" on; another link with "://" goes to the system only when
// it is http or https (others are refused with a log line, as links come
// from servers); a link without "://" reaches the game whole. False when
// nothing took it.
bool OpenURLFromZORB(const std::string& url);
// A server's link (a message's button): only http, https and this app's own
// scheme are opened, through `OpenURLFromZORB`; false for any other.
bool OpenServerLink(const std::string& url);

// Opens another of the maker's games by its sell id's link, else by its
// product id's, each carrying this app's product id and `sourceUI`; true
// when one was opened. Links go through `OpenURLFromZORB`.
bool SBLaunchGame(int sellId, int productId, const std::string& sourceUI);

// Starts a challenge of `challengedId` by `challengerId` in a game (a
// negative sell or product id stands for this app's). This app's own
// challenge link goes to the game as event 142 at once; another game's is
// opened by its sell id's link, else its product id's, and when neither
// opens the game gets event 143 with the product id's link. True only when
// another game's link was opened.
bool SBInitiateChallenge(const std::string& challengerId, const std::string& challengedId, int sellId,
                         int productId, const std::string& sourceUI);
// Accepts a received challenge with the challenger's `metadata` the same
// way: this app's own link reaches the game as event 144, another game's
// that opens nowhere as 145 with its product id's link.
bool SBAcceptChallenge(const std::string& metadata, int sellId, int productId, const std::string& sourceUI);
// Opens another of the maker's games (a negative id stands for this app's)
// by its sell id's link, else its product id's, with the launch parameters
// and `extra` when given; true when one was opened.
bool SBInitiateAppLaunch(int sellId, int productId, const std::string& sourceUI,
                         const std::optional<std::string>& extra);

} // namespace zorb
