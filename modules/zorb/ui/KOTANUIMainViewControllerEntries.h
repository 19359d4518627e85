// The overlay's deep links as the main controller reads them, and its
// default invitation text.
#pragma once

#include <optional>
#include <string>

namespace zorb {

// The link with its percent escapes decoded as UTF-8; none when an escape
// is cut short or not hexadecimal, or the result is not UTF-8.
std::optional<std::string> DecodeOverlayLink(const std::string& link);

// The default HTML invitation of the mail and text-message composers.
std::string GetHTMLMessage();

} // namespace zorb
