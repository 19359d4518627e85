// Postures on a real lot: the posture table read from a database the test
// writes (its steps, their conditions, the idles, a missing or damaged
// file), the fixed steps of the common furniture, the posture phases,
// standing up from a chair and placing a seated person, the shower and
// park-toilet events, and a person lying down in bed frame by frame.
#include "people/live/PeopleTestLot.h"

#include "TestSupport.h"
#include "definitions/Phase.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "world/live/LotHouseTestSupport.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "people/live/PostureData.h"
#include "people/live/PosturePhase.h"
#include "people/live/ZebPostures.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Database.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {
namespace {

using Posture = PeopleTestLot;

// ---- The posture table, written as the content build writes it ----

struct PostureTableStep {
    // The posture the step starts from and the one finally wanted. Steps that share both end up in
    // the same "anim_list", in the order in which they are written.
    const char* m_Current;
    const char* m_Target;
    // Flag names for the person and, below, for the partner. They are turned into stored bits
    // through the database's own enum, so the loader has to translate them back. An empty list
    // means no condition.
    std::initializer_list<const char*> m_Flags;
    std::initializer_list<const char*> m_FlagsSync;
    // Null leaves the "anim" key out of the stored step, which is how a step without animation is
    // written.
    const char* m_Anim;
    // The posture reached by this one step, which may differ from m_Target when a change takes
    // several steps.
    const char* m_End;
    const char* m_Synced;
    const char* m_Event;
};

struct PostureTableIdle {
    // Rows are stored one element each, without looking for an earlier one, so naming a posture
    // twice gives a table with a duplicate.
    const char* m_Posture;
    // Null stores the posture without an "idle" key, which differs from a posture that is not in
    // the table at all: the first is found and has no idle, the second is not found.
    const char* m_Idle;
};

// Builds the database in memory and returns its saved bytes, so a test can write them whole, cut
// them short or replace them. The idles are stored first and the steps are then hung on the
// elements that exist already, so a posture named in both lists keeps its idle and its changes in
// one element.
std::string PostureTableImage(std::initializer_list<PostureTableIdle> idles,
                              std::initializer_list<PostureTableStep> steps)
{
    serialization::Database database;
    const serialization::Enum flags =
        AddStoredEnum(database, "PostureFlags", {"Male", "Female", "Infant", "PostureLeft"});
    serialization::Array postures = ObjectArray(database.GetRoot(), "postures");
    // Returns the first element of the posture, or appends a new one. Taking the first matters for
    // a duplicated posture: the loader also stops at the first, so steps added to the second would
    // not be found.
    const auto element = [&postures](const char* posture) {
        for (int index = 0; index < postures.Size(); ++index) {
            serialization::Object found = postures.GetObject(index);
            if (found.Get<Symbol>("current_posture", Symbol()) == Symbol(posture))
                return found;
        }
        serialization::Object added = AppendObject(postures);
        added.Set("current_posture", Symbol(posture));
        return added;
    };
    for (const PostureTableIdle& idle : idles) {
        // A second element of the same posture is appended: the first wins.
        serialization::Object added = AppendObject(postures);
        added.Set("current_posture", Symbol(idle.m_Posture));
        if (idle.m_Idle)
            added.Set("idle", Symbol(idle.m_Idle));
    }
    // Each step is filed under its current posture, then under its target, then at the end of
    // "anim_list". The order of the caller's rows is therefore the order in which ChangePosture
    // tries them.
    for (const PostureTableStep& step : steps) {
        serialization::Object from = element(step.m_Current);
        serialization::Array changes = ObjectArray(from, "posture_change");
        serialization::Object change;
        // The search ends as soon as a change with this target is found; when the loop runs out,
        // the handle is still invalid and a new change is appended below.
        for (int index = 0; index < changes.Size() && !change.IsValid(); ++index)
            if (changes.GetObject(index).Get<Symbol>("posture", Symbol()) == Symbol(step.m_Target))
                change = changes.GetObject(index);
        if (!change.IsValid()) {
            change = AppendObject(changes);
            change.Set("posture", Symbol(step.m_Target));
        }
        serialization::Object entry = AppendObject(ObjectArray(change, "anim_list"));
        // The flag fields are stored even when no flag is named, while the optional symbols
        // further down are left out when null. Both forms of "nothing here" thus pass through the
        // loader.
        entry.Set<int32_t>("flags", StoredBits(flags, step.m_Flags));
        entry.Set<int32_t>("flags_sync", StoredBits(flags, step.m_FlagsSync));
        if (step.m_Anim)
            entry.Set("anim", Symbol(step.m_Anim));
        entry.Set("end_posture", Symbol(step.m_End));
        if (step.m_Synced)
            entry.Set("anim_synced", Symbol(step.m_Synced));
        if (step.m_Event)
            entry.Set("posture_event", Symbol(step.m_Event));
    }
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    // A failed save gives an empty string. Callers see it as an image without bytes, not as an
    // exception.
    if (!database.Save(stream))
        return std::string();
    // The length is passed explicitly because the image is binary and may contain zero bytes, at
    // which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// The steps the tests read: a shower entered by women and men alike, a bed
// only the left-side sleeper leaves by the table, steps for infants and for
// the partners of infants, a step without animation and one whose
// animation no model has.
std::string PostureTestTable()
{
    // The order of the rows is part of the test. The women's shower step stands before the one
    // without flags, so a woman takes ANIM_ENTER_SHOWER_FEMALE and a man falls through to
    // ANIM_ENTER_SHOWER; swapped, both would take the second. The two idles of the shower differ,
    // so the test can tell which of the duplicates was read.
    return PostureTableImage(
        {{"POSTURE_SHOWER", "ANIM_SHOWER_IDLE"}, {"POSTURE_SHOWER", "ANIM_SECOND_IDLE"}, {"POSTURE_RELAXING", nullptr}},
        {
            {"POSTURE_STANDING", "POSTURE_SHOWER", {"Female"}, {}, "ANIM_ENTER_SHOWER_FEMALE", "POSTURE_SHOWER",
             nullptr, "POSTUREEVENT_SHOWER_START"},
            {"POSTURE_STANDING", "POSTURE_SHOWER", {}, {}, "ANIM_ENTER_SHOWER", "POSTURE_SHOWER", "ANIM_SHOWER_DOOR",
             "POSTUREEVENT_SHOWER_START"},
            {"POSTURE_SHOWER", "POSTURE_STANDING", {"Male"}, {}, "ANIM_EXIT_SHOWER", "POSTURE_STANDING", nullptr,
             "POSTUREEVENT_SHOWER_END"},
            {"POSTURE_BATH", "POSTURE_STANDING", {"PostureLeft"}, {}, "ANIM_BATH_EXIT_LEFT", "POSTURE_STANDING",
             nullptr, nullptr},
            {"POSTURE_BATH", "POSTURE_STANDING", {"Infant"}, {}, "ANIM_BATH_EXIT", "POSTURE_STANDING", nullptr,
             nullptr},
            {"POSTURE_HIDING", "POSTURE_STANDING", {}, {"Infant"}, "ANIM_UNHIDE", "POSTURE_STANDING", nullptr, nullptr},
            {"POSTURE_KENNEL", "POSTURE_STANDING", {}, {}, nullptr, "POSTURE_STANDING", nullptr, nullptr},
            {"POSTURE_PARKTOILET", "POSTURE_STANDING", {}, {}, "ANIM_NO_MODEL_HAS_IT", "POSTURE_STANDING", nullptr,
             nullptr},
        });
}

// Clips every test model has: each plays once, for 400 ms but the costume
// spin, which takes 1200.
constexpr int kPostureClipMS = 400;
// Has to stay well above 1000: the frame-by-frame test expects the model switch of the spin once a
// second has played, and checks frames on both sides of that point.
constexpr int kPostureSpinMS = 1200;
// A table step is accepted when the person's model has its clip, so a clip that a test expects
// from the table has to be listed here. ANIM_NO_MODEL_HAS_IT has to stay out, since a test relies
// on its step being refused.
const char* const kPostureClips[] = {
    "ANIM_IDLE",          "ANIM_ENTER_SHOWER_FEMALE",      "ANIM_ENTER_SHOWER",            "ANIM_EXIT_SHOWER",
    "ANIM_BATH_EXIT",     "ANIM_BATH_EXIT_LEFT",           "ANIM_UNHIDE",                  "ANIM_STAND_TO_SIT_BED",
    "ANIM_SHOWER_DOOR",   "ANIM_SIT_BED_TO_LIE_RIGHTSIDE", "ANIM_SIT_BED_TO_LIE_LEFTSIDE", "ANIM_EXIT_KENNEL",
    "ANIM_SPINCHANGE",
};

// A model whose clips move one bone along a timeline, one after another.
midp::ReferenceCountedPointer<Model> PostureModel()
{
    // Maps each clip name to its stretch of the shared timeline. The clips lie end to end: the
    // first starts at 0, the second at 400, and the spin, after twelve clips of 400 ms, starts at
    // 4800 and ends at 6000.
    auto clips = std::make_shared<::m3g::AnimationGroup::AnimationMap>();
    int start = 0;
    for (const char* name : kPostureClips) {
        ::m3g::Animation clip;
        clip.m_Flags = 0;
        clip.m_Start = start;
        clip.m_Duration = std::string(name) == "ANIM_SPINCHANGE" ? kPostureSpinMS : kPostureClipMS;
        (*clips)[qf::Symbol(name)] = clip;
        start += clip.m_Duration;
    }
    midp::ReferenceCountedPointer<::m3g::Group> root(new ::m3g::Group());
    auto* bone = new ::m3g::Group();
    root->AddChild(bone);
    root->SetAnimationMap(clips);
    // Two keyframes of three components, joined linearly from x = 0 at time 0 to x = start at time
    // start. After the loop, start is the total length, 6000, so the bone's x equals the
    // timeline's time in milliseconds and the movement covers the clips without a gap.
    auto* timeline = new ::m3g::KeyframeSequence(2, 3, ::m3g::KeyframeSequence::LINEAR);
    const float from[3] = {0, 0, 0};
    const float to[3] = {float(start), 0, 0};
    timeline->SetKeyframe(0, 0, from);
    timeline->SetKeyframe(1, start, to);
    root->AddAnimationTarget(bone, ::m3g::TRANSLATION, timeline, 0);
    midp::ReferenceCountedPointer<Model> model(new Model());
    // The clips belong to the root group, so the animation map and the bone's track have to be
    // attached before the model is assembled from it.
    model->AssembleObject(root.get(), false, false);
    return model;
}

// The process's posture table, put back as it was (none) at the end.
class PostureTableInstall {
public:
    // Writes the image to a directory of its own and loads it into the process-wide PostureData.
    // Because that object is shared, a test should hold one install at a time: the destructor
    // resets the table whichever install loaded it.
    explicit PostureTableInstall(const std::string& image) : m_Dir(zt::MakeTempDir("posture"))
    {
        EXPECT_TRUE(zt::WriteFile(m_Dir + "/postures.sb", image));
        PostureData::GetInstance()->AddDatabase(Path().c_str());
    }
    ~PostureTableInstall() { PostureData::GetInstance()->Reset(); }
    // The loader gets the file's path with "@" in front, while the file itself is written without
    // it. Both are built from m_Dir and have to go on naming the same file.
    std::string Path() const { return "@" + m_Dir + "/postures.sb"; }

private:
    std::string m_Dir;
};

// The lines written on the error channel while `action` ran that speak of
// the posture table.
int PostureErrorLines(const std::function<void()>& action)
{
    ::testing::internal::CaptureStderr();
    // Standard error is redirected while the action runs, and the capture cannot be nested, so the
    // action must not start another one. The text searched for below is part of the message
    // written by ReportPostureTableMissing; rewording that message means changing this search too.
    action();
    std::istringstream output(::testing::internal::GetCapturedStderr());
    int lines = 0;
    for (std::string line; std::getline(output, line);)
        lines += line.find("Posture table") != std::string::npos;
    return lines;
}

// Lets the posture phases do their own set-up while the test runs.
class PostureSetupInstall {
public:
    PostureSetupInstall()
    {
        // The hook is process-wide, so it is put back to null in the destructor. The test on
        // position 0 makes this a prefix match: it takes in PHASE_POSTURE_CHANGE, which
        // IsPosturePhase leaves out, and passes over PHASE_TEST_AFTER and PHASE_IDLE, which get no
        // set-up here.
        ZebObject::InstallPhaseSetup([](ZebObject& person, const Phase& phase) {
            if (std::string(phase.GetID().c_str()).rfind("PHASE_POSTURE_", 0) == 0)
                person.PerformPhasePosture(phase);
        });
    }
    ~PostureSetupInstall() { ZebObject::InstallPhaseSetup(nullptr); }
};

// Installs the actions that the tests queue: the idle action, one action per posture phase, and
// one whose phase names no posture. Each of the test actions has the phase under test first and
// PHASE_TEST_AFTER second, so a test sees that a posture phase has ended when the person's phase
// ID becomes PHASE_TEST_AFTER.
class PostureActions {
public:
    PostureActions()
    {
        // The idle action waits in its idle phase, as the shipped one does.
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE", 5);
        for (const char* phase : {"PHASE_POSTURE_STANDING", "PHASE_POSTURE_SITTING", "PHASE_POSTURE_SITTING_BED",
                                  "PHASE_POSTURE_SITTING_CHAIR", "PHASE_POSTURE_SITTING_TOILET",
                                  "PHASE_POSTURE_CROUCHING", "PHASE_POSTURE_HIDE", "PHASE_POSTURE_LYING",
                                  "PHASE_POSTURE_RELAX", "PHASE_POSTURE_BATH", "PHASE_POSTURE_SHOWER",
                                  "PHASE_POSTURE_PARKTOILET", "PHASE_POSTURE_CHANGE"}) {
            // The name has to be built as PosturePhaseAction builds it, since the tests queue
            // these actions by that name.
            serialization::Object action = m_Actions.Add((std::string("ACTION_TEST_") + phase).c_str());
            serialization::Object posture = PeopleTestActions::AddPhase(action, phase);
            // This phase takes its posture from the action's data instead of from its own name, so
            // it needs the extra "posture_change" symbol. The crouching set here is what the phase
            // asks for when the queue entry does not give another posture.
            if (std::string(phase) == "PHASE_POSTURE_CHANGE")
                PeopleTestActions::PhaseExtra(posture).Set("posture_change", Symbol("POSTURE_CROUCHING"));
            PeopleTestActions::AddPhase(action, "PHASE_TEST_AFTER");
        }
        // The same change phase without its "posture_change" symbol, for the case in which there
        // is no posture to ask for.
        serialization::Object none = m_Actions.Add("ACTION_TEST_POSTURE_NONE");
        PeopleTestActions::AddPhase(none, "PHASE_POSTURE_CHANGE");
        PeopleTestActions::AddPhase(none, "PHASE_TEST_AFTER");
        // Installed after the last action has been added, so the factory receives the complete
        // set.
        m_Actions.Install(m_Factory);
    }

private:
    ActionFactory m_Factory;
    PeopleTestActions m_Actions;
};

std::string PosturePhaseAction(const char* phase) { return std::string("ACTION_TEST_") + phase; }

// A piece of furniture of the type (no definition, so that the type is its
// own) with one seat on its own tile, facing as given.
qf::Ref<MapObject> PostureFurniture(const char* type, const Tile& tile, int facing = 1, int seatFacing = 1)
{
    qf::Ref<MapObject> object(new MapObject(Symbol(type), Symbol()));
    object->SetFacing(facing);
    object->SetPos(TileToWorld(tile));
    object->AddInterestPoint({TileToWorld(tile), seatFacing, true});
    return object;
}

// ---- The table alone ----

TEST_F(Posture, TableStepIsTheFirstWhoseConditionsHold)
{
    // The table has to outlive the loop below, since ChangePosture reads it for each row; the
    // destructor removes it at the end of the test.
    const PostureTableInstall table(PostureTestTable());
    ASSERT_TRUE(PostureData::GetInstance()->HasDatabase());
    // The models outlive the people, who do not own them.
    const midp::ReferenceCountedPointer<Model> annModel = PostureModel();
    const midp::ReferenceCountedPointer<Model> babyModel = PostureModel();
    const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(3, 3, 0));
    const qf::Ref<ZebObject> baby = MakePerson("zeb_baby", Tile(4, 3, 0), true, nullptr, "OBJECT_INFANT");
    ann->SetModel(annModel.get());
    baby->SetModel(babyModel.get());
    struct Case {
        const char* what;
        const char* current;
        const char* target;
        // Chooses which of the two people performs the step. The sex is not read from the person
        // but passed to ChangePosture as the separate argument that follows.
        bool infant;
        bool male;
        bool leftSide;
        // Tells the infant partner from the grown one and has a meaning only together with
        // withPartner; without a partner, null is passed.
        bool partnerInfant;
        bool withPartner;
        // Null: no step.
        const char* anim;
        const char* end;
        // An empty string means that a step was found but does not name this symbol, whereas null
        // in the anim column means that no step was found.
        const char* synced;
        const char* event;
    } cases[] = {
        {"a woman takes the women's step", "POSTURE_STANDING", "POSTURE_SHOWER", false, false, false, false, false,
         "ANIM_ENTER_SHOWER_FEMALE", "POSTURE_SHOWER", "", "POSTUREEVENT_SHOWER_START"},
        {"a man passes it", "POSTURE_STANDING", "POSTURE_SHOWER", false, true, false, false, false,
         "ANIM_ENTER_SHOWER", "POSTURE_SHOWER", "ANIM_SHOWER_DOOR", "POSTUREEVENT_SHOWER_START"},
        {"a men's step refuses a woman", "POSTURE_SHOWER", "POSTURE_STANDING", false, false, false, false, false,
         nullptr, nullptr, nullptr, nullptr},
        {"and takes a man", "POSTURE_SHOWER", "POSTURE_STANDING", false, true, false, false, false,
         "ANIM_EXIT_SHOWER", "POSTURE_STANDING", "", "POSTUREEVENT_SHOWER_END"},
        {"the left-side step needs the left side", "POSTURE_BATH", "POSTURE_STANDING", false, false, true, false,
         false, "ANIM_BATH_EXIT_LEFT", "POSTURE_STANDING", "", ""},
        {"an infant's step needs an infant", "POSTURE_BATH", "POSTURE_STANDING", false, false, false, false, false,
         nullptr, nullptr, nullptr, nullptr},
        {"which an infant is", "POSTURE_BATH", "POSTURE_STANDING", true, false, false, false, false,
         "ANIM_BATH_EXIT", "POSTURE_STANDING", "", ""},
        {"a partner's infant condition holds without a partner", "POSTURE_HIDING", "POSTURE_STANDING", false, false,
         false, false, false, "ANIM_UNHIDE", "POSTURE_STANDING", "", ""},
        {"and refuses a grown partner", "POSTURE_HIDING", "POSTURE_STANDING", false, false, false, false, true,
         nullptr, nullptr, nullptr, nullptr},
        {"and takes an infant partner", "POSTURE_HIDING", "POSTURE_STANDING", false, false, false, true, true,
         "ANIM_UNHIDE", "POSTURE_STANDING", "", ""},
        {"a step without animation needs no clip", "POSTURE_KENNEL", "POSTURE_STANDING", false, false, false, false,
         false, "", "POSTURE_STANDING", "", ""},
        {"a step whose clip the model lacks is refused", "POSTURE_PARKTOILET", "POSTURE_STANDING", false, false, false,
         false, false, nullptr, nullptr, nullptr, nullptr},
        {"a target the posture does not list", "POSTURE_STANDING", "POSTURE_BATH", false, false, false, false, false,
         nullptr, nullptr, nullptr, nullptr},
        {"a posture the table does not list", "POSTURE_CROUCHING", "POSTURE_STANDING", false, false, false, false,
         false, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        ZebObject* person = c.infant ? baby.get() : ann.get();
        // Set in each round, because the people are shared by the rows and a left side left over
        // from an earlier row would let the left-side bath step pass.
        person->SetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide, c.leftSide);
        // The grown partner is ann herself. That is enough here, since the only thing a step asks
        // of the partner is whether it is an infant.
        const ZebObject* partner = c.withPartner ? (c.partnerInfant ? baby.get() : ann.get()) : nullptr;
        PostureData::PostureTransition step;
        const bool found = PostureData::GetInstance()->ChangePosture(step, Symbol(c.current), Symbol(c.target), person,
                                                                     c.male, partner);
        // The comparison runs in both directions: a row fails when a step is found against
        // expectation as well as when none is found. Without a step the transition stays as
        // constructed, so its fields are not compared.
        ASSERT_EQ(found, c.anim != nullptr) << c.what;
        if (!found)
            continue;
        EXPECT_EQ(step.m_Anim, Symbol(c.anim)) << c.what;
        EXPECT_EQ(step.m_EndPosture, Symbol(c.end)) << c.what;
        EXPECT_EQ(step.m_AnimSynced, Symbol(c.synced)) << c.what;
        EXPECT_EQ(step.m_PostureEvent, Symbol(c.event)) << c.what;
    }
}

TEST_F(Posture, IdleAnimationByPosture)
{
    const PostureTableInstall table(PostureTestTable());
    // The rows cover each way to an idle. The shower is listed twice and gives the first entry's
    // animation, relaxing is listed without an idle, and crouching is not listed. For a kiss,
    // Female | Infant is 2 | 4 = 6, which still has the Female bit and gives the female loop; Male
    // or 0 gives the male one.
    struct Case {
        const char* posture;
        int flags;
        const char* idle;
    } cases[] = {
        {"POSTURE_SHOWER", 0, "ANIM_SHOWER_IDLE"},
        {"POSTURE_RELAXING", 0, "ANIM_IDLE"},
        {"POSTURE_CROUCHING", 0, "ANIM_IDLE"},
        {"POSTURE_HUGGING", PostureData::Female, "ANIM_HUG_FEMALE_LOOP"},
        {"POSTURE_HUGGING", PostureData::Male, "ANIM_HUG_MALE_LOOP"},
        {"POSTURE_KISSING", PostureData::Female | PostureData::Infant, "ANIM_KISS_FEMALE_LOOP"},
        {"POSTURE_KISSING", 0, "ANIM_KISS_MALE_LOOP"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PostureData::GetInstance()->GetIdleAnimForPosture(Symbol(c.posture), c.flags), Symbol(c.idle))
            << c.posture << " " << c.flags;
}

TEST_F(Posture, MissingOrDamagedTableTakesTheTargetAtOnceAndSaysSoOncePerFile)
{
    PostureActions actions;
    const PostureSetupInstall setup;
    const std::string dir = zt::MakeTempDir("posture-bad");
    const std::string whole = PostureTestTable();
    struct Case {
        const char* what;
        // The names have to differ, because a failed path is reported once per process: a name
        // shared by two rows would give the second row no line on its first load.
        const char* file;
        std::string bytes;
    } cases[] = {
        {"missing", "missing.sb", std::string()},
        {"not a database", "garbage.sb", std::string("not a database at all")},
        {"cut short", "short.sb", whole.substr(0, whole.size() / 2)},
    };
    for (const Case& c : cases) {
        const std::string path = "@" + dir + "/" + c.file;
        // The row without bytes writes no file, so its load meets a path that does not exist.
        if (!c.bytes.empty()) {
            ASSERT_TRUE(zt::WriteFile(dir + "/" + c.file, c.bytes));
        }
        // The first load must write one line and the second, of the same path, none. Each call
        // also resets the table, so the checks that follow look at the state after a failed load.
        EXPECT_EQ(PostureErrorLines([&] { PostureData::GetInstance()->AddDatabase(path.c_str()); }), 1) << c.what;
        EXPECT_EQ(PostureErrorLines([&] { PostureData::GetInstance()->AddDatabase(path.c_str()); }), 0)
            << "once per file and run: " << c.what;
        EXPECT_FALSE(PostureData::GetInstance()->HasDatabase()) << c.what;
        EXPECT_EQ(PostureData::GetInstance()->GetIdleAnimForPosture(Symbol(POSTURE_SHOWER), 0), Symbol(ANIM_IDLE));

        // The shower needs a step from the table: without one, the person
        // takes the posture at once and the phase ends.
        const midp::ReferenceCountedPointer<Model> model = PostureModel();
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(3, 3, 0));
        ann->SetModel(model.get());
        // Goes through the queue and the installed set-up instead of calling the posture code
        // directly, so the fallback is checked where a running game would meet it.
        Queue(*ann, PosturePhaseAction("PHASE_POSTURE_SHOWER").c_str());
        ann->BeginZebAction();
        EXPECT_EQ(ann->GetPosture(), Symbol(POSTURE_SHOWER)) << c.what;
        EXPECT_EQ(ann->GetCurrentState(), Symbol(ZEB_STATE_CHANGEPOSTURE)) << c.what;
        // The posture was already taken when the action began; this one frame is what ends the
        // phase and moves the person on to the next.
        ann->Update(16);
        EXPECT_EQ(ann->GetZebPhaseID(), Symbol("PHASE_TEST_AFTER")) << c.what;
        // Empties the scene so that the next row's person of the same name is the only one there.
        m_Scene.m_People.clear();
    }
    // A failed load keeps its path, so the reset is still needed although no table is held.
    PostureData::GetInstance()->Reset();
}

TEST_F(Posture, ATableWhoseStepsGoRoundInACircleEndsInTheTargetPosture)
{
    // The steps below have no animation, so no clip or model is needed to accept them and no
    // playing time separates them. What limits the change is the number of steps alone.
    PostureActions actions;
    const PostureSetupInstall setup;
    // Towards the shower, standing leads to hiding and hiding back to
    // standing.
    const PostureTableInstall table(PostureTableImage(
        {}, {{"POSTURE_STANDING", "POSTURE_SHOWER", {}, {}, nullptr, "POSTURE_HIDING", nullptr, nullptr},
             {"POSTURE_HIDING", "POSTURE_SHOWER", {}, {}, nullptr, "POSTURE_STANDING", nullptr, nullptr}}));
    const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(3, 3, 0));
    Queue(*ann, PosturePhaseAction("PHASE_POSTURE_SHOWER").c_str());
    ann->BeginZebAction();
    // The table sends her from standing to hiding and back, and no step ends in the shower. The
    // limit of 1000 frames makes an endless change fail the test instead of hanging it.
    int frames = 0;
    for (; frames < 1000 && ann->GetZebPhaseID() != Symbol("PHASE_TEST_AFTER"); ++frames)
        ann->Update(16);
    EXPECT_EQ(ann->GetPosture(), Symbol(POSTURE_SHOWER));
    // At most one frame per allowed step and one more to leave the phase. The posture checked
    // above shows that running out of steps gives the target posture and not whichever of the two
    // she was in.
    EXPECT_LE(frames, ZebPostures::kMaxPostureSteps + 1);
}

