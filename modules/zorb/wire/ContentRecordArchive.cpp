// Each record lists its fields once, in archive order, with the form each
// takes; the keyed and keyless writers and readers walk that one list, so the
// two directions of a record can never disagree about a key or an order.
#include "zorb/wire/ContentRecordArchive.h"

#include "zorb/core/CoreRoutines.h"

#include <cstdio>
#include <ctime>

namespace zorb {

namespace {

// Turns content records into Value trees and back. A walk function passes a record's fields, one
// by one, to a visitor whose method decides what happens to them: the keyed visitors go by name in
// a dictionary, the keyless ones by position in an array of code and value pairs. List fields
// recurse through RecordFields with a fresh visitor per item. Write, Read and WriteKeyless tie a
// record type to its walk, and the public functions are thin calls to them. The keyless reader is
// used for feed items alone, and reports failure where the keyed one falls back to defaults.
template <class Fields>
void GameInfoFields(GameInfo& r, Fields& f)
{
    f.KeyedInt("m_sellId", r.m_sellId);
    f.KeyedInt("m_tarnixPVQId", r.m_tarnixPVQId);
    f.KeyedInt("m_productId", r.m_productId);
    f.Text("m_bundleId", r.m_bundleId);
    f.Text("m_bundleIdentifier", r.m_bundleIdentifier);
    f.Text("m_title", r.m_title);
    f.Text("m_imageUrl", r.m_imageUrl);
    f.Text("m_gameUrl", r.m_gameUrl);
    f.Text("m_storeUrl", r.m_storeUrl);
    f.Bool("m_isChallengeable", r.m_isChallengeable);
}

template <class Fields>
void LogoMessageFields(LogoMessage& r, Fields& f)
{
    // Stored as decimal text in the keyed form, so id 5 becomes "5", where GameInfo's integers
    // stay numbers. The key strings are part of the stored format: after renaming one, records
    // archived earlier read back with that field at its default.
    f.DecimalInt("m_messageId", r.m_messageId);
    f.Text("m_messageType", r.m_messageType);
    f.Text("m_title", r.m_title);
    f.Text("m_body", r.m_body);
    f.Text("m_imageURL", r.m_imageURL);
    f.Text("m_buttonTitle", r.m_buttonTitle);
    f.Text("m_actionLink", r.m_actionLink);
    f.DecimalInt("m_requiredLoginStatusToView", r.m_requiredLoginStatusToView);
}

template <class Fields>
void ActionLinkFields(NewsFeed_ActionLink& r, Fields& f)
{
    f.DecimalInt("m_actionId", r.m_actionId);
    f.Text("m_action", r.m_action);
    f.Text("m_link", r.m_link);
}

// The order of these fifteen calls is the keyless format itself: m_productId is entry 1,
// m_challengeable entry 14. Adding, dropping or moving a call makes keyless archives written
// before unreadable, while keyed ones only miss the changed key.
template <class Fields>
void NewsFeedContentFields(NewsFeed_Content& r, Fields& f)
{
    f.Text("m_newsFeedId", r.m_newsFeedId);
    f.DecimalInt("m_productId", r.m_productId);
    f.DecimalInt("m_sellId", r.m_sellId);
    f.Text("m_actor", r.m_actor);
    f.Text("m_owner", r.m_owner);
    f.Text("m_categoryIconUrl", r.m_categoryIconUrl);
    f.Text("m_categoryLabel", r.m_categoryLabel);
    f.Text("m_imageUrl", r.m_imageUrl);
    f.Text("m_message", r.m_message);
    f.Text("m_metadata", r.m_metadata);
    f.Date("m_createdDate", r.m_createdDate);
    f.Text("m_title", r.m_title);
    f.Text("m_displayname", r.m_displayname);
    f.List("m_actionLinks", r.m_actionLinks);
    f.Bool("m_challengeable", r.m_challengeable);
}

template <class Fields>
void NewsFeedFields(NewsFeed& r, Fields& f)
{
    // With this single field, a feed's keyless form is an array of one entry, whose value is the
    // list of items.
    f.List("m_newsFeed", r.m_newsFeed);
}

template <class Fields>
void OptionalRegistrationFieldFields(OptionalRegistrationField& r, Fields& f)
{
    f.DecimalInt("m_fieldId", r.m_fieldId);
    f.DecimalInt("m_fieldType", r.m_fieldType);
    f.Text("m_label", r.m_label);
    f.Text("m_textMsg", r.m_textMsg);
    f.DecimalInt("m_position", r.m_position);
    f.DecimalInt("m_screenType", r.m_screenType);
}

template <class Fields>
void RegistrationMessageFields(RegistrationMessage& r, Fields& f)
{
    f.DecimalInt("m_messageId", r.m_messageId);
    f.Text("m_title", r.m_title);
    f.Text("m_message", r.m_message);
    f.Text("m_URL", r.m_URL);
    f.DecimalInt("m_type", r.m_type);
}

template <class Fields>
void TickerFields(Ticker& r, Fields& f)
{
    // Ticker's keys differ from its member names, so they cannot be derived from them.
    f.DecimalInt("tickerId", r.m_iTickerId);
    f.Text("title", r.m_Title);
    f.Text("url", r.m_URL);
    f.Text("message", r.m_Message);
    f.Text("type", r.m_Type);
}

// The fields of any record, for the list walkers.
template <class Fields> void RecordFields(NewsFeed_ActionLink& r, Fields& f) { ActionLinkFields(r, f); }
// A record type held in a list field needs an overload here, or the visitors' List does not
// compile for it.
template <class Fields> void RecordFields(NewsFeed_Content& r, Fields& f) { NewsFeedContentFields(r, f); }

// The values arrive as mutable references because the same walks also serve the readers; this
// visitor only reads them.
struct KeyedWriter {
    Value m_Out = Value::MakeDictionary();

