// The register's painted parts: product cards with their stock pill, category chips, the quantity field, the
// success mark of a registered sale and the page that takes Enter.
#include "dinero.h"
#include "escala.h"
#include "pantallas/caja/tarvo_piezas.h"
#include "pantallas/caja/tarvo_tarjeta.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/icono_producto.h"
#include "widgets/lector.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {
// Up to two lines of text in r, the last one cut with an ellipsis.
void dosLineas(QPainter& p, const QRectF& r, const QString& texto, const QFont& f, double interlineado) {
    QFontMetricsF m(f);
    // Distance from one line to the next. Only the left, top and width of r are used: its height
    // neither clips nor centres the lines.
    const double alto = m.height() * interlineado;
    QTextLayout capa(texto, f);
    // A word longer than the line (a narrow card beside its quantity badge) breaks inside, never runs out.
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa.setTextOption(opcion);
    capa.beginLayout();
    QList<QString> lineas;
    int inicio = 0;
    for (int n = 0; n < 2; ++n) {
        // No line is left when the text already fitted in the first one, so a short name gives a
        // single entry.
        QTextLine l = capa.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(r.width());
        if (n == 1) {
            // Takes everything from the start of the second line, not just what the layout fitted
            // there: elidedText has to see the overflow to put the ellipsis.
            lineas << m.elidedText(texto.mid(l.textStart()), Qt::ElideRight, r.width());
        } else {
            // The break leaves the separating space at the end of the line; trimmed drops it.
            lineas << texto.mid(l.textStart(), l.textLength()).trimmed();
            inicio = l.textStart() + l.textLength();
        }
    }
    capa.endLayout();
    (void)inicio;
    p.setFont(f);
    for (int i = 0; i < lineas.size(); ++i)
        p.drawText(QRectF(r.x(), r.y() + i * alto, r.width(), alto), Qt::AlignLeft | Qt::AlignVCenter, lineas[i]);
}
}  // namespace

// Picks the pill's text and colours from the stock. The order of the tests matters: a stock of 0
// is also at or below a minimum of 0 or more, and would read "Quedan" if that were asked first.
// With a minimum of 5000, a stock of 0 gives "Sin stock", 5000 gives the warning and 5001 the
// neutral pill with just the quantity.
EtiquetaStock EtiquetaStock::de(const Producto& producto) {
    const qint64 s = producto.stockMilesimas, m = producto.stockMinimoMilesimas;
    if (s <= 0)
        return {QStringLiteral("Sin stock"), colores::errorTexto, colores::errorFondo};
    if (s <= m)
        return {QStringLiteral("Quedan ") + dinero::formatearCantidadUnidad(s, producto.unidad), colores::alertaTexto,
                colores::alertaFondo};
    return {dinero::formatearCantidadUnidad(s, producto.unidad), colores::secundario, colores::neutro};
}

// ------------------------------------------------------------------------------------------ product card
TarjetaProducto::TarjetaProducto(const Producto& producto, std::function<void()> alTocar,
                                   std::optional<qint64> cantidad, double k, QWidget* padre)
    : QWidget(padre), _producto(producto), _alTocar(std::move(alTocar)), _cantidad(cantidad), _k(k) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setProperty("recorta", true);  // the name: at most two lines, then an ellipsis
    _icono = new IconoProducto(producto.nombre, producto.categoria, producto.fotoPath, 48 * k, this);
    // The icon is a child widget over the card; without this it would take the presses meant for
    // the card.
    _icono->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Each animation writes one of the card's own numbers and asks for a repaint. The raw pointer
    // holds because the animation is a child of the card and goes with it.
    auto animacion = [this](double* valor) {
        auto* a = new QVariantAnimation(this);
        a->setEasingCurve(QEasingCurve::OutQuint);
        connect(a, &QVariantAnimation::valueChanged, this, [this, valor](const QVariant& v) {
            *valor = v.toDouble();
            update();
        });
        return a;
    };
    _animSombra = animacion(&_sombra);
    _animAlza = animacion(&_alza);
    _animEscala = animacion(&_escala);
    aplicarDescripcion();
}

