#pragma once
// The root switcher: the welcome, the login or the main frame, faded from one to the next after every change
// of the application state.
#include "widgets/fundido.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class EstadoApp;
class QTimer;

class Raiz : public QWidget {
    Q_OBJECT
public:
    explicit Raiz(EstadoApp& estado, QWidget* padre = nullptr);
    // "bienvenida", "login" or "marco": the screen shown.
    QString clave() const { return _clave; }
    // The frame being built behind the welcome's progress screen, not shown yet.
    QWidget* enCamino() const { return _armando; }
    QWidget* pantalla() const { return _actual; }
    // The switch being drawn now, if any.
    Fundido* fundido() const { return _fundido; }
    // Which screen the state calls for now.
    static QString clavePara(EstadoApp& estado);

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void refrescar();
    void mostrar(QWidget* nueva);
    void armarTramo();
    void siguienteTramo();
    bool tocarLienzo();
    EstadoApp& _estado;
    QString _clave;
    QPointer<QWidget> _actual;
    QPointer<Fundido> _fundido;
    QPointer<QWidget> _armando;  // a Marco
    QPointer<QWidget> _ventanaVigilada;
    bool _tramoPedido = false;
    // The time the pieces took since the window's last frame, and that frame.
    qint64 _usadoNs = 0;
    QElapsedTimer _desdeCuadro;
    QTimer* _pausa = nullptr;
    // The progress screen's last image is painted here at the switch: its memory is touched a stretch at a time
    // while the frame is built, since the first touch of a fresh full-HD image costs more than a frame.
    QImage _lienzo;
    int _filasTocadas = 0;
    // The screen a switch from the progress screen left, hidden: deleted after the switch's first frame, not in it.
    QPointer<QWidget> _porBorrar;
};
