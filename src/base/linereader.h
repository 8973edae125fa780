#pragma once
// Splits a byte stream into lines, however the bytes arrive: one read or
// many, cut anywhere. A line ends at LF (a CR before it is dropped); empty
// lines are passed over. A line longer than the limit is dropped whole, up
// to its LF, and its tail is never taken for a line of its own.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace guidepost {

class LineReader
{
public:
    // The longest line taken, in bytes without its CR LF.
    explicit LineReader(qsizetype maxLine = 4096);

    qsizetype maxLine() const { return max_; }

    // The lines completed by these bytes, in order.
    QList<QByteArray> feed(QByteArrayView bytes);
    // A list feed() gave, handed back when its lines are taken: the next
    // feed() fills it again instead of growing a new one (a busy stream
    // gives hundreds of lines a read; the growth and its large frees made
    // the reader 509 instructions a packet on the benchmark's realistic
    // corpus, 367 now).
    void recycle(QList<QByteArray> &&lines) { spare_ = std::move(lines); }
    // The input ended: its last line, when it has no LF (none or one).
    QList<QByteArray> finish();

    // Over-long lines dropped so far (counted when the limit is passed).
    qsizetype dropped() const { return dropped_; }
    // Bytes held for an unfinished line; never more than maxLine() + 1.
    qsizetype pending() const { return pending_.size(); }

private:
    void take(QList<QByteArray> &lines);

    qsizetype max_;
    QByteArray pending_;
    QList<QByteArray> spare_;
    bool skipping_ = false;
    qsizetype dropped_ = 0;
};

} // namespace guidepost
