#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests: answers paths from a table (query strings ignored).
#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

class ServidorPrueba : public QObject {
public:
    struct Respuesta {
        int estado = 200;
        QByteArray cuerpo;
        QByteArray crudo;  // when set, sent as it is instead (a broken or cut-short answer)
        Respuesta() = default;
        Respuesta(int e, QByteArray c, QByteArray cr = {}) : estado(e), cuerpo(std::move(c)), crudo(std::move(cr)) {}
    };
    QHash<QString, Respuesta> rutas;
    QStringList pedidos;

    ServidorPrueba() {
        _srv.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_srv, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = _srv.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { atender(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(_srv.serverPort()); }

private:
    void atender(QTcpSocket* s) {
        QByteArray& b = _buffers[s];
        b += s->readAll();
        if (!b.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> linea = b.left(b.indexOf("\r\n")).split(' ');
        _buffers.remove(s);
        QString ruta = linea.size() > 1 ? QString::fromUtf8(linea[1]) : QString();
        ruta = ruta.section(QLatin1Char('?'), 0, 0);
        pedidos << ruta;
        Respuesta r = rutas.value(ruta, Respuesta{404, "no", {}});
        QByteArray resp = !r.crudo.isEmpty() ? r.crudo : "HTTP/1.1 " + QByteArray::number(r.estado) + " X\r\nContent-Length: " +
                          QByteArray::number(r.cuerpo.size()) + "\r\nConnection: close\r\n\r\n" + r.cuerpo;
        s->write(resp);
        s->disconnectFromHost();
    }
    QTcpServer _srv;
    QHash<QTcpSocket*, QByteArray> _buffers;
};
