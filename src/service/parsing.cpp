// Received data lines: the duplicate filter, the two message forms and the
// hand-over of overheard messages.

#include "base/bytescan.h"
#include "base/callsign.h"
#include "base/text.h"
#include "service/infoservice.h"

#include <algorithm>

namespace guidepost {

namespace {

// A line is cut at an LF together with the character before it (the CR).
inline QStringView beforeLf(QStringView s, qsizetype lf)
{
    return s.first(lf - 1);
}

// The first c in s, or -1: a plain loop, for the short stretches (a
// callsign) where the library's search costs more than it saves.
inline qsizetype find(QStringView s, char16_t c)
{
    const auto at = std::find(s.begin(), s.end(), QChar(c));
    return at == s.end() ? -1 : at - s.begin();
}

// The same over a stretch of a line: the library searches many characters
// at a time.
inline qsizetype findFar(QStringView s, char16_t c)
{
    return findUnit(s.utf16(), s.size(), c);
}

} // namespace

void InfoService::mUIV_DataAvailable()
{
    if (!host_.mUIV)
        return;
    const QString data = host_.mUIV->GetData();
    parseAPRSData(data);
}

void InfoService::parseAPRSData(const QString &aprsData)
{
    const QStringView line(aprsData);
    if (line.isEmpty())
        return;

    // 1. The port: one digit after the first "Port=", found by its "=".
    qsizetype portAt = -1;
    for (qsizetype eq = findFar(line, u'='); eq >= 0;) {
        if (eq >= 4 && line.sliced(eq - 4, 4) == u"Port") {
            portAt = eq - 4;
            break;
        }
        const qsizetype next = findFar(line.sliced(eq + 1), u'=');
        eq = next < 0 ? -1 : eq + 1 + next;
    }
    if (portAt >= 0) {
        const qsizetype digitAt = portAt + 5;
        if (digitAt >= line.size())
            return;
        const QChar digit = line[digitAt];
        if (digit < u'0' || digit > u'9')
            return;
        receivedPort = qint16(digit.unicode() - u'0');
    } else {
        receivedPort = 1;
    }

    // 2. and 3. The rest and the duplicate filter. A first word of nine or
    // more characters (a time stamp) is left out of the key.
    const QStringView rest = line.sliced(1);
    const qsizetype space = findFar(rest, u' ');
    const QStringView key = space >= 9 ? rest.sliced(space + 1) : rest;
    if (key == lastDataKey)
        return;
    // Written over in place, keeping the capacity: one call into the
    // library instead of two (about 70 instructions a packet).
    lastDataKey.resize(key.size());
    std::copy(key.begin(), key.end(), lastDataKey.data());

    // 4. Header and information field.
    const qsizetype lf = findFar(rest, u'\n');
    if (lf < 1)
        return;
    const QStringView header = beforeLf(rest, lf);
    QStringView info = rest.sliced(lf + 1);
    // Most lines are no message: their information field starts with
    // neither form's mark, and every step below would end without a trace
    // (about 150 instructions a packet on the benchmark's realistic corpus).
    if (info.isEmpty() || (info.front() != u'~' && info.front() != u':'))
        return;
    const qsizetype nextLf = findFar(info, u'\n');
    if (nextLf == 0)
        return;
    if (nextLf > 0)
        info = beforeLf(info, nextLf);

    // 5. The source, without anything before a space (a time stamp).
    const qsizetype gt = find(header, u'>');
    if (gt < 0)
        return;
    QStringView source = header.first(gt);
    if (const qsizetype sp = find(source, u' '); sp >= 0)
        source = source.sliced(sp + 1);

    // 6. and 7. The message forms.
    QStringView addressee;
    QString text;
    QString messType;
    if (info.startsWith(u'~') && info.size() > 5) {
        const qsizetype lt = find(header, u'<');
        if (lt < gt)
            return;
        addressee = trimSpacesView(header.sliced(gt + 1, lt - gt - 1));
        // Every further "~" stands for "{", so the text ends at either.
        QStringView body = info.sliced(1);
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (body[i] == u'~' || body[i] == u'{') {
                body = body.first(i);
                break;
            }
        }
        text = body.toString();
        messType = QStringLiteral("U");
    } else if (info.startsWith(u':')) {
        const qsizetype second = info.indexOf(u':', 1);
        if (second < 0)
            return;
        addressee = trimSpacesView(info.sliced(1, second - 1));
        QStringView body = info.sliced(second + 1);
        if (const qsizetype number = find(body, u'{'); number >= 0)
            body = body.first(number);
        text = body.toString();
        messType = QStringLiteral("A");
    } else {
        return;
    }

    // 8. Only messages to other stations are handled here; the station
    // takes every spelling of its callsign ("dl0gp", "DL0GP-0") as its own.
    if (sameCallsign(addressee, settings_.CALLSIGN))
        return;
    directRequest = false;
    bool done = false;
    handleMessage(source.toString(), settings_.DEFAULT_PATH, settings_.DEFAULT_PATH, receivedPort,
                  messType, text, done);
}

} // namespace guidepost
