/*
 * Shows a Progreso as a bar and a line of text. The constructor and then each cambio signal run
 * refrescar, which reads valor() once so that both agree.
 */
#include "widgets/dialogo_espera.h"

#include "widgets/comunes.h"
#include "widgets/progreso.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// The width excludes the card's two side margins of 24, which recolocar adds back: 372 + 48 = 420.
DialogoEspera::DialogoEspera(QWidget* contexto, const QString& titulo, Progreso* progreso)
    : Dialogo(contexto, titulo, false, 420 - 48), _progreso(progreso) {
    setObjectName(QStringLiteral("dialogoEspera"));
    _barra = new QProgressBar(tarjeta());
    _barra->setTextVisible(false);
    _linea = new QLabel(tarjeta());
    _linea->setObjectName(QStringLiteral("lineaEspera"));
    _linea->setWordWrap(true);
    cuerpo()->addWidget(_barra);
    cuerpo()->addWidget(_linea);
    connect(progreso, &Progreso::cambio, this, [this] { refrescar(); });
    refrescar();
}

void DialogoEspera::refrescar() {
    const auto v = _progreso->valor();
    if (v) {
        _barra->setRange(0, 1000);
        // A fraction of 0.256 becomes 256 of 1000, finer than whole percents.
        _barra->setValue(qRound(*v * 1000));
    } else {
        _barra->setRange(0, 0);  // indeterminate
    }
    _linea->setText(comunes::textoEspera(v));
}

QString DialogoEspera::textoLinea() const { return _linea->text(); }
