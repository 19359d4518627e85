// The data update run: fetch the manifest, download every listed file newer
// than the copy the device would load, check it, store it safely under
// "/updates" and hand it to its owner. Manifest text comes from the network,
// so names are checked before they become paths and the work a manifest can
// queue is bounded; every dropped file leaves one line in the log.
#include "symbols/DataUpdater.h"

#include "data/DataUpdaterTask.h"
#include "data/HouseTemplateData.h"
#include "definitions/ActionFactory.h"
#include "definitions/BuildableLotData.h"
#include "game/IGameApplication.h"
#include "maz/MAZModelFactory.h"
#include "qf/Format.h"
#include "qf/IOutputStream.h"
#include "qf/Log.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/ReplaceFile.h"
#include "qf/VFS.h"
#include "qf/debug/DebugMenu.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "ruckus/RuckusSession.h"
#include "ruckus/URLResource.h"
#include "symbols/Tweaks.h"
#include "symbols/Updatable.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>

namespace qf::app {

namespace {

// Why an update did not apply, for whoever reads the log; the player sees nothing.
log::LogBuffer s_DataUpdaterLog("DataUpdater", nullptr, true, false);

const char* const kDataUpdaterAssetPattern = "tolvane/data/{0}.sb";
const char* const kDataUpdaterManifestName = "manifest";
const char* const kDataUpdaterCheatPattern = "Game/Updates/{0} current:{1} original:{2}";

void DataUpdaterRefreshCheatsFromMenu(void* updater)
{
    static_cast<DataUpdater*>(updater)->RefreshCheats();
}

bool DataUpdaterIsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

DataUpdater::DataUpdater() = default;

DataUpdater::~DataUpdater() = default;

void DataUpdater::Begin(const std::shared_ptr<ruckus::RuckusSession>& client)
{
    if (!m_Tasks.empty())
        return;
    m_Client = client;
    m_ManifestRequest = m_Client ? m_Client->GetGameAsset(MakeURI(kDataUpdaterManifestName).c_str())
                                 : Ref<ruckus::URLResource>();
}

void DataUpdater::TryParseManifest()
{
    if (!m_ManifestRequest || !m_ManifestRequest->IsSettled())
        return;
    // A failed download's body is empty and would not load either; its own
    // reason says more.
    if (m_ManifestRequest->IsSucceeded())
        HandleManifest(m_ManifestRequest->GetBuffer());
    else
        s_DataUpdaterLog.GetStream() << "no update: the manifest download failed ("
                                     << m_ManifestRequest->GetFailure() << ")\n";
    m_ManifestRequest.reset();
}

bool DataUpdater::IsFinished()
{
    for (const std::shared_ptr<Task>& task : m_Tasks) {
        if (!task->IsFinished() || !task->m_Callback)
            continue;
        // Taken out first, so that it runs at most once whatever it does.
        std::function<void(ruckus::URLResource&)> callback = std::move(task->m_Callback);
        task->m_Callback = nullptr;
        if (task->m_Request->IsSucceeded())
            callback(*task->m_Request);
        else
            s_DataUpdaterLog.GetStream() << "dropped \"" << task->m_Name.c_str() << "\": the download failed ("
                                         << task->m_Request->GetFailure() << ")\n";
    }
    // Only tasks already handled above go: a download that settles on the
    // worker thread during the walk keeps its task (and its callback) for
    // the next call instead of being dropped unhandled.
    m_Tasks.remove_if([](const std::shared_ptr<Task>& task) { return !task->m_Callback && task->IsFinished(); });
    return !m_ManifestRequest && m_Tasks.empty();
}

void DataUpdater::RefreshCheats()
{
    std::set<CString> names;
    names.insert("social_gifts");
    for (const auto& entry : s_Updatables)
        names.insert(entry.first);
    for (const CString& name : names) {
        const CString label = Format(CString(kDataUpdaterCheatPattern), name, GetLatestVersionsFor(name).ToString(),
                                     GetOriginalVersionsFor(name).ToString());
        debug::DebugMenu::Add(label.c_str(), &DataUpdaterRefreshCheatsFromMenu, this);
    }
}

CString DataUpdater::MakeURI(const CString& fileName)
{
    return Format(CString(kDataUpdaterAssetPattern), fileName);
}

bool DataUpdater::IsSafeFileName(const CString& name)
{
    return !name.empty() && name.size() <= kMaxFileNameLength
           && std::all_of(name.begin(), name.end(), &DataUpdaterIsNameCharacter);
}

void DataUpdater::HandleManifest(const MemoryBuffer& buffer)
{
    MemoryBufferStream stream(buffer);
    serialization::Database manifest(stream);
    if (!manifest.IsValid()) {
        s_DataUpdaterLog.GetStream() << "no update: the manifest does not load\n";
        return;
    }
    const serialization::Array files = manifest.GetRoot().GetArray("files");
    if (!files.IsValid()) {
        s_DataUpdaterLog.GetStream() << "no update: the manifest has no \"files\" array\n";
        return;
    }
    int count = files.Size();
    if (count > kMaxManifestEntries) {
        log::warn.GetStream() << "DataUpdater: the manifest lists " << count << " files; only the first "
                              << kMaxManifestEntries << " are read\n";
        count = kMaxManifestEntries;
    }
    // How often each data set is listed: a repeated one gets one line,
    // however many times the manifest repeats it.
    std::map<std::string, int> listings;
    for (int i = 0; i < count; ++i) {
        const serialization::Object entry = files.GetObject(i);
        const CString name = entry.Get("name", "");
        const CString fileName = entry.Get("filename", name.c_str());
        // Checked before any path is made of them.
        if (!IsSafeFileName(name) || !IsSafeFileName(fileName)) {
            log::warn.GetStream() << "DataUpdater: skipped manifest entry " << i
                                  << ": a name is not 1 to 64 characters of A-Z, a-z, 0-9, _ and -\n";
            continue;
        }
        ++listings[name.c_str()];
        const Versions offered(entry.Get<int32_t>("streamVersion", 0), entry.Get<int32_t>("version", 0));
        const Versions local = GetLatestVersionsFor(name);
        if (offered.m_StreamVersion == local.m_StreamVersion && local.m_Version < offered.m_Version)
            UpdateFile(name, offered, fileName);
    }
    for (const auto& [name, times] : listings) {
        if (times > 1)
            log::warn.GetStream() << "DataUpdater: the manifest lists \"" << name << "\" " << times
                                  << " times; it is fetched at most once\n";
    }
}

void DataUpdater::UpdateFile(const CString& name, const Versions& expected, const CString& fileName)
{
    if (!m_Client)
        return;
    // A data set already on its way keeps its first download; a file that
    // another data set already asked for is fetched once for both.
    Ref<ruckus::URLResource> request;
    for (const std::shared_ptr<Task>& pending : m_Tasks) {
        if (pending->m_Name == name)
            return;
        if (pending->m_FileName == fileName)
            request = pending->m_Request;
    }
    if (!request)
        request = m_Client->GetGameAsset(MakeURI(fileName).c_str());
    std::shared_ptr<Task> task = CreateTask(name, request);
    task->m_FileName = fileName;
    task->m_Callback = [this, name, expected](ruckus::URLResource& settled) {
        HandleFileData(name, expected, settled.GetBuffer());
    };
    m_Tasks.push_back(std::move(task));
}

std::shared_ptr<DataUpdater::Task> DataUpdater::CreateTask(const CString& name,
                                                           const Ref<ruckus::URLResource>& request)
{
    return std::make_shared<Task>(name, request);
}

void DataUpdater::HandleFileData(const CString& name, const Versions& expected, const MemoryBuffer& buffer)
{
    if (!IsFileDataValid(name, expected, buffer)) {
        s_DataUpdaterLog.GetStream() << "dropped \"" << name.c_str()
                                     << "\": it does not load or does not carry the manifest's versions "
                                     << expected.ToString().c_str() << "\n";
        return;
    }
    if (!WriteToDisk(name, buffer)) {
        s_DataUpdaterLog.GetStream() << "dropped \"" << name.c_str() << "\": it could not be written to "
                                     << GetUpdatePath(name).c_str() << "\n";
        return;
    }
    // Without an owner the stored file is picked up at the next start.
    if (Updatable* owner = GetDataInstanceFromName(name))
        owner->ApplyDatabaseUpdate(GetUpdatePath(name));
}

bool DataUpdater::IsFileDataValid(const CString&, const Versions& expected, const MemoryBuffer& buffer)
{
    MemoryBufferStream stream(buffer);
    serialization::Database database(stream);
    if (!database.IsValid())
        return false;
    Versions carried;
    carried.LoadFromSavedVersions(database.GetRoot());
    return carried.ExactMatch(expected);
}

bool DataUpdater::WriteToDisk(const CString& name, const MemoryBuffer& buffer)
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs || !IsSafeFileName(name) || buffer.GetSize() > size_t(INT_MAX))
        return false;
    // The old copy is replaced only by a file written out whole.
    return ReplaceFile(*vfs, GetUpdatePath(name), [&buffer](IOutputStream& stream) {
        const int size = static_cast<int>(buffer.GetSize());
        return stream.Write(buffer.GetData(), size) == size && !stream.HadError();
    });
}

Updatable* DataUpdater::GetDataInstanceFromName(const CString& name)
{
    if (name == ActionFactory::kDataSetName)
        return ActionFactory::m_Instance;
    if (name == BuildableLotData::kDataSetName)
        return BuildableLotData::m_Instance;
    if (name == MAZModelFactory::kModificationsName) {
        IGameApplication* application = GetApplication();
        return application ? application->GetMAZModelFactory() : nullptr;
    }
    if (name == HouseTemplateData::kDataSetName)
        return HouseTemplateData::GetInstance();
    if (name == "tweaks")
        return Tweaks::GetUpdatable();
    auto found = s_Updatables.find(name);
    return found == s_Updatables.end() ? nullptr : found->second;
}

} // namespace qf::app
