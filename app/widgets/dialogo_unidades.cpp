/*
 * Lists the units, custom ones first, each with its product count, a switch that shows or hides
 * it, and for custom ones a pencil and perhaps a bin. Each action ends the same way: it changes
 * the data, directly through the repository or through a DialogoUnidad, reports in the status line
 * with ponerEstado and calls reconstruir, which throws the rows away and makes them again from the
 * repository. What survives a rebuild is the status text and _opacidades, which lets a new row
 * fade on from where the old one stood.
 */
#include "widgets/dialogo_unidades.h"

#include "errores.h"
#include "escala.h"
#include "pos.h"
#include "tema.h"
#include "widgets/boton_principal.h"
#include "widgets/campo_texto.h"
#include "widgets/campo_unidad.h"
#include "widgets/dialogo_unidad.h"
#include "widgets/estilo_texto.h"
#include "widgets/interruptor.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

DialogoUnidades::DialogoUnidades(QWidget* contexto, Pos& pos, Usuario usuario)
    : Dialogo(contexto, QStringLiteral("Unidades de medida"), true, 480), _pos(pos), _usuario(std::move(usuario)) {
    setObjectName(QStringLiteral("dialogoUnidades"));
    auto* intro = new QLabel(QStringLiteral("Cómo se vende cada producto: por unidad, kilo, saco… Apaga las que tu "
                                            "tienda no usa y corrige con el lápiz las mal escritas."));
    intro->setWordWrap(true);
    intro->setProperty("estilo", "secundario");
    estiloTexto(intro, 16, 400, colores::secundario);
    auto* cabeza = new QWidget;
    auto* cc = new QVBoxLayout(cabeza);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(0);
    cc->addWidget(intro);
    auto* sep1 = new QWidget;
    cc->addWidget(sep1);
    auto* botonCrear = new BotonPrincipal(QStringLiteral("Crear unidad nueva"), [this] { errores::lanzar(crear()); });
    botonCrear->setObjectName(QStringLiteral("botonCrearUnidad"));
    botonCrear->ponerIcono(iconos::mas);
    cc->addWidget(botonCrear, 0, Qt::AlignLeft);
    _separacionEstado = new QWidget;
    cc->addWidget(_separacionEstado);
    _lineaEstado = new QLabel;
    _lineaEstado->setObjectName(QStringLiteral("lineaEstadoUnidades"));
    _lineaEstado->setWordWrap(true);
    estiloTexto(_lineaEstado, 16, 600);
    cc->addWidget(_lineaEstado);
    // The status line and the gap above it start hidden and are shown or hidden together by
    // ponerEstado, so no blank space is left while there is nothing to report.
    _separacionEstado->hide();
    _lineaEstado->hide();
    auto* divisor = new QFrame;
    divisor->setProperty("divisor", true);
    divisor->setFrameShape(QFrame::HLine);
    auto* cajaDivisor = new QWidget;
    auto* cd = new QVBoxLayout(cajaDivisor);
    cd->setContentsMargins(0, 0, 0, 0);
    cd->addWidget(divisor);
    cc->addWidget(cajaDivisor);
    alAjustar(cabeza, [sep1, cd, this] {
        sep1->setFixedHeight(px(12));
        _separacionEstado->setFixedHeight(px(10));
        cd->setContentsMargins(0, px(12) - 1, 0, px(12));
    });
    cuerpo()->addWidget(cabeza);
    _contenido = new QWidget;
    _filas = new QVBoxLayout(_contenido);
    _filas->setContentsMargins(0, 0, 0, 0);
    _filas->setSpacing(0);
    // The list takes the stretch, so spare height goes to it and not to the head above.
    cuerpo()->addWidget(campo_texto::listaAjustada(_contenido), 1);
    auto* listo = new BotonPrincipal(QStringLiteral("Listo"), [this] { cerrar(1); });
    listo->setObjectName(QStringLiteral("botonListo"));
    acciones()->addWidget(listo);
    // Comes last because it fills _filas and parents the rows to _contenido, which must exist by
    // then.
    reconstruir();
}

// Right after a rebuild the old and the new row of a unit can both be children of _contenido under
// the same object name, since old rows are deleted later. The "retirada" mark tells them apart, so
// callers get the live one.
QWidget* DialogoUnidades::fila(const QString& codigo) const {
    for (QWidget* w : _contenido->findChildren<QWidget*>(QStringLiteral("filaUnidad:") + codigo,
                                                         Qt::FindDirectChildrenOnly))
        if (!w->property("retirada").toBool())
            return w;
    return nullptr;
}

// An empty optional clears the text and hides both the line and its gap.
void DialogoUnidades::ponerEstado(std::optional<QString> e) {
    _estado = std::move(e);
    _lineaEstado->setText(_estado.value_or(QString()));
    _lineaEstado->setVisible(_estado.has_value());
    _separacionEstado->setVisible(_estado.has_value());
}