    void KeyedInt(const char* key, int& v) { m_Out.SetNumber(key, v); }
    void DecimalInt(const char* key, int& v) { m_Out.SetText(key, IntToNSString(v)); }
    void Bool(const char* key, bool& v) { m_Out.Set(key, Value::MakeBool(v)); }
    void Text(const char* key, std::string& v) { m_Out.SetText(key, v); }
    void Date(const char* key, double& v) { m_Out.SetNumber(key, v); }
    template <class Item>
    void List(const char* key, std::vector<Item>& items)
    {
        Value list = Value::MakeArray();
        for (Item& item : items) {
            // A new writer per item gives each its own dictionary, so the equal keys of two items
            // do not overwrite each other.
            KeyedWriter writer;
            RecordFields(item, writer);
            list.Append(std::move(writer.m_Out));
        }
        m_Out.Set(key, std::move(list));
    }
};

// Keeps a reference to the archive, which must outlive the reader. For numbers and flags an absent
// key leaves the field at the value it had, which is the default in the fresh records that Read
// and List pass in.
struct KeyedReader {
    const Value& m_In;

    void KeyedInt(const char* key, int& v)
    {
        if (const Value* found = m_In.Find(key))
            v = found->AsInt();
    }
    // Written as decimal text; a number from another writer is read as well.
    void DecimalInt(const char* key, int& v)
    {
        if (const Value* found = m_In.Find(key))
            v = IntOf(found);
    }
    void Bool(const char* key, bool& v)
    {
        if (const Value* found = m_In.Find(key))
            v = found->AsBool();
    }
    // Assigned without a presence check, unlike the numbers: an absent key replaces the old text
    // too.
    void Text(const char* key, std::string& v) { v = m_In.TextOf(key); }
    void Date(const char* key, double& v)
    {
        if (const Value* found = m_In.Find(key))
            v = found->AsNumber();
    }
    template <class Item>
    void List(const char* key, std::vector<Item>& items)
    {
        // Cleared before the lookup, so a missing or mistyped list ends up empty rather than
        // keeping old items.
        items.clear();
        const Value* list = m_In.Find(key);
        if (!list || !list->IsArray())
            return;
        for (const Value& element : list->Elements()) {
            Item item;
            KeyedReader reader{element};
            RecordFields(item, reader);
            // An element with missing keys still yields an item, so the count and order of the
            // list are kept.
            items.push_back(std::move(item));
        }
    }
};

// Builds one keyless entry, code first and value second, the positions Take looks at: 7 under the
// integer code becomes ["i", 7].
Value Coded(const char* code, Value value)
{
    Value entry = Value::MakeArray();
    entry.Append(Value::MakeText(code));
    entry.Append(std::move(value));
    return entry;
}

struct KeylessWriter {
    Value m_Out = Value::MakeArray();

