// Running part of a test as a user without rights, for tests of files that a
// normal user cannot read; the suites run as root, who reads everything.
#pragma once

#include <functional>
#include <string>

namespace zt {

// The answer of RunWithoutRights when rights cannot be dropped here.
constexpr int kCannotDropRights = -1;

// Runs `body` in a forked child as the user "nobody" (or, when the process
// is not root, as itself), with `folder` and everything below it handed to
// that user, and the folders of the test's root above it open to pass. Returns what `body` returned (0 to 125), or kCannotDropRights
// when there is no such user, `folder` is out of its reach or the child did
// not end normally; a test then skips. Test assertions in `body` do not
// reach the parent: `body` reports through its result.
int RunWithoutRights(const std::string& folder, const std::function<int()>& body);

} // namespace zt
