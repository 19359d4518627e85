// The channel is made on first use, so that it exists whatever the order in
// which the program's static objects are built.
#include "qf/serialization/SerializationLog.h"

#include "qf/LogBuffer.h"

namespace qf::serialization::internal {

log::LogBuffer& ErrorLog()
{
    static log::LogBuffer* s_Channel = new log::LogBuffer("serialization/error", nullptr, true, false);
    return *s_Channel;
}

} // namespace qf::serialization::internal
