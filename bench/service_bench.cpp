// The information service's costs: received lines per second, one message
// against a full store, and the "?INFO" reply for 2001 names, with a host
// that does nothing.

#include "service/infoservice.h"

#include <QStringList>

#include <benchmark/benchmark.h>
#include <random>

using namespace guidepost;

namespace {

class NullAddOn : public UivAddOn
{
public:
    QString GetData() override { return {}; }
    UivMap *GetMap() override { return nullptr; }
    bool PlotObject(UivObject &) override { return true; }
    long sent = 0;
    bool KillObject(QString &, qint32) override { return true; }
    bool SendMessage(QString &, QString &, qint16 &, QString &, const QString &text) override
    {
        benchmark::DoNotOptimize(text.size());
        ++sent;
        return true;
    }
};

struct Fixture
{
    Settings settings;
    ObjectStore store;
    HostObjects host;
    InfoService service{settings, store, host};

    Fixture()
    {
        host.mUIV = std::make_unique<NullAddOn>();
        host.mUivPlot = std::make_unique<NullAddOn>();
        host.mUivObject = std::make_unique<SimpleUivObject>();
        settings.CALLSIGN = QStringLiteral("DB0GP");
    }

    // Distinct command names of up to eight letters, each its own base name.
    void fill(int count)
    {
        QList<InfoObject> entries;
        for (int i = 0; i < count; ++i) {
            QString name;
            for (int n = i + 1; n > 0; n /= 26)
                name.prepend(QChar(u'A' + n % 26));
            name = QStringLiteral("CMD") + name;
            entries.append({name, QStringLiteral("Info text for ") + name,
                            QStringLiteral("5241.00N"), QStringLiteral("00230.00W"), 52.68, -2.5});
        }
        store.replaceAll(entries);
    }
};

QString line(const QString &header, int port, const QString &info)
{
    return QStringLiteral("*") + header + QStringLiteral(" <UI Port=%1>:\r\n").arg(port) + info
           + QStringLiteral("\r\n");
}

// Received traffic as a busy channel carries it: mostly positions and
// weather, some status, messages between other stations, acks, bulletins,
// messages to the station itself, and digipeated copies heard again at once.
QStringList trafficMix(int count)
{
    std::mt19937 rng(11);
    const QStringList calls = {QStringLiteral("DL1ABC-9"), QStringLiteral("G4XYZ-7"),
                               QStringLiteral("OE5KLM"),   QStringLiteral("PA3DEF-1"),
                               QStringLiteral("F4GHI-5"),  QStringLiteral("DB0WX")};
    QStringList out;
    int n = 0;
    while (out.size() < count) {
        const QString from = calls[int(rng() % calls.size())];
        const QString header = from + QStringLiteral(">APRS,WIDE1-1,WIDE2-1");
        const int port = 1 + int(rng() % 2);
        QString info;
        switch (rng() % 20) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            info = QStringLiteral("!5241.%1N/00230.%2W>Mobile %3")
                       .arg(int(rng() % 100), 2, 10, QLatin1Char('0'))
                       .arg(int(rng() % 100), 2, 10, QLatin1Char('0'))
                       .arg(n);
            break;
        case 8:
        case 9:
        case 10:
            info = QStringLiteral("@%1z5241.00N/00230.00W_090/005g010t045r000p000h80b10132")
                       .arg(100000 + n % 900000);
            break;
        case 11:
        case 12:
            info = QStringLiteral(">Net tonight 20:00 local %1").arg(n);
            break;
        case 13:
        case 14:
            info = QStringLiteral(":OTHER-5  :Hello there number %1{%2").arg(n).arg(n % 100);
            break;
        case 15:
            info = QStringLiteral(":DL1ABC-9 :ack%1").arg(n % 100);
            break;
        case 16:
            info = QStringLiteral(":BLN1     :Club meeting on Friday %1").arg(n);
            break;
        case 17:
            info = QStringLiteral(":OTHER-5  :?CMDAB{%1").arg(n % 100);
            break;
        case 18:
            info = QStringLiteral(":DB0GP    :?INFO{%1").arg(n % 100);
            break;
        default:
            info = QStringLiteral("`(_fl\x1C->/`\"4V}_%");
            break;
        }
        const QString l = line(header, port, info);
        out << l;
        if (rng() % 4 == 0) // heard again through a digipeater
            out << line(from + QStringLiteral(">APRS,DIGI*,WIDE2-1"), port, info);
        ++n;
    }
    return out;
}

