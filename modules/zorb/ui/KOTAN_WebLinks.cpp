/*
 * Judges an address by its text alone: by the scheme before its first "://", or by a leading "#".
 */
#include "zorb/ui/KOTAN_WebLinks.h"

#include <algorithm>
#include <cctype>

namespace zorb {

bool KOTAN_IsWebAddress(const std::string& address)
{
    const size_t colon = address.find("://");
    if (colon == std::string::npos)
        return false;
    std::string scheme = address.substr(0, colon);
    // "HTTPS" becomes "https"; unsigned char keeps tolower defined for bytes above 127.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

bool KOTAN_IsInPageAnchor(const std::string& address)
{
    return !address.empty() && address.front() == '#';
}

} // namespace zorb
