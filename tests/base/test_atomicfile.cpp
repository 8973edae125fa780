// The one writer of whole files: through symbolic links, with the rights
// kept, never beside a dangling link, and never a temporary file shared by
// two writers.

#include "base/atomicfile.h"
#include "station/common/stationsettings.h"
#include "support/filesizelimit.h"
#include "support/testdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace guidepost;
using guidepost::test::TestDirs;

namespace {

// Exercises writeFileAtomically on real files and checks what is left afterwards: content, mode,
// owner and the listing of the folder. The helpers read mode and owner from the file system, and
// the full listing exposes a temporary file left behind. Beyond plain replacement, the tests cover
// symbolic links, a write that fails midway, two threads on one file, a forked child with another
// user's rights, and leftovers of killed writers.
mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    // Drops the file type but keeps the set-id and sticky bits, which later tests compare.
    return st.st_mode & 07777;
}

// System is needed to list dangling symbolic links, Hidden to list dot files. The result is sorted
// by name, so the expected lists must be in that order.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                               | QDir::System);
}

class AtomicFile : public ::testing::Test
{
protected:
    QString at(const char *name) const
    {
        return dirs.appDir() + QLatin1Char('/') + QLatin1String(name);
    }
    TestDirs dirs;
};

TEST_F(AtomicFile, ReplacesWholeAndKeepsTheRights)
{
    const QString file = at("guidepost.ini");
    // Longer than the new content, so writing over it without cutting it off would leave a tail.
    TestDirs::write(file, "old, and longer than the new\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    QString why;
    ASSERT_TRUE(writeFileAtomically(file, "new\r\n", &why)) << why.toStdString();
    EXPECT_EQ(TestDirs::read(file), "new\r\n");
    EXPECT_EQ(modeOf(file), mode_t(0640));
    EXPECT_EQ(entries(dirs.appDir()), QStringList{"guidepost.ini"});
}

TEST_F(AtomicFile, NewFileGetsTheRightsAskedFor)
{
    const QString file = at("uiview32.ini");
    ASSERT_TRUE(writeFileAtomically(file, "[STATION]\r\n", nullptr,
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // There is no earlier file whose mode could be kept, so the one passed in must appear.
    EXPECT_EQ(modeOf(file), mode_t(0600));
}

TEST_F(AtomicFile, WritesThroughASymlinkToItsTarget)
{
    // The link in the program folder, its target in a folder of its own.
    ASSERT_TRUE(QDir(dirs.appDir()).mkdir(QStringLiteral("real")));
    const QString target = at("real/guidepost.ini");
    const QString link = at("guidepost.ini");
    TestDirs::write(target, "CALLSIGN=OLD\r\n");
    // An unusual mode, so that finding it again shows it was copied from the target and not a
    // default.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0604), 0);
    // A relative link is resolved from the folder of the link, not from the working directory.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/guidepost.ini"), link));

    QString why;
    ASSERT_TRUE(writeFileAtomically(link, "CALLSIGN=NEW\r\n", &why)) << why.toStdString();
    // Renaming a new file onto the link itself would have replaced it with a plain file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TestDirs::read(target), "CALLSIGN=NEW\r\n");
    EXPECT_EQ(modeOf(target), mode_t(0604));
    // No temporary may remain beside the target, nor, as checked next, beside the link.
    EXPECT_EQ(entries(at("real")), QStringList{"guidepost.ini"});
    EXPECT_EQ(entries(dirs.appDir()), QStringList({"guidepost.ini", "real"}));
}

TEST_F(AtomicFile, DanglingSymlinkIsRefusedAndNothingIsMade)
{
    const QString link = at("uiview32.ini");
    const QString elsewhere = at("elsewhere");
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/uiview32.ini"), link));
    // The folder exists and only the file is missing, so a writer that simply followed the link
    // could create it there. The refusal has to be deliberate.
    ASSERT_TRUE(QDir().mkpath(elsewhere));

    QString why;
    EXPECT_FALSE(writeFileAtomically(link, "[STATION]\r\n", &why));
    EXPECT_TRUE(why.contains(QLatin1String("does not exist"))) << why.toStdString();
    EXPECT_TRUE(why.contains(elsewhere)) << why.toStdString();
    EXPECT_TRUE(entries(elsewhere).isEmpty());
    EXPECT_EQ(entries(dirs.appDir()), QStringList({"elsewhere", "uiview32.ini"}));

    // The station's default settings file takes the same road.
    QString error;
    EXPECT_FALSE(createStationSettings(link, &error));
    EXPECT_TRUE(error.contains(link)) << error.toStdString();
    EXPECT_TRUE(entries(elsewhere).isEmpty());
}

TEST_F(AtomicFile, FailedWriteLeavesTheFileAndNoTemporary)
{
    const QString file = at("guidepost.obj");
    TestDirs::write(file, "\"A\",\"t\",\"1\",\"2\"\r\n");
    QString why;
    {
        // Needs a name to last through the write, and the block ends its life before the checks.
        const guidepost::test::FileSizeLimit full;
        EXPECT_FALSE(writeFileAtomically(file, QByteArray(100, 'x'), &why));
    }
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(TestDirs::read(file), "\"A\",\"t\",\"1\",\"2\"\r\n");
    EXPECT_EQ(entries(dirs.appDir()), QStringList{"guidepost.obj"});
}

TEST_F(AtomicFile, TwoWritersAtOnceNeverShareATemporaryFile)
{
    const QString file = at("guidepost.ini");
    // Different letters and lengths, so a mixed or cut-off result equals neither.
    const QByteArray contents[2] = {QByteArray(4000, 'a'), QByteArray(9000, 'b')};
    std::atomic<int> failures{0};
    auto writer = [&](int which) {
        for (int round = 0; round < 300; ++round) {
            if (!writeFileAtomically(file, contents[which]))
                ++failures;
        }
    };
    std::thread first(writer, 0), second(writer, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    const QByteArray now = TestDirs::read(file);
    // Which thread writes last is open, so either content is right as long as it is whole.
    EXPECT_TRUE(now == contents[0] || now == contents[1]) << now.size() << " bytes";
    EXPECT_EQ(entries(dirs.appDir()), QStringList{"guidepost.ini"});
}

uid_t ownerOf(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_uid;
}

constexpr uid_t otherUid = 65534; // nobody
constexpr gid_t otherGid = 65534;

TEST_F(AtomicFile, KeepsTheOwnerOrRefusesToReplace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of another user";
    const QString file = at("uiview32.ini");
    TestDirs::write(file, "[STATION]\r\n");
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), otherUid, otherGid), 0);
    // Set after chown, which would clear the set-user-ID bit again.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 04640), 0);
    QString why;
    ASSERT_TRUE(writeFileAtomically(file, "[STATION]\r\nCALLSIGN=DL0GP\r\n", &why))
        << why.toStdString();
    EXPECT_EQ(ownerOf(file), otherUid);
    EXPECT_EQ(modeOf(file), mode_t(04640)); // after the owner, which clears set-id bits

    // A new file that root makes in a folder of another user is that user's.
    ASSERT_EQ(::chown(QFile::encodeName(dirs.appDir()).constData(), otherUid, otherGid), 0);
    // Lets the other user pass through the parent folder; without that the child below could not
    // reach the file at all.
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(dirs.appDir()).absolutePath()).constData(), 0711),
              0);
    const QString made = at("guidepost.ini");
    ASSERT_TRUE(writeFileAtomically(made, "CALLSIGN=DL0GP\r\n", &why)) << why.toStdString();
    EXPECT_EQ(ownerOf(made), otherUid);

    // That user cannot give a file back to root: the file is left alone.
    const QString rootsFile = at("guidepost.obj");
    TestDirs::write(rootsFile, "\"A\",\"t\",\"1\",\"2\"\r\n");
    // Anyone may write this file, and its folder belongs to the other user, so ownership is the
    // one thing left to stop the replacement.
    ASSERT_EQ(::chmod(QFile::encodeName(rootsFile).constData(), 0666), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: after setuid the process no longer has the right to change it.
        if (::setgid(otherGid) != 0 || ::setuid(otherUid) != 0)
            ::_exit(3);
        QString childWhy;
        // The child's memory is its own, so the result travels in the exit code: 0 refused over
        // the owner, 1 written, 2 refused for another reason, 3 rights not dropped. _exit keeps
        // the child from running the test's destructors, which belong to the parent.
        const bool written = writeFileAtomically(rootsFile, "x", &childWhy);
        ::_exit(written ? 1 : childWhy.contains(QLatin1String("owner (user root")) ? 0 : 2);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(TestDirs::read(rootsFile), "\"A\",\"t\",\"1\",\"2\"\r\n");
    EXPECT_EQ(ownerOf(rootsFile), uid_t(0));
    EXPECT_EQ(entries(dirs.appDir()),
              QStringList({"guidepost.ini", "guidepost.obj", "uiview32.ini"}));
}

