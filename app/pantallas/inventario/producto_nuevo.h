#pragma once
// The register's dialog for a code or name that matched no product: an administrator creates the product on the
// spot in the product editor, and the register adds it to the sale.
#include "modelos.h"
#include "widgets/comunes.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>

class EstadoApp;
class EditorProducto;

class DialogoProductoNuevo : public Dialogo {
    Q_OBJECT
public:
    DialogoProductoNuevo(QWidget* contexto, EstadoApp& estado, QString texto);
    // Opens the dialog and waits: the stored product, or none when it was closed without one.
    static QCoro::Task<std::optional<Producto>> abrir(QWidget* contexto, EstadoApp& estado, QString texto);

    const QString& codigo() const { return _codigo; }
    const std::optional<QString>& nombre() const { return _nombre; }
    const QStringList& categorias() const { return _categorias; }
    bool cambios() const { return _cambios; }
    EditorProducto* editor() const { return _editor; }

private:
    // Closing: asks first when something was typed.
    QCoro::Task<void> _cerrar();
    QString _texto;
    QString _codigo;
    std::optional<QString> _nombre;
    QStringList _categorias;
    bool _cambios = false;
    bool _preguntando = false;
    EditorProducto* _editor;
    std::shared_ptr<std::optional<Producto>> _salida = std::make_shared<std::optional<Producto>>();
};
