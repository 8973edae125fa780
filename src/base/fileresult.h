#pragma once
// The outcome of a file operation that the operator may have to be told
// about: ok, or a sentence saying what failed and why.

#include <QString>

namespace guidepost {

struct FileResult
{
    bool ok = true;
    QString error;
    explicit operator bool() const { return ok; }
    static FileResult failure(const QString &why) { return {false, why}; }
};

} // namespace guidepost
