// Names the fault of a damaged object database image. The database's loader
// only says whether an image is valid; this walks the image the same way (the
// gzip wrapper, the sections and their checksums, then every table in the
// loader's order) and says what the first fault is and where it lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zdb {

class ImageChecker {
public:
    // A one-line reason such as "checksum mismatch in section DATA at offset
    // 120", or empty when no fault is found.
    static std::string FindFault(const uint8_t* bytes, size_t size);
};

} // namespace zdb