void BM_parseAPRSData(benchmark::State &state)
{
    Fixture f;
    f.fill(50);
    const QStringList lines = trafficMix(4096);
    qsizetype i = 0;
    for (auto _ : state) {
        f.service.parseAPRSData(lines[i]);
        if (++i == lines.size()) {
            i = 0;
            f.service.timer4Tick();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_parseAPRSData);

void askStation(Fixture &f, const QString &text)
{
    QString cs = QStringLiteral("DL1ABC-9"), eff = QStringLiteral("WIDE1-1"),
            ret = QStringLiteral("WIDE2-2"), type = QStringLiteral("A"), t = text;
    qint16 port = 1;
    bool done = false;
    f.service.mUIV_NotifyRemoteCommand(cs, eff, ret, port, type, t, done);
    benchmark::DoNotOptimize(done);
}

// A message that matches nothing, then the fixed replies; the argument is
// the number of entries in the store (0: what a query costs without them).
void BM_handleMessage_miss(benchmark::State &state)
{
    Fixture f;
    f.fill(int(state.range(0)));
    for (auto _ : state)
        askStation(f, QStringLiteral("?NOSUCH"));
}
BENCHMARK(BM_handleMessage_miss)->Arg(0)->Arg(ObjectStore::capacity);

// A message that matches one entry: its text, its object and its withdrawal;
// the argument is the number of entries (1: that entry alone).
void hitStore(Fixture &f, int count)
{
    f.fill(count);
    if (!f.store.contains(QStringLiteral("CMDBXY")))
        f.store.replaceAll(
            {{QStringLiteral("CMDBXY"), QStringLiteral("Info text for CMDBXY"),
              QStringLiteral("5241.00N"), QStringLiteral("00230.00W"), 52.68, -2.5}});
}

void BM_handleMessage_hit(benchmark::State &state)
{
    Fixture f;
    hitStore(f, int(state.range(0)));
    for (auto _ : state) {
        askStation(f, QStringLiteral("?CMDBXY"));
        f.service.withdrawalCount = 0;
    }
}
BENCHMARK(BM_handleMessage_hit)->Arg(1)->Arg(ObjectStore::capacity);

// The same message overheard.
void BM_handleMessage_overheard(benchmark::State &state)
{
    Fixture f;
    hitStore(f, int(state.range(0)));
    for (auto _ : state) {
        bool done = false;
        f.service.directRequest = false;
        f.service.handleMessage(QStringLiteral("DL1ABC-9"), f.settings.DEFAULT_PATH,
                                f.settings.DEFAULT_PATH, 1, QStringLiteral("A"),
                                QStringLiteral("?CMDBXY"), done);
        f.service.timer4Tick();
    }
}
BENCHMARK(BM_handleMessage_overheard)->Arg(1)->Arg(ObjectStore::capacity);

// "?INFO" with 2001 names: the command list built and sent in 47-character lines.
void BM_infoReply(benchmark::State &state)
{
    Fixture f;
    f.fill(ObjectStore::capacity);
    auto &addOn = static_cast<NullAddOn &>(*f.host.mUIV);
    for (auto _ : state) {
        addOn.sent = 0;
        askStation(f, QStringLiteral("?INFO"));
    }
    state.counters["messages"] = double(addOn.sent);
}
BENCHMARK(BM_infoReply);

} // namespace

BENCHMARK_MAIN();
