/*
 * Lets the user choose how the shop starts and hands that choice to the application state to
 * store. A click on a card reaches elegir and a click on a colour dot reaches elegirColor; both
 * record the choice, rebuild the right panel through mostrarPanel and ask the state to preview the
 * palette. The name field and the samples answer are kept outside the rebuilt view, so they
 * survive each change. The start button runs _empezar, which covers the screen, waits for the
 * state to store the choice and takes the cover off again only on failure. Resizes and scale
 * changes lead to disponerRejilla, which lays the cards out again.
 */
#include "pantallas/arranque/bienvenida.h"

#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/arranque/ajuste_pantalla.h"
#include "pos.h"
#include "tema.h"
#include "widgets/area_desplazable.h"
#include "widgets/comunes.h"
#include "widgets/control_zoom.h"
#include "widgets/estilo_texto.h"
#include "widgets/fundido.h"
#include "widgets/icono_producto.h"
#include "widgets/logo_3d.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace bienvenida {
// The limits belong to the wider layout: 760 gives three columns, 759 gives two and 459 gives one.
int columnas(double ancho) { return ancho >= 760 ? 3 : ancho >= 460 ? 2 : 1; }

// The 12 px gaps are taken off before the rows share the height. With 600 px and 5 rows, (600 -
// 48) / 5 gives 110.4. With 10 rows the share is 49.2, raised to 92, so the grid outgrows the view
// and the scroll area takes over. Fewer than one row counts as one, which keeps the division
// valid.
double altoTarjeta(double alto, int filas) {
    if (filas < 1)
        filas = 1;
    return std::clamp((alto - (filas - 1) * 12.0) / filas, 92.0, 124.0);
}
}  // namespace bienvenida

namespace {
// A sample's name on one line, shortened with an ellipsis to whatever width its row leaves it.
class NombreEjemplo : public QLabel {
public:
    explicit NombreEjemplo(QString nombre) : _nombre(std::move(nombre)) {
        // With Ignored the text's own length has no say in the layout: a long name gets shortened
        // instead of widening the row and pushing the price out.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
        setProperty("recorta", true);
        setToolTip(_nombre);
        setText(_nombre);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        // The cut starts from the full name in _nombre, not from the text on show, so a row that
        // grows wider gets its letters back.
        setText(fontMetrics().elidedText(_nombre, Qt::ElideRight, contentsRect().width()));
    }

private:
    QString _nombre;
};

// White, with a thin grey border on its left.
class PanelDerecho : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // One device pixel at any scale: this width doesn't go through px.
        p.fillRect(QRect(0, 0, 1, height()), colores::borde);
    }
};

QLabel* texto(const QString& t, double tamano, QFont::Weight peso, QColor color = colores::texto) {
    auto* l = new QLabel(t);
    l->setWordWrap(true);
    estiloTexto(l, tamano, peso, color);
    return l;
}
}  // namespace

// ---------------------------------------------------------------------------------------------- TarjetaRubro
TarjetaRubro::TarjetaRubro(const Rubro& rubro, QWidget* padre) : QAbstractButton(padre), _rubro(rubro) {
    setObjectName(QStringLiteral("tarjeta_") + rubro.id);
    setText(rubro.nombre);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(rubro.nombre + QStringLiteral(": ") + rubro.descripcion);
    // The width stretches with its column, while the height is left to disponerRejilla, which sets
    // the same one on all the cards.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TarjetaRubro::ponerElegida(bool e) {
    _elegida = e;
    // The chosen state is otherwise told by colour and a tick alone; this passes it on to screen
    // readers.
    setAccessibleDescription(e ? QStringLiteral("seleccionado") : QString());
    update();
}

QSize TarjetaRubro::sizeHint() const { return QSize(px(240), px(108)); }

