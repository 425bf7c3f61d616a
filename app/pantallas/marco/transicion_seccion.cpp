/*
 * Both constructors give Fundido the same shape, with an offset of 0.012 downwards, so a switch
 * whose new image is ready moves just like one that still waits for it.
 */
#include "pantallas/marco/transicion_seccion.h"

TransicionSeccion::TransicionSeccion(QWidget* area, QPixmap vieja, QPixmap nueva, int msEntrada, int msSalida)
    : Fundido(area, std::move(vieja), std::move(nueva),
              Fundido::Forma::con(msEntrada, msSalida, QPointF(0.0, 0.012))) {
    setObjectName(QStringLiteral("transicionSeccion"));
}

TransicionSeccion::TransicionSeccion(QWidget* area, QPixmap vieja, NuevaLuego, int msEntrada, int msSalida)
    : Fundido(area, std::move(vieja), NuevaLuego{}, Fundido::Forma::con(msEntrada, msSalida, QPointF(0.0, 0.012))) {
    setObjectName(QStringLiteral("transicionSeccion"));
}
