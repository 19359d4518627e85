// Bytes as the appearance object of a Zeb record: the database's root read
// as an appearance record, put into a Zeb record, and a Zeb assembled from it
// (for the world and for display), re-dressed and its textures queued for
// release, over the small adult female set of the assembly's test support.
#include "world/model/MAZModelAssembly.h"
#include "world/model/MAZModelTestSupport.h"
#include "world/model/ModelTestSupport.h"

#include "FuzzFolder.h"

#include "maz/MAZDescription.h"
#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Node.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/ZebRecord.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace {

volatile int g_RecordSink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zt::FuzzFolder s_Folder("mazrecord");
    static qf::app::test::TreeCache s_Cache;
    static qf::app::test::CacheApplication s_Application(&s_Cache);
    static qf::app::MAZModelFactory s_Factory;
    static qf::app::test::MAZModelFiles s_Files(s_Cache, s_Factory);
    static const bool s_Ready = [] {
        std::filesystem::create_directories(s_Folder.GetRoot() + "/data");
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(s_Folder.GetRoot().c_str()),
                                 "/published");
        s_Application.m_Factory = &s_Factory;
        qf::app::MAZModelAssembly::Install(s_Factory);
        const bool shipped = s_Files.ShipAdultFemale();
        s_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
        return shipped;
    }();
    if (!s_Ready)
        return 0;
    // Written in the folder, read through the file system as the game reads a save.
    if (!zt::FuzzFolder::WriteFile(s_Folder.GetRoot() + "/record.sb", data, size))
        return 0;
    qf::serialization::Database database(qf::CString("/published/record.sb"));
    if (!database.IsValid())
        return 0;

    qf::app::MAZDescription read;
    qf::app::MAZDescription::Deserialize(read, database.GetRoot(), 0);
    // The Zeb record is written into a save database of its own.
    auto save = std::make_shared<qf::serialization::Database>();
    qf::app::ZebRecord record(nullptr, save, save->CreateObject());
    record.SetMAZDescription(read, qf::app::MAZDescription::Default);
    const qf::app::MAZDescription look = record.GetMAZDescription(qf::app::MAZDescription::Default);

    int sink = 0;
    for (const bool display : {false, true}) {
        midp::ReferenceCountedPointer<::m3g::Node> node(s_Factory.CreateModel(look, display));
        if (node) {
            s_Factory.ModifyModel(node.get(), qf::app::test::MAZModelFiles::AdultFemale(), display);
            sink += node->GetUserID();
        }
    }
    sink += s_Factory.GetAnimData3D(look) ? 1 : 0;
    s_Factory.UncacheTextures(look, qf::app::test::MAZModelFiles::AdultFemale());
    s_Factory.UncacheTextures(look);
    s_Factory.OnUpdate();
    s_Factory.OnUpdate();
    g_RecordSink = sink;
    return 0;
}
