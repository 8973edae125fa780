// The program's text files in the encoding of whoever wrote them: UTF-8
// from a Linux editor, Windows-1252 from a Windows copy, written back as read,
// pure ASCII byte for byte; info texts bounded at load; what entry tells
// the operator about texts the air changes.

#include "config/settings.h"
#include "core/guidepostcore.h"
#include "objects/objectseditor.h"
#include "objects/objectstore.h"
#include "objects/placing.h"
#include "overlay/overlay.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

// The three inputs hold the same two settings as UTF-8, Windows-1252 and UTF-8 with a byte order
// mark. They must parse alike, and the rewritten file must be the old bytes plus one line.
TEST(TextFiles, SettingsAreReadAndRewrittenInTheirOwnEncoding)
{
    // The byte order mark stands in a literal of its own because a hex escape takes in the hex
    // digits after it: written in one piece, "\xbf" would swallow the "CA" of CALLSIGN.
    struct Case
    {
        QByteArray file;
        QByteArray rewritten; // after INFO_OBJECT_CALL=TEST
    } const cases[] = {
        {"CALLSIGN=DL0GP\r\nINFO_OBJECT_TEXT=Caf\xc3\xa9 25\xc2\xb0\r\n",
         "CALLSIGN=DL0GP\r\nINFO_OBJECT_TEXT=Caf\xc3\xa9 25\xc2\xb0\r\nINFO_OBJECT_CALL=TEST\r\n"},
        {"CALLSIGN=DL0GP\r\nINFO_OBJECT_TEXT=Caf\xe9 25\xb0\r\n",
         "CALLSIGN=DL0GP\r\nINFO_OBJECT_TEXT=Caf\xe9 25\xb0\r\nINFO_OBJECT_CALL=TEST\r\n"},
        {"\xef\xbb\xbf"
         "CALLSIGN=DL0GP\r\nINFO_OBJECT_TEXT=Caf\xc3\xa9 25\xc2\xb0\r\n",
         "\xef\xbb\xbf"
         "CALLSIGN=DL0GP\r\nINFO_OBJECT_TEXT=Caf\xc3\xa9 25\xc2\xb0\r\nINFO_OBJECT_CALL=TEST\r\n"},
    };
    for (const Case &c : cases) {
        Settings s;
        parseParams(c.file, s);
        EXPECT_EQ(s.CALLSIGN, QStringLiteral("DL0GP"));
        EXPECT_EQ(s.INFO_OBJECT_TEXT, QStringLiteral("Café 25°")) << c.file.constData();
        // The key is passed with its "=". None of the inputs has a line for it, so the setting is
        // appended with the file's CRLF ending.
        EXPECT_EQ(rewriteConfig(c.file, QStringLiteral("INFO_OBJECT_CALL="), QStringLiteral("TEST"),
                                false),
                  c.rewritten);
    }
    // Pure ASCII stays byte for byte; a Windows file keeps its code page for
    // a value it can hold ("\u20ac" is 0x80 there) and turns into UTF-8 for
    // one it cannot rather than lose it; a new file is UTF-8.
    const QByteArray ascii = "CALLSIGN=DL0GP\r\nINFO_OBJECT_TEXT=Msg ?INFO\r\n";
    // Here the key exists and already has this value, so the rewrite must change nothing.
    EXPECT_EQ(rewriteConfig(ascii, QStringLiteral("CALLSIGN="), QStringLiteral("DL0GP"), false),
              ascii);
    // \xe9 opens a three-byte sequence in UTF-8 but a CR follows it, so these bytes cannot be
    // UTF-8 and count as Windows-1252.
    EXPECT_EQ(
        rewriteConfig("T=Caf\xe9\r\n", QStringLiteral("X="), QStringLiteral("5\u20ac"), false),
        QByteArray("T=Caf\xe9\r\nX=5\x80\r\n"));
    EXPECT_EQ(
        rewriteConfig("T=Caf\xe9\r\n", QStringLiteral("X="), QStringLiteral("5\u0101"), false),
        QByteArray("T=Caf\xc3\xa9\r\nX=5\xc4\x81\r\n"));
    EXPECT_EQ(
        rewriteConfig(QByteArray(), QStringLiteral("X="), QStringLiteral("M\u00fchle"), false),
        QByteArray("X=M\xc3\xbchle\r\n"));
}

