#pragma once
// The root switcher: the welcome, the login or the main frame, faded from one to the next after every change
// of the application state.
#include "widgets/fundido.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class EstadoApp;

class Raiz : public QWidget {
    Q_OBJECT
public:
    explicit Raiz(EstadoApp& estado, QWidget* padre = nullptr);
    // "bienvenida", "login" or "marco".
    QString clave() const { return _clave; }
    QWidget* pantalla() const { return _actual; }
    // The switch being drawn now, if any.
    Fundido* fundido() const { return _fundido; }
    // Which screen the state calls for now.
    static QString clavePara(EstadoApp& estado);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refrescar();
    EstadoApp& _estado;
    QString _clave;
    QPointer<QWidget> _actual;
    QPointer<Fundido> _fundido;
};
