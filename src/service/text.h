#pragma once
// Text helpers of the information service: trimming removes spaces only.

#include <QStringView>

namespace guidepost::service {

inline QStringView trimSpaces(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.sliced(b, e - b);
}

} // namespace guidepost::service
