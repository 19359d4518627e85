// The saved values of developer menu entries, as the entries see them: rows
// of numbers by key (an entry's path). The registry sits in the core, below
// the object database that keeps them, so the developer tools implement the
// record and the store and install the store at start-up.
#pragma once

#include "qf/String.h"

#include <memory>

namespace qf {
namespace debug {

class IActionValues {
public:
    virtual ~IActionValues() = default;
    // Fills `values` with the `count` numbers saved under `key`; false,
    // changing nothing, when none are or their count differs.
    virtual bool GetValues(const char* key, double* values, int count) const = 0;
    // Saves `count` numbers under `key`, replacing what was there.
    virtual void SetValues(const char* key, const double* values, int count) = 0;
};

class IActionValueStore {
public:
    virtual ~IActionValueStore() = default;
    // The saved values of the entries under `prefix`, or null when none
    // are saved.
    virtual std::shared_ptr<const IActionValues> Load(const CString& prefix) = 0;
    // An empty record to fill and hand to Save.
    virtual std::unique_ptr<IActionValues> CreateValues() = 0;
    // Saves `values` (made by CreateValues) over the values saved under the
    // same keys, keeping the others; false when nothing could be written.
    virtual bool Save(const IActionValues& values) = 0;
};

// The store the menu loads and saves through; null (none) until the
// developer tools install theirs. The store must outlive its use.
void SetActionValueStore(IActionValueStore* store);
IActionValueStore* GetActionValueStore();

} // namespace debug
} // namespace qf
