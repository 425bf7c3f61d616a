#pragma once
// A fade between two views of one area drawn from still images instead of through opacity effects: an effect
// paints its widget again into a buffer on every frame of the fade, for the old view and the new one alike;
// here each view is painted once into its image, and a frame of the fade costs a copy or two of an image.
#include "widgets/comunes.h"

#include <QColor>
#include <QEasingCurve>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class Fundido : public QWidget {
    Q_OBJECT
public:
    struct Forma {
        int msEntrada = 320;                                   // the new view fades in over this time
        int msSalida = 320;                                    // the old view fades out over this time
        QEasingCurve curvaEntrada = Movimiento::curvaEntrada();  // the program's own entering curve
        QEasingCurve curvaSalida = QEasingCurve::InCubic;
        QPointF desliz;  // where the new view starts, as a fraction of its size, sliding into place as it enters
        QColor fondo;    // what shows where neither view covers; invalid: the area's window colour
        static Forma con(int msEntrada, int msSalida, QPointF desliz = {}, QColor fondo = {}) {
            Forma f;
            f.msEntrada = msEntrada;
            f.msSalida = msSalida;
            f.desliz = desliz;
            f.fondo = fondo;
            return f;
        }
    };

    // Covers `area` (its parent) and deletes itself at the end or when the area changes size. `nueva` is the new
    // view's image; a null one leaves the new view live underneath (for a view that moves on its own as it
    // enters): then only the old image is drawn over it, so that the two mix exactly as the two images would.
    // A null `vieja` fades in the new view alone.
    Fundido(QWidget* area, QPixmap vieja, QPixmap nueva, Forma forma);
    // The same fade, with the new view's image still to come (a view built between the frames): until ponerNueva
    // hands it over, every frame is the fade's first one (the old view whole, the new one not yet showing), and
    // from then on the fade runs from its start as always.
    struct NuevaLuego {};
    Fundido(QWidget* area, QPixmap vieja, NuevaLuego, Forma forma);
    int duracion() const { return std::max(_forma.msEntrada, _forma.msSalida); }
    // The share of the old view and of the new one in a frame at `ms` from the start, each 0 to 1.
    static double pesoSalida(const Forma& f, int ms);
    static double pesoEntrada(const Forma& f, int ms);
    // Stops the clock at `ms` and draws that frame (tests and screenshots).
    void ponerMs(int ms);
    // A newer image of the new view, drawn from the next frame on (a view brought up to date after the fade began).
    // Ignored when the new view is live underneath. The first image of a fade made with NuevaLuego starts it.
    void ponerNueva(QPixmap nueva);
    // Whether a fade made with NuevaLuego still waits for the new view's image.
    bool esperaNueva() const { return _esperando; }
    // `nueva` is `vista`, live underneath, as it is painted: at the end the cover does not go at once (the whole
    // view painted into the window in one frame) but shrinks up from the bottom a band per frame, uncovering the
    // live view over `franjas` more frames, each painting one band of it. Meanwhile a field of the view that takes
    // or loses the focus is painted again into the image, so what is uncovered is what the cover showed.
    void destaparPorFranjas(QWidget* vista, int franjas);
    // The length of one band's frame at the end.
    static constexpr int kMsFranja = 16;

signals:
    // The first frame has been painted (told once, after that paint is over).
    void primerCuadro();
    // A frame has been painted, the first one included (told after that paint is over, once per frame): work
    // spread over the fade takes one step here, between two frames.
    void cuadroPintado();
    // The fade is over, at its end or cut short by a change of size; it deletes itself next.
    void termino();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QPixmap _vieja, _nueva;
    Forma _forma;
    QSize _tamano;
    int _ms = 0;
    bool _pintado = false;
    bool _avisoPendiente = false;
    bool _esperando = false;
    int _franjas = 0;
    QPointer<QWidget> _vista;
    QVariantAnimation _reloj;
};