    void KeyedInt(const char*, int& v) { m_Out.Append(Coded(kKeylessIntCode, Value::MakeNumber(v))); }
    // Without keys both integer forms give the same entry, a number; the decimal text exists in
    // the keyed form only.
    void DecimalInt(const char*, int& v) { m_Out.Append(Coded(kKeylessIntCode, Value::MakeNumber(v))); }
    void Bool(const char*, bool& v) { m_Out.Append(Coded(kKeylessBoolCode, Value::MakeBool(v))); }
    void Text(const char*, std::string& v) { m_Out.Append(Coded(kKeylessObjectCode, Value::MakeText(v))); }
    // Dates share the object code with texts and lists, so the reader has to tell them apart by
    // the value's kind.
    void Date(const char*, double& v) { m_Out.Append(Coded(kKeylessObjectCode, Value::MakeNumber(v))); }
    template <class Item>
    void List(const char*, std::vector<Item>& items)
    {
        Value list = Value::MakeArray();
        for (Item& item : items) {
            KeylessWriter writer;
            RecordFields(item, writer);
            list.Append(std::move(writer.m_Out));
        }
        m_Out.Append(Coded(kKeylessObjectCode, std::move(list)));
    }
};

// Reads the fields in order; the first entry of the wrong code or kind stops
// the read and leaves the rest of the record as it was.
struct KeylessReader {
    const Value& m_In;
    size_t m_Next = 0;
    // Once false it stays false, which turns the later Take calls into no-ops.
    bool m_Good = true;

