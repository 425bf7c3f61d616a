#pragma once
// The interface around one open application state: the whole-interface scale and zoom keys, and the root
// switcher that shows the welcome, the login or the main frame anew after every change of the state.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "widgets/fundido.h"

class EstadoApp;
class AjustePantalla;


class TarvoApp : public QWidget {
    Q_OBJECT
public:
    explicit TarvoApp(EstadoApp& estado, QWidget* padre = nullptr);
    ~TarvoApp() override;
    AjustePantalla* ajuste() const { return _ajuste; }

private:
    EstadoApp& _estado;
    AjustePantalla* _ajuste;
};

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
