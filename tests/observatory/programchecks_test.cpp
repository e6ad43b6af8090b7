// The checks before a program, a shut-down or a camera cooling leaves for the controller, over
// console snapshots; then the same commands against the observatory simulator, whose PC
// controller reads the program line with its own reader and reports its program state.
#include "observatory/programs/programchecks.h"
#include "observatory/programs/programcommands.h"
#include "observatory/programs/programstring.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/link/controllerlink.h"
#include "observatorysim.h"
#include "recordingview.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

#include <unistd.h>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;
using core::StrKey;

namespace {

// One sequence, its 26 fields separated by colons, with # for a field left empty. Counting from 1,
// the type is field 3, the folder field 21 (here @) and the file root field 23 (here M51); the
// messages expected in Validation use the same numbers.
const QString kSeq = QStringLiteral("#:#:light:o:#:0:0:0:#:L4:1:1:0:0:000:#:#:0:#:#:@:1:M51:1:0:0");
// The whole program line: blocks separated by semicolons, closed by $. StartAndTest expects an
// unchanged program() to be written back as exactly this text, so it must stay in the form
// BuildProgramString produces.
const QString kLine = QStringLiteral("#:#;00000:#:#:#:#:#;p:c:s:#:#;#;#;0;1;") + kSeq + QStringLiteral(";$");

// Builds a program with one sequence per given type, each a copy of the sequence in kLine with its
// type replaced. {"dark", "focus", "flat"} gives three sequences that differ in nothing else, so a
// test can then spoil single fields.
ObservationProgram program(const QStringList &types = {QStringLiteral("light")})
{
    // The result is dereferenced without a check, so kLine has to stay a line the parser accepts.
    ObservationProgram p = *ParseProgramString(kLine, {}).program;
    // Copied by value because the clear() that follows destroys the original.
    const ObservationSequence s = p.sequences[0];
    p.sequences.clear();
    for (const QString &t : types) {
        p.sequences.push_back(s);
        p.sequences.back()[SeqType] = t;
    }
    return p;
}

// A console in which the connection, state, roof and power checks pass. The tests start from it
// and change what they are about, so a refusal can be traced to that change.
ConsoleSnapshot ready()
{
    ConsoleSnapshot s;
    s.connected = true;
    s.programState = ProgramState::Available;
    s.roofSettled = true;
    s.mountPowered = s.cameraPowered = s.focuserPowered = true;
    s.roofMotorPowered = true;
    return s;
}

// The plan as "?question", "!message" (E for the error icon) or ">frame".
QStringList shown(const ProgramPlan &plan)
{
    QStringList out;
    // Steps keep their order, so comparing two lists checks the order and number of steps as well
    // as their wording.
    for (const ProgramStep &s : plan) {
        if (s.kind == ProgramStep::Question)
            out << u'?' + s.text;
        else if (s.kind == ProgramStep::Message)
            out << (s.error ? QStringLiteral("!E ") : QStringLiteral("!W ")) + s.text;
        else
            out << u'>' + s.frame;
    }
    return out;
}

const QString kRoot = QStringLiteral("?Racine de fichier absente dans une ou plusieurs séquences.\r\nLes images ne seront pas sauvées.\r\nVoulez vous continuer ?");
const QString kIndex = QStringLiteral("?Pas d'index spécifié dans une ou plusieurs séquences.\r\nLes images ne seront pas sauvées.\r\nVoulez vous continuer ?");
const QString kFolder = QStringLiteral("?Dossier à utiliser non spécifié dans une ou plusieurs séquences.\r\nLes images ne seront pas sauvées.\r\nVoulez vous continuer ?");

} // namespace

