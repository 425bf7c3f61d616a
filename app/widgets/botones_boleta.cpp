/*
 * Puts two equally wide buttons in a row, and each click starts a receipt coroutine, one to print
 * and one to save a PDF. The widget keeps the sale it was given and a reference to the app state,
 * and passes both on at each click.
 */
#include "widgets/botones_boleta.h"

#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "tema.h"
#include "widgets/boleta.h"
#include "widgets/iconos.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {
inline constexpr Icono impresora{0xe8ad, "print"};
inline constexpr Icono documentoPdf{0xe415, "picture_as_pdf"};
}  // namespace

BotonesBoleta::BotonesBoleta(EstadoApp& estado, Venta venta, bool grande, QWidget* padre)
    : QWidget(padre), _estado(estado), _venta(std::move(venta)) {
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    _imprimir = new QPushButton(QStringLiteral("Imprimir boleta"), this);
    _pdf = new QPushButton(QStringLiteral("Boleta en PDF"), this);
    for (QPushButton* b : {_imprimir, _pdf}) {
        b->setFocusPolicy(Qt::TabFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        fila->addWidget(b, 1);  // equal widths
    }
    alAjustar(this, [this, fila, grande] {
        fila->setSpacing(px(10));
        const int alto = px(grande ? 56 : 48);
        // Minimum and maximum height share %1, so one value fills both and fixes the height: 56
        // for large buttons or 48 for normal ones, before scaling.
        const QString estilo = QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; font-size: %2px;"
                                              " font-weight: 600; }")
                                   .arg(alto)
                                   .arg(px(grande ? 18 : 16));
        for (QPushButton* b : {_imprimir, _pdf})
            b->setStyleSheet(estilo);
    });
    iconos::ponerEnBoton(_imprimir, impresora, 22, colores::texto);
    iconos::ponerEnBoton(_pdf, documentoPdf, 22, colores::texto);
    connect(_imprimir, &QPushButton::clicked, this, [this] {
        // The coroutine gets its own copy of the sale and guarded pointers to this widget and the
        // app state. It can therefore outlive the widget: if the screen closes meanwhile, the work
        // goes on and only the message is dropped.
        errores::lanzar(boleta::imprimirBoleta(this, &_estado, _venta));
    });
    connect(_pdf, &QPushButton::clicked, this, [this] {
        errores::lanzar(boleta::guardarBoletaPdf(this, &_estado, _venta));
    });
}
