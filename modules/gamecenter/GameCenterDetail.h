// The game network module's inner steps: the game kit's handlers call them,
// and tests reach them to check each step on its own.
#pragma once

#include "gamecenter/GameCenter.h"

#include <memory>
#include <string>
#include <vector>

namespace qf::gamecenter {

namespace detail {

// The game kit is used only from system version "4.1" on; a resume asks for
// a new sign-in answer only above it.
bool SupportedOnVersion(const String& deviceVersion);
bool ResumeAwaitsAnswer(const String& deviceVersion);
// The game's own key: the identifier with every occurrence of the prefix
// (the application id and ".") removed.
std::string KeyFromIdentifier(const std::string& identifier, const std::string& prefix);
// Drops the module's state and result queue so that a test starts as a new
// process would; what the old kit still holds must no longer be called.
void ResetForTests();

} // namespace detail

namespace lol_blocks {

Ref<Player> CreatePlayer(const KitPlayer& player);
// Replaces the local player and forgets its friends and achievements.
void SetPlayer(Ref<Player> player);
// 0 a new player, 1 the same player as before, 2 nobody signed in.
int AuthenticatePlayer(bool authenticated, const KitPlayer& localPlayer);
void AchievementsLoaded(const std::vector<KitAchievement>* achievements);
void FriendsLoaded(const std::vector<KitPlayer>* players);
void StoreAuthenticationDialog(std::shared_ptr<ISignInController> controller);

} // namespace lol_blocks

} // namespace qf::gamecenter
