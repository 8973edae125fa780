// The ports' line reader: the same lines however the stream is cut into
// reads, and a line over the limit dropped whole, its tail never a line.

#include "base/linereader.h"

#include <gtest/gtest.h>

using namespace guidepost;

namespace {

struct Case
{
    const char *name;
    QByteArray stream;
    // Counts the bytes of a line without its CR or LF: at 8, "12345678\r\n" is kept and
    // "123456789\n" is dropped.
    qsizetype limit;
    QList<QByteArray> lines;
    // Counts lines, not bytes or reads: 9 and 30 bytes over two lines make 2.
    qsizetype dropped;
};

// The cuts are ascending offsets into the stream, not lengths: {2, 5} feeds bytes 0-1, then 2-4,
// then the rest. Two equal offsets feed an empty read, which must change nothing.
QList<QByteArray> readInParts(LineReader &r, const QByteArray &stream, const QList<qsizetype> &cuts)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        lines += r.feed(QByteArrayView(stream).sliced(from, cut - from));
        // One byte over the limit may be held back, since a full line can be followed by a CR
        // whose LF has not arrived yet.
        EXPECT_LE(r.pending(), r.maxLine() + 1);
        from = cut;
    }
    lines += r.feed(QByteArrayView(stream).sliced(from));
    // Brings out a last line that has no LF, such as "C>D:2"; without this call it would be
    // missing from the result.
    lines += r.finish();
    return lines;
}

const QList<Case> &cases()
{
    static const QByteArray ping = "DL1ABC>APRS::NOCALL   :?PING?{7";
    static const QList<Case> all = {
        {"plain lines, LF and CR LF, empty ones passed over",
         "A>B:1\n\r\nC>D:2\r\n\nE>F:3",
         8,
         {"A>B:1", "C>D:2", "E>F:3"},
         0},
        {"exactly the limit, with and without CR",
         "12345678\n12345678\r\n123456789\n",
         8,
         {"12345678", "12345678"},
         1},
        {"over-long line dropped up to its LF, the next one kept",
         QByteArray(20, 'X') + "TAIL\nA>B:ok\n",
         8,
         {"A>B:ok"},
         1},
        {"over-long line at the end of input without LF",
         "A>B:1\n" + QByteArray(12, 'Y'),
         8,
         {"A>B:1"},
         1},
        {"a CR where only a CR fits, then more", "12345678\rX\nok\n", 8, {"ok"}, 1},
        {"last line without LF is taken at the end", "A>B:1\nC>D:2", 8, {"A>B:1", "C>D:2"}, 0},
        {"two over-long lines in a row",
         QByteArray(9, 'a') + '\n' + QByteArray(30, 'b') + "\nz\n",
         8,
         {"z"},
         2},
        {"the pipe example: 8192 bytes, then a query on the same line",
         QByteArray(8192, 'X') + ping + '\n' + ping + '\n',
         4096,
         {ping},
         1},
        {"6000 bytes in one line", QByteArray(6000, 'A') + "\n" + ping + "\n", 4096, {ping}, 1},
    };
    return all;
}

} // namespace

TEST(LineReader, SameLinesAtOnceAndCutAtEveryPosition)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        {
            LineReader r(c.limit);
            EXPECT_EQ(readInParts(r, c.stream, {}), c.lines);
            EXPECT_EQ(r.dropped(), c.dropped);
        }
        // Cuts at 0 and at the full size are included, so an empty read comes once before and once
        // after the data. The reader is new for each cut because the dropped count adds up over
        // its life.
        for (qsizetype cut = 0; cut <= c.stream.size(); ++cut) {
            LineReader r(c.limit);
            ASSERT_EQ(readInParts(r, c.stream, {cut}), c.lines) << "cut at " << cut;
            ASSERT_EQ(r.dropped(), c.dropped) << "cut at " << cut;
        }
        // Every byte a read of its own.
        LineReader r(c.limit);
        QList<qsizetype> each;
        // Offsets 1 to size - 1 make one-byte reads; the last byte is the rest that readInParts
        // feeds after its loop.
        for (qsizetype i = 1; i < c.stream.size(); ++i)
            each << i;
        EXPECT_EQ(readInParts(r, c.stream, each), c.lines);
        EXPECT_EQ(r.dropped(), c.dropped);
    }
}

TEST(LineReader, CutTwiceAroundTheLimit)
{
    // Both cuts anywhere in a stream whose lines sit at, below and over the limit.
    const QByteArray stream = "1234\r\n12345\n123456\r\n1234567\n\n12\r";
    // With a limit of 5, "123456" and "1234567" are the two dropped lines. The empty line is
    // neither returned nor counted, and the closing "12\r" loses its CR at the end of input.
    const QList<QByteArray> expected = {"1234", "12345", "12"};
    for (qsizetype a = 0; a <= stream.size(); ++a)
        for (qsizetype b = a; b <= stream.size(); ++b) {
            LineReader r(5);
            ASSERT_EQ(readInParts(r, stream, {a, b}), expected) << a << ' ' << b;
            ASSERT_EQ(r.dropped(), 2) << a << ' ' << b;
        }
}
