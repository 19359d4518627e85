// The account platform's shipped disabled pages are published for every
// language the game ships, as UTF-8 pages of their own language.
#include "zorb/core/PlatformMessageChains.h"

#include "TestProcess.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

TEST(CRMessages, TheShippedDisabledPagesArePublishedPerLanguage)
{
    zt::RunInChildProcess([] {
        qf::VFS* vfs = qf::VFS::GetVFS();
        vfs->Clear();
        vfs->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        for (const char* language : {"en", "fr"}) {
            SCOPED_TRACE(language);
            std::optional<std::string> page = zorb::ReadShippedDisabledMessagePage(language);
            ASSERT_TRUE(page.has_value());
            EXPECT_NE(page->find(std::string("<html lang=\"") + language + "\">"), std::string::npos);
            EXPECT_NE(page->find("charset=\"utf-8\""), std::string::npos);
        }
        EXPECT_FALSE(zorb::ReadShippedDisabledMessagePage("de").has_value());
        vfs->Clear();
    });
}

} // namespace
