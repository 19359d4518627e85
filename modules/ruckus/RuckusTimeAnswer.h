// Reading the back-end's time answer: an XML document whose "Time" element
// holds an "epochMilliseconds" element with the back-end's Unix time in
// milliseconds as its text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qf::ruckus {

class XMLNode;

// True with `milliseconds` set when `bytes` is a well-formed document whose
// root "Time" has a child "epochMilliseconds" whose text (surrounding white
// space allowed) is a base-10 unsigned 64-bit number; false otherwise, with
// `milliseconds` untouched. Entities are not substituted and nothing is
// fetched. Any thread may call it.
bool ReadTimeAnswer(const char* bytes, size_t length, uint64_t& milliseconds);
// The same over a parsed document.
bool ReadTimeAnswer(const XMLNode& document, uint64_t& milliseconds);

} // namespace qf::ruckus
