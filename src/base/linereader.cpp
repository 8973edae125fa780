#include "base/linereader.h"

namespace guidepost {

LineReader::LineReader(qsizetype maxLine)
    : max_(maxLine)
{
}

void LineReader::take(QList<QByteArray> &lines)
{
    if (pending_.endsWith('\r'))
        pending_.chop(1);
    if (pending_.size() > max_)
        ++dropped_; // only a CR could have followed; the line is too long all the same
    else if (!pending_.isEmpty())
        lines << pending_;
    pending_.clear();
}

QList<QByteArray> LineReader::feed(QByteArrayView bytes)
{
    QList<QByteArray> lines = std::move(spare_);
    lines.clear();
    while (!bytes.isEmpty()) {
        const qsizetype nl = bytes.indexOf('\n');
        const QByteArrayView part = nl < 0 ? bytes : bytes.first(nl);
        if (!skipping_ && nl >= 0 && pending_.isEmpty()) {
            // A whole line in what was read: taken as it is, in one piece.
            const QByteArrayView line = part.endsWith('\r') ? part.chopped(1) : part;
            if (line.size() > max_)
                ++dropped_;
            else if (!line.isEmpty())
                lines << line.toByteArray();
            bytes = bytes.sliced(nl + 1);
            continue;
        }
        if (!skipping_) {
            // One byte over the limit may still be the CR of a CR LF.
            if (pending_.size() + part.size() > max_ + 1) {
                skipping_ = true;
                ++dropped_;
                pending_.clear();
            } else {
                pending_.append(part);
            }
        }
        if (nl < 0)
            break;
        if (skipping_)
            skipping_ = false;
        else
            take(lines);
        bytes = bytes.sliced(nl + 1);
    }
    return lines;
}

QList<QByteArray> LineReader::finish()
{
    QList<QByteArray> lines;
    if (skipping_)
        skipping_ = false;
    else
        take(lines);
    return lines;
}

} // namespace guidepost
