// The version pair of a replaceable data file: reading it from a data object,
// writing it into a saved one, and comparing and printing it.
#include "symbols/DataUpdater.h"

#include "qf/serialization/Object.h"

#include <string>

namespace qf::app {

namespace {

const char* const kVersionsStreamKey = "stream_version";
const char* const kVersionsVersionKey = "version";

} // namespace

bool DataUpdater::Versions::ExactMatch(const Versions& other) const
{
    return m_StreamVersion == other.m_StreamVersion && m_Version == other.m_Version;
}

CString DataUpdater::Versions::ToString() const
{
    // Plain decimals: the engine formatter would group digits by locale.
    const std::string text = "v" + std::to_string(m_StreamVersion) + ":" + std::to_string(m_Version);
    return CString(text.data(), text.size());
}

void DataUpdater::Versions::ReadFrom(const serialization::Object& object)
{
    if (!object.IsValid())
        return;
    m_Version = object.Get<int32_t>(kVersionsVersionKey, -1);
    m_StreamVersion = object.Get<int32_t>(kVersionsStreamKey, -1);
}

void DataUpdater::Versions::LoadFromSavedVersions(const serialization::Object& object)
{
    m_StreamVersion = -1;
    m_Version = -1;
    ReadFrom(object);
}

void DataUpdater::Versions::WriteTo(serialization::Object object) const
{
    if (!object.IsValid())
        return;
    object.Set<int32_t>(kVersionsVersionKey, m_Version);
    object.Set<int32_t>(kVersionsStreamKey, m_StreamVersion);
}

} // namespace qf::app
