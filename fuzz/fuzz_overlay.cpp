// Overlay import over arbitrary bytes: it must never write past the store,
// never bring a name twice, and always say how many came in.

#include "objects/objectstore.h"
#include "overlay/overlay.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace guidepost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static auto store = std::make_unique<ObjectStore>();
    // The first byte decides how full the store is before the import.
    const int before = size ? (data[0] % 4 == 0 ? ObjectStore::capacity - 2 : data[0] % 3) : 0;
    store->setBcount(0);
    for (int i = 0; i < before; ++i) {
        store->objects[std::size_t(i)].name = QStringLiteral("PRE%1").arg(i);
        store->setBcount(qint16(i + 1));
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ImportResult r = importOverlayBytes(*store, bytes, QStringLiteral("fuzz.pos"));

    if (store->objectCount > ObjectStore::capacity || store->objectCount != before + r.imported)
        std::abort();
    QSet<QString> names;
    for (int i = 0; i < store->objectCount; ++i)
        names.insert(store->objects[std::size_t(i)].name);
    if (names.size() != store->objectCount)
        std::abort();
    if (!r.message.endsWith(QStringLiteral(" New Objects Imported")))
        std::abort();
    if (!r.complete && r.stoppedAtLine < 1)
        std::abort();
    return 0;
}
