// Where the program folder goes without --dir, the files an older run left
// beside the executable, and the folder locks.

#include "core/programfolder.h"
#include "support/testdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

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

namespace {

bool writeProcFile(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// In a process of its own: dir bound onto itself and remounted read-only in
// a user and mount namespace of that process, so that not even root can
// write it and nothing outside sees the change.
bool mountReadOnly(const QByteArray &dir)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    writeProcFile("/proc/self/setgroups", "deny");
    if (!writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
        || !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return false;
    // A remount in a user namespace keeps the flags the mount below has.
    struct statvfs st = {};
    if (::statvfs(dir.constData(), &st) != 0)
        return false;
    unsigned long kept = 0;
    for (const auto &[stFlag, msFlag] : {std::pair{ST_NOSUID, MS_NOSUID},
                                         {ST_NODEV, MS_NODEV},
                                         {ST_NOEXEC, MS_NOEXEC},
                                         {ST_NOATIME, MS_NOATIME},
                                         {ST_NODIRATIME, MS_NODIRATIME},
                                         {ST_RELATIME, MS_RELATIME}})
        if (st.f_flag & stFlag)
            kept |= msFlag;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && ::mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) == 0
           && ::mount(nullptr, dir.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY | kept,
                      nullptr)
                  == 0;
}

} // namespace

TEST(ProgramFolder, ExecutableFolderThatCannotBeWrittenIsLeftAlone)
{
    Tree t;
    const QString locked = t.make(QStringLiteral("ro"));
    // The folder is chosen in a child whose view of it is a read-only mount;
    // it hands back the folders it chose.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(out[0]);
        if (!mountReadOnly(QFile::encodeName(locked)))
            ::_exit(77);
        const ProgramFolder p = chooseProgramFolder(locked + QStringLiteral("/guidepost"), {}, {});
        const QByteArray chosen = (p.folder + u'\n' + p.formerFolder).toUtf8();
        const bool written = ::write(out[1], chosen.constData(), size_t(chosen.size()))
                             == ssize_t(chosen.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(out[1]);
    QByteArray chosen;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        chosen.append(buf, n);
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        if (::geteuid() == 0)
            GTEST_SKIP() << "no user and mount namespaces here to make a folder read-only, "
                            "and root may write every folder";
        // Without namespaces an ordinary user is kept out by the folder's rights.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const ProgramFolder p = chooseProgramFolder(locked + QStringLiteral("/guidepost"), {}, {});
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner);
        chosen = (p.folder + u'\n' + p.formerFolder).toUtf8();
    } else {
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(QString::fromUtf8(chosen), t.dataFolder() + u'\n' + locked);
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
