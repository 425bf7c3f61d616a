/*
 * Builds the editing row for one marked item and ties its two fields to the Eleccion it was given.
 * Each edit is written straight into that object as raw text, with no check here; errors travel
 * the other way, set in the object from outside and shown when mostrarErrores() is called. The
 * unit's abbreviation is laid over the quantity field by hand, so an event filter follows that
 * field's size.
 */
#include "pantallas/inventario/fila_elegida.h"

#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "pantallas/inventario/eleccion_catalogo.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/iconos.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr Icono kCerrarElegida{0xe5cd, "close"};
}  // namespace

// The price is read from the member item, not from i, which has been moved from by then. This
// relies on item being declared before precio in the struct.
Eleccion::Eleccion(ItemCatalogo i) : item(std::move(i)), precio(dinero::precioEditable(item.precio)) {}

// Keeps a reference to the Eleccion, not a copy, so the object must outlive the row and stay at
// the same address; a container that moves its elements would leave the row writing to the wrong
// place.
FilaElegida::FilaElegida(Eleccion& eleccion, std::function<void()> alQuitar, QWidget* padre)
    : QWidget(padre), _eleccion(eleccion) {
    setObjectName(QStringLiteral("elegida_") + eleccion.item.codigo);
    const ItemCatalogo& item = eleccion.item;
    auto* columna = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(new IconoProducto(item.nombre, item.categoria, std::nullopt, 40));
    // At most two lines; a longer name ends the second with an ellipsis rather than being cut at the row's edge.
    auto* nombre = comunes::textoAcotado(item.nombre, 2);
    estiloTexto(nombre, 16, 600);
    nombre->setToolTip(item.nombre);
    arriba->addWidget(nombre, 1);
    _quitar = iconos::boton(kCerrarElegida, colores::secundario, QStringLiteral("Quitar ") + item.nombre);
    _quitar->setObjectName(QStringLiteral("quitar"));
    errores::conectar(_quitar, &QToolButton::clicked, this, [alQuitar] {
        if (alQuitar)
            alQuitar();
    });
    arriba->addWidget(_quitar, 0, Qt::AlignTop);
    columna->addLayout(arriba);

    auto* campos = new QHBoxLayout;
    _precio = new CampoPesos(QStringLiteral("Precio por ") + item.unidad.nombre.toLower());
    _precio->setObjectName(QStringLiteral("precioElegido"));
    // The text is set before the signal is connected, so filling the field does not write back
    // into the Eleccion.
    _precio->ponerTexto(eleccion.precio);
    connect(_precio->entrada(), &QLineEdit::textChanged, this, [this] { _eleccion.precio = _precio->texto(); });
    campos->addWidget(_precio, 1, Qt::AlignTop);

    auto* cajaCantidad = new QWidget;
    auto* lc = new QVBoxLayout(cajaCantidad);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(px(4));
    auto* etiqueta = etiquetaEstilada(QStringLiteral("Cuántos tienes"), 16, 400, colores::secundario);
    lc->addWidget(etiqueta);
    _cantidad = new QLineEdit(eleccion.cantidad);
    _cantidad->setObjectName(QStringLiteral("cantidadElegida"));
    _cantidad->setAccessibleName(QStringLiteral("Cuántos tienes"));
    // This only guides on-screen keyboards and rejects nothing, so the quantity reaches the
    // Eleccion exactly as typed, letters included.
    _cantidad->setInputMethodHints(item.unidad.decimales ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    // A child of the field itself and in no layout, which is why its position and width are set by
    // hand below.
    auto* sufijo = new QLabel(item.unidad.abreviatura, _cantidad);
    sufijo->setObjectName(QStringLiteral("sufijoCantidad"));
    estiloTexto(sufijo, 16, 400, colores::secundario);
    connect(_cantidad, &QLineEdit::textChanged, this, [this](const QString& t) { _eleccion.cantidad = t; });
    lc->addWidget(_cantidad);
    _errorCantidad = new QLabel;
    _errorCantidad->setObjectName(QStringLiteral("errorCantidad"));
    _errorCantidad->setProperty("estilo", QStringLiteral("error"));
    _errorCantidad->setWordWrap(true);
    _errorCantidad->hide();
    lc->addWidget(_errorCantidad);
    campos->addWidget(cajaCantidad, 1, Qt::AlignTop);
    columna->addLayout(campos);

    // The sizes that depend on the scale are gathered in this callback, apart from the fixed
    // structure built above.
    alAjustar(this, [this, columna, arriba, campos, sufijo] {
        columna->setContentsMargins(px(20), px(12), px(8), px(12));
        columna->setSpacing(px(10));
        arriba->setSpacing(px(12));
        campos->setSpacing(px(12));
        campos->setContentsMargins(0, 0, px(12), 0);
        _cantidad->setStyleSheet(QStringLiteral("font-size: %1px;").arg(fuente(18).pixelSize()));
        // Measured in the same size 16 the label is styled with. The field's right text margin is
        // derived from this width, to keep the typed figures clear of the abbreviation.
        const int ancho = QFontMetrics(fuente(16)).horizontalAdvance(sufijo->text()) + px(4);
        _cantidad->setTextMargins(0, 0, ancho + px(6), 0);
        sufijo->setFixedWidth(ancho);
    });
    // The unit's abbreviation stays at the right end of the quantity field.
    auto colocar = [this, sufijo] {
        sufijo->setGeometry(_cantidad->width() - sufijo->width() - px(12), 0, sufijo->width(), _cantidad->height());
    };
    // Kept as a member so that eventFilter() can place the label, which the class holds no pointer
    // to.
    _colocarSufijo = colocar;
    _cantidad->installEventFilter(this);
    // The Eleccion may already carry errors when the row is built, so they are shown from the
    // start.
    mostrarErrores();
}

bool FilaElegida::eventFilter(QObject* o, QEvent* e) {
    if (o == _cantidad && e->type() == QEvent::Resize && _colocarSufijo)
        _colocarSufijo();
    // The resize is only observed: passing it on lets the field handle it as well.
    return QWidget::eventFilter(o, e);
}

// Copies the errors held in the Eleccion to the fields, and clears them where there is none.
// Typing does not call it, so a message stays until the owner updates the errors and calls this
// again.
void FilaElegida::mostrarErrores() {
    _precio->ponerError(_eleccion.errorPrecio);
    _errorCantidad->setText(_eleccion.errorCantidad.value_or(QString()));
    _errorCantidad->setVisible(_eleccion.errorCantidad.has_value());
    _cantidad->setProperty("error", _eleccion.errorCantidad.has_value());
    // Qt does not apply style sheet rules again when a dynamic property changes; removing and
    // restoring the style makes the new "error" value take effect.
    _cantidad->style()->unpolish(_cantidad);
    _cantidad->style()->polish(_cantidad);
}

