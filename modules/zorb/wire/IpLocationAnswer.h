// The IP location answer of the back-end (core state 73), the one SDK
// answer that is XML: an error node's code, or the country of its location
// nodes.
#pragma once

#include <string>
#include <string_view>

namespace zorb {

struct IpLocationAnswer {
    // The body has "error" nodes; `m_ErrorCode` is the "code" attribute of
    // the last (empty when it has none).
    bool m_HasError = false;
    std::string m_ErrorCode;
    // The text of the "country" child of the last "IPLocation" node, blanks
    // around it cut; empty when there is none.
    std::string m_Country;
};

// Any bytes: a body that is not XML has no nodes (no error, no country).
IpLocationAnswer ReadIpLocationAnswer(std::string_view body);

// The answer's events, chain first: an error sends its code, as event 37
// for a generic failure (-1 to -9999) and else 291; a country of two or more
// characters other than "UNKNOWN" becomes the user info's country and is
// sent with 290; anything else sends 291 with "-1011".
void IpLocationAnswered(std::string_view body, int requestId);

} // namespace zorb
