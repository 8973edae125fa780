#include "direwolfrig.h"

#include "support/testdirs.h"
#include "support/waitfor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace guidepost::test {

quint16 freeTcpPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

quint16 freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

// ---------------------------------------------------------------- child

Child::Child()
{
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // A test killed by its timeout takes its Dire Wolf and guidepostd along.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QObject::connect(&process_, &QProcess::readyRead, [this] { output_ += process_.readAll(); });
}

Child::~Child()
{
    stop(3000);
}

bool Child::start(const QString &program, const QStringList &arguments,
                  const QMap<QString, QString> &environment)
{
    output_.clear();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process_.setProcessEnvironment(env);
    process_.start(program, arguments);
    return process_.waitForStarted(5000);
}

bool Child::stop(int ms)
{
    if (process_.state() == QProcess::NotRunning)
        return true;
    process_.terminate();
    const bool ended = waitFor([this] { return process_.state() == QProcess::NotRunning; }, ms);
    if (!ended) {
        process_.kill();
        process_.waitForFinished(2000);
    }
    output_ += process_.readAll();
    return ended && process_.exitStatus() == QProcess::NormalExit;
}

// ---------------------------------------------------------------- Dire Wolf

namespace {

// Dire Wolf's log lines "[0L] SRC>DEST,PATH:INFO" (transmitted) or
// "[0.3] SRC>..." (decoded, with the audio level's tag).
QStringList packetsTagged(const QByteArray &log, const QRegularExpression &tag)
{
    QStringList out;
    for (const QString &line : QString::fromLatin1(log).split(u'\n')) {
        const auto m = tag.match(line);
        if (m.hasMatch())
            out << line.mid(m.capturedLength()).trimmed();
    }
    return out;
}

} // namespace

QString DireWolf::missing()
{
    QStringList gone;
    for (const char *p : {"direwolf", "gen_packets", "atest"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty())
            gone << QString::fromLatin1(p);
    return gone.join(QStringLiteral(", "));
}

bool DireWolf::start(const QString &folder, quint16 kissPort, quint16 audioPort, QString *why)
{
    folder_ = folder;
    audioPort_ = audioPort;
    QByteArray conf = TestDirs::read(QStringLiteral(GP_DIREWOLF_CONF));
    if (conf.isEmpty()) {
        *why = QStringLiteral("cannot read " GP_DIREWOLF_CONF);
        return false;
    }
    conf.replace("@AUDIO_PORT@", QByteArray::number(audioPort));
    conf.replace("@KISS_PORT@", QByteArray::number(kissPort));
    conf.replace("@AUDIO_OUT@", "guidepost_tx");
    const QString confPath = folder + QStringLiteral("/direwolf.conf");
    TestDirs::write(confPath, conf);

    // Dire Wolf's audio output goes to ALSA; a device of ALSA's own file
    // plugin, defined in the .asoundrc of a home folder of its own, keeps
    // the samples of this run in a file.
    const QString home = folder + QStringLiteral("/home");
    QDir().mkpath(home);
    transmitAudio_
        << QStringLiteral("%1/transmitted%2.raw").arg(folder).arg(transmitAudio_.size() + 1);
    TestDirs::write(home + QStringLiteral("/.asoundrc"),
                    QStringLiteral("pcm.guidepost_tx {\n  type file\n  slave.pcm \"null\"\n"
                                   "  file \"%1\"\n  format \"raw\"\n}\n")
                        .arg(transmitAudio_.last())
                        .toLocal8Bit());

    earlierRuns_ += process_.output();
    // -t 0: no colours in the log; -q d: no description of each decoded packet.
    if (!process_.start(QStandardPaths::findExecutable(QStringLiteral("direwolf")),
                        {"-c", confPath, "-t", "0", "-q", "d"}, {{"HOME", home}})) {
        *why = QStringLiteral("direwolf did not start");
        return false;
    }
    if (!waitFor([this] { return process_.output().contains("Ready to accept KISS TCP"); },
                 10000)) {
        *why = QStringLiteral("direwolf did not open its KISS port:\n")
               + QString::fromLatin1(process_.output());
        return false;
    }
    ready_.start();
    return true;
}

void DireWolf::stop()
{
    process_.stop();
}

QByteArray DireWolf::log() const
{
    return earlierRuns_ + process_.output();
}

QStringList DireWolf::transmitted() const
{
    static const QRegularExpression tag(QStringLiteral("^\\[\\d[LH]\\] "));
    return packetsTagged(log(), tag);
}

QStringList DireWolf::decoded() const
{
    static const QRegularExpression tag(QStringLiteral("^\\[\\d\\.\\d+\\] "));
    return packetsTagged(log(), tag);
}

QStringList DireWolf::onTheAir(QString *why) const
{
    QStringList out;
    for (const QString &raw : transmitAudio_) {
        const QByteArray samples = TestDirs::read(raw);
        if (samples.isEmpty())
            continue; // nothing transmitted in that run
        const QString wavPath = raw.chopped(4) + QStringLiteral(".wav");
        TestDirs::write(wavPath, wavFile(samples, sampleRate));
        QProcess atest;
        atest.setProcessChannelMode(QProcess::MergedChannels);
        atest.start(QStandardPaths::findExecutable(QStringLiteral("atest")), {wavPath});
        if (!atest.waitForFinished(20000) || atest.exitStatus() != QProcess::NormalExit) {
            *why = QStringLiteral("atest failed on ") + wavPath;
            return {};
        }
        // atest colours its output; its decoded packets are "[0] SRC>...".
        static const QRegularExpression colour(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]"));
        static const QRegularExpression tag(QStringLiteral("^\\[\\d\\] "));
        out << packetsTagged(QString::fromLatin1(atest.readAll()).remove(colour).toLatin1(), tag);
    }
    return out;
}

QString DireWolf::waitForTransmission(const QString &text, int ms, qsizetype from)
{
    QString found;
    waitFor(
        [&] {
            const QStringList tx = transmitted();
            for (qsizetype i = from; i < tx.size(); ++i)
                if (tx[i].contains(text)) {
                    found = tx[i];
                    return true;
                }
            return false;
        },
        ms);
    return found;
}

bool DireWolf::hear(const QStringList &tnc2, QString *why)
{
    // Silence first, up to a second after the start: Dire Wolf reads its
    // audio input only some time after its KISS port is up, and its socket
    // holds about a second of these datagrams meanwhile. Once it reads, a
    // tenth of a second lets the demodulator settle. Silence after the
    // packets lets it see the end of the last frame.
    const qint64 leadMs = std::max<qint64>(100, 1000 - (ready_.isValid() ? ready_.elapsed() : 0));
    QByteArray audio(2 * (sampleRate * leadMs / 1000), '\0');
    const QByteArray gap(2 * sampleRate / 4, '\0');
    static int serial = 0;
    for (const QString &packet : tnc2) {
        // One packet a run: gen_packets keeps every line break of its input
        // in the information field of the packet it ends.
        const QString stem = QStringLiteral("%1/heard%2").arg(folder_).arg(++serial);
        TestDirs::write(stem + QStringLiteral(".txt"), packet.toLatin1());
        QProcess gen;
        gen.setProcessChannelMode(QProcess::MergedChannels);
        gen.start(QStandardPaths::findExecutable(QStringLiteral("gen_packets")),
                  {"-r", QString::number(sampleRate), "-o", stem + QStringLiteral(".wav"),
                   stem + QStringLiteral(".txt")});
        if (!gen.waitForFinished(10000) || gen.exitCode() != 0) {
            *why = QStringLiteral("gen_packets failed: ") + QString::fromLatin1(gen.readAll());
            return false;
        }
        const QByteArray samples = wavSamples(TestDirs::read(stem + QStringLiteral(".wav")),
                                              sampleRate, why);
        if (samples.isEmpty())
            return false;
        audio += samples + gap;
    }
    sendAudio(audio, sampleRate, audioPort_);
    return true;
}

// ---------------------------------------------------------------- audio

QByteArray wavFile(const QByteArray &samples, int sampleRate)
{
    QByteArray h(44, '\0');
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, h.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, h.data() + at); };
    h.replace(0, 4, "RIFF");
    put32(4, quint32(36 + samples.size()));
    h.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, 1); // mono
    put32(24, quint32(sampleRate));
    put32(28, quint32(sampleRate * 2));
    put16(32, 2);
    put16(34, 16);
    h.replace(36, 4, "data");
    put32(40, quint32(samples.size()));
    return h + samples;
}

