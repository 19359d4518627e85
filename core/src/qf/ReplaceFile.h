// Replacing a file so that a failure at any point leaves the old one whole:
// the new bytes go to a temporary file beside it, which is renamed over the
// old one only once it has been written, flushed and closed without error.
#pragma once

#include "qf/String.h"

#include <functional>

namespace qf {

class IFileSystem;
class IOutputStream;

// The temporary file's name is `path` + ".tmp". `write` fills the stream and
// returns false to abandon the replacement. On any failure the temporary file
// is removed, `path` stays as it was and the result is false. With
// `ownerOnly` the temporary file is made for this user alone before a byte
// is written (IFileSystem::OpenOwnerOnlyOutputStream), so the file under
// `path` never has another mode, nor does any copy on its way there.
bool ReplaceFile(IFileSystem& fileSystem, const CString& path, const std::function<bool(IOutputStream&)>& write,
                 bool ownerOnly = false);

} // namespace qf
