// Our files under failure: a saving process killed at random moments leaves
// one of the complete files, never a torn one; a read-only or full folder
// gives a clear message, keeps the file on disk as it was and the store in
// memory as it is.

#include "config/discovery.h"
#include "overlay/overlay.h"
#include "savecases.h"
#include "support/scriptedprompter.h"
#include "support/testdirs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <random>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace guidepost;
using guidepost::test::TestDirs;

namespace {

struct KillCase
{
    const char *mode;
    const char *fileName;
};

// The temporary files of the file's writes that are still in the folder:
// FILE.XXXXXX (QSaveFile's) and FILE.PID-N-R.tmp (earlier versions').
QStringList temporaries(const QString &dir, const char *fileName)
{
    return QDir(dir).entryList({QLatin1String(fileName) + QStringLiteral(".??????"),
                                QLatin1String(fileName) + QStringLiteral(".*.tmp")},
                               QDir::Files | QDir::Hidden);
}

class KilledSave : public ::testing::TestWithParam<KillCase>
{
};

QByteArray completeFile(const char *mode, int which)
{
    return QByteArray(mode) == "objects" ? test::storeBytes(which) : test::settingsBytes(which);
}

} // namespace

namespace {

// Kills of one folder's savers, one after the other: each starts on what
// the kill before it left. Returns the kills that fell inside a save.
int killSaversInTurn(const KillCase &c, const QString &dir, int rounds, unsigned seed,
                     const QList<QByteArray> &complete)
{
    const QString file = dir + QLatin1Char('/') + QLatin1String(c.fileName);
    std::mt19937 rng(seed);
    int midSave = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess saver;
        saver.start(QStringLiteral(GP_SAVE_LOOP), {QLatin1String(c.mode), dir});
        if (!saver.waitForStarted(10000) || !saver.waitForReadyRead(20000)) {
            ADD_FAILURE() << "the saver did not start saving: "
                          << saver.readAllStandardError().toStdString();
            return midSave;
        }
        QThread::usleep(std::uniform_int_distribution<int>(0, 30000)(rng));
        saver.kill(); // SIGKILL: no handler, no clean-up
        if (!saver.waitForFinished(10000) || saver.exitStatus() != QProcess::CrashExit) {
            ADD_FAILURE() << "the saver ended by itself: "
                          << saver.readAllStandardError().toStdString();
            return midSave;
        }
        if (!temporaries(dir, c.fileName).isEmpty())
            ++midSave;

        const QByteArray now = TestDirs::read(file);
        if (complete.indexOf(now) < 0) {
            ADD_FAILURE() << dir.toStdString() << ", round " << round << ": a torn file of "
                          << now.size() << " bytes";
            return midSave;
        }
    }
    return midSave;
}

} // namespace

