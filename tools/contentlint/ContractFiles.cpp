// Reads the contract files: plain lists line by line, the JSON ones with
// RapidJSON, checking the shape each reader relies on.
#include "ContractFiles.h"
#include "JsonText.h"

#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

namespace zt::content {

namespace {

// Reads the whole file in binary mode, so offsets in later parse errors count the bytes on disk.
// On failure the text is left as it was, and the message doesn't name the path, which the caller
// has to add.
bool ReadContractText(const std::string& path, std::string& text, std::string& error)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = "cannot be read";
        return false;
    }
    std::ostringstream buffer;
    // For an empty file this insertion sets the buffer's fail bit, but str() still returns an
    // empty text, so the file counts as read.
    buffer << stream.rdbuf();
    text = buffer.str();
    return true;
}

// The list's entries: trimmed lines that are neither blank nor comments.
bool ReadContractLines(const std::string& path, std::vector<FilesContractRow>& rows, std::string& error)
{
    std::string text;
    if (!ReadContractText(path, text, error))
        return false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so the number kept with an entry is
        // its line in the file.
        ++number;
        // The carriage return is among the trimmed characters because binary reading leaves it on
        // files with Windows line ends. A "#" starts a comment only as the first character after
        // the indent; later in a line it belongs to the entry.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const size_t last = line.find_last_not_of(" \t\r");
        // The length takes in both end positions: for two spaces, "a b" and a carriage return,
        // first is 2 and last is 4, which gives 3 characters. Rows are appended, so what the
        // caller already had stays.
        rows.push_back(FilesContractRow{line.substr(first, last - first + 1), number});
    }
    return true;
}

// Succeeds only for a document whose root is an object. The JSON readers below depend on that,
// since RapidJSON allows HasMember on objects alone.
bool ParseContractJson(const std::string& path, rapidjson::Document& document, std::string& error)
{
    std::string text;
    if (!ReadContractText(path, text, error))
        return false;
    zt::tools::JsonTextError fault;
    if (!zt::tools::ParseJsonText(document, text.data(), text.size(), fault)) {
        error = "offset " + std::to_string(fault.m_Offset) + ": " + fault.m_Message;
        return false;
    }
    if (!document.IsObject()) {
        error = "is not a JSON object";
        return false;
    }
    return true;
}

} // namespace

bool ReadFilesContract(const std::string& path, std::vector<FilesContractRow>& rows, std::string& error)
{
    // Entries are kept whole, so a path may have spaces inside it. The word-based readers below
    // split the same lines further.
    return ReadContractLines(path, rows, error);
}

bool ReadDataStringsContract(const std::string& path, std::vector<DataStringField>& rows, std::string& error)
{
    std::vector<FilesContractRow> lines;
    if (!ReadContractLines(path, lines, error))
        return false;
    for (const FilesContractRow& line : lines) {
        std::istringstream words(line.m_Path);
        DataStringField row;
        std::string extra;
        // Exactly two words are accepted. "a.sb title" passes, "a.sb" fails at the second read,
        // and "a.sb title x" fails because a third word can be read.
        if (!(words >> row.m_Database >> row.m_Field) || (words >> extra)) {
            error = "line " + std::to_string(line.m_Line) + ": \"" + line.m_Path + "\" is not a database and a field";
            return false;
        }
        row.m_Line = line.m_Line;
        rows.push_back(std::move(row));
    }
    return true;
}

bool ReadOverlayKeysContract(const std::string& path, std::vector<OverlayKeyRow>& rows, std::string& error)
{
    std::vector<FilesContractRow> lines;
    if (!ReadContractLines(path, lines, error))
        return false;
    // Holds the names met during this call, so rows the caller already had don't count as
    // duplicates.
    std::set<std::string> seen;
    for (const FilesContractRow& line : lines) {
        std::istringstream words(line.m_Path);
        OverlayKeyRow row;
        // This read can't fail, because blank lines were dropped earlier. A name with nothing
        // after it is a valid row without placeholders.
        words >> row.m_Name;
        for (std::string placeholder; words >> placeholder;) {
            // The length test rejects "%" and "%%", which would pass the tests of the first and
            // last character with nothing between the signs. "%N%" is the shortest form accepted.
            if (placeholder.size() < 3 || placeholder.front() != '%' || placeholder.back() != '%') {
                error = "line " + std::to_string(line.m_Line) + ": \"" + placeholder + "\" is not a placeholder";
                return false;
            }
            row.m_Placeholders.push_back(placeholder);
        }
        // insert reports false in second when the name is already there, so one call both checks
        // and records it.
        if (!seen.insert(row.m_Name).second) {
            error = "line " + std::to_string(line.m_Line) + ": \"" + row.m_Name + "\" is listed twice";
            return false;
        }
        row.m_Line = line.m_Line;
        rows.push_back(std::move(row));
    }
    return true;
}