// Moves shadow, lift and scale toward what _encima and _presionada ask for. Call it after changing
// either flag; the flags alone change nothing on screen.
void TarjetaProducto::animarEstado() {
    const auto hacia = [this](QVariantAnimation* a, double& valor, double destino, int ms) {
        // Stopped first, so the old run can't go on writing over the value. The new run starts
        // from wherever the value is, so a pointer that leaves halfway causes no jump.
        a->stop();
        const int d = Movimiento::duracion(this, ms);
        // With no duration, or already at the target, the value is set at once and no animation
        // runs.
        if (d <= 0 || std::abs(valor - destino) < 1e-9) {
            valor = destino;
            update();
            return;
        }
        a->setStartValue(valor);
        a->setEndValue(destino);
        a->setDuration(d);
        a->start();
    };
    hacia(_animSombra, _sombra, _encima ? 1.0 : 0.0, 200);
    // A press takes the lift away while the shadow stays, so the card seems to be pushed down.
    hacia(_animAlza, _alza, _encima && !_presionada ? 1.0 : 0.0, 200);
    hacia(_animEscala, _escala, _presionada ? 0.97 : 1.0, 150);
}

double TarjetaProducto::d(double n) const { return pxf(n * _k); }

void TarjetaProducto::aplicarDescripcion() {
    // The name, price and stock are painted, not held in labels, so a screen reader only learns
    // them from this sentence.
    setAccessibleName(QStringLiteral("Agregar ") + _producto.nombre + QStringLiteral(", ") +
                      dinero::formatearPesos(_producto.precio) + QStringLiteral(" por ") + _producto.unidad.nombre +
                      QStringLiteral(", ") + comunes::textoStock(_producto));
}

// No value means the product isn't in the sale: no badge and a thin grey border. A quantity of 0
// is still a value and would show its badge.
void TarjetaProducto::ponerCantidad(std::optional<qint64> cantidad) {
    if (cantidad == _cantidad)
        return;
    _cantidad = cantidad;
    update();
}

void TarjetaProducto::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The resting place of the icon, set before a paint; paintEvent moves it again to follow the
    // lift.
    _icono->move(std::lround(d(12)), std::lround(d(12)));
}

