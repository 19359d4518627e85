// The dev services' games and stories: the product service's games
// catalogue ("/product/api/core/getGameInfo", one sell id in the query or
// several in a JSON body), the ownership service's owned games by user
// ("/drm/api/core/getOwnedGamesById", one user id in the query or several in
// a JSON body), its app-user check ("/drm/api/core/isAppUser") and the
// record of a game a user now owns ("/drm/api/core/setOwnedGame"), and the
// stories of the users' feeds ("/m2u/api/core/getUserFeedsForAllGames", by
// owners, categories and last update, newest first, paged). Read from
// "identity/games.json" and "identity/feeds.json" of the answers folder;
// ownership recorded by a request stays in memory. Every answer is JSON; a
// request the services cannot read is answered with result code -20001 and a
// message saying what is wrong. Safe to call from several connection
// threads.
#pragma once

#include "HttpService.h"

#include <memory>
#include <mutex>
#include <string>

namespace zt {

class DevGamesFeedsService {
public:
    // The largest page a feed request may ask for.
    static constexpr int kMaxPageSize = 100;

    // Reads the catalogue and the stories; without readable ones every
    // route answers 503.
    explicit DevGamesFeedsService(const std::string& answersFolder);
    ~DevGamesFeedsService();
    DevGamesFeedsService(const DevGamesFeedsService&) = delete;
    DevGamesFeedsService& operator=(const DevGamesFeedsService&) = delete;

    // False, and no data, when either text is not an object of its form.
    bool Load(const std::string& gamesJson, const std::string& feedsJson);
    static bool IsGamesFeedsRequest(const HttpRequest& request);
    HttpAnswer Answer(const HttpRequest& request);

    struct Data;

private:
    std::mutex m_Lock;
    std::unique_ptr<Data> m_Data;
};

} // namespace zt
