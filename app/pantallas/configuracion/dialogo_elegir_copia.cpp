/*
 * Offers the copies it is given, one button each, plus a button to look elsewhere. Both kinds of
 * button go through elegir, which stores the answer and closes with 1, while "Cancelar" closes
 * with 0 and stores nothing. The rows follow the order of the vector; nothing is sorted or
 * restored here.
 */
#include "pantallas/configuracion/dialogo_elegir_copia.h"

#include "escala.h"
#include "tema.h"
#include "tiempo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DialogoElegirCopia::DialogoElegirCopia(QWidget* contexto, std::vector<CopiaRespaldo> copias)
    : Dialogo(contexto, QStringLiteral("Recuperar una copia"), true, 460), _copias(std::move(copias)) {
    setObjectName(QStringLiteral("dialogoElegirCopia"));
    // With no copies the loop below adds no rows, but the search button is still offered.
    if (_copias.empty()) {
        auto* t = new QLabel(
            QStringLiteral("No hay copias en este computador. Si tienes una en un pendrive, conéctalo."), tarjeta());
        t->setObjectName(QStringLiteral("textoSinCopias"));
        t->setWordWrap(true);
        cuerpo()->addWidget(t);
    }
    for (const CopiaRespaldo& c : _copias) {
        const qint64 ms = c.fecha.toMSecsSinceEpoch();
        auto* fila = new QPushButton(HoraChile::fechaLarga(ms) + QStringLiteral(", ") + HoraChile::hora(ms), tarjeta());
        fila->setObjectName(QStringLiteral("filaCopia"));
        fila->setProperty("tipo", "texto");
        fila->setFocusPolicy(Qt::TabFocus);
        iconos::ponerEnBoton(fila, iconos::historial, 20, colores::texto);
        fila->setStyleSheet(QStringLiteral("text-align: left; color: %1;").arg(colores::texto.name()));
        // The handler captures its own copy of the path, so it does not depend on the loop's
        // reference.
        const QString ruta = c.path;
        connect(fila, &QPushButton::clicked, this, [this, ruta] { elegir(ruta); });
        cuerpo()->addWidget(fila);
        _filas << fila;
    }
    _buscar = new QPushButton(QStringLiteral("Buscar en un pendrive u otra carpeta…"), tarjeta());
    _buscar->setObjectName(QStringLiteral("botonBuscarCopia"));
    _buscar->setProperty("tipo", "contorno");
    _buscar->setFocusPolicy(Qt::TabFocus);
    iconos::ponerEnBoton(_buscar, iconos::usb, 20, colores::texto);
    // An optional holding an empty text still has a value, so a caller must tell "none" from
    // "empty" to separate cancelling from searching.
    connect(_buscar, &QPushButton::clicked, this, [this] { elegir(QString()); });
    cuerpo()->addWidget(_buscar);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), tarjeta());
    cancelar->setObjectName(QStringLiteral("botonCancelar"));
    cancelar->setProperty("tipo", "texto");
    cancelar->setFocusPolicy(Qt::TabFocus);
    connect(cancelar, &QPushButton::clicked, this, [this] { cerrar(0); });
    acciones()->addWidget(cancelar);
}

// The answer is stored before closing, so it is ready for whoever reacts to the close.
void DialogoElegirCopia::elegir(QString valor) {
    _valor = std::move(valor);
    cerrar(1);
}