void TarjetaProducto::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radio = d(12);
    // One pixel in on each side, so the 2 px border of a card in the sale isn't cut by the
    // widget's edge.
    QRectF caja = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Hover lifts the card a little and casts a soft shadow; a press shrinks it.
    if (_sombra > 0) {
        // Four rectangles, each 1 px larger all round than the one before and all shifted down by
        // d(3). Where they overlap the tint adds up to nearly 10 % at full shadow, and it fades
        // outward where fewer of them reach.
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(colores::conOpacidad(colores::texto, 0.025 * _sombra));
            p.drawRoundedRect(caja.adjusted(-i, d(3) - i, i, d(3) + i), radio + i, radio + i);
        }
    }
    // The lift is capped at 2 px, whatever the step.
    caja.translate(0, -std::min(d(2), 2.0) * _alza);
    // Scales about the card's centre; about the origin it would slide toward the top left corner.
    // A 200 px wide card at 0.97 loses 3 px on each side.
    if (_escala != 1.0) {
        const QPointF c = caja.center();
        p.translate(c);
        p.scale(_escala, _escala);
        p.translate(-c);
    }
    const bool enCarro = _cantidad.has_value();
    p.setBrush(Qt::white);
    p.setPen(enCarro ? QPen(Colores::marca(), 2) : QPen(QColor(0xFFE6E9EDu), 1));
    p.drawRoundedRect(caja, radio, radio);
    // The ring is inset by half its 3 px pen, so its outer edge falls on the card's edge.
    if (foco::deTeclado(this)) {
        p.setBrush(colores::conOpacidad(colores::foco, 0.12));
        p.setPen(QPen(colores::foco, 3));
        p.drawRoundedRect(caja.adjusted(1.5, 1.5, -1.5, -1.5), radio, radio);
    }
    // At rest caja.x() is 1, so this gives d(12), the same place as in resizeEvent; during a lift
    // the icon rises with the card.
    _icono->move(std::lround(caja.x() + d(12) - 1), std::lround(caja.y() + d(12) - 1));

    const QRectF dentro = caja.adjusted(d(12), d(12), -d(12), -d(10));
    // Top row: name (two lines) and the quantity badge.
    double derecha = dentro.right();
    if (enCarro) {
        const QString insignia = QStringLiteral("× ") + dinero::formatearCantidad(*_cantidad);
        QFont f = fuente(13 * _k, QFont::Bold);
        // The badge is as wide as its figures plus d(16), and the name ends d(6) before it, so a
        // longer quantity leaves the name less room.
        const double w = cifras::ancho(f, insignia) + d(16);
        const double h = QFontMetricsF(f).height() + d(6);
        QRectF r(dentro.right() - w, dentro.top(), w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::marca());
        p.drawRoundedRect(r, h / 2, h / 2);
        p.setPen(Qt::white);
        cifras::dibujar(p, r, Qt::AlignCenter, insignia, f);
        derecha = r.left() - d(6);
    }
    // The name starts after the icon's 48 units and a gap of 10. The width below is held at 0 when
    // the badge leaves no room.
    const double x0 = dentro.left() + d(48) + d(10);
    p.setPen(colores::texto);
    dosLineas(p, QRectF(x0, dentro.top(), std::max(0.0, derecha - x0), d(48)), _producto.nombre,
              fuente(15 * _k, QFont::DemiBold), 1.15);

    // Bottom row: price / unit, then the stock pill scaled to fit.
    QFont fPrecio = fuente(20 * _k, QFont::ExtraBold);
    const QFont fUnidad = fuente(13 * _k, QFont::Medium);
    const QString precio = dinero::formatearPesos(_producto.precio);
    const QString unidad = QStringLiteral(" / ") + _producto.unidad.abreviatura;
    const double altoFila = QFontMetricsF(fPrecio).height();
    // The row hangs from the bottom edge, so extra card height opens up between the name and the
    // price.
    const double y = dentro.bottom() - altoFila;
    const EtiquetaStock e = EtiquetaStock::de(_producto);
    const QFont fStock = fuente(13 * _k, QFont::DemiBold);
    const double anchoPildora = cifras::ancho(fStock, e.texto) + d(16);
    const double altoPildora = QFontMetricsF(fStock).height() + d(6);
    double anchoPrecio = cifras::ancho(fPrecio, precio);
    const double anchoUnidad = QFontMetricsF(fUnidad).horizontalAdvance(unidad);
    // A price of many digits gets smaller letters rather than pushing its unit out of the card.
    const double anchoUnidadMin = std::min(anchoUnidad, QFontMetricsF(fUnidad).horizontalAdvance(QStringLiteral(" / un…")));
    // Compared with the shortened unit, not the full one: the unit may be cut with an ellipsis
    // before the price has to shrink.
    if (anchoPrecio > 0 && anchoPrecio + anchoUnidadMin > dentro.width()) {
        // With 150 px inside, 40 kept for the unit and a price 200 wide, the factor is 110 / 200 =
        // 0.55, and 20 px letters become 11 px. They never go below 6 px.
        const double factor = std::max(0.0, dentro.width() - anchoUnidadMin) / anchoPrecio;
        fPrecio.setPixelSize(std::max(6, static_cast<int>(fPrecio.pixelSize() * factor)));
        // Measured again, since the size was rounded down to whole pixels and the unit is placed
        // right after the price.
        anchoPrecio = cifras::ancho(fPrecio, precio);
    }
    const double disponiblePrecio = dentro.width();
    const double usadoPrecio = std::min(disponiblePrecio, anchoPrecio + anchoUnidad);
    p.setPen(colores::texto);
    cifras::dibujar(p, QRectF(dentro.left(), y, anchoPrecio, altoFila), Qt::AlignLeft | Qt::AlignVCenter, precio,
                    fPrecio);
    p.setFont(fUnidad);
    p.setPen(colores::secundario);
    // The unit gets what the price leaves of the row, possibly nothing, and is elided to that
    // width.
    const double restoUnidad = std::max(0.0, usadoPrecio - anchoPrecio);
    p.drawText(QRectF(dentro.left() + anchoPrecio, y, restoUnidad, altoFila), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(fUnidad).elidedText(unidad, Qt::ElideRight, restoUnidad));
    const double libre = dentro.right() - (dentro.left() + usadoPrecio + d(6));
    // Beside the price while it can be read there (at most a little smaller); otherwise on a line of its own
    // above the price, right-aligned, in the room under the name.
    const bool alLado = libre >= anchoPildora * 0.85;
    // For a pill 80 px wide, 68 px free is the least that keeps it beside the price; 72 px free
    // scales it to 0.9. With 60 px free it goes above, at full size if the card is at least 80 px
    // wide inside.
    const double escala = alLado ? std::min(1.0, libre / anchoPildora) : std::min(1.0, dentro.width() / anchoPildora);
    const double arribaPildora = alLado ? y + (altoFila - altoPildora * escala) / 2 : y - d(4) - altoPildora * escala;
    // The pill is left out when it would climb into the 48 units kept for the icon and name, with
    // 1 px of tolerance for rounding. The stock is then still in the accessible name.
    if (escala > 0 && arribaPildora >= dentro.top() + d(48) - 1) {
        p.save();
        const QRectF pildora(dentro.right() - anchoPildora * escala, arribaPildora, anchoPildora * escala,
                             altoPildora * escala);
        // Origin and scale move to the pill, which is then drawn at its natural size, so letters,
        // corners and box shrink together. The save and restore keep this off the rest of the
        // card.
        p.translate(pildora.topLeft());
        p.scale(escala, escala);
        const QRectF r(0, 0, anchoPildora, altoPildora);
        p.setPen(Qt::NoPen);
        p.setBrush(e.fondo);
        p.drawRoundedRect(r, d(6), d(6));
        p.setPen(e.color);
        cifras::dibujar(p, r, Qt::AlignCenter, e.texto, fStock);
        p.restore();
    }
}

