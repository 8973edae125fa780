#pragma once
// The ending's wait for the ports as a program logs it: "Waiting up to B ms
// for port 1, 2 to pass on what was sent", then "The ports passed on what
// they could in T ms". Tests run the programs with a short bound
// ([PORTS] ENDWAIT_MS=) and check it against these two figures.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace guidepost::test {

// The wait of the settings line ENDWAIT_MS= that tests write into [PORTS].
constexpr int endingWaitMs = 1000;

struct EndingWait
{
    qint64 bound = -1; // B: what was left of the bound as the wait began
    QString ports; // "1, 2, 3, 4"
    qint64 took = -1; // T; -1 while the wait has not ended
};

// The first wait logged in log from offset from on.
inline EndingWait endingWait(const QByteArray &log, qsizetype from = 0)
{
    static const QRegularExpression start(
        QStringLiteral("Waiting up to (\\d+) ms for port ([0-9, ]+) to pass on what was sent"));
    static const QRegularExpression end(
        QStringLiteral("The ports passed on what they could in (\\d+) ms"));
    const QString text = QString::fromLatin1(log.mid(from));
    EndingWait w;
    const QRegularExpressionMatch s = start.match(text);
    if (!s.hasMatch())
        return w;
    w.bound = s.captured(1).toLongLong();
    w.ports = s.captured(2);
    if (const QRegularExpressionMatch e = end.match(text, s.capturedEnd()); e.hasMatch())
        w.took = e.captured(1).toLongLong();
    return w;
}

// The whole bound was waited (no port read what was sent), and not much
// more.
inline void expectWholeBound(const EndingWait &w)
{
    EXPECT_GT(w.bound, endingWaitMs / 2);
    EXPECT_LE(w.bound, endingWaitMs);
    EXPECT_GE(w.took + 1, w.bound);
    EXPECT_LT(w.took, 2 * endingWaitMs);
}

} // namespace guidepost::test