// Each row gives a program, a console and the plan expected from ValidateProgram. An empty plan
// means the program is accepted with nothing to ask or report.
TEST(ProgramChecks, Validation)
{
    core::UiTexts t;
    const QString motor = QStringLiteral("!E Le moteur de la toiture doit être alimenté lorsqu'une ouverture\r\nou une fermeture automatique du toit est demandée.");
    ConsoleSnapshot noMotor = ready();
    noMotor.roofMotorPowered = false;
    ObservationProgram closing = program();
    closing.choices.roofClose = true;
    ObservationProgram opening = program();
    opening.choices.roofOpen = 3;
    // The root is missing in sequences 1 and 3, the index in 3 and the folder in 1. Three
    // questions must come, not four, in the order root, index, folder, even though the folder is
    // already missing in the first sequence.
    ObservationProgram unnamed = program({QStringLiteral("dark"), QStringLiteral("focus"), QStringLiteral("flat")});
    unnamed.sequences[0][SeqFileRoot] = QStringLiteral("#");
    unnamed.sequences[2][SeqFileRoot] = QStringLiteral("#");
    unnamed.sequences[2][SeqFileIndex] = QStringLiteral("#");
    unnamed.sequences[0][SeqSharedFolder] = QStringLiteral("#");
    // The same three fields are emptied as in the case above, but in a focus sequence, which must
    // raise no question.
    ObservationProgram focusOnly = program({QStringLiteral("focus")});
    for (auto f : {SeqFileRoot, SeqFileIndex, SeqSharedFolder})
        focusOnly.sequences[0][f] = QStringLiteral("#");
    ObservationProgram colon = program({QStringLiteral("light"), QStringLiteral("dark")});
    // A colon separates the fields of a sequence, so one inside a folder name would shift the
    // fields behind it. Messages count from 1: sequences[1] is "Séquence 2".
    colon.sequences[1][SeqFolder] = QStringLiteral("C:\\images");
    ObservationProgram greek = program();
    // Omega has no place in Windows-1252. The refusal must name field 23, the file root.
    greek.sequences[0][SeqFileRoot] = QStringLiteral("Ωmega");
    ObservationProgram pause = program();
    pause.choices.delaySequence = QStringLiteral("10 s");
    ObservationProgram temperature = program();
    temperature.choices.cameraTemp = 2;
    // Option 2 takes the relative temperature. Its text holds both a block separator and the
    // closing $, and the number check has to refuse it before it can cut the line short.
    temperature.choices.cameraTempRelative = QStringLiteral("-20;$");
    struct Row {
        const char *name;
        ObservationProgram p;
        ConsoleSnapshot c;
        QStringList plan;
    } rows[] = {
        {"plain", program(), ready(), {}},
        {"closing without motor", closing, noMotor, {motor}},
        {"opening without motor", opening, noMotor, {motor}},
        {"no roof choice, no motor", program(), noMotor, {}},
        {"questions once each, in order", unnamed, ready(), {kRoot, kIndex, kFolder}},
        {"focus sequences ask nothing", focusOnly, ready(), {}},
        {"a colon in a folder", colon, ready(), {QStringLiteral("!E Séquence 2, champ 21 : les caractères « ; », « : » et « $ » ainsi que les retours à la ligne ne sont pas admis.")}},
        {"outside Windows-1252", greek, ready(), {QStringLiteral("!E Séquence 1, champ 23 : ce champ contient un caractère que le contrôleur ne peut pas lire.")}},
        {"pause", pause, ready(), {QStringLiteral("!E La pause entre séquences doit être un nombre.")}},
        {"temperature", temperature, ready(), {QStringLiteral("!E La température de la caméra doit être un nombre.")}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(shown(ValidateProgram(r.p, r.c, t)), r.plan) << r.name;
}

// PlanStart and PlanTest get the same inputs in each row. Start is refused without a question when
// offline, running or with the roof moving; missing power or focuser settings are reported after
// the question. Test asks nothing and is refused here just when offline or running, so it goes out
// even with the camera off.
TEST(ProgramChecks, StartAndTest)
{
    core::UiTexts t;
    const QString frame = QStringLiteral("tarv_cmd_obs_prog_start;") + kLine;
    const QString ask = u'?' + t.text(8460);
    // Returns ready() with one change applied, which leaves the shared starting snapshot
    // untouched.
    auto with = [](auto change) {
        ConsoleSnapshot s = ready();
        change(s);
        return s;
    };
    const ConsoleSnapshot offline = with([](ConsoleSnapshot &s) { s.connected = false; });
    const ConsoleSnapshot running = with([](ConsoleSnapshot &s) { s.programState = ProgramState::Running; });
    const ConsoleSnapshot moving = with([](ConsoleSnapshot &s) { s.roofSettled = false; });
    const ConsoleSnapshot noCamera = with([](ConsoleSnapshot &s) { s.cameraPowered = false; });
    const ConsoleSnapshot onlyCamera = with([](ConsoleSnapshot &s) { s.mountPowered = s.focuserPowered = false; });
    const ConsoleSnapshot noFocuser = with([](ConsoleSnapshot &s) { s.focuserPowered = false; });
    const ConsoleSnapshot nothing = with([](ConsoleSnapshot &s) { s.mountPowered = s.focuserPowered = s.cameraPowered = false; });
    // Dark, bias and flat sequences need the camera alone, so this program must start with mount
    // and focuser off, where a light program is refused.
    ObservationProgram calibration = program({QStringLiteral("dark"), QStringLiteral("bias"), QStringLiteral("flat")});
    ObservationProgram powered = program();
    // A program that powers the instruments itself cannot be held to the present lamps, so it must
    // pass with the snapshot called nothing, where mount, focuser and camera are all off.
    powered.choices.powerInstruments = true;
    ObservationProgram focuserInit = program();
    // Focuser initialisation needs a value that comes from outside the program: 0 is refused at
    // start with text 8615, 1.5 is accepted.
    focuserInit.choices.focuserInit = true;
    struct Row {
        const char *name;
        ObservationProgram p;
        ConsoleSnapshot c;
        float a;
        QStringList start, test;
    } rows[] = {
        {"ready", program(), ready(), 0, {ask, u'>' + frame}, {QStringLiteral(">tarv_cmd_obs_prog_test;") + kLine}},
        {"offline", program(), offline, 0, {QStringLiteral("!E ") + t.text(8443)}, {QStringLiteral("!E ") + t.text(8564)}},
        {"running", program(), running, 0,
         {QStringLiteral("!W ") + t.text(8470) + QStringLiteral("\nLancement du programme d'observation impossible.")},
         {QStringLiteral("!W ") + t.text(8563) + QStringLiteral("\nTest du programme d'observation impossible.")}},
        {"roof moving: start refuses, test goes", program(), moving, 0, {QStringLiteral("!E ") + t.text(8444)}, {QStringLiteral(">tarv_cmd_obs_prog_test;") + kLine}},
        {"camera off", program(), noCamera, 0, {ask, QStringLiteral("!E ") + t.text(8441)}, {QStringLiteral(">tarv_cmd_obs_prog_test;") + kLine}},
        {"light needs the mount", program(), onlyCamera, 0, {ask, QStringLiteral("!E ") + t.text(8440)}, {QStringLiteral(">tarv_cmd_obs_prog_test;") + kLine}},
        {"light needs the focuser", program(), noFocuser, 0, {ask, QStringLiteral("!E ") + t.text(8442)}, {QStringLiteral(">tarv_cmd_obs_prog_test;") + kLine}},
        {"dark, bias, flat: camera alone", calibration, onlyCamera, 0,
         {ask, QStringLiteral(">tarv_cmd_obs_prog_start;") + BuildProgramString(calibration, 0, 0)}, {QStringLiteral(">tarv_cmd_obs_prog_test;") + BuildProgramString(calibration, 0, 0)}},
        {"powered at start: no lamp", powered, nothing, 0,
         {ask, QStringLiteral(">tarv_cmd_obs_prog_start;") + BuildProgramString(powered, 0, 0)}, {QStringLiteral(">tarv_cmd_obs_prog_test;") + BuildProgramString(powered, 0, 0)}},
        {"focuser settings missing", focuserInit, ready(), 0, {ask, QStringLiteral("!E ") + t.text(8615)}, {QStringLiteral(">tarv_cmd_obs_prog_test;") + BuildProgramString(focuserInit, 0, 0)}},
        {"focuser settings given", focuserInit, ready(), 1.5f,
         {ask, QStringLiteral(">tarv_cmd_obs_prog_start;") + BuildProgramString(focuserInit, 1.5f, 0)}, {QStringLiteral(">tarv_cmd_obs_prog_test;") + BuildProgramString(focuserInit, 1.5f, 0)}},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(shown(PlanStart(r.p, r.c, r.a, 0, t)), r.start) << r.name;
        EXPECT_EQ(shown(PlanTest(r.p, r.c, r.a, 0, t)), r.test) << r.name;
    }
    // The value ends up inside the line as a comma-separated group: 1.5 and 0 are written as
    // i,1.5,0 between two colons. The rows above build their expected text with the same function,
    // so this check alone pins the written form.
    EXPECT_TRUE(BuildProgramString(focuserInit, 1.5f, 0).contains(QStringLiteral(":i,1.5,0:")));
}

TEST(ProgramChecks, ShutdownAndCamera)
{
    core::UiTexts t;
    ConsoleSnapshot offline = ready();
    offline.connected = false;
    ConsoleSnapshot running = ready();
    running.programState = ProgramState::Running;
    // Offline and in an unknown state at once. The expected text is 8478, the one for the state,
    // and not 8477 for the connection, so the state has to be checked first.
    ConsoleSnapshot neither = offline;
    neither.programState = ProgramState::Unknown;
    ConsoleSnapshot noCamera = ready();
    noCamera.cameraPowered = false;
    const QString q = u'?' + t.text(8476);
    EXPECT_EQ(shown(PlanShutdown(ready(), t)), (QStringList{q, QStringLiteral(">tarv_cmd_obs_prog_shutdown;$")}));
    EXPECT_EQ(shown(PlanShutdown(running, t)), (QStringList{q, QStringLiteral("!E ") + t.text(8478)}));
    EXPECT_EQ(shown(PlanShutdown(neither, t)), (QStringList{q, QStringLiteral("!E ") + t.text(8478)}));
    EXPECT_EQ(shown(PlanShutdown(offline, t)), (QStringList{q, QStringLiteral("!E ") + t.text(8477)}));

    // A running program refuses the camera command before any question, whereas being offline or
    // having the camera off is reported after it.
    const QString busy = QStringLiteral("!W ") + t.text(8470) + QStringLiteral("\nLancement du programme d'observation impossible.");
    // Option 1 uses the absolute text, 2 the relative one and 0 neither. The text not chosen must
    // not stand in for an empty one: option 1 with "" and "-30" is refused with 8471.
    auto temp = [](int option, const char *absolute, const char *relative) {
        ObservationProgram p = program();
        p.choices.cameraTemp = option;
        p.choices.cameraTempAbsolute = QString::fromUtf8(absolute);
        p.choices.cameraTempRelative = QString::fromUtf8(relative);
        return p;
    };
    const QString cool = u'?' + t.text(8472), warm = u'?' + t.text(8474);
    // Index 0 cools and 1 warms. Cooling sends the chosen number with a decimal point, "-12,5"
    // becoming -12.5, while "-12,5,3" is refused as no number. Warming needs no temperature in the
    // program, since it sends the fixed value -1000.
    struct Row {
        const char *name;
        ObservationProgram p;
        int index;
        ConsoleSnapshot c;
        QStringList plan;
    } rows[] = {
        {"absolute, comma", temp(1, "-12,5", "-30"), 0, ready(), {cool, QStringLiteral(">tarv_cmd_obs_prog_camera_temp;-12.5;$")}},
        {"relative", temp(2, "", "-30"), 0, ready(), {cool, QStringLiteral(">tarv_cmd_obs_prog_camera_temp;-30;$")}},
        {"none", temp(0, "-12", "-30"), 0, ready(), {QStringLiteral("!E ") + t.text(8471)}},
        {"absolute empty", temp(1, "", "-30"), 0, ready(), {QStringLiteral("!E ") + t.text(8471)}},
        {"relative empty", temp(2, "-12", ""), 0, ready(), {QStringLiteral("!E ") + t.text(8471)}},
        {"not a number", temp(1, "-12,5,3", ""), 0, ready(), {QStringLiteral("!E ") + t.text(10784)}},
        {"warm", temp(0, "", ""), 1, ready(), {warm, QStringLiteral(">tarv_cmd_obs_prog_camera_temp;-1000;$")}},
        {"running", temp(1, "-12", ""), 0, running, {busy}},
        {"offline", temp(0, "", ""), 1, offline, {warm, QStringLiteral("!E ") + t.text(8443)}},
        {"camera off", temp(1, "-12", ""), 0, noCamera, {cool, QStringLiteral("!E ") + t.text(8475)}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(shown(PlanCameraTemperature(r.p, r.index, r.c, t)), r.plan) << r.name;
}

TEST(ProgramChecks, SnapshotReadsTheStateValues)
{
    // A fresh state has no slot for the program capability. The snapshot must then count as not
    // connected, even though the second argument is true.
    ConsoleState state;
    EXPECT_FALSE(SnapshotOfConsole(state, true).connected); // no controller manages programs
    // The entry is the slot of the controller that manages programs; any slot from 0 up would do
    // here.
    state.capabilities[std::size_t(Capability::obsprog)] = 2;
    state.programState = ProgramState::Available;
    state.cells[QStringLiteral("lblRoof")].caption = QStringLiteral("Ouvert");
    // The console's power lamps: 15 PC, 16 mount, 17 camera, 18 focuser.
    state.lamps[15] = LampRed;
    state.lamps[16] = LampGreen;
    // Red between two green neighbours, so reading the mount's or focuser's lamp in place of the
    // camera's would make the check fail.
    state.lamps[17] = LampRed;
    state.lamps[18] = LampGreen;
    // Role 3 is the roof motor's outlet. A state of 1 counts as powered; the unknown state -1, set
    // further down, must count as not powered.
    state.IppsRoleState[3] = 1;
    ConsoleSnapshot s = SnapshotOfConsole(state, true);
    EXPECT_TRUE(s.connected && s.available() && s.roofSettled && s.mountPowered && s.focuserPowered && s.roofMotorPowered);
    EXPECT_FALSE(s.cameraPowered);
    EXPECT_FALSE(SnapshotOfConsole(state, false).connected);
    // Neither an unknown position, nor a roof near its end position, nor failed sensors may pass
    // as settled. Of the captions tried here, "Ouvert" and "Fermé" alone do.
    for (const char *roof : {"?", "Arrivée ouv.", "Départ ferm.", "Capteurs HS"}) {
        state.cells[QStringLiteral("lblRoof")].caption = QString::fromUtf8(roof);
        EXPECT_FALSE(SnapshotOfConsole(state, true).roofSettled) << roof;
    }
    state.cells[QStringLiteral("lblRoof")].caption = QStringLiteral("Fermé");
    EXPECT_TRUE(SnapshotOfConsole(state, true).roofSettled);
    state.IppsRoleState[3] = -1;
    state.programState = ProgramState::Cooling;
    s = SnapshotOfConsole(state, true);
    EXPECT_FALSE(s.roofMotorPowered);
    EXPECT_FALSE(s.available());
}

// ---- Against the simulator ------------------------------------------------------------------

namespace {

// Stands in for the user: it gives the answers in the order queued and records what was asked and
// shown. Tests compare questions and messages as whole lists, so both keep growing until a test
// clears them.
class ScriptedAsker : public ConsoleAsker {
public:
    Answer ask(const QString &, const QString &text, bool) override
    {
        questions << text;
        // With no answer queued the reply is No, so a question a test did not expect stops the
        // command instead of letting it through.
        if (answers.empty())
            return Answer::No;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // The suffix keeps the kind of message in the recorded text: [E] for an error, [I] for
    // information and none for a warning.
    void message(const QString &text, bool error) override { messages << text + (error ? QStringLiteral(" [E]") : QString()); }
    void information(const QString &text) override { messages << text + QStringLiteral(" [I]"); }
    QString input(const QString &, const QString &) override { return {}; }
    int maintenanceTarget() override { return 3; }
    std::deque<Answer> answers;
    QStringList questions, messages;
};

// Runs the real link, console and commands against the simulator. The pointers are declared in the
// order they are built, so destruction runs backwards: commands, console, link, then the simulator
// they talk to.
class SimulatedObservatory : public ::testing::Test {
public:
    void SetUp() override
    {
        sim = std::make_unique<test::ObservatorySim>(QStringList{QStringLiteral("--time-scale"), QStringLiteral("50")});
        ASSERT_TRUE(sim->started());
        // The settings have to be in place before the link is built and the console connects.
        sim->pointAt(params);
        params.set(IntKey::Tarv_time_out, 30);
        LinkServices s;
        s.connectPassword = [] { return QStringLiteral("secret"); };
        // An empty page for each HTTP request, so these tests need no power switch.
        s.httpGet = [](const QString &, int) { return QString(); };
        link = std::make_unique<ControllerLink>(params, texts, view, s);
        link->LoadConsole();
        wall.start();
        console = std::make_unique<ConsoleController>(*link, params, texts, asker, [this] { return wall.elapsed(); });
        console->connectPassword = [] { return QStringLiteral("secret"); };
        commands = std::make_unique<ProgramCommands>(*console, asker, texts);
        commands->raiseConsole = [this] { ++raised; };
        console->Connect();
        // Connect() does not wait for the controllers. The test may begin once the program
        // controller is known, its state is Available and the mount's lamp is green, which shows
        // that power replies have been read too. A timeout fails the setup and the test body is
        // then skipped.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return console->available(Capability::obsprog) && link->state().programState == ProgramState::Available
                   && link->state().lamps[16] == LampGreen;
        }, 60000)) << view.lines.join('\n').toStdString();
    }
    // What the PC controller received of the program commands, and what its reader said.
    QStringList programFrames() const
    {
        QStringList out;
        // Entries begin with the controller's number, and 3 is the PC controller. Removing that
        // digit turns "3!program 2" into "!program 2". The simulator's list is never reset, so
        // tests compare counts or skip the entries they have already checked.
        for (const QString &f : sim->frames())
            if (f.startsWith(u"3<tarv_cmd_obs_prog") || f.startsWith(u"3!"))
                out << f.mid(1);
        return out;
    }
    // Runs the event loop while waiting, as the state changes when the controller's reply is read
    // and not when a command is sent.
    bool waitState(ProgramState state)
    {
        return QTest::qWaitFor([&] { return link->state().programState == state; }, 30000);
    }

    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    ScriptedAsker asker;
    QElapsedTimer wall;
    std::unique_ptr<test::ObservatorySim> sim;
    std::unique_ptr<ControllerLink> link;
    std::unique_ptr<ConsoleController> console;
    std::unique_ptr<ProgramCommands> commands;
    int raised = 0;
};

} // namespace

TEST_F(SimulatedObservatory, StartTestStopAndRefusalsWhileRunning)
{
    ObservationProgram p = program({QStringLiteral("light"), QStringLiteral("dark")});
    p.choices.powerInstruments = true; // the simulator's focuser is not powered
    // Built before p gets its camera temperature below, so it is the text expected for both the
    // test and the start frame.
    const QString line = BuildProgramString(p, 0, 0);

    // Test: no question, the frame, the console raised; the controller's reader takes it.
    EXPECT_TRUE(commands->test(p));
    EXPECT_EQ(raised, 1);
    // Two entries are due for one command: the frame received and the verdict of the controller's
    // reader, which reports 2 for the two sequences.
    ASSERT_TRUE(QTest::qWaitFor([&] { return programFrames().size() == 2; }, 20000));
    EXPECT_EQ(programFrames(), (QStringList{u'<' + QStringLiteral("tarv_cmd_obs_prog_test;") + line, QStringLiteral("!program 2")}));

    // Start: the question, then the frame; the controller reports the program running.
    asker.answers = {Answer::Yes};
    EXPECT_TRUE(commands->start(p));
    // The list was not cleared since the test command, so a single entry also shows that testing
    // asked nothing.
    EXPECT_EQ(asker.questions, QStringList{texts.text(8460)});
    ASSERT_TRUE(waitState(ProgramState::Running));
    EXPECT_EQ(programFrames().mid(2), (QStringList{u'<' + QStringLiteral("tarv_cmd_obs_prog_start;") + line, QStringLiteral("!program 2")}));

    // While it runs, start, test and camera cooling are refused here and nothing is sent.
    asker.answers = {Answer::Yes, Answer::Yes};
    // Yes is queued so that a refusal cannot come from the asker's default No.
    EXPECT_FALSE(commands->start(p));
    EXPECT_FALSE(commands->test(p));
    p.choices.cameraTemp = 1;
    p.choices.cameraTempAbsolute = QStringLiteral("-15,5");
    EXPECT_FALSE(commands->cameraTemperature(p, 0));
    // One message for each refused command; the second belongs to the test.
    EXPECT_EQ(asker.messages.size(), 3);
    EXPECT_TRUE(asker.messages[1].startsWith(texts.text(8563)));
    // Stop refuses too while a program runs, after its question.
    asker.answers = {Answer::Yes};
    EXPECT_FALSE(commands->shutdown());
    EXPECT_EQ(asker.messages.last(), texts.text(8478) + QStringLiteral(" [E]"));
    // A frame sent by mistake would need time to arrive. After the wait there must still be four
    // entries, two from the test and two from the start.
    QTest::qWait(1500);
    EXPECT_EQ(programFrames().size(), 4);

    // Once available again: stop, then cool and warm the camera.
    sim->command(QStringLiteral("obsprog 0"));
    // The commands judge by the link's copy of the state, so the simulator's change must have
    // arrived before the next one is given.
    ASSERT_TRUE(waitState(ProgramState::Available));
    asker.answers = {Answer::Yes};
    EXPECT_TRUE(commands->shutdown());
    asker.answers = {Answer::Yes};
    EXPECT_TRUE(commands->cameraTemperature(p, 0));
    ASSERT_TRUE(waitState(ProgramState::Cooling));
    sim->command(QStringLiteral("obsprog 0"));
    ASSERT_TRUE(waitState(ProgramState::Available));
    asker.answers = {Answer::Yes};
    // p still asks for -15,5, yet index 1 has to ignore it and send -1000.
    EXPECT_TRUE(commands->cameraTemperature(p, 1));
    ASSERT_TRUE(waitState(ProgramState::Warmup));
    EXPECT_EQ(programFrames().mid(4), (QStringList{QStringLiteral("<tarv_cmd_obs_prog_shutdown;$"),
                                                   QStringLiteral("<tarv_cmd_obs_prog_camera_temp;-15.5;$"),
                                                   QStringLiteral("<tarv_cmd_obs_prog_camera_temp;-1000;$")}));
}

TEST_F(SimulatedObservatory, ControllerRefusalShowsAsError)
{
    sim->command(QStringLiteral("obsprog refuse"));
    ObservationProgram p = program();
    p.choices.powerInstruments = true;
    asker.answers = {Answer::Yes};
    EXPECT_TRUE(commands->start(p)); // sent; the refusal comes back as the program state
    ASSERT_TRUE(waitState(ProgramState::Error));
    // The controller did receive the frame; its refusal is an entry of its own beside it.
    EXPECT_TRUE(programFrames().contains(QStringLiteral("!refused by the controller")));
    // In error the program state is not "available": a new start is refused here.
    asker.answers = {Answer::Yes};
    EXPECT_FALSE(commands->start(p));
}

// The power checks read the outlets the power controller reports: its power_pc_state,
// power_mount_state, power_camera_state and power_robofocus_state replies, each row with the
// PC's outlet set against the instruments' so that a check reading a neighbouring outlet
// shows.
TEST_F(SimulatedObservatory, PowerChecksFollowTheControllersOutletReplies)
{
    // The two refusals are kept apart because the commands check different things: with the camera
    // off, start reports 8441 and the warm-up 8475, while a missing mount or focuser stops a light
    // program but not the warm-up.
    struct Row {
        const char *name;
        const char *pc, *mount, *camera, *focuser; // "1" powered, "0" not
        QStringList types;
        int startRefusal;  // UI text of the refusal of "Envoyer", 0: the program is sent
        int warmRefusal;   // the same for the camera's warm-up
    } rows[] = {
        {"camera off, everything else on", "1", "1", "0", "1", {QStringLiteral("dark")}, 8441, 8475},
        {"camera on, PC and mount off: a dark program", "0", "0", "1", "1", {QStringLiteral("dark")}, 0, 0},
        {"light program with the focuser off", "1", "1", "1", "0", {QStringLiteral("light")}, 8442, 0},
        {"light program with the mount off", "1", "0", "1", "1", {QStringLiteral("light")}, 8440, 0},
        {"light program, everything on but the PC", "0", "1", "1", "1", {QStringLiteral("light")}, 0, 0},
    };
    // An accepted command leaves the controller Running or Warmup. It has to be Available again,
    // or the next command would be refused for its state and not for the power.
    auto back = [&] {
        sim->command(QStringLiteral("obsprog 0"));
        return waitState(ProgramState::Available);
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Same order as the lamps, so pair i belongs to lamp 15 + i.
        const QString pairs[4][2] = {{QStringLiteral("power_pc_state"), QString::fromLatin1(r.pc)},
                                     {QStringLiteral("power_mount_state"), QString::fromLatin1(r.mount)},
                                     {QStringLiteral("power_camera_state"), QString::fromLatin1(r.camera)},
                                     {QStringLiteral("power_robofocus_state"), QString::fromLatin1(r.focuser)}};
        for (const auto &pair : pairs)
            sim->command(QStringLiteral("state 1 %1=%2").arg(pair[0], pair[1]));
        // The console's power lamps 15 to 18 (PC, mount, camera, focuser) follow the next poll.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // All four lamps must agree before going on, otherwise the checks could still see the
            // previous row. In the first row that means green, green, red, green.
            for (int i = 0; i < 4; ++i)
                if (link->state().lamps[std::size_t(15 + i)] != (pairs[i][1] == u"1" ? LampGreen : LampRed))
                    return false;
            return true;
        }, 30000));
        ObservationProgram p = program(r.types);
        // Must be off: a program that powers the instruments itself skips the lamp checks this
        // test is about.
        p.choices.powerInstruments = false;

        asker.messages.clear();
        // Entries from earlier rows remain in the list, so a refusal is proved by an unchanged
        // count and not by an empty list.
        int before = int(programFrames().size());
        // Power is checked after the question, so without this Yes the command would end before
        // the check.
        asker.answers = {Answer::Yes};
        const bool started = commands->start(p);
        if (r.startRefusal) {
            EXPECT_FALSE(started);
            EXPECT_EQ(asker.messages, QStringList{texts.text(r.startRefusal) + QStringLiteral(" [E]")});
        } else {
            EXPECT_TRUE(started) << asker.messages.join('\n').toStdString();
            ASSERT_TRUE(waitState(ProgramState::Running));
            ASSERT_TRUE(back());
        }
        if (r.startRefusal) {
            QTest::qWait(300);
            EXPECT_EQ(int(programFrames().size()), before);
        }

        asker.messages.clear();
        before = int(programFrames().size());
        asker.answers = {Answer::Yes};
        // Index 1 is the warm-up. It depends on the camera's outlet, so it must go through in the
        // rows where PC, mount or focuser is off.
        const bool warmed = commands->cameraTemperature(p, 1);
        if (r.warmRefusal) {
            EXPECT_FALSE(warmed);
            EXPECT_EQ(asker.messages, QStringList{texts.text(r.warmRefusal) + QStringLiteral(" [E]")});
            QTest::qWait(300);
            EXPECT_EQ(int(programFrames().size()), before);
        } else {
            EXPECT_TRUE(warmed) << asker.messages.join('\n').toStdString();
            ASSERT_TRUE(waitState(ProgramState::Warmup));
            ASSERT_TRUE(back());
        }
    }
}