void TarjetaRubro::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Each card shows its own kind's palette, whatever the current one is.
    const PaletaMarca& pal = PaletaMarca::porId(_rubro.color);
    // A card under the mouse rises 2 px unless it is already chosen. The 3 px margin around the
    // card leaves room for that shift and for the shadow inside the widget.
    const double sube = (!_elegida && underMouse()) ? pxf(2) : 0;
    QRectF r = QRectF(rect()).adjusted(pxf(3), pxf(3) - sube, -pxf(3), -pxf(3) - sube);
    QPainterPath forma;
    forma.addRoundedRect(r, pxf(14), pxf(14));
    // Painted before the card and 2 px lower, so only the lower edge of the shadow is left
    // showing.
    if (_elegida || underMouse()) {
        QPainterPath sombra;
        sombra.addRoundedRect(r.translated(0, pxf(2)), pxf(14), pxf(14));
        p.fillPath(sombra, _elegida ? colores::conOpacidad(pal.marca, 0.18) : QColor(0, 0, 0, 20));
    }
    p.fillPath(forma, _elegida ? pal.suave : QColor(Qt::white));
    p.setPen(_elegida ? QPen(pal.marca, pxf(2)) : QPen(colores::borde, 1));
    p.drawPath(forma);
    if (foco::deTeclado(this)) {
        p.setPen(QPen(colores::foco, pxf(3)));
        p.drawPath(forma);
    }
    const double caja = pxf(52);
    const QRectF cajaR(r.left() + pxf(16), r.center().y() - caja / 2, caja, caja);
    QPainterPath pc;
    pc.addRoundedRect(cajaR, pxf(12), pxf(12));
    p.fillPath(pc, _elegida ? pal.marca : pal.suave);
    const Icono icono = IconoTienda::porId(_rubro.id).icono;
    iconos::dibujar(p, cajaR.adjusted(pxf(12), pxf(12), -pxf(12), -pxf(12)), icono,
                    _elegida ? QColor(Qt::white) : pal.hover);
    const double x = cajaR.right() + pxf(14);
    // The chosen card gives up 28 px of text width for its tick: 24 for the picture and 4 of gap.
    // At scale 1 and 240 px wide, the text starts at 85 and ends at 221, or at 193 when chosen,
    // which leaves 136 or 108 px.
    const double derecha = r.right() - pxf(16) - (_elegida ? pxf(28) : 0);
    const QFont fn = fuente(16, QFont::Bold);
    const QFont fd = fuente(13);
    const QFontMetricsF mn(fn), md(fd);
    // One line of name and two of description are centred as a block. The second line is counted
    // even when the description is short, so names sit at the same height on all cards.
    const double altoTexto = mn.height() + md.lineSpacing() * 2;
    double y = r.center().y() - altoTexto / 2;
    p.setFont(fn);
    p.setPen(_elegida ? pal.hover : colores::texto);
    p.drawText(QRectF(x, y, derecha - x, mn.height()), Qt::AlignLeft | Qt::AlignVCenter,
               mn.elidedText(_rubro.nombre, Qt::ElideRight, derecha - x));
    y += mn.height();
    p.setFont(fd);
    p.setPen(colores::secundario);
    p.drawText(QRectF(x, y, derecha - x, md.lineSpacing() * 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               _rubro.descripcion);
    if (_elegida)
        iconos::dibujar(p, QRectF(r.right() - pxf(16) - pxf(24), r.center().y() - pxf(12), pxf(24), pxf(24)),
                        iconos::checkCirculo, pal.marca);
}

// ----------------------------------------------------------------------------------------------------- Punto
Punto::Punto(const QString& paletaId, bool elegido, QWidget* padre)
    : QAbstractButton(padre), _id(paletaId), _elegido(elegido) {
    const PaletaMarca& pal = PaletaMarca::porId(paletaId);
    setObjectName(QStringLiteral("punto_") + paletaId);
    setToolTip(pal.nombre);
    setAccessibleName(QStringLiteral("Color ") + pal.nombre);
    setAccessibleDescription(elegido ? QStringLiteral("seleccionado") : QString());
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    alAjustar(this, [this] { setFixedSize(sizeHint()); });
}

