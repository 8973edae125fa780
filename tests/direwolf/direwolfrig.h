#pragma once
// Dire Wolf as a TNC on loopback and guidepostd as a child process, for
// tests that put the station on a (simulated) radio channel: packets reach
// Dire Wolf as AFSK audio over UDP, what it transmits is read from its log.

#include "support/waitfor.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace guidepost::test {

quint16 freeTcpPort();
quint16 freeUdpPort();

// A child process whose stdout and stderr are gathered as they come.
class Child
{
public:
    Child();
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // environment: variables set for the child on top of ours.
    bool start(const QString &program, const QStringList &arguments,
               const QMap<QString, QString> &environment = {});
    // SIGTERM, then SIGKILL if it has not ended within ms. True when it
    // ended by itself.
    bool stop(int ms = 5000);
    bool running() const { return process_.state() != QProcess::NotRunning; }
    int exitCode() const { return process_.exitCode(); }
    QByteArray output() const { return output_; }

private:
    QProcess process_;
    QByteArray output_;
};

// Dire Wolf on channel 0 with KISS over TCP and its audio input on UDP.
class DireWolf
{
public:
    // Empty when direwolf, gen_packets and atest are installed, else what is
    // missing.
    static QString missing();

    // Writes the configuration into folder and starts Dire Wolf; waits until
    // its KISS port listens.
    bool start(const QString &folder, quint16 kissPort, quint16 audioPort, QString *why);
    // SIGTERM, as a TNC being switched off; its log of this run is kept.
    void stop();

    // The log of every run so far.
    QByteArray log() const;
    // The packets it transmitted ("[0L]"/"[0H]" lines), in TNC2 form, over
    // every run so far.
    QStringList transmitted() const;
    // The packets it decoded from the audio input, in TNC2 form.
    QStringList decoded() const;
    // The packets a receiver (atest) decodes from the audio Dire Wolf put
    // out over every finished run, in TNC2 form; empty with why set when
    // that audio cannot be decoded.
    QStringList onTheAir(QString *why) const;
    // Waits until a packet transmitted after the first `from` ones contains
    // text; returns it or empty.
    QString waitForTransmission(const QString &text, int ms, qsizetype from = 0);

    // The packets as gen_packets modulates them, 16-bit mono samples at
    // sampleRate, sent to the audio input in real time.
    bool hear(const QStringList &tnc2, QString *why);

    static constexpr int sampleRate = 48000;

private:
    QString folder_;
    quint16 audioPort_ = 0;
    QStringList transmitAudio_; // a raw sample file for each run
    QByteArray earlierRuns_;
    Child process_;
    QElapsedTimer ready_; // since its KISS port listens
};

// Samples (16-bit little-endian mono PCM) from a WAV file as gen_packets
// writes it; empty with why set when the file is not that.
QByteArray wavSamples(const QByteArray &wav, int sampleRate, QString *why);

// A WAV file of 16-bit mono samples, for atest.
QByteArray wavFile(const QByteArray &samples, int sampleRate);

// Sends samples to a UDP audio input as a sound card would deliver them:
// datagrams of 20 ms, paced in real time, the event loop running meanwhile.
void sendAudio(const QByteArray &samples, int sampleRate, quint16 udpPort);

} // namespace guidepost::test