// The store has to remember the encoding between readObjects() and objectFileBytes(), since the
// text it holds is the same QString for both CAFE rows.
TEST(TextFiles, ObjectFileGoesBackInTheEncodingItWasRead)
{
    const QByteArray files[] = {
        "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n",
        "\"CAFE\",\"Caf\xc3\xa9 25\xc2\xb0\",\"5241.00N\",\"00230.00W\"\r\n",
        "\"CAFE\",\"Caf\xe9 25\xb0\",\"5241.00N\",\"00230.00W\"\r\n",
    };
    for (const QByteArray &file : files) {
        ObjectStore store;
        store.readObjects(file, QStringLiteral("guidepost.obj"));
        ASSERT_EQ(store.count(), 1);
        // The SHOP row is pure ASCII and has another text, so just the CAFE rows are compared with
        // the accented one.
        if (file.contains("CAFE")) {
            EXPECT_EQ(store.at(0).text, QStringLiteral("Café 25°")) << file.constData();
        }
        EXPECT_EQ(store.objectFileBytes(), file);
    }
    ObjectStore fresh;
    // A store that has read no file writes UTF-8. The two empty strings come out as the empty
    // third and fourth fields of the row.
    fresh.add({QStringLiteral("M\u00dcHLE"), QStringLiteral("25\u00b0"), {}, {}, 0, 0});
    EXPECT_EQ(fresh.objectFileBytes(), QByteArray("\"M\xc3\x9cHLE\",\"25\xc2\xb0\",\"\",\"\"\r\n"));
}

TEST(TextFiles, LongInfoTextsAreCutAtLoadAndNamed)
{
    TestDirs dirs;
    // 1 << 20 is 1048576 bytes, far over the limit of 500. The letters are ASCII, so 500 bytes are
    // also 500 characters in the check below.
    const QByteArray huge(1 << 20, 'x');
    TestDirs::write(dirs.appDir() + "/guidepost.obj",
                    "\"BIG\",\"" + huge
                        + "\",\"5241.00N\",\"00230.00W\"\r\n"
                          "\"SHOP\",\"Open 9-18\",\"5241.00N\",\"00230.00W\"\r\n");
    ObjectStore store;
    QStringList warnings;
    ASSERT_TRUE(store.loadObjects(dirs.appDir(), nullptr, &warnings));
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.at(0).text, QString(500, u'x'));
    EXPECT_EQ(store.at(1).text, QStringLiteral("Open 9-18"));
    // One warning for two rows: the cut BIG is named, while SHOP with its 9 characters is loaded
    // whole and without a word.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QLatin1String("BIG"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QLatin1String("500 bytes"))) << warnings[0].toStdString();
}

