/*
 * Builds a banner with an icon, a wrapping message and a removal button, and paints its own
 * rounded background. The message stays empty until ponerCantidad is called, and a click is handed
 * to the callback given at construction; the banner deletes nothing itself.
 */
#include "pantallas/inventario/aviso_ejemplos.h"

#include "errores.h"
#include "escala.h"
#include "pantallas/inventario/inventario_comun.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/iconos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
constexpr Icono kPapeleraEjemplos{0xe92e, "delete_outline"};
constexpr Icono kMatraz{0xea4b, "science"};
}  // namespace

AvisoEjemplos::AvisoEjemplos(std::function<void()> alBorrar, QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("avisoEjemplos"));
    auto* fila = new QHBoxLayout(this);
    auto* icono = new VistaIcono(kMatraz, 24, Colores::marcaHover());
    fila->addWidget(icono);
    _texto = ::etiquetaEstilada(QString(), 16, 600);
    _texto->setWordWrap(true);
    // The stretch of 1 gives the label all the spare width, so the text wraps there while the icon
    // and the button keep their own size.
    fila->addWidget(_texto, 1);
    _boton = inventario::botonContorno(QStringLiteral("Borrar ejemplos"), kPapeleraEjemplos, QStringLiteral("borrarEjemplos"));
    errores::conectar(_boton, &QPushButton::clicked, this, [alBorrar] {
        // Calling an empty std::function throws, so a banner made without a callback simply
        // ignores the click.
        if (alBorrar)
            alBorrar();
    });
    fila->addWidget(_boton);
    alAjustar(this, [fila, icono] {
        fila->setContentsMargins(px(16), px(10), px(12), px(10));
        fila->setSpacing(px(12));
        icono->ponerColor(Colores::marcaHover());
    });
}

// The number goes into the text and nowhere else: visibility is not touched here, even for zero.
void AvisoEjemplos::ponerCantidad(int n) {
    _texto->setText(QStringLiteral("Hay ") + QString::number(n) +
                    QStringLiteral(" productos de ejemplo para probar la tarvo. Bórralos cuando cargues los tuyos."));
}

QString AvisoEjemplos::texto() const { return _texto->text(); }

void AvisoEjemplos::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forma;
    forma.addRoundedRect(QRectF(rect()), pxf(10), pxf(10));
    // The colour is read at each paint, so a changed value shows at the next repaint. Child
    // widgets are drawn after their parent, so the text and the button land on top of this fill.
    p.fillPath(forma, Colores::marcaSuave());
}

