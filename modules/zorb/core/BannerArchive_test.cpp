/*
 * Takes a banner from a JSON answer through its keyed archive and the archive's byte form and
 * back, then compares the fields. Going through real bytes shows that the image survives storage,
 * not just a copy in memory. It ends with a changed copy and an archive without keys.
 */
#include "zorb/core/BannerArchive.h"

#include "zorb/core/ValueArchive.h"
#include "zorb/core/ValueJson.h"

#include <gtest/gtest.h>

namespace {

TEST(ZorbBannerArchive, ABannerReadBackKeepsItsFieldsAndCopiesAreIndependent)
{
    zorb::Value answer;
    ASSERT_TRUE(zorb::ParseJson(R"({"bannerId":"12","title":"Sale","url":"http://x/y","type":"store",
                                    "image":"iVBORw0K\nGgo="})",
                                answer));
    const zorb::Banner banner = zorb::GetBannerObj(answer);
    // The image text is broken by a line feed in the middle, and these eight bytes show that
    // decoding passes over it.
    ASSERT_EQ(banner.m_ImgData, (zorb::Value::Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));

    const zorb::Value archived = zorb::ArchiveBanner(banner);
    // The id travels as its text.
    EXPECT_EQ(archived.TextOf("m_iBannerId"), "12");
    const std::vector<uint8_t> bytes = zorb::ArchiveValue(archived);
    zorb::Value read;
    ASSERT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), read));
    const zorb::Banner back = zorb::UnarchiveBanner(read);
    EXPECT_EQ(back.m_iBannerId, 12);
    EXPECT_EQ(back.m_Title, "Sale");
    EXPECT_EQ(back.m_URL, "http://x/y");
    EXPECT_EQ(back.m_Type, "store");
    EXPECT_EQ(back.m_ImgData, banner.m_ImgData);

    zorb::Banner copy = back;
    copy.m_Title = "Other";
    copy.m_ImgData.clear();
    EXPECT_EQ(back.m_Title, "Sale");
    EXPECT_FALSE(back.m_ImgData.empty());

    // An archive without the keys gives an empty banner with id 0.
    const zorb::Banner empty = zorb::UnarchiveBanner(zorb::Value::MakeDictionary());
    EXPECT_EQ(empty.m_iBannerId, 0);
    EXPECT_TRUE(empty.m_Title.empty() && empty.m_ImgData.empty());
}

} // namespace
