// Where the program folder goes without --dir, the files an older run left
// beside the executable, and the folder locks.

#include "core/programfolder.h"
#include "support/testdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

struct Tree
{
    TestDirs dirs; // XDG_DATA_HOME of its own
    QTemporaryDir root;
    QString path(const QString &rel) const { return root.path() + u'/' + rel; }
    QString make(const QString &rel) const
    {
        QDir().mkpath(path(rel));
        return path(rel);
    }
    QString dataFolder() const { return dirs.dataHome() + QStringLiteral("/guidepost"); }
};

} // namespace

TEST(ProgramFolder, ChosenByWhereTheExecutableIs)
{
    Tree t;
    // A build tree: CMakeCache.txt two folders above the program.
    const QString build = t.make(QStringLiteral("build/src/app"));
    TestDirs::write(t.path(QStringLiteral("build/CMakeCache.txt")), "");
    const QString installed = t.make(QStringLiteral("prefix/bin"));
    const QString unpacked = t.make(QStringLiteral("opt/guidepost"));

    struct Case
    {
        QString exeFolder;
        QString folder;
        QString former;
    };
    const Case cases[] = {
        {build, t.dataFolder(), build},
        {installed, t.dataFolder(), installed},
        {unpacked, unpacked, {}},
    };
    for (const Case &c : cases) {
        const ProgramFolder p = chooseProgramFolder(c.exeFolder + QStringLiteral("/guidepostd"), {},
                                                    {installed});
        EXPECT_EQ(p.folder, c.folder) << c.exeFolder.toStdString();
        EXPECT_EQ(p.formerFolder, c.former) << c.exeFolder.toStdString();
        EXPECT_TRUE(p.stationFolder.isEmpty());
    }
    EXPECT_TRUE(insideBuildTree(build));
    EXPECT_FALSE(insideBuildTree(unpacked));
}

TEST(ProgramFolder, ExecutableFolderThatCannotBeWrittenIsLeftAlone)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write every folder";
    Tree t;
    const QString locked = t.make(QStringLiteral("ro"));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const ProgramFolder p = chooseProgramFolder(locked + QStringLiteral("/guidepost"), {}, {});
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(p.folder, t.dataFolder());
    EXPECT_EQ(p.formerFolder, locked);
}

TEST(ProgramFolder, ServiceStateFolderHoldsTheStationBeneathIt)
{
    Tree t;
    const QString state = t.make(QStringLiteral("var/lib/guidepost"));
    const QString other = t.make(QStringLiteral("var/lib/other"));
    for (const QString &env : {state, state + u':' + other}) {
        const ProgramFolder p = chooseProgramFolder(t.path(QStringLiteral("guidepostd")), env, {});
        EXPECT_EQ(p.folder, state);
        EXPECT_EQ(p.stationFolder, state + QStringLiteral("/station/"));
        EXPECT_TRUE(p.formerFolder.isEmpty());
    }
}

TEST(ProgramFolder, FormerFilesAreCopiedOnceAndNeverOverwritten)
{
    Tree t;
    const QString old = t.make(QStringLiteral("old"));
    const QString now = t.make(QStringLiteral("new"));
    TestDirs::write(old + QStringLiteral("/Guidepost.INI"), "CALLSIGN=DL1ABC\r\n");
    TestDirs::write(old + QStringLiteral("/guidepost.obj"),
                    "\"SHOP\",\"Open\",\"5241.00N\",\"00230.00W\"\r\n");

    QString error;
    EXPECT_EQ(takeOverFormerFiles(old, now, &error).join(u' ').toStdString(),
              "Guidepost.INI guidepost.obj");
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(TestDirs::read(now + QStringLiteral("/Guidepost.INI")), "CALLSIGN=DL1ABC\r\n");
    EXPECT_EQ(TestDirs::read(now + QStringLiteral("/guidepost.obj")).left(6), "\"SHOP\"");
    // The old files stay where they were.
    EXPECT_TRUE(QFile::exists(old + QStringLiteral("/Guidepost.INI")));
    EXPECT_TRUE(QFile::exists(old + QStringLiteral("/guidepost.obj")));

    // Once the program folder has its settings, nothing is taken over again.
    TestDirs::write(now + QStringLiteral("/guidepost.obj"), "edited");
    QFile::remove(now + QStringLiteral("/Guidepost.INI"));
    TestDirs::write(now + QStringLiteral("/guidepost.ini"), "CALLSIGN=NEW\r\n");
    EXPECT_TRUE(takeOverFormerFiles(old, now, &error).isEmpty());
    EXPECT_EQ(TestDirs::read(now + QStringLiteral("/guidepost.obj")), "edited");

    // Settings missing but objects there (a reset): the objects are kept.
    QFile::remove(now + QStringLiteral("/guidepost.ini"));
    EXPECT_EQ(takeOverFormerFiles(old, now, &error).join(u' ').toStdString(), "Guidepost.INI");
    EXPECT_EQ(TestDirs::read(now + QStringLiteral("/guidepost.obj")), "edited");

    // The same folder, or none, takes nothing over.
    EXPECT_TRUE(takeOverFormerFiles(now, now, &error).isEmpty());
    EXPECT_TRUE(takeOverFormerFiles({}, now, &error).isEmpty());
}

TEST(FolderLock, SecondHolderIsToldWhoHoldsItAndDeadHoldersAreTakenOver)
{
    Tree t;
    const QString folder = t.make(QStringLiteral("f"));
    QString error;
    {
        FolderLock first;
        ASSERT_TRUE(
            first.lock(folder, QStringLiteral("x.lock"), QStringLiteral("program folder"), &error))
            << error.toStdString();
        FolderLock second;
        EXPECT_FALSE(second.lock(folder, QStringLiteral("x.lock"), QStringLiteral("program folder"),
                                 &error));
        EXPECT_TRUE(
            error.startsWith(QStringLiteral("The program folder %1 is in use by process %2 (")
                                 .arg(folder)
                                 .arg(QCoreApplication::applicationPid())))
            << error.toStdString();
        // Another lock name in the same folder is another lock.
        FolderLock other;
        EXPECT_TRUE(
            other.lock(folder, QStringLiteral("y.lock"), QStringLiteral("station folder"), &error));
    }
    // Released with its holder.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/x.lock")));

    // A lock left by a process that is gone (this one's child, reaped).
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    TestDirs::write(folder + QStringLiteral("/x.lock"), QByteArray::number(child) + "\nguidepostd\n"
                                                            + QSysInfo::machineHostName().toUtf8()
                                                            + "\n");
    FolderLock taker;
    EXPECT_TRUE(
        taker.lock(folder, QStringLiteral("x.lock"), QStringLiteral("program folder"), &error))
        << error.toStdString();
}