// ---- The fixed steps ----

TEST_F(Posture, FurnitureStepsComeBeforeTheTable)
{
    PostureActions actions;
    // A table that would take every standing person to the floor at once,
    // which the furniture steps must come before.
    const PostureTableInstall table(PostureTableImage(
        {}, {{"POSTURE_STANDING", "POSTURE_SITTING_BED", {}, {}, nullptr, "POSTURE_LYING_FLOOR", nullptr, nullptr}}));
    // Each row describes one single step: the state before it, the target, and the animation and
    // state expected right after it. The next posture is often not the target; from lying in bed
    // towards standing, the first step ends at sitting on the bed.
    struct Case {
        const char* what;
        const char* type;
        const char* posture;
        const char* target;
        // The furniture the action uses, facing 1 on the tile next to the
        // person (none when null).
        const char* furniture;
        // The person's facing before the step. The furniture is made with facing 0 and its seat
        // with facing 1.
        int facing;
        // The side flag before the step. Lying down works it out anew from the facings: the row
        // that starts with true and facing 1 ends with false, and the one that starts with false
        // and facing 3 ends with true.
        bool leftSide;
        const char* anim;
        const char* next;
        bool leftAfter;
        // The furniture is held as the posture object after the step (a
        // chair or toilet is let go as the posture change ends, not here).
        bool held;
        // Turning round is two quarter turns, so an adult sitting down on the couch goes from 1 to
        // 3, while a toddler keeps 1.
        int facingAfter;
    } cases[] = {
        {"crouching", "OBJECT_ADULT", "POSTURE_CROUCHING", "POSTURE_STANDING", nullptr, 1, false,
         "ANIM_CROUCH_TO_STAND", "POSTURE_STANDING", false, false, 1},
        {"out of bed on the left", "OBJECT_ADULT", "POSTURE_LYING_BED", "POSTURE_STANDING", "OBJECT_ABSTRACT_BED", 1,
         true, "ANIM_LIE_TO_SIT_BED_LEFTSIDE", "POSTURE_SITTING_BED", true, true, 1},
        {"out of bed on the right", "OBJECT_ADULT", "POSTURE_LYING_BED", "POSTURE_STANDING", "OBJECT_ABSTRACT_BED",
         1, false, "ANIM_LIE_TO_SIT_BED_RIGHTSIDE", "POSTURE_SITTING_BED", false, true, 1},
        {"a toddler gets off the bed and lets it go", "OBJECT_TODDLER", "POSTURE_LYING_BED", "POSTURE_STANDING",
         "OBJECT_ABSTRACT_BED", 1, false, "ANIM_TODDLER_GET_OFF_BED_RIGHT", "POSTURE_STANDING", false, false, 1},
        {"off the couch", "OBJECT_ADULT", "POSTURE_LYING_COUCH", "POSTURE_STANDING", "OBJECT_ABSTRACT_COUCH", 1,
         false, "ANIM_SLEEPCOUCH_TO_COUCHRELAX", "POSTURE_RELAXING", false, true, 1},
        {"relaxing to lying on the couch", "OBJECT_ADULT", "POSTURE_RELAXING", "POSTURE_LYING_COUCH",
         "OBJECT_ABSTRACT_COUCH", 1, false, "ANIM_COUCHRELAX_TO_SLEEPCOUCH", "POSTURE_LYING_COUCH", false, true, 1},
        {"relaxing to sitting", "OBJECT_ADULT", "POSTURE_RELAXING", "POSTURE_STANDING", "OBJECT_ABSTRACT_COUCH", 1,
         false, "ANIM_RELAX_COUCH_TO_SIT", "POSTURE_SITTING_CHAIR", false, true, 1},
        {"up from the bed's edge", "OBJECT_ADULT", "POSTURE_SITTING_BED", "POSTURE_STANDING", "OBJECT_ABSTRACT_BED",
         1, false, "ANIM_SIT_BED_TO_STAND", "POSTURE_STANDING", false, false, 1},
        {"lying down on the left: facing 3 turns from the bed's 0", "OBJECT_ADULT", "POSTURE_SITTING_BED",
         "POSTURE_LYING_BED", "OBJECT_ABSTRACT_BED", 3, false, "ANIM_SIT_BED_TO_LIE_LEFTSIDE", "POSTURE_LYING_BED",
         true, true, 3},
        {"lying down on the right", "OBJECT_ADULT", "POSTURE_SITTING_BED", "POSTURE_LYING_BED",
         "OBJECT_ABSTRACT_BED", 1, true, "ANIM_SIT_BED_TO_LIE_RIGHTSIDE", "POSTURE_LYING_BED", false, true, 1},
        {"sitting to relaxing", "OBJECT_ADULT", "POSTURE_SITTING_CHAIR", "POSTURE_LYING_COUCH",
         "OBJECT_ABSTRACT_COUCH", 1, false, "ANIM_SIT_COUCH_TO_RELAX", "POSTURE_RELAXING", false, true, 1},
        {"up from the couch", "OBJECT_ADULT", "POSTURE_SITTING_CHAIR", "POSTURE_STANDING", "OBJECT_ABSTRACT_COUCH",
         1, false, "ANIM_SIT_CHAIR_TO_STAND", "POSTURE_STANDING", false, true, 1},
        {"up from the floor", "OBJECT_ADULT", "POSTURE_SITTING_FLOOR", "POSTURE_STANDING", nullptr, 1, false,
         "ANIM_SIT_TO_STAND", "POSTURE_STANDING", false, false, 1},
        {"up from the toilet", "OBJECT_ADULT", "POSTURE_SITTING_TOILET", "POSTURE_STANDING", "OBJECT_ABSTRACT_TOILET",
         1, false, "ANIM_SIT_CHAIR_TO_STAND", "POSTURE_STANDING", false, true, 1},
        {"down to the floor", "OBJECT_ADULT", "POSTURE_STANDING", "POSTURE_SITTING_FLOOR", nullptr, 1, true,
         "ANIM_STAND_TO_SIT", "POSTURE_SITTING_FLOOR", false, false, 1},
        {"onto the toilet", "OBJECT_ADULT", "POSTURE_STANDING", "POSTURE_SITTING_TOILET", "OBJECT_ABSTRACT_TOILET", 1,
         false, "ANIM_STAND_TO_SIT_CHAIR", "POSTURE_SITTING_TOILET", false, true, 1},
        {"an adult asked to lie in bed sits on it first", "OBJECT_ADULT", "POSTURE_STANDING", "POSTURE_LYING_BED",
         "OBJECT_ABSTRACT_BED", 1, false, "ANIM_STAND_TO_SIT_BED", "POSTURE_SITTING_BED", false, true, 1},
        {"crouching down", "OBJECT_ADULT", "POSTURE_STANDING", "POSTURE_CROUCHING", nullptr, 1, false,
         "ANIM_STAND_TO_CROUCH", "POSTURE_CROUCHING", false, false, 1},
        {"lying on the floor", "OBJECT_ADULT", "POSTURE_STANDING", "POSTURE_LYING_FLOOR", nullptr, 1, false,
         "ANIM_STAND_TO_LAY", "POSTURE_LYING_FLOOR", false, false, 1},
        {"onto a couch, turned round", "OBJECT_ADULT", "POSTURE_STANDING", "POSTURE_RELAXING",
         "OBJECT_ABSTRACT_COUCH", 1, false, "ANIM_STAND_TO_SIT_CHAIR", "POSTURE_SITTING_CHAIR", false, true, 3},
        {"a toddler onto a couch keeps its facing", "OBJECT_TODDLER", "POSTURE_STANDING", "POSTURE_SITTING_CHAIR",
         "OBJECT_ABSTRACT_COUCH", 1, false, "ANIM_STAND_TO_SIT_CHAIR", "POSTURE_SITTING_CHAIR", false, true, 1},
        {"into a hug undresses first", "OBJECT_ADULT", "POSTURE_STANDING", "POSTURE_HUGGING", nullptr, 1, false,
         "ANIM_SPINCHANGE", "POSTURE_NAKED", false, false, 1},
    };
    for (const Case& c : cases) {
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(4, 5, 0), true, nullptr, c.type);
        ann->SetFacing(c.facing);
        qf::Ref<MapObject> furniture;
        if (c.furniture) {
            furniture = PostureFurniture(c.furniture, Tile(5, 5, 0), 0);
        }
        const std::string action = PosturePhaseAction("PHASE_POSTURE_CHANGE");
        // The furniture is the target of the queued action, which is where a standing person's
        // step finds it; someone already in a posture also holds it as posture object, set below.
        QueueAtPhase(*ann, action.c_str(), furniture.get(), 0);
        // Someone already in the posture holds the furniture.
        const bool seated = std::string(c.posture) != "POSTURE_STANDING" && furniture;
        if (seated) {
            ASSERT_TRUE(ann->OccupyPostureObject(furniture.get(), false)) << c.what;
        }
        // The fields are set directly, which puts the person in the middle of a change without
        // playing the steps that lead there. The transition is then called once, so one step is
        // taken.
        ann->m_Posture = Symbol(c.posture);
        ann->m_TargetPosture = Symbol(c.target);
        ann->SetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide, c.leftSide);
        ann->ZebStateTransitionChangePosture();
        EXPECT_EQ(ann->m_CurrentAnim, Symbol(c.anim)) << c.what;
        EXPECT_EQ(ann->GetPosture(), Symbol(c.next)) << c.what;
        EXPECT_EQ(ann->GetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide), c.leftAfter) << c.what;
        EXPECT_EQ(ann->GetPostureObject() != nullptr, c.held) << c.what;
        EXPECT_EQ(ann->GetFacing(), c.facingAfter) << c.what;
        m_Scene.m_People.clear();
    }
}

