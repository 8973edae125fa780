// Replays a fuzz target's seeds and the inputs that once broke it
// (regressions/NAME), so every build and the sanitizer build check them.

#include <QDir>
#include <QFile>

#include <cstdint>
#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

TEST(FuzzReplay, SeedsAndRegressionsRunClean)
{
    int inputs = 0;
    for (const char *folder : {GP_FUZZ_CORPUS, GP_FUZZ_REGRESSIONS}) {
        const QDir dir(QString::fromUtf8(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            const QByteArray bytes = f.readAll();
            SCOPED_TRACE(f.fileName().toStdString());
            // A broken property aborts the process, which fails this test.
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                   size_t(bytes.size()));
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0) << "no seeds in " << GP_FUZZ_CORPUS;
}
