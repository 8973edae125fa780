#pragma once
// KISS bytes to packets and back, for tests that play a TNC.

#include "station/codec/ax25.h"
#include "station/codec/kiss.h"
#include "station/codec/packet.h"

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace guidepost::test {

// The KISS frames in bytes, each with its TNC port.
inline QList<kiss::Frame> kissFrames(const QByteArray &bytes)
{
    kiss::Decoder d;
    return d.feed(bytes);
}

inline QList<Packet> kissPackets(const QByteArray &bytes)
{
    kiss::Decoder d;
    QList<Packet> out;
    for (const kiss::Frame &f : d.feed(bytes))
        if (const auto p = ax25::decodeUiFrame(f.data))
            out << *p;
    return out;
}

// The KISS frame of a packet written as TNC2 text (which must parse).
inline QByteArray kissOf(const char *tnc2, int channel = 0)
{
    return kiss::encode(*ax25::encodeUiFrame(*parseTnc2(tnc2)), channel);
}

// A KISS TNC on loopback (an ephemeral port): what its latest client sent
// collects in `in`.
struct KissTnc
{
    QTcpServer server;
    QTcpSocket *client = nullptr;
    QByteArray in;

    KissTnc()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            client = server.nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead, [this] { in += client->readAll(); });
        });
    }
    QString description() const
    {
        return QStringLiteral("kiss-tcp:127.0.0.1:%1").arg(server.serverPort());
    }
};

} // namespace guidepost::test
