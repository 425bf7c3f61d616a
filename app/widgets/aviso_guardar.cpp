/*
 * Fills a dialog with a large icon and the instructions for the system's save window. There is
 * only a constructor: whoever creates the notice also opens and closes it.
 */
#include "widgets/aviso_guardar.h"

#include "escala.h"
#include "tema.h"
#include "widgets/iconos.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
inline constexpr Icono disquete{0xe161, "save"};
}  // namespace

AvisoGuardar::AvisoGuardar(QWidget* contexto)
    : Dialogo(contexto, QStringLiteral("¿Dónde guardo la boleta?"), false, 420) {
    setObjectName(QStringLiteral("avisoGuardar"));
    auto* icono = new VistaIcono(disquete, 40, Colores::marca());
    cuerpo()->addWidget(icono, 0, Qt::AlignHCenter);
    auto* texto = new QLabel(QStringLiteral("Elige la carpeta en la ventana de Windows y toca «Guardar».\n\n"
                                            "Si no quieres guardarla, toca «Cancelar» en esa ventana."));
    // Wrapping lets the long sentences break at the maximum width set below instead of being cut
    // there.
    texto->setWordWrap(true);
    texto->setObjectName(QStringLiteral("textoAviso"));
    alAjustar(texto, [texto] { texto->setMaximumWidth(px(420)); });
    cuerpo()->addWidget(texto);
}
