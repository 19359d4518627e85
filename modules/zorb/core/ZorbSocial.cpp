// The installed social module, or the one that is never started.
#include "zorb/core/ZorbSocial.h"

namespace zorb {

namespace {
IZorbSocial* s_Social = nullptr;
} // namespace

IZorbSocial& ZorbSocial()
{
    static DefaultZorbSocial s_Default;
    return s_Social ? *s_Social : s_Default;
}

void SetZorbSocial(IZorbSocial* social)
{
    s_Social = social;
}

bool IsZorbSocialInstalled()
{
    return s_Social != nullptr;
}

} // namespace zorb
