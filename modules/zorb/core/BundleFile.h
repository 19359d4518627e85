// Small files of the SDK's own (its bundle's pages, configuration and
// strings, the local stores' catalogues and packs) read whole through the
// engine's file namespace, refusing any that pass a size no such file
// reaches.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zorb {

// The file's bytes; nothing when it cannot be opened or passes `limit`.
std::optional<std::string> ReadBundleFile(const std::string& path, size_t limit);

} // namespace zorb
