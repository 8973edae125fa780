#pragma once
// Dire Wolf's decode_aprs as the referee of what the station sends: each
// packet decoded, and what it reads compared with what was meant (message
// number and addressee, object name and state, position, comment).

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>

namespace guidepost::test {

struct DecodedPacket
{
    QString packet; // the packet as decode_aprs echoes it
    QStringList flags; // what it printed as errors or warnings
    QStringList info; // its decoded lines (type, position)
    QStringList text; // the free text it read (comment, message text)
};

inline bool haveDecodeAprs()
{
    return !QStandardPaths::findExecutable(QStringLiteral("decode_aprs")).isEmpty();
}

// Runs decode_aprs over TNC2 lines (bytes as sent); nothing when it is
// missing or fails.
inline std::optional<QList<DecodedPacket>> decodeAprs(const QList<QByteArray> &tnc2)
{
    if (!haveDecodeAprs())
        return std::nullopt;
    QProcess p;
    p.start(QStringLiteral("decode_aprs"), {});
    if (!p.waitForStarted())
        return std::nullopt;
    for (const QByteArray &line : tnc2)
        p.write(line + '\n');
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return std::nullopt;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());

    // Colours tell the parts apart: green opens a packet, red is a flag,
    // blue a decoded line; plain text after them is what it read as text.
    static const QRegularExpression colour(QStringLiteral("\x1b\\[([0-9;]*)m"));
    QList<DecodedPacket> packets;
    enum { None, Echo, Flag, Info } part = None;
    qsizetype at = 0;
    auto take = [&](QStringView chunk) {
        QStringList lines = chunk.toString().split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString &l = lines[i];
            if (packets.isEmpty())
                return;
            DecodedPacket &d = packets.last();
            if (part == Echo) {
                if (!l.isEmpty() && d.packet.isEmpty())
                    d.packet = l;
                else if (!l.isEmpty())
                    d.text << l;
            } else if (part == Flag) {
                if (!l.isEmpty())
                    d.flags << l;
            } else if (part == Info) {
                // The first line is decoded; what follows on further lines is text.
                if (i == 0)
                    d.info << l;
                else if (!l.isEmpty())
                    d.text << l;
            }
        }
    };
    for (auto it = colour.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        take(QStringView(out).mid(at, m.capturedStart() - at));
        at = m.capturedEnd();
        const QString code = m.captured(1);
        if (code == QLatin1String("38;2;0;192;0")) {
            packets.append(DecodedPacket{});
            part = Echo;
        } else if (code == QLatin1String("38;2;255;0;0")) {
            part = Flag;
        } else if (code == QLatin1String("38;2;0;0;255")) {
            part = Info;
        } else {
            part = part == None ? None : part;
        }
    }
    take(QStringView(out).mid(at));
    return packets;
}

namespace decodeaprs_detail {

inline std::optional<double> coordinate(QStringView t, int degreeDigits)
{
    bool okD = false, okM = false;
    const double d = t.first(degreeDigits).toDouble(&okD);
    const double m = t.mid(degreeDigits, 5).toDouble(&okM);
    if (!okD || !okM)
        return std::nullopt;
    const QChar h = t.at(degreeDigits + 5);
    const double v = d + m / 60.0;
    return (h == u'S' || h == u'W') ? -v : v;
}

// "N 52 41.0000, W 002 30.0000" and whatever else follows it.
inline bool readPosition(const QString &line, double &lat, double &lon, QString &rest)
{
    static const QRegularExpression re(
        QStringLiteral("^([NS]) (\\d+) (-?[\\d.]+), ([EW]) (\\d+) (-?[\\d.]+)(.*)$"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return false;
    lat = (m.captured(2).toDouble() + std::fabs(m.captured(3).toDouble()) / 60.0)
          * (m.captured(1) == u'S' ? -1 : 1);
    lon = (m.captured(5).toDouble() + std::fabs(m.captured(6).toDouble()) / 60.0)
          * (m.captured(4) == u'W' ? -1 : 1);
    rest = m.captured(7);
    return true;
}

} // namespace decodeaprs_detail

// Empty when decode_aprs read the packet as it was meant and flagged
// nothing; else what it read otherwise. sent is the TNC2 text we sent.
inline QString misreading(const QString &sent, const DecodedPacket &d)
{
    using namespace decodeaprs_detail;
    if (!d.flags.isEmpty())
        return QStringLiteral("flagged: ") + d.flags.join(u' ');
    if (d.info.isEmpty())
        return QStringLiteral("not decoded");
    const QString info = sent.mid(sent.indexOf(u':') + 1);
    const QString type = d.info.first();
    const QString tail = QStringLiteral(", Experimental");
    if (info.startsWith(u':')) {
        const QString addressee = info.mid(1, 9).trimmed();
        const QString body = info.mid(11);
        static const QRegularExpression ackRej(QStringLiteral("^(ack|rej)([A-Za-z0-9]{1,5})$"));
        if (const QRegularExpressionMatch m = ackRej.match(body); m.hasMatch()) {
            const QString want = QStringLiteral("%1 message %2 for \"%3\"")
                                     .arg(m.captured(1).toUpper(), m.captured(2), addressee)
                                 + tail;
            return type == want ? QString() : QStringLiteral("read as \"%1\"").arg(type);
        }
        const qsizetype brace = body.lastIndexOf(u'{');
        const QString number = brace >= 0 ? body.mid(brace + 1) : QString();
        const QString want = QStringLiteral("APRS Message %1 for \"%2\"").arg(number, addressee)
                             + tail;
        if (type != want)
            return QStringLiteral("read as \"%1\", meant \"%2\"").arg(type, want);
        if (d.text.join(u'\n') != body)
            return QStringLiteral("text read as \"%1\"").arg(d.text.join(u'\n'));
        return {};
    }
    if (info.startsWith(u';') && info.size() >= 37) {
        const QString name = info.mid(1, 9);
        QString trimmedName = name;
        while (trimmedName.endsWith(u' '))
            trimmedName.chop(1);
        const bool alive = info.at(10) == u'*';
        const QString want = QStringLiteral("%1Object, \"%2\", INFO Kiosk  (Blue box with ?)")
                                 .arg(alive ? QString() : QStringLiteral("Killed "), trimmedName)
                             + tail;
        if (type != want)
            return QStringLiteral("read as \"%1\", meant \"%2\"").arg(type, want);
        double lat = 0, lon = 0;
        QString rest;
        if (d.info.size() < 2 || !readPosition(d.info.at(1), lat, lon, rest))
            return QStringLiteral("no position read");
        const auto wantLat = coordinate(QStringView(info).mid(18, 8), 2);
        const auto wantLon = coordinate(QStringView(info).mid(27, 9), 3);
        if (!wantLat || !wantLon || std::fabs(lat - *wantLat) > 1e-6
            || std::fabs(lon - *wantLon) > 1e-6)
            return QStringLiteral("position read as %1").arg(d.info.at(1));
        if (!rest.isEmpty())
            return QStringLiteral("read more than a position: \"%1\"").arg(rest);
        const QString comment = info.mid(37);
        if (d.text.join(u'\n') != comment)
            return QStringLiteral("comment read as \"%1\", meant \"%2\"")
                .arg(d.text.join(u'\n'), comment);
        return {};
    }
    return {};
}

} // namespace guidepost::test
