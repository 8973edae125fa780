// A broad run of guidepostd on the TNC2 pipe, with an object file copied
// from Windows (Windows-1252) and a settings file from a Linux editor (UTF-8):
// every packet it transmits is decoded by Dire Wolf and must read as sent.

#include "../service/decodeaprs.h"
#include "support/testdirs.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace guidepost::test;

namespace {

const QString daemonPath = QStringLiteral(GP_BINARY_DIR "/src/app/guidepostd");

struct DaemonRun
{
    QList<QByteArray> out; // stdout lines, bytes as sent
    QString err;
};

DaemonRun runDaemon(const TestDirs &dirs, const QByteArray &input)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    p.setProcessEnvironment(env);
    p.start(daemonPath, {"--dir", dirs.appDir(), "--host-dir", dirs.hostDir(), "--port", "stdio"});
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    DaemonRun r;
    for (const QByteArray &l : p.readAllStandardOutput().split('\n'))
        if (!l.isEmpty())
            r.out << l;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray info(const QByteArray &line)
{
    return line.mid(line.indexOf(':') + 1);
}

} // namespace

TEST(OnAirPipe, BroadRunReadsAsSentAndKeepsTheFilesEncodings)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    TestDirs dirs;
    TestDirs::write(dirs.hostDir() + "uiview32.ini",
                    "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n"
                    // The scripted asker acks and asks at once, faster than a
                    // person: the loop guard would take it for a robot.
                    "[LOOPGUARD]\r\nANSWERS=0\r\nQUICK=0\r\n");
    const QByteArray ini
        = "CALLSIGN=DL0GP\r\nINFO_OBJECT_CALL=GUIDEPOST\r\nBROADCAST_ENABLED=TRUE\r\n"
          "GUIDEPOST_LAT=5241.50N\r\nGUIDEPOST_LON=00230.50W\r\n"
          "INFO_OBJECT_TEXT=Msg ?INFO to $CALLSIGN f\xc3\xbcr Befehle\r\n";
    TestDirs::write(dirs.appDir() + "/guidepost.ini", ini);
    // A Windows copy: Windows-1252, with a name that is not ASCII and one longer
    // than nine characters (both only come from imports or old files).
    const QByteArray obj = "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n"
                           "\"M\xdcHLE\",\"Caf\xe9 25\xb0 {warm}\",\"5242.00N\",\"00231.00W\"\r\n"
                           "\"PHG\",\"PHG5132 mast\",\"5243.00N\",\"00232.00W\"\r\n"
                           "\"ALT\",\"Tower /A=001234\",\"5244.00N\",\"00233.00W\"\r\n"
                           "\"DAO\",\"!W12! here\",\"5245.00N\",\"00234.00W\"\r\n"
                           "\"CRS\",\"088/036 text\",\"5246.00N\",\"00235.00W\"\r\n"
                           "\"RNG\",\"RNG0050 km\",\"5246.00N\",\"00235.00W\"\r\n"
                           "\"AREA\",\"T12/C34 zone\",\"5247.00N\",\"00236.00W\"\r\n"
                           "\"PIPE\",\"see {here} | a~b\",\"5248.00N\",\"00237.00W\"\r\n"
                           "\"ACKS\",\"ack5 please\",\"5249.00N\",\"00238.00W\"\r\n"
                           "\"EMPTY\",\"\",\"5250.00N\",\"00239.00W\"\r\n"
                           "\"SUPERMARKET\",\"Market\",\"5251.00N\",\"00240.00W\"\r\n"
                           "\"LONG\",\""
                           + QByteArray(40, '\xfc') + " " + QByteArray(40, '\xe9')
                           + "\",\"5252.00N\",\"00241.00W\"\r\n"
                             // Windows-1252 in 0x80-0x9F, a TAB from a hand edit.
                             "\"EURO\",\"12 \x80, King\x92s \x96 \x84\x85\x93\tend\",\"5253.00N\","
                             "\"00242.00W\"\r\n"
                             "\"HOURS\",\"Mon/Fri 9-17\",\"5254.00N\",\"00243.00W\"\r\n"
                             "\"WEEKEND\",\"Sat|Sun closed\",\"5255.00N\",\"00244.00W\"\r\n"
                             "\"FREQ\",\"146.520 MHz, PL 100.0\",\"5256.00N\",\"00245.00W\"\r\n"
                             "\"BAKER\",\"Ackerman's bakery\",\"5257.00N\",\"00246.00W\"\r\n"
                             "\"SHUT\",\"ACK! closed today\",\"5258.00N\",\"00247.00W\"\r\n"
                             "\"CHOIR\",\"REJOICE choir\",\"5259.00N\",\"00248.00W\"\r\n"
                             // Split so that the second piece begins as a query or an ack.
                             "\"SPLIT\",\"Ask at the desk or send a message: answers come fast, "
                             "every day. ?BANK is at the market\",\"5300.00N\",\"00249.00W\"\r\n"
                             "\"BREAD\",\"Fresh bread every morning from six, rolls and cakes all "
                             "day, ask ackerman.\",\"5301.00N\",\"00250.00W\"\r\n";
    TestDirs::write(dirs.appDir() + "/guidepost.obj", obj);

    QByteArray input;
    int number = 1;
    for (const char *q : {"?INFO", "?SHOP",  "?MUHLE", "?PHG",   "?ALT",     "?DAO",       "?CRS",
                          "?RNG",  "?AREA",  "?PIPE",  "?ACKS",  "?EMPTY",   "?SUPERMARK", "?LONG",
                          "?TIME", "?SHOP",  "?EURO",  "?HOURS", "?WEEKEND", "?FREQ",      "?BAKER",
                          "?SHUT", "?CHOIR", "?SPLIT", "?BREAD"})
        input += "DL1ABC-7>APRS,WIDE1-1::DL0GP    :" + QByteArray(q) + "{"
                 + QByteArray::number(number++) + "\n";
    // Asked without a number, and through two new-N digipeaters.
    input += "DL2XYZ>APRS,DIGI2,WIDE1,DIGI1,WIDE2*::dl0gp    :?hours\n";
    input += "DL2XYZ>APRS::DL0GP    :?APRSP\n";
    const DaemonRun run = runDaemon(dirs, input);
    ASSERT_FALSE(run.out.isEmpty()) << run.err.toStdString();

    QStringList texts;
    QStringList kills;
    for (const QByteArray &l : run.out) {
        const QString s = QString::fromUtf8(l);
        if (info(l).startsWith(":DL1ABC-7 :") && !info(l).startsWith(":DL1ABC-7 :ack"))
            texts << s.mid(s.indexOf(QLatin1String(":DL1ABC-7 :")) + 11);
        if (info(l).startsWith(";SHOP     _"))
            kills << s;
    }
    const std::string all = QString::fromUtf8(run.out.join('\n')).toStdString();

    // The command list offers the names as the objects carry them.
    EXPECT_TRUE(texts.contains(QRegularExpression(QStringLiteral("^ \\?ACKS \\?ALT \\?AREA .*"))))
        << all;
    EXPECT_TRUE(texts.join(u' ').contains(QLatin1String("?MUHLE "))) << all;
    // The query without a number: answered once, unnumbered, as far as its
    // ack would have gone; no control character anywhere.
    int unnumbered = 0;
    for (const QByteArray &l : run.out) {
        unnumbered += l == "DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL2XYZ   :Mon/Fri 9-17";
        EXPECT_FALSE(l.contains('\t')) << l.constData();
        for (QChar c : QString::fromUtf8(l))
            EXPECT_FALSE(c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
                << l.constData();
    }
    EXPECT_EQ(unnumbered, 1) << all;
    // UTF-8 on the air, reserved characters replaced, protections in place.
    for (const char *want :
         {";MUHLE    *", "?Caf\xc3\xa9 25\xc2\xb0 {warm}",
          ":DL1ABC-7 :Caf\xc3\xa9 25\xc2\xb0 (warm){", "? PHG5132 mast", "?Tower / A=001234",
          "?! W12! here", "? 088/036 text", "? RNG0050 km", "? T12/C34 zone",
          ":DL1ABC-7 :see (here) / a-b{", "?see {here} / a-b", ":DL1ABC-7 : ack5 please{",
          ";SUPERMARK*", ";GUIDEPOST*", "?Msg ?INFO to DL0GP f\xc3\xbcr Befehle",
          // Windows-1252 read as such; the TAB a space.
          ":DL1ABC-7 :12 \xe2\x82\xac, King\xe2\x80\x99s \xe2\x80\x93 \xe2\x80\x9e\xe2\x80\xa6"
          "\xe2\x80\x9c end{",
          "? Mon/Fri 9-17", "? Sat/Sun closed", ":DL1ABC-7 : Ackerman's bakery{",
          ":DL1ABC-7 : ACK! closed today{", ":DL1ABC-7 : REJOICE choir{",
          ":DL1ABC-7 : ?BANK is at the market{", ":DL1ABC-7 : ackerman.{",
          "DL0GP>APZGDP,WIDE1-1,WIDE2-1:=5241.00N"})
        EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("The object name \"MÜHLE\" goes on the air as \"MUHLE\"")))
        << run.err.toStdString();
    // No empty message for the empty info text; the object still goes out.
    EXPECT_NE(all.find(";EMPTY    *"), std::string::npos);
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains(QRegularExpression(QStringLiteral("^\\{[0-9A-Z]+$"))))
            << t.toStdString();
    // The long text in pieces of at most 67 bytes, no character cut.
    for (const QByteArray &l : run.out) {
        const QByteArray i = info(l);
        if (i.startsWith(":DL1ABC-7 :")) {
            const QByteArray body = i.mid(11, i.lastIndexOf('{') - 11);
            EXPECT_LE(body.size(), 67) << l.constData();
            EXPECT_EQ(QString::fromUtf8(body).toUtf8(), body) << l.constData();
        }
    }
    // "?TIME" without a time-zone name.
    EXPECT_TRUE(texts.contains(
        QRegularExpression(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d( [AP]M)?    [^{]+\\{\\d+$"))))
        << all;
    // SHOP was asked twice: each withdrawal is of the object as it was.
    ASSERT_FALSE(kills.isEmpty()) << all;
    for (const QString &k : kills)
        EXPECT_TRUE(k.endsWith(QLatin1String("5241.00N\\00230.00W?Open 9-18"))) << k.toStdString();

    // The files keep their encodings: nothing was changed, nothing rewritten.
    EXPECT_EQ(TestDirs::read(dirs.appDir() + "/guidepost.obj"), obj);
    EXPECT_EQ(TestDirs::read(dirs.appDir() + "/guidepost.ini"), ini);

    // Dire Wolf reads every packet as it was sent.
    if (!haveDecodeAprs())
        GTEST_SKIP() << "decode_aprs is not installed (Debian package direwolf)";
    const auto decoded = decodeAprs(run.out);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), run.out.size()) << all;
    for (qsizetype i = 0; i < run.out.size(); ++i) {
        const QString sent = QString::fromUtf8(run.out[i]);
        QString why = misreading(sent, decoded->at(i));
        // A frequency and tone typed in a loose form: Dire Wolf reads the
        // comment whole and remarks on the form; the text is the
        // operator's and is left as it is.
        if (sent.contains(QLatin1String("146.520 MHz, PL 100.0")) && why.startsWith("flagged: ")
            && why.contains(QLatin1String("non-standard format")) && !why.contains(" read as "))
            why.clear();
        EXPECT_TRUE(why.isEmpty()) << sent.toStdString() << ": " << why.toStdString();
    }
}

TEST(OnAirPipe, AFreshInstallBeaconsUnderTheStationsCallsignAndPosition)
{
    if (!QFileInfo::exists(daemonPath))
        GTEST_SKIP() << "guidepostd is not built";
    // As the README says: start once (the default settings are written),
    // set CALLSIGN= in uiview32.ini, start again.
    TestDirs dirs;
    TestDirs::write(dirs.hostDir() + "uiview32.ini",
                    "[STATION]\r\nCALLSIGN=NOCALL\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n");
    runDaemon(dirs, QByteArray());
    TestDirs::write(dirs.hostDir() + "uiview32.ini",
                    "[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n");
    const DaemonRun run = runDaemon(dirs, QByteArray());
    const QString all = QString::fromUtf8(run.out.join('\n'));
    EXPECT_TRUE(all.contains("DL0GP>APZGDP,WIDE1-1,WIDE2-1:;GUIDEPOST*"))
        << all.toStdString() << run.err.toStdString();
    EXPECT_TRUE(all.contains("5241.00N\\00230.00W?Msg ?INFO to DL0GP for commands"))
        << all.toStdString();
    EXPECT_FALSE(all.contains("0000.00N")) << all.toStdString();
    const QByteArray ini = TestDirs::read(dirs.appDir() + "/guidepost.ini");
    for (const char *line :
         {"CALLSIGN=DL0GP\r\n", "GUIDEPOST_LAT=5241.00N\r\n", "GUIDEPOST_LON=00230.00W\r\n"})
        EXPECT_TRUE(ini.contains(line)) << line << "\n" << ini.constData();
    EXPECT_TRUE(run.err.contains("takes the station's, DL0GP")) << run.err.toStdString();
}
