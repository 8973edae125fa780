#pragma once
// What the service's texts become on the air, so that every decoder reads
// them as text: reserved characters replaced by their substitutes, comments
// that would read as an APRS data extension protected, object names in
// printable ASCII of at most nine characters. The store keeps what the
// operator typed; only the copies handed to the station change.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace guidepost {

constexpr qsizetype maxAirObjectName = 9;

// A message text: "|", "~" and "{" replaced; a text that would read as an
// ack, a reject ("ack5", "rej...") or a directed query ("?BANK ?CAFE  .")
// begins with a space.
QString airMessageText(QStringView text);

// An object comment: "|" and "~" replaced; a beginning that decoders take
// for a data extension (course/speed "123/045", "PHG5132", "RNG0050",
// "DFS2360", an area "T12/C34") or for a frequency, tone, DCS code, offset
// or range (APRS 1.2) gets leading spaces, and so does one with "/" in its
// fourth place ("Mon/Fri"); an altitude "/A=001234" or a DAO "!W12!"
// anywhere is broken by a space ("/ A=001234", "! W12!").
QString airComment(QStringView text);

// The name an object goes on the air with: printable ASCII (other letters
// transliterated, "Ü" as "U", what cannot be is left out), at most nine
// characters.
QString airObjectName(const QString &name);

class ObjectStore;
// One sentence for each name on the air that two stored names share
// ("MÜHLE" and "MUHLE" both go out as "MUHLE": one object on the maps).
QStringList airNameClashes(const ObjectStore &store);

} // namespace guidepost
