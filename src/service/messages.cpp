// Messages to the station and overheard ones: matching against the command
// names of the store, the command list and the clock.

#include "base/encoding.h"
#include "base/text.h"
#include "service/airtext.h"
#include "service/infoservice.h"

#include <QSet>

namespace guidepost {

namespace {

constexpr qsizetype commandLineLimit = 47;

// The message is a prefix character and a name; a stored name is cut to the
// message's length, and an empty one stands for "INFO".
bool matchesCommand(QStringView message, QStringView name)
{
    if (message.isEmpty() || (message[0] != u'?' && message[0] != u'!'))
        return false;
    const QStringView asked = message.sliced(1);
    const QStringView cut = name.first(std::min(name.size(), asked.size()));
    if (cut.isEmpty())
        return asked == QLatin1StringView("INFO");
    // Every entry is compared with each query: most differ at once.
    return asked.size() == cut.size() && asked.front() == cut.front() && asked == cut;
}

// A name that goes on the air otherwise (other letters than ASCII) also
// answers to its form on the air, the one the command list offers.
bool matchesEntry(QStringView message, const QString &name)
{
    if (matchesCommand(message, name))
        return true;
    // Most names are plain ASCII, and a message that is no query matches
    // no form: both are seen before the air form is looked at.
    if (message.isEmpty() || (message[0] != u'?' && message[0] != u'!'))
        return false;
    return !isPrintableAscii(name) && matchesCommand(message, airObjectName(name));
}

// The system's long time format without its time-zone name ("t"), which
// would make "14:05:09 GMT" of "14:05:09".
QString timeFormatWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            out += c;
    }
    return out.simplified();
}

} // namespace

void InfoService::mUIV_NotifyRemoteCommand(QString &strCallsign, QString &strEffectiveDigiPath,
                                           QString &strReturnDigiPath, qint16 &intPort,
                                           QString &strMessType, QString &strText, bool &blnDoneIt)
{
    directRequest = true;
    handleMessage(strCallsign, strEffectiveDigiPath, strReturnDigiPath, intPort, strMessType,
                  strText, blnDoneIt);
}

void InfoService::handleMessage(const QString &strCallsign, const QString &strEffectiveDigiPath,
                                const QString &strReturnDigiPath, qint16 intPort,
                                const QString &strMessType, const QString &strText, bool &blnDoneIt)
{
    Q_UNUSED(strEffectiveDigiPath);
    const QString upper = strText.toUpper();
    const QString message = trimSpacesView(upper).toString();

    requestCallsign = strCallsign;
    requestReturnDigiPath = strReturnDigiPath.isEmpty() ? settings_.DEFAULT_PATH
                                                        : strReturnDigiPath;
    requestPort = intPort;
    requestMessType = strMessType;

    bool matched = false;
    // Only a query ("?" or "!" and a name) can match an entry: most messages
    // overheard are none, and need no look at the store.
    if (message.startsWith(u'?') || message.startsWith(u'!')) {
        const int count = std::clamp(int(store_.count()), 0, ObjectStore::capacity);
        for (int i = 0; i < count; ++i) {
            if (!matchesEntry(message, store_.at(i).name))
                continue;
            matched = true;
            currentObjectIndex = qint16(i);
            sendInfoObject();
            blnDoneIt = true;
            if (!directRequest)
                break;
        }
    }

    if (!matched && directRequest)
        answerQuery(message, blnDoneIt);
}

void InfoService::answerQuery(const QString &message, bool &blnDoneIt)
{
    if (message == QLatin1StringView("?INFO") || message == QLatin1StringView("??")) {
        buildCommandList();
        QString line;
        for (int i = 0; i < commandCount; ++i) {
            const QString &entry = commandList[std::size_t(i)];
            const qsizetype pieceSize = entry.size() + 2;
            // An over-long first piece goes out alone rather than after an
            // empty message.
            if (line.size() + pieceSize > commandLineLimit && !line.isEmpty()) {
                sendMessage(line);
                line.clear();
            }
            line += QLatin1Char('?');
            line += entry;
            line += QLatin1Char(' ');
        }
        if (!trimSpacesView(line).isEmpty())
            sendMessage(line + QStringLiteral(" ."));
        blnDoneIt = true;
    } else if (message == QLatin1StringView("?TIME") || message == QLatin1StringView("?DATE")) {
        const QDateTime now = clock();
        sendMessage(locale.toString(now.time(), timeFormatWithoutZone(locale))
                    + QStringLiteral("    ") + locale.toString(now.date(), QLocale::ShortFormat));
        blnDoneIt = true;
    }
}

void InfoService::buildCommandList()
{
    commandCount = 0;
    QSet<QString> listed; // the entries so far, trimmed
    const int count = std::clamp(int(store_.count()), 0, ObjectStore::capacity);
    listed.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Offered as the object goes on the air, so that the two agree.
        QString base = removeLast2Digits(onAirName(store_.at(i).name));
        if (listed.contains(base))
            continue;
        listed.insert(trimSpacesView(base).toString());
        commandList[std::size_t(commandCount)] = std::move(base);
        ++commandCount;
    }
}

QString InfoService::removeLast2Digits(const QString &stringToParse)
{
    QStringView s(stringToParse);
    for (int round = 0; round < 2; ++round) {
        if (s.size() > 2 && s.back() >= u'0' && s.back() <= u'9')
            s.chop(1);
    }
    return s.size() == stringToParse.size() ? stringToParse : s.toString();
}

} // namespace guidepost
