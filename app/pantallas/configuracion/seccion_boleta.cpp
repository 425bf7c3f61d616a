/*
 * Edits what the receipt prints under the shop's name and the paper it is printed on. The text is
 * saved only with its button, while the paper is saved as soon as it is chosen. Both changes
 * require an administrator, go through Pos and are then announced with avisarCambio. refrescar
 * brings the button and the paper list into line with the stored values but leaves the typed text
 * alone, so a refresh does not lose unsaved edits.
 */
#include "pantallas/configuracion/seccion_boleta.h"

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


SeccionBoleta::SeccionBoleta(EstadoApp& estado, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("seccionBoleta"));
    auto* col = configuracion::columnaPanel(this);
    col->addWidget(new Titulo(QStringLiteral("Boleta"),
                               QStringLiteral("Lo que sale impreso en la boleta de cada venta."), this));
    auto* campo = new QVBoxLayout;
    campo->setSpacing(4);
    campo->addWidget(campo_texto::etiquetaCampo(QStringLiteral("Datos bajo el nombre (opcional)"), this));
    _datos = new QPlainTextEdit(this);
    _datos->setObjectName(QStringLiteral("campoDatosBoleta"));
    _datos->setAccessibleName(QStringLiteral("Datos bajo el nombre (opcional)"));
    // Tab moves to the next control instead of inserting a tab character into the receipt's text.
    _datos->setTabChangesFocus(true);
    _datos->setPlaceholderText(
        QStringLiteral("RUT 76.123.456-7\nAv. Principal 123, Santiago\nFono +56 9 1234 5678"));
    _datos->setPlainText(ajustes::datosBoleta.leer(_estado.pos().base()).value_or(QString()));
    campo->addWidget(_datos);
    auto* ayuda = new QLabel(QStringLiteral("Una línea por dato, máximo 5."), this);
    ayuda->setProperty("estilo", "secundario");
    campo->addWidget(ayuda);
    _error = configuracion::lineaError(this);
    _error->setObjectName(QStringLiteral("errorDatosBoleta"));
    campo->addWidget(_error);
    col->addLayout(campo);
    _guardar = new QPushButton(QStringLiteral("Guardar datos"), this);
    _guardar->setObjectName(QStringLiteral("botonGuardarDatos"));
    _guardar->setProperty("tipo", "principal");
    _guardar->setFocusPolicy(Qt::TabFocus);
    col->addWidget(_guardar, 0, Qt::AlignRight);
    auto* papel = new QVBoxLayout;
    papel->setSpacing(4);
    papel->addWidget(campo_texto::etiquetaCampo(QStringLiteral("Papel de la impresora"), this));
    _papel = new QComboBox(this);
    _papel->setObjectName(QStringLiteral("papelBoleta"));
    _papel->setAccessibleName(QStringLiteral("Papel de la impresora"));
    // Each entry carries its code as item data: refrescar finds the entry by it and _elegirPapel
    // turns it back into a PapelBoleta, so the labels can change freely.
    for (const PapelBoleta& p : {PapelBoleta(PapelBoleta::rollo80), PapelBoleta(PapelBoleta::rollo58),
                                 PapelBoleta(PapelBoleta::carta)})
        _papel->addItem(p.etiqueta(), p.codigo());
    papel->addWidget(_papel);
    col->addLayout(papel);
    alAjustar(this, [this] {
        // Three lines high at first, growing to five.
        const int linea = QFontMetrics(fuente(16)).lineSpacing();
        _datos->setMinimumHeight(linea * 3 + px(24));
        _datos->setMaximumHeight(linea * 5 + px(24));
        _papel->setMinimumHeight(px(44));
    });

    // Connected after the initial text is set and all the controls exist, since refrescar uses the
    // button and the paper list.
    errores::conectar(_datos, &QPlainTextEdit::textChanged, this, [this] { refrescar(); });
    connect(_guardar, &QPushButton::clicked, this, [this] { errores::proteger([this] { _guardarDatos(); }); });
    // The activated signal comes only from the user's choice, so the selection made by refrescar
    // does not save anything.
    connect(_papel, &QComboBox::activated, this, [this](int i) { errores::proteger([this, i] { _elegirPapel(i); }); });
    refrescar();
}

QString SeccionBoleta::error() const { return campo_texto::errorMostrado(_error, this); }

// Text, visibility and the field's mark change together; nullopt clears all three.
void SeccionBoleta::ponerError(std::optional<QString> e) {
    _error->setText(e.value_or(QString()));
    _error->setVisible(e.has_value());
    campo_texto::marcarError(_datos, e.has_value());
}

void SeccionBoleta::refrescar() {
    // Spaces and blank lines at the ends do not count as a change: a stored "Fono 1" and a typed
    // "Fono 1" followed by a line break leave the button disabled.
    _guardar->setEnabled(_datos->toPlainText().trimmed() != _estado.pos().datosBoleta());
    const QString papel = _estado.pos().papelBoleta().codigo();
    const QSignalBlocker b(_papel);
    // findData gives -1 for a code that is not in the list; max turns that into 0, the 80 roll.
    _papel->setCurrentIndex(std::max(0, _papel->findData(papel)));
}

void SeccionBoleta::_guardarDatos() {
    try {
        // exigirAdmin is evaluated as an argument, so without the role it throws before anything
        // is stored.
        _estado.pos().cambiarDatosBoleta(_datos->toPlainText(), configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        // The typed text stays in the field so it can be corrected.
        ponerError(e.mensaje());
        return;
    }
    // Shows the text as Pos returns it after saving. This fires textChanged, and with it refrescar
    // compares field and stored value again.
    _datos->setPlainText(_estado.pos().datosBoleta());
    ponerError(std::nullopt);
    _estado.avisarCambio();
    comunes::mostrarMensaje(this, QStringLiteral("Datos de la boleta guardados."));
}

void SeccionBoleta::_elegirPapel(int indice) {
    try {
        const PapelBoleta papel = PapelBoleta::desde(_papel->itemData(indice).toString());
        _estado.pos().cambiarPapelBoleta(papel, configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        // The list already shows the new choice when this runs, so a rejected change is undone by
        // selecting the stored paper again.
        refrescar();
        comunes::mostrarMensaje(this, e.mensaje(), true);
        return;
    }
    _estado.avisarCambio();
}
