#pragma once
// The store's entries by the names a query answers to: each command name
// and, for a name with other letters than printable ASCII, its form on the
// air. A query ("?" or "!" and what is asked) answers every entry one of
// whose names begins with what is asked; an empty name stands for "INFO".
// The names are kept sorted, so that the entries a query answers are found
// without reading the others.

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <vector>

namespace guidepost {

class ObjectStore;

class CommandIndex
{
public:
    // Entries found for one query, in store order; most queries find one.
    using Found = QVarLengthArray<qint16, 64>;

    // Reads the names of the store as it stands now.
    void rebuild(const ObjectStore &store);
    // Whether the index was read from the store as it stands.
    bool isCurrent(const ObjectStore &store) const;

    // The entries that the asked name (the query without its "?" or "!")
    // answers, in store order, each once.
    void find(QStringView asked, Found &out) const;

    // The entry's info text as its object carries it on the air
    // (airComment): worked out at its first object after a change of the
    // store, kept only where it differs from the text.
    QString airComment(int entry, const QString &text);

private:
    struct Key
    {
        quint32 offset; // into names_
        quint32 length;
        qint16 entry;
    };

    QStringView key(const Key &k) const { return QStringView(names_).sliced(k.offset, k.length); }

    QString names_; // the keys one after another, in sorted order
    std::vector<Key> keys_; // sorted by name, then entry
    // The first four code units of each key, as one number that sorts as
    // they do: most queries are placed among a few keys by these alone.
    std::vector<quint64> heads_;
    std::vector<qint16> nameless_; // entries with an empty name or air form: "INFO"
    enum class Comment : quint8 { Unknown, AsTyped, Changed };
    std::vector<Comment> comments_; // per entry
    QHash<int, QString> changedComments_;
    quint64 generation_ = 0;
    bool built_ = false;
};

} // namespace guidepost