void TarjetaProducto::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    _encima = true;
    animarEstado();
}

void TarjetaProducto::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    _encima = false;
    // Dropping the press here means that a release arriving after the pointer has left doesn't
    // count as a tap.
    _presionada = false;
    animarEstado();
}

void TarjetaProducto::mousePressEvent(QMouseEvent* e) {
    _presionada = true;
    animarEstado();
    e->accept();
}

void TarjetaProducto::mouseReleaseEvent(QMouseEvent* e) {
    // Read before the flag is cleared. Releasing outside the card cancels the tap.
    const bool tocada = _presionada && rect().contains(e->position().toPoint());
    _presionada = false;
    animarEstado();
    e->accept();
    // Stays last: once f() has run the card may be gone, so no member may be touched after it.
    if (tocada && _alTocar) {
        auto f = _alTocar;  // the card may be replaced while its product is added
        f();
    }
}

void TarjetaProducto::keyPressEvent(QKeyEvent* e) {
    // With Ctrl or Alt held these keys go on to the base class, so shortcuts built on them don't
    // add the product.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        e->accept();
        if (_alTocar) {
            // Copied for the same reason as in mouseReleaseEvent; the event was accepted
            // beforehand.
            auto f = _alTocar;
            f();
        }
        return;
    }
    QWidget::keyPressEvent(e);
}

void TarjetaProducto::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // paintEvent draws the focus ring, so a focus change has to bring a repaint.
    update();
}

void TarjetaProducto::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

// --------------------------------------------------------------------------------------- category chip
ChipCategoria::ChipCategoria(std::optional<QString> categoria, const QString& etiqueta, bool seleccionado,
                               double k, QWidget* padre)
    : QAbstractButton(padre), _categoria(std::move(categoria)), _seleccionado(seleccionado), _k(k) {
    setText(etiqueta);
    setAccessibleName(etiqueta);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("chip_") + etiqueta);
    alAjustar(this, [this] { setFixedHeight(px(44 * _k)); updateGeometry(); });
}

