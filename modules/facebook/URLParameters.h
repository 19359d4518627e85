// The parameters of a URL the social network hands back: a dialog's result
// address or a link the application was opened with.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qf::facebook {

using URLParameterMap = std::map<std::string, std::string>;

// The fragment's parameters, else the query's; nothing when the URL has
// neither or the one chosen is empty (an empty fragment does not fall back
// to the query). Only "name=value" parts count, both unescaped; a later
// name replaces an earlier one. The map itself may be empty.
std::optional<URLParameterMap> ParseURLParameters(std::string_view url);

// Replaces %XX escapes by their bytes; a malformed escape stays as written.
std::string UnescapeURLText(std::string_view text);

} // namespace qf::facebook
