// The layout source's text in and out.
#include "LayoutSourceFile.h"

#include "JsonText.h"
#include "WriteWholeFile.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace zt::content {

bool ReadLayoutSourceFile(const std::string& path, rapidjson::Document& document, std::string& error)
{
    // Opened as binary so that the offset in a parse error counts the file's own bytes, with no
    // line ends translated on the way in.
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    // The text has to outlive the parse call, which gets a pointer and a length and not the
    // string.
    const std::string json = text.str();
    zt::tools::JsonTextError fault;
    if (!zt::tools::ParseJsonText(document, json.data(), json.size(), fault)) {
        error = path + ": offset " + std::to_string(fault.m_Offset) + ": " + fault.m_Message;
        return false;
    }
    return true;
}

bool WriteLayoutSourceFile(const std::string& path, const rapidjson::Document& document, std::string& error)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 1);
    document.Accept(writer);
    // The size is passed along so that the text does not depend on a terminator, and the final
    // line break is added because the writer ends at the closing brace.
    const std::string output = std::string(buffer.GetString(), buffer.GetSize()) + "\n";
    if (!zt::tools::WriteWholeFile(path, std::vector<uint8_t>(output.begin(), output.end()))) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace zt::content
