#pragma once
// The station's per-sender tables: pruned on the tick (entries whose time is
// over go, and a table that a flood of senders made large gives its memory
// back once the flood has passed), and bounded in size, so that a flood of
// new senders within the time they are kept cannot hold more memory than
// the bound allows.

#include <QHash>

#include <algorithm>
#include <vector>

namespace guidepost {

template<typename Key, typename Value, typename Expired>
void pruneTable(QHash<Key, Value> &table, Expired expired)
{
    for (auto it = table.begin(); it != table.end();)
        it = expired(it.value()) ? table.erase(it) : std::next(it);
    if (table.capacity() > 1024 && table.size() * 8 < table.capacity())
        table.squeeze();
}

// The size bound of one table, and what it dropped.
class TableBound
{
public:
    explicit TableBound(qsizetype max)
        : max_(std::max<qsizetype>(1, max))
        , threshold_(max_)
    {
    }

    void setMax(qsizetype max)
    {
        max_ = std::max<qsizetype>(1, max);
        threshold_ = max_;
    }
    qsizetype max() const { return max_; }
    // Entries dropped to keep the bound, since the table was made.
    quint64 dropped() const { return dropped_; }

    // A table grown past the bound loses its oldest entries by usedAt(value)
    // (a qint64, larger is later) down to nine tenths of the bound at once,
    // so that the selection is paid once per many new entries, not for
    // each. Entries that keep(key, value) holds never go; while they are
    // more than nine tenths of the bound, the next selection waits for
    // another tenth of it. dropping(key, value) is told of each entry before it goes.
    // Returns how many went. References into the table do not survive it.
    template<typename Key, typename Value, typename UsedAt, typename Keep, typename Dropping>
    qsizetype enforce(QHash<Key, Value> &table, UsedAt usedAt, Keep keep, Dropping dropping)
    {
        if (table.size() <= max_)
            threshold_ = max_;
        if (table.size() <= threshold_)
            return 0;
        const qsizetype target = max_ - max_ / 10;
        std::vector<qint64> times;
        times.reserve(size_t(table.size()));
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            if (!keep(it.key(), it.value()))
                times.push_back(usedAt(it.value()));
        const qsizetype excess = std::min<qsizetype>(table.size() - target,
                                                     qsizetype(times.size()));
        qsizetype gone = 0;
        if (excess > 0) {
            std::nth_element(times.begin(), times.begin() + (excess - 1), times.end());
            const qint64 cut = times[size_t(excess - 1)];
            // All older than the cut go; of those used at the cut itself, as
            // many as the bound still wants.
            qsizetype atCut = excess - std::count_if(times.cbegin(), times.cend(), [cut](qint64 t) {
                                  return t < cut;
                              });
            for (auto it = table.begin(); it != table.end();) {
                const qint64 t = usedAt(it.value());
                if ((t < cut || (t == cut && atCut > 0)) && !keep(it.key(), it.value())) {
                    if (t == cut)
                        --atCut;
                    dropping(it.key(), it.value());
                    it = table.erase(it);
                    ++gone;
                } else {
                    ++it;
                }
            }
        }
        dropped_ += quint64(gone);
        threshold_ = table.size() > target ? table.size() + max_ / 10 : max_;
        return gone;
    }
    template<typename Key, typename Value, typename UsedAt, typename Keep>
    qsizetype enforce(QHash<Key, Value> &table, UsedAt usedAt, Keep keep)
    {
        return enforce(table, usedAt, keep, [](const Key &, const Value &) {});
    }

private:
    qsizetype max_;
    qsizetype threshold_; // above max_ while kept entries alone fill the table
    quint64 dropped_ = 0;
};

} // namespace guidepost