bool ReadWidgetClasses(const std::string& path, std::set<std::string>& names, std::string& error)
{
    std::vector<FilesContractRow> rows;
    if (!ReadContractLines(path, rows, error))
        return false;
    for (const FilesContractRow& row : rows)
        if (!names.insert(row.m_Path).second) {
            error = "line " + std::to_string(row.m_Line) + ": \"" + row.m_Path + "\" is listed twice";
            return false;
        }
    return true;
}

bool ReadLayoutsContract(const std::string& path, std::vector<LayoutContract>& layouts, std::string& error)
{
    rapidjson::Document document;
    if (!ParseContractJson(path, document, error))
        return false;
    // HasMember has to come first, as in every check here: RapidJSON asserts when a missing member
    // is read with operator[].
    if (!document.HasMember("layouts") || !document["layouts"].IsArray()) {
        error = "has no \"layouts\" array";
        return false;
    }
    for (const rapidjson::Value& entry : document["layouts"].GetArray()) {
        if (!entry.IsObject() || !entry.HasMember("name") || !entry["name"].IsString()) {
            error = "a layout without a \"name\"";
            return false;
        }
        LayoutContract layout;
        layout.m_Name = entry["name"].GetString();
        // "nodes" and "clips" may be left out, but if present they must have the right type.
        // "used_by" has to be there, yet its value is neither checked nor stored.
        const bool nodesValid = !entry.HasMember("nodes") || entry["nodes"].IsObject();
        const bool clipsValid = !entry.HasMember("clips") || entry["clips"].IsArray();
        if (!nodesValid || !clipsValid || !entry.HasMember("used_by")) {
            error = "layout \"" + layout.m_Name + "\": \"nodes\" must be an object, \"clips\" an array, " +
                    "and \"used_by\" must say what relies on it";
            return false;
        }
        if (entry.HasMember("nodes"))
            for (const auto& node : entry["nodes"].GetObject()) {
                if (!node.value.IsString()) {
                    error = "layout \"" + layout.m_Name + "\": the kind of a node is not a text";
                    return false;
                }
                // Nodes are kept in a list in the order of the file, each with its kind as plain
                // text. The kind isn't compared with any known set here.
                layout.m_Nodes.push_back(LayoutContract::Node{node.name.GetString(), node.value.GetString()});
            }
        if (entry.HasMember("clips"))
            for (const rapidjson::Value& clip : entry["clips"].GetArray()) {
                if (!clip.IsString()) {
                    error = "layout \"" + layout.m_Name + "\": a clip name is not a text";
                    return false;
                }
                layout.m_Clips.push_back(clip.GetString());
            }
        if (entry.HasMember("node_clips")) {
            if (!entry["node_clips"].IsObject()) {
                error = "layout \"" + layout.m_Name + "\": \"node_clips\" must be an object";
                return false;
            }
            for (const auto& node : entry["node_clips"].GetObject()) {
                if (!node.value.IsArray()) {
                    error = "layout \"" + layout.m_Name + "\": the clips of node " + node.name.GetString() +
                            " are not a list";
                    return false;
                }
                for (const rapidjson::Value& clip : node.value.GetArray()) {
                    if (!clip.IsString()) {
                        error = "layout \"" + layout.m_Name + "\": a clip name is not a text";
                        return false;
                    }
                    // The lists are flattened into pairs: a node "a" with the clips "x" and "y"
                    // gives (a, x) and (a, y). A node with an empty list leaves no trace.
                    layout.m_NodeClips.emplace_back(node.name.GetString(), clip.GetString());
                }
            }
        }
        if (entry.HasMember("widget_class")) {
            if (!entry["widget_class"].IsString()) {
                error = "layout \"" + layout.m_Name + "\": \"widget_class\" is not a text";
                return false;
            }
            layout.m_WidgetClass = entry["widget_class"].GetString();
        }
        if (entry.HasMember("clip_frames")) {
            if (!entry["clip_frames"].IsObject()) {
                error = "layout \"" + layout.m_Name + "\": \"clip_frames\" must be an object";
                return false;
            }
            for (const auto& frames : entry["clip_frames"].GetObject()) {
                // IsInt is tested before GetInt because RapidJSON asserts on a value of another
                // type. 12 passes, while 0, -3, 12.5 and "12" are refused.
                if (!frames.value.IsInt() || frames.value.GetInt() <= 0) {
                    error = "layout \"" + layout.m_Name + "\": a clip's frames are not a positive whole number";
                    return false;
                }
                layout.m_ClipFrames[frames.name.GetString()] = frames.value.GetInt();
            }
        }
        // Added only after all its parts have passed, so no half-read layout reaches the caller.
        // Layouts before a faulty one do stay in the list when the call returns false.
        layouts.push_back(std::move(layout));
    }
    return true;
}

