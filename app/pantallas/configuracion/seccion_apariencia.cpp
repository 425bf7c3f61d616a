/*
 * Lets an administrator choose the shop's brand colour from one swatch per palette. A click goes
 * to _aplicar, which checks the role and hands the palette's id to the application state. The
 * swatches are not marked there: refrescar reads the palette in force from Colores and marks the
 * matching one.
 */
#include "pantallas/configuracion/seccion_apariencia.h"

#include "db/ajustes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/configuracion/configuracion_comun.h"
#include "pantallas/configuracion/muestra_paleta.h"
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


SeccionApariencia::SeccionApariencia(EstadoApp& estado, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("seccionApariencia"));
    auto* col = configuracion::columnaPanel(this);
    col->addWidget(new Titulo(QStringLiteral("Apariencia"),
                               QStringLiteral("El color de tu tienda. Se ve en el menú, los botones y el ingreso."),
                               this));
    _linea = new QLabel(this);
    _linea->setObjectName(QStringLiteral("lineaColorMarca"));
    _linea->setProperty("estilo", "tituloPequeno");
    col->addWidget(_linea);
    auto* contenedor = new QWidget(this);
    auto* flujo = new DisposicionFluida(10, 10, false, contenedor);
    for (const PaletaMarca& p : PaletaMarca::todas()) {
        auto* m = new Muestra(p, contenedor);
        flujo->addWidget(m);
        _muestras << m;
        // The lambda keeps its own copy of the id, so it does not depend on the loop's reference.
        const QString id = p.id;
        connect(m, &QAbstractButton::clicked, this, [this, id] { errores::proteger([this, id] { _aplicar(id); }); });
    }
    col->addWidget(contenedor);
    // Needs the label and the full list of swatches.
    refrescar();
}

void SeccionApariencia::refrescar() {
    const PaletaMarca& actual = Colores::paleta();
    _linea->setText(QStringLiteral("Color de la marca · ") + actual.nombre);
    // Every swatch is updated, not just the new one, so the previous mark is cleared in the same
    // pass.
    for (Muestra* m : _muestras)
        m->ponerActual(m->paletaId() == actual.id);
}

void SeccionApariencia::_aplicar(const QString& paletaId) {
    try {
        // The check throws before anything changes; on an ErrorPos the marks stay as they were.
        configuracion::exigirAdmin(_estado);
        _estado.cambiarApariencia(paletaId);
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
    }
}
