#include "service/commandindex.h"

#include "base/encoding.h"
#include "objects/objectstore.h"
#include "service/airtext.h"

#include <QString>

#include <algorithm>

namespace guidepost {

namespace {

// Code unit by code unit, as QString orders them: the names that begin
// with a text follow one another in this order.
bool before(QStringView a, QStringView b)
{
    return a.compare(b) < 0;
}

} // namespace

void CommandIndex::rebuild(const ObjectStore &store)
{
    struct Name
    {
        QStringView text;
        qint16 entry;
        bool operator<(const Name &o) const
        {
            const int c = text.compare(o.text);
            return c != 0 ? c < 0 : entry < o.entry;
        }
    };
    const int count = std::clamp(int(store.count()), 0, int(ObjectStore::capacity));
    std::vector<std::pair<QString, qint16>> airForms; // kept while their views are sorted
    std::vector<Name> names;
    names.reserve(std::size_t(count));
    nameless_.clear();
    for (int i = 0; i < count; ++i) {
        const QString &name = store.at(i).name;
        const auto entry = qint16(i);
        if (name.isEmpty())
            nameless_.push_back(entry);
        else
            names.push_back({name, entry});
        // Most names go on the air as they are; the others also answer to
        // their form on the air, the one the command list offers.
        if (!isPrintableAscii(name))
            airForms.emplace_back(airObjectName(name), entry);
    }
    std::vector<Name> airNames;
    for (const auto &[form, entry] : airForms) {
        if (form.isEmpty())
            nameless_.push_back(entry);
        else
            airNames.push_back({form, entry});
    }
    // A sorted store (as it is read) needs no sorting of its names.
    if (!std::is_sorted(names.begin(), names.end()))
        std::sort(names.begin(), names.end());
    std::sort(airNames.begin(), airNames.end());
    const auto middle = names.insert(names.end(), airNames.begin(), airNames.end());
    std::inplace_merge(names.begin(), middle, names.end());

    names_.clear();
    keys_.clear();
    keys_.reserve(names.size());
    for (const Name &n : names) {
        keys_.push_back({quint32(names_.size()), quint32(n.text.size()), n.entry});
        names_.append(n.text);
    }
    std::sort(nameless_.begin(), nameless_.end());
    nameless_.erase(std::unique(nameless_.begin(), nameless_.end()), nameless_.end());
    generation_ = store.generation();
    built_ = true;
}

bool CommandIndex::isCurrent(const ObjectStore &store) const
{
    return built_ && generation_ == store.generation();
}

void CommandIndex::find(QStringView asked, Found &out) const
{
    out.clear();
    if (asked.isEmpty())
        return;
    // The names that begin with what is asked follow one another from the
    // first that is not less than it.
    auto it = std::lower_bound(keys_.begin(), keys_.end(), asked,
                               [this](const Key &k, QStringView a) { return before(key(k), a); });
    for (; it != keys_.end() && key(*it).startsWith(asked); ++it)
        out.append(it->entry);
    if (asked == QLatin1StringView("INFO"))
        out.append(nameless_.data(), qsizetype(nameless_.size()));
    // An entry may answer by its name and by its air form.
    if (out.size() > 1) {
        std::sort(out.begin(), out.end());
        out.resize(std::unique(out.begin(), out.end()) - out.begin());
    }
}

} // namespace guidepost
