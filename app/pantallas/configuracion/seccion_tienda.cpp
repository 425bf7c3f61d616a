/*
 * Edits the shop's name and the switch that rounds cash payments. Both handlers run under the
 * error guard and write through the till object with proof of admin rights; on success they
 * announce the change to the app state. A refusal arrives as ErrorPos and is shown beside the name
 * field or, for the switch, as a message. The widgets keep no copy of the settings: refrescar
 * compares and repaints from the stored values.
 */
#include "pantallas/configuracion/seccion_tienda.h"

#include "db/ajustes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/configuracion/configuracion_comun.h"
#include "pantallas/configuracion/titulo_panel.h"
#include "pos.h"
#include "tema.h"
#include "widgets/campo_texto.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/interruptor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>


// The callback uses the widgets created below, so it must not run before they exist; the closing
// refrescar sets the first state.
SeccionTienda::SeccionTienda(EstadoApp& estado, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("seccionTienda"));
    auto* col = configuracion::columnaPanel(this);
    col->addWidget(new Titulo(QStringLiteral("Tienda"),
                               QStringLiteral("Se muestra en el menú y en los comprobantes internos."), this));
    auto* fila = new QHBoxLayout;
    auto* campo = new QVBoxLayout;
    campo->setSpacing(4);
    campo->addWidget(campo_texto::etiquetaCampo(QStringLiteral("Nombre de la tienda"), this));
    _nombre = new QLineEdit(_estado.nombreTienda(), this);
    _nombre->setObjectName(QStringLiteral("campoNombreTienda"));
    _nombre->setAccessibleName(QStringLiteral("Nombre de la tienda"));
    campo->addWidget(_nombre);
    _error = configuracion::lineaError(this);
    _error->setObjectName(QStringLiteral("errorNombreTienda"));
    campo->addWidget(_error);
    fila->addLayout(campo, 1);
    _guardar = new QPushButton(QStringLiteral("Guardar nombre"), this);
    _guardar->setObjectName(QStringLiteral("botonGuardarNombre"));
    _guardar->setProperty("tipo", "principal");
    _guardar->setFocusPolicy(Qt::TabFocus);
    auto* columnaBoton = new QVBoxLayout;
    // Pushes the button down by the height of the label plus the column's spacing of 4, so it
    // lines up with the field and not with the label. A text height of 20 gives 24.
    columnaBoton->addSpacing(QFontMetrics(fuente(16)).height() + 4);
    columnaBoton->addWidget(_guardar);
    columnaBoton->addStretch(1);
    fila->addLayout(columnaBoton);
    col->addLayout(fila);
    _redondeo = new FilaInterruptor(QStringLiteral("Redondear pagos en efectivo (Ley 20.956)"),
                                 QStringLiteral("El total en efectivo se ajusta a la decena: 1 a 5 baja, 6 a 9 sube. "
                                                "Tarjeta y transferencia se cobran exactas."),
                                 this);
    _redondeo->setObjectName(QStringLiteral("interruptorRedondeo"));
    col->addWidget(_redondeo);
    alAjustar(this, [fila] { fila->setSpacing(px(12)); });

    // Typing re-evaluates whether there is anything to save.
    errores::conectar(_nombre, &QLineEdit::textChanged, this, [this] { refrescar(); });
    connect(_nombre, &QLineEdit::returnPressed, this, [this] { errores::proteger([this] { _guardarNombre(); }); });
    connect(_guardar, &QPushButton::clicked, this, [this] { errores::proteger([this] { _guardarNombre(); }); });
    connect(_redondeo, &FilaInterruptor::cambiado, this,
            [this](bool marcado) { errores::proteger([this, marcado] { _cambiarRedondeo(marcado); }); });
    refrescar();
}

QString SeccionTienda::error() const { return campo_texto::errorMostrado(_error, this); }

// Text, visibility and the mark on the field change together; nullopt clears all three.
void SeccionTienda::ponerError(std::optional<QString> e) {
    _error->setText(e.value_or(QString()));
    _error->setVisible(e.has_value());
    campo_texto::marcarError(_nombre, e.has_value());
}

void SeccionTienda::refrescar() {
    // Blanks at the ends do not count as a change: with "Kiosko" stored, " Kiosko " leaves the
    // button disabled. The typed text itself is never replaced here.
    _guardar->setEnabled(_nombre->text().trimmed() != _estado.nombreTienda());
    _redondeo->ponerValor(_estado.pos().redondearEfectivo());
}

void SeccionTienda::_guardarNombre() {
    try {
        // The rights check sits inside the try, so a refused user and a refused name end on the
        // same error line.
        _estado.pos().cambiarNombreTienda(_nombre->text(), configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        ponerError(e.mensaje());
        return;
    }
    ponerError(std::nullopt);
    _estado.avisarCambio();
    comunes::mostrarMensaje(this, QStringLiteral("Nombre de la tienda guardado."));
}

void SeccionTienda::_cambiarRedondeo(bool redondear) {
    try {
        _estado.pos().cambiarRedondeoEfectivo(redondear, configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        // The switch has already moved when the change is refused, so it is put back to the stored
        // value before the message appears.
        refrescar();
        comunes::mostrarMensaje(this, e.mensaje(), true);
        return;
    }
    _estado.avisarCambio();
}
