// zkotanlogin: writes the platform SDK's preference files of a root that is
// logged in on a device the dev services' account store names under
// "devices": the device's id (documents) and the social cache holding the
// account's user id, encrypted token and nodus id (caches), through the
// SDK's own archive and preference code. A run on a copy of the root then
// logs that account in automatically against the dev services, which answer
// the device's latest user id with it.
//   zkotanlogin ACCOUNTS_JSON OUTPUT_ROOT
#include "zorb/core/Preferences.h"
#include "zorb/core/Value.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/core/ValueJson.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int KotanLoginFailure(const std::string& text)
{
    std::fprintf(stderr, "zkotanlogin: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return KotanLoginFailure("usage: zkotanlogin ACCOUNTS_JSON OUTPUT_ROOT");
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    zorb::Value store;
    if (!in || !(text << in.rdbuf()) || !zorb::ParseJson(text.str(), store) || !store.IsDictionary())
        return KotanLoginFailure(std::string("cannot read the account store ") + argv[1]);
    const zorb::Value* devices = store.Find("devices");
    if (!devices || !devices->IsDictionary() || devices->Size() == 0)
        return KotanLoginFailure("the account store names no device");
    // The first device and the account last logged in on it.
    const auto& [deviceId, nodusId] = *devices->Entries().begin();
    const zorb::Value* users = store.Find("users");
    const zorb::Value* account = nullptr;
    if (users && users->IsArray())
        for (const zorb::Value& user : users->Elements())
            if (nodusId.IsText() && user.TextOf("nodusId") == nodusId.AsText())
                account = &user;
    if (!account || account->TextOf("uid").empty() || account->TextOf("encryptedToken").empty())
        return KotanLoginFailure("the device's account has no user id or encrypted token");

    const std::string root = argv[2];
    zorb::SetPreferenceFolders(root + "/documents/zorb", root + "/caches/zorb");
    zorb::Value cache = zorb::Value::MakeDictionary();
    cache.SetText("vnMobileID", account->TextOf("uid"));
    cache.SetText("encryptedToken", account->TextOf("encryptedToken"));
    cache.SetText("nodusId", account->TextOf("nodusId"));
    // The token is a credential: the file is this user's alone.
    if (!zorb::SavePreferences(zorb::ArchiveValue(zorb::Value::MakeText(deviceId)), "VNDeviceId", false, false) ||
        !zorb::SavePreferences(zorb::ArchiveValue(cache), "kotanCache", true, false, true))
        return KotanLoginFailure("cannot write the preference files under " + root);
    return 0;
}
