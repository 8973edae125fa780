// Overlay import over arbitrary bytes: it must never write past the store,
// never bring a name twice, and always say how many came in (on a line of
// its own).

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
    QList<InfoObject> entries(before);
    for (int i = 0; i < before; ++i)
        entries[i].name = QStringLiteral("PRE%1").arg(i);
    store->replaceAll(entries);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ImportResult r = importOverlayBytes(*store, bytes, QStringLiteral("fuzz.pos"));

    if (store->count() > ObjectStore::capacity || store->count() != before + r.imported)
        std::abort();
    QSet<QString> names;
    for (int i = 0; i < store->count(); ++i)
        names.insert(store->at(i).name);
    if (names.size() != store->count())
        std::abort();
    // The count is a line of its own; notes on what was changed may follow.
    if (!r.message.split(QLatin1Char('\n'))
             .contains(QString::number(r.imported) + QStringLiteral(" New Objects Imported")))
        std::abort();
    if (!r.complete && r.stoppedAtLine < 1)
        std::abort();
    return 0;
}
