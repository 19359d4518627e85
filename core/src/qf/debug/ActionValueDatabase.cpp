// Reading and writing the developer menu's saved values as an object database.
#include "qf/debug/ActionValueDatabase.h"

#include "qf/Path.h"
#include "qf/Platform.h"
#include "qf/serialization/Database.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace qf {
namespace debug {

namespace {

// More numbers than any entry saves (a colour has four): a damaged count
// must not make a reader walk far.
constexpr int kActionValueDatabaseMaxCount = 16;

} // namespace

// Rows of numbers keyed by entry path, held in memory only. CreateValues hands out an empty one to
// be filled, Read builds one from the file, and Save copies straight out of m_Rows, so one type
// serves both directions.
class ActionValueDatabase::Values final : public IActionValues {
public:
    bool GetValues(const char* key, double* values, int count) const override
    {
        if (!key)
            return false;
        const auto found = m_Rows.find(key);
        // The saved count must match exactly: a row of four numbers asked for as two gives false
        // and leaves `values` untouched.
        if (found == m_Rows.end() || int(found->second.size()) != count)
            return false;
        for (int i = 0; i < count; ++i)
            values[i] = found->second[size_t(i)];
        return true;
    }
    void SetValues(const char* key, const double* values, int count) override
    {
        // The same limit as in Read, which skips longer rows, so nothing is stored here that could
        // not be loaded again.
        if (!key || count < 0 || count > kActionValueDatabaseMaxCount)
            return;
        m_Rows[key] = std::vector<double>(values, values + count);
    }

    std::map<std::string, std::vector<double>> m_Rows;
};

ActionValueDatabase::ActionValueDatabase(CString path) : m_Path(std::move(path)) {}

void ActionValueDatabase::InstallForDocuments()
{
    static ActionValueDatabase* s_Store = nullptr;
    if (s_Store)
        return;
    Platform* platform = Platform::GetPlatform();
    if (!platform)
        return;
    // Never freed: the menu may save until the process's last shutdown step.
    s_Store = new ActionValueDatabase(Path::Join(platform->GetDocumentPath(), kFileName));
    SetActionValueStore(s_Store);
}

std::unique_ptr<ActionValueDatabase::Values> ActionValueDatabase::Read() const
{
    auto values = std::make_unique<Values>();
    serialization::Database database(CString("@") + m_Path);
    serialization::Object actions = database.GetRoot().GetObject("actions");
    if (!actions.IsValid())
        return values;
    const int fields = actions.GetFieldCount();
    for (int field = 0; field < fields; ++field) {
        const char* key = actions.GetField(field).GetName();
        const serialization::Object row = key ? actions.GetObject(key) : serialization::Object();
        // A missing row and a missing "n" both become -1 and fail the range check below.
        const int count = row.IsValid() ? row.Get<int>("n", -1) : -1;
        if (count < 0 || count > kActionValueDatabaseMaxCount)
            continue;
        std::vector<double> numbers;
        for (int i = 0; i < count; ++i) {
            // Indexes stay below 16, so at most two digits and the terminator are written.
            char name[8];
            std::snprintf(name, sizeof name, "%d", i);
            double number = 0;
            if (!row.Read(name, &number))
                break;
            numbers.push_back(number);
        }
        // A row is kept whole or not at all: an "n" of 4 with only "0" and "1" readable leaves two
        // numbers and is dropped.
        if (int(numbers.size()) == count)
            values->m_Rows[key] = std::move(numbers);
    }
    return values;
}

// `prefix` decides whether there is a result but does not filter it. With rows "Core/Flag" and
// "Game/Slider", "Core" returns both and "Nothing" returns null. An empty prefix matches every
// row.
std::shared_ptr<const IActionValues> ActionValueDatabase::Load(const CString& prefix)
{
    std::unique_ptr<Values> values = Read();
    const std::string_view wanted(prefix.data(), prefix.size());
    bool any = false;
    for (const auto& row : values->m_Rows)
        any = any || std::string_view(row.first).substr(0, wanted.size()) == wanted;
    if (!any)
        return nullptr;
    return std::shared_ptr<const IActionValues>(std::move(values));
}

std::unique_ptr<IActionValues> ActionValueDatabase::CreateValues()
{
    return std::make_unique<Values>();
}

bool ActionValueDatabase::Save(const IActionValues& values)
{
    // Only this store's own type has rows to copy; other implementations are refused before the
    // file is read or written.
    const Values* rows = dynamic_cast<const Values*>(&values);
    if (!rows)
        return false;
    // Values of entries not registered in this run stay saved.
    std::unique_ptr<Values> merged = Read();
    for (const auto& row : rows->m_Rows)
        merged->m_Rows[row.first] = row.second;

    // The file is rebuilt from the merged rows, so a row that Read rejected is not carried over.
    serialization::Database database;
    serialization::Object actions = database.GetRoot().GetOrCreateObject("actions");
    for (const auto& [key, numbers] : merged->m_Rows) {
        serialization::Object row = actions.GetOrCreateObject(key.c_str());
        row.Set("n", int(numbers.size()));
        for (size_t i = 0; i < numbers.size(); ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "%d", int(i));
            row.Set(name, numbers[i]);
        }
    }
    return database.Save(CString("@") + m_Path);
}

} // namespace debug
} // namespace qf
