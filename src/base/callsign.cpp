#include "base/callsign.h"

#include <QString>

#include <algorithm>

namespace guidepost {

namespace {

bool isAscii(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// An ASCII callsign trimmed, without "-0"; compared in upper case.
QStringView callsignCore(QStringView c)
{
    // ASCII white space, as trimmed() sees it in an ASCII text.
    auto space = [](QChar ch) { return ch == u' ' || (ch >= u'\t' && ch <= u'\r'); };
    QStringView v = c;
    while (!v.isEmpty() && space(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && space(v.back()))
        v.chop(1);
    if (v.size() >= 2 && v[v.size() - 2] == u'-' && v.back() == u'0')
        v.chop(2);
    return v;
}

} // namespace

bool sameCallsign(QStringView a, QStringView b)
{
    // Three ways, the cheap ones first. Measured: 12 ns a comparison of
    // heard addressees with the station's callsign against 100 ns through
    // the general way alone; 24,000 calls for 20,000 packets heard, so the
    // two cheap ways save about 10 % of the whole-path run (bench/).
    // Mostly the callsigns compared differ from the first letter on: first
    // letters (past white space) that are ASCII and differ settle it.
    auto first = [](QStringView c) -> char16_t {
        for (const QChar ch : c)
            if (ch != u' ' && (ch < u'\t' || ch > u'\r'))
                return ch.unicode();
        return 0;
    };
    const char16_t fa = first(a), fb = first(b);
    auto upperAscii = [](char16_t u) { return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u; };
    if (fa && fb && fa < 0x80 && fb < 0x80 && upperAscii(fa) != upperAscii(fb))
        return false;
    if (isAscii(a) && isAscii(b)) {
        const QStringView x = callsignCore(a), y = callsignCore(b);
        auto upper = [](QChar c) {
            const char16_t u = c.unicode();
            return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
        };
        return x.size() == y.size()
               && std::equal(x.begin(), x.end(), y.begin(),
                             [&upper](QChar l, QChar r) { return upper(l) == upper(r); });
    }
    auto norm = [](QStringView c) {
        QString u = c.trimmed().toString().toUpper();
        if (u.endsWith(QLatin1String("-0")))
            u.chop(2);
        return u;
    };
    return norm(a) == norm(b);
}

} // namespace guidepost