TEST_P(KilledSave, LeavesOneOfTheCompleteFiles)
{
    const KillCase c = GetParam();
    TestDirs dirs;
    QList<QByteArray> complete;
    for (int k = 0; k < test::saveCaseCount; ++k)
        complete << completeFile(c.mode, k);

    // 60 kills: in four folders side by side, each folder's in turn, so
    // that one saver's start overlaps another's kill.
    constexpr int folders = 4;
    constexpr int rounds = 60;
    QStringList dir;
    for (int f = 0; f < folders; ++f) {
        dir << dirs.appDir() + QStringLiteral("/saves%1").arg(f);
        ASSERT_TRUE(QDir().mkpath(dir.last()));
        TestDirs::write(dir.last() + QLatin1Char('/') + QLatin1String(c.fileName), complete.at(1));
    }
    int midSave[folders] = {};
    std::vector<std::thread> turns;
    for (int f = 0; f < folders; ++f)
        turns.emplace_back([&, f] {
            midSave[f] = killSaversInTurn(c, dir.at(f), rounds / folders, 20240611u + unsigned(f),
                                          complete);
        });
    for (std::thread &t : turns)
        t.join();
    const int during = std::accumulate(std::begin(midSave), std::end(midSave), 0);
    std::printf("[ figures  ] %s: %d kills, %d of them during a save\n", c.mode, rounds, during);
    RecordProperty("kills", rounds);
    RecordProperty("kills_during_save", during);

    // A temporary file left by a kill does not stand in the way of the next
    // save, which clears it away.
    for (const QString &d : std::as_const(dir)) {
        SCOPED_TRACE(d.toStdString());
        const QString file = d + QLatin1Char('/') + QLatin1String(c.fileName);
        if (QByteArray(c.mode) == "objects") {
            auto store = std::make_unique<ObjectStore>();
            ASSERT_TRUE(store->loadObjects(d));
            test::fillStore(*store, 3);
            ASSERT_TRUE(store->saveObjects(d));
            EXPECT_EQ(TestDirs::read(file), complete.at(3));
        } else {
            ASSERT_TRUE(changeConfig(d, QStringLiteral("INFO_OBJECT_TEXT="), test::settingsValue(2),
                                     false));
            EXPECT_EQ(TestDirs::read(file), complete.at(2));
            Settings s;
            ASSERT_TRUE(loadParams(d, s));
            EXPECT_EQ(s.INFO_OBJECT_TEXT, test::settingsValue(2));
        }
        EXPECT_EQ(temporaries(d, c.fileName), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, KilledSave,
                         ::testing::Values(KillCase{"objects", "guidepost.obj"},
                                           KillCase{"settings", "guidepost.ini"}),
                         [](const auto &param) { return std::string(param.param.mode); });

TEST(ConcurrentSave, TwoProcessesSavingOneFileNeverFail)
{
    // A saver stops with a message at its first failed write; two at once
    // on one file must both keep going, and the file stays whole.
    TestDirs dirs;
    const QString file = dirs.appDir() + QStringLiteral("/guidepost.obj");
    QProcess savers[2];
    for (QProcess &saver : savers) {
        saver.start(QStringLiteral(GP_SAVE_LOOP), {QStringLiteral("objects"), dirs.appDir()});
        ASSERT_TRUE(saver.waitForStarted(10000));
    }
    for (QProcess &saver : savers)
        ASSERT_TRUE(saver.waitForReadyRead(20000)) << saver.readAllStandardError().toStdString();
    QThread::msleep(700);
    for (QProcess &saver : savers) {
        EXPECT_EQ(saver.state(), QProcess::Running) << saver.readAllStandardError().toStdString();
        saver.kill();
        saver.waitForFinished(10000);
    }
    QList<QByteArray> complete;
    for (int k = 0; k < test::saveCaseCount; ++k)
        complete << test::storeBytes(k);
    EXPECT_GE(complete.indexOf(TestDirs::read(file)), 0);
}

// ------------------------------------------------------------------------
// Folders that refuse writing. As root, permissions stop nothing, so the
// folder is a small tmpfs of the test's own, remounted read-only or filled.

namespace {

enum class Refusal { ReadOnly, Full };

class RefusingFolder
{
public:
    explicit RefusingFolder(const QString &dir)
        : dir_(dir)
    {
        if (::geteuid() != 0)
            return; // permissions do the work
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0,
                           "size=2m,mode=0755")
                   == 0;
    }
    ~RefusingFolder()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
        else
            QFile::setPermissions(dir_, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ExeOwner);
    }
    RefusingFolder(const RefusingFolder &) = delete;
    RefusingFolder &operator=(const RefusingFolder &) = delete;

    // Empty when the folder could not be made to refuse this way.
    QString refuse(Refusal how)
    {
        if (how == Refusal::ReadOnly) {
            if (mounted_)
                return ::mount("tmpfs", QFile::encodeName(dir_).constData(), "tmpfs",
                               MS_REMOUNT | MS_RDONLY, "size=2m")
                               == 0
                           ? QStringLiteral("read-only tmpfs")
                           : QString();
            return QFile::setPermissions(dir_, QFileDevice::ReadOwner | QFileDevice::ExeOwner)
                       ? QStringLiteral("folder without write permission")
                       : QString();
        }
        if (!mounted_)
            return {};
        // Fill to the last byte: first in large pieces, then in small ones.
        QFile filler(dir_ + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return {};
        for (qsizetype piece : {qsizetype(1) << 16, qsizetype(4096), qsizetype(1)}) {
            const QByteArray bytes(piece, 'x');
            while (filler.write(bytes) == piece) { }
        }
        return QStringLiteral("full tmpfs");
    }

    bool usable() const { return mounted_ || ::geteuid() != 0; }

private:
    QString dir_;
    bool mounted_ = false;
};

class RefusedWrite : public ::testing::TestWithParam<Refusal>
{
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<RefusingFolder>(dirs_.appDir());
        if (!folder_->usable())
            GTEST_SKIP() << "cannot mount a tmpfs here, and root ignores permissions";
    }
    void TearDown() override { folder_.reset(); }

    QString refuse()
    {
        const QString how = folder_->refuse(GetParam());
        if (how.isEmpty())
            return {};
        return how;
    }

    TestDirs dirs_;
    std::unique_ptr<RefusingFolder> folder_;
};

QString refusalName(Refusal r)
{
    return r == Refusal::ReadOnly ? QStringLiteral("ReadOnly") : QStringLiteral("Full");
}

// The words the system uses for the refusal, as the message must carry them.
bool namesTheCause(const QString &message)
{
    return message.contains(QLatin1String("Read-only file system"))
           || message.contains(QLatin1String("No space left on device"))
           || message.contains(QLatin1String("Permission denied"))
           || message.contains(QLatin1String("is not writable"));
}

} // namespace

