/*
 * Lets the register pick the customer of a sale in a modal dialog. Each change of the search text
 * queries the repository again, and the list builds its rows from that result. A click on a row,
 * Return on a single match and a newly created customer all end in _elegir, which stores the
 * customer and closes with 1. The coroutine elegir() waits for that code and hands back the stored
 * customer, or none for any other code. Administrators can also open the customer form in a second
 * dialog.
 */
#include "pantallas/ventas/dialogo_elegir_cliente.h"

#include "db/clientes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/ventas/clientes_comun.h"
#include "pantallas/ventas/editor_cliente.h"
#include "pantallas/ventas/fila_cliente.h"
#include "pos.h"
#include "tema.h"
#include "widgets/campo_texto.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/interruptor.h"
#include "widgets/lista_larga.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
inline constexpr Icono personaBuscar{0xf106, "person_search"};
inline constexpr Icono chevronDerecha{0xe5cc, "chevron_right"};
}  // namespace

DialogoElegirCliente::DialogoElegirCliente(QWidget* contexto, EstadoApp& estado)
    : Dialogo(contexto, QStringLiteral("Cliente de la venta"), true, 540), _estado(estado) {
    setObjectName(QStringLiteral("dialogoElegirCliente"));
    _caja = new QWidget;
    _contenido = new QVBoxLayout(_caja);
    _contenido->setContentsMargins(0, 0, 0, 0);
    _busqueda = clientes_ui::campoBusqueda(_caja, 18);
    _busqueda->setObjectName(QStringLiteral("buscarCliente"));
    _contenido->addWidget(_busqueda);
    _contenido->addSpacing(0);
    _lista = new ListaLarga(0, 64, [this](int i) -> QWidget* {
        // The builder reads _clientes when a row is asked for, so the index is checked against the
        // current result.
        if (i < 0 || i >= _clientes.size())
            return nullptr;
        // The row's callback keeps this copy, so a click still passes the customer shown after
        // another search has replaced _clientes.
        const Cliente c = _clientes[i];
        auto* chevron = new VistaIcono(chevronDerecha, 24, colores::secundario);
        auto* f = new FilaCliente(c, [this, c] { _elegir(c); }, false, chevron);
        // The last row has no divider: with 3 customers, rows 0 and 1 get one and row 2 does not,
        // as 3 < 3 is false.
        f->ponerDivisor(i + 1 < _clientes.size());
        return f;
    });
    _contenido->addWidget(_lista, 1);
    cuerpo()->addWidget(_caja);
    if (clientes_ui::esAdmin(_estado)) {
        _crear = clientes_ui::botonContorno(QStringLiteral("Crear cliente nuevo"), clientes_ui::personaAgregar, nullptr);
        _crear->setObjectName(QStringLiteral("crearClienteNuevo"));
        connect(_crear, &QPushButton::clicked, this, [this] { errores::lanzar(_crearCliente()); });
        acciones()->addWidget(_crear);
    }
    _cancelar = new QPushButton(QStringLiteral("Cancelar"));
    _cancelar->setFocusPolicy(Qt::TabFocus);
    connect(_cancelar, &QPushButton::clicked, this, [this] { cerrar(0); });
    acciones()->addWidget(_cancelar);
    errores::conectar(_busqueda, &QLineEdit::textChanged, this, [this] { refrescar(); });
    connect(_busqueda, &QLineEdit::returnPressed, this, [this] {
        // With no match or several, Return chooses nothing.
        if (_clientes.size() == 1)
            _elegir(_clientes.first());
    });
    alAjustar(_caja, [this] {
        _contenido->setSpacing(px(12));
        _ajustarAlto();
    });
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    refrescar();
}

void DialogoElegirCliente::_ajustarAlto() {
    // As tall as the window less 260, at most 460 (logical pixels).
    const QWidget* v = parentWidget();
    const double escala = Escala::instancia().valor();
    // Dividing by the zoom gives logical pixels, which px() scales again: a window 900 high at
    // zoom 1.5 counts as 600, so the box gets px(340). Without a parent, 720 is assumed, which
    // gives exactly the upper bound of 460.
    const double logico = v ? v->height() / escala : 720;
    _caja->setFixedHeight(px(std::clamp(logico - 260, 120.0, 460.0)));
}

