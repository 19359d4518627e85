// Which copy of a replaceable data set to load (shipped or downloaded), the
// version pair every such data file carries, and the registry that maps
// data-set names to their owners.
#pragma once

#include "qf/String.h"
#include "qf/vnstl.h"

#include <cstddef>
#include <cstdint>

namespace qf::serialization {
class Object;
} // namespace qf::serialization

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
};

} // namespace qf::app