void ChipCategoria::ponerSeleccionado(bool s) {
    if (s == _seleccionado)
        return;
    _seleccionado = s;
    // The selected caption is bold and so wider; the layout must ask for sizeHint again or the
    // text could be cut.
    updateGeometry();
    update();
}

// Adds up the same pieces paintEvent lays out from the left: 16, the mark, 8 and the caption, plus
// 18 free on the right. Change both together. At step 1.0 the caption starts 42 units in with the
// grid icon and 34 with the category's dot.
QSize ChipCategoria::sizeHint() const {
    const QFont f = fuente(15 * _k, _seleccionado ? QFont::Bold : QFont::Medium);
    const double marca = _categoria ? 10 : 18;
    const double w = pxf(16 * _k) + pxf(marca * _k) + pxf(8 * _k) + QFontMetricsF(f).horizontalAdvance(text()) +
                     pxf(18 * _k);
    // Rounded up, so the caption never loses a fraction of a pixel.
    return {static_cast<int>(std::ceil(w)), px(44 * _k)};
}

void ChipCategoria::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel centres the 1 px border on whole pixels, which keeps it sharp.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(_seleccionado ? Colores::marca() : QColor(0xFFE6E9EDu), 1));
    p.setBrush(_seleccionado ? Colores::marcaSuave() : QColor(Qt::white));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    if (foco::deTeclado(this)) {
        p.setPen(QPen(colores::foco, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), r.height() / 2, r.height() / 2);
    }
    double x = pxf(16 * _k);
    // A chip without a category shows the grid icon, tinted by the selection; the others show a
    // dot in their category's colour, selected or not.
    if (!_categoria) {
        const double lado = pxf(18 * _k);
        iconos::dibujar(p, QRectF(x, (height() - lado) / 2, lado, lado), tarvo_iconos::cuadricula,
                        _seleccionado ? Colores::marca() : colores::secundario);
        x += lado;
    } else {
        const double lado = pxf(10 * _k);
        p.setPen(Qt::NoPen);
        p.setBrush(icono_producto::tonoRubro(*_categoria).trazo);
        p.drawEllipse(QRectF(x, (height() - lado) / 2, lado, lado));
        x += lado;
    }
    x += pxf(8 * _k);
    p.setFont(fuente(15 * _k, _seleccionado ? QFont::Bold : QFont::Medium));
    p.setPen(_seleccionado ? colores::texto : colores::secundario);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// -------------------------------------------------------------------------------------- quantity field
void CampoCantidad::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Leaving the field applies what was typed, if a callback is set. It runs from a copy, so it
    // may replace the field or its own callback.
    if (aplicar) {
        auto f = aplicar;
        f();
    }
}

// ------------------------------------------------------------------------------------------ success mark
CheckVenta::CheckVenta(double k, QWidget* padre) : QWidget(padre), _k(k) {
    alAjustar(this, [this] { setFixedSize(px(96 * _k), px(96 * _k)); });
}

QSize CheckVenta::sizeHint() const { return {px(96 * _k), px(96 * _k)}; }

// Progress within one stretch of the whole animation, held to 0..1. For the stretch 0.3 to 0.75,
// an _avance of 0.525 gives 0.5. It needs b greater than a.
double CheckVenta::_tramo(double a, double b) const { return std::clamp((_avance - a) / (b - a), 0.0, 1.0); }

