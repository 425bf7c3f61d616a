/*
 * Shows the shop's categories in a modal dialog and passes each addition, renaming or removal to
 * the product repository as it happens. The constructor builds a fixed head, with the entry field
 * and its button, and an empty list that _redibujar fills from the repository. Renaming and
 * removal are coroutines that wait for a second dialog and then check that this one still exists.
 * All three actions end in the same pair of optional messages, _error and _aviso, of which at most
 * one is set, and _ponerMensajes copies both to the field.
 */
#include "pantallas/inventario/dialogo_categorias.h"

#include "errores.h"
#include "escala.h"
#include "pos.h"
#include "rubros.h"
#include "tema.h"
#include "widgets/campo_categoria.h"
#include "widgets/campo_texto.h"
#include "widgets/estilo_texto.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Zero and one have wordings of their own, so 0 gives "Sin productos", 1 gives "1 producto" and 12
// gives "12 productos".
QString textoCuenta(qint64 n) {
    if (n == 0)
        return QStringLiteral("Sin productos");
    if (n == 1)
        return QStringLiteral("1 producto");
    return QString::number(n) + QStringLiteral(" productos");
}
}  // namespace

DialogoCategorias::DialogoCategorias(QWidget* contexto, Pos& pos, Usuario usuario)
    : Dialogo(contexto, QStringLiteral("Categorías"), true, 480), _pos(pos), _usuario(std::move(usuario)) {
    setObjectName(QStringLiteral("dialogoCategorias"));
    auto* cabeza = new QWidget;
    auto* col = new QVBoxLayout(cabeza);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    _texto = new CampoTexto(QStringLiteral("Nueva categoría"));
    _texto->setObjectName(QStringLiteral("campoNuevaCategoria"));
    _texto->ponerMaximoLetras(40);
    _texto->ponerSugerencia(AyudasDelRubro::ejemploCategorias(RubroDeLaTienda::rubro(_pos)));
    _texto->entrada()->setInputMethodHints(Qt::ImhPreferUppercase);
    // Enter in the field and the "Agregar" button run the same _agregar. It handles ErrorPos
    // itself, so what reaches errores::proteger is any other exception.
    _texto->alEnviar = [this] { errores::proteger([this] { _agregar(); }); };
    // A message speaks of the text that was in the field, so an edit drops both. Clearing the
    // field from code sends this signal too, which is why _agregar sets its notice only after
    // clearing.
    connect(_texto, &CampoTexto::cambio, this, [this] {
        _error.reset();
        _aviso.reset();
        _ponerMensajes();
    });
    fila->addWidget(_texto, 1, Qt::AlignTop);
    // The button lines up with the field itself, just under the field's label.
    auto* columnaBoton = new QVBoxLayout;
    columnaBoton->setContentsMargins(0, 0, 0, 0);
    auto* hueco = new QWidget;
    columnaBoton->addWidget(hueco);
    auto* agregar = new BotonPrincipal(QStringLiteral("Agregar"), [this] { errores::proteger([this] { _agregar(); }); });
    agregar->setObjectName(QStringLiteral("botonAgregarCategoria"));
    agregar->ponerIcono(iconos::mas);
    columnaBoton->addWidget(agregar);
    columnaBoton->addStretch(1);
    fila->addLayout(columnaBoton);
    col->addLayout(fila);
    auto* separacion = new QWidget;
    col->addWidget(separacion);
    auto* nota = new QLabel(QStringLiteral("Si borras un producto, su categoría se queda en la lista."));
    nota->setWordWrap(true);
    nota->setProperty("estilo", "secundario");
    col->addWidget(nota);
    auto* divisor = new QFrame;
    divisor->setProperty("divisor", true);
    divisor->setFrameShape(QFrame::HLine);
    auto* cajaDivisor = new QWidget;
    auto* cd = new QVBoxLayout(cajaDivisor);
    cd->addWidget(divisor);
    col->addWidget(cajaDivisor);
    // Sizes that depend on the scale are set together here. The divider's top margin is one pixel
    // short to make room for the line: with px(12) equal to 12 it is 11 + 1 + 12, or 24 in all.
    alAjustar(cabeza, [fila, hueco, separacion, cd] {
        fila->setSpacing(px(12));
        hueco->setFixedHeight(QFontMetrics(fuente(16)).height() + px(4) + px(4));
        separacion->setFixedHeight(px(8));
        cd->setContentsMargins(0, px(12) - 1, 0, px(12));
    });
    cuerpo()->addWidget(cabeza);

    // _redibujar needs both _lista, as parent of the rows, and _filas, as their layout, so the
    // first drawing comes at the end of the constructor.
    _lista = new QWidget;
    _filas = new QVBoxLayout(_lista);
    _filas->setContentsMargins(0, 0, 0, 0);
    _filas->setSpacing(0);
    cuerpo()->addWidget(campo_texto::listaAjustada(_lista), 1);

    auto* listo = new BotonPrincipal(QStringLiteral("Listo"), [this] { cerrar(1); });
    listo->setObjectName(QStringLiteral("botonListo"));
    acciones()->addWidget(listo);
    _redibujar();
}