// The chair is on (5, 5) facing 1, which is +z, and the person is on (5, 4) in each row. Only her
// facing, the table and the blocked tile vary, so these decide which approach is chosen.
TEST_F(Posture, SittingDownOnAChairApproachesByTheSideItStandsAt)
{
    PostureActions actions;
    struct Case {
        const char* what;
        // The person's facing; the chair faces 1.
        int facing;
        // Puts a table on (5, 6), the tile the chair faces. A person facing the same way as the
        // chair sits down from behind if the table is there; without it the phase fails.
        bool tableInFront;
        // Blocks the tile on the chair's +x.
        bool plusXBlocked;
        const char* anim;
        int facingAfter;
        bool fails;
    } cases[] = {
        {"from the right", 0, false, false, "ANIM_STAND_TO_SIT_FROM_RIGHT", 0, false},
        {"from the left", 2, false, false, "ANIM_STAND_TO_SIT_FROM_LEFT", 2, false},
        {"from the front, turning", 3, false, false, "ANIM_STAND_TO_SIT_CHAIR", 1, false},
        {"from behind, round the +x side", 1, true, false, "ANIM_STAND_TO_SIT_BEHIND_FROM_LEFT", 1, false},
        {"from behind, round the other side", 1, true, true, "ANIM_STAND_TO_SIT_BEHIND_FROM_RIGHT", 1, false},
        {"from behind without a table", 1, false, false, nullptr, 1, true},
    };
    for (const Case& c : cases) {
        const qf::Ref<MapObject> chair = PostureFurniture("OBJECT_ABSTRACT_CHAIR", Tile(5, 5, 0));
        // The lot's table in front of the chair, which the chair steps look
        // for on its tile.
        qf::Ref<MapObject> table;
        if (c.tableInFront) {
            table = PostureFurniture("OBJECT_ABSTRACT_TABLE", Tile(5, 6, 0));
            m_Scene.m_Placed.push_back(table.get());
        }
        // The attributes are laid out afresh for each row, so a tile blocked by an earlier row is
        // free again.
        ASSERT_TRUE(SetCornerAttributeLayer(m_World, 0, kLotTiles, kLotTiles));
        // Tile (6, 5) is the side tried first when coming from behind: free, it gives
        // ANIM_STAND_TO_SIT_BEHIND_FROM_LEFT; blocked, the person goes round by (4, 5) and the
        // animation is the one from the right.
        if (c.plusXBlocked)
            m_World.SetAttribute(Tile(6, 5, 0), ~0, int(ZebWorld::kAttributeBlocked) | 0x1e);
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(5, 4, 0));
        ann->SetFacing(c.facing);
        QueueAtPhase(*ann, PosturePhaseAction("PHASE_POSTURE_SITTING_CHAIR").c_str(), chair.get(), 0);
        ann->m_TargetPosture = Symbol(POSTURE_SITTING_CHAIR);
        ann->ZebStateTransitionChangePosture();
        // A failed phase takes its action out of the queue, so the action still being queued is
        // the sign of success.
        EXPECT_EQ(ann->IsActionInQueue(Symbol(PosturePhaseAction("PHASE_POSTURE_SITTING_CHAIR").c_str())), !c.fails)
            << c.what;
        if (!c.fails) {
            EXPECT_EQ(ann->m_CurrentAnim, Symbol(c.anim)) << c.what;
        }
        EXPECT_EQ(ann->GetFacing(), c.facingAfter) << c.what;
        // The table of this row must not be found in front of the chair in the next one.
        m_Scene.m_Placed.clear();
        m_Scene.m_People.clear();
    }
}