void DialogoElegirCliente::refrescar() {
    const QString texto = _busqueda->text();
    _clientes = _estado.pos().clientes().buscar(100, texto, false);
    // The notice quotes the search text, so it is built anew each time. The QPointer turns null on
    // deletion, which keeps a later call from deleting it twice.
    if (_vacio)
        delete _vacio;
    if (_clientes.isEmpty()) {
        const QString t = texto.trimmed();
        _vacio = new EstadoVacio(
            personaBuscar,
            t.isEmpty() ? QStringLiteral("Aún no hay clientes") : QStringLiteral("No hay clientes con «") + t + "»",
            clientes_ui::esAdmin(_estado) ? QStringLiteral("Puedes crearlo con el botón «Crear cliente nuevo».")
                             : QStringLiteral("Pide a un administrador que lo agregue en Clientes. La venta se puede "
                                              "cobrar igual, sin cliente."));
        _contenido->addWidget(_vacio, 1);
        _vacio->show();
        _lista->hide();
    } else {
        _lista->show();
    }
    // Set after _clientes holds the new result, because the rows are built from it.
    _lista->ponerCantidad(_clientes.size());
}

void DialogoElegirCliente::_elegir(const Cliente& c) {
    // Stored before closing, since code 1 tells elegir() to read _elegido.
    _elegido = c;
    cerrar(1);
}

QCoro::Task<std::optional<Cliente>> DialogoElegirCliente::elegir(QWidget* contexto, EstadoApp& estado) {
    QPointer<DialogoElegirCliente> d = new DialogoElegirCliente(contexto, estado);
    d->open();
    d->_busqueda->setFocus(Qt::OtherFocusReason);
    Promesa<int> espera = d->resultado();
    const int r = co_await espera;
    std::optional<Cliente> elegido;
    // The dialog can be destroyed during the wait, for example together with its parent; the
    // result is then none.
    if (d) {
        if (r == 1)
            elegido = d->_elegido;
        d->deleteLater();
    }
    co_return elegido;
}

QCoro::Task<void> DialogoElegirCliente::_crearCliente() {
    // One form at a time: while its dialog exists, another click returns here.
    if (_dialogoCrear)
        co_return;
    creando = true;
    QPointer<DialogoElegirCliente> yo(this);
    QPointer<Dialogo> d = new Dialogo(parentWidget(), QString(), false, 460);
    d->setObjectName(QStringLiteral("dialogoCrearCliente"));
    // The form brings its own card: the dialog around it is only the scrim.
    alAjustar(d->tarjeta(), [t = d->tarjeta()] {
        t->setStyleSheet(QStringLiteral("QFrame#tarjetaDialogo { background: transparent; }"));
        if (t->layout())
            t->layout()->setContentsMargins(0, 0, 0, 0);
    });
    _dialogoCrear = d;
    // The form's callback writes here by reference. The variable lives in the coroutine's frame,
    // so it outlasts the wait below.
    std::optional<Cliente> nuevo;
    auto* editor = new EditorCliente(
        _estado, std::nullopt, _busqueda->text().trimmed(),
        [d, &nuevo](const Cliente& c) {
            nuevo = c;
            if (d)
                d->cerrar(1);
        },
        [d] {
            if (d)
                d->cerrar(0);
        });
    // As tall as the window allows, at the zoom in force.
    alAjustar(editor, [editor, v = QPointer<QWidget>(parentWidget())] {
        // The logical height less 96, kept between 200 and 520: 720 gives 624 and so 520, while
        // 500 gives 404.
        const double logico = v ? v->height() / Escala::instancia().valor() : 720;
        editor->setFixedHeight(px(std::clamp(logico - 48 - 48, 200.0, 520.0)));
    });
    d->cuerpo()->addWidget(editor);
    d->open();
    editor->nombre()->entrada()->setFocus(Qt::OtherFocusReason);
    Promesa<int> espera = d->resultado();
    co_await espera;
    if (d)
        d->deleteLater();
    // The picker may have gone while the form was open, so this test comes before any member is
    // used.
    if (!yo)
        co_return;
    _dialogoCrear = nullptr;
    creando = false;
    if (nuevo) {
        _estado.huboCambios();
        // Tested again because announcing the change above runs code outside this dialog.
        if (yo)
            _elegir(*nuevo);
    } else {
        _busqueda->setFocus(Qt::OtherFocusReason);
    }
}