QSize Punto::sizeHint() const { return QSize(px(46), px(46)); }

void Punto::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = PaletaMarca::porId(_id).marca;
    const QPointF centro(width() / 2.0, height() / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(centro, pxf(16), pxf(16));
    if (_elegido) {
        // The ring has radius 21 and a 2.5 px stroke, so a gap of almost 4 px separates it from
        // the 16 px dot. The keyboard focus ring lies further out, at 23, and both can be seen
        // together.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, pxf(2.5)));
        p.drawEllipse(centro, pxf(21), pxf(21));
        iconos::dibujar(p, QRectF(centro.x() - pxf(10), centro.y() - pxf(10), pxf(20), pxf(20)), iconos::check, Qt::white);
    }
    if (foco::deTeclado(this)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colores::foco, pxf(2)));
        p.drawEllipse(centro, pxf(23), pxf(23));
    }
}

// --------------------------------------------------------------------------------------- PantallaBienvenida
PantallaBienvenida::PantallaBienvenida(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("bienvenida"));
    // A QWidget subclass doesn't paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#bienvenida { background: %1; }").arg(colores::fondoPagina.name()));
    // The samples start ticked only when categorias(true) returns nothing. Where there are
    // categories already, the user has to ask for them.
    _conEjemplos = estado.pos().productos().categorias(true).isEmpty();

    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    auto* izquierda = new QWidget(this);
    _izquierda = new QVBoxLayout(izquierda);
    auto* cabecera = new QHBoxLayout;
    auto* saludo = new QLabel(QStringLiteral("Bienvenido a tu punto de venta"));
    saludo->setObjectName(QStringLiteral("saludoBienvenida"));
    cabecera->addWidget(saludo, 1);
    auto* zoom = new ControlZoom(false, estado.zoom());
    EstadoApp* e = &estado;
    // The control doesn't change the scale itself. The step goes to the state, and the resulting
    // zoom comes back through zoomCambio, so the control shows the value the state really holds.
    connect(zoom, &ControlZoom::cambiarZoom, this, [e](int paso) { errores::proteger([e, paso] { e->cambiarZoom(paso); }); });
    connect(&estado, &EstadoApp::zoomCambio, zoom, [zoom](double z) { zoom->ponerZoom(z); });
    cabecera->addWidget(zoom);
    _izquierda->addLayout(cabecera);
    auto* titulo = new QLabel(QStringLiteral("¿Qué vende tu tienda?"));
    titulo->setObjectName(QStringLiteral("tituloBienvenida"));
    _izquierda->addWidget(titulo);
    auto* explica = new QLabel(QStringLiteral("Cada rubro parte con sus propias categorías, productos de ejemplo, ícono "
                                              "y color. Puedes cambiar todo después."));
    explica->setWordWrap(true);
    _izquierda->addWidget(explica);
    estiloTexto(titulo, 32, 800);
    estiloTexto(explica, 16, 400, colores::secundario);
    estiloTexto(saludo, 16, 700, Colores::marcaHover());
    // The label is the context object of the connection, so the connection ends with the label and
    // the captured pointer isn't used after that.
    connect(&Colores::avisos(), &AvisoColores::cambio, saludo, [saludo] { estiloTexto(saludo, 16, 700, Colores::marcaHover()); });
    _desplazable = new QScrollArea;
    _desplazable->setWidgetResizable(true);
    area_desplazable::transparente(_desplazable);
    _rejillaWidget = new QWidget;
    _rejillaWidget->setStyleSheet(QStringLiteral("background: transparent;"));
    _rejilla = new QGridLayout(_rejillaWidget);
    _rejilla->setContentsMargins(0, 0, 0, 0);
    for (const Rubro& r : Rubro::todos()) {
        auto* t = new TarjetaRubro(r, _rejillaWidget);
        // The click handler outlives this loop, so it keeps its own copy of the id instead of the
        // loop's reference.
        const QString id = r.id;
        connect(t, &QAbstractButton::clicked, this, [this, id] { errores::proteger([this, id] { elegir(id); }); });
        _tarjetas << t;
    }
    _desplazable->setWidget(_rejillaWidget);
    // The columns follow the list's own width, which its layout settles after this screen's resize.
    _desplazable->viewport()->installEventFilter(this);
    _izquierda->addWidget(_desplazable, 1);
    fila->addWidget(izquierda, 1);

    _panel = new PanelDerecho(this);
    _panel->setObjectName(QStringLiteral("panelBienvenida"));
    _capaPanel = new QVBoxLayout(_panel);
    _capaPanel->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(_panel);

    // Created once and kept hidden until a kind is chosen. mostrarPanel then moves it into each
    // new view, which keeps the text, and the pointer returned by campoNombre stays the same.
    _nombre = new QLineEdit(this);
    _nombre->setObjectName(QStringLiteral("campoNombreTienda"));
    _nombre->setAccessibleName(QStringLiteral("Nombre de tu tienda"));
    _nombre->hide();
    // textEdited is emitted for the user's typing but not for setText, so the names that elegir
    // fills in don't count as written by the user.
    connect(_nombre, &QLineEdit::textEdited, this, [this] { _nombreEscrito = true; });
    // A change of scale can alter the lengths without a resize event, so the same measures as in
    // resizeEvent are set here too. The function uses the left column, the card grid and the
    // panel, which is why it is registered after they have been built.
    alAjustar(this, [this] {
        const double logico = AjustePantalla::anchoLogico(this);
        const int margen = logico >= 1200 ? 40 : 24;
        _izquierda->setContentsMargins(px(margen), px(32), px(margen), px(24));
        _izquierda->setSpacing(px(12));
        // The panel takes 34 % of the logical width within limits: 1000 gives 340, 900 gives 306
        // raised to 320, and 1366 gives 464 lowered to 430.
        _panel->setFixedWidth(px(std::clamp(logico * 0.34, 320.0, 430.0)));
        disponerRejilla();
    });
    // No kind has been chosen yet, so this first call builds the view that invites the user to
    // pick one.
    mostrarPanel();
}