// Blocks the tile for walking: its walls on every side and its object bit.
void PostureBlock(ZebWorld& world, const Tile& tile)
{
    world.SetAttribute(tile, ~0, int(ZebWorld::kAttributeBlockedMask | ZebWorld::kAttributeBlocked));
}

TEST_F(Posture, StandingUpFromAChairTakesAFreeSide)
{
    // Each row seats the person on (5, 5), blocks some of the four neighbouring tiles and takes
    // one step towards standing. The front is preferred, then a free side, and the left one when
    // both are equally near.
    PostureActions actions;
    // The chair on (5, 5) faces +z (1): its front is (5, 6), its back
    // (5, 4), its left (4, 5) and its right (6, 5).
    const Tile front(5, 6, 0);
    const Tile back(5, 4, 0);
    const Tile left(4, 5, 0);
    const Tile right(6, 5, 0);
    struct Case {
        const char* what;
        // These tiles get both the walls and the object bit through PostureBlock, unlike the tiles
        // around a table further down, which get the object bit alone.
        std::vector<Tile> blocked;
        // A table covers the front tile (its object bit only).
        bool table;
        const char* anim;
        // The tile right after the step. Getting up to the front leaves her on the chair's tile,
        // whereas a side exit puts her on the side tile at once.
        Tile placed;
        // After a side exit she faces the chair: on the left tile (4, 5) that is 0, towards +x,
        // and on the right tile (6, 5) it is 2, towards -x. In the other rows she keeps the
        // chair's 1.
        int facing;
    } cases[] = {
        {"to the front", {}, false, "ANIM_SIT_CHAIR_TO_STAND", Tile(5, 5, 0), 1},
        {"only the left is free", {front, back, right}, false, "ANIM_SIT_TO_STAND_FROM_LEFT", left, 0},
        {"only the right is free", {front, back, left}, false, "ANIM_SIT_TO_STAND_FROM_RIGHT", right, 2},
        {"both sides free, as near: the left", {front, back}, false, "ANIM_SIT_TO_STAND_FROM_LEFT", left, 0},
        {"behind, at a table, the left side blocked by objects only", {}, true,
         "ANIM_SIT_TO_STAND_BEHIND_FROM_RIGHT", back, 1},
        {"nowhere to go: stands where it sits", {front, back, left, right}, false, "", Tile(5, 5, 0), 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetCornerAttributeLayer(m_World, 0, kLotTiles, kLotTiles));
        const qf::Ref<MapObject> chair = PostureFurniture("OBJECT_ABSTRACT_CHAIR", Tile(5, 5, 0));
        qf::Ref<MapObject> table;
        for (const Tile& tile : c.blocked)
            PostureBlock(m_World, tile);
        if (c.table) {
            table = PostureFurniture("OBJECT_ABSTRACT_TABLE", front);
            m_Scene.m_Placed.push_back(table.get());
            // The object bit is set without the walls on the front and both sides. With the table
            // in front, the row then expects her to end on the back tile (5, 4), facing 1 as the
            // chair does.
            for (const Tile& tile : {front, left, right})
                m_World.SetAttribute(tile, ~0, int(ZebWorld::kAttributeBlocked));
        }
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(5, 5, 0));
        ann->SetFacing(1);
        // The action has no target here, so the chair can be known to the step only as the posture
        // object taken on the next line.
        QueueAtPhase(*ann, PosturePhaseAction("PHASE_POSTURE_STANDING").c_str(), nullptr, 0);
        ASSERT_TRUE(ann->OccupyPostureObject(chair.get(), false)) << c.what;
        ann->m_Posture = Symbol(POSTURE_SITTING_CHAIR);
        ann->m_TargetPosture = Symbol(POSTURE_STANDING);
        ann->ZebStateTransitionChangePosture();
        EXPECT_EQ(ann->m_CurrentAnim, Symbol(c.anim)) << c.what;
        EXPECT_EQ(ann->GetPosture(), Symbol(POSTURE_STANDING)) << c.what;
        EXPECT_EQ(ann->GetTilePosition(), c.placed) << c.what;
        EXPECT_EQ(ann->GetFacing(), c.facing) << c.what;
        m_Scene.m_Placed.clear();
        m_Scene.m_People.clear();
    }

    // Sitting without a chair: standing at once, the phase failed quietly.
    const qf::Ref<ZebObject> bob = MakePerson("zeb_bob", Tile(2, 2, 0));
    const std::string action = PosturePhaseAction("PHASE_POSTURE_STANDING");
    QueueAtPhase(*bob, action.c_str(), nullptr, 0);
    bob->m_Posture = Symbol(POSTURE_SITTING_CHAIR);
    bob->m_TargetPosture = Symbol(POSTURE_STANDING);
    bob->ZebStateTransitionChangePosture();
    EXPECT_EQ(bob->GetPosture(), Symbol(POSTURE_STANDING));
    // The action is gone from the queue although the posture was reached: standing up without a
    // chair gives the right posture and still counts as a failed phase.
    EXPECT_FALSE(bob->IsActionInQueue(Symbol(action.c_str())));
}

