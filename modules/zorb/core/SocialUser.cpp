#include "zorb/core/SocialUser.h"

#include <cctype>
#include <cstddef>

namespace zorb {

int SocialUser::compareDisplayname(const SocialUser& other) const
{
    const std::string& a = displayname;
    const std::string& b = other.displayname;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int x = std::tolower(static_cast<unsigned char>(a[i]));
        int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace zorb
