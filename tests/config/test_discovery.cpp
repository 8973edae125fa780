/*
 * Checks how the station folder is found, made and recorded, and how the add-on registers itself
 * in that folder. The fixture gives each test its own directories and locator, and a further
 * HostLocator() plays the part of a later program start that must find what the first one stored.
 * Folder names come back with a closing slash, because file names are appended to them directly.
 * The registration tests mostly set an override first, so that they need no recorded folder.
 */
#include "config/discovery.h"
#include "support/qtprinters.h"
#include "support/testdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace guidepost;
using guidepost::test::TestDirs;

namespace {

class Discovery : public ::testing::Test
{
protected:
    QString storeFile() const { return dirs.configHome() + QStringLiteral("/Peak Systems.ini"); }
    // Writes the store the way another program would, by its three names.
    void recordByHand(const QByteArray &folder) const
    {
        // The space in the key is spelled %20, as it is in the store that the locator itself
        // writes.
        TestDirs::write(storeFile(), "[UI-View32]\nProgram%20Folder=" + folder + "\n");
    }

    // Declared before the locator, so the directories are set up before it and outlive it.
    TestDirs dirs;
    HostLocator locator;
};

TEST_F(Discovery, FirstStartMakesAndRecordsTheStationFolder)
{
    EXPECT_EQ(locator.findUIView32(), QString());
    QString why;
    const QString folder = locator.ensureHostFolder(&why);
    EXPECT_EQ(folder, dirs.dataHome() + QStringLiteral("/guidepost/station/"));
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();

    // The station writes its own settings file there when it opens.
    const QString ini = folder + QStringLiteral("uiview32.ini");
    EXPECT_FALSE(QFile::exists(ini));

    // Recorded under the three names, so that a second start finds it.
    EXPECT_TRUE(TestDirs::read(storeFile()).contains("[UI-View32]"));
    EXPECT_TRUE(TestDirs::read(storeFile()).contains("Program%20Folder="));
    EXPECT_EQ(HostLocator().findUIView32(), folder);

    // A second call returns the recorded folder instead of choosing another.
    EXPECT_EQ(HostLocator().ensureHostFolder(), folder);
}

TEST_F(Discovery, RecordedFolderIsUsedAndEndsInASlash)
{
    recordByHand(dirs.hostDir().toUtf8());
    EXPECT_EQ(locator.findUIView32(), dirs.hostDir());
    EXPECT_EQ(locator.ensureHostFolder(), dirs.hostDir());
    // With a folder on record, the default one under the data directory is not made.
    EXPECT_FALSE(QFile::exists(dirs.dataHome() + QStringLiteral("/guidepost")));

    recordByHand("/srv/uiview");
    EXPECT_EQ(locator.findUIView32(), "/srv/uiview/");

    locator.recordHostFolder(QStringLiteral("/srv/other"));
    EXPECT_EQ(HostLocator().findUIView32(), "/srv/other/");
}

TEST_F(Discovery, OverrideWinsAndIsNotRecorded)
{
    recordByHand("/srv/uiview/");
    // The closing slash is cut off here to show that an override gets it back as well.
    locator.setOverride(dirs.hostDir().chopped(1));
    EXPECT_EQ(locator.findUIView32(), dirs.hostDir());
    EXPECT_EQ(locator.ensureHostFolder(), dirs.hostDir());
    // A locator without the override still sees the folder recorded by hand, so ensureHostFolder
    // did not store the override over it.
    EXPECT_EQ(HostLocator().findUIView32(), "/srv/uiview/");
}

TEST_F(Discovery, RegistrationNamesTheRealExecutableAndFollowsItWhenItMoves)
{
    locator.setOverride(dirs.hostDir());
    const QString exe = dirs.appDir() + QStringLiteral("/guidepost");
    ASSERT_TRUE(registerAddOn(locator, exe));
    const QString xtr = dirs.hostDir() + QStringLiteral("Guidepost.XTR");
    const QByteArray expected = "UI-Guidepost\r\n\"" + QFile::encodeName(exe)
                                + "\"\r\nTrue\r\nTrue\r\n";
    EXPECT_EQ(TestDirs::read(xtr), expected);

    // A registration naming this program is not written again.
    const QByteArray own = "UI-Guidepost\r\n\"" + QFile::encodeName(exe)
                           + "\"\r\nTrue\r\nFalse\r\n";
    TestDirs::write(xtr, own);
    ASSERT_TRUE(registerAddOn(locator, exe));
    EXPECT_EQ(TestDirs::read(xtr), own);

    // The add-on moved, or the file was torn: written afresh for this program.
    ASSERT_TRUE(registerAddOn(locator, QStringLiteral("/elsewhere/guidepost")));
    EXPECT_TRUE(TestDirs::read(xtr).contains("\"/elsewhere/guidepost\""));
    // Cut inside the first line, so no program path is left to compare.
    TestDirs::write(xtr, "UI-Guide");
    ASSERT_TRUE(registerAddOn(locator, exe));
    EXPECT_EQ(TestDirs::read(xtr), expected);
    EXPECT_EQ(QDir(dirs.hostDir()).entryList(QDir::Files), QStringList({"Guidepost.XTR"}));
}

TEST_F(Discovery, RegistrationInAnyLetterCaseIsKeptUnderItsName)
{
    locator.setOverride(dirs.hostDir());
    // Where file names are case-sensitive, a plain write to Guidepost.XTR would leave a second
    // registration beside this one. The content is replaced, since it does not name the program,
    // but the spelling of the name stays.
    TestDirs::write(dirs.hostDir() + QStringLiteral("GUIDEPOST.xtr"), "theirs");
    EXPECT_TRUE(registerAddOn(locator, QStringLiteral("/opt/guidepost")));
    EXPECT_EQ(QDir(dirs.hostDir()).entryList(QDir::Files), QStringList({"GUIDEPOST.xtr"}));
    EXPECT_EQ(TestDirs::read(dirs.hostDir() + QStringLiteral("GUIDEPOST.xtr")),
              registrationText(QStringLiteral("/opt/guidepost")));
}

TEST_F(Discovery, RegistrationWithoutAFolderWritesNothingAndAFailureIsReported)
{
    // Having no station folder counts as success, and the attempt must not record one either.
    EXPECT_TRUE(registerAddOn(locator, QStringLiteral("/opt/guidepost")));
    EXPECT_FALSE(QFile::exists(storeFile()));

    // This folder does not exist and registering does not make it, so the write fails and the
    // error names the file.
    locator.setOverride(dirs.hostDir() + QStringLiteral("missing"));
    const FileResult r = registerAddOn(locator, QStringLiteral("/opt/guidepost"));
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.error.contains(QStringLiteral("Guidepost.XTR"))) << r.error.toStdString();
}

} // namespace