TEST_F(Posture, ASeatedPersonIsPlacedByTheSeatsFacing)
{
    PostureActions actions;
    // The seat's interest point lies on the object's own tile (5, 5), whose
    // centre is (176, 176); the chair faces +z (1).
    struct Case {
        const char* what;
        const char* type;
        const char* sitter;
        // The facing of the seat's interest point, while the furniture itself is made with facing
        // 1 in each row.
        int pointFacing;
        // Tiles are 32 units wide. For the chair rows the place is the centre (176, 176) plus one
        // tile along the chair's facing and one along the seat's. With the chair at 1 (+z), a seat
        // at 0 (+x) gives (208, 208), a seat at 1 gives (176, 240), and a seat at 3 cancels the
        // first tile and gives (176, 176).
        float x;
        float z;
        int facing;
    } cases[] = {
        {"the seat faces as the chair: two tiles ahead", "OBJECT_ABSTRACT_CHAIR", "OBJECT_ADULT", 1, 176, 240, 1},
        {"the seat a quarter turn one way", "OBJECT_ABSTRACT_CHAIR", "OBJECT_ADULT", 0, 208, 208, 1},
        {"the seat a quarter turn the other way", "OBJECT_ABSTRACT_CHAIR", "OBJECT_ADULT", 2, 144, 208, 1},
        {"the seat turned round: on the seat", "OBJECT_ABSTRACT_CHAIR", "OBJECT_ADULT", 3, 176, 176, 1},
        {"a club booth's first seat faces 3", "OBJECT_PLACABLE_CLUB_BOOTH", "OBJECT_ADULT", 1, 208, 144, 3},
        {"a toddler on a couch is turned round", "OBJECT_ABSTRACT_COUCH", "OBJECT_TODDLER", 1, 176, 240, 3},
    };
    for (const Case& c : cases) {
        const qf::Ref<MapObject> chair = PostureFurniture(c.type, Tile(5, 5, 0), 1, c.pointFacing);
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(5, 4, 0), true, nullptr, c.sitter);
        QueueAtPhase(*ann, PosturePhaseAction("PHASE_POSTURE_SITTING_CHAIR").c_str(), chair.get(), 0);
        // The placement reads the seat of the posture object, so the chair has to be taken before
        // RepositionForChairSitting is called.
        ASSERT_TRUE(ann->OccupyPostureObject(chair.get(), false)) << c.what;
        ann->RepositionForChairSitting();
        EXPECT_FLOAT_EQ(ann->GetPos().getX(), c.x) << c.what;
        EXPECT_FLOAT_EQ(ann->GetPos().getZ(), c.z) << c.what;
        EXPECT_EQ(ann->GetFacing(), c.facing) << c.what;
        // The facing and the drawn angle are checked separately, so a change that sets one and
        // leaves the other behind is noticed.
        EXPECT_FLOAT_EQ(ann->GetFacingAngle(), float(Facing::FacingToRotation(c.facing))) << c.what;
        m_Scene.m_People.clear();
    }

    // Without a seat the phase fails.
    const qf::Ref<ZebObject> bob = MakePerson("zeb_bob", Tile(2, 2, 0));
    const std::string action = PosturePhaseAction("PHASE_POSTURE_SITTING_CHAIR");
    QueueAtPhase(*bob, action.c_str(), nullptr, 0);
    // Nothing was taken as posture object and the action has no target, so there is no seat to
    // work from and the action leaves the queue.
    bob->RepositionForChairSitting();
    EXPECT_FALSE(bob->IsActionInQueue(Symbol(action.c_str())));
}

