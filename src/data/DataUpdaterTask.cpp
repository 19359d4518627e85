// A download of a data update run and its settled test.
#include "data/DataUpdaterTask.h"

#include "ruckus/URLResource.h"

namespace qf::app {

DataUpdater::Task::Task(const CString& name, const Ref<ruckus::URLResource>& request)
    : m_Name(name), m_Request(request)
{
}

DataUpdater::Task::~Task() = default;

bool DataUpdater::Task::IsFinished() const
{
    return !m_Request || m_Request->IsSettled();
}

} // namespace qf::app
