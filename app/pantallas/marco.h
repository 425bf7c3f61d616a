#pragma once
// The main frame of a logged-in person: the side menu of sections, the top bar (shift, sync, zoom, clock,
// person, "Salir"), the update and backup notices and the screen of the current section.
#include "db/calentar_orden.h"
#include "estado.h"
#include "widgets/fundido.h"
#include "widgets/iconos.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;
class QPushButton;
class Aviso;
class RelojChile;
class ControlZoom;

namespace marco {
// Initials of a name: first character of the first and last words, upper-cased; "?" without words.
QString iniciales(const QString& nombre);
// The low-stock badge: none below 1, the number up to 999, "999+" beyond.
std::optional<QString> textoInsignia(qint64 n);
// Screens of the sections, by section; a section without one shows its title and an empty state.
std::map<Seccion, std::function<QWidget*(EstadoApp&)>>& pantallas();
QString tituloSeccion(Seccion s);
}  // namespace marco

class ItemMenu : public QAbstractButton {
    Q_OBJECT
public:
    ItemMenu(Seccion seccion, Icono icono, const QString& texto, std::optional<QString> atajo, QWidget* padre = nullptr);
    Seccion seccion() const { return _seccion; }
    void ponerSeleccionado(bool s);
    bool seleccionado() const { return _seleccionado; }
    void ponerCompacto(bool c);
    void ponerInsignia(std::optional<QString> insignia, std::optional<QString> detalle);
    std::optional<QString> insignia() const { return _insignia; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void aplicarDescripcion();
    Seccion _seccion;
    Icono _icono;
    QString _texto;
    std::optional<QString> _atajo, _insignia, _detalle;
    bool _seleccionado = false, _compacto = false;
};

class MenuLateral : public QWidget {
    Q_OBJECT
public:
    explicit MenuLateral(EstadoApp& estado, QWidget* padre = nullptr);
    void ponerCompacto(bool c);
    bool compacto() const { return _compacto; }
    void refrescar();
    // The entries shown now, in order.
    QList<ItemMenu*> entradas() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EstadoApp& _estado;
    bool _compacto = false;
    QWidget* _cabecera;
    QWidget* _logo;
    QLabel* _nombre;
    QLabel* _sub;
    std::map<Seccion, ItemMenu*> _items;
};

class Indicador : public QWidget {
    Q_OBJECT
public:
    Indicador(QWidget* padre = nullptr);
    void poner(Icono icono, QColor color, QString texto, std::optional<QString> detalle, bool soloIcono);
    QString texto() const { return _texto; }
    QColor color() const { return _color; }
    bool muestraSoloIcono() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void aplicarDescripcion();
    Icono _icono;
    QColor _color;
    QString _texto;
    std::optional<QString> _detalle;
    bool _soloIcono = false;
};

class Persona : public QWidget {
    Q_OBJECT
public:
    Persona(QWidget* padre = nullptr);
    void poner(const Usuario& u, bool compacto);
    QString iniciales() const { return _iniciales; }

private:
    QWidget* _circulo;
    QLabel* _nombre;
    QLabel* _rol;
    QWidget* _textos;
    QString _iniciales;
};

class BarraSuperior : public QWidget {
    Q_OBJECT
public:
    explicit BarraSuperior(EstadoApp& estado, QWidget* padre = nullptr);
    void refrescar();
    Indicador* turno() const { return _turno; }
    Indicador* sync() const { return _sync; }
    Persona* persona() const { return _persona; }
    RelojChile* reloj() const { return _reloj; }
    QPushButton* salir() const { return _salir; }
    bool compacta() const;
    bool angosta() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    EstadoApp& _estado;
    Indicador* _turno;
    Indicador* _sync;
    ControlZoom* _zoom;
    RelojChile* _reloj;
    Persona* _persona;
    QPushButton* _salir;
};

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
};

class Marco : public QWidget {
    Q_OBJECT
public:
    explicit Marco(EstadoApp& estado, QWidget* padre = nullptr);
    MenuLateral* menu() const { return _menu; }
    BarraSuperior* barra() const { return _barra; }
    QWidget* pantallaSeccion() const { return _pantalla; }
    // The register and the inventory are built once and kept while another section is shown (set aside, see
    // AlcanceApp::apartar); the other sections are built anew each time they are chosen.
    static bool seGuarda(Seccion s);
    // The section switch being drawn now, if any.
    TransicionSeccion* transicion() const { return _transicion; }
    Aviso* avisoRespaldo() const { return _avisoRespaldo; }
    // Entries of the lowest-price order read at each step of its warm-up between frames (a few ms of reading).
    static constexpr int kCalentarFilas = 2000;
    // Whether the lowest-price order has been read into the page cache since this frame came up.
    bool ordenPrecioLeido() const { return _pasoCalentar.fin; }

    QCoro::Task<void> _actualizarAhora();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refrescar();
    void ponerSeccion(Seccion s);
    void traerGuardada(bool conImagen);
    void calentarPaso();
    EstadoApp& _estado;
    MenuLateral* _menu = nullptr;
    BarraSuperior* _barra = nullptr;
    QVBoxLayout* _columna = nullptr;
    QVBoxLayout* _avisos = nullptr;
    QWidget* _area = nullptr;
    QPointer<QWidget> _pantalla;
    std::map<Seccion, QPointer<QWidget>> _guardadas;
    // Each kept screen as it looked when it was left: its switch back starts from this image.
    std::map<Seccion, QPixmap> _imagenesGuardadas;
    // The kept screen shown from its image and not yet brought up to date (that waits for the first frame).
    QPointer<QWidget> _porTraer;
    PasoCalentar _pasoCalentar;
    QTimer* _calentar = nullptr;
    QPointer<TransicionSeccion> _transicion;
    std::optional<Seccion> _seccion;
    QPointer<Aviso> _avisoActualizacion;
    QPointer<Aviso> _avisoRespaldo;
    QString _claveAvisoActualizacion, _claveAvisoRespaldo;
};
