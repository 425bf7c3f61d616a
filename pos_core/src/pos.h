#pragma once
// The one object through which the application reaches the core: the open database, its repositories and
// outbox queue, the shop settings with their role checks, and the first-run, download and restore steps.
#include "db/base_local.h"
#include "db/clientes.h"
#include "db/productos.h"
#include "db/turnos.h"
#include "db/usuarios.h"
#include "db/ventas.h"
#include "modelos.h"
#include "pdf/boleta_pdf.h"
#include "sync/cola.h"

#include <QList>
#include <QString>
#include <map>
#include <memory>
#include <optional>

class Pos {
public:
    static std::unique_ptr<Pos> abrir(const QString& ruta);
    explicit Pos(std::unique_ptr<BaseLocal> base);
    ~Pos();
    Pos(const Pos&) = delete;
    Pos& operator=(const Pos&) = delete;

    // Closes the database; a second call does nothing.
    void cerrar();

    BaseLocal& base() { return *_base; }
    RepoProductos& productos() { return _productos; }
    RepoVentas& ventas() { return _ventas; }
    RepoTurnos& turnos() { return _turnos; }
    RepoUsuarios& usuarios() { return _usuarios; }
    RepoClientes& clientes() { return _clientes; }
    ColaSync& cola() { return _cola; }

    // First run and legacy data.
    bool cargarDemoSiVacia();
    int quitarProductosDemo();

    // View settings: anyone may change them.
    double zoomPantalla();
    void setZoomPantalla(double zoom);
    double tamanoVenta();
    void setTamanoVenta(double tamano);
    OrdenProductos ordenInventario();
    void setOrdenInventario(OrdenProductos orden);

    // Shop settings: administrators only.
    bool redondearEfectivo();
    void cambiarRedondeoEfectivo(bool redondear, const Usuario& usuario);
    PapelBoleta papelBoleta();
    void cambiarPapelBoleta(PapelBoleta papel, const Usuario& usuario);
    QString datosBoleta();
    void cambiarDatosBoleta(const QString& texto, const Usuario& usuario);
    void cambiarNombreTienda(const QString& nombre, const Usuario& usuario);
    std::optional<QString> colorMarca();
    std::optional<QString> iconoTienda();
    void cambiarApariencia(const Usuario& usuario, const std::optional<QString>& paletaId,
                           const std::optional<QString>& rubroId);
    bool estaVacia();

    // Cloud and restore.
    int cargarDesdeNube(const QList<Json>& clientes, const QList<Json>& productos, qint64 folioNube,
                        const Usuario& usuario);
    // A restored copy becomes this till: this computer's settings (those of ajustes::delEquipo, by key; none
    // removes one) replace the copy's, its folio never goes below this computer's, and it sends under a new id.
    void alistarRecuperada(const std::map<QString, std::optional<QString>>& delEquipo, qint64 ultimoFolio);

    // Forgotten-PIN recovery.
    QString desafioPin();
    void recuperarPin(const Usuario& admin, const QString& pinNuevo);

    static const QList<double>& zoomsPermitidos();
    static const QList<double>& tamanosPermitidos();

private:
    void _exigirAdmin(const Usuario& usuario) const;
    bool _productoConHistoria(const QString& id);

    std::unique_ptr<BaseLocal> _base;
    RepoProductos _productos;
    RepoVentas _ventas;
    RepoTurnos _turnos;
    RepoUsuarios _usuarios;
    RepoClientes _clientes;
    ColaSync _cola;
};
