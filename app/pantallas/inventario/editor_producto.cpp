/*
 * Edits one product in a side panel, or shows it read-only with its stock movements.
 * EditorProducto builds its head, form and foot, then draws the derived notices, records a
 * signature of the values and only after that connects the fields; each later change compares
 * signatures and reports when the form turns changed or unchanged. Saving reads the fields again,
 * checks them and hands the product to the repository, while the owner learns of results through
 * the callbacks in _op. Quantities are whole thousandths of a unit throughout, and CampoCantidad
 * filters how they are typed.
 */
#include "pantallas/inventario/editor_producto.h"

#include "carrito.h"
#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/inventario/fila_foto.h"
#include "pos.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/campo_categoria.h"
#include "widgets/campo_texto.h"
#include "widgets/campo_unidad.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/interruptor.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace inventario {
// Takes the grouping dots out, so the field holds a plain number to edit: a text such as 1.234,5
// becomes 1234,5.
QString cantidadEditable(qint64 milesimas) { return dinero::formatearCantidad(milesimas).remove(QLatin1Char('.')); }
}  // namespace inventario

namespace {
// A fixed vertical gap of n logical pixels.
QWidget* espacioEditor(double n) {
    auto* w = new QWidget;
    alAjustar(w, [w, n] { w->setFixedHeight(px(n)); });
    return w;
}

QFrame* divisorEditor(double alto) {
    auto* caja = new QWidget;
    auto* l = new QVBoxLayout(caja);
    auto* linea = new QFrame;
    linea->setProperty("divisor", true);
    linea->setFrameShape(QFrame::HLine);
    l->addWidget(linea);
    // The margins share out the height left by the one-pixel line. With px(alto) at 32, (32 - 1) /
    // 2 gives 15 above and 15 below. The max keeps them from going negative at a very small
    // height.
    alAjustar(caja, [l, alto] {
        const int m = std::max(0, (px(alto) - 1) / 2);
        l->setContentsMargins(0, m, 0, m);
    });
    auto* marco = new QFrame;
    auto* ml = new QVBoxLayout(marco);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(caja);
    return marco;
}

// Empties a holder widget's layout (its children go at once, so a redraw never shows two).
void vaciar(QWidget* caja) {
    // The holder must already have a layout, as those made by caja do. The widgets are hidden now
    // and deleted from the event loop, so a redraw can be started by a signal without destroying a
    // widget still in use.
    while (QLayoutItem* it = caja->layout()->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
}

// An empty holder with a column layout and no margins. The gain, the stock notice and the save
// error are each drawn into one, and while it is empty it adds no gap of its own.
QWidget* caja(QWidget* padre = nullptr) {
    auto* w = new QWidget(padre);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return w;
}

QPushButton* botonTexto(const QString& texto) {
    auto* b = new QPushButton(texto);
    b->setProperty("tipo", QStringLiteral("texto"));
    // Tab reaches the button but a click doesn't move the focus to it, so the field being edited
    // keeps the focus.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// A row of buttons that puts them one over the other, each as wide as the row, when their captions do not fit
// side by side (a narrow panel, a large zoom), rather than cutting a caption short.
class FilaApilable : public QFrame {
public:
    using QFrame::QFrame;
    // Adds up the margins, the visible buttons' preferred widths and the gaps between them. With
    // margins of 20 and 20, buttons of 90 and 180 and a gap of 12 the row needs 322, so at a width
    // of 300 the buttons are stacked. The cast requires the layout to be a QBoxLayout. isHidden()
    // is asked rather than isVisible(), which is false for all of them until the window is shown.
    void acomodar() {
        auto* l = static_cast<QBoxLayout*>(layout());
        const QMargins m = l->contentsMargins();
        int necesario = m.left() + m.right();
        int visibles = 0;
        for (int i = 0; i < l->count(); ++i)
            if (QWidget* w = l->itemAt(i)->widget(); w && !w->isHidden()) {
                necesario += w->sizeHint().width();
                ++visibles;
            }
        necesario += l->spacing() * std::max(0, visibles - 1);
        const auto direccion = width() < necesario ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        // The direction is set only when it differs, so a resize that changes nothing doesn't make
        // the layout start over.
        if (l->direction() != direccion)
            l->setDirection(direccion);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        acomodar();
    }
};

QToolButton* botonCerrar(const QString& ayuda) {
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("botonCerrar"));
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setFocusPolicy(Qt::TabFocus);
    alAjustar(b, [b] {
        b->setIcon(iconos::qicon(iconos::cerrar, px(22), colores::texto));
        b->setIconSize(QSize(px(22), px(22)));
    });
    return b;
}
}  // namespace

namespace inventario {
// ------------------------------------------------------------------------------------------- CampoCantidad
QValidator::State FiltroCantidad::validate(QString& texto, int& posicion) const {
    // Cleans the text in place instead of refusing it, so a paste keeps its usable characters: "$
    // 1.500" becomes "1.500" with decimals allowed and "1500" without. Each character dropped
    // before the cursor moves it back by one: in "1a2" with the cursor at 2, the result is "12"
    // with the cursor at 1. It limits characters only; whether they form a number is decided when
    // the text is parsed.
    QString limpio;
    int pos = posicion;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const bool vale = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                          (_decimales && (c == QLatin1Char('.') || c == QLatin1Char(',')));
        if (vale)
            limpio += c;
        else if (i < posicion)
            --pos;
    }
    texto = limpio;
    posicion = std::clamp(pos, 0, static_cast<int>(limpio.size()));
    return Acceptable;
}

CampoCantidad::CampoCantidad(const QString& etiqueta, const Unidad& unidad, std::optional<QString> ayuda,
                               QWidget* padre)
    : QWidget(padre) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto* l = new QLabel(etiqueta, this);
    l->setProperty("estilo", "etiquetaCampo");
    col->addWidget(l);
    _entrada = new QLineEdit(this);
    _entrada->setAccessibleName(etiqueta);
    _filtro = new FiltroCantidad(_entrada);
    _entrada->setValidator(_filtro);
    l->setBuddy(_entrada);
    // The unit's abbreviation sits inside the field, after the text.
    _sufijo = new QLabel(_entrada);
    // Clicks on the abbreviation go through to the field beneath it.
    _sufijo->setAttribute(Qt::WA_TransparentForMouseEvents);
    _sufijo->setProperty("recorta", true);
    col->addWidget(_entrada);
    if (ayuda) {
        auto* a = new QLabel(*ayuda, this);
        a->setProperty("estilo", "secundario");
        a->setWordWrap(true);
        col->addWidget(a);
    }
    _error = new QLabel(this);
    _error->setProperty("estilo", "error");
    _error->setWordWrap(true);
    _error->hide();
    col->addWidget(_error);
    // ponerUnidad is called again here because the suffix's font, and with it the space it needs,
    // depends on the scale. The error label is limited to two lines of its font plus 2 pixels.
    alAjustar(this, [this, col] {
        col->setSpacing(px(4));
        _entrada->setStyleSheet(QStringLiteral("QLineEdit { font-size: %1px; }").arg(fuente(18).pixelSize()));
        _sufijo->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                                   .arg(colores::secundario.name())
                                   .arg(fuente(16).pixelSize()));
        _error->setMaximumHeight(qCeil(QFontMetricsF(fuente(14)).lineSpacing() * 2) + 2);
        ponerUnidad(_unidad);
    });
    ponerUnidad(unidad);
    _entrada->installEventFilter(this);
    connect(_entrada, &QLineEdit::textChanged, this, [this](const QString& t) { emit cambio(t); });
}

