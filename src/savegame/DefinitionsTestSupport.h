// Test support for the definition tables: stored enums with a name order of
// the test's choosing, in databases built in code, and a "/published" folder
// of the test's own to ship them in.
#pragma once

#include "data/DataTableTestSupport.h"
#include "definitions/StoredEnumTestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

namespace qf::app::test {

// Mounts a fresh folder as "/published" for each test.
class DefinitionTablesTest : public testing::Test {
public:
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("definitions");
        std::filesystem::create_directories(m_Root + "/data");
        VFS* vfs = VFS::GetVFS();
        vfs->Clear();
        vfs->Mount(std::make_shared<PosixFileSystem>(), CString(m_Root.c_str()), "/published");
    }

    void TearDown() override { VFS::GetVFS()->Clear(); }

    // Writes the database as "/published/data/<name>.sb".
    void Ship(const char* name, serialization::Database& database) const
    {
        const std::string image = DatabaseImage(database);
        ASSERT_FALSE(image.empty());
        ASSERT_TRUE(zt::WriteFile(m_Root + "/data/" + name + ".sb", image));
    }

private:
    std::string m_Root;
};

} // namespace qf::app::test