void DialogoCategorias::_ponerMensajes() {
    _texto->ponerAyuda(_aviso);
    _texto->ponerError(_error);
}

QWidget* DialogoCategorias::entrada(const QString& nombre) const {
    // A redraw leaves the old rows as children of _lista until the event loop deletes them. Rows
    // marked "retirada" are passed over, or a search just after a redraw could return an old row
    // of the same name.
    for (QWidget* w : _lista->findChildren<QWidget*>(QStringLiteral("categoria:") + nombre, Qt::FindDirectChildrenOnly))
        if (!w->property("retirada").toBool())
            return w;
    return nullptr;
}

QStringList DialogoCategorias::nombres() const {
    QStringList r;
    // Walks the layout rather than the children, so rows already taken out by _redibujar don't
    // count. The prefix "categoria:" has 10 characters, hence mid(10); the label of an empty list
    // has another object name and gives no entry.
    for (int i = 0; i < _filas->count(); ++i)
        if (QWidget* w = _filas->itemAt(i)->widget(); w && w->objectName().startsWith(QStringLiteral("categoria:")))
            r << w->objectName().mid(10);
    return r;
}

void DialogoCategorias::_redibujar() {
    // Names and counts are read again at every drawing.
    while (QLayoutItem* it = _filas->takeAt(0)) {
        // The row is marked and hidden now but deleted later, so code still running for one of its
        // buttons doesn't lose the widget under it. takeAt hands over the layout item, which is
        // therefore deleted here.
        if (QWidget* w = it->widget()) {
            w->setProperty("retirada", true);
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    RepoProductos& repo = _pos.productos();
    const QStringList categorias = repo.categorias();
    if (categorias.isEmpty()) {
        auto* vacio = new QLabel(QStringLiteral("Todavía no hay categorías."), _lista);
        vacio->setObjectName(QStringLiteral("sinCategorias"));
        vacio->setProperty("estilo", "secundario");
        alAjustar(vacio, [vacio] { vacio->setContentsMargins(0, px(16), 0, px(16)); });
        _filas->addWidget(vacio);
        return;
    }
    // The name is kept in the row's object name, where entrada and nombres find it, and is copied
    // into the button handlers, so they don't depend on this loop's list.
    for (const QString& nombre : categorias) {
        const qint64 n = repo.contarEnCategoria(nombre);
        auto* fila = new QWidget(_lista);
        fila->setObjectName(QStringLiteral("categoria:") + nombre);
        auto* h = new QHBoxLayout(fila);
        h->addWidget(new VistaIcono(iconos::etiquetaCategoria, 24, colores::secundario, fila));
        auto* textos = new QVBoxLayout;
        textos->setSpacing(0);
        auto* titulo = new QLabel(nombre, fila);
        titulo->setObjectName(QStringLiteral("nombreCategoria"));
        titulo->setWordWrap(true);
        // Plain text keeps a name containing something like <b> from being read as markup.
        titulo->setTextFormat(Qt::PlainText);
        estiloTexto(titulo, 16, 500);
        auto* cuenta = new QLabel(textoCuenta(n), fila);
        cuenta->setObjectName(QStringLiteral("cuentaCategoria"));
        estiloTexto(cuenta, 14, 400, colores::secundario);
        textos->addWidget(titulo);
        textos->addWidget(cuenta);
        h->addLayout(textos, 1);
        auto* lapiz = iconos::boton(iconos::lapiz, colores::secundario, QStringLiteral("Cambiar nombre"));
        lapiz->setObjectName(QStringLiteral("renombrarCategoria"));
        connect(lapiz, &QToolButton::clicked, this, [this, nombre] { errores::lanzar(_renombrar(nombre)); });
        h->addWidget(lapiz);
        // Removal is offered only at a count of 0. The count is as old as this drawing, so the
        // repository can still refuse later, and _quitar handles that refusal.
        if (n == 0) {
            auto* bin = iconos::boton(iconos::papelero, colores::peligro, QStringLiteral("Quitar categoría"));
            bin->setObjectName(QStringLiteral("quitarCategoria"));
            connect(bin, &QToolButton::clicked, this, [this, nombre] { errores::lanzar(_quitar(nombre)); });
            h->addWidget(bin);
        }
        alAjustar(fila, [h] {
            h->setContentsMargins(0, px(4), 0, px(4));
            h->setSpacing(px(12));
        });
        _filas->addWidget(fila);
    }
}

// On a refusal the typed text stays in the field to be corrected and the list isn't redrawn. On
// success the notice quotes the name the repository returned, not the typed text.
void DialogoCategorias::_agregar() {
    QString guardada;
    try {
        guardada = _pos.productos().crearCategoria(_texto->texto(), _usuario);
    } catch (const ErrorPos& e) {
        _error = e.mensaje();
        _aviso.reset();
        _ponerMensajes();
        return;
    }
    _texto->entrada()->clear();  // clears the messages too, so they are set afterwards
    _error.reset();
    _aviso = QStringLiteral("Categoría «") + guardada + QStringLiteral("» agregada.");
    _ponerMensajes();
    _redibujar();
    _texto->entrada()->setFocus();
}

// The name is taken by value because the coroutine outlives the click that started it; a reference
// could dangle after the wait.
QCoro::Task<void> DialogoCategorias::_renombrar(QString nombre) {
    QPointer<DialogoCategorias> yo(this);
    auto tarea = DialogoRenombrarCategoria::abrir(this, _pos, _usuario, nombre);
    const std::optional<QString> nuevo = co_await tarea;
    // The dialog can be destroyed while the other one is open, so yo is checked before any member
    // is touched. Without a new name nothing changes, not even a message shown earlier.
    if (!yo || !nuevo)
        co_return;
    _error.reset();
    _aviso = QStringLiteral("Categoría cambiada a «") + *nuevo + QStringLiteral("».");
    _ponerMensajes();
    _redibujar();
}

QCoro::Task<void> DialogoCategorias::_quitar(QString nombre) {
    QPointer<DialogoCategorias> yo(this);
    auto pregunta = comunes::confirmar(
        this, QStringLiteral("Quitar categoría"),
        QStringLiteral("La categoría no tiene productos. Puedes volver a crearla cuando quieras."),
        QStringLiteral("¿Quitar «") + nombre + QStringLiteral("»?"), QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    // As in _renombrar, the pointer comes first: if the dialog is gone, neither the repository nor
    // the messages are reached through it.
    if (!yo || !si)
        co_return;
    try {
        _pos.productos().quitarCategoria(nombre, _usuario);
        _error.reset();
        _aviso = QStringLiteral("Categoría «") + nombre + QStringLiteral("» quitada.");
    } catch (const ErrorPos& e) {
        _error = e.mensaje();
        _aviso.reset();
    }
    // Runs after success and refusal alike. A refused removal may mean that the drawn count is out
    // of date, and the redraw reads it again.
    _ponerMensajes();
    _redibujar();
}

QCoro::Task<void> DialogoCategorias::abrir(QWidget* contexto, Pos& pos, Usuario usuario) {
    auto* d = new DialogoCategorias(contexto, pos, std::move(usuario));
    d->open();
    // The focus is set after open(), once the dialog is being shown. The result of the wait is
    // ignored, since the changes were stored one by one while it was open.
    d->_texto->entrada()->setFocus();
    auto espera = d->resultado();
    co_await espera;
}
