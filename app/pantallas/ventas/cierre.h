#pragma once
// The shift section: open a shift with its opening float, close it by counting the drawer, and the previous
// closings. Anyone logged in may use it; the shift rules live in RepoTurnos.
#include "modelos.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class EstadoApp;
class Encabezado;
class CampoPesos;
class BotonPrincipal;
class FilaValor;
class FilaDeslizable;
class QLabel;
class QVBoxLayout;
class QGridLayout;
class QFrame;

class PantallaCierre : public QWidget {
    Q_OBJECT
public:
    explicit PantallaCierre(EstadoApp& estado, QWidget* padre = nullptr);

    // The difference sentence of counted - expected.
    static QString textoDiferencia(qint64 diferencia);
    static bool esDemasiado(qint64 pesos);

    Encabezado* encabezado() const { return _encabezado; }
    CampoPesos* fondo() const { return _fondo; }
    CampoPesos* contadoCampo() const { return _contadoCampo; }
    BotonPrincipal* botonCerrar() const { return _botonCerrar; }
    std::optional<qint64> contado() const { return _contado; }
    // The result box's word ("Cuadra", "Falta", "Sobra") and amount, empty while nothing is counted.
    QString resultado() const;
    QString montoResultado() const;
    QString avisoPendientes() const;
    // The history as shown: one row of cell texts per closed shift.
    QList<QStringList> historial() const { return _filasHistorial; }
    QWidget* sinHistorial() const { return _sinHistorial; }
    FilaValor* fila(const QString& nombre) const;

private:
    void refrescar();
    void _abrir();
    QCoro::Task<void> _cerrar();
    void _construirAbierto(const Turno& turno);
    void _construirApertura();
    void _mostrarResultado();
    void _tablaHistorial(const QList<Turno>& turnos);

    EstadoApp& _estado;
    QPointer<Encabezado> _encabezado;
    QVBoxLayout* _lugarEncabezado;
    QVBoxLayout* _lugarTurno;
    QPointer<QWidget> _panelTurno;
    QString _turnoMostrado;  // id of the shift the panels show; "-" for the opening panel
    QPointer<CampoPesos> _fondo;
    QPointer<CampoPesos> _contadoCampo;
    QPointer<BotonPrincipal> _botonAbrir;
    QPointer<BotonPrincipal> _botonCerrar;
    QPointer<QWidget> _cajaResultado;
    QPointer<QLabel> _palabraResultado;
    QPointer<QWidget> _montoResultado;
    QPointer<QVBoxLayout> _lugarPendientes;
    QPointer<QFrame> _pendientes;
    std::optional<qint64> _contado;
    ResumenTurno _resumen;
    QVBoxLayout* _lugarHistorial;
    QPointer<QWidget> _historial;
    QPointer<QWidget> _sinHistorial;
    QList<QStringList> _filasHistorial;
    bool _cerrando = false;
};
