// The token table of the save (root "tokens"): free-item tokens that make a
// price free while some are left, and clothing tokens counted as owned and
// worn.
#pragma once

namespace qf::serialization {
class Array;
class Object;
} // namespace qf::serialization

namespace qf::app {

class SaveGame;
class Symbol;

class SaveGameTokens {
public:
    explicit SaveGameTokens(SaveGame& save) : m_Save(save) {}
    SaveGameTokens(const SaveGameTokens&) = delete;
    SaveGameTokens& operator=(const SaveGameTokens&) = delete;

    // The first object of root "tokens" with the id (the table is made when
    // the root has none); an empty handle for an empty id or an unknown one.
    serialization::Object GetTokenObject(const Symbol& tokenId);
    bool TokenRegistered(const Symbol& tokenId);
    // A known token takes the maximum and the context and keeps its count;
    // an unknown one is appended with a count of 0. An empty id does nothing.
    void RegisterToken(const Symbol& tokenId, int maxCount, const Symbol& context);
    // The count in use; 0 for an unknown token or one of another context (an
    // empty context matches any).
    int GetTokenCount(const Symbol& tokenId, const Symbol& context);
    // Whether the token exists and fewer than its maximum are in use.
    bool IsTokenFree(const Symbol& tokenId);
    // Moves the count in use by `delta`. False, changing nothing, for an
    // unknown token, a delta of 0, an increase at or above a maximum other
    // than 0, or a decrease below 0. An increase that starts below the
    // maximum may end above it; counts saturate at the 32-bit range.
    bool AdjustTokenCount(const Symbol& tokenId, int delta);
    // Moves the maximum, never below 0; an unknown token is registered with
    // the delta as its maximum when the delta is positive.
    void AdjustTokenMaxCount(const Symbol& tokenId, int delta);
    // Prices ask this of the layer host's current save: the free items of
    // the type held (the count in the free context); 0 without a save.
    static int CurrentSaveFreeTokenCount(const Symbol& typeId);

private:
    serialization::Array GetTokenTable();

    SaveGame& m_Save;
};

} // namespace qf::app
