#pragma once
// The backup panel of the settings: whether the automatic copies work and where they are, saving a copy
// elsewhere (a pen drive) and restoring one after checking it and asking.
#include "plataforma/respaldo.h"
#include "widgets/comunes.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class EstadoApp;
class Titulo;
class QPushButton;
class QVBoxLayout;

class SeccionRespaldo : public QWidget {
    Q_OBJECT
public:
    SeccionRespaldo(EstadoApp& estado, Respaldos& disco, Titulo* titulo, QWidget* padre = nullptr);
    Respaldos& disco;
    Titulo* const titulo;

    BotonPrincipal* botonGuardar() const { return _guardarBoton; }
    QPushButton* botonRecuperar() const { return _recuperarBoton; }
    Aviso* aviso() const { return _aviso; }
    bool ocupado() const { return _ocupado; }

private:
    QCoro::Task<void> _guardar();
    QCoro::Task<void> _recuperar();
    // "3 productos", "1 venta", "0 ventas".
    static QString _cuantos(qint64 n, const QString& palabra);
    using Operacion = std::function<QCoro::Task<void>()>;
    QCoro::Task<void> _hacer(Operacion op);
    QCoro::Task<void> _guardarCopia();
    QCoro::Task<void> _recuperarCopia();
    static void _decir(const QString& texto, bool error);
    void refrescar();
    EstadoApp& _estado;
    bool _ocupado = false;
    QVBoxLayout* _cajaAviso;
    QPointer<Aviso> _aviso;
    QString _claveAviso;
    BotonPrincipal* _guardarBoton;
    QPushButton* _recuperarBoton;
};
