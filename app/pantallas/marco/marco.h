#pragma once
// The main frame of a logged-in person: the side menu of sections, the top bar (shift, sync, zoom, clock,
// person, "Salir"), the update and backup notices and the screen of the current section.
#include "db/calentar_orden.h"
#include "estado.h"
#include "pantallas/marco/barra_superior.h"
#include "pantallas/marco/marco_comun.h"
#include "pantallas/marco/menu_lateral.h"
#include "pantallas/marco/transicion_seccion.h"

#include <QCoroTask>
#include <QPointer>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <list>
#include <map>
#include <optional>

class QVBoxLayout;
class Aviso;

class Marco : public QWidget {
    Q_OBJECT
public:
    explicit Marco(EstadoApp& estado, QWidget* padre = nullptr);
    // Made empty and hidden, to be built a piece per call of construirPieza (the menu, the bar, the section's
    // screen a piece at a time), so that a progress screen in front of it keeps moving; whoever builds it shows
    // it once whole.
    struct PorPiezas {};
    Marco(EstadoApp& estado, PorPiezas, QWidget* padre = nullptr);
    // Builds the next piece; false once the frame is whole.
    bool construirPieza();
    bool entero() const { return _pieza < 0; }
    // The frame's first paint, rehearsed while it was built by pieces, once whole: the frame as it shows, taken
    // once (a switch fades it in from this image), what moved since and the clock's new minute painted again into
    // it. Null when it may no longer be what the frame shows: a change was told after it was painted, much of it
    // moved, or the frame changed size.
    QPixmap tomarEnsayo();
    // The rehearsed image let go unused (a switch without a fade).
    void soltarEnsayo() {
        _ensayo = QImage();
        _lugaresEnsayo.clear();
    }
    MenuLateral* menu() const { return _menu; }
    BarraSuperior* barra() const { return _barra; }
    QWidget* pantallaSeccion() const { return _pantalla; }
    // The register and the inventory are built once and kept while another section is shown (set aside, see
    // AlcanceApp::apartar); the other sections are built anew each time they are chosen.
    static bool seGuarda(Seccion s);
    // The section switch being drawn now, if any.
    TransicionSeccion* transicion() const { return _transicion; }
    Aviso* avisoRespaldo() const { return _avisoRespaldo; }
    // Index entries read at each step of the inventory's warm-up between frames (a few ms of reading).
    static constexpr int kCalentarFilas = 2000;
    // A kept screen's new image is painted in bands of this share of its height, as many between two frames as
    // fit this many milliseconds (one at least).
    static constexpr int kFranjas = 8;
    static constexpr int kMsPorCuadro = 3;
    // A section's screen made for the first time while the switch is drawn is built between its frames, as many
    // pieces as fit this many milliseconds after each frame (one at least; the next starts only while one as long
    // as the last still fits), or after this pause when no frame comes (a hidden window).
    static constexpr int kMsArmarPorCuadro = 6;
    static constexpr int kPausaArmarMs = 50;
    // Whether the inventory's orders (see calentarOrdenes) have been read into the page cache since this frame
    // came up.
    bool ordenPrecioLeido() const { return _pasoCalentar.fin; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QCoro::Task<void> _actualizarAhora();
    void refrescar();
    void ponerSeccion(Seccion s);
    void traerGuardada();
    void seguirTrayendo();
    void seguirArmando();
    void terminarArmado(bool deUnaVez);
    QPixmap* lienzoLibre();
    QPixmap imagenDe(QWidget* w);
    void calentarPaso();
    void armar(int pieza);
    void ensayarBanda();
    EstadoApp& _estado;
    MenuLateral* _menu = nullptr;
    BarraSuperior* _barra = nullptr;
    QVBoxLayout* _columna = nullptr;
    QVBoxLayout* _avisos = nullptr;
    QWidget* _area = nullptr;
    QPointer<QWidget> _pantalla;
    bool _seccionEntera = false;  // its pieces all built (a frame built by pieces)
    std::map<Seccion, QPointer<QWidget>> _guardadas;
    // Each kept screen as it looked when it was left: its switch back starts from this image.
    std::map<Seccion, QPixmap> _imagenesGuardadas;
    // The kept screen shown from its image and not yet brought up to date (that waits for the first frame).
    QPointer<QWidget> _porTraer;
    // Of a frame built by pieces: the next piece (-1 once whole), and whether the section's screen is made by
    // pieces too.
    int _pieza = 0;
    bool _porPiezas = false;
    int _banda = 0;
    int _ensayosRehechos = 0;
    QImage _ensayo;
    quint64 _avisosEnsayo = 0;
    QString _horaEnsayo;
    // Where each widget was (in the frame) when the bands were painted, and whether it showed: what moved or
    // changed its visibility when the frame was shown is painted again into the image.
    std::map<QWidget*, std::pair<QPointer<QWidget>, QRect>> _lugaresEnsayo;
    std::map<QWidget*, QRect> lugaresVisibles() const;
    // Images of the area's size painted again and again instead of made anew: the first touch of a new full-HD
    // image's memory costs the system more than painting a screen into it. One is free when nothing else holds
    // it (neither a switch nor the kept images).
    std::list<QPixmap> _lienzos;
    // The kept screen's image after its refresh, painted a band at a time between the switch's frames and put
    // into the switch once whole; `_filasHechas` of its rows are done.
    QPointer<QWidget> _porPintar;
    // The section's screen being built between the switch's frames, hidden until whole (the switch holds its
    // first frame meanwhile), the old image that switch shows, and the pause after which the next pieces are built
    // when no frame came.
    QPointer<QWidget> _porArmar;
    bool _armadoEntero = false;
    QPixmap _imagenEnEspera;
    QTimer* _pausaArmar = nullptr;
    QPixmap* _enCurso = nullptr;
    int _filasHechas = 0;

    PasoCalentar _pasoCalentar;
    // Parts of a first image of the area's size touched by the warm-up, before it reads the inventory's orders.
    static constexpr int kPartesLienzo = 4;
    int _partesLienzo = 0;
    QTimer* _calentar = nullptr;
    QPointer<TransicionSeccion> _transicion;
    std::optional<Seccion> _seccion;
    QPointer<Aviso> _avisoActualizacion;
    QPointer<Aviso> _avisoRespaldo;
    QString _claveAvisoActualizacion, _claveAvisoRespaldo;
};
