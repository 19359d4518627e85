// The shared two-locale fixture read the way start-up mounts a language: the
// fixture's tree at "/published", the language's string folder over it and
// its localised pack folder over the packs' root copy. A language without
// folders falls back to the English root copies.
#include "qf/scene2dnew/TexturePack.h"
#include "qf/scene2dnew/strings/TextManager.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/Symbol.h"
#include "qf/VFS.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

void TwoLocalesMount(const std::string& hal)
{
    const std::string root = ZT_FIXTURES_DIR "/two-locales";
    const std::string strings = root + "/strings/" + hal;
    const std::string localized = root + "/texturepacks_ui/localized/" + hal;
    auto files = std::make_shared<qf::PosixFileSystem>();
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    vfs->Mount(files, qf::CString(root.c_str()), "/published");
    vfs->Mount(files, qf::CString(strings.c_str()), "/published");
    vfs->Mount(files, qf::CString(localized.c_str()), "/published/texturepacks_ui/localized");
}

TEST(TwoLocalesFixture, EachLanguageReadsItsOwnTableAndPackAndAnUnknownOneTheEnglishRootCopies)
{
    struct Case {
        const char* m_Hal;
        std::wstring m_Okay;
        std::wstring m_Language;
        int m_BadgeWidth;
    };
    const Case cases[] = {
        {"en", L"OK", L"English", 4},
        {"fr", L"D'accord", L"Fran\u00e7ais", 6},
        {"xx", L"OK", L"English", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Hal);
        TwoLocalesMount(c.m_Hal);
        qf::TextManager manager;
        manager.LoadStringTable("/published/strings.sb");
        EXPECT_EQ(std::wstring(manager.GetString(qf::Symbol("STRING_OKAY")).c_str()), c.m_Okay);
        EXPECT_EQ(std::wstring(manager.GetString(qf::Symbol("STRING_LANGUAGE")).c_str()), c.m_Language);

        auto pack = qf::TexturePack::Load(qf::CString("/published/texturepacks_ui/localized/ui_localized.m3g"));
        ASSERT_NE(pack, nullptr);
        ASSERT_TRUE(pack->IsValid());
        auto badge = pack->GetImage("lang_badge");
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->GetWidth(), c.m_BadgeWidth);
    }
    qf::VFS::GetVFS()->Clear();
}

} // namespace
