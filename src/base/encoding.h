#pragma once
// Text encodings of the program's files and of the air. A file that is valid
// UTF-8 is read as UTF-8 (what Linux editors write), otherwise as
// Windows-1252 (a copy from Windows, by ICU's converter), and goes back in
// the encoding it was read; on the air text is always UTF-8, and the air's
// limits count bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace guidepost {

enum class TextEncoding {
    Utf8, // also every pure-ASCII file
    Utf8WithBom, // UTF-8 behind a byte order mark, which is kept on writing
    Windows1252, // the code page of Western Windows; Latin-1 but for 0x80-0x9F
};

// UTF-8 (with or without its byte order mark) when the bytes are valid
// UTF-8, else Windows-1252.
TextEncoding detectEncoding(QByteArrayView bytes);

// The bytes decoded by the encoding they hold; found receives it. A byte
// order mark is not part of the text.
QString decodeText(QByteArrayView bytes, TextEncoding *found = nullptr);
// One line or field of a file already known to be in encoding.
QString decodeAs(QByteArrayView bytes, TextEncoding encoding);

// The encoding a file read as `readAs` is written back in: the same one,
// unless Windows-1252 cannot hold text or its bytes would be read back as
// UTF-8; the text then goes out as UTF-8 rather than change.
TextEncoding encodingForWriting(QStringView text, TextEncoding readAs);
// text in encoding, without a byte order mark (see encodeFile).
QByteArray encodeAs(QStringView text, TextEncoding encoding);
// A whole file: the byte order mark first when the encoding has one.
QByteArray encodeFile(QStringView text, TextEncoding encoding);

// Every character is one Latin-1 byte.
bool fitsLatin1(QStringView text);
// Every character has a Windows-1252 byte.
bool fitsWindows1252(QStringView text);

// The longest start of text whose UTF-8 form takes at most maxBytes, never
// cutting a character (nor a surrogate pair) in two.
QStringView leftUtf8Bytes(QStringView text, qsizetype maxBytes);
qsizetype utf8Size(QStringView text);

// Nothing but printable ASCII (space to "~").
bool isPrintableAscii(QStringView text);
// The characters of text outside printable ASCII, each once, in order.
QString nonAsciiCharacters(QStringView text);

// Info texts read from a file are bounded so that one entry cannot cost
// unbounded work; longer ones are cut at a character boundary.
constexpr qsizetype maxStoredTextBytes = 500;
// True when text had to be cut.
bool boundStoredText(QString &text);

// Characters APRS reserves: "|" and "~" everywhere (TNC channel switching),
// "{" in message text (the message number follows it). On the air each is
// replaced by a readable substitute; "}" goes with "{" so braces stay pairs.
struct ReservedCharacter
{
    char16_t reserved;
    char16_t substitute;
    bool inComments; // reserved in comments as well as in message text
};
inline constexpr ReservedCharacter reservedCharacters[] = {
    {u'|', u'/', true},
    {u'~', u'-', true},
    {u'{', u'(', false},
    {u'}', u')', false},
};
// The reserved characters text holds, each once, in the table's order;
// forComment false checks message text, true comments.
QString reservedCharactersIn(QStringView text, bool forComment = false);
// text with every reserved character replaced by its substitute.
QString replaceReserved(QStringView text, bool forComment = false);
// The sentence for the operator when text holds a reserved character, else
// empty: what goes on the air instead. what names the text ("The info text");
// forComment: the text only ever goes out as a comment.
QString reservedWarning(QStringView text, const QString &what, bool forComment = false);

} // namespace guidepost
