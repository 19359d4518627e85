// zcontent: the content build's checks and generators. "lint" checks a
// published tree against the contracts and fails with one line per broken
// rule; "stub-layouts" adds grey-box layouts for the contract layouts that
// the hand-made layout source lacks; "overlay-layouts" puts a device's own
// layouts in place of the common ones.
#include "ContentLint.h"
#include "LayoutOverlay.h"
#include "LayoutStubs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kContentFailure = 1;
constexpr int kContentUsage = 2;
const char kContentUsageText[] =
    "usage: zcontent lint PUBLISHED_DIR CONTRACTS_DIR [RULE...]\n"
    "         checks the published tree against the contracts; one line per\n"
    "         failure, \"FILE: RULE: message\", and status 1 when any; with\n"
    "         rules named, runs only the checks that can report them\n"
    "       zcontent stub-layouts HANDMADE.json CONTRACT_LAYOUTS.json OUT.json\n"
    "         writes the hand-made layout source with a grey-box stub for\n"
    "         every contract layout it lacks\n"
    "       zcontent overlay-layouts BASE.json DEVICE.json OUT.json\n"
    "         writes the base layout source with each layout of the device's\n"
    "         source in place of the base's layout of that name\n";

int ContentUsage()
{
    std::fputs(kContentUsageText, stderr);
    return kContentUsage;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "lint") == 0) {
        const std::vector<std::string> rules(argv + 4, argv + argc);
        for (const std::string& rule : rules) {
            if (!zt::content::IsLintRule(rule)) {
                std::fprintf(stderr, "zcontent: no check reports a rule \"%s\"\n", rule.c_str());
                return ContentUsage();
            }
        }
        const std::vector<zt::content::LintFailure> failures =
            zt::content::LintPublishedTree(argv[2], argv[3], rules);
        for (const zt::content::LintFailure& failure : failures)
            std::printf("%s: %s: %s\n", failure.m_File.c_str(), failure.m_Rule.c_str(), failure.m_Message.c_str());
        if (!failures.empty()) {
            std::fprintf(stderr, "zcontent: %zu content contract failure(s) in %s\n", failures.size(), argv[2]);
            return kContentFailure;
        }
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "stub-layouts") == 0) {
        std::vector<std::string> added;
        std::string error;
        if (!zt::content::WriteLayoutStubs(argv[2], argv[3], argv[4], added, error)) {
            std::fprintf(stderr, "zcontent: %s\n", error.c_str());
            return kContentFailure;
        }
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "overlay-layouts") == 0) {
        std::vector<std::string> replaced;
        std::vector<std::string> added;
        std::string error;
        if (!zt::content::WriteLayoutOverlay(argv[2], argv[3], argv[4], replaced, added, error)) {
            std::fprintf(stderr, "zcontent: %s\n", error.c_str());
            return kContentFailure;
        }
        return 0;
    }
    return ContentUsage();
}
