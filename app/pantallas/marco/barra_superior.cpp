/*
 * Builds its row of widgets once in the constructor and from then on only pushes fresh state into
 * them through refrescar. Each pass reads the open shift, the sync summary and the logged-in
 * person from EstadoApp again and keeps no copy of them. It runs at the end of construction and
 * after a resize, because the result depends on the width as well as on the data. Input travels
 * the other way: the zoom control and the exit button call into EstadoApp, wrapped in
 * errores::proteger.
 */
#include "pantallas/marco/barra_superior.h"

#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "letras.h"
#include "pantallas/marco/marco_comun.h"
#include "pantallas/marco/persona_barra.h"
#include "pantallas/marco/indicador.h"
#include "pantallas/arranque/ajuste_pantalla.h"
#include "plataforma/actualizar_nativo.h"
#include "plataforma/arranque_nativo.h"
#include "plataforma/respaldo.h"
#include "pos.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/comunes.h"
#include "widgets/control_zoom.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/logo_3d.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

BarraSuperior::BarraSuperior(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("barraSuperior"));
    auto* fila = new QHBoxLayout(this);
    alAjustar(this, [this, fila] {
        setFixedHeight(px(64));
        fila->setContentsMargins(px(16), 0, px(16), 0);
        fila->setSpacing(px(12));
    });
    _turno = new Indicador(this);
    _turno->setObjectName(QStringLiteral("indicadorTurno"));
    _sync = new Indicador(this);
    _sync->setObjectName(QStringLiteral("indicadorSync"));
    fila->addWidget(_turno, 0);
    fila->addWidget(_sync, 0);
    // The stretch takes the spare width, so the two indicators stay at the left and whatever is
    // added after it sits at the right.
    fila->addStretch(1);
    _zoom = new ControlZoom(false, estado.zoom(), this);
    EstadoApp* e = &estado;
    // EstadoApp must outlive the bar: the bar holds a reference to it and these slots a bare
    // pointer.
    connect(_zoom, &ControlZoom::cambiarZoom, this, [e](int paso) { errores::proteger([e, paso] { e->cambiarZoom(paso); }); });
    // The control learns the new zoom from the signal, so it also follows a change made elsewhere.
    connect(&estado, &EstadoApp::zoomCambio, _zoom, [this](double z) { _zoom->ponerZoom(z); });
    fila->addWidget(_zoom);
    _reloj = new RelojChile(false, this);
    fila->addWidget(_reloj);
    auto* divisor = new QFrame(this);
    divisor->setFrameShape(QFrame::VLine);
    divisor->setStyleSheet(QStringLiteral("color: %1;").arg(colores::borde.name()));
    alAjustar(divisor, [divisor] { divisor->setFixedHeight(px(28)); });
    fila->addWidget(divisor);
    _persona = new Persona(this);
    fila->addWidget(_persona);
    _salir = new QPushButton(this);
    _salir->setObjectName(QStringLiteral("botonSalir"));
    // Reachable with Tab, but a click does not take the focus away from the field in use.
    _salir->setFocusPolicy(Qt::TabFocus);
    connect(_salir, &QPushButton::clicked, this, [e] { errores::proteger([e] { e->salir(); }); });
    fila->addWidget(_salir);
    // Has to come last: it uses the child widgets, whose pointers have no value until the lines
    // above have run.
    refrescar();
}

// Both limits are exclusive and compare the logical width, not width(). At 1000 the bar is compact
// but keeps its clock; at 800 it is also narrow and the clock goes.
bool BarraSuperior::compacta() const { return AjustePantalla::anchoLogico(this) < 1150; }
bool BarraSuperior::angosta() const { return AjustePantalla::anchoLogico(this) < 820; }

void BarraSuperior::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A resize can cross either limit, so the texts and the clock's visibility are worked out
    // again.
    refrescar();
}

void BarraSuperior::refrescar() {
    // With no detail given, the indicator's tooltip falls back to its text.
    if (const std::optional<Turno> t = _estado.pos().turnos().abierto())
        _turno->poner(iconos::candadoAbierto, colores::okTexto,
                      QStringLiteral("Turno ") + QString::number(t->numero) + QStringLiteral(" abierto · ") +
                          HoraChile::hora(t->abiertoMs),
                      std::nullopt, false);
    else
        _turno->poner(iconos::candado, colores::alertaTexto, QStringLiteral("Sin turno abierto"), std::nullopt, false);

    const InfoSync& info = _estado.infoSync();
    const QString n = QString::number(info.pendientes);
    const QString ultima = info.ultimoEnvioMs
                               ? QStringLiteral("Última sincronización: ") + HoraChile::fechaHora(*info.ultimoEnvioMs)
                               : QStringLiteral("Nunca sincronizado");
    // There is no default case: a new EstadoSync value without its own case would leave the
    // previous status on screen.
    switch (info.estado) {
    case EstadoSync::noConfigurado:
        // The only state that asks for the icon alone; its explanation goes in the tooltip.
        _sync->poner(iconos::nubeTachada, colores::secundario, QStringLiteral("Sin nube"),
                     QStringLiteral("Trabajando solo en este equipo. Para ver las ventas en el teléfono, configura la "
                                    "nube en Configuración."),
                     true);
        break;
    case EstadoSync::sincronizado:
        _sync->poner(iconos::nubeCheck, colores::okTexto, QStringLiteral("Sincronizado"), ultima, false);
        break;
    case EstadoSync::pendiente:
        _sync->poner(iconos::nubeSubir, colores::alertaTexto,
                     QStringLiteral("Pendiente de sincronizar (") + n + QStringLiteral(")"), ultima, false);
        break;
    case EstadoSync::sinConexion:
        _sync->poner(iconos::nubeTachada, colores::peligro,
                     QStringLiteral("Sin conexión · ") + n + QStringLiteral(" pendientes"),
                     QStringLiteral("Las ventas se guardan en este equipo y se enviarán al volver internet. ") + ultima,
                     false);
        break;
    case EstadoSync::error:
        // Shows the same text as the pending state, told apart by icon and colour; the tooltip
        // gives the last error, or the last send when no error is recorded.
        _sync->poner(iconos::sincronizarProblema, colores::peligro,
                     QStringLiteral("Pendiente de sincronizar (") + n + QStringLiteral(")"),
                     info.ultimoError.value_or(ultima), false);
        break;
    }
    const bool compacta = this->compacta();
    _reloj->setVisible(!angosta());
    // With nobody logged in, the person widget keeps what it last showed.
    if (_estado.usuario())
        _persona->poner(*_estado.usuario(), compacta);
    // When compact the button has only its icon, so the tooltip takes over the word, and the
    // accessible name is set in both cases for screen readers.
    _salir->setToolTip(compacta ? QStringLiteral("Salir") : QString());
    _salir->setText(compacta ? QString() : QStringLiteral("Salir"));
    _salir->setAccessibleName(QStringLiteral("Salir"));
    _salir->setIcon(iconos::qicon(iconos::salir, px(20), colores::texto));
    _salir->setIconSize(QSize(px(20), px(20)));
}

void BarraSuperior::paintEvent(QPaintEvent*) { marco::pintarFondoBlanco(this, false, true); }
