// Messages to the station and overheard ones: matching against the command
// names of the store, the command list and the clock.

#include "base/text.h"
#include "service/infoservice.h"

#include <QSet>

namespace guidepost {

namespace {

constexpr qsizetype commandLineLimit = 47;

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
    requestCallsign = strCallsign;
    requestReturnDigiPath = strReturnDigiPath.isEmpty() ? settings_.DEFAULT_PATH
                                                        : strReturnDigiPath;
    requestPort = intPort;
    requestMessType = strMessType;

    // An overheard message that is no query is answered by nobody: it ends
    // here, before its text is copied upper case (capitals change neither
    // the spaces nor "?" and "!"). About 255 instructions a packet on the
    // benchmark's realistic corpus, where one packet in six is a message
    // between other stations.
    const QStringView trimmed = trimSpacesView(strText);
    if (!directRequest && !trimmed.startsWith(u'?') && !trimmed.startsWith(u'!'))
        return;

    const QString upper = strText.toUpper();
    const QString message = trimSpacesView(upper).toString();

    bool matched = false;
    // Only a query ("?" or "!" and a name) can match an entry: most messages
    // overheard are none, and need no look at the store. A query answers
    // every entry whose name (or form on the air) begins with what it asks.
    if (message.startsWith(u'?') || message.startsWith(u'!')) {
        CommandIndex::Found found;
        commandIndex().find(QStringView(message).sliced(1), found);
        for (const qint16 i : found) {
            matched = true;
            currentObjectIndex = i;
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
