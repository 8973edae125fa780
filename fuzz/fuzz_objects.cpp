// The object file: any bytes read into the store, sorted, written back and
// read again give the same entries.

#include "fuzzcheck.h"
#include "objects/objectstore.h"

#include <memory>

using namespace guidepost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The store is large (2001 entries); two of them live for the whole run.
    static auto first = std::make_unique<ObjectStore>();
    static auto second = std::make_unique<ObjectStore>();
    QStringList warnings;
    first->readObjects(fuzz::bytesOf(data, size), QStringLiteral("guidepost.obj"), &warnings);
    FUZZ_CHECK(first->count() >= 0 && first->count() <= ObjectStore::capacity);
    first->sortObjects();
    for (int i = 1; i < first->count(); ++i)
        FUZZ_CHECK(!(first->at(i).name < first->at(i - 1).name));

    const QByteArray saved = first->objectFileBytes();
    second->readObjects(saved, QStringLiteral("guidepost.obj"));
    FUZZ_CHECK(second->count() == first->count());
    for (int i = 0; i < first->count(); ++i) {
        const InfoObject &a = first->at(i);
        const InfoObject &b = second->at(i);
        FUZZ_CHECK(a.name == b.name);
        FUZZ_CHECK(a.text == b.text);
        FUZZ_CHECK(a.latText == b.latText);
        FUZZ_CHECK(a.lonText == b.lonText);
    }
    FUZZ_CHECK(second->objectFileBytes() == saved);
    return 0;
}