void PantallaBienvenida::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const double logico = AjustePantalla::anchoLogico(this);
    const int margen = logico >= 1200 ? 40 : 24;
    _izquierda->setContentsMargins(px(margen), px(32), px(margen), px(24));
    _panel->setFixedWidth(px(std::clamp(logico * 0.34, 320.0, 430.0)));
    disponerRejilla();
    // The progress cover isn't in a layout, so it has to be resized by hand to keep hiding the
    // whole screen.
    if (_preparando)
        _preparando->setGeometry(rect());
}

bool PantallaBienvenida::eventFilter(QObject* o, QEvent* e) {
    if (o == _desplazable->viewport() && e->type() == QEvent::Resize)
        disponerRejilla();
    return QWidget::eventFilter(o, e);
}

void PantallaBienvenida::disponerRejilla() {
    const double s = Escala::instancia().valor();
    // The breakpoints and card heights are in logical pixels, so the real size is divided by the
    // scale here and px turns the result back. A viewport of 640 px at scale 0.8 counts as 800 and
    // gets three columns.
    const double ancho = _desplazable->viewport()->width() / s;
    const double alto = _desplazable->viewport()->height() / s;
    const int cols = bienvenida::columnas(ancho);
    // Rounds up so that a part-filled last row counts: 13 cards in 3 columns make (13 + 2) / 3 = 5
    // rows.
    const int filas = (static_cast<int>(_tarjetas.size()) + cols - 1) / cols;
    const int altoCarta = px(bienvenida::altoTarjeta(alto, filas));
    _rejilla->setSpacing(px(12));
    // The cards are placed again only when the number of columns changes. _columnas starts at 0,
    // so the first call places them. The heights below are set on each call, because the
    // viewport's height can change on its own.
    if (cols != _columnas) {
        _columnas = cols;
        for (auto* t : _tarjetas)
            _rejilla->removeWidget(t);
        // A column no longer in use must lose its stretch. Otherwise, going from three columns to
        // two would leave an empty strip a third of the width wide.
        for (int c = 0; c < 3; ++c)
            _rejilla->setColumnStretch(c, c < cols ? 1 : 0);
        for (int i = 0; i < _tarjetas.size(); ++i)
            _rejilla->addWidget(_tarjetas[i], i / cols, i % cols);
        // Rows keep the card height; the spare height stays below the grid.
        for (int f = 0; f < 13; ++f)
            _rejilla->setRowStretch(f, f == filas ? 1 : 0);
    }
    for (auto* t : _tarjetas)
        t->setFixedHeight(altoCarta);
}

