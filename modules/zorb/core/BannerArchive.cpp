// Banners to and from their archive keys.
#include "zorb/core/BannerArchive.h"

#include "zorb/core/CoreRoutines.h"

namespace zorb {

// The key names are shared with UnarchiveBanner: renaming one here alone would make that field
// come back empty, or the id come back as 0.
Value ArchiveBanner(const Banner& banner)
{
    Value archived = Value::MakeDictionary();
    archived.SetText("m_iBannerId", IntToNSString(banner.m_iBannerId));
    archived.SetText("m_Title", banner.m_Title);
    archived.SetText("m_URL", banner.m_URL);
    archived.Set("m_ImgData", Value::MakeData(banner.m_ImgData));
    archived.SetText("m_Type", banner.m_Type);
    return archived;
}

Banner UnarchiveBanner(const Value& archived)
{
    Banner banner;
    banner.m_iBannerId = IntOf(archived.Find("m_iBannerId"));
    banner.m_Title = archived.TextOf("m_Title");
    banner.m_URL = archived.TextOf("m_URL");
    // Find gives null for an absent key, and the image then keeps the empty bytes of a new Banner.
    if (const Value* image = archived.Find("m_ImgData"))
        banner.m_ImgData = image->AsData();
    banner.m_Type = archived.TextOf("m_Type");
    return banner;
}

} // namespace zorb
