// The file-configured game network kit: its account, sign-in answers, the
// sign-in screen and the kept achievement reports.
#include "platform/linux/host/HostGameKit.h"

#include "qf/LogBuffer.h"
#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace qf {

namespace {

// Account and report files are small; anything larger is not one.
constexpr std::streamsize kMaxFileBytes = 1 << 20;

// False means the file could not be opened or is over the limit; a file of exactly 1048576 bytes
// still passes. The size is checked after the whole file has been read, so on an oversized file
// the text is already filled and callers must go by the result. An empty file counts as read and
// is then rejected by the JSON parse.
bool ReadSmallFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return text.size() <= size_t(kMaxFileBytes);
}

// Like Flag and Number below, it treats a missing key and a value of the wrong type alike and
// gives the neutral value, so a partly filled file still loads. The argument must be a JSON
// object, since FindMember may not be called on anything else.
std::string Text(const rapidjson::Value& object, const char* key)
{
    const auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsString()
               ? std::string(found->value.GetString(), found->value.GetStringLength())
               : std::string();
}

bool Flag(const rapidjson::Value& object, const char* key)
{
    const auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsBool() && found->value.GetBool();
}

double Number(const rapidjson::Value& object, const char* key)
{
    const auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsNumber() ? found->value.GetDouble() : 0.0;
}

// The pointer leads into the parsed document and is valid only as long as that document lives and
// is unchanged.
const rapidjson::Value* Array(const rapidjson::Value& object, const char* key)
{
    const auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsArray() ? &found->value : nullptr;
}

// The object check must come first, because the key lookups require one. On false the output may
// already hold an alias, so callers must not use it as a player.
bool ReadPlayer(const rapidjson::Value& value, gamecenter::KitPlayer& out)
{
    if (!value.IsObject())
        return false;
    out.m_PlayerId = StringFromCString(Text(value, "playerId").c_str());
    out.m_Alias = StringFromCString(Text(value, "alias").c_str());
    // A player without an id is nobody.
    return !out.m_PlayerId.empty();
}

// Reads both the account's list and the saved reports, which have the same shape. A null list adds
// nothing, and entries that are no objects or have no identifier are skipped without failing the
// rest.
void ReadAchievements(const rapidjson::Value* list, std::vector<gamecenter::KitAchievement>& out)
{
    if (!list)
        return;
    for (const rapidjson::Value& entry : list->GetArray()) {
        if (!entry.IsObject())
            continue;
        gamecenter::KitAchievement achievement;
        achievement.m_Identifier = Text(entry, "identifier");
        achievement.m_PercentComplete = Number(entry, "percentComplete");
        achievement.m_Completed = Flag(entry, "completed");
        if (!achievement.m_Identifier.empty())
            out.push_back(std::move(achievement));
    }
}

} // namespace

// Fails only if the file cannot be read or is not a JSON object; missing or malformed members just
// leave their part of the account empty. The output is reset first, so after a failure it is a
// blank account, which ConfigureFromPlatform goes on to use.
bool HostGameKit::ReadAccount(const std::string& path, Account& out, std::string& error)
{
    out = Account();
    std::string text;
    if (!ReadSmallFile(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        error = path + " is not a JSON object";
        return false;
    }
    const rapidjson::Value& root = document;
    const auto player = root.FindMember("localPlayer");
    if (player != root.MemberEnd())
        out.m_HasPlayer = ReadPlayer(player->value, out.m_Player);
    if (const rapidjson::Value* friends = Array(document, "friends")) {
        for (const rapidjson::Value& entry : friends->GetArray()) {
            gamecenter::KitPlayer friendPlayer;
            if (ReadPlayer(entry, friendPlayer))
                out.m_Friends.push_back(std::move(friendPlayer));
        }
    }
    ReadAchievements(Array(document, "achievements"), out.m_Achievements);
    out.m_SignInFirst = Flag(document, "signInFirst");
    return true;
}

// Undoes the registration made by SetAuthenticateHandler, so the platform keeps no pointer to a
// destroyed kit. The platform is asked for anew, as it may be null by now.
HostGameKit::~HostGameKit()
{
    if (m_Registered) {
        if (Platform* platform = Platform::GetPlatform())
            platform->RemovePlatformDelegate(this);
    }
}

// Replaces the account and the reports together under the lock. An unreadable or malformed report
// file just leaves the reports empty.
void HostGameKit::Configure(Account account, std::string reportsPath)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Account = std::move(account);
    m_ReportsPath = std::move(reportsPath);
    // A player whose account asks for sign-in first starts signed out, and PresentOverRoot can
    // sign them in later. Without that flag the player is signed in at once.
    m_SignedIn = m_Account.m_HasPlayer && !m_Account.m_SignInFirst;
    m_Reports.clear();
    std::string text;
    rapidjson::Document document;
    if (!m_ReportsPath.empty() && ReadSmallFile(m_ReportsPath, text)) {
        document.Parse(text.c_str(), text.size());
        std::vector<gamecenter::KitAchievement> reports;
        if (!document.HasParseError() && document.IsObject())
            ReadAchievements(Array(document, "achievements"), reports);
        // Of two reports with the same identifier the later one wins. The map copies the key
        // before the assignment moves the report's contents away.
        for (gamecenter::KitAchievement& report : reports)
            m_Reports[report.m_Identifier] = std::move(report);
    }
    m_Configured = true;
}

