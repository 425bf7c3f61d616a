#pragma once
#include "widgets/fundido.h"

#include <QPixmap>

// The switch between two screens of one area, drawn from still images: the old screen fades out over 150 ms
// (ease-in) while the new one fades in and slides up from 1.2 % of its height over 320 ms (the entry curve),
// both clipped to the area. Each screen is painted once into its image instead of once per frame through an
// opacity effect, so a frame of the switch costs two image copies whatever the screens hold. The live new
// screen lies underneath, already in place: it has the focus and takes clicks and keys meanwhile.
// The section switch: the new screen's image fades in, rising a little, over the old one's as that fades out.
class TransicionSeccion : public Fundido {
    Q_OBJECT
public:
    // Covers `area` (its parent) and deletes itself at the end. A null `vieja` fades in the new screen alone.
    TransicionSeccion(QWidget* area, QPixmap vieja, QPixmap nueva, int msEntrada, int msSalida);
    // Held at its first frame until the new screen's image comes (ponerNueva): a screen built between its frames.
    TransicionSeccion(QWidget* area, QPixmap vieja, NuevaLuego, int msEntrada, int msSalida);
};
