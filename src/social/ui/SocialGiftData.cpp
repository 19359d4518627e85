// The gift data set's owner and its gift list.
#include "social/ui/SocialGiftData.h"

#include "qf/serialization/Object.h"
#include "symbols/UpdatableDatabase.h"

namespace qf::app {

UpdatableDatabase& GetSocialGiftDatabase()
{
    static UpdatableDatabase s_Database(CString("social_gifts"));
    return s_Database;
}

serialization::Array GetSocialGiftArray()
{
    UpdatableDatabase& database = GetSocialGiftDatabase();
    if (!database.IsValid())
        return {};
    return database.GetRoot().GetArray("giftArray");
}

} // namespace qf::app
