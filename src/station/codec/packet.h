#pragma once
// One APRS packet as the station moves it, and its TNC2 text form
// (SRC>DEST,PATH:INFO). Pure functions over bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace guidepost {

struct Packet
{
    QString source;
    QString destination;
    QStringList path; // digipeaters in order; a trailing "*" marks "has been repeated"
    QByteArray info; // the information field, bytes as heard
    int channel = 0; // the KISS TNC port (radio) heard on or to send on

    bool operator==(const Packet &) const = default;
};

// "SRC>DEST,PATH" without the information field.
QString tnc2Header(const Packet &p);

// The whole TNC2 line, without line end.
QByteArray toTnc2(const Packet &p);
// The same written at out, which has room for tnc2Size(p) bytes; returns
// the end of what was written.
qsizetype tnc2Size(const Packet &p);
char *writeTnc2(const Packet &p, char *out);

// Reads one TNC2 line (trailing CR/LF allowed). Returns nothing for a line
// without ">" before ":", an empty source or destination, or an empty path
// element.
std::optional<Packet> parseTnc2(const QByteArray &line);
// The same for a line nobody needs afterwards: the information field takes
// over its bytes. A line that is no packet is left as it was.
std::optional<Packet> parseTnc2(QByteArray &&line);

// The information field ends at the first CR or LF (APRS forbids them inside).
QByteArray cleanInfo(QByteArray info);

// Text heard from others as it may go into a log or a window: control
// characters (NUL, ESC, DEL, the C1 range) shown as "<0x1b>", so the text can
// neither cut a line nor steer a terminal.
QString printableText(const QString &text);
QString printableText(const QByteArray &bytes); // bytes read as UTF-8, else Latin-1

} // namespace guidepost