TEST_F(SimulatedObservatory, AFrameTheConnectedSocketRefusesIsLoggedAsNotSent)
{
    ObservationProgram p = program();
    // Skips the power checks, so that the refused write is what stops the command.
    p.choices.powerInstruments = true;
    const int slot = link->state().capabilities[std::size_t(Capability::obsprog)];
    ASSERT_GE(slot, 0);
    QAbstractSocket *socket = link->socket(slot);
    ASSERT_NE(socket, nullptr);
    ASSERT_EQ(socket->state(), QAbstractSocket::ConnectedState);
    // The same connection taken over read-only: the socket still reports the connected state,
    // and any write is refused whole, as the bytes on a socket its peer has just closed are.
    const int descriptor = ::dup(int(socket->socketDescriptor()));
    ASSERT_GE(descriptor, 0);
    // Taking over a descriptor closes the one the socket held. The duplicate keeps the connection
    // itself open, so the controller sees no disconnection.
    ASSERT_TRUE(socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState, QIODevice::ReadOnly));
    // The link must still take the slot as connected, or the plan would stop with the offline
    // message and never reach the write.
    ASSERT_TRUE(link->socketConnected(slot));
    const int framesBefore = int(programFrames().size());
    // Clears what connecting logged, so the "non envoyé" lines counted below come from this start.
    view.lines.clear();

    asker.answers = {Answer::Yes};
    EXPECT_FALSE(commands->start(p));
    // Asked, not refused as disconnected, and logged as not sent under the frame's name.
    EXPECT_EQ(asker.questions, QStringList{texts.text(8460)});
    // A write that fails after the checks have passed is reported in the log and by the false
    // result, not in a message box.
    EXPECT_TRUE(asker.messages.isEmpty()) << asker.messages.join('\n').toStdString();
    const QStringList notSent = view.lines.filter(QStringLiteral("non envoyé"));
    ASSERT_EQ(notSent.size(), 1) << view.lines.join('\n').toStdString();
    EXPECT_TRUE(notSent[0].contains(QStringLiteral("tarv_cmd_obs_prog_start"))) << notSent[0].toStdString();
    // Nothing reached the controller.
    QTest::qWait(1000);
    EXPECT_EQ(int(programFrames().size()), framesBefore);
}