TEST_P(RefusedWrite, ObjectFileAndStoreAreKept)
{
    const QString app = dirs_.appDir();
    const QString file = app + QStringLiteral("/guidepost.obj");
    auto store = std::make_unique<ObjectStore>();
    test::fillStore(*store, 1);
    ASSERT_TRUE(store->saveObjects(app));
    const QByteArray before = TestDirs::read(file);
    test::fillStore(*store, 0);
    const QByteArray wanted = store->objectFileBytes();

    if (refuse().isEmpty())
        GTEST_SKIP() << "this folder cannot be made " << refusalName(GetParam()).toStdString();
    QString error;
    ASSERT_FALSE(store->saveObjects(app, &error));
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    EXPECT_TRUE(namesTheCause(error)) << error.toStdString();
    EXPECT_EQ(TestDirs::read(file), before);
    EXPECT_EQ(temporaries(app, "guidepost.obj"), QStringList());
    // The store keeps what the operator made, ready for a later save.
    EXPECT_EQ(store->count(), ObjectStore::capacity);
    EXPECT_EQ(store->objectFileBytes(), wanted);
}

TEST_P(RefusedWrite, SettingsFileIsKept)
{
    const QString app = dirs_.appDir();
    TestDirs::write(app + QStringLiteral("/guidepost.ini"), test::settingsBase());
    if (refuse().isEmpty())
        GTEST_SKIP() << "this folder cannot be made " << refusalName(GetParam()).toStdString();

    const FileResult r = changeConfig(app, QStringLiteral("INFO_OBJECT_TEXT="),
                                      test::settingsValue(3), false);
    ASSERT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QLatin1String("guidepost.ini"))) << r.error.toStdString();
    EXPECT_TRUE(namesTheCause(r.error)) << r.error.toStdString();
    EXPECT_EQ(TestDirs::read(app + QStringLiteral("/guidepost.ini")), test::settingsBase());
    EXPECT_EQ(temporaries(app, "guidepost.ini"), QStringList());
    Settings s;
    ASSERT_TRUE(loadParams(app, s));
    EXPECT_EQ(s.INFO_OBJECT_TEXT, QStringLiteral("first"));
}

TEST_P(RefusedWrite, OverlayExportKeepsTheFormerExport)
{
    // The station folder is the refusing one; its Overlays folder exists.
    const QString host = dirs_.appDir() + QLatin1Char('/');
    ASSERT_TRUE(QDir(host).mkdir(QStringLiteral("Overlays")));
    const QString exported = host + QStringLiteral("Overlays/expGuidepost.pos");
    TestDirs::write(exported, "*UI-Guidepost Generated Overlay File\r\n");
    HostLocator locator;
    locator.setOverride(host);
    auto store = std::make_unique<ObjectStore>();
    test::fillStore(*store, 0);
    if (refuse().isEmpty())
        GTEST_SKIP() << "this folder cannot be made " << refusalName(GetParam()).toStdString();

    test::ScriptedPrompter prompter({QStringLiteral("expGuidepost.pos")});
    EXPECT_TRUE(exportOverlayFile(*store, locator, prompter).isEmpty());
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(
        prompter.messages.at(0).startsWith(QLatin1String("Overlay File Could Not Be Created")))
        << prompter.messages.at(0).toStdString();
    EXPECT_TRUE(namesTheCause(prompter.messages.at(0))) << prompter.messages.at(0).toStdString();
    EXPECT_EQ(TestDirs::read(exported), QByteArray("*UI-Guidepost Generated Overlay File\r\n"));
    EXPECT_EQ(QDir(host + QStringLiteral("Overlays")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("expGuidepost.pos")});
}

TEST_P(RefusedWrite, RegistrationSaysItCouldNotRegister)
{
    const QString host = dirs_.appDir() + QLatin1Char('/');
    HostLocator locator;
    locator.setOverride(host);
    if (refuse().isEmpty())
        GTEST_SKIP() << "this folder cannot be made " << refusalName(GetParam()).toStdString();

    const FileResult r = registerAddOn(locator, QStringLiteral("/opt/guidepost/guidepost"));
    ASSERT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QLatin1String("could not register"))) << r.error.toStdString();
    EXPECT_TRUE(namesTheCause(r.error)) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(host + QStringLiteral("Guidepost.XTR")));
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedWrite, ::testing::Values(Refusal::ReadOnly, Refusal::Full),
                         [](const auto &param) { return refusalName(param.param).toStdString(); });