// Safe to call from a row's own signal handler, as ponerVisible does. It needs the constructor's
// layout in place and reads hidden codes, units and counts afresh, so callers must change the data
// first.
void DialogoUnidades::reconstruir() {
    // Rows are made anew at every change, with their counts read again.
    while (QLayoutItem* it = _filas->takeAt(0)) {
        // The closing stretch has no widget, hence the test. The widget goes through deleteLater
        // because this may run inside the clicked signal of a switch in that very row; deleting it
        // at once would destroy the sender while it is still emitting.
        if (QWidget* w = it->widget()) {
            w->setProperty("retirada", true);
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item, which must be deleted here; that does not delete the
        // widget it held.
        delete it;
    }
    RepoProductos& repo = _pos.productos();
    const QSet<QString> ocultas = repo.unidadesOcultas();
    // Built-in units are skipped in the repository's list and appended afterwards from
    // integradas(), so they come after the custom ones and are not listed twice.
    QList<Unidad> lista;
    for (const Unidad& u : repo.unidades(true))
        if (!u.integrada())
            lista.append(u);
    lista.append(Unidad::integradas());
    for (const Unidad& u : lista) {
        const bool oculta = ocultas.contains(u.codigo);
        const qint64 n = repo.contarConUnidad(u);
        auto* fila = new QWidget(_contenido);
        fila->setObjectName(QStringLiteral("filaUnidad:") + u.codigo);
        auto* h = new QHBoxLayout(fila);
        auto* icono = new VistaIcono(iconos::huincha, 24, colores::secundario, fila);
        h->addWidget(icono);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(0);
        auto* titulo = new QLabel(campo_unidad::texto(u), fila);
        titulo->setObjectName(QStringLiteral("tituloUnidad"));
        titulo->setWordWrap(true);
        estiloTexto(titulo, 16, 500);
        auto* sub = new QLabel(campo_unidad::textoUso(n) + QStringLiteral(" · ") +
                                   (u.decimales ? QStringLiteral("se vende en partes") : QStringLiteral("solo enteros")) +
                                   (oculta ? QStringLiteral(" · oculta") : QString()),
                               fila);
        sub->setObjectName(QStringLiteral("subtituloUnidad"));
        sub->setWordWrap(true);  // long texts wrap instead of widening the list past the dialog
        estiloTexto(sub, 14, 400, colores::secundario);
        textos->addWidget(titulo);
        textos->addWidget(sub);
        h->addLayout(textos, 1);
        auto* sw = new Interruptor(fila);
        sw->setObjectName(QStringLiteral("interruptorUnidad"));
        // Shows the stored state: on means offered in the choosers, the reverse of oculta.
        sw->ponerSinAviso(!oculta);
        sw->setToolTip(oculta ? QStringLiteral("Mostrar al elegir unidad") : QStringLiteral("Ocultar al elegir unidad"));
        sw->setAccessibleName(sw->toolTip());
        // Listens to clicked, which a change of the checked state from code does not emit. The
        // unit is captured by value because u refers to an element of the local list, gone once
        // this method returns.
        connect(sw, &QAbstractButton::clicked, this,
                [this, u](bool on) { errores::proteger([this, u, on] { ponerVisible(u, on); }); });
        h->addWidget(sw);
        // Built-in units get neither pencil nor bin; a custom one gets the bin only while no
        // product uses it.
        if (!u.integrada()) {
            auto* lapiz = iconos::boton(iconos::lapiz, colores::secundario, QStringLiteral("Cambiar nombre"), fila);
            lapiz->setObjectName(QStringLiteral("lapizUnidad"));
            connect(lapiz, &QToolButton::clicked, this, [this, u] { errores::lanzar(corregir(u)); });
            h->addWidget(lapiz);
            if (n == 0) {
                auto* bin = iconos::boton(iconos::papelero, colores::peligro, QStringLiteral("Quitar unidad"), fila);
                bin->setObjectName(QStringLiteral("quitarUnidad"));
                connect(bin, &QToolButton::clicked, this, [this, u] { errores::lanzar(quitar(u)); });
                h->addWidget(bin);
            }
        }
        alAjustar(fila, [h] {
            h->setContentsMargins(0, px(6), 0, px(6));
            h->setSpacing(px(12));
        });
        // Hidden units stay in the list, faded; the change of opacity is animated. A row at full opacity
        // carries no effect (it would be drawn through an off-screen copy for nothing).
        const double destino = oculta ? 0.55 : 1.0;
        // The start is the target of the previous build, or the new target for a unit not seen
        // before, so nothing fades when the dialog opens. Hiding a visible unit goes from 1.0 to
        // 0.55; at the next rebuild both are 0.55 and the row is simply drawn faded.
        const double desde = _opacidades.value(u.codigo, destino);
        _opacidades[u.codigo] = destino;
        if (desde != 1.0 || destino != 1.0) {
            auto* efecto = new QGraphicsOpacityEffect(fila);
            efecto->setOpacity(desde);
            fila->setGraphicsEffect(efecto);
            const int ms = Movimiento::duracion(this, 200);
            // Without a duration or a change there is no animation, and the branches below set the
            // final look at once.
            if (ms > 0 && desde != destino) {
                auto* anim = new QVariantAnimation(fila);
                anim->setStartValue(desde);
                anim->setEndValue(destino);
                anim->setDuration(ms);
                // The effect is the context object, so the connection ends with it and the lambda
                // cannot touch a deleted effect.
                connect(anim, &QVariantAnimation::valueChanged, efecto,
                        [efecto](const QVariant& v) { efecto->setOpacity(v.toDouble()); });
                // Removing the effect also deletes it, so this waits for the fade to end.
                if (destino == 1.0)
                    connect(anim, &QVariantAnimation::finished, fila, [fila] { fila->setGraphicsEffect(nullptr); });
                anim->start(QAbstractAnimation::DeleteWhenStopped);
            } else if (destino == 1.0) {
                fila->setGraphicsEffect(nullptr);
            } else {
                efecto->setOpacity(destino);
            }
        }
        _filas->addWidget(fila);
    }
    // Takes up spare height so the rows stay packed at the top.
    _filas->addStretch(0);
}

// Rebuilds after a failure too: the click has already moved the switch, and the new row shows the
// state that is really stored.
void DialogoUnidades::ponerVisible(const Unidad& u, bool mostrar) {
    try {
        _pos.productos().mostrarUnidad(u, mostrar, _usuario);
        ponerEstado(QStringLiteral("«") + u.nombre +
                     (mostrar ? QStringLiteral("» se ofrece al elegir.") : QStringLiteral("» quedó oculta.")));
    } catch (const ErrorPos& e) {
        ponerEstado(e.mensaje());
    }
    reconstruir();
}

// The dialog can be destroyed while the coroutine waits, so yo is checked before any member is
// touched. A cancelled form gives no unit, and then the status line and rows stay as they were.
QCoro::Task<void> DialogoUnidades::crear() {
    QPointer<DialogoUnidades> yo(this);
    auto tarea = DialogoUnidad::abrir(this, _pos, _usuario, std::nullopt);
    const std::optional<Unidad> u = co_await tarea;
    if (!yo || !u)
        co_return;
    ponerEstado(QStringLiteral("Unidad «") + u->nombre + QStringLiteral("» creada."));
    reconstruir();
}

// Same course as crear, but passes the unit, which makes DialogoUnidad open in its correcting
// mode.
QCoro::Task<void> DialogoUnidades::corregir(Unidad actual) {
    QPointer<DialogoUnidades> yo(this);
    auto tarea = DialogoUnidad::abrir(this, _pos, _usuario, actual);
    const std::optional<Unidad> u = co_await tarea;
    if (!yo || !u)
        co_return;
    ponerEstado(QStringLiteral("Unidad «") + u->nombre + QStringLiteral("» guardada."));
    reconstruir();
}

// The unit is taken by value so that the coroutine keeps its own copy: it is used again after the
// wait, when the row and the lambda that supplied it may be gone.
QCoro::Task<void> DialogoUnidades::quitar(Unidad u) {
    QPointer<DialogoUnidades> yo(this);
    auto pregunta = comunes::confirmar(
        this, QStringLiteral("Quitar unidad"),
        QStringLiteral("Ningún producto usa esta unidad. Puedes volver a crearla cuando quieras."),
        QStringLiteral("¿Quitar «") + u.nombre + QStringLiteral("»?"), QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    if (!yo || !si)
        co_return;
    // An ErrorPos from the removal becomes the status text, and the rebuild that follows reads the
    // list again in either case.
    try {
        _pos.productos().quitarUnidad(u, _usuario);
        ponerEstado(QStringLiteral("Unidad «") + u.nombre + QStringLiteral("» quitada."));
    } catch (const ErrorPos& e) {
        ponerEstado(e.mensaje());
    }
    reconstruir();
}

// Returns nothing: changes are stored as they are made, so the way the dialog was closed does not
// matter.
QCoro::Task<void> DialogoUnidades::abrir(QWidget* contexto, Pos& pos, Usuario usuario) {
    auto* d = new DialogoUnidades(contexto, pos, std::move(usuario));
    d->open();
    d->tarjeta()->setFocus();  // no button looks pressed by the keyboard at first
    auto espera = d->resultado();
    co_await espera;
}