void CheckVenta::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A widget gets this event each time it is shown again; the mark plays only the first time.
    if (_empezado)
        return;
    _empezado = true;
    const int ms = Movimiento::duracion(this, 900);
    // With animations off the mark goes straight to its final picture.
    if (ms <= 0) {
        _avance = 1;
        update();
        return;
    }
    auto* anim = new QVariantAnimation(this);
    anim->setDuration(ms);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _avance = v.toDouble();
        update();
    });
    // The animation deletes itself at the end, so no pointer to it is kept.
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void CheckVenta::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor verde(0xFF17773Au);
    const double w = width();
    const QPointF c(w / 2, height() / 2.0);
    const double r = 0.3 * w;
    const QEasingCurve quint(QEasingCurve::OutQuint);
    // Start and end of the two rings that spread out from the disc, as fractions of the whole.
    // Over 900 ms the first runs from 135 to 675 ms and the second from 270 to 855 ms.
    const std::pair<double, double> ventanas[] = {{0.15, 0.75}, {0.3, 0.95}};
    for (const auto& [a, b] : ventanas) {
        double dd = std::clamp((_avance - a) / (b - a), 0.0, 1.0);
        // A ring is drawn only inside its stretch, so the finished mark is just the disc and the
        // tick.
        if (dd <= 0 || dd >= 1)
            continue;
        dd = quint.valueForProgress(dd);
        // The ring fades and thins as it grows: halfway through the eased progress it has an
        // opacity of 0.225 and a 2 px line. Its radius goes from the disc's, 0.3 of the width, to
        // half the width.
        p.setPen(QPen(colores::conOpacidad(verde, (1 - dd) * 0.45), (1 - dd) * 3 + 0.5));
        p.setBrush(Qt::NoBrush);
        const double radio = r + (w / 2 - r) * dd;
        p.drawEllipse(c, radio, radio);
    }
    const double e = Movimiento::curvaEntrada().valueForProgress(_tramo(0, 0.45));
    p.setPen(Qt::NoPen);
    p.setBrush(verde);
    p.drawEllipse(c, r * e, r * e);
    // The tick starts at 0.3, while the disc is still growing until 0.45, and is complete at 0.75.
    const double avance = quint.valueForProgress(_tramo(0.3, 0.75));
    // Without this the round cap of the pen could leave a white dot before the tick starts.
    if (avance <= 0)
        return;
    QPainterPath camino(QPointF(c.x() - 0.42 * r, c.y() + 0.02 * r));
    camino.lineTo(c.x() - 0.1 * r, c.y() + 0.34 * r);
    camino.lineTo(c.x() + 0.46 * r, c.y() - 0.3 * r);
    // The length of tick to draw so far, measured along both strokes. The short stroke is about
    // 0.45 r of some 1.30 r, so the corner is reached at around 35 % of the tick's progress.
    const double largo = camino.length() * avance;
    QPainterPath parcial(camino.pointAtPercent(0));
    const double l1 = QLineF(camino.elementAt(0), camino.elementAt(1)).length();
    if (largo <= l1) {
        parcial.lineTo(camino.pointAtPercent(camino.percentAtLength(largo)));
    } else {
        // Past the corner, the corner itself has to be a point of the path; a single line to the
        // current end would cut across it.
        parcial.lineTo(camino.elementAt(1));
        parcial.lineTo(camino.pointAtPercent(camino.percentAtLength(largo)));
    }
    p.setPen(QPen(Qt::white, 0.17 * r, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(parcial);
}

// ------------------------------------------------------------------------------------- view with Enter
VistaConEnter::VistaConEnter(std::function<void()> alEnter, QWidget* padre)
    : QWidget(padre), _alEnter(std::move(alEnter)) {
    // The view can hold the focus, and so get Enter, after a click or a setFocus, without becoming
    // a stop for Tab.
    setFocusPolicy(Qt::ClickFocus);
}

// Remembers the last key seen before the view is read, so keyPressEvent can tell the Enter that
// opened it from a new one. While nothing is stored, that check is skipped.
void VistaConEnter::ponerParaLeer() { _teclaApertura = VigiaEntrada::instancia().ultimaTecla(); }

void VistaConEnter::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        // Drops repeats of a held key and echoes of the opening one, which would otherwise close
        // the view before it is read. The event is already accepted, so it doesn't reach the
        // parent either.
        if (_teclaApertura && (e->isAutoRepeat() || VigiaEntrada::esReflejo(*_teclaApertura, e->timestamp())))
            return;
        // A focused button wins over the view's own action.
        if (auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget()); b && isAncestorOf(b)) {
            // click() emits the button's own signals and does nothing on a disabled button; either
            // way the view's action doesn't run.
            b->click();
            return;
        }
        if (_alEnter) {
            // A copy, because the action may destroy this view while it is running.
            auto f = _alEnter;
            f();
        }
        return;
    }
    QWidget::keyPressEvent(e);
}
