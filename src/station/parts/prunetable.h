#pragma once
// Pruning of the station's per-sender tables on the tick: entries whose
// time is over go, and a table that a flood of senders made large gives its
// memory back once the flood has passed.

#include <QHash>

namespace guidepost {

template<typename Key, typename Value, typename Expired>
void pruneTable(QHash<Key, Value> &table, Expired expired)
{
    for (auto it = table.begin(); it != table.end();)
        it = expired(it.value()) ? table.erase(it) : std::next(it);
    if (table.capacity() > 1024 && table.size() * 8 < table.capacity())
        table.squeeze();
}

} // namespace guidepost
