// Reading and writing a layout source (zdb JSON) as the content tools that
// rewrite one do: read whole, parsed without recursion, and written back
// pretty-printed with one-space indents, so that the build's outputs are
// byte-stable.
#pragma once

#include <rapidjson/document.h>

#include <string>

namespace zt::content {

// False, with "PATH: cannot be read" or "PATH: offset N: why", when the file
// does not read or parse.
bool ReadLayoutSourceFile(const std::string& path, rapidjson::Document& document, std::string& error);
// False, with "PATH: cannot be written", when the file cannot be written
// whole.
bool WriteLayoutSourceFile(const std::string& path, const rapidjson::Document& document, std::string& error);

} // namespace zt::content
