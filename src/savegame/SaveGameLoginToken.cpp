// The social login's access token in the save: kept sealed with this
// device's key, because the save is copied into downloaded games and
// uploaded, and a token in the clear would travel with it.
#include "savegame/SaveGameLoginToken.h"

#include "qf/SealedText.h"
#include "qf/String.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <optional>

namespace qf::app {

namespace {

constexpr const char kLoginTokenLoginData[] = "login_data";
constexpr const char kLoginTokenNetwork[] = "facebook";
constexpr const char kLoginTokenExtra[] = "extra";
constexpr const char kLoginTokenOldData[] = "facebook_data";
constexpr const char kLoginTokenField[] = "accessToken";

// The object that holds the token now; an empty handle when absent. Only
// read: a save without login data does not gain any.
serialization::Object LoginTokenHolder(serialization::Object root)
{
    serialization::Object extra = root.GetObject(kLoginTokenLoginData);
    if (extra.IsValid())
        extra = extra.GetObject(kLoginTokenNetwork);
    if (extra.IsValid())
        extra = extra.GetObject(kLoginTokenExtra);
    return extra;
}

bool LoginTokenIsText(const serialization::Object& holder)
{
    const serialization::FieldType type = holder.GetFieldType(kLoginTokenField);
    return type.m_Type == serialization::TYPE_STRING || type.m_Type == serialization::TYPE_CSTRING;
}

// The holder's token when it is a plain, non-empty text; else empty.
CString LoginTokenPlainText(const serialization::Object& holder)
{
    if (!holder.IsValid() || !LoginTokenIsText(holder))
        return CString();
    CString token = StringToCString(holder.Get<String>(kLoginTokenField));
    return SealedText::IsSealed(token) ? CString() : token;
}

} // namespace

bool SaveGameLoginToken::HoldsPlainAccessToken() const
{
    serialization::Object root = m_Database.GetRoot();
    return !LoginTokenPlainText(LoginTokenHolder(root)).empty() ||
           !LoginTokenPlainText(root.GetObject(kLoginTokenOldData)).empty();
}

void SaveGameLoginToken::SealPlainAccessToken()
{
    serialization::Object holder = LoginTokenHolder(m_Database.GetRoot());
    const CString token = LoginTokenPlainText(holder);
    if (!token.empty()) {
        // The field keeps its name and its text type, so that any reader of
        // the save still finds a text there.
        if (const std::optional<CString> sealed = SealedText::Seal(token))
            holder.Set(kLoginTokenField, StringFromCString(*sealed));
        else if (!holder.Unset(kLoginTokenField))
            holder.Set(kLoginTokenField, String());
    }
}

} // namespace qf::app