    // Hands out the value of the next entry, or null after marking the read as failed. With "i"
    // and Number expected, ["B", 7] fails on the code and ["i", "7"] on the kind.
    const Value* Take(const char* code, Value::Kind kind)
    {
        if (!m_Good)
            return nullptr;
        // An archive that is not an array fails here like a missing entry, at the first field.
        const Value* entry = m_In.IsArray() ? m_In.At(m_Next++) : nullptr;
        const Value* tag = entry ? entry->At(0) : nullptr;
        const Value* value = entry ? entry->At(1) : nullptr;
        // The null tests come first because the later ones dereference. The size test refuses an
        // entry with something after its value.
        if (!tag || !value || entry->Size() != 2 || tag->AsText() != code || value->GetKind() != kind) {
            m_Good = false;
            return nullptr;
        }
        return value;
    }
    void KeyedInt(const char*, int& v)
    {
        if (const Value* found = Take(kKeylessIntCode, Value::Kind::Number))
            v = found->AsInt();
    }
    void DecimalInt(const char* key, int& v) { KeyedInt(key, v); }
    void Bool(const char*, bool& v)
    {
        if (const Value* found = Take(kKeylessBoolCode, Value::Kind::Bool))
            v = found->AsBool();
    }
    void Text(const char*, std::string& v)
    {
        if (const Value* found = Take(kKeylessObjectCode, Value::Kind::Text))
            v = found->AsText();
    }
    void Date(const char*, double& v)
    {
        if (const Value* found = Take(kKeylessObjectCode, Value::Kind::Number))
            v = found->AsNumber();
    }
    template <class Item>
    void List(const char*, std::vector<Item>& items)
    {
        const Value* list = Take(kKeylessObjectCode, Value::Kind::Array);
        if (!list)
            return;
        // Only after Take has succeeded, so a refused list leaves the caller's items in place.
        items.clear();
        for (const Value& element : list->Elements()) {
            Item item;
            KeylessReader reader{element};
            RecordFields(item, reader);
            // The nested reader has its own state, so its result must be carried over. One bad
            // item then stops the fields after the list as well.
            m_Good = m_Good && reader.Finished();
            // Appended even when the item was bad, so a failed read can leave half-filled items
            // behind.
            items.push_back(std::move(item));
        }
    }
    // Comparing the count catches surplus entries that no field asked for: with 16 entries and 15
    // fields, m_Next stops at 15 and the read is refused.
    bool Finished() const { return m_Good && m_Next == m_In.Size(); }
};

template <class Record, void (*Walk)(Record&, KeyedWriter&)>
Value Write(const Record& record)
{
    KeyedWriter writer;
    // The walk needs a mutable record, so it gets a copy and the caller's const one is never
    // exposed to it.
    Record copy = record;
    Walk(copy, writer);
    // A member of a local is not moved implicitly; without std::move the whole tree would be
    // copied.
    return std::move(writer.m_Out);
}

template <class Record, void (*Walk)(Record&, KeyedReader&)>
Record Read(const Value& archived)
{
    Record record;
    // Anything but a dictionary gives a default record, with no sign of failure to the caller.
    if (!archived.IsDictionary())
        return record;
    KeyedReader reader{archived};
    Walk(record, reader);
    return record;
}

template <class Record, void (*Walk)(Record&, KeylessWriter&)>
Value WriteKeyless(const Record& record)
{
    KeylessWriter writer;
    Record copy = record;
    Walk(copy, writer);
    return std::move(writer.m_Out);
}

std::string Utc(double seconds)
{
    // A date from a damaged archive may be anything: beyond ten thousand years
    // either way it is no date at all.
    char text[40] = "";
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. The test must precede the cast, since converting a double outside time_t's range is
    // undefined. The upper bound is about 7,900 years after 1970, which keeps the year at four
    // digits.
    if (!(seconds > -3.2e11 && seconds < 2.5e11))
        return text;
    // Drops the fraction, so 10.9 prints as second 10.
    const std::time_t time = std::time_t(seconds);
    std::tm parts{};
    // On failure the text stays empty. The format fills 25 characters, well within the buffer.
    if (gmtime_r(&time, &parts))
        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

} // namespace

Value ArchiveGameInfo(const GameInfo& r) { return Write<GameInfo, GameInfoFields>(r); }
GameInfo UnarchiveGameInfo(const Value& a) { return Read<GameInfo, GameInfoFields>(a); }
Value ArchiveLogoMessage(const LogoMessage& r) { return Write<LogoMessage, LogoMessageFields>(r); }
LogoMessage UnarchiveLogoMessage(const Value& a) { return Read<LogoMessage, LogoMessageFields>(a); }
Value ArchiveNewsFeed(const NewsFeed& r) { return Write<NewsFeed, NewsFeedFields>(r); }
NewsFeed UnarchiveNewsFeed(const Value& a) { return Read<NewsFeed, NewsFeedFields>(a); }
Value ArchiveNewsFeedContent(const NewsFeed_Content& r) { return Write<NewsFeed_Content, NewsFeedContentFields>(r); }
NewsFeed_Content UnarchiveNewsFeedContent(const Value& a) { return Read<NewsFeed_Content, NewsFeedContentFields>(a); }
Value ArchiveNewsFeedActionLink(const NewsFeed_ActionLink& r) { return Write<NewsFeed_ActionLink, ActionLinkFields>(r); }
NewsFeed_ActionLink UnarchiveNewsFeedActionLink(const Value& a) { return Read<NewsFeed_ActionLink, ActionLinkFields>(a); }
Value ArchiveOptionalRegistrationField(const OptionalRegistrationField& r)
{
    return Write<OptionalRegistrationField, OptionalRegistrationFieldFields>(r);
}
OptionalRegistrationField UnarchiveOptionalRegistrationField(const Value& a)
{
    return Read<OptionalRegistrationField, OptionalRegistrationFieldFields>(a);
}
Value ArchiveRegistrationMessage(const RegistrationMessage& r)
{
    return Write<RegistrationMessage, RegistrationMessageFields>(r);
}
RegistrationMessage UnarchiveRegistrationMessage(const Value& a)
{
    return Read<RegistrationMessage, RegistrationMessageFields>(a);
}
Value ArchiveTicker(const Ticker& r) { return Write<Ticker, TickerFields>(r); }
Ticker UnarchiveTicker(const Value& a) { return Read<Ticker, TickerFields>(a); }

Value ArchiveNewsFeedKeyless(const NewsFeed& r) { return WriteKeyless<NewsFeed, NewsFeedFields>(r); }
Value ArchiveNewsFeedContentKeyless(const NewsFeed_Content& r)
{
    return WriteKeyless<NewsFeed_Content, NewsFeedContentFields>(r);
}
Value ArchiveNewsFeedActionLinkKeyless(const NewsFeed_ActionLink& r)
{
    return WriteKeyless<NewsFeed_ActionLink, ActionLinkFields>(r);
}

// Reads straight into the caller's record: on false, the fields before the fault are already
// replaced and the later ones keep their old values, so `out` should not be used as a whole
// record.
bool UnarchiveNewsFeedContentKeyless(const Value& archived, NewsFeed_Content& out)
{
    KeylessReader reader{archived};
    NewsFeedContentFields(out, reader);
    return reader.Finished();
}

std::string DescribeGameInfo(const GameInfo& r)
{
    return "GameInfo sellId(" + IntToNSString(r.m_sellId) + ") bundleId(" + r.m_bundleId + ") title(" + r.m_title
           + ")";
}

std::string DescribeNewsFeedContent(const NewsFeed_Content& r)
{
    // A creation date out of range prints as "createdDate()", while the unknown date 0 prints as
    // 1970-01-01 00:00:00 +0000.
    return "newsFeedId(" + r.m_newsFeedId + ") productId(" + IntToNSString(r.m_productId) + ") sellId("
           + IntToNSString(r.m_sellId) + ") createdDate(" + Utc(r.m_createdDate) + ") owner(" + r.m_owner
           + ") display(" + r.m_displayname + ") cat(" + r.m_categoryLabel + ") msg(" + r.m_message + ")";
}

} // namespace zorb