QByteArray wavSamples(const QByteArray &wav, int sampleRate, QString *why)
{
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") {
        *why = QStringLiteral("not a WAV file");
        return {};
    }
    bool formatOk = false;
    for (qsizetype at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        if (body + size > wav.size()) {
            *why = QStringLiteral("WAV chunk %1 is cut short").arg(QString::fromLatin1(id));
            return {};
        }
        if (id == "fmt " && size >= 16) {
            formatOk = u16(body) == 1 && u16(body + 2) == 1 && u32(body + 4) == quint32(sampleRate)
                       && u16(body + 14) == 16;
            if (!formatOk) {
                *why = QStringLiteral("WAV is not 16-bit mono PCM at %1 Hz").arg(sampleRate);
                return {};
            }
        } else if (id == "data") {
            if (!formatOk) {
                *why = QStringLiteral("WAV has no format before its samples");
                return {};
            }
            return wav.mid(body, size & ~qsizetype(1));
        }
        at = body + size + (size & 1);
    }
    *why = QStringLiteral("WAV has no samples");
    return {};
}

void sendAudio(const QByteArray &samples, int sampleRate, quint16 udpPort)
{
    // 20 ms a datagram: 1920 bytes at 48 kHz, below the 2000 bytes Dire
    // Wolf reads at a time (a longer datagram is cut and its samples lost).
    const qsizetype chunk = qsizetype(sampleRate) / 50 * 2;
    QUdpSocket udp;
    QElapsedTimer clock;
    clock.start();
    for (qsizetype at = 0, n = 0; at < samples.size(); at += chunk, ++n) {
        // Dire Wolf's socket buffer holds about a second; a burst faster
        // than real time overflows it and the frame is lost.
        const qint64 due = n * 20;
        while (clock.elapsed() < due) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        udp.writeDatagram(samples.mid(at, chunk), QHostAddress(QHostAddress::LocalHost), udpPort);
    }
}

} // namespace guidepost::test