TEST_F(AtomicFile, TemporariesOfKilledWritersAreRemoved)
{
    const QString file = at("guidepost.obj");
    TestDirs::write(file, "old");
    // Left by killed writers: one marked as a write's that nobody holds,
    // one of a process that is gone (as earlier versions named them). One
    // a live write holds, one that only looks alike (a copy made by hand)
    // and one of another name stay.
    const QString abandoned = at("guidepost.obj.Ab3dE9");
    const QString oldStyle = at("guidepost.obj.999999-0-abc.tmp");
    const QString inProgress = at("guidepost.obj.Xy7pQ2");
    // The suffix has six letters, just like Ab3dE9, so the name alone cannot tell it from a
    // leftover. It lacks the mark set below.
    const QString byHand = at("guidepost.obj.backup");
    const QString other = at("guidepost.obj.1");
    for (const QString &f : {abandoned, oldStyle, inProgress, byHand, other})
        TestDirs::write(f, "partial");
    // The sticky bit in 01600 is the mark of a write in progress. Both files carry it, so only the
    // lock tells them apart.
    for (const QString &f : {abandoned, inProgress})
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 01600), 0);
    const int held = ::open(QFile::encodeName(inProgress).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // An flock lock belongs to the open file, not to the process, so the writer in this same
    // process still finds it held. It must stay open until the write is done.
    ASSERT_EQ(::flock(held, LOCK_SH), 0);

    ASSERT_TRUE(writeFileAtomically(file, "new"));
    ::close(held);
    EXPECT_EQ(TestDirs::read(file), "new");
    EXPECT_EQ(modeOf(file) & S_ISVTX, mode_t(0)); // the mark is gone once the write is done
    QStringList left = entries(dirs.appDir());
    // Sorts by character code, capitals before small letters, so Xy7pQ2 comes before backup,
    // unlike the listing's own order, which ignores case.
    left.sort();
    EXPECT_EQ(left, QStringList({"guidepost.obj", "guidepost.obj.1", "guidepost.obj.Xy7pQ2",
                                 "guidepost.obj.backup"}));
}

} // namespace
