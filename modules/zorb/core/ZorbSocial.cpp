// The installed social module, or the one that is never started.
#include "zorb/core/ZorbSocial.h"

#include "zorb/core/ISocialInfo.h"

namespace zorb {

std::unique_ptr<ISocialInfo> IZorbSocial::CreateSocialInfo()
{
    return std::make_unique<DefaultSocialInfo>();
}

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
