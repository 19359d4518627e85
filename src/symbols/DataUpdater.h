// Which copy of a replaceable data set to load (shipped or downloaded), the
// version pair every such data file carries, and the registry that maps
// data-set names to their owners; and the update run that downloads newer
// copies (its members are built with the data tables, above the back-end
// client).
#pragma once

#include "qf/RefCounted.h"
#include "qf/String.h"
#include "qf/vnstl.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

namespace qf {
class MemoryBuffer;
} // namespace qf

namespace qf::serialization {
class Object;
} // namespace qf::serialization

namespace qf::ruckus {
class RuckusSession;
class URLResource;
} // namespace qf::ruckus

namespace qf::app {

class Updatable;

// The static side picks and names files and keeps the registry; the updater
// instance that downloads newer copies builds on it.
class DataUpdater {
public:
    // The version pair of a data file, read from its root's "stream_version"
    // and "version"; -1 stands for a missing value.
    struct Versions {
        Versions() = default;
        Versions(int32_t streamVersion, int32_t version) : m_StreamVersion(streamVersion), m_Version(version) {}

        // Both the stream versions and the versions are equal.
        bool ExactMatch(const Versions& other) const;
        // "v<stream version>:<version>", for log lines and developer labels.
        CString ToString() const;
        // From a valid object, "version" and "stream_version" (-1 when
        // missing); an object that is not valid leaves both as they were.
        void ReadFrom(const serialization::Object& object);
        // Both -1, then as ReadFrom.
        void LoadFromSavedVersions(const serialization::Object& object);
        // Writes "version" and "stream_version" as 32-bit integers into a
        // valid object (an existing field of a compatible type keeps its
        // type); does nothing for an object that is not valid.
        void WriteTo(serialization::Object object) const;

        int32_t m_StreamVersion = -1;
        int32_t m_Version = -1;
    };

    struct NameHash {
        size_t operator()(const CString& name) const;
    };
    // Data-set name to owner; a null owner marks a name without a live owner.
    using UpdatableMap = vnstl::hash_map<CString, Updatable*, NameHash>;

    // "/published/data/<name>.sb": the shipped copy.
    static CString GetOriginalPath(const CString& name);
    // "/updates/<name>.sb": the downloaded copy.
    static CString GetUpdatePath(const CString& name);

    // The downloaded copy when it exists, has the shipped copy's stream
    // version and a strictly greater version; otherwise the shipped copy.
    // Files the name with a null owner when the registry does not know it.
    static CString GetLatestFileFor(const CString& name);
    // The pairs of the shipped copy and of the copy GetLatestFileFor picks;
    // (-1, -1) for a file that does not load.
    static Versions GetOriginalVersionsFor(const CString& name);
    static Versions GetLatestVersionsFor(const CString& name);

    // Sets the name's owner, filing the name when needed.
    static void RegisterUpdatable(const CString& name, Updatable* updatable);
    // Sets the name's owner to null, filing the name when needed.
    static void DeregisterUpdatable(const CString& name);

    // Entries are inserted or overwritten, never erased. No lock: it is
    // filled while the game loads and read on the game thread afterwards.
    static UpdatableMap s_Updatables;

    // ---- The update run -------------------------------------------------
    // Every member below runs on the game thread; the back-end client moves
    // the bytes on its own worker thread.

    // One download of a run (data/DataUpdaterTask.h).
    class Task;

    // Manifest entries read per run; the rest are skipped, so that a broken
    // manifest cannot queue unbounded work.
    static constexpr int kMaxManifestEntries = 1024;
    // A data-set or asset file name is 1 to this many characters of
    // [A-Za-z0-9_-]: it becomes part of local and remote paths.
    static constexpr size_t kMaxFileNameLength = 64;

    DataUpdater();
    ~DataUpdater();
    DataUpdater(const DataUpdater&) = delete;
    DataUpdater& operator=(const DataUpdater&) = delete;

    // Starts a run (fetches the manifest) unless downloads are pending.
    void Begin(const std::shared_ptr<ruckus::RuckusSession>& client);
    // Reads the manifest once its download has settled, and starts the
    // downloads it asks for.
    void TryParseManifest();
    // Completes settled downloads (validate, write, hand to the owner) and
    // drops them; true when the run is over.
    bool IsFinished();
    // Developer menu lines with the versions of every known data set.
    void RefreshCheats();

    // "tolvane/data/<fileName>.sb".
    static CString MakeURI(const CString& fileName);
    // Whether `name` may be used as a data-set or asset file name.
    static bool IsSafeFileName(const CString& name);

    void HandleManifest(const MemoryBuffer& buffer);
    // Queues the download of `fileName` for the data set `name`, unless that
    // data set is on its way already; data sets that name one file share its
    // one request.
    void UpdateFile(const CString& name, const Versions& expected, const CString& fileName);
    static std::shared_ptr<Task> CreateTask(const CString& name, const Ref<ruckus::URLResource>& request);
    void HandleFileData(const CString& name, const Versions& expected, const MemoryBuffer& buffer);
    // The buffer loads as a database whose root carries exactly `expected`.
    static bool IsFileDataValid(const CString& name, const Versions& expected, const MemoryBuffer& buffer);
    // Stores the buffer as the downloaded copy of `name`: written whole to a
    // temporary file first and renamed over the old copy only then, so a
    // failure leaves the old copy as it was (and no temporary file).
    static bool WriteToDisk(const CString& name, const MemoryBuffer& buffer);
    // The owner of the data set, or null.
    static Updatable* GetDataInstanceFromName(const CString& name);

private:
    std::list<std::shared_ptr<Task>> m_Tasks;
    std::shared_ptr<ruckus::RuckusSession> m_Client;
    Ref<ruckus::URLResource> m_ManifestRequest;
};

} // namespace qf::app
