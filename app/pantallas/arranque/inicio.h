#pragma once
// The root of the interface for the whole process: opens the application state, shows the progress screen, the
// application, or the cannot-open screen, owns the backup and update timers and is the only place that
// creates, disposes and recreates the state.
#include "actualizacion.h"
#include "pantallas/arranque/abriendo.h"
#include "pantallas/arranque/no_abrio.h"
#include "plataforma/respaldo.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EstadoApp;
class QTimer;
class QLabel;
class QVBoxLayout;
class BotonPrincipal;
class Aviso;

using FabricaEstado = std::function<QCoro::Task<std::unique_ptr<EstadoApp>>()>;
using BuscadorActualizacion = std::function<QCoro::Task<std::optional<Actualizacion>>()>;

class Inicio : public QWidget {
    Q_OBJECT
public:
    // Timer periods in ms, from each successful opening.
    static constexpr int kPrimerRespaldoMs = 15'000, kCadaRespaldoMs = 7'200'000;
    static constexpr int kPrimeraBusquedaMs = 20'000, kCadaBusquedaMs = 14'400'000;

    explicit Inicio(FabricaEstado crearEstado = {}, FabricaRespaldos respaldos = {},
                    BuscadorActualizacion buscar = {}, QWidget* padre = nullptr);
    ~Inicio() override;

    EstadoApp* estado() const { return _estado.get(); }
    int generacion() const { return _generacion; }
    // The failure of the last opening, when the cannot-open screen is shown.
    std::exception_ptr error() const { return _error; }
    // What is shown now: the progress screen, the cannot-open screen or the application.
    QWidget* vista() const { return _vista; }
    const std::vector<QPointer<QTimer>>& temporizadores() const { return _temporizadores; }

protected:
    void showEvent(QShowEvent*) override;

private:
    QCoro::Task<void> _abrir();
    QCoro::Task<void> _reiniciar();
    // The update check of one timer tick: the result goes to the state only when it is still the same one.
    QCoro::Task<void> _buscar(QPointer<EstadoApp> estado);
    void _programar(EstadoApp* estado);
    void _cancelarTemporizadores();
    void _mostrar();
    FabricaEstado _crearEstado;
    FabricaRespaldos _respaldos;
    BuscadorActualizacion _buscarActualizacion;
    std::unique_ptr<EstadoApp> _estado;
    std::exception_ptr _error;
    int _generacion = 0;
    bool _abierto = false;
    std::vector<QPointer<QTimer>> _temporizadores;
    QPointer<QWidget> _vista;
    QPointer<QWidget> _vistaVieja;
    QVBoxLayout* _capa;
};