TEST(TextFiles, OverlayImportReadsEitherEncodingAndSaysWhatTheAirMakesOfIt)
{
    // One object takes two lines here: its name, "!", position and text, then the name again with
    // ">". The same content follows in Windows-1252.
    const QByteArray utf8
        = "*x\r\nM\xc3\x9cHLE!5241.00N/00230.00W-Caf\xc3\xa9 {25\xc2\xb0}\r\nM\xc3\x9cHLE>\r\n";
    const QByteArray latin1 = "*x\r\nM\xdcHLE!5241.00N/00230.00W-Caf\xe9 {25\xb0}\r\nM\xdcHLE>\r\n";
    for (const QByteArray &file : {utf8, latin1}) {
        ObjectStore store;
        const ImportResult r = importOverlayBytes(store, file, QStringLiteral("in.pos"));
        ASSERT_EQ(store.count(), 1);
        EXPECT_EQ(store.at(0).name, QStringLiteral("MÜHLE"));
        EXPECT_EQ(store.at(0).text, QStringLiteral("Café {25°}"));
        // The braces in the text cause this warning and the Ü in the name the next one. Both are
        // told in one message, and the object is imported unchanged all the same.
        EXPECT_TRUE(r.message.contains(QStringLiteral("MÜHLE hold characters that APRS reserves")))
            << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("names MÜHLE hold other letters than ASCII")))
            << r.message.toStdString();
    }
    ObjectStore store;
    const ImportResult r = importOverlayBytes(
        store, "X!5241.00N/00230.00W-" + QByteArray(2000, 'y') + "\r\nX>\r\n",
        QStringLiteral("in.pos"));
    // Of the 2000 letters 500 are kept, the same limit as for the object file.
    EXPECT_EQ(store.at(0).text.size(), 500);
    EXPECT_TRUE(r.message.contains(QLatin1String("The info texts of X are longer than 500 bytes")))
        << r.message.toStdString();
}

TEST(TextEntry, PlacingRefusesOtherLettersInANameAndWarnsOfReservedCharacters)
{
    TestDirs dirs;
    GuidepostCore core{dirs.appDir(), QStringLiteral("/usr/bin/guidepost")};
    // The script holds a name alone: the refusal must come from the name, before a text could
    // matter, and leave the store empty.
    ScriptedPrompter refused({QStringLiteral("MÜHLE")});
    EXPECT_EQ(placeObject(core.store, core.map, refused, [] {}), PlaceOutcome::Rejected);
    ASSERT_EQ(refused.messages.size(), 1);
    EXPECT_EQ(refused.messages[0],
              QStringLiteral("Only the letters A-Z, digits and ASCII signs can go on the air in a "
                             "command name: \"Ü\" is not allowed"));
    EXPECT_EQ(core.store.count(), 0);

    // The answers go to the name first and the info text second. The text holds all four reserved
    // characters, so the expected message lists four replacements.
    ScriptedPrompter warned({QStringLiteral("SHOP"), QStringLiteral("Open {9-18} | Sun ~")});
    EXPECT_EQ(placeObject(core.store, core.map, warned, [] {}), PlaceOutcome::Placed);
    ASSERT_EQ(warned.messages.size(), 1);
    EXPECT_EQ(warned.messages[0],
              QStringLiteral("The info text holds characters that APRS reserves. It is kept as "
                             "typed; on the air it goes out with \"|\" as \"/\", \"~\" as \"-\", "
                             "\"{\" as \"(\", \"}\" as \")\"."));
    // The store keeps the typed characters; the replacements named in the warning concern what
    // goes on the air.
    EXPECT_EQ(core.store.at(0).text, QStringLiteral("Open {9-18} | Sun ~"));
}

TEST(TextEntry, EditorWarnsOfReservedCharactersAndRefusesOtherLetters)
{
    ObjectStore store;
    store.add({QStringLiteral("SHOP"), QStringLiteral("Open"), {}, {}, 0, 0});
    ObjectsEditor editor;
    editor.open(store);
    // The first answer is taken by editText() and the second by editName(), so the order of the
    // two calls below must match the script.
    ScriptedPrompter p({QStringLiteral("a|b"), QStringLiteral("CAFÉ")});
    EXPECT_TRUE(editor.editText(0, p));
    EXPECT_FALSE(editor.editName(0, p, store));
    // Both edits leave a message but differ in effect: the text is accepted with a warning, the
    // name is refused and the entry stays SHOP.
    ASSERT_EQ(p.messages.size(), 2);
    EXPECT_TRUE(p.messages[0].startsWith(
        QStringLiteral("The info text holds characters that APRS reserves")));
    EXPECT_TRUE(p.messages[1].contains(QStringLiteral("\"É\" is not allowed")));
    EXPECT_EQ(editor.entry(0).text, QStringLiteral("a|b"));
    EXPECT_EQ(editor.entry(0).name, QStringLiteral("SHOP"));
}
