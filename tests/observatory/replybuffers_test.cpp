// Partial replies against the observatory simulator. Each controller's socket keeps the
// beginning of a reply across any number of pieces, up to the longest frame the protocol can
// carry (32,767 characters with its ";$": the framing holds the terminator's position in a
// 16-bit number); text that grows past it is reported at once ("Erreur protocole...") and the
// next reply is handled. A datagram of the temperature server is a whole message: one without
// terminator is reported and never joined with the next datagram.
#include "consolefixture.h"

#include <cmath>

using namespace qor;
using namespace qor::observatory;
using namespace qor::test;

namespace {

constexpr int kFrame = 32767; // the longest frame, ";$" included

class ReplyBuffers : public ConsoleFixture {
public:
    // The protocol reports and the controllers' messages logged since `from`.
    QStringList outcome(qsizetype from) const
    {
        QStringList out;
        for (qsizetype i = from; i < view.lines.size(); ++i) {
            const QString &l = view.lines[i];
            if (l.startsWith(texts.text(7695)))
                out << QStringLiteral("report ") + l.mid(texts.text(7695).size(), 20);
            else if (l.startsWith(texts.text(7689)))
                out << l.left(40);
        }
        return out;
    }
};

} // namespace

// Every controller (1, 2 and the PC): a reply in three pieces is handled whole; text without
// terminator is reported as soon as it passes the longest frame, and so is a whole reply longer
// than it; a reply of exactly the longest frame is handled. Each row ends with a message that
// must come through: the console takes replies again after a report.
TEST_F(ReplyBuffers, EachControllerKeepsPiecesUpToTheLongestFrame)
{
    start();
    const QString longest = QStringLiteral("tarv_msg;") + QString(kFrame - 11, u'z') + QStringLiteral(";$");
    const QString tooLong = QStringLiteral("tarv_msg;") + QString(kFrame - 10, u'y') + QStringLiteral(";$");
    struct Row {
        const char *name;
        QStringList commands; // N stands for the controller
        QStringList outcome;
    } rows[] = {
        {"a reply in three pieces",
         {QStringLiteral("say N tarv_msg;one "), QStringLiteral("say N two "), QStringLiteral("say N three;$")},
         {QStringLiteral("Message : one two three")}},
        {"text without terminator past the longest frame", {QStringLiteral("noise N 40000")},
         {QStringLiteral("report xxxxxxxxxxxxxxxxxxxx")}},
        {"a reply of the longest frame", {QStringLiteral("say N ") + longest},
         {QStringLiteral("Message : zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz")}},
        {"a reply one character longer", {QStringLiteral("say N ") + tooLong}, {QStringLiteral("report tarv_msg;yyyyyyyyyyy")}},
    };
    for (int controller = 1; controller <= 3; ++controller) {
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(r.name) + ", controller " + std::to_string(controller));
            const qsizetype from = view.lines.size();
            for (QString c : r.commands)
                sim->command(c.replace(QStringLiteral(" N "), QStringLiteral(" %1 ").arg(controller)));
            // The end of the row: a terminator for whatever is left, then a message.
            const QString end = QStringLiteral("end of %1 %2").arg(controller).arg(r.name);
            sim->command(QStringLiteral("say %1 ;$tarv_msg;%2;$").arg(controller).arg(end));
            ASSERT_TRUE(waitFor([&] { return view.lines.contains(texts.text(7689) + end); }, 20000))
                << view.lines.mid(from).join('\n').left(2000).toStdString();
            QStringList got = outcome(from);
            got.removeAll((texts.text(7689) + end).left(40));
            EXPECT_EQ(got, r.outcome);
        }
    }
}

// The temperature server's datagram without terminator is reported; the next datagram is read
// on its own (the inside temperature it carries is shown).
TEST_F(ReplyBuffers, ADatagramIsAWholeMessage)
{
    start();
    // The first query of the connection answered: the server knows where to send.
    ASSERT_TRUE(waitFor([&] { return std::fabs(link->state().OutsideTemperature + 2.4) < 1e-4; })) << view.lines.join('\n').toStdString();
    const qsizetype from = view.lines.size();
    sim->command(QStringLiteral("udpsay tarv_ret_ard_temp;inside;21.5"));
    sim->command(QStringLiteral("udpsay tarv_ret_ard_temp;inside;19.5;$"));
    sim->command(QStringLiteral("udpsay tarv_ret_ard_temp;outside;4.5;$"));
    ASSERT_TRUE(waitFor([&] { return std::fabs(link->state().OutsideTemperature - 4.5) < 1e-4; }, 20000));
    EXPECT_EQ(link->state().ObservatoryTemperature, 19.5);
    EXPECT_EQ(outcome(from), QStringList{QStringLiteral("report tarv_ret_ard_temp;in")});
    EXPECT_TRUE(view.lines.mid(from).contains(texts.text(7695) + QStringLiteral("tarv_ret_ard_temp;inside;21.5")));
}
