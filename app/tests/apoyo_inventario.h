#pragma once
// Shared pieces of the product, category and unit form tests: an open till in a temporary folder with its
// application state, a logged-in person and a window, and the dialogs now open over it.
#include "apoyo_widgets.h"
#include "carrito.h"
#include "esperar.h"
#include "estado.h"
#include "pos.h"
#include "sync_supabase.h"
#include "widgets/comunes.h"

#include <QTemporaryDir>
#include <memory>

namespace prueba_inventario {
struct Banco {
    QTemporaryDir dir;
    std::unique_ptr<EstadoApp> estado;
    std::unique_ptr<QWidget> ventana = std::make_unique<QWidget>();

    explicit Banco(bool comoAdmin = true, QSize tamano = {1366, 768}) {
        Movimiento::forzarReducido(true);
        prueba_widgets::prepararTema();
        auto pos = Pos::abrir(dir.filePath("tarvo.db"));
        pos->cargarDemoSiVacia();
        estado = std::make_unique<EstadoApp>(std::move(pos), dir.path(), "12345678", nullptr,
                                             std::make_shared<AlmacenMemoria>());
        estado->entrar(comoAdmin ? admin() : cajero());
        ventana->resize(tamano);
        ventana->show();
    }
    ~Banco() {
        ventana.reset();
        estado->dispose();
    }
    Pos& pos() { return estado->pos(); }
    Usuario admin() { return persona(true); }
    Usuario cajero() { return persona(false); }
    Usuario persona(bool esAdmin) {
        for (const Usuario& u : estado->pos().usuarios().activos())
            if (u.esAdmin() == esAdmin)
                return u;
        throw std::runtime_error("sin persona");
    }
    // Stores a product as the administrator.
    Producto producto(const QString& nombre, const QString& categoria, const Unidad& unidad = Unidad(),
                      qint64 precio = 1000, qint64 stockMilesimas = 0) {
        Producto p;
        p.id = carrito::nuevoId();
        p.sku = pos().productos().codigoNuevo();
        p.nombre = nombre;
        p.categoria = categoria;
        p.unidad = unidad;
        p.precio = precio;
        p.stockMilesimas = stockMilesimas;
        return pos().productos().guardar(p, admin());
    }
    // The topmost dialog now open over the window, as T (null when it is another kind or none).
    template <typename T> T* dialogo() {
        QCoreApplication::processEvents();
        const QList<Dialogo*> abiertos = Dialogo::abiertos(ventana.get());
        return abiertos.isEmpty() ? nullptr : qobject_cast<T*>(abiertos.last());
    }
    int abiertos() { return static_cast<int>(Dialogo::abiertos(ventana.get()).size()); }
};
}  // namespace prueba_inventario
