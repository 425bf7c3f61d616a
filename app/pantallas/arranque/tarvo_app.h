#pragma once
// The interface around one open application state: the whole-interface scale and zoom keys, and the root
// switcher that shows the welcome, the login or the main frame anew after every change of the state.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "pantallas/arranque/raiz.h"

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
