// The developer menu's saved values in an object database file: an object
// "actions" holding, under each entry's path, an object with the count "n"
// and the numbers "0", "1", ... The developer tools install it at start-up.
#pragma once

#include "qf/String.h"
#include "qf/debug/IActionValues.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf {
namespace debug {

class ActionValueDatabase final : public IActionValueStore {
public:
    // The saved values of an application: "debugmenu.sb" in its documents.
    static constexpr const char* kFileName = "debugmenu.sb";

    // Keeps the values in the file at `path` (a path of the platform's file
    // system).
    explicit ActionValueDatabase(CString path);

    // Makes a store over "debugmenu.sb" in the documents folder the menu's
    // store, once a process; later calls change nothing.
    static void InstallForDocuments();

    std::shared_ptr<const IActionValues> Load(const CString& prefix) override;
    std::unique_ptr<IActionValues> CreateValues() override;
    bool Save(const IActionValues& values) override;

private:
    class Values;

    // The values of the file; empty when it is missing or not a database.
    std::unique_ptr<Values> Read() const;

    CString m_Path;
};

} // namespace debug
} // namespace qf