// Builds the right panel's view from scratch out of _rubro, _paleta and _conEjemplos, so callers
// set these first. The name field goes back to this screen before the old view is discarded; left
// inside, it would be deleted along with that view.
void PantallaBienvenida::mostrarPanel() {
    // The name field lives on across views of the right panel.
    _nombre->setParent(this);
    _nombre->hide();
    // A duration of 0 means no animation. A panel that isn't on screen, as during construction,
    // has nothing to fade either.
    const int ms = Movimiento::duracion(this, 320);
    const bool animar = ms > 0 && _panel->isVisible();
    // The view going out as it looks now, painted once: the change fades it from this image.
    QPixmap imagenVieja;
    // This must come before the hide below, while the old view still has its size and content on
    // screen. Without a visible old view the image stays null.
    if (animar && _contenidoPanel && _contenidoPanel->isVisible())
        imagenVieja = _contenidoPanel->grab();
    if (_contenidoPanel) {
        // The call can come from the click of a colour dot that lives inside this very view.
        // Deleting the view at once would destroy the sender during its own signal, so it
        // disappears now and is deleted later.
        _contenidoPanel->hide();
        _contenidoPanel->deleteLater();
    }
    auto* contenido = new QWidget;
    auto* col = new QVBoxLayout(contenido);
    alAjustar(contenido, [col] {
        col->setContentsMargins(px(24), px(24), px(24), px(24));
        col->setSpacing(px(12));
    });
    if (!_rubro) {
        col->addStretch();
        col->addWidget(new VistaIcono(iconos::dedoTocando, 48, colores::secundario), 0, Qt::AlignHCenter);
        auto* t = texto(QStringLiteral("Elige tu rubro"), 20, QFont::Bold);
        t->setAlignment(Qt::AlignCenter);
        col->addWidget(t);
        auto* d = texto(QStringLiteral("Aquí verás cómo parte tu tienda: sus categorías y productos."), 14, QFont::Normal,
                        colores::secundario);
        d->setAlignment(Qt::AlignCenter);
        col->addWidget(d);
        col->addStretch();
        contenido->setObjectName(QStringLiteral("sinElegir"));
    } else {
        contenido->setObjectName(QStringLiteral("vistaRubro"));
        // elegir replaces the contents of _rubro while an older view may still be waiting for its
        // deletion. The handlers made below therefore capture copies, such as id and tono, and not
        // this reference.
        const Rubro& r = *_rubro;
        auto* desplazable = new QScrollArea;
        desplazable->setWidgetResizable(true);
        desplazable->setFrameShape(QFrame::NoFrame);
        // The list shows the panel's white through it, not the page's grey.
        desplazable->viewport()->setAutoFillBackground(false);
        auto* lista = new QWidget;
        auto* l = new QVBoxLayout(lista);
        alAjustar(lista, [l] {
            l->setContentsMargins(0, 0, px(8), 0);
            l->setSpacing(px(12));
        });
        auto* cab = new QHBoxLayout;
        cab->addWidget(new Logo3D(IconoTienda::porId(r.id).icono, 56, MovimientoLogo::flotando, false));
        auto* ct = new QVBoxLayout;
        ct->addWidget(texto(QStringLiteral("Así parte tu tienda"), 14, QFont::Normal, colores::secundario));
        auto* nombreRubro = texto(r.nombre, 20, QFont::ExtraBold);
        nombreRubro->setObjectName(QStringLiteral("nombreRubro"));
        ct->addWidget(nombreRubro);
        cab->addLayout(ct, 1);
        l->addLayout(cab);
        auto* etNombre = new QLabel(QStringLiteral("Nombre de tu tienda"));
        etNombre->setProperty("estilo", QStringLiteral("etiquetaCampo"));
        l->addWidget(etNombre);
        // From here until the next rebuild the field belongs to the scrolled list. Its text comes
        // along untouched.
        _nombre->setParent(lista);
        _nombre->show();
        l->addWidget(_nombre);
        l->addWidget(texto(QStringLiteral("Color"), 14, QFont::DemiBold));
        auto* puntos = new QWidget;
        // The dots go on as many rows as the panel's width asks for.
        auto* fp = new DisposicionFluida(0, 0, false, puntos);
        for (const PaletaMarca& pal : PaletaMarca::todas()) {
            // A dot is told whether it is the chosen one when it is built. That is why elegirColor
            // rebuilds the panel to move the mark to another dot.
            auto* pt = new Punto(pal.id, pal.id == _paleta);
            const QString id = pal.id;
            connect(pt, &QAbstractButton::clicked, this, [this, id] { errores::proteger([this, id] { elegirColor(id); }); });
            fp->addWidget(pt);
        }
        l->addWidget(puntos);
        l->addWidget(texto(QStringLiteral("Categorías"), 14, QFont::DemiBold));
        auto* chips = new QWidget;
        auto* fc = new DisposicionFluida(8, 8, false, chips);
        for (const QString& c : r.categorias) {
            const icono_producto::Tono tono = icono_producto::tonoRubro(c);
            auto* chip = new QLabel(c);
            alAjustar(chip, [chip, tono] {
                // The lengths are written into the style sheet as numbers already scaled, so a new
                // scale needs the whole text built again.
                chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px; padding: %4px %5px;"
                                                   " font-size: %6px; font-weight: 600;")
                                        .arg(tono.fondo.name(), tono.trazo.name())
                                        .arg(px(12))
                                        .arg(px(4))
                                        .arg(px(10))
                                        .arg(px(14)));
            });
            fc->addWidget(chip);
        }
        l->addWidget(chips);
        QStringList unidades;
        for (const UnidadRubro& u : r.unidades)
            unidades << u.nombre.toLower();
        // The bold tags make this label rich text, so the unit names are escaped and a character
        // such as < or & shows as itself.
        auto* vende = new QLabel(QStringLiteral("Vende por: <b>%1</b>").arg(unidades.join(QStringLiteral(" · ")).toHtmlEscaped()));
        vende->setObjectName(QStringLiteral("vendePor"));
        vende->setWordWrap(true);
        vende->setStyleSheet(QStringLiteral("color: %1;").arg(colores::secundario.name()));
        l->addWidget(vende);
        // The title counts all the samples although six rows at most follow. With 10 samples it
        // says 10, six are listed and the closing line says 4 more.
        auto* titEj = texto(QStringLiteral("Productos de ejemplo (") + QString::number(r.ejemplos.size()) + QStringLiteral(")"),
                            14, QFont::DemiBold);
        titEj->setObjectName(QStringLiteral("tituloEjemplos"));
        l->addWidget(titEj);
        for (int i = 0; i < r.ejemplos.size() && i < 6; ++i) {
            const EjemploRubro& ej = r.ejemplos[i];
            auto* filaEj = new QHBoxLayout;
            filaEj->addWidget(new IconoProducto(ej.nombre, ej.categoria, std::nullopt, 36));
            // The name takes the width left over by the picture and the price, and shortens itself
            // to fit it.
            filaEj->addWidget(new NombreEjemplo(ej.nombre), 1);
            auto* precio = new TextoCifras(dinero::formatearPesos(ej.precio) + QStringLiteral(" / ") + ej.unidad.abreviatura,
                                           14, QFont::DemiBold, colores::texto);
            filaEj->addWidget(precio);
            l->addLayout(filaEj);
        }
        if (r.ejemplos.size() > 6) {
            auto* mas = texto(QStringLiteral("y ") + QString::number(r.ejemplos.size() - 6) + QStringLiteral(" más…"), 14,
                              QFont::Normal, colores::secundario);
            mas->setObjectName(QStringLiteral("masEjemplos"));
            l->addWidget(mas);
        }
        l->addStretch();
        desplazable->setWidget(lista);
        lista->setAutoFillBackground(false);  // setWidget turns it on
        col->addWidget(desplazable, 1);
        auto* divisor = new QFrame;
        divisor->setProperty("divisor", true);
        divisor->setFixedHeight(1);
        col->addWidget(divisor);
        _ejemplos = new QCheckBox(QStringLiteral("Cargar los productos de ejemplo"));
        _ejemplos->setObjectName(QStringLiteral("interruptorEjemplos"));
        // Each view has a new check box, so the answer is restored from _conEjemplos. This happens
        // before the connection below, so only later changes are written back.
        _ejemplos->setChecked(_conEjemplos);
        connect(_ejemplos, &QCheckBox::toggled, this, [this](bool v) { _conEjemplos = v; });
        col->addWidget(_ejemplos);
        col->addWidget(texto(QStringLiteral("Para probar la tarvo. Los borras con un botón en Inventario."), 13,
                             QFont::Normal, colores::secundario));
        _empezarBoton = new BotonPrincipal(QStringLiteral("Empezar a vender"), [this] { errores::lanzar(_empezar()); });
        _empezarBoton->setObjectName(QStringLiteral("botonEmpezar"));
        _empezarBoton->ponerIcono(iconos::flechaAdelante);
        _empezarBoton->ponerGrande(true);
        _empezarBoton->ponerAnchoCompleto(true);
        col->addWidget(_empezarBoton);
    }
    _contenidoPanel = contenido;
    _capaPanel->addWidget(contenido);
    if (!animar)
        return;
    // The new view laid out and painted once, under the fade that shows its image sliding in from the right.
    contenido->show();
    // Layout work is normally posted and done later. Activating the layout and delivering the
    // pending requests now gives the new view its final sizes; without this, the grab below could
    // picture it before its contents had settled.
    _panel->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    new Fundido(contenido, imagenVieja, contenido->grab(),
                Fundido::Forma::con(ms, ms, QPointF(0.04, 0), Qt::white));
}

