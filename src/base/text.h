#pragma once
// Text rules shared by every module: trimming removes spaces only; tabs and
// other blanks belong to the text.

#include <QString>
#include <QStringView>

namespace guidepost {

inline QStringView trimSpacesView(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.sliced(b, e - b);
}

inline QString trimSpaces(QStringView s)
{
    return trimSpacesView(s).toString();
}

// Line breaks and other control characters: no field of ours may hold them
// (they would split a line of the object or settings file).
inline bool hasControlCharacters(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

} // namespace guidepost
