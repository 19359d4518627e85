// Bytes as the help data "help.sb": the help is made from them, every event
// the data names (and one it does not) completes twice, is armed and
// disarmed, sets up a guide widget of its own, and every dialog the data
// names is asked for once per save over a new save game, with the queue's
// director in place. Nothing may crash or hang; a dialog shown once is never
// shown again.
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpManager.h"
#include "notifications/ui/NotificationDirector.h"

#include "game/IAppEngine.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/ChecksumRepair.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"

#include "FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string& HelpFuzzFolder()
{
    static zt::FuzzFolder s_Folder("help_db");
    return s_Folder.GetRoot();
}

// The save game the help marks its done dialogs in.
class FuzzEngine final : public qf::app::IAppEngine {
public:
    qf::app::ISceneGame* GetSceneGame() const override { return nullptr; }
    std::shared_ptr<qf::app::ISaveGame> GetSaveGame() const override { return m_Save; }
    bool CanSaveNow() const override { return false; }
    bool DoSave() override { return false; }

    std::shared_ptr<qf::app::SaveGame> m_Save;
};

// The symbols of the named field of each element of the root array.
std::vector<qf::app::Symbol> Named(qf::serialization::Database& database, const char* array, const char* field)
{
    std::vector<qf::app::Symbol> symbols;
    if (!database.IsValid() || !database.GetRoot().IsValid())
        return symbols;
    const qf::serialization::Array entries = database.GetRoot().GetArray(array);
    for (int index = 0; index < entries.Size() && index < 64; ++index) {
        const qf::serialization::Object entry = entries.GetObject(index);
        if (entry.IsValid())
            symbols.push_back(entry.Get<qf::app::Symbol>(field, qf::app::Symbol()));
    }
    return symbols;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = HelpFuzzFolder();
    const std::vector<uint8_t> bytes = qf::serialization::WithMatchingChecksums(data, size);
    if (!zt::FuzzFolder::WriteFile(folder + "/help.sb", bytes.data(), bytes.size()))
        std::abort();
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/published/data");
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/savegames");

    {
        FuzzEngine engine;
        engine.m_Save = std::make_shared<qf::app::SaveGame>();
        qf::app::NotificationDirector director;
        qf::app::INotificationDirector::Register(&director);
        qf::app::HelpManager help;
        qf::app::IHelpManager::Register(&help);

        qf::serialization::Database database(qf::CString("/published/data/help.sb"));
        std::vector<qf::app::Symbol> events = Named(database, "tutorials", "triggerEvent");
        events.push_back(qf::app::Symbol("HELP_FUZZ_UNKNOWN_EVENT"));
        qf::app::HelpGuideWidget guides;
        for (const qf::app::Symbol& event : events) {
            help.NotifyCompleteEvent(event);
            help.NotifyCompleteEventForZeb(nullptr, event);
            help.EnableTutorialEffect(event);
            help.SetupHelpGuide(event, &guides);
            help.ResetTutorialEffect(event);
            (void)help.GetOccurrence(event);
        }
        std::vector<qf::app::Symbol> dialogs = Named(database, "dialogs", "dialogID");
        dialogs.push_back(qf::app::Symbol("HELP_FUZZ_UNKNOWN_DIALOG"));
        for (const qf::app::Symbol& dialog : dialogs) {
            const bool first = help.TryShowTutorialDialog(dialog);
            if (help.TryShowTutorialDialog(dialog) && first)
                __builtin_trap();
        }
        director.RemoveAllNotifications();
        qf::app::IHelpManager::Deregister(&help);
        qf::app::INotificationDirector::Deregister(&director);
    }
    vfs->Clear();
    return 0;
}