// Works once: an earlier Configure, from here or from a direct caller, makes it return without
// reading the property. A missing or bad account file still ends in Configure with a blank
// account, so it is not tried again.
void HostGameKit::ConfigureFromPlatform()
{
    {
        // The lock is held for the check only; Configure takes the same non-recursive mutex and
        // would deadlock if it were still held.
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Configured)
            return;
    }
    Platform* platform = Platform::GetPlatform();
    const CString path =
        platform ? StringToCString(platform->GetApplicationPropertyString(StringFromCString(kAccountFileProperty)))
                 : CString();
    Account account;
    if (path.empty()) {
        log::info.GetStream() << "Game network: no account file (" << kAccountFileProperty << "), nobody signed in\n";
    } else {
        std::string error;
        if (!ReadAccount(path.c_str(), account, error))
            log::warn.GetStream() << "Game network: " << error << "; nobody signed in\n";
    }
    Configure(std::move(account), std::string(Platform::GetDocumentPathStatic().c_str()) + "/" + kReportsFile);
}

// The account has to be configured first, because whether to offer sign-in is read from it. With a
// player who is not signed in, the handler receives a sign-in controller; otherwise it gets null
// and can ask IsLocalPlayerAuthenticated for the state.
void HostGameKit::SetAuthenticateHandler(AuthenticateHandler handler)
{
    ConfigureFromPlatform();
    bool offerSignIn = false;
    bool registerNow = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Handler = std::move(handler);
        offerSignIn = m_Account.m_HasPlayer && !m_SignedIn;
        // Reading and setting the flag under one lock lets a single caller do the registration,
        // however often a handler is set.
        registerNow = !m_Registered;
        m_Registered = true;
    }
    // Resumes are heard from the first sign-in on, when the platform exists.
    if (registerNow) {
        if (Platform* platform = Platform::GetPlatform())
            platform->AddPlatformDelegate(this);
    }
    AnswerLater(offerSignIn);
}

// A resume repeats the answer to the handler but never offers sign-in, even if the player is
// signed out.
void HostGameKit::OnResume()
{
    AnswerLater(false);
}

void HostGameKit::AnswerLater(bool offerSignIn)
{
    // Never inside the caller's own call: the module may hold its lock there.
    MainThreadQueue::Get().AddTimer(0.0, false, [this, offerSignIn] { Answer(offerSignIn); });
}

// The handler is copied and called after the lock is released, because it may call back into this
// class, and those methods take the same mutex. It is read when the timer fires, so a handler set
// in the meantime is the one that hears the answer.
void HostGameKit::Answer(bool offerSignIn)
{
    AuthenticateHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        handler = m_Handler;
    }
    if (!handler)
        return;
    handler(offerSignIn ? std::make_shared<gamecenter::ISignInController>() : nullptr);
}

bool HostGameKit::IsLocalPlayerAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_SignedIn;
}

// While signed out this gives a blank player, even if the account names one.
gamecenter::KitPlayer HostGameKit::GetLocalPlayer() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_SignedIn ? m_Account.m_Player : gamecenter::KitPlayer();
}

// The map leaves one entry per identifier, sorted by it, and a kept report replaces the account's
// entry as a whole. The handler runs before this method returns and outside the lock; the list is
// local, so the handler must copy what it wants to keep.
void HostGameKit::LoadAchievements(std::function<void(const std::vector<gamecenter::KitAchievement>*)> handler)
{
    std::vector<gamecenter::KitAchievement> achievements;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The account's progress, with the kept reports over it.
        std::map<std::string, gamecenter::KitAchievement> merged;
        for (const gamecenter::KitAchievement& achievement : m_Account.m_Achievements)
            merged[achievement.m_Identifier] = achievement;
        for (const auto& [identifier, report] : m_Reports)
            merged[identifier] = report;
        for (auto& [identifier, achievement] : merged)
            achievements.push_back(std::move(achievement));
    }
    handler(&achievements);
}

void HostGameKit::LoadFriendIds(std::function<void(const std::vector<String>*)> handler)
{
    std::vector<String> ids;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (const gamecenter::KitPlayer& friendPlayer : m_Account.m_Friends)
            ids.push_back(friendPlayer.m_PlayerId);
    }
    handler(&ids);
}