// The unit governs three things at once: whether the filter lets a decimal mark through, which
// on-screen keyboard is asked for and what the suffix says. The tooltip keeps the full
// abbreviation for when the suffix is cut.
void CampoCantidad::ponerUnidad(const Unidad& unidad) {
    _unidad = unidad;
    _filtro->ponerDecimales(unidad.decimales);
    _entrada->setInputMethodHints(unidad.decimales ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    _sufijo->setToolTip(unidad.abreviatura);
    _colocarSufijo();
}

// A custom unit's abbreviation is its whole name, up to 30 letters: it takes at most two fifths of the field
// and is cut with an ellipsis beyond, so the number keeps its room and the field never widens the editor.
void CampoCantidad::_colocarSufijo() {
    // The style sheet's font must be applied before the text is measured, or the cut would be
    // worked out with another font.
    _sufijo->ensurePolished();
    const QFontMetrics fm(_sufijo->font());
    // In a field 200 wide the suffix may take 80. The floor of px(24) applies when the field is
    // very narrow, for instance before it has been laid out.
    const int maximo = std::max(px(24), _entrada->width() * 2 / 5);
    const QString texto = fm.elidedText(_unidad.abreviatura, Qt::ElideRight, maximo);
    _sufijo->setText(texto);
    _sufijo->adjustSize();
    // The right margin stops the typed number before it runs under the suffix, which is a child
    // laid over the field and not part of its text.
    _entrada->setTextMargins(0, 0, _sufijo->width() + px(8), 0);
    _sufijo->move(_entrada->width() - _sufijo->width() - px(14), (_entrada->height() - _sufijo->height()) / 2);
}

// The suffix is placed by hand, not by a layout, so it must be moved whenever the field changes
// size. The event is passed on and the field still handles it.
bool CampoCantidad::eventFilter(QObject* o, QEvent* e) {
    if (o == _entrada && e->type() == QEvent::Resize)
        _colocarSufijo();
    return QWidget::eventFilter(o, e);
}

QString CampoCantidad::texto() const { return _entrada->text(); }
void CampoCantidad::ponerTexto(const QString& t) {
    // A stored stock below zero is shown with its "-": the filter is for typing only.
    _entrada->setValidator(nullptr);
    // setText runs the validator as well, so with the filter in place "-3" would arrive as "3".
    // The filter returns straight afterwards and acts on the next edit.
    _entrada->setText(t);
    _entrada->setValidator(_filtro);
}
// The whole abbreviation of the unit, even when the label shows it shortened.
QString CampoCantidad::sufijo() const { return _unidad.abreviatura; }

// No value hides the label and takes the error mark off the field. An empty text that is present
// still counts as an error.
void CampoCantidad::ponerError(std::optional<QString> error) {
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
    campo_texto::marcarError(_entrada, error.has_value());
}

// Returns what campo_texto::errorMostrado reads from the label, since no copy of the message is
// kept here.
QString CampoCantidad::error() const { return campo_texto::errorMostrado(_error, this); }
}  // namespace inventario

// ---------------------------------------------------------------------------------------------- Movimientos
Movimientos::Movimientos(EstadoApp& estado, QString productoId, Unidad unidad, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })),
      _productoId(std::move(productoId)), _unidad(std::move(unidad)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* titulo = new QLabel(QStringLiteral("Últimos movimientos de stock"), this);
    titulo->setProperty("estilo", "tituloPequeno");
    col->addWidget(titulo);
    col->addWidget(espacioEditor(8));
    auto* lista = new QWidget(this);
    _lista = new QVBoxLayout(lista);
    _lista->setContentsMargins(0, 0, 0, 0);
    _lista->setSpacing(0);
    col->addWidget(lista);
    // The first reading comes last because refrescar writes into _lista, created just above.
    refrescar();
}

QStringList Movimientos::filas() const { return _filas; }

