#pragma once
// One running copy per executable path and user. The name comes from MutexName; the user's runtime folder plays
// the part of the session namespace. The first copy holds a lock on "<name>.lock" for its whole life and answers
// on the local socket "<name>.sock": a second start asks it to bring its window forward and then ends.
#include <QPointer>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace anfitrion {

class GuardiaInstancia {
public:
    // `carpeta`: where the lock and the socket live; empty: the user's runtime folder.
    explicit GuardiaInstancia(QString carpeta = {});
    ~GuardiaInstancia();
    GuardiaInstancia(const GuardiaInstancia&) = delete;
    GuardiaInstancia& operator=(const GuardiaInstancia&) = delete;

    // True when another copy of this executable was found and brought forward: this copy must end. False when
    // this copy is the first (it then holds the lock) or when no window answered within the tries.
    bool ActivateRunningInstance();

    // From now on, answer second starts on behalf of `ventana` (needs the Qt application). Only the lock's
    // holder listens.
    void atender(QWidget* ventana);

    QString nombre() const { return _nombre; }

private:
    void responder(QLocalSocket* s);

    QString _carpeta;
    QString _nombre;
    QString _propia;
    int _fd = -1;
    std::unique_ptr<QLocalServer> _servidor;
    QPointer<QWidget> _ventana;
};

}  // namespace anfitrion