// The result follows the order of the requested ids, and an id that matches no friend is left out,
// so it can be shorter than the request and must not be paired with it by index. A repeated id
// gives a repeated player.
void HostGameKit::LoadPlayers(const std::vector<String>& playerIds,
                              std::function<void(const std::vector<gamecenter::KitPlayer>*)> handler)
{
    std::vector<gamecenter::KitPlayer> players;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (const String& id : playerIds) {
            for (const gamecenter::KitPlayer& known : m_Account.m_Friends) {
                if (known.m_PlayerId == id) {
                    players.push_back(known);
                    break;
                }
            }
        }
    }
    handler(&players);
}

// Progress never goes backwards: with 40 percent kept, a report of 25 leaves 40, and one of 100
// raises it and marks the achievement completed. Completion, once set, also stays through later
// reports.
void HostGameKit::ReportAchievement(const gamecenter::KitAchievement& achievement, bool showCompletionBanner)
{
    (void)showCompletionBanner;
    std::lock_guard<std::mutex> lock(m_Lock);
    // The lookup creates a default entry for a new identifier, which is why the identifier is
    // filled in afterwards.
    gamecenter::KitAchievement& kept = m_Reports[achievement.m_Identifier];
    kept.m_Identifier = achievement.m_Identifier;
    if (achievement.m_PercentComplete > kept.m_PercentComplete)
        kept.m_PercentComplete = achievement.m_PercentComplete;
    kept.m_Completed = kept.m_Completed || achievement.m_Completed || kept.m_PercentComplete >= 100.0;
    log::info.GetStream() << "Game network: achievement " << achievement.m_Identifier << " at "
                          << kept.m_PercentComplete << "%\n";
    // Saved while the lock is held, so that the file matches the map and two reports cannot write
    // the temporary file at once.
    SaveReports();
}

// Only the kept reports are cleared, and an empty list is saved over the old one. Progress from
// the account file remains and is what LoadAchievements returns afterwards.
void HostGameKit::ResetAchievements()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Reports.clear();
    SaveReports();
}

// Takes no lock itself, so the caller must hold it. An empty path means that the reports live in
// memory only.
void HostGameKit::SaveReports() const
{
    if (m_ReportsPath.empty())
        return;
    rapidjson::Document document(rapidjson::kObjectType);
    rapidjson::Value list(rapidjson::kArrayType);
    for (const auto& [identifier, report] : m_Reports) {
        rapidjson::Value entry(rapidjson::kObjectType);
        // The identifier is copied into the document's allocator, so the document does not depend
        // on the map's string.
        entry.AddMember("identifier", rapidjson::Value(identifier.c_str(), document.GetAllocator()),
                        document.GetAllocator());
        entry.AddMember("percentComplete", report.m_PercentComplete, document.GetAllocator());
        entry.AddMember("completed", report.m_Completed, document.GetAllocator());
        list.PushBack(entry, document.GetAllocator());
    }
    document.AddMember("achievements", list, document.GetAllocator());
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    document.Accept(writer);
    // Written beside and renamed over, so that a cut-off write never leaves
    // the kept reports half-written.
    const std::string temporary = m_ReportsPath + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.GetString();
        // The explicit flush brings a write error to light while it can still be handled; the
        // stream's destructor would hide it. On failure the previous report file stays as it was.
        // The enclosing block closes the temporary file before it is renamed.
        if (!out.flush()) {
            log::warn.GetStream() << "Game network: cannot write " << temporary << "\n";
            return;
        }
    }
    if (std::rename(temporary.c_str(), m_ReportsPath.c_str()) != 0)
        log::warn.GetStream() << "Game network: cannot keep the reports in " << m_ReportsPath << "\n";
}

bool HostGameKit::IsRootPresenting() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Presenting;
}

// Asks whether to sign in and then tells the handler the outcome through a later answer. Without a
// window or a message box function, sign-in counts as accepted.
void HostGameKit::PresentOverRoot(std::shared_ptr<gamecenter::ISignInController> controller)
{
    if (!controller)
        return;
    const PlatformSettings& settings = PlatformSettings::Get();
    String alias;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Set before the box opens and cleared after it closes, so IsRootPresenting is true
        // throughout. The lock is released in between, as otherwise that query would wait until
        // the player had answered.
        m_Presenting = true;
        alias = m_Account.m_Player.m_Alias;
    }
    bool accepted = true;
    if (!settings.m_Headless && settings.m_ShowMessageBox) {
        const String message = String(L"Sign in to the game network as ") + alias + L"?";
        accepted = settings.m_ShowMessageBox(message, { String(L"Sign In"), String(L"Cancel") }) == 0;
    }
    log::info.GetStream() << "Game network: sign-in " << (accepted ? "accepted" : "cancelled")
                          << (settings.m_Headless ? " (headless)" : "") << "\n";
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Presenting = false;
        // Accepting signs in only if the account has a player; cancelling leaves the player signed
        // out.
        m_SignedIn = accepted && m_Account.m_HasPlayer;
    }
    // Sent without a controller in both cases, so a cancelled sign-in is not offered again at
    // once.
    AnswerLater(false);
}

} // namespace qf