void Movimientos::refrescar() {
    // Runs again on later refreshes, so the earlier rows are removed first; otherwise each refresh
    // would add the whole list once more.
    while (QLayoutItem* it = _lista->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    // _filas repeats the visible rows as text and is rebuilt along with them. When there are no
    // movements it holds the one sentence that is shown.
    _filas.clear();
    const QList<QVariantMap> movs = _estado.pos().productos().movimientos(_productoId);
    if (movs.isEmpty()) {
        auto* l = new QLabel(QStringLiteral("Sin movimientos registrados."));
        l->setObjectName(QStringLiteral("sinMovimientos"));
        l->setProperty("estilo", "secundario");
        _lista->addWidget(l);
        _filas << l->text();
        return;
    }
    for (const QVariantMap& m : movs) {
        const QString origen = m.value(QStringLiteral("origen")).toString();
        const qint64 creado = m.value(QStringLiteral("creado_ms")).toLongLong();
        const qint64 delta = m.value(QStringLiteral("delta_milesimas")).toLongLong();
        const qint64 queda = m.value(QStringLiteral("stock_nuevo_milesimas")).toLongLong();
        const QString cuando = HoraChile::fecha(creado) + QLatin1Char(' ') + HoraChile::hora(creado);
        QString cambio;
        if (delta == 0)
            cambio = dinero::formatearCantidadUnidad(0, _unidad);
        else
            // The magnitude of the most negative number does not fit in a qint64: formatted as unsigned.
            cambio = (delta > 0 ? QStringLiteral("+") : QString(QChar(0x2212))) +
                     dinero::formatearCantidadUnidad(delta, _unidad).remove(QLatin1Char('-'));
        const QString resto = QStringLiteral("queda ") + dinero::formatearCantidad(queda) + QLatin1Char(' ') +
                              _unidad.abreviatura;
        auto* fila = new QWidget;
        auto* h = new QHBoxLayout(fila);
        auto* izq = new QVBoxLayout;
        izq->setSpacing(0);
        auto* o = new QLabel(origen);
        o->setWordWrap(true);
        estiloTexto(o, 15, 400);
        auto* f = new QLabel(cuando);
        estiloTexto(f, 14, 400, colores::secundario);
        izq->addWidget(o);
        izq->addWidget(f);
        h->addLayout(izq, 1);
        auto* der = new QVBoxLayout;
        der->setSpacing(0);
        // A custom unit's abbreviation is its whole name (up to 30 letters): the change gets smaller figures and
        // the remaining stock wraps, so a movement never makes the editor wider than its panel.
        auto* c = new TextoCifras(cambio, 16, QFont::Bold, colores::texto);
        c->ponerAlineacion(Qt::AlignRight | Qt::AlignVCenter);
        c->ponerEncoger(true);
        auto* q = new QLabel(resto);
        q->setAlignment(Qt::AlignRight);
        q->setWordWrap(true);
        estiloTexto(q, 14, 400, colores::secundario);
        der->addWidget(c);
        der->addWidget(q);
        h->addLayout(der);
        alAjustar(fila, [h] {
            h->setContentsMargins(0, px(6), 0, px(6));
            h->setSpacing(px(12));
        });
        _lista->addWidget(fila);
        // The same parts in the same order as on screen, joined by " | ": origin, date and time,
        // change, remaining stock.
        _filas << origen + QStringLiteral(" | ") + cuando + QStringLiteral(" | ") + cambio + QStringLiteral(" | ") +
                      resto;
    }
}

// ------------------------------------------------------------------------------------------- EditorProducto
EditorProducto::EditorProducto(EstadoApp& estado, OpcionesEditor opciones, QWidget* padre)
    : QWidget(padre), _estado(estado), _op(std::move(opciones)) {
    setObjectName(QStringLiteral("editorProducto"));
    // The barcode is shown when there is one, else the sku. The text is remembered because guardar
    // compares it with the field to tell whether the code was changed. _unidad must be set before
    // the fields are built, as they take their decimals and suffix from it.
    const std::optional<Producto>& prod = _op.producto;
    if (prod) {
        _codigoMostrado = prod->codigoBarras && !prod->codigoBarras->isEmpty() ? *prod->codigoBarras : prod->sku;
        _unidad = prod->unidad;
        _activo = prod->activo;
    }
    // The parts are built before _conectarCampos runs, since its first drawing and its signature
    // read the fields. Only the form stretches, so the head and the foot stay in view while it
    // scrolls.
    QWidget* cabeza = _construirCabeza();
    QWidget* desplazable = _construirCampos();
    QWidget* pie = _construirPie();
    auto* interior = new QWidget;
    auto* ci = new QVBoxLayout(interior);
    ci->setContentsMargins(0, 0, 0, 0);
    ci->setSpacing(0);
    ci->addWidget(cabeza);
    ci->addWidget(desplazable, 1);
    ci->addWidget(pie);
    auto* panel = new Panel(interior, 0);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->addWidget(panel);

    // ---- keys, while the focus is inside the editor (repeats included)
    auto* atajoGuardar = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(atajoGuardar, &QShortcut::activated, this, [this] { errores::proteger([this] { guardar(); }); });
    // Esc is a plain key (keyPressEvent), not a shortcut: a shortcut also fires from an open drop-down list, whose
    // first Esc must close only the list.

    _conectarCampos();

    // The focus: the code of a new product without one, else the name of a new product.
    if (esNuevo()) {
        // With a code supplied, the name is the next thing to type. The call is queued so that it
        // runs after the constructor, when the owner has had the chance to place the editor. The
        // field is the context object, so if it is destroyed first the call is dropped. A stored
        // product gets no focus here.
        QLineEdit* foco = _op.codigoInicial ? _nombre->entrada() : _codigo->entrada();
        QMetaObject::invokeMethod(foco, [foco] { foco->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
}

// The title, the delete button when deletion is offered, and the close button.
QWidget* EditorProducto::_construirCabeza() {
    const std::optional<Producto>& prod = _op.producto;
    auto* cabeza = new QWidget;
    auto* hc = new QHBoxLayout(cabeza);
    // The title and the delete button share a line while both fit; on a narrow panel the button goes below.
    auto* titulos = new QWidget;
    auto* flujo = new DisposicionFluida(8, 4, true, titulos);
    auto* titulo = new QLabel(esNuevo() ? QStringLiteral("Nuevo producto") : QStringLiteral("Editar producto"));
    titulo->setObjectName(QStringLiteral("tituloEditor"));
    titulo->setProperty("estilo", "tituloMedio");
    flujo->addWidget(titulo);
    hc->addWidget(titulos, 1);
    // Deleting needs both a stored product and an owner who takes the result. Otherwise
    // _botonEliminar is never created here, and the lambda below that sizes the title allows for
    // that.
    if (prod && _op.alEliminar) {
        _botonEliminar = botonTexto(QStringLiteral("Eliminar producto"));
        _botonEliminar->setObjectName(QStringLiteral("botonEliminarProducto"));
        alAjustar(_botonEliminar, [b = _botonEliminar] {
            b->setIcon(iconos::qicon(iconos::papelero, px(20), colores::peligro));
            b->setIconSize(QSize(px(20), px(20)));
            b->setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 0 %2px; }")
                                 .arg(colores::peligro.name())
                                 .arg(px(8)));
        });
        connect(_botonEliminar, &QPushButton::clicked, this, [this] { errores::lanzar(_eliminar()); });
        _botonEliminar->setProperty("peligroso", true);
        // The filter watches the button's focus events; see eventFilter.
        _botonEliminar->installEventFilter(this);
        flujo->addWidget(_botonEliminar);
    }
    auto* cerrar = botonCerrar(QStringLiteral("Cerrar (Esc)"));
    connect(cerrar, &QToolButton::clicked, this, [this] {
        if (_op.alCerrar)
            _op.alCerrar();
    });
    hc->addWidget(cerrar);
    alAjustar(cabeza, [this, hc, titulo, cerrar] {
        // The title is as tall as the buttons beside it, its text centred on them as in a plain row.
        const int alto = cerrar->sizeHint().height();
        titulo->setMinimumHeight(_botonEliminar ? std::max(alto, _botonEliminar->sizeHint().height()) : alto);
        hc->setContentsMargins(px(20), px(12), px(8), px(4));
        hc->setSpacing(px(8));
    });
    return cabeza;
}

// The scrolling form: every field in its order, the notices under them and the movements of a stored product.
QWidget* EditorProducto::_construirCampos() {
    auto* contenido = new QWidget;
    auto* col = new QVBoxLayout(contenido);
    col->setSpacing(0);
    alAjustar(contenido, [col] { col->setContentsMargins(px(20), px(8), px(20), px(20)); });
    // This order is the order on screen. The unit's handler refers to the quantity fields, which
    // are created one step later; it is called only on a change of unit, by which time they exist.
    _ponerCodigoYNombre(col);
    _ponerPrecios(col);
    _ponerCategoriaYUnidad(col);
    _ponerCantidades(col);
    _ponerFotoYActivo(col);
    col->addStretch(1);

    auto* desplazable = campo_texto::desplazable(contenido);
    desplazable->setObjectName(QStringLiteral("desplazableEditor"));
    return desplazable;
}

void EditorProducto::_ponerCodigoYNombre(QVBoxLayout* col) {
    const std::optional<Producto>& prod = _op.producto;
    if (_op.aviso) {
        auto* aviso = new Aviso(*_op.aviso, TipoAviso::info);
        aviso->setObjectName(QStringLiteral("avisoEditor"));
        col->addWidget(aviso);
        col->addWidget(espacioEditor(16));
    }
    _codigo = new CampoTexto(QStringLiteral("Código *"));
    _codigo->setObjectName(QStringLiteral("campoCodigo"));
    _codigo->ponerAyuda(QStringLiteral("Escanea el código de barras. Si no tiene, escribe uno tuyo."));
    // For a new product the code and the name may come from the owner. They are in place before
    // the signature is taken, so a prefilled form does not count as changed.
    _codigo->ponerTexto(prod ? _codigoMostrado : _op.codigoInicial.value_or(QString()));
    col->addWidget(_codigo);
    col->addWidget(espacioEditor(14));
    _nombre = new CampoTexto(QStringLiteral("Nombre *"));
    _nombre->setObjectName(QStringLiteral("campoNombre"));
    _nombre->entrada()->setInputMethodHints(Qt::ImhPreferUppercase);
    _nombre->ponerTexto(prod ? prod->nombre : _op.nombreInicial.value_or(QString()));
    col->addWidget(_nombre);
    col->addWidget(espacioEditor(14));
}

void EditorProducto::_ponerPrecios(QVBoxLayout* col) {
    const std::optional<Producto>& prod = _op.producto;
    auto* precios = new QWidget;
    auto* hp = new QHBoxLayout(precios);
    hp->setContentsMargins(0, 0, 0, 0);
    _costo = new CampoPesos(QStringLiteral("Precio de compra"));
    _costo->setObjectName(QStringLiteral("campoCosto"));
    _precio = new CampoPesos(QStringLiteral("Precio de venta *"));
    _precio->setObjectName(QStringLiteral("campoPrecio"));
    // A product without a cost leaves the field empty instead of showing 0. mid(1) drops the
    // leading currency sign, so only the amount goes into the field.
    if (prod && prod->costo)
        _costo->ponerTexto(dinero::formatearPesos(*prod->costo).mid(1));
    if (prod)
        _precio->ponerTexto(dinero::formatearPesos(prod->precio).mid(1));
    hp->addWidget(_costo, 1, Qt::AlignTop);
    hp->addWidget(_precio, 1, Qt::AlignTop);
    alAjustar(precios, [hp] { hp->setSpacing(px(12)); });
    col->addWidget(precios);
    _ganancia = caja();
    _ganancia->setObjectName(QStringLiteral("ganancia"));
    col->addWidget(_ganancia);
    col->addWidget(espacioEditor(14));
}

void EditorProducto::_ponerCategoriaYUnidad(QVBoxLayout* col) {
    const std::optional<Producto>& prod = _op.producto;
    _categoria = new CampoCategoria(_estado, _op.categorias);
    _categoria->ponerValor(prod ? prod->categoria : QString());
    col->addWidget(_categoria);
    col->addWidget(espacioEditor(14));
    _campoUnidad = new CampoUnidad(_estado, _unidad, QStringLiteral("Unidad de medida"));
    // _unidad is updated first because the help texts, the gain and the stock notice below are all
    // worded with it. The typed quantities aren't converted: "5" stays "5" and is read in the new
    // unit from then on.
    _campoUnidad->alCambiar = [this](const Unidad& u) {
        _unidad = u;
        _stock->ponerUnidad(u);
        _minimo->ponerUnidad(u);
        _costo->ponerAyuda(QStringLiteral("A cuánto lo compraste ") + _porUnidad());
        _precio->ponerAyuda(QStringLiteral("A cuánto lo vendes ") + _porUnidad());
        _redibujarGanancia();
        _redibujarAvisoStock();
        _cambio();
    };
    col->addWidget(_campoUnidad);
    col->addWidget(espacioEditor(14));
}

void EditorProducto::_ponerCantidades(QVBoxLayout* col) {
    const std::optional<Producto>& prod = _op.producto;
    auto* cantidades = new QWidget;
    auto* hq = new QHBoxLayout(cantidades);
    hq->setContentsMargins(0, 0, 0, 0);
    _stock = new inventario::CampoCantidad(QStringLiteral("Stock *"), _unidad);
    _stock->setObjectName(QStringLiteral("campoStock"));
    _minimo = new inventario::CampoCantidad(QStringLiteral("Stock mínimo"), _unidad, QStringLiteral("Avisa al llegar a este número"));
    _minimo->setObjectName(QStringLiteral("campoMinimo"));
    // Goes through ponerTexto, so a stored stock below zero keeps its sign in the field. A new
    // product starts with 0 in both fields, which is a valid entry.
    _stock->ponerTexto(prod ? inventario::cantidadEditable(prod->stockMilesimas) : QStringLiteral("0"));
    _minimo->ponerTexto(prod ? inventario::cantidadEditable(prod->stockMinimoMilesimas) : QStringLiteral("0"));
    hq->addWidget(_stock, 1, Qt::AlignTop);
    hq->addWidget(_minimo, 1, Qt::AlignTop);
    alAjustar(cantidades, [hq] { hq->setSpacing(px(12)); });
    col->addWidget(cantidades);
    _avisoStock = caja();
    _avisoStock->setObjectName(QStringLiteral("avisoStock"));
    col->addWidget(_avisoStock);
    col->addWidget(espacioEditor(18));
}

void EditorProducto::_ponerFotoYActivo(QVBoxLayout* col) {
    const std::optional<Producto>& prod = _op.producto;
    _filaFoto = new FilaFoto(_estado, prod ? prod->fotoPath : std::nullopt);
    connect(_filaFoto, &FilaFoto::cambio, this, [this] { _cambio(); });
    col->addWidget(_filaFoto);
    col->addWidget(espacioEditor(12));

    _filaActivo = new FilaInterruptor(QStringLiteral("Disponible para la venta"),
                                      QStringLiteral("Si lo desactivas no aparece en la tarvo. Sus ventas pasadas se "
                                                     "conservan."));
    _filaActivo->setObjectName(QStringLiteral("filaActivo"));
    // The value is set before the signal is connected, so setting it can't be taken for a change
    // by the user.
    _filaActivo->ponerValor(_activo);
    connect(_filaActivo, &FilaInterruptor::cambiado, this, [this](bool v) {
        _activo = v;
        _cambio();
    });
    col->addWidget(_filaActivo);
    _cajaError = caja();
    _cajaError->setObjectName(QStringLiteral("cajaError"));
    col->addWidget(_cajaError);
    // Only a stored product has movements to list. They use the stored unit, so choosing another
    // one in the form doesn't relabel past movements until it is saved.
    if (prod) {
        col->addWidget(divisorEditor(32));
        col->addWidget(new Movimientos(_estado, prod->id, prod->unidad));
    }
}

// Cancel and save, one over the other when they do not fit side by side.
QWidget* EditorProducto::_construirPie() {
    auto* pie = new FilaApilable;
    pie->setObjectName(QStringLiteral("pieEditor"));
    pie->setStyleSheet(QStringLiteral("QFrame#pieEditor { border: none; border-top: 1px solid %1; }")
                           .arg(colores::borde.name()));
    auto* hpie = new QHBoxLayout(pie);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"));
    cancelar->setObjectName(QStringLiteral("botonCancelar"));
    cancelar->setFocusPolicy(Qt::TabFocus);
    connect(cancelar, &QPushButton::clicked, this, [this] {
        if (_op.alCerrar)
            _op.alCerrar();
    });
    hpie->addWidget(cancelar);
    _botonGuardar = new BotonPrincipal(esNuevo() ? QStringLiteral("Crear producto") : QStringLiteral("Guardar cambios"),
                                       [this] { errores::proteger([this] { guardar(); }); });
    _botonGuardar->setObjectName(QStringLiteral("botonGuardarProducto"));
    _botonGuardar->ponerIcono(iconos::check);
    _botonGuardar->setToolTip(QStringLiteral("Ctrl + S"));
    hpie->addWidget(_botonGuardar, 1);
    // A change of scale alters the margins and the captions' widths even when the foot's own width
    // stays the same, so the arrangement is worked out again here and not only on resize.
    alAjustar(pie, [pie, hpie] {
        hpie->setContentsMargins(px(20), px(12), px(20), px(16));
        hpie->setSpacing(px(12));
        pie->acomodar();
    });
    return pie;
}

// The first drawing, the signature of the values as they came, and the listeners that keep both up to date.
void EditorProducto::_conectarCampos() {
    _costo->ponerAyuda(QStringLiteral("A cuánto lo compraste ") + _porUnidad());
    _precio->ponerAyuda(QStringLiteral("A cuánto lo vendes ") + _porUnidad());
    _redibujarGanancia();
    _redibujarAvisoStock();
    _redibujarFoto();
    _redibujarError();
    // The starting point for _cambio. It is taken after the fields are filled and before they are
    // connected, so opening the editor reports no change.
    _inicial = _firma();
    for (CampoTexto* c : {_codigo, _nombre})
        connect(c, &CampoTexto::cambio, this, [this] { _cambio(); });
    // A second connection for the name: besides counting as a change, it affects the picture,
    // which is drawn from the name and the category.
    connect(_nombre, &CampoTexto::cambio, this, [this] { _redibujarFoto(); });
    for (CampoPesos* c : {_costo, _precio})
        connect(c->entrada(), &QLineEdit::textChanged, this, [this] {
            _redibujarGanancia();
            _cambio();
        });
    // The derived parts are redrawn before _cambio tells the owner, so the editor is already up to
    // date when the callback runs.
    connect(_categoria, &CampoCategoria::cambio, this, [this] {
        _redibujarFoto();
        _cambio();
    });
    connect(_stock, &inventario::CampoCantidad::cambio, this, [this] {
        _redibujarAvisoStock();
        _cambio();
    });
    connect(_minimo, &inventario::CampoCantidad::cambio, this, [this] { _cambio(); });
}

QString EditorProducto::_firma() const {
    // A control character separates the values because it isn't normally typed. Without a
    // separator, a code "12" with the name "3" would give the same text as "1" with "23". The
    // texts are compared as typed, so an added space counts as a change even though guardar trims
    // it.
    const QChar sep(0x0001);
    return QStringList{_codigo->texto(),
                       _nombre->texto(),
                       _categoria->valor(),
                       _costo->texto(),
                       _precio->texto(),
                       _stock->texto(),
                       _minimo->texto(),
                       _unidad.codigo,
                       _activo ? QStringLiteral("true") : QStringLiteral("false"),
                       _filaFoto->foto().value_or(QString())}
        .join(sep);
}

// The owner is told only when the state flips, not at each key. Typing a letter reports true, a
// second letter reports nothing, and deleting both reports false, because the signature equals the
// first one again.
void EditorProducto::_cambio() {
    const bool sucio = _firma() != _inicial;
    if (sucio == _cambios)
        return;
    _cambios = sucio;
    if (_op.alCambiar)
        _op.alCambiar(sucio);
}

QString EditorProducto::_porUnidad() const { return QStringLiteral("por ") + _unidad.nombre.toLower(); }

// The wording follows the unit chosen now, and matches what the filter allows: a decimal mark only
// for units with decimals.
QString EditorProducto::_mensajeCantidad() const {
    return _unidad.decimales ? QStringLiteral("Usa un número con hasta 3 decimales (0 es válido).")
                             : QStringLiteral("Usa un número entero (0 es válido).");
}

void EditorProducto::_redibujarGanancia() {
    // Old content and old text go first, so every early return leaves both the panel and
    // textoGanancia empty.
    vaciar(_ganancia);
    const qint64 c = dinero::parsearPesos(_costo->texto()).value_or(0);
    const qint64 p = dinero::parsearPesos(_precio->texto()).value_or(0);
    _ganancia->setProperty("texto", QString());
    // A comparison needs both amounts. An empty or unreadable field counts as 0, so a product
    // without a cost shows neither a gain nor a loss.
    if (c < 1 || p < 1)
        return;
    QWidget* w = nullptr;
    QString texto;
    // With a cost of 700, a price of 1000 gives a gain of 300, a price of 700 gives the notice
    // that nothing is earned, and a price of 600 a loss of 100. The last two use an alert box
    // rather than plain text.
    if (p - c >= 1) {
        texto = QStringLiteral("Ganas ") + dinero::formatearPesos(p - c) + QLatin1Char(' ') + _porUnidad();
        auto* l = new QLabel(texto);
        l->setWordWrap(true);
        estiloTexto(l, 16, 700, colores::okTexto);
        w = l;
    } else if (p == c) {
        texto = QStringLiteral("Lo vendes al mismo precio que lo compraste: no ganas nada.");
        w = new Aviso(texto, TipoAviso::alerta);
    } else {
        texto = QStringLiteral("Lo vendes más barato que lo que te costó: pierdes ") + dinero::formatearPesos(c - p) +
                QLatin1Char(' ') + _porUnidad() + QLatin1Char('.');
        w = new Aviso(texto, TipoAviso::alerta);
    }
    // The words are also kept as a property of the holder, which is where textoGanancia reads
    // them.
    _ganancia->setProperty("texto", texto);
    _ganancia->layout()->addWidget(espacioEditor(10));
    _ganancia->layout()->addWidget(w);
}

std::optional<QString> EditorProducto::foto() const { return _filaFoto->foto(); }
QPushButton* EditorProducto::botonFoto() const { return _filaFoto->botonFoto(); }
QPushButton* EditorProducto::botonQuitarFoto() const { return _filaFoto->botonQuitar(); }
QLabel* EditorProducto::notaFoto() const { return _filaFoto->nota(); }

QString EditorProducto::textoGanancia() const { return _ganancia->property("texto").toString(); }

// Tells the user that saving will record an adjustment. A new product has no earlier stock to
// compare with, so it gets no notice.
void EditorProducto::_redibujarAvisoStock() {
    vaciar(_avisoStock);
    _avisoStock->setProperty("texto", QString());
    if (!_op.producto)
        return;
    const std::optional<qint64> s = dinero::parsearCantidad(_stock->texto(), _unidad, true);
    // Compares amounts and not texts, so "5" and "5,0" both match a stored 5000 thousandths. With
    // "8" typed, the notice says that the stock goes from 5 to 8. A text that can't be read shows
    // nothing here; guardar gives the error.
    if (!s || *s == _op.producto->stockMilesimas)
        return;
    const QString texto = QStringLiteral("El stock cambiará de ") +
                          dinero::formatearCantidadUnidad(_op.producto->stockMilesimas, _unidad) +
                          QStringLiteral(" a ") + dinero::formatearCantidadUnidad(*s, _unidad) +
                          QStringLiteral(". Quedará registrado como ajuste manual.");
    _avisoStock->setProperty("texto", texto);
    _avisoStock->layout()->addWidget(espacioEditor(12));
    _avisoStock->layout()->addWidget(new Aviso(texto, TipoAviso::info));
}

QString EditorProducto::avisoStock() const { return _avisoStock->property("texto").toString(); }

void EditorProducto::_redibujarFoto() { _filaFoto->redibujar(_nombre->texto(), _categoria->valor()); }

// Shows the refusal from the repository, of a save or of a deletion, below the form. Messages
// about single fields go through _mostrarErrores instead.
void EditorProducto::_redibujarError() {
    vaciar(_cajaError);
    if (!_error)
        return;
    _cajaError->layout()->addWidget(espacioEditor(12));
    auto* a = new Aviso(*_error, TipoAviso::error);
    a->setObjectName(QStringLiteral("avisoError"));
    _cajaError->layout()->addWidget(a);
}

// Keys are the ones guardar uses, such as "codigo" or "precio"; a key without an error gives an
// empty text.
QString EditorProducto::errorDe(const QString& clave) const { return _errores.value(clave); }

void EditorProducto::_mostrarErrores() {
    // Gives each field its message or nothing. Since all the fields are set each time, one that
    // has been corrected loses its old message on the next attempt. The cost has no entry because
    // guardar makes no check on it.
    auto e = [this](const QString& k) -> std::optional<QString> {
        if (_errores.contains(k))
            return _errores.value(k);
        return std::nullopt;
    };
    _codigo->ponerError(e(QStringLiteral("codigo")));
    _nombre->ponerError(e(QStringLiteral("nombre")));
    _categoria->ponerError(e(QStringLiteral("categoria")));
    _precio->ponerError(e(QStringLiteral("precio")));
    _stock->ponerError(e(QStringLiteral("stock")));
    _minimo->ponerError(e(QStringLiteral("minimo")));
}

void EditorProducto::guardar() {
    // The numbers are read from the fields again and in the unit chosen now, not taken from the
    // drawings. The cost is optional and falls back to 0; the other three stay empty when
    // unreadable, so they can be refused.
    const std::optional<qint64> p = dinero::parsearPesos(_precio->texto());
    const qint64 c = dinero::parsearPesos(_costo->texto()).value_or(0);
    const std::optional<qint64> s = dinero::parsearCantidad(_stock->texto(), _unidad, true);
    const std::optional<qint64> m = dinero::parsearCantidad(_minimo->texto(), _unidad, true);
    // Every problem found is collected before anything is shown, so one attempt marks all the
    // wrong fields.
    _errores.clear();
    const QString codigo = _codigo->texto().trimmed();
    const QString nombre = _nombre->texto().trimmed();
    const QString categoria = _categoria->valor().trimmed();
    if (codigo.isEmpty())
        _errores[QStringLiteral("codigo")] = QStringLiteral("Escanea el código de barras o escribe uno.");
    if (nombre.isEmpty())
        _errores[QStringLiteral("nombre")] = QStringLiteral("Escribe el nombre del producto.");
    if (categoria.isEmpty())
        _errores[QStringLiteral("categoria")] = QStringLiteral("Elige una categoría.");
    if (!p || *p < 1)
        _errores[QStringLiteral("precio")] = QStringLiteral("Escribe a cuánto lo vendes.");
    // A leading "-" is normally a stored negative stock, since the filter doesn't let one be
    // typed. It gets its own explanation, as the way out is to count what is there and enter that.
    if (!s)
        _errores[QStringLiteral("stock")] =
            _stock->texto().trimmed().startsWith(QLatin1Char('-'))
                ? QStringLiteral("El stock quedó negativo por ventas sin existencia. Escribe lo que hay realmente.")
                : _mensajeCantidad();
    if (!m)
        _errores[QStringLiteral("minimo")] = _mensajeCantidad();
    // A refusal from an earlier attempt is dropped even if this one stops at the field checks.
    _error.reset();
    _mostrarErrores();
    _redibujarError();
    // Below this line p, s and m all hold values, which the dereferences further down rely on.
    if (!_errores.isEmpty())
        return;

    Producto base;
    if (_op.producto) {
        // Starting from the stored product keeps its id and whatever the form doesn't show. A new
        // one gets a fresh id, and its texts are filled from the changes below.
        base = *_op.producto;
    } else {
        base.id = carrito::nuevoId();
        base.sku.clear();
        base.nombre.clear();
        base.categoria.clear();
        base.unidad = _unidad;
    }
    CambiosProducto cambios;
    // The field shows either the barcode or the sku, so an untouched code leaves both as stored. A
    // changed one becomes the sku and the barcode is removed: with sku "A1" and barcode "123", the
    // field shows "123", and typing "B2" gives sku "B2" and no barcode.
    if (!_op.producto || codigo != _codigoMostrado) {
        cambios.sku = codigo;
        cambios.borrarCodigoBarras = true;
    }
    cambios.nombre = nombre;
    cambios.categoria = categoria;
    cambios.unidad = _unidad;
    cambios.precio = *p;
    // Removing a value is a request of its own, for the cost as for the photo below. A cost of 0
    // means no cost, so emptying the field removes the one stored.
    if (c == 0)
        cambios.borrarCosto = true;
    else
        cambios.costo = c;
    cambios.stockMilesimas = *s;
    cambios.stockMinimoMilesimas = *m;
    if (const std::optional<QString> foto = _filaFoto->foto())
        cambios.fotoPath = *foto;
    else
        cambios.borrarFoto = true;
    cambios.activo = _activo;
    const Producto producto = base.copyWith(cambios);

    Producto guardado;
    // A refusal leaves the form as it is, with the message under it, and alGuardar isn't called.
    // On success the callback gets the product the repository returned, not the one put together
    // here.
    try {
        guardado = _estado.pos().productos().guardar(producto, campo_categoria::actor(_estado));
    } catch (const ErrorPos& e) {
        _error = e.mensaje();
        _redibujarError();
        return;
    }
    // Last on purpose: the owner may replace the editor in this call, and nothing of it is used
    // afterwards.
    if (_op.alGuardar)
        _op.alGuardar(guardado);
}

QCoro::Task<void> EditorProducto::_eliminar() {
    if (!_op.producto || !_op.alEliminar)
        co_return;
    // A copy, held by the coroutine, so the product deleted is the one the question named.
    const Producto producto = *_op.producto;
    QPointer<EditorProducto> yo(this);
    auto pregunta = comunes::confirmar(
        this, QStringLiteral("Eliminar"),
        QStringLiteral("Se borra del inventario y no se puede deshacer. Las ventas que ya se hicieron no cambian.\n\n"
                       "Si solo quieres que no salga en la tarvo, mejor apaga «Disponible para la venta»."),
        QStringLiteral("¿Eliminar «") + producto.nombre + QStringLiteral("»?"), QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    // The editor may have been destroyed or hidden while the question was open. In either case
    // nothing is deleted, even if the answer was yes. yo is tested first because isVisible needs a
    // live object.
    if (!yo || !yo->isVisible() || !si)
        co_return;
    try {
        _estado.pos().productos().eliminar(producto.id, campo_categoria::actor(_estado));
    } catch (const ErrorPos& e) {
        _error = e.mensaje();
        _redibujarError();
        co_return;
    }
    // Called only after the repository accepted the deletion, and with the local copy. Like
    // alGuardar, it is the last step.
    _op.alEliminar(producto);
}

bool EditorProducto::focusNextPrevChild(bool siguiente) {
    // Tab goes round the editor's own fields.
    QList<QWidget*> enfocables;
    // Walks Qt's focus chain once round, back to the editor, and keeps the descendants that Tab
    // can reach, that aren't hidden within the editor and that are enabled.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled())
            enfocables.append(w);
    if (enfocables.isEmpty())
        return QWidget::focusNextPrevChild(siguiente);
    const int i = static_cast<int>(enfocables.indexOf(QApplication::focusWidget()));
    const int n = static_cast<int>(enfocables.size());
    // Stepping back is written as adding n - 1, so the remainder never sees a negative number.
    // With 5 fields, Tab on the last goes (4 + 1) % 5 = 0 and Shift+Tab on the first goes (0 + 4)
    // % 5 = 4. When the focused widget isn't in the list, both directions go to the first field.
    const int j = i < 0 ? 0 : (i + (siguiente ? 1 : n - 1)) % n;
    enfocables[j]->setFocus(siguiente ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void EditorProducto::keyPressEvent(QKeyEvent* e) {
    // Reaches here only when the focused field did not use the key; an open list is a window of its own and
    // takes its Esc before (that Esc closes only the list). Held keys repeat.
    if (e->key() == Qt::Key_Escape && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Accepted even without a callback, so Esc doesn't travel on to the widgets around the
        // editor. Shift isn't among the excluded modifiers, so Shift+Esc closes too.
        e->accept();
        if (_op.alCerrar) {
            // The function is copied because closing may destroy the editor, and _op with it,
            // while the function is still running.
            auto cerrar = _op.alCerrar;
            errores::proteger(cerrar);
        }
        return;
    }
    QWidget::keyPressEvent(e);
}

bool EditorProducto::eventFilter(QObject* o, QEvent* e) {
    // The delete button takes the focus only from the person (a click, Tab): never handed on by a focused
    // widget going away or by the editor opening, where a Space would then ask to delete.
    if (o == _botonEliminar && e->type() == QEvent::FocusIn) {
        // Returning to the window or closing a popup also brings a reason outside these four, so
        // the button gives up the focus then too, even if the user had reached it with Tab.
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        if (r != Qt::TabFocusReason && r != Qt::BacktabFocusReason && r != Qt::MouseFocusReason &&
            r != Qt::ShortcutFocusReason) {
            // The focus is still changing while this event is delivered, so moving it is left to
            // the event loop. By then the editor may be gone or the focus elsewhere, hence the
            // checks. It goes to the editor itself, where Ctrl+S and Esc keep working and Space
            // presses nothing.
            QPointer<EditorProducto> yo(this);
            QMetaObject::invokeMethod(
                this,
                [yo] {
                    if (yo && yo->_botonEliminar && yo->_botonEliminar->hasFocus())
                        yo->setFocus(Qt::OtherFocusReason);
                },
                Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(o, e);
}

// -------------------------------------------------------------------------------------------- FichaProducto
FichaProducto::FichaProducto(EstadoApp& estado, Producto producto, std::function<void()> alCerrar, QWidget* padre)
    : QWidget(padre), _producto(std::move(producto)) {
    // The read-only card is built once from its own copy of the product. Later changes to the
    // product don't reach these rows; only the list of movements below has a refresh of its own.
    setObjectName(QStringLiteral("fichaProducto"));
    auto* contenido = new QWidget;
    auto* col = new QVBoxLayout(contenido);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* cabeza = new QWidget;
    auto* h = new QHBoxLayout(cabeza);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new IconoProducto(_producto.nombre, _producto.categoria, _producto.fotoPath, 64), 0, Qt::AlignTop);
    auto* nombre = new QLabel(_producto.nombre);
    nombre->setObjectName(QStringLiteral("nombreFicha"));
    nombre->setWordWrap(true);
    nombre->setProperty("estilo", "titulo");
    h->addWidget(nombre, 1);
    auto* cerrar = botonCerrar(QStringLiteral("Cerrar"));
    errores::conectar(cerrar, &QToolButton::clicked, this, [alCerrar] {
        if (alCerrar)
            alCerrar();
    });
    h->addWidget(cerrar, 0, Qt::AlignTop);
    // Narrow gaps: at a large zoom the icon, the longest word of the name and the close button must fit the panel.
    alAjustar(cabeza, [h] { h->setSpacing(px(8)); });
    col->addWidget(cabeza);
    col->addWidget(espacioEditor(8));
    const Producto& p = _producto;
    // Reaching the minimum already counts as low: with both at 5000 thousandths the stock takes
    // the alert colour, and at 5001 it doesn't.
    const bool bajo = p.stockMilesimas <= p.stockMinimoMilesimas;
    // The same choice as in the editor: the barcode if it has any text, else the sku.
    const QString codigo = p.codigoBarras && !p.codigoBarras->isEmpty() ? *p.codigoBarras : p.sku;
    // Adds one labelled row and names it after its label, so the price row can be found as
    // "filaPrecio". Changing a label therefore changes the object name as well.
    auto fila = [&](const QString& etiqueta, const QString& valor, bool fuerte = false,
                    std::optional<QColor> color = std::nullopt) {
        auto* f = new FilaValor(etiqueta, valor, fuerte, color);
        f->setObjectName(QStringLiteral("fila") + etiqueta);
        col->addWidget(f);
    };
    fila(QStringLiteral("Código"), codigo);
    fila(QStringLiteral("Categoría"), p.categoria);
    fila(QStringLiteral("Unidad"), p.unidad.nombre);
    fila(QStringLiteral("Precio"), dinero::formatearPesos(p.precio), true);
    fila(QStringLiteral("Stock"), dinero::formatearCantidadUnidad(p.stockMilesimas, p.unidad), false,
         bajo ? std::optional<QColor>(colores::alertaTexto) : std::nullopt);
    fila(QStringLiteral("Stock mínimo"), dinero::formatearCantidadUnidad(p.stockMinimoMilesimas, p.unidad));
    col->addWidget(divisorEditor(32));
    col->addWidget(new Movimientos(estado, p.id, p.unidad));
    col->addStretch(1);
    auto* desplazable = campo_texto::desplazable(contenido);
    auto* panel = new Panel(desplazable, 20);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->addWidget(panel);
}
