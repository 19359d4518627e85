// The token table of the save: free-item tokens that make a price free while
// some are held, and clothing tokens counted as owned and worn. Prices reach
// it through the current save.
#include "savegame/SaveGameTokens.h"

#include "qf/math/Saturate.h"
#include "savegame/SaveGame.h"

#include "savegame/SaveArrayElement.h"

#include <algorithm>

namespace qf::app {

namespace {

// Keeps counted tokens as elements of one array in the save's root, each with an id, a context, a
// maximum and a count in use. The queries and changes go through GetTokenObject, which searches
// the array again on each call, so the save data is the only state. Registering writes the maximum
// and context, adjusting moves the count or the maximum, and a count can move only once its token
// is registered.
constexpr const char kTokensName[] = "tokens";

} // namespace

serialization::Array SaveGameTokens::GetTokenTable()
{
    return GetOrCreateSaveArray(m_Save.GetRoot(), kTokensName, nullptr);
}

serialization::Object SaveGameTokens::GetTokenObject(const Symbol& tokenId)
{
    // No token is registered under the empty id, and elements without an id
    // (a damaged save) must not answer for it.
    if (int(tokenId) == 0)
        return serialization::Object();
    const serialization::Array tokens = GetTokenTable();
    const int index = FindSaveArrayElement(tokens, "tokenid", tokenId);
    return index < 0 ? serialization::Object() : tokens.GetObject(index);
}

bool SaveGameTokens::TokenRegistered(const Symbol& tokenId)
{
    return GetTokenObject(tokenId).IsValid();
}

void SaveGameTokens::RegisterToken(const Symbol& tokenId, int maxCount, const Symbol& context)
{
    if (int(tokenId) == 0)
        return;
    serialization::Object token = GetTokenObject(tokenId);
    if (!token.IsValid()) {
        serialization::Array tokens = GetTokenTable();
        token = AppendSaveArrayElement(tokens);
        if (!token.IsValid())
            return;
        // The id is written only on a new element, so registering again finds that element instead
        // of appending another. The count is not written here; readers pass 0 as its default.
        token.Set("tokenid", tokenId);
    }
    token.Set<int32_t>("max_count", maxCount);
    token.Set("context", context);
}

int SaveGameTokens::GetTokenCount(const Symbol& tokenId, const Symbol& context)
{
    const serialization::Object token = GetTokenObject(tokenId);
    if (!token.IsValid())
        return 0;
    if (int(context) != 0 && token.Get<Symbol>("context") != context)
        return 0;
    return token.Get<int32_t>("tokens_in_use", 0);
}

bool SaveGameTokens::IsTokenFree(const Symbol& tokenId)
{
    const serialization::Object token = GetTokenObject(tokenId);
    return token.IsValid() && token.Get<int32_t>("tokens_in_use", 0) < token.Get<int32_t>("max_count", 0);
}

bool SaveGameTokens::AdjustTokenCount(const Symbol& tokenId, int delta)
{
    serialization::Object token = GetTokenObject(tokenId);
    if (!token.IsValid() || delta == 0)
        return false;
    // Widened to 64 bits so the sums below cannot overflow: INT_MAX - 1 in use plus 5 is computed
    // exactly, then cut to INT_MAX.
    const int64_t inUse = token.Get<int32_t>("tokens_in_use", 0);
    const int64_t maxCount = token.Get<int32_t>("max_count", 0);
    // A maximum of 0 sets no limit here, although IsTokenFree answers false for it.
    if (delta > 0 && maxCount != 0 && inUse >= maxCount)
        return false;
    if (delta < 0 && inUse + delta < 0)
        return false;
    return token.Set<int32_t>("tokens_in_use", SaturateToInt32(inUse + delta));
}

void SaveGameTokens::AdjustTokenMaxCount(const Symbol& tokenId, int delta)
{
    if (delta == 0)
        return;
    serialization::Object token = GetTokenObject(tokenId);
    if (token.IsValid()) {
        const int64_t maxCount = token.Get<int32_t>("max_count", 0);
        // A maximum of 3 moved by -5 is stored as 0. The count in use stays as it is, even when it
        // now exceeds the maximum.
        token.Set<int32_t>("max_count", SaturateToInt32(std::max<int64_t>(0, maxCount + delta)));
    } else if (delta > 0) {
        RegisterToken(tokenId, delta, Symbol());
    }
}

int SaveGameTokens::CurrentSaveFreeTokenCount(const Symbol& typeId)
{
    const std::shared_ptr<SaveGame> current = SaveGame::GetCurrent();
    return current ? current->GetTokens().GetTokenCount(typeId, Symbol(TOKEN_CONTEXT_FREE)) : 0;
}

} // namespace qf::app
