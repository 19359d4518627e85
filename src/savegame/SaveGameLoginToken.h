// The social login's access token in a save: kept sealed with this device's
// key, because the save is copied into downloaded games and uploaded, and a
// token in the clear would travel with it.
#pragma once

namespace qf::serialization {
class Database;
} // namespace qf::serialization

namespace qf::app {

class SaveGameLoginToken {
public:
    // Over the save database's root, for the time of one load.
    explicit SaveGameLoginToken(serialization::Database& database) : m_Database(database) {}

    // Whether the save holds the social login's token in the clear: in
    // "login_data"."facebook"."extra" or in the older "facebook_data".
    bool HoldsPlainAccessToken() const;
    // Seals a plain "login_data"."facebook"."extra"."accessToken" with this
    // device's key, so that the next save carries only the sealed value;
    // without a key the token is dropped (the social login asks again),
    // never kept plain. A sealed value, or one not of text, is left as it is.
    // The replaced text stays in the database's string table: a save that
    // held a plain token must be rebuilt from its root before it is written.
    void SealPlainAccessToken();

private:
    serialization::Database& m_Database;
};

} // namespace qf::app
