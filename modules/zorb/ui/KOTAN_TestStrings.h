// Test support for the overlay's lists and popups: a string table in which
// every key's text is its key name (some with the placeholder they carry),
// published under a root of the test's own and loaded by the string
// manager for as long as the object lives.
#pragma once

#include "zorb/core/KOTAN_StringManager.h"

#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <filesystem>
#include <map>
#include <string>

namespace zorb::test {

class KeyNameStrings {
public:
    // `texts` replaces the key name of some keys.
    explicit KeyNameStrings(const std::map<std::string, std::string>& texts = {})
    {
        qf::serialization::Database database;
        qf::serialization::Array array = database.GetRoot().GetOrCreateObject("stringdata").GetOrCreateArray(
            "stringpairs", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0),
            KOTAN_StringManager::kKeyCount);
        for (int key = 0; key < KOTAN_StringManager::kKeyCount; ++key) {
            const std::string name = KOTAN_StringManager::keyName(key);
            const auto found = texts.find(name);
            qf::serialization::Object pair = array.GetOrCreateObject(key);
            pair.Set("stringid", qf::CString(name.c_str()));
            pair.Set("string", qf::CString((found != texts.end() ? found->second : name).c_str()));
        }
        qf::MemoryBuffer buffer;
        qf::MemoryBufferStream stream(buffer);
        database.Save(stream);
        const std::string bytes(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
        const std::string root = zt::MakeTempDir("kotan-key-strings");
        std::filesystem::create_directories(root + "/strings/en");
        zt::WriteFile(root + "/strings/en/kotan.sb", bytes);
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(root.c_str()), "/published");
        // Another id first, so that English is read again from this table.
        KOTAN_StringManager::getSharedInstance()->setLanguage(4);
        KOTAN_StringManager::getSharedInstance()->setLanguage(2);
    }
    ~KeyNameStrings()
    {
        qf::VFS::GetVFS()->Clear();
        KOTAN_StringManager::getSharedInstance()->setLanguage(4);
    }
    KeyNameStrings(const KeyNameStrings&) = delete;
    KeyNameStrings& operator=(const KeyNameStrings&) = delete;
};

} // namespace zorb::test
