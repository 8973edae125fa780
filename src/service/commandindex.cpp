#include "service/commandindex.h"

#include "base/encoding.h"
#include "objects/objectstore.h"
#include "service/airtext.h"

#include <QString>

#include <algorithm>

namespace guidepost {

namespace {

// Code unit by code unit, as QString orders them: the names that begin
// with a text follow one another in this order. Names are short: a plain
// loop costs less than the library's call.
int compare(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i].unicode() < b[i].unicode() ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool before(QStringView a, QStringView b)
{
    return compare(a, b) < 0;
}

// The first four code units, the first in the highest bits; a shorter text
// has zeros after its end (pad), or all ones (the largest head of a text
// beginning with it).
quint64 head(QStringView s, quint16 pad = 0)
{
    quint64 h = 0;
    for (qsizetype i = 0; i < 4; ++i)
        h = h << 16 | (i < s.size() ? s[i].unicode() : pad);
    return h;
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
            const int c = compare(text, o.text);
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
    heads_.clear();
    keys_.reserve(names.size());
    heads_.reserve(names.size());
    for (const Name &n : names) {
        keys_.push_back({quint32(names_.size()), quint32(n.text.size()), n.entry});
        heads_.push_back(head(n.text));
        names_.append(n.text);
    }
    std::sort(nameless_.begin(), nameless_.end());
    nameless_.erase(std::unique(nameless_.begin(), nameless_.end()), nameless_.end());
    comments_.assign(std::size_t(count), Comment::Unknown);
    changedComments_.clear();
    generation_ = store.generation();
    built_ = true;
}

QString CommandIndex::airComment(int entry, const QString &text)
{
    if (entry < 0 || std::size_t(entry) >= comments_.size())
        return guidepost::airComment(text);
    switch (comments_[std::size_t(entry)]) {
    case Comment::AsTyped:
        return text;
    case Comment::Changed:
        return changedComments_.value(entry);
    case Comment::Unknown:
        break;
    }
    QString air = guidepost::airComment(text);
    if (air == text) {
        comments_[std::size_t(entry)] = Comment::AsTyped;
    } else {
        comments_[std::size_t(entry)] = Comment::Changed;
        changedComments_.insert(entry, air);
    }
    return air;
}

bool CommandIndex::isCurrent(const ObjectStore &store) const
{
    return built_ && generation_ == store.generation();
}

void CommandIndex::find(QStringView asked, Found &out) const
{
    out.clear();
    if (asked.isEmpty() || (keys_.empty() && nameless_.empty()))
        return;
    // The names that begin with what is asked follow one another from the
    // first that is not less than it, among those whose heads lie between
    // the smallest and the largest head of a text that begins with it.
    const auto heads = heads_.begin();
    const auto from = keys_.begin() + (std::lower_bound(heads, heads_.end(), head(asked)) - heads);
    const auto to = keys_.begin()
                    + (std::upper_bound(heads, heads_.end(), head(asked, 0xFFFF)) - heads);
    auto it = std::lower_bound(from, to, asked,
                               [this](const Key &k, QStringView a) { return before(key(k), a); });
    for (; it != keys_.end() && key(*it).startsWith(asked); ++it)
        out.append(it->entry);
    if (!nameless_.empty() && asked == QLatin1StringView("INFO"))
        out.append(nameless_.data(), qsizetype(nameless_.size()));
    // An entry may answer by its name and by its air form.
    if (out.size() > 1) {
        std::sort(out.begin(), out.end());
        out.resize(std::unique(out.begin(), out.end()) - out.begin());
    }
}

} // namespace guidepost