TEST_F(Posture, ShowerAndParkToiletEventsWorkTheTarget)
{
    PostureActions actions;
    struct Case {
        const char* event;
        // The state number of the object used. The shower's start event sets it to 1 and its end
        // event back to 0; the park toilet's events leave it alone.
        int stateBefore;
        int stateAfter;
        // Whether the person still holds the object afterwards. Of these events the shower's end
        // is the one that lets it go.
        bool lockAfter;
        // Where the person stands afterwards; it starts at (176, 0, 144)
        // facing +z, the target's centre is (176, 0, 176).
        float z;
    } cases[] = {
        {"POSTUREEVENT_SHOWER_START", 0, 1, true, 144},
        {"POSTUREEVENT_SHOWER_END", 1, 0, false, 144},
        {"POSTUREEVENT_PARKTOILET_START", 0, 0, true, 144},
        {"POSTUREEVENT_PARKTOILET_END", 0, 0, true, 112},
        {"POSTUREEVENT_SOMETHING_ELSE", 1, 1, true, 144},
    };
    // The person stands on (5, 4), facing the object on (5, 5). The park toilet's end event moves
    // her one tile of 32 units straight back, from z = 144 to 112, without turning her; the other
    // events leave her where she is.
    for (const Case& c : cases) {
        const qf::Ref<MapObject> shower = PostureFurniture("OBJECT_ABSTRACT_SHOWER", Tile(5, 5, 0));
        shower->SetStateNumber(c.stateBefore);
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(5, 4, 0));
        ann->SetFacing(1);
        QueueAtPhase(*ann, PosturePhaseAction("PHASE_POSTURE_SHOWER").c_str(), shower.get(), 0);
        // The object has to be held first, or lockAfter could not show which events release it.
        ASSERT_TRUE(ann->OccupyPostureObject(shower.get(), false)) << c.event;
        ann->ProcessPostureEvent(Symbol(c.event));
        EXPECT_EQ(shower->GetStateNumber(), c.stateAfter) << c.event;
        EXPECT_EQ(ann->GetPostureObject() != nullptr, c.lockAfter) << c.event;
        EXPECT_FLOAT_EQ(ann->GetPos().getX(), 176.0f) << c.event;
        EXPECT_FLOAT_EQ(ann->GetPos().getZ(), c.z) << c.event;
        EXPECT_EQ(ann->GetFacing(), 1) << c.event;
        m_Scene.m_People.clear();
    }
}

