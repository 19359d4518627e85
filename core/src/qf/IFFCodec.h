// Loads a file of nested chunks in the engine's IFF variant (particle
// effects, animation data) into a tree of IFFChunk objects.
#pragma once

#include "qf/String.h"

#include <memory>

namespace qf {

class IFFChunk;
class IInputStream;

class IFFCodec {
public:
    // Reads the file at a virtual path through a 4,096-byte buffer; null
    // when it cannot be opened or does not load.
    static std::shared_ptr<IFFChunk> Load(const CString& path);
    // The top chunk of the stream, which must be a group (FORM, LIST or
    // CAT); anything after it is ignored. Null on any fault.
    static std::shared_ptr<IFFChunk> Load(std::unique_ptr<IInputStream> stream);
};

} // namespace qf
