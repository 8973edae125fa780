#pragma once
// The prompts for an info object's command name and info text and the checks
// of a typed name, as the map and the Objects editor both ask them.

#include "base/encoding.h"
#include "base/prompter.h"
#include "base/text.h"

#include <QString>

namespace guidepost::commandprompts {

constexpr qsizetype maxNameLength = 8;
constexpr qsizetype maxTextLength = 55;

inline QString askName(Prompter &prompter, const QString &defaultAnswer)
{
    return trimSpaces(prompter.ask(
        QStringLiteral("Specify Info Command Name"),
        QStringLiteral("Please enter the name of the command you wish this object to respond to"),
        defaultAnswer));
}

// A text holding characters that APRS reserves is kept; the operator is
// told what goes on the air instead.
inline QString askText(Prompter &prompter, const QString &defaultAnswer)
{
    const QString answer = trimSpaces(prompter.ask(
        QStringLiteral("Specify Info Message Text"),
        QStringLiteral("Please enter the text which supports this command, upto 55 characters"),
        defaultAnswer));
    if (const QString w = reservedWarning(answer, QStringLiteral("The info text")); !w.isEmpty())
        prompter.tell(w);
    return answer;
}

// Tells the operator what is wrong with a trimmed, non-empty name: too long
// (tested first) or holding a space. Returns true when the name is usable.
inline bool nameAcceptable(Prompter &prompter, const QString &name)
{
    // Counted as stored: upper case can be longer ("straße" gives "STRASSE").
    if (name.toUpper().size() > maxNameLength) {
        prompter.tell(QStringLiteral("Name length is too long, 8 characters maximum"));
        return false;
    }
    if (name.contains(u' ')) {
        prompter.tell(QStringLiteral("No Spaces Allowed in command name"));
        return false;
    }
    // An object name on the air is printable ASCII.
    if (!isPrintableAscii(name)) {
        prompter.tell(QStringLiteral("Only the letters A-Z, digits and ASCII signs can go on the "
                                     "air in a command name: \"%1\" is not allowed")
                          .arg(nonAsciiCharacters(name)));
        return false;
    }
    return true;
}

} // namespace guidepost::commandprompts