// An unknown id changes nothing. Choosing a kind also resets the colour to that kind's own, which
// drops a colour picked earlier.
void PantallaBienvenida::elegir(const QString& rubroId) {
    const std::optional<Rubro> r = Rubro::porId(rubroId);
    if (!r)
        return;
    _rubro = r;
    _paleta = r->color;
    // The suggested name follows the kind until the user types something; from then on the typed
    // name is kept through later changes of kind.
    if (!_nombreEscrito)
        _nombre->setText(r->nombreTienda);
    for (auto* t : _tarjetas)
        t->ponerElegida(t->rubro().id == r->id);
    mostrarPanel();
    _estado.previsualizarPaleta(r->color);
}

void PantallaBienvenida::elegirColor(const QString& paletaId) {
    // Stores the id of the palette actually found rather than the one asked for, so the panel, the
    // preview and the stored choice all use the same palette.
    _paleta = PaletaMarca::porId(paletaId).id;
    for (auto* p : findChildren<Punto*>())
        if (p->paletaId() == _paleta || p->accessibleDescription() == QLatin1String("seleccionado"))
            p->update();
    mostrarPanel();
    _estado.previsualizarPaleta(_paleta);
}

namespace {
// What covers the welcome while the choice is stored: on a till that already holds many products that takes a
// moment, and the screen shows it is working instead of standing still.
class Preparando : public QWidget {
public:
    explicit Preparando(QWidget* padre) : QWidget(padre) {
        setObjectName(QStringLiteral("preparandoTienda"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#preparandoTienda { background: %1; }").arg(colores::fondoPagina.name()));
        // It keeps the keyboard, so nothing typed meanwhile reaches the fields underneath.
        setFocusPolicy(Qt::StrongFocus);
        auto* capa = new QVBoxLayout(this);
        capa->addStretch(1);
        auto* titulo = new QLabel(QStringLiteral("Preparando tu tienda…"), this);
        titulo->setObjectName(QStringLiteral("tituloPreparando"));
        titulo->setAlignment(Qt::AlignCenter);
        estiloTexto(titulo, 24, 800);
        capa->addWidget(titulo);
        auto* barra = new QProgressBar(this);
        barra->setObjectName(QStringLiteral("barraPreparando"));
        barra->setRange(0, 0);  // moving without a value: the work has no steps to count
        barra->setTextVisible(false);
        auto* fila = new QHBoxLayout;
        fila->addStretch(1);
        // Stretches of 1, 2 and 1 give the bar about half of the width, in the middle.
        fila->addWidget(barra, 2);
        fila->addStretch(1);
        capa->addLayout(fila);
        auto* linea = new QLabel(QStringLiteral("Se está guardando lo que elegiste. No cierres la tarvo."), this);
        linea->setAlignment(Qt::AlignCenter);
        linea->setWordWrap(true);
        estiloTexto(linea, 15, 400, colores::secundario);
        capa->addWidget(linea);
        capa->addStretch(1);
    }

protected:
    // An ignored key event would travel on to the parent widget; accepting it ends its journey
    // here.
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
};
}  // namespace

// Taking the cover down deletes it at once, which also clears _preparando, and does nothing if
// there is none. Putting it up twice keeps the first one. _empezar relies on that pointer to know
// whether a store is under way.
void PantallaBienvenida::ponerPreparando(bool si) {
    if (!si) {
        delete _preparando.data();
        return;
    }
    if (_preparando)
        return;
    _preparando = new Preparando(this);
    _preparando->setGeometry(rect());
    // It is a sibling of the columns built before it, so it is raised above them. Taking the focus
    // also takes the keyboard away from the name field and the button.
    _preparando->raise();
    _preparando->show();
    _preparando->setFocus();
}

QCoro::Task<void> PantallaBienvenida::_empezar() {
    // The cover doubles as the busy mark: while it is up, another press of the button doesn't
    // start a second store.
    if (!_rubro || _preparando)
        co_return;
    QString nombre = _nombre->text().trimmed();
    // A name that is blank or only spaces falls back to the one the kind suggests.
    if (nombre.isEmpty())
        nombre = _rubro->nombreTienda;
    // This screen can be destroyed while the task waits, so after the wait its members are touched
    // only if this pointer still holds.
    QPointer<PantallaBienvenida> yo(this);
    ponerPreparando(true);
    try {
        co_await _estado.elegirRubroAparte(_rubro->id, _paleta, _conEjemplos, nombre);
    } catch (const ErrorPos& e) {
        // The cover goes first, so the message appears over the choices, which are all still there
        // for another try.
        if (yo) {
            ponerPreparando(false);
            comunes::mostrarMensaje(this, e.mensaje(), true);
        }
        co_return;
    } catch (...) {
        if (yo)
            ponerPreparando(false);
        // Errors other than ErrorPos aren't shown here; they go on to whatever runs this task.
        throw;
    }
    // Stored: the root switcher, told of the change, replaces this screen; the progress screen stays until then.
}
