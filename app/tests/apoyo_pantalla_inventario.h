#pragma once
// Shared pieces of the inventory tests: a till in a temporary folder with its state, a window holding the
// inventory screen, products made in one go, answers to the dialogs and a file chooser with a fixed answer.
#include "apoyo_widgets.h"
#include "imprimir.h"
#include "estado.h"
#include "pantallas/inventario/aviso_ejemplos.h"
#include "pantallas/inventario/celda_stock.h"
#include "pantallas/inventario/fila_catalogo.h"
#include "pantallas/inventario/fila_elegida.h"
#include "pantallas/inventario/fila_producto.h"
#include "pantallas/inventario/inventario.h"
#include "pantallas/inventario/inventario_comun.h"
#include "pantallas/inventario/tabla_productos.h"
#include "plataforma/complementos.h"
#include "pos.h"
#include "rubros.h"
#include "sync_supabase.h"
#include "widgets/comunes.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>


namespace prueba_pantalla_inventario {

// A file dialog that answers with a fixed path (or cancels) and records what it was asked.
class SelectorFijo : public plataforma::SelectorArchivos {
public:
    std::optional<QString> respuesta;
    plataforma::PeticionArchivo ultima;
    int veces = 0;
    QCoro::Task<std::optional<QString>> guardar(plataforma::PeticionArchivo p) override {
        ultima = p;
        ++veces;
        co_return respuesta;
    }
    QCoro::Task<std::optional<QString>> abrir(plataforma::PeticionArchivo p) override {
        ultima = p;
        ++veces;
        co_return respuesta;
    }
};

inline Producto producto(const QString& sku, const QString& nombre, qint64 precio, qint64 stock,
                         const QString& categoria = QStringLiteral("General"), qint64 minimo = 0) {
    Producto p;
    p.id = QStringLiteral("id-") + sku;
    p.sku = sku;
    p.nombre = nombre;
    p.precio = precio;
    p.stockMilesimas = stock * 1000;
    p.stockMinimoMilesimas = minimo * 1000;
    p.categoria = categoria;
    return p;
}

struct Tienda {
    QTemporaryDir dir;
    std::unique_ptr<EstadoApp> estado;
    std::shared_ptr<SelectorFijo> selector = std::make_shared<SelectorFijo>();
    std::unique_ptr<QWidget> ventana;
    PantallaInventario* pantalla = nullptr;

    explicit Tienda(bool conEjemplos = false) {
        prueba_widgets::prepararTema();
        Movimiento::forzarReducido(true);
        plataforma::registrarSelectorArchivos(selector);
        auto pos = Pos::abrir(dir.filePath("tarvo.db"));
        pos->cargarDemoSiVacia();
        estado = std::make_unique<EstadoApp>(std::move(pos), dir.path(), "12345678", nullptr,
                                             std::make_shared<AlmacenMemoria>());
        RubroDeLaTienda::elegirRubro(estado->pos(), QStringLiteral("almacen"), usuario(true), std::nullopt,
                                     conEjemplos, QStringLiteral("Almacén"));
    }
    ~Tienda() {
        ventana.reset();
        estado->dispose();
    }
    Usuario usuario(bool admin) {
        for (const Usuario& u : estado->pos().usuarios().activos())
            if (u.esAdmin() == admin)
                return u;
        throw std::runtime_error("sin usuario");
    }
    Producto guardar(const Producto& p) { return estado->pos().productos().guardar(p, usuario(true)); }
    // Many products in one transaction.
    void muchos(int n) {
        estado->pos().base().transaccion([&] {
            for (int i = 0; i < n; ++i)
                guardar(producto(QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0')),
                                 QStringLiteral("Producto %1").arg(i, 5, 10, QLatin1Char('0')), 100 + i, i % 7));
        });
    }
    // Logs in and shows the inventory screen in a window of the given size.
    PantallaInventario* abrir(bool admin = true, QSize tamano = {1920, 1080}) {
        estado->entrar(usuario(admin));
        ventana = std::make_unique<QWidget>();
        auto* l = new QVBoxLayout(ventana.get());
        l->setContentsMargins(0, 0, 0, 0);
        pantalla = new PantallaInventario(*estado);
        l->addWidget(pantalla);
        ventana->resize(tamano);
        ventana->show();
        QCoreApplication::processEvents();
        return pantalla;
    }
    // The messages the window showed (see prueba_widgets::Mensajes).
    prueba_widgets::Mensajes mensajes{[this] { return static_cast<QWidget*>(ventana.get()); }};
    QString mensaje() { return mensajes.texto(); }
    bool mensajeEsError() { return mensajes.esError(); }
    Dialogo* dialogo() {
        Dialogo* d = nullptr;
        prueba_widgets::esperarQue([&] {
            const auto abiertos = Dialogo::abiertos(ventana.get());
            d = abiertos.isEmpty() ? nullptr : abiertos.back();
            return d != nullptr;
        });
        return d;
    }
    bool sinDialogos() {
        return prueba_widgets::esperarQue([&] { return Dialogo::abiertos(ventana.get()).isEmpty(); });
    }
    // Presses the button of the open dialog whose text is `texto`.
    bool responder(const QString& texto) {
        Dialogo* d = dialogo();
        if (!d)
            return false;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == texto) {
                b->click();
                return true;
            }
        return false;
    }
};

}  // namespace prueba_pantalla_inventario
