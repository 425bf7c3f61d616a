#pragma once
// The product form of the inventory's side panel and of the register's new-product dialog (EditorProducto),
// the read-only card a cashier sees instead (FichaProducto), the last stock movements both show
// (Movimientos) and the quantity field of the form (CampoCantidad).
#include "modelos.h"
#include "pantallas/inventario/campo_cantidad.h"
#include "pantallas/inventario/ficha_producto.h"
#include "pantallas/inventario/filtro_cantidad.h"
#include "pantallas/inventario/movimientos.h"

#include <QCoroTask>
#include <QMap>
#include <QStringList>
#include <QValidator>
#include <QWidget>
#include <functional>
#include <optional>

class EstadoApp;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QScrollArea;
class BotonPrincipal;
class CampoCategoria;
class CampoPesos;
class CampoTexto;
class CampoUnidad;
class FilaFoto;
class FilaInterruptor;

namespace inventario {
// Thousandths as editable text: formatearCantidad without the "." of thousands (2500750 → "2500,75").
QString cantidadEditable(qint64 milesimas);
}  // namespace inventario

// What the host gives the editor when it creates it.
struct OpcionesEditor {
    std::optional<Producto> producto;  // none: a new product
    std::optional<QString> codigoInicial;
    std::optional<QString> nombreInicial;
    std::optional<QString> aviso;
    QStringList categorias;
    std::function<void(const Producto&)> alGuardar;
    std::function<void(const Producto&)> alEliminar;  // empty: no deletion offered
    std::function<void()> alCerrar;
    std::function<void(bool)> alCambiar;  // the unsaved-changes state flipped
};

class EditorProducto : public QWidget {
    Q_OBJECT
public:
    EditorProducto(EstadoApp& estado, OpcionesEditor opciones, QWidget* padre = nullptr);

    bool cambios() const { return _cambios; }
    // Shown errors: of a field ("codigo", "nombre", "categoria", "precio", "stock", "minimo"), or the
    // repository's notice.
    QString errorDe(const QString& clave) const;
    std::optional<QString> errorGeneral() const { return _error; }
    // The profit line or notice now shown ("" when none), and the stock-change notice.
    QString textoGanancia() const;
    QString avisoStock() const;
    const Unidad& unidad() const { return _unidad; }
    std::optional<QString> foto() const;

    CampoTexto* campoCodigo() const { return _codigo; }
    CampoTexto* campoNombre() const { return _nombre; }
    CampoPesos* campoCosto() const { return _costo; }
    CampoPesos* campoPrecio() const { return _precio; }
    CampoCategoria* campoCategoria() const { return _categoria; }
    CampoUnidad* campoUnidad() const { return _campoUnidad; }
    inventario::CampoCantidad* campoStock() const { return _stock; }
    inventario::CampoCantidad* campoMinimo() const { return _minimo; }
    FilaInterruptor* filaActivo() const { return _filaActivo; }
    QPushButton* botonFoto() const;
    QPushButton* botonQuitarFoto() const;
    QLabel* notaFoto() const;
    QPushButton* botonEliminar() const { return _botonEliminar; }
    BotonPrincipal* botonGuardar() const { return _botonGuardar; }

    // Checks every field and stores the product, as the save button and Ctrl+S do; the errors are shown instead
    // when a field is wrong or the repository refuses it.
    void guardar();

protected:
    bool focusNextPrevChild(bool siguiente) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool esNuevo() const { return !_op.producto.has_value(); }
    // One builder per part of the form, in the order they appear.
    QWidget* _construirCabeza();
    QWidget* _construirCampos();
    void _ponerCodigoYNombre(QVBoxLayout* col);
    void _ponerPrecios(QVBoxLayout* col);
    void _ponerCategoriaYUnidad(QVBoxLayout* col);
    void _ponerCantidades(QVBoxLayout* col);
    void _ponerFotoYActivo(QVBoxLayout* col);
    QWidget* _construirPie();
    void _conectarCampos();

    QCoro::Task<void> _eliminar();
    void _cambio();
    QString _firma() const;
    QString _porUnidad() const;
    QString _mensajeCantidad() const;
    void _redibujarGanancia();
    void _redibujarAvisoStock();
    void _redibujarFoto();
    void _redibujarError();
    void _mostrarErrores();

    EstadoApp& _estado;
    OpcionesEditor _op;
    Unidad _unidad;
    bool _activo = true;
    QMap<QString, QString> _errores;
    std::optional<QString> _error;
    QString _inicial;
    bool _cambios = false;
    QString _codigoMostrado;

    CampoTexto* _codigo;
    CampoTexto* _nombre;
    CampoPesos* _costo;
    CampoPesos* _precio;
    CampoCategoria* _categoria;
    CampoUnidad* _campoUnidad;
    inventario::CampoCantidad* _stock;
    inventario::CampoCantidad* _minimo;
    FilaInterruptor* _filaActivo;
    QWidget* _ganancia;
    QWidget* _avisoStock;
    FilaFoto* _filaFoto;
    QWidget* _cajaError;
    QPushButton* _botonEliminar = nullptr;
    BotonPrincipal* _botonGuardar;
};