bool ReadModelsContract(const std::string& path, std::vector<ModelContract>& kinds, std::string& error)
{
    rapidjson::Document document;
    if (!ParseContractJson(path, document, error))
        return false;
    if (!document.HasMember("kinds") || !document["kinds"].IsArray()) {
        error = "has no \"kinds\" array";
        return false;
    }
    for (const rapidjson::Value& entry : document["kinds"].GetArray()) {
        if (!entry.IsObject() || !entry.HasMember("kind") || !entry["kind"].IsString() || !entry.HasMember("used_by")) {
            error = "an entry needs a \"kind\" and a \"used_by\" text";
            return false;
        }
        ModelContract kind;
        kind.m_Kind = entry["kind"].GetString();
        // Both lists follow the same rules, so one loop reads them and the list's name decides
        // which member receives the entries. Either may be absent, which leaves that member empty.
        for (const char* list : {"nodes", "clips"}) {
            if (!entry.HasMember(list))
                continue;
            if (!entry[list].IsArray()) {
                error = "kind \"" + kind.m_Kind + "\": \"" + list + "\" must be an array of names";
                return false;
            }
            for (const rapidjson::Value& name : entry[list].GetArray()) {
                if (!name.IsString()) {
                    error = "kind \"" + kind.m_Kind + "\": a name in \"" + list + "\" is not a text";
                    return false;
                }
                (std::string(list) == "nodes" ? kind.m_Nodes : kind.m_Clips).push_back(name.GetString());
            }
        }
        // As with the layouts, a kind is added once it is complete, and earlier kinds remain if a
        // later entry fails.
        kinds.push_back(std::move(kind));
    }
    return true;
}

bool ReadStringsContract(const std::string& path, std::map<std::string, int>& placeholders,
                         std::set<std::string>& withoutFirst, std::string& error)
{
    rapidjson::Document document;
    if (!ParseContractJson(path, document, error))
        return false;
    if (!document.HasMember("strings") || !document["strings"].IsObject()) {
        error = "has no \"strings\" object";
        return false;
    }
    for (const auto& entry : document["strings"].GetObject()) {
        const std::string id = entry.name.GetString();
        // The tests run from left to right and stop at the first that fails, so the count is read
        // only once it is known to be an integer. Zero is allowed, for a string without
        // placeholders.
        if (!entry.value.IsObject() || !entry.value.HasMember("placeholders") ||
            !entry.value["placeholders"].IsInt() || entry.value["placeholders"].GetInt() < 0 ||
            !entry.value.HasMember("used_by")) {
            error = id + ": needs a \"placeholders\" count and a \"used_by\" text";
            return false;
        }
        // Assignment lets a repeated id replace the earlier count instead of being reported,
        // unlike the duplicate checks in the list readers.
        placeholders[id] = entry.value["placeholders"].GetInt();
        // The flag is optional, and false means the same as leaving it out. An id added to
        // withoutFirst already has its count in placeholders.
        if (entry.value.HasMember("no_first_placeholder")) {
            if (!entry.value["no_first_placeholder"].IsBool()) {
                error = id + ": \"no_first_placeholder\" is true or false";
                return false;
            }
            if (entry.value["no_first_placeholder"].GetBool())
                withoutFirst.insert(id);
        }
    }
    return true;
}

} // namespace zt::content
