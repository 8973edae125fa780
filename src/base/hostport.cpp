/*
 * Cuts a HOST:PORT text in two, by the bracketed or the plain form, then puts host and port
 * through the same checks for both; every refusal leaves through one lambda that fills why when
 * the caller passed it.
 */
#include "base/hostport.h"

namespace guidepost {

std::optional<HostPort> splitHostPort(QStringView text, quint16 defaultPort, QString *why,
                                      bool zeroAllowed)
{
    auto fail = [why](const QString &reason) -> std::optional<HostPort> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    HostPort out;
    QStringView portText;
    bool portGiven = false;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return fail(QStringLiteral("the IPv6 address has no closing \"]\""));
        out.host = text.sliced(1, close - 1).toString();
        // "[::1]:8001" has its bracket at 4, so the host is "::1" and rest is ":8001".
        const QStringView rest = text.sliced(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return fail(QStringLiteral("expected \":PORT\" after the \"]\""));
        portGiven = !rest.isEmpty();
        if (portGiven)
            portText = rest.sliced(1);
    } else {
        const qsizetype colon = text.lastIndexOf(u':');
        portGiven = colon >= 0;
        out.host = (portGiven ? text.first(colon) : text).toString();
        if (portGiven)
            portText = text.sliced(colon + 1);
    }
    if (out.host.isEmpty())
        return fail(QStringLiteral("no host"));
    // A colon with nothing after it counts as a port given: "host:" does not get defaultPort but
    // fails below, the empty text being no number.
    if (!portGiven) {
        if (defaultPort == 0)
            return fail(QStringLiteral("no TCP port"));
        out.port = defaultPort;
        return out;
    }
    bool ok = false;
    // Read as 64 bits so that 70000 reaches the range check and gets its message.
    const qlonglong n = portText.toLongLong(&ok);
    if (!ok)
        return fail(QStringLiteral("the TCP port \"%1\" is not a number").arg(portText));
    if (n < (zeroAllowed ? 0 : 1) || n > 65535)
        return fail(QStringLiteral("the TCP port %1 is out of range (%2 to 65535)")
                        .arg(n)
                        .arg(zeroAllowed ? 0 : 1));
    out.port = quint16(n);
    return out;
}

} // namespace guidepost
