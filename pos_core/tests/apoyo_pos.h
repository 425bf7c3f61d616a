#pragma once
// A Pos over a fresh in-memory database, with an administrator and a cashier, for the facade's tests.
#include "apoyo_reloj.h"
#include "carrito.h"
#include "pos.h"

#include <gtest/gtest.h>

class ConPos : public ::testing::Test {
protected:
    static constexpr qint64 kAhora = 1736085789000; // 2025-01-05 14:03:09 UTC
    RelojFijo reloj{kAhora};
    std::unique_ptr<Pos> pos = Pos::abrir(":memory:");
    // The first administrator is added by whoever sets the till up.
    Usuario admin = pos->usuarios().crear("Ana", Rol::admin, "1357", Usuario{"u-inicio", "Inicio", Rol::admin});
    Usuario cajero = pos->usuarios().crear("Beto", Rol::cajero, "2468", admin);

    qint64 contar(const QString& sql) {
        Sentencia s(pos->base().db(), sql);
        s.paso();
        return s.entero(0);
    }
    std::optional<QString> config(const char* clave) {
        return pos->base().leerConfig(QString::fromUtf8(clave));
    }
    Producto producto(const QString& sku, const QString& nombre, const QString& categoria = "General",
                      qint64 stock = 5000) {
        Producto p;
        p.id = carrito::nuevoId();
        p.sku = sku;
        p.nombre = nombre;
        p.categoria = categoria;
        p.precio = 1000;
        p.stockMilesimas = stock;
        return pos->productos().guardar(p, admin);
    }
    template <typename F> void esperaError(F&& f, const QString& mensaje) {
        try {
            f();
            ADD_FAILURE() << "se esperaba: " << mensaje.toStdString();
        } catch (const ErrorPos& e) {
            EXPECT_EQ(e.mensaje(), mensaje);
        }
    }
};