// The first list repeats the twelve cases of the switch by hand, so a phase added there has to be
// added here too. PHASE_POSTURE_CHANGE stands in the second list because it takes its posture from
// the action or the table and has none of its own.
TEST(PosturePhase, OnlyThePhasesOfAPostureOfTheirOwnArePosturePhases)
{
    for (const SymbolConstant phase :
         {PHASE_POSTURE_BATH, PHASE_POSTURE_CROUCHING, PHASE_POSTURE_HIDE, PHASE_POSTURE_LYING,
          PHASE_POSTURE_PARKTOILET, PHASE_POSTURE_RELAX, PHASE_POSTURE_SHOWER, PHASE_POSTURE_SITTING,
          PHASE_POSTURE_SITTING_BED, PHASE_POSTURE_SITTING_CHAIR, PHASE_POSTURE_SITTING_TOILET, PHASE_POSTURE_STANDING})
        EXPECT_TRUE(IsPosturePhase(phase)) << Symbol(phase).c_str();
    for (const SymbolConstant phase : {PHASE_POSTURE_CHANGE, PHASE_WALK, PHASE_LOOPANIM, PHASE_AGE, SYMBOL_NULL})
        EXPECT_FALSE(IsPosturePhase(phase)) << Symbol(phase).c_str();
}

TEST_F(Posture, EachPosturePhaseAsksForItsPosture)
{
    PostureActions actions;
    // Only the posture phases have their set-up, so the phase after one
    // keeps running where the test looks at it.
    const PostureSetupInstall setup;
    // Each row queues one phase, runs its set-up once and looks at the posture asked for. The same
    // phase can ask for different ones: lying gives the floor without furniture, the couch or the
    // bed with it, and the floor again for a pet that is sent to a bed.
    struct Case {
        const char* action;
        const char* sitter;
        // The object used (none when null).
        const char* target;
        // A posture given with the queue entry, which takes precedence over the "posture_change"
        // of the action's phase: the last two rows run the same action, and the one with this
        // argument asks for sitting on the floor instead of crouching.
        const char* arg5;
        // The posture asked for; null: the phase ends at once.
        const char* wanted;
        // The facing after the phase's set-up and the first step, from 1.
        int facing;
    } cases[] = {
        {"PHASE_POSTURE_STANDING", "OBJECT_ADULT", nullptr, nullptr, nullptr, 1},
        {"PHASE_POSTURE_SITTING", "OBJECT_ADULT", nullptr, nullptr, "POSTURE_SITTING_FLOOR", 1},
        {"PHASE_POSTURE_SITTING", "OBJECT_ADULT", "OBJECT_ABSTRACT_BED", nullptr, "POSTURE_SITTING_BED", 1},
        // Without a floor-sitting clip, the couch: turned by the phase, and
        // again by the step unless a toddler.
        {"PHASE_POSTURE_SITTING", "OBJECT_ADULT", "OBJECT_ABSTRACT_COUCH", nullptr, "POSTURE_SITTING_CHAIR", 1},
        {"PHASE_POSTURE_SITTING", "OBJECT_TODDLER", "OBJECT_ABSTRACT_COUCH", nullptr, "POSTURE_SITTING_CHAIR", 3},
        {"PHASE_POSTURE_SITTING_BED", "OBJECT_ADULT", nullptr, nullptr, "POSTURE_SITTING_BED", 1},
        {"PHASE_POSTURE_SITTING_CHAIR", "OBJECT_ADULT", nullptr, nullptr, "POSTURE_SITTING_CHAIR", 1},
        {"PHASE_POSTURE_SITTING_TOILET", "OBJECT_ADULT", nullptr, nullptr, "POSTURE_SITTING_TOILET", 1},
        {"PHASE_POSTURE_CROUCHING", "OBJECT_ADULT", nullptr, nullptr, "POSTURE_CROUCHING", 1},
        {"PHASE_POSTURE_HIDE", "OBJECT_ADULT", nullptr, nullptr, "POSTURE_HIDING", 1},
        {"PHASE_POSTURE_LYING", "OBJECT_ADULT", nullptr, nullptr, "POSTURE_LYING_FLOOR", 1},
        {"PHASE_POSTURE_LYING", "OBJECT_ADULT", "OBJECT_ABSTRACT_COUCH", nullptr, "POSTURE_LYING_COUCH", 3},
        {"PHASE_POSTURE_LYING", "OBJECT_ADULT", "OBJECT_ABSTRACT_BED", nullptr, "POSTURE_LYING_BED", 1},
        {"PHASE_POSTURE_LYING", "OBJECT_ABSTRACT_PET", "OBJECT_ABSTRACT_BED", nullptr, "POSTURE_LYING_FLOOR", 1},
        {"PHASE_POSTURE_RELAX", "OBJECT_ADULT", nullptr, nullptr, "POSTURE_RELAXING", 1},
        {"PHASE_POSTURE_BATH", "OBJECT_ADULT", nullptr, nullptr, "POSTURE_BATH", 1},
        {"PHASE_POSTURE_SHOWER", "OBJECT_ADULT", nullptr, nullptr, "POSTURE_SHOWER", 1},
        {"PHASE_POSTURE_PARKTOILET", "OBJECT_ADULT", nullptr, nullptr, "POSTURE_PARKTOILET", 1},
        {"PHASE_POSTURE_CHANGE", "OBJECT_ADULT", nullptr, nullptr, "POSTURE_CROUCHING", 1},
        {"PHASE_POSTURE_CHANGE", "OBJECT_ADULT", nullptr, "POSTURE_SITTING_FLOOR", "POSTURE_SITTING_FLOOR", 1},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.action) + " by " + c.sitter + " on " + (c.target ? c.target : "nothing");
        qf::Ref<MapObject> target;
        if (c.target) {
            target = PostureFurniture(c.target, Tile(5, 5, 0));
        }
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(5, 4, 0), true, nullptr, c.sitter);
        ann->SetFacing(1);
        // The reference is to the entry in the person's queue, so the argument set below is seen
        // by the set-up, which has to run after it.
        ActionData& entry = QueueAtPhase(*ann, PosturePhaseAction(c.action).c_str(), target.get(), 0);
        if (c.arg5)
            entry.m_Arg5 = Symbol(c.arg5);
        ann->PerformPhasePosture(ann->GetZebPhase());
        // A null expectation is the standing phase for someone who already stands: there is
        // nothing to change, so the person is in the next phase as soon as the set-up returns.
        if (c.wanted) {
            EXPECT_EQ(ann->m_TargetPosture, Symbol(c.wanted)) << what;
        } else {
            EXPECT_EQ(ann->GetZebPhaseID(), Symbol("PHASE_TEST_AFTER")) << what;
        }
        // The couch shows the two turns. An adult is turned from 1 to 3 by the phase and back to 1
        // by the sitting step, a toddler skips the second turn and stays at 3, and an adult lying
        // down on the couch is left at 3 as well.
        EXPECT_EQ(ann->GetFacing(), c.facing) << what;
        m_Scene.m_People.clear();
    }

    // A phase that names no posture plays the idle and ends.
    const qf::Ref<ZebObject> bob = MakePerson("zeb_bob", Tile(2, 2, 0));
    QueueAtPhase(*bob, "ACTION_TEST_POSTURE_NONE", nullptr, 0);
    bob->PerformPhasePosture(bob->GetZebPhase());
    EXPECT_EQ(bob->GetZebPhaseID(), Symbol("PHASE_TEST_AFTER"));
    EXPECT_EQ(bob->m_CurrentAnim, Symbol(ANIM_IDLE));
    EXPECT_EQ(bob->GetPosture(), Symbol(POSTURE_STANDING));
}

TEST_F(Posture, WaitingForAPostureTurnsToTheChildTheActionNames)
{
    PostureActions actions;
    // The two people differ in type: the kid is a child and the other is not. Both stay in the
    // scene for all rows, since the child is looked up there by the name in the action.
    const qf::Ref<ZebObject> kid = MakePerson("zeb_kid", Tile(2, 2, 0), true, nullptr, "OBJECT_ABSTRACT_CHILD");
    const qf::Ref<ZebObject> other = MakePerson("zeb_other", Tile(2, 3, 0), true, nullptr, "OBJECT_ABSTRACT_ZEB");
    const qf::Ref<MapObject> cot = PostureFurniture("OBJECT_ABSTRACT_COT", Tile(5, 5, 0));
    struct Case {
        const char* what;
        MapObject* target;
        // The name of the child to wait for. It is used when the target is an object that is not a
        // person; a target that is already a person is kept, whether child or not.
        const char* arg4;
        // The target after one update. When the name finds nobody, the object is dropped and the
        // target becomes null, so the person does not go on facing the furniture.
        MapObject* after;
    } cases[] = {
        {"an object gives way to the child", cot.get(), "zeb_kid", kid.get()},
        {"a child stays", kid.get(), "zeb_other", kid.get()},
        {"a person stays", other.get(), "zeb_kid", other.get()},
        {"no such child: no target", cot.get(), "zeb_nobody", nullptr},
        {"no target: none", nullptr, "zeb_kid", nullptr},
    };
    for (const Case& c : cases) {
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(4, 4, 0));
        // The fourth argument is written into the queue entry before the update, which reads it
        // there and replaces the entry's target.
        QueueAtPhase(*ann, PosturePhaseAction("PHASE_POSTURE_STANDING").c_str(), c.target, 0).m_Arg4 = Symbol(c.arg4);
        ann->ZebUpdateWaitForPosture(16);
        EXPECT_EQ(ann->GetZebActionArg1(), c.after) << c.what;
        // Removes ann alone, who was added last. Clearing the whole list would also take away the
        // child that the following rows look up.
        m_Scene.m_People.pop_back();
    }
}

