/*
 * Wraps the product editor in a dialog that starts from the text typed, and hands the created
 * product back to a waiting coroutine. abrir opens the dialog and suspends; the editor's callbacks
 * either store the product and close with 1, or go through _cerrar, which may ask first and closes
 * with 0. The result travels in _salida, shared by the dialog and the coroutine.
 */
#include "pantallas/inventario/producto_nuevo.h"

#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/inventario/editor_producto.h"
#include "pos.h"

#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
// The editor's box asks for 720 px of height; the dialog then gives it the window's height less 48 px when
// that is less.
class CajaEditor : public QWidget {
public:
    explicit CajaEditor(QWidget* hijo) {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(hijo);
    }
    QSize sizeHint() const override { return {px(480), px(720)}; }
    // A small minimum of its own lets the dialog shrink the box below what the editor would ask
    // for.
    QSize minimumSizeHint() const override { return {px(200), px(120)}; }
};
}  // namespace

DialogoProductoNuevo::DialogoProductoNuevo(QWidget* contexto, EstadoApp& estado, QString texto)
    : Dialogo(contexto, QString(), false, 480 - 48), _texto(std::move(texto)) {
    setObjectName(QStringLiteral("dialogoProductoNuevo"));
    // A text without blanks and with a digit is a code; anything else is a name.
    static const QRegularExpression digito(QStringLiteral("[0-9]"));
    // "A12" becomes the code and leaves the name unset. "arroz" has no digit and "leche 2" has a
    // space, so both become names, "Arroz" and "Leche 2", with a code from codigoNuevo.
    if (!_texto.contains(QLatin1Char(' ')) && _texto.contains(digito)) {
        _codigo = _texto;
    } else {
        _codigo = estado.pos().productos().codigoNuevo();
        _nombre = _texto.isEmpty() ? _texto : _texto.left(1).toUpper() + _texto.mid(1);
    }
    _categorias = estado.pos().productos().categorias();

    OpcionesEditor o;
    o.codigoInicial = _codigo;
    o.nombreInicial = _nombre;
    o.categorias = _categorias;
    o.aviso = QStringLiteral("No hay ningún producto con «") + _texto +
              QStringLiteral("». Completa los datos y presiona «Crear producto»: quedará en el inventario y en esta "
                             "venta.");
    // The product is stored before closing, because abrir reads it as soon as the result arrives.
    o.alGuardar = [this](const Producto& p) {
        *_salida = p;
        cerrar(1);
    };
    o.alCambiar = [this](bool c) { _cambios = c; };
    o.alCerrar = [this] { errores::lanzar(_cerrar()); };
    _editor = new EditorProducto(estado, std::move(o));
    cuerpo()->addWidget(new CajaEditor(_editor));
    // No card of its own: the editor's panel is the card.
    alAjustar(this, [this] {
        tarjeta()->setStyleSheet(QStringLiteral("QFrame#tarjetaDialogo { background: transparent; border: none; }"));
        tarjeta()->layout()->setContentsMargins(0, 0, 0, 0);
        tarjeta()->layout()->setSpacing(0);
    });
}

QCoro::Task<void> DialogoProductoNuevo::_cerrar() {
    // A further request to close while the question is open is ignored, so there is one question
    // at a time.
    if (_preguntando)
        co_return;
    QPointer<DialogoProductoNuevo> yo(this);
    if (_cambios) {
        _preguntando = true;
        auto pregunta = comunes::confirmar(this, QStringLiteral("Descartar"),
                                           QStringLiteral("Los datos que escribiste no se guardarán."),
                                           QStringLiteral("¿Descartar el producto nuevo?"), QStringLiteral("Cancelar"),
                                           true);
        const bool si = co_await pregunta;
        // The dialog may be destroyed during the wait, so yo is checked before any member is
        // touched.
        if (!yo)
            co_return;
        // Cleared before looking at the answer, so that after a "no" the next attempt to close
        // asks again.
        _preguntando = false;
        if (!si)
            co_return;
    }
    if (yo && yo->isVisible())
        cerrar(0);
}

QCoro::Task<std::optional<Producto>> DialogoProductoNuevo::abrir(QWidget* contexto, EstadoApp& estado, QString texto) {
    auto* d = new DialogoProductoNuevo(contexto, estado, std::move(texto));
    // This copy of the shared pointer keeps the result readable even if the dialog is gone after
    // the wait. Closing without saving leaves it empty.
    auto salida = d->_salida;
    d->open();
    auto espera = d->resultado();
    co_await espera;
    std::optional<Producto> r = *salida;
    co_return r;
}
