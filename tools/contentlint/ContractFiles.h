// Readers of the contract files that code and content share: the fixed
// published paths, the widget class names, the layouts the game builds by
// name, the placeholder counts of string ids, the databases' fields that
// name strings and the nodes and clips of models by kind. Each returns false with a
// message naming the line or entry at fault.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zt::content {

struct FilesContractRow {
    std::string m_Path;
    int m_Line = 0;
};

struct LayoutContract {
    struct Node {
        // Node names from the layout's root, separated by '/'.
        std::string m_Path;
        // "text", "group" or a widget class name.
        std::string m_Kind;
    };
    std::string m_Name;
    std::vector<Node> m_Nodes;
    std::vector<std::string> m_Clips;
    // Clips that a node inside the layout (a path as in m_Nodes) must have
    // as a sub-layout of its own.
    std::vector<std::pair<std::string, std::string>> m_NodeClips;
    // The root's widget class for a stub (empty: none), and the length in
    // frames at 30 a second that a stub gives a clip (unlisted: 30).
    std::string m_WidgetClass;
    std::map<std::string, int> m_ClipFrames;
};

// What code looks for in the models of one kind of object: a type is of the
// kind when the kind is the type or one of its supertypes.
struct ModelContract {
    std::string m_Kind;
    // Node names (user ids from names) and clip names.
    std::vector<std::string> m_Nodes;
    std::vector<std::string> m_Clips;
};

// One path a line; blank lines and lines starting with '#' are skipped.
bool ReadFilesContract(const std::string& path, std::vector<FilesContractRow>& rows, std::string& error);
bool ReadWidgetClasses(const std::string& path, std::set<std::string>& names, std::string& error);
bool ReadLayoutsContract(const std::string& path, std::vector<LayoutContract>& layouts, std::string& error);
bool ReadModelsContract(const std::string& path, std::vector<ModelContract>& kinds, std::string& error);
// A field of a database whose values are string ids that the game shows.
struct DataStringField {
    // The database as published ("data/actions.sb").
    std::string m_Database;
    std::string m_Field;
    int m_Line = 0;
};

// One "DATABASE FIELD" a line, as ReadFilesContract skips blanks and comments.
bool ReadDataStringsContract(const std::string& path, std::vector<DataStringField>& rows, std::string& error);
// String id to its number of placeholders; `withoutFirst` gets the ids whose
// row says "no_first_placeholder": true (the code fills no value for {0}).
bool ReadStringsContract(const std::string& path, std::map<std::string, int>& placeholders,
                         std::set<std::string>& withoutFirst, std::string& error);
// One key of the social overlay's string table: its name and the
// placeholders ("%USERNAME%") its users replace.
struct OverlayKeyRow {
    std::string m_Name;
    std::vector<std::string> m_Placeholders;
    int m_Line = 0;
};
// One key a line, in key order: its name, then its placeholders; names are
// unique. Blanks and comments as ReadFilesContract skips them.
bool ReadOverlayKeysContract(const std::string& path, std::vector<OverlayKeyRow>& rows, std::string& error);

} // namespace zt::content