// ---- Frame by frame ----

TEST_F(Posture, EachFrameWaitsForTheStepsClipThenFinishesTheStep)
{
    PostureActions actions;
    // Only the posture phases have their set-up, so the phase after one
    // keeps running where the test looks at it.
    const PostureSetupInstall setup;
    struct Case {
        const char* what;
        const char* posture;
        const char* target;
        // The clip is started by hand, with the posture already equal to the target, so the phase
        // has nothing left to do but wait for the clip and finish.
        const char* clip;
        // After the clip: the facing (from 1), the clip playing, and
        // whether the person holds its tile for the path search.
        int facing;
        const char* after;
        // Lying in bed and standing in the shower leave the tile free for other people's paths,
        // while standing and changing clothes occupy it.
        bool holdsTile;
    } cases[] = {
        {"out of the kennel: turned round, idling", "POSTURE_STANDING", "POSTURE_STANDING", "ANIM_EXIT_KENNEL", 3,
         "ANIM_IDLE", true},
        {"in bed the tile is free", "POSTURE_LYING_BED", "POSTURE_LYING_BED", "ANIM_SIT_BED_TO_LIE_RIGHTSIDE", 1,
         "ANIM_SIT_BED_TO_LIE_RIGHTSIDE", false},
        {"in the shower too", "POSTURE_SHOWER", "POSTURE_SHOWER", "ANIM_ENTER_SHOWER", 1, "ANIM_ENTER_SHOWER", false},
        {"the costume spin switches the model once past a second", "POSTURE_NAKED", "POSTURE_NAKED",
         "ANIM_SPINCHANGE", 1, "ANIM_SPINCHANGE", true},
    };
    for (const Case& c : cases) {
        const midp::ReferenceCountedPointer<Model> model = PostureModel();
        const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(3, 3, 0));
        ann->SetModel(model.get());
        ann->SetModelAssembled(true);
        ann->SetFacing(1);
        QueueAtPhase(*ann, PosturePhaseAction("PHASE_POSTURE_CHANGE").c_str(), nullptr, 0);
        ann->m_Posture = Symbol(c.posture);
        ann->m_TargetPosture = Symbol(c.target);
        // The clip has to play once. With the loop flag left on, it would not come to an end and
        // the phase would go on waiting.
        ann->UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
        ann->SetAnimation(ZebObject::Animation{Symbol(c.clip), false}, false);
        const int length = std::string(c.clip) == "ANIM_SPINCHANGE" ? kPostureSpinMS : kPostureClipMS;
        int played = 0;
        // Stops one frame short of the clip's end. For 400 ms that makes nine updates, after which
        // 360 ms have played and the phase must still be the same; for the spin it is 29 updates
        // and 1160 ms.
        for (; played + 40 < length; played += 40) {
            ann->ZebUpdateChangePosture(40);
            EXPECT_EQ(ann->GetZebPhaseID(), Symbol("PHASE_POSTURE_CHANGE")) << c.what << " at " << played;
            // The model switch is expected from the update that brings the played time to 1000 ms,
            // the 25th of 40 ms each. The clips that are not the spin must leave the flag off
            // throughout.
            EXPECT_EQ(ann->GetRuntimeFlag(ZebObject::kRuntimeFlagSpinChangeSwitched),
                      std::string(c.clip) == "ANIM_SPINCHANGE" && played + 40 >= 1000)
                << c.what << " at " << played;
        }
        // The clip's end may be noticed a frame or so late, so up to three more updates are
        // allowed. The loop stops at the first one that leaves the phase, which keeps the next
        // phase from being updated here.
        for (int frame = 0; frame < 3 && ann->GetZebPhaseID() == Symbol("PHASE_POSTURE_CHANGE"); ++frame)
            ann->ZebUpdateChangePosture(40);
        EXPECT_EQ(ann->GetZebPhaseID(), Symbol("PHASE_TEST_AFTER")) << c.what;
        EXPECT_EQ(ann->GetFacing(), c.facing) << c.what;
        EXPECT_EQ(ann->m_CurrentAnim, Symbol(c.after)) << c.what;
        EXPECT_EQ(ann->GetRuntimeFlag(MapObject::kRuntimeFlagPathfindOccupied), c.holdsTile) << c.what;
        m_Scene.m_People.clear();
    }
}

// Runs the whole change through the queue: she stands, sits down on the bed, then lies down. It
// brings together the choice of steps, the waiting for clips and the count of people in the room,
// which other tests look at one by one or not at all.
TEST_F(Posture, AnAdultLiesDownInBedThroughTwoStepsAndLeavesTheRoomsCount)
{
    PostureActions actions;
    const PostureSetupInstall setup;
    const test::ShownLotHouse house(m_World, "HOUSE_POSTURE_TEST");
    ASSERT_TRUE(SetCornerAttributeLayer(m_World, 0, kLotTiles, kLotTiles));
    // The room covers the tiles from (0, 0) on and includes the bed's (5, 5), so leaving its count
    // has to come from lying down and not from walking out.
    const std::shared_ptr<Room> bedroom = test::AddLotRoom(*house, Footprint(0, 0, 0, 8, 8));
    const qf::Ref<MapObject> bed = PostureFurniture("OBJECT_ABSTRACT_BED", Tile(5, 5, 0), 0);
    const midp::ReferenceCountedPointer<Model> model = PostureModel();
    const qf::Ref<ZebObject> ann = MakePerson("zeb_ann", Tile(5, 5, 0));
    // Standing in the bedroom, she counts for its lights.
    bedroom->AddZeb(ann.get());
    ASSERT_EQ(bedroom->GetZebCount(), 1);
    ann->SetFacing(1);
    ann->SetModel(model.get());
    ann->SetModelAssembled(true);
    Queue(*ann, PosturePhaseAction("PHASE_POSTURE_LYING").c_str(), bed.get());
    // Beginning the action already takes the first step. The posture is therefore sitting on the
    // bed, and the bed is held, before a single frame of the clip has played.
    ann->BeginZebAction();
    ASSERT_EQ(ann->GetCurrentState(), Symbol(ZEB_STATE_CHANGEPOSTURE));
    EXPECT_EQ(ann->m_CurrentAnim, Symbol(ANIM_STAND_TO_SIT_BED));
    EXPECT_EQ(ann->GetPosture(), Symbol(POSTURE_SITTING_BED));
    EXPECT_EQ(ann->GetPostureObject(), bed.get());

    // The first clip plays out before the second step is chosen.
    std::vector<std::string> seen;
    int frames = 0;
    // The frame limit turns a change that does not end into a failed check of the clips and frames
    // below.
    while (ann->GetZebPhaseID() != Symbol("PHASE_TEST_AFTER") && frames < 100) {
        ann->Update(40);
        ++frames;
        // Notes a clip when it differs from the last one noted, so many frames of the same clip
        // give one entry and the list shows the order of the steps.
        if (seen.empty() || seen.back() != ann->m_CurrentAnim.c_str())
            seen.emplace_back(ann->m_CurrentAnim.c_str());
        // Sitting on the edge of the bed still counts for the room; the count must not drop during
        // the first step.
        if (ann->m_CurrentAnim == Symbol(ANIM_STAND_TO_SIT_BED)) {
            EXPECT_EQ(bedroom->GetZebCount(), 1);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ANIM_STAND_TO_SIT_BED", "ANIM_SIT_BED_TO_LIE_RIGHTSIDE"}));
    // Two clips of 400 ms at 40 ms a frame need at least 20 frames. The upper limit of 23 leaves a
    // few for moving from one step to the next, so a clip played twice or a long pause would be
    // noticed.
    EXPECT_GE(frames, 2 * kPostureClipMS / 40);
    EXPECT_LE(frames, 2 * kPostureClipMS / 40 + 3);
    EXPECT_EQ(ann->GetPosture(), Symbol(POSTURE_LYING_BED));
    EXPECT_EQ(bedroom->GetZebCount(), 0) << "someone lying in bed does not count for the room's lights";
}

} // namespace
} // namespace qf::app::test
