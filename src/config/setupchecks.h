#pragma once
// The checks of the Setup fields, shared by the Setup window and the web
// console: the callsign fields' length and the service object's text.

#include "base/text.h"

#include <QString>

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

} // namespace guidepost::setupchecks
