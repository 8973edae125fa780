#pragma once
// The add-on's Setup applied: the entries checked, then written into
// guidepost.ini and the running state in the order the Setup window's OK has
// always used. The Setup window and the web console both come through here,
// so whatever one refuses the other refuses with the same words.

#include "config/settings.h"

#include <QString>
#include <QStringList>

namespace guidepost {

class GuidepostCore;

// One value for each field of the Setup window.
struct SetupEntries
{
    QString callsign; // CALLSIGN
    QString latitude; // GUIDEPOST_LAT
    QString longitude; // GUIDEPOST_LON
    QString objectCall; // INFO_OBJECT_CALL
    QString objectText; // INFO_OBJECT_TEXT
    bool broadcast = true; // BROADCAST_ENABLED is "TRUE"
    QString path; // DEFAULT_PATH
};

// The entries as the settings hold them now (what the Setup window opens with).
SetupEntries currentSetup(const Settings &settings);

// The entries as they are kept: callsigns, position and path without the
// spaces around them and in capitals; the service object's text as typed.
SetupEntries keptSetup(SetupEntries entries);

// The first reason the kept entries cannot be applied, in words for the
// operator; empty when they can.
QString setupProblem(const SetupEntries &kept);

// What the operator is told about the service object's text without it
// being refused: no "$CALLSIGN" in it, characters APRS reserves.
QStringList serviceTextWarnings(const QString &text);

struct SetupOutcome
{
    enum class Result { Applied, Refused, NotSaved };
    Result result = Result::Applied;
    QString message; // Refused, NotSaved: why
    QStringList warnings; // Applied: told, not refused (identityWarnings among them)
    // Applied: the callsign is not the station's, the object name is empty
    // (the service text's warnings are told as the text is typed).
    QStringList identityWarnings;
    explicit operator bool() const { return result == Result::Applied; }
};

// Checks the entries and, when they pass, writes the seven settings into the
// file and then sets them in the running state (which transmits the service
// object twice). Nothing of the running state changes when a check fails
// or the file cannot be written.
SetupOutcome applySetup(GuidepostCore &core, const SetupEntries &entries);

} // namespace guidepost
