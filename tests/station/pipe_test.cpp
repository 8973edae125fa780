// guidepostd on the TNC2 pipe: received packets on stdin, every
// transmission on stdout, the end of input the host closing.

#include "support/testdirs.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

using namespace guidepost::test;

namespace {
const QString daemonPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd");

// Station DL0GP, the add-on on the same callsign, one object SHOP.
void writeStation(const TestDirs &dirs)
{
    QDir().mkpath(dirs.hostDir());
    TestDirs::write(dirs.hostDir() + "uiview32.ini",
                    "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n");
    TestDirs::write(
        dirs.appDir() + "/guidepost.ini",
        "AS_MILES=TRUE\r\nCALLSIGN=DL0GP\r\nINFO_OBJECT_CALL=GUIDEPOST\r\n"
        "BROADCAST_ENABLED=TRUE\r\nINFO_OBJECT_TEXT=Msg ?INFO to $CALLSIGN for commands\r\n");
    TestDirs::write(dirs.appDir() + "/guidepost.obj",
                    "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n");
}
} // namespace

TEST(StationPipe, ShopQueryAnsweredOnceAckedTwiceAndWithdrawnAtTheEnd)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    TestDirs dirs;
    writeStation(dirs);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_LOGGING_RULES", "*.debug=false");
    p.setProcessEnvironment(env);
    p.start(daemonPath, {"--dir", dirs.appDir(), "--host-dir", dirs.hostDir(), "--port", "stdio"});
    ASSERT_TRUE(p.waitForStarted());
    p.write("DL1ABC-7>APRS,WIDE1-1::DL0GP    :?SHOP{42\n"
            "not a packet\n"
            "DL1ABC-7>APRS,WIDE1-1::DL0GP    :?SHOP{42\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(20000)) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 0);
    const QStringList out
        = QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString err = QString::fromLatin1(p.readAllStandardError());

    // Every stdout line is a TNC2 packet from the station.
    for (const QString &l : out)
        EXPECT_TRUE(l.startsWith("DL0GP>APZGDP")) << l.toStdString();
    QStringList infos;
    for (const QString &l : out)
        infos << l.mid(l.indexOf(':') + 1);
    const QStringList expected = {
        ";GUIDEPOST*",      ":DL1ABC-7 :ack42", ":DL1ABC-7 :Open 9-18{", ";SHOP     *",
        ":DL1ABC-7 :ack42", ";SHOP     _",      ";GUIDEPOST_",
    };
    ASSERT_EQ(infos.size(), expected.size()) << out.join('\n').toStdString() << err.toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(infos[i].startsWith(expected[i])) << infos[i].toStdString();
    EXPECT_TRUE(err.contains("not a packet"));
    EXPECT_TRUE(err.contains("port 1 TX DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :ack42"));
}

TEST(StationPipe, SigtermSendsWhatIsHeldBackThenWithdraws)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    TestDirs dirs;
    writeStation(dirs);

    QProcess p;
    p.start(daemonPath, {"--dir", dirs.appDir(), "--host-dir", dirs.hostDir(), "--port", "stdio"});
    ASSERT_TRUE(p.waitForStarted());
    // The repeat's ack is held back for 30 s; the input stays open.
    p.write("DL1ABC-7>APRS,WIDE1-1::DL0GP    :?SHOP{42\n"
            "DL1ABC-7>APRS,WIDE1-1::DL0GP    :?SHOP{42\n");
    QByteArray out;
    for (int i = 0; i < 100 && !out.contains(";SHOP     *"); ++i) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains(";SHOP     *")) << out.constData();
    ::kill(p.processId(), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    out += p.readAllStandardOutput();
    EXPECT_EQ(out.count(":DL1ABC-7 :ack42"), 2) << out.constData();
    EXPECT_GT(out.indexOf(";GUIDEPOST_"), out.lastIndexOf(":ack42")) << out.constData();
    EXPECT_TRUE(out.contains(";SHOP     _")) << out.constData();
}

// The log is written by the program itself where it can (traffic lines and
// the others, into one buffer): every line in the form Qt gives it under the
// program's format, warnings marked, and in the order things happened.
TEST(StationPipe, LogLinesInTheProgramsFormatAndOrder)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    struct Case
    {
        const char *journal; // JOURNAL_STREAM, or nothing
        const char *line; // how every line looks
        const char *warning; // how the warning begins after its stamp or priority
    };
    const Case cases[] = {
        {nullptr,
         "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (warning )?guidepost\\.[a-z.]+: ",
         "warning guidepost.station.stdio: Not a TNC2 packet"},
        {"8:9", "^<[46]>guidepost\\.[a-z.]+: ", "<4>guidepost.station.stdio: Not a TNC2 packet"},
    };
    for (const Case &c : cases) {
        TestDirs dirs;
        writeStation(dirs);
        QProcess p;
        QProcessEnvironment env = dirs.processEnvironment();
        if (c.journal)
            env.insert("JOURNAL_STREAM", c.journal);
        p.setProcessEnvironment(env);
        p.start(daemonPath,
                {"--dir", dirs.appDir(), "--host-dir", dirs.hostDir(), "--port", "stdio"});
        ASSERT_TRUE(p.waitForStarted());
        p.write("DL1ABC-7>APRS,WIDE1-1,BAD-*:>first\n"
                "not a packet\n"
                "DL1ABC-7>APRS,WIDE1-1:>second\n");
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(20000));
        const QStringList lines
            = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        const QRegularExpression form(QString::fromLatin1(c.line));
        // The lines that tell what happened, each once and in this order.
        const QStringList steps{"RX DL1ABC-7>APRS,WIDE1-1,BAD-*:>first",
                                "path elements of the packet from DL1ABC-7", "Not a TNC2 packet",
                                "RX DL1ABC-7>APRS,WIDE1-1:>second", "end of input"};
        QStringList ordered;
        for (const QString &l : lines) {
            EXPECT_TRUE(form.match(l).hasMatch()) << l.toStdString();
            for (const QString &step : steps)
                if (l.contains(step))
                    ordered << step;
        }
        EXPECT_EQ(ordered, steps) << lines.join('\n').toStdString();
        const auto warning = std::find_if(lines.begin(), lines.end(), [](const QString &l) {
            return l.contains(QLatin1String("Not a TNC2 packet"));
        });
        ASSERT_NE(warning, lines.end());
        EXPECT_TRUE(warning->contains(QLatin1String(c.warning))) << warning->toStdString();
    }
}
