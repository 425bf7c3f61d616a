// The register's panel that opens a shift with its cash float.
#include "pantallas/caja/tarvo_turno.h"

#include "db/turnos.h"
#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pos.h"
#include "tema.h"
#include "widgets/comunes.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Asks for the opening cash float while no shift is open, and opens the shift with it. construir
// lays out the text, the field and the button; Enter in the field and the button both end in
// abrirTurno, which reads the amount, checks it, opens the shift and emits turnoAbierto. desarmar
// and construir work as a pair around _textoFondo, which carries the typed text from the old field
// to the new one. fondo() is null until construir has run and again after desarmar, so abrirTurno
// needs a built panel.
PanelSinTurno::PanelSinTurno(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("sinTurno"));
}

void PanelSinTurno::desarmar() {
    // What was typed survives a change of size step.
    _textoFondo = _campoFondo ? fondo()->text() : QString();
    // The text is read before this call, since the field goes with the other widgets.
    tarvo_piezas::vaciar(this);
    _campoFondo = nullptr;
}

void PanelSinTurno::construir(double k) {
    _k = k;
    QWidget* vista = this;
    auto* col = new QVBoxLayout(vista);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new VistaIcono(iconos::relojCandado, 40 * k, Colores::marca(), vista));
    col->addSpacing(px(12 * k));
    // Text sizes go to _texto without the factor k, while icons and spacings are multiplied by it
    // here.
    col->addWidget(_texto(QStringLiteral("Abre un turno para vender"), 20, 700, colores::texto, vista));
    col->addSpacing(px(6 * k));
    auto* ayuda = _texto(QStringLiteral("Cuenta el dinero con que parte la tarvo y escríbelo como fondo inicial. Al cerrar "
                                        "el turno se compara con el efectivo contado."),
                         15, 400, colores::secundario, vista);
    ayuda->setWordWrap(true);
    col->addWidget(ayuda);
    col->addSpacing(px(20 * k));
    _campoFondo = new CampoPesos(QStringLiteral("Fondo inicial"), false, vista);
    _campoFondo->setObjectName(QStringLiteral("campoFondo"));
    _campoFondo->ponerAyuda(QStringLiteral("Puede ser 0"));
    _campoFondo->alEnviar = [this] { errores::proteger([this] { abrirTurno(); }); };
    col->addWidget(_campoFondo);
    col->addSpacing(px(16 * k));
    auto* abrir = new BotonPrincipal(QStringLiteral("Abrir turno"), [this] { errores::proteger([this] { abrirTurno(); }); }, vista);
    abrir->setObjectName(QStringLiteral("botonAbrirTurno"));
    abrir->ponerIcono(iconos::candadoAbierto);
    abrir->ponerAnchoCompleto(true);
    col->addWidget(abrir);
    col->addStretch(1);
    fondo()->setText(_textoFondo);
}

QLineEdit* PanelSinTurno::fondo() const { return _campoFondo ? _campoFondo->entrada() : nullptr; }

void PanelSinTurno::abrirTurno() {
    EstadoApp& estado = AlcanceApp::leer(_estado);
    // An empty optional means the text is no amount. A typed 0 gives an optional that holds 0,
    // which passes the test below.
    const std::optional<qint64> fondoInicial = dinero::parsearPesos(fondo()->text());
    if (!fondoInicial) {
        comunes::mostrarMensaje(this, QStringLiteral("Escribe el fondo inicial (puede ser 0)."), true);
        return;
    }
    // The limit itself is accepted: 20,000,000 opens the shift and 20,000,001 is refused.
    if (*fondoInicial > 20'000'000) {
        comunes::mostrarMensaje(this, dinero::formatearPesos(*fondoInicial) +
                                          QStringLiteral(" es demasiado para la tarvo. Revisa el monto."),
                                true);
        return;
    }
    if (!estado.usuario())
        return;
    try {
        estado.pos().turnos().abrir(*fondoInicial, *estado.usuario());
    } catch (const ErrorPos& e) {
        // The typed float stays in the field for another try. Other kinds of exception go on to
        // the proteger call around both callers.
        comunes::mostrarMensaje(this, e.mensaje(), true);
        return;
    }
    // Emptied before the change is announced, so a rebuild from here on finds no old float to
    // keep.
    fondo()->clear();
    estado.huboCambios();
    comunes::mostrarMensaje(this, QStringLiteral("Turno abierto con fondo de ") + dinero::formatearPesos(*fondoInicial) +
                                      QStringLiteral("."));
    emit turnoAbierto();
}
