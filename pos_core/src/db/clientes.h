#pragma once
// Customers: the RUT rules and the repository of the table `clientes`.
#include "db/base_local.h"
#include "modelos.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace clientes {
// The RUT in its stored form ("12.345.678-5"), from any way of typing it; ErrorPos when it is not valid.
QString formatearRut(const QString& texto);
// The modulo-11 check digit of the body digits: "0" to "9" or "K".
QString digitoVerificadorRut(const QString& cuerpo);
}  // namespace clientes

// SQL conditions (to be joined with AND) and the text arguments of their placeholders, in order.
struct CondicionBusqueda {
    QStringList condiciones;
    QStringList argumentos;
};

class RepoClientes {
public:
    explicit RepoClientes(BaseLocal& base) : _base(base) {}

    // A customer to fill in: new id, empty name, active. Nothing is stored.
    static Cliente nuevo();

    std::optional<Cliente> porId(const QString& id);
    QList<Cliente> buscar(qint64 limite, const QString& texto = {}, bool incluirInactivos = false);
    Cliente guardar(const Cliente& cliente, const Usuario& actor);
    void eliminar(const QString& id, const Usuario& actor);
    // A downloaded row, inserted as it comes (inside the caller's transaction); nothing is queued.
    void insertarDesdeNube(const Json& fila);

    static QString textoBusqueda(const QString& nombre, const std::optional<QString>& rut,
                                 const std::optional<QString>& telefono);
    // One LIKE condition on `columna` per word of the text; `columna` is fixed SQL of the caller, never input.
    static CondicionBusqueda condicionBusqueda(const QString& texto, const QString& columna);

private:
    static Cliente _desdeFila(const Sentencia& fila);
    BaseLocal& _base;
};
