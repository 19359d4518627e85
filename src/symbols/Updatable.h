// The interface through which the owner of a replaceable data set is told that
// a newer copy of its data file has been written.
#pragma once

#include "qf/String.h"

namespace qf::app {

class Updatable {
public:
    // `path` names the newly written copy of the owner's data file.
    virtual void ApplyDatabaseUpdate(const CString& path) = 0;

protected:
    // Owners are never destroyed through this interface, so it needs no
    // virtual destructor; keeping it protected makes that impossible.
    Updatable() = default;
    ~Updatable() = default;
    Updatable(const Updatable&) = default;
    Updatable& operator=(const Updatable&) = default;
};

} // namespace qf::app
