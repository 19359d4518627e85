// The chat selection table: for each conversation trigger, the weighted
// choice of what is said, read at start-up from the chat selection files.
#pragma once

#include "game/ChoiceDistribution.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

namespace qf::serialization {
class Object;
}

namespace qf::app {

class ChatSelectionData {
public:
    using Distribution = Random::ChoiceDistribution<Symbol>;

    // Loads one chat selection file into the game's table, creating the
    // table first when needed; a file that does not load changes nothing.
    static void AddDatabase(const CString& path);
    // The game's table; null before the first AddDatabase.
    static ChatSelectionData* GetInstance();

    // Loads one file into this table.
    void LoadDatabase(const CString& path);
    // Replaces the distribution of the entry's "trigger" by its "elements".
    void AddDistribution(const serialization::Object& entry);
    // The distribution of the trigger, or null.
    const Distribution* GetDistribution(const Symbol& trigger) const;

private:
    vnstl::hash_map<Symbol, Distribution> m_Distributions;
};

} // namespace qf::app
