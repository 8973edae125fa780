#pragma once
// The checks of the Setup fields: the callsign fields' length and the
// service object's text, for the Setup window's field checks and for the
// one apply of the Setup (core/setupapply) that the web console shares.

#include "base/callsign.h"
#include "base/text.h"

#include <QString>
#include <QStringList>

namespace guidepost::setupchecks {

constexpr qsizetype callsignLimit = 9;
constexpr qsizetype serviceTextLimit = 36;

// A callsign field as it is kept: trimmed of spaces, in capitals.
inline QString callsignField(const QString &text)
{
    return trimSpaces(text).toUpper();
}

inline bool callsignTooLong(const QString &text)
{
    return callsignField(text).size() > callsignLimit;
}

inline bool serviceTextTooLong(const QString &text)
{
    return text.size() > serviceTextLimit && characterCount(text) > serviceTextLimit;
}

// Without "$CALLSIGN" no callsign substitution is done (a warning, not a fault).
inline bool serviceTextNamesCallsign(const QString &text)
{
    return text.contains(QLatin1String("$CALLSIGN"));
}

// What the operator is warned of before the settings take effect: an
// add-on callsign other than the station's, and an empty service object
// name. stationCallsign is empty when the station has no valid one.
inline QStringList identityWarnings(const QString &callsign, const QString &stationCallsign,
                                    const QString &objectName)
{
    QStringList out;
    const QString own = callsignField(callsign);
    if (!stationCallsign.isEmpty() && !sameCallsign(own, stationCallsign))
        out << QStringLiteral("The callsign %1 is not the station's (%2): every query to %2 is "
                              "then also taken as overheard, and the asker gets \"Msg ?... For "
                              "Info\" besides the answer")
                   .arg(own, stationCallsign);
    if (callsignField(objectName).isEmpty())
        out << QStringLiteral("The object name is empty: the service object never goes out");
    return out;
}

} // namespace guidepost::setupchecks
