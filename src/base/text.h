#pragma once
// Text rules shared by every module: trimming removes spaces only; tabs and
// other blanks belong to the text.

#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>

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

// Characters as a reader counts them (a letter with its accents, an emoji
// with its modifiers), not UTF-16 units.
inline qsizetype characterCount(const QString &s)
{
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    qsizetype n = 0;
    while (f.toNextBoundary() > 0)
        ++n;
    return n;
}

// The first maxCharacters characters of s, never cutting one in two; a cut
// that ends in a space drops it. s itself when it is short enough.
inline QString leftCharacters(const QString &s, qsizetype maxCharacters)
{
    if (s.size() <= maxCharacters)
        return s;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    qsizetype end = 0;
    for (qsizetype n = 0; n < maxCharacters; ++n) {
        const qsizetype next = f.toNextBoundary();
        if (next < 0)
            return s;
        end = next;
    }
    if (end >= s.size())
        return s;
    QStringView kept = QStringView(s).first(end);
    while (kept.endsWith(u' '))
        kept.chop(1);
    return kept.toString();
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
