#pragma once
#include "plataforma/respaldo.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Aviso;
class BotonPrincipal;
class QVBoxLayout;

// Where the cannot-open screen (and the start-up) find the automatic copies.
using FabricaRespaldos = std::function<QCoro::Task<std::shared_ptr<RespaldosDisco>>()>;

// The cannot-open screen: the failure in plain words, "Reintentar" and the newest three automatic copies.
class NoAbrio : public QWidget {
    Q_OBJECT
public:
    NoAbrio(std::exception_ptr error, FabricaRespaldos respaldos, std::function<QCoro::Task<void>()> reintentar,
             QWidget* padre = nullptr);

    BotonPrincipal* botonReintentar() const { return _reintentar; }
    // The copy buttons now shown, newest first.
    QList<QWidget*> botonesCopia() const;
    bool ocupado() const { return _ocupado; }
    std::optional<QString> mensaje() const { return _mensaje; }
    // The copies are loaded (or there are none).
    bool copiasCargadas() const { return _cargadas; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QCoro::Task<void> _recuperar(CopiaRespaldo copia);
    QCoro::Task<void> _cargar();
    void _refrescar();
    std::exception_ptr _error;
    FabricaRespaldos _respaldos;
    std::function<QCoro::Task<void>()> _reintentarFn;
    std::shared_ptr<RespaldosDisco> _disco;
    std::vector<CopiaRespaldo> _copias;
    bool _ocupado = false, _cargadas = false, _mostrado = false;
    std::optional<QString> _mensaje;
    BotonPrincipal* _reintentar;
    QWidget* _zonaCopias;
    QVBoxLayout* _capaCopias;
    QPointer<Aviso> _aviso;
    QVBoxLayout* _capaAviso;
};
