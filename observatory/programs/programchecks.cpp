/*
 * Decides which questions, refusal or frame a program command leads to, and plays that decision.
 * SnapshotOfConsole reduces the console's state to a few flags, and the Plan functions turn these
 * and the program into a list of steps without showing or sending anything. PlanStart and PlanTest
 * both begin with ValidateProgram, whose questions stay at the head of their plans. RunProgramPlan
 * then goes through the steps in order and stops at the first refusal, at the first answer other
 * than Yes, or after handing over a frame.
 */
#include "observatory/programs/programchecks.h"

#include "core/texthelpers.h"
#include "core/uitexts.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/console/framebuilder.h"
#include "observatory/programs/programstring.h"

namespace qor::observatory {

namespace {

constexpr int kTitle = 8456;

ProgramStep question(const QString &text)
{
    return {ProgramStep::Question, text, false, {}};
}

ProgramStep refusal(const QString &text, bool error)
{
    return {ProgramStep::Message, text, error, {}};
}

ProgramStep send(const QString &frame)
{
    return {ProgramStep::Send, {}, false, frame};
}

// Decides whether PlanStart asks for mount and focuser power; a program without a "light" sequence
// needs only the camera.
bool hasLight(const ObservationProgram &program)
{
    for (const auto &s : program.sequences)
        if (s[SeqType] == u"light")
            return true;
    return false;
}

// The start or test frame: the program line's parts as the frame's fields, so that the frame
// is the command name, ";" and the program line.
QString programFrame(const char *name, const ObservationProgram &program, float a, float b)
{
    QString line = BuildProgramString(program, a, b);
    // Left in place, the ending would come out of the split below as a field "$" of its own.
    line.chop(2); // ";$"
    FrameBuilder f(QString::fromLatin1(name));
    // A ";" inside a field would make two fields here and shift those after it, which is why
    // ValidateProgram has to run first.
    for (const QString &part : line.split(u';'))
        f.text(part);
    return f.frame();
}

} // namespace

ConsoleSnapshot SnapshotOfConsole(const ConsoleState &state, bool obsprogConnected)
{
    ConsoleSnapshot s;
    // A negative capability entry makes this false even when the socket reports that it is
    // connected.
    s.connected = state.capabilities[std::size_t(Capability::obsprog)] >= 0 && obsprogConnected;
    s.programState = state.programState;
    const QString roof = state.cell(QStringLiteral("lblRoof")).caption;
    // Compared with the caption the console displays, so these words must change together with
    // that caption; any other text, an empty one included, counts as not settled.
    s.roofSettled = roof == u"Fermé" || roof == u"Ouvert";
    // The power lamps of the console: 16 mount, 17 camera, 18 focuser (15 is the PC's).
    s.mountPowered = state.lamps[16] == LampGreen;
    s.cameraPowered = state.lamps[17] == LampGreen;
    s.focuserPowered = state.lamps[18] == LampGreen;
    s.roofMotorPowered = state.IppsRoleState[3] == 1;
    return s;
}

ProgramPlan ValidateProgram(const ObservationProgram &program, const ConsoleSnapshot &console,
                            const core::UiTexts &texts)
{
    const ProgramChoices &c = program.choices;
    // Fields that would cut the program line or that the controller cannot read.
    for (std::size_t i = 0; i < program.sequences.size(); ++i) {
        // The index starts at 1, so field 0 is not examined. The first fault found ends the
        // validation, and its message gets the sequence counted from 1 and the field index: i = 1,
        // f = 3 gives 2 and 3.
        for (int f = 1; f < SequenceFieldCount; ++f) {
            const QString &field = program.sequences[i].texts[std::size_t(f)];
            const FieldFault fault = CheckFrameField(field);
            if (HasProgramSeparator(field) || fault == FieldFault::Separator || fault == FieldFault::Terminator ||
                fault == FieldFault::ControlCharacter)
                return {refusal(texts.text(10785).arg(i + 1).arg(f), true)};
            // What remains after the separator, terminator and control character cases gets the
            // second message.
            if (fault != FieldFault::Ok)
                return {refusal(texts.text(10786).arg(i + 1).arg(f), true)};
        }
    }
    if (!c.delaySequence.isEmpty() && !ReadsAsProgramNumber(c.delaySequence))
        return {refusal(texts.text(10783), true)};
    // Only the text of the chosen mode is examined, so an unreadable value in the other one does
    // not block the program; for any other mode the pointer stays null. An empty text passes here
    // too.
    const QString *temperature = c.cameraTemp == 1 ? &c.cameraTempAbsolute : c.cameraTemp == 2 ? &c.cameraTempRelative : nullptr;
    if (temperature && !temperature->isEmpty() && !ReadsAsProgramNumber(*temperature))
        return {refusal(texts.text(10784), true)};

    if ((c.roofClose || c.roofOpen != 0) && !console.roofMotorPowered)
        return {refusal(QStringLiteral("Le moteur de la toiture doit être alimenté lorsqu'une ouverture\r\n"
                                       "ou une fermeture automatique du toit est demandée."),
                        true)};
    // Collected over all sequences before any question is made: three sequences with "#" as file
    // root still lead to a single question.
    bool noRoot = false, noIndex = false, noFolder = false;
    for (const auto &s : program.sequences) {
        if (s[SeqType] == u"focus")
            continue;
        noRoot = noRoot || s[SeqFileRoot] == u"#";
        noIndex = noIndex || s[SeqFileIndex] == u"#";
        noFolder = noFolder || s[SeqSharedFolder] == u"#";
    }
    const QString tail = QStringLiteral("\r\nLes images ne seront pas sauvées.\r\nVoulez vous continuer ?");
    // The refusals above return before this list exists, so a refused program asks nothing first.
    // The callers rely on this: the result is either one message alone or questions only.
    ProgramPlan plan;
    if (noRoot)
        plan.push_back(question(QStringLiteral("Racine de fichier absente dans une ou plusieurs séquences.") + tail));
    if (noIndex)
        plan.push_back(question(QStringLiteral("Pas d'index spécifié dans une ou plusieurs séquences.") + tail));
    if (noFolder)
        plan.push_back(question(QStringLiteral("Dossier à utiliser non spécifié dans une ou plusieurs séquences.") + tail));
    return plan;
}

ProgramPlan PlanStart(const ObservationProgram &program, const ConsoleSnapshot &console, float focusInitA,
                      float focusInitB, const core::UiTexts &texts)
{
    ProgramPlan plan = ValidateProgram(program, console, texts);
    // A refusal can only be the last step, so looking at back() is enough; the test for an empty
    // plan must come first, as back() on an empty vector is undefined.
    if (!plan.empty() && plan.back().kind == ProgramStep::Message)
        return plan;
    // From here on refusals are appended, so the user answers the validation questions before
    // seeing them.
    if (!console.connected) {
        plan.push_back(refusal(texts.text(8443), true));
        return plan;
    }
    if (!console.available()) {
        plan.push_back(refusal(texts.text(8470) + u'\n' + QStringLiteral("Lancement du programme d'observation impossible."), false));
        return plan;
    }
    if (!console.roofSettled) {
        plan.push_back(refusal(texts.text(8444), true));
        return plan;
    }
    // Placed before the power checks: a missing power supply is reported only after the user has
    // answered Yes.
    plan.push_back(question(texts.text(8460)));
    const bool powerAtStart = program.choices.powerInstruments;
    const bool light = hasLight(program);
    // The chain adds exactly one last step, so only the first failing check is shown. With
    // powerInstruments set, the three lamp checks are skipped. The focuser settings are refused
    // only when both are 0; 0 and 12.5 pass.
    if (!console.cameraPowered && !powerAtStart)
        plan.push_back(refusal(texts.text(8441), true));
    else if (light && !console.mountPowered && !powerAtStart)
        plan.push_back(refusal(texts.text(8440), true));
    else if (light && !console.focuserPowered && !powerAtStart)
        plan.push_back(refusal(texts.text(8442), true));
    else if (program.choices.focuserInit && focusInitA == 0 && focusInitB == 0)
        plan.push_back(refusal(texts.text(8615), true));
    else
        plan.push_back(send(programFrame("obs_prog_start", program, focusInitA, focusInitB)));
    return plan;
}

ProgramPlan PlanTest(const ObservationProgram &program, const ConsoleSnapshot &console, float focusInitA,
                     float focusInitB, const core::UiTexts &texts)
{
    ProgramPlan plan = ValidateProgram(program, console, texts);
    if (!plan.empty() && plan.back().kind == ProgramStep::Message)
        return plan;
    // Neither the roof position nor the lamps are looked at for a test, but the roof motor check
    // in ValidateProgram still applies.
    if (!console.connected)
        plan.push_back(refusal(texts.text(8564), true));
    else if (!console.available())
        plan.push_back(refusal(texts.text(8563) + u'\n' + QStringLiteral("Test du programme d'observation impossible."), false));
    else
        plan.push_back(send(programFrame("obs_prog_test", program, focusInitA, focusInitB)));
    return plan;
}

ProgramPlan PlanShutdown(const ConsoleSnapshot &console, const core::UiTexts &texts)
{
    ProgramPlan plan{question(texts.text(8476))};
    // Availability comes before connection, the reverse of PlanStart: when both fail, the user
    // sees text 8478, not 8477.
    if (!console.available())
        plan.push_back(refusal(texts.text(8478), true));
    else if (!console.connected)
        plan.push_back(refusal(texts.text(8477), true));
    else
        plan.push_back(send(QStringLiteral("tarv_cmd_obs_prog_shutdown;$")));
    return plan;
}

ProgramPlan PlanCameraTemperature(const ObservationProgram &program, int index, const ConsoleSnapshot &console,
                                  const core::UiTexts &texts)
{
    ProgramPlan plan;
    // This refusal and the two about the temperature come back alone, before any question; those
    // for connection and camera power follow the question.
    if (!console.available())
        return {refusal(texts.text(8470) + u'\n' + QStringLiteral("Lancement du programme d'observation impossible."), false)};
    QString temperature;
    if (index == 0) {
        const ProgramChoices &c = program.choices;
        // No mode chosen and an empty text both end in the same refusal below, whereas
        // ValidateProgram lets them pass.
        temperature = c.cameraTemp == 1 ? c.cameraTempAbsolute : c.cameraTemp == 2 ? c.cameraTempRelative : QString();
        if (temperature.isEmpty())
            return {refusal(texts.text(8471), true)};
        if (!ReadsAsProgramNumber(temperature))
            return {refusal(texts.text(10784), true)};
        plan.push_back(question(texts.text(8472)));
    } else {
        plan.push_back(question(texts.text(8474)));
    }
    // The camera must already be powered here, whatever the program's powerInstruments choice
    // says. With index 0 a text "-15,5" goes out as the field "-15.5"; any other index sends -1000
    // and reads nothing from the program.
    if (!console.connected)
        plan.push_back(refusal(texts.text(8443), true));
    else if (!console.cameraPowered)
        plan.push_back(refusal(texts.text(8475), true));
    else if (index == 0)
        plan.push_back(send(FrameBuilder(QStringLiteral("obs_prog_camera_temp")).text(core::CommaToDot(temperature)).frame()));
    else
        plan.push_back(send(FrameBuilder(QStringLiteral("obs_prog_camera_temp")).integer(-1000).frame()));
    return plan;
}

bool RunProgramPlan(const ProgramPlan &plan, ConsoleAsker &asker, const core::UiTexts &texts,
                    const std::function<bool(const QString &)> &sendFrame)
{
    for (const ProgramStep &step : plan) {
        switch (step.kind) {
        case ProgramStep::Question:
            if (asker.ask(texts.text(kTitle), step.text, false) != Answer::Yes)
                return false;
            break;
        case ProgramStep::Message:
            asker.message(step.text, step.error);
            return false;
        case ProgramStep::Send:
            // Ends the plan, so steps after a frame are not played. An empty frame counts as not
            // sent, and sendFrame is not called for it.
            return !step.frame.isEmpty() && sendFrame(step.frame);
        }
    }
    // Reached when the plan is empty or holds only questions that were all answered Yes, as a bare
    // ValidateProgram result would; nothing was sent.
    return false;
}

} // namespace qor::observatory
