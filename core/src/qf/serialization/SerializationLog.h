// The object database's error channel: why a declaration was refused or a
// save could not be written, for the content author who has to mend it.
#pragma once

namespace qf::log {
class LogBuffer;
}

namespace qf::serialization::internal {

// The channel "serialization/error", delivered to the console.
log::LogBuffer& ErrorLog();

} // namespace qf::serialization::internal
