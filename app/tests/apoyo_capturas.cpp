/*
 * Saves pictures of windows and fails the test when their layout does not hold. Saving a window
 * leads into the zoom check, which settles the layout, sets a zoom and walks the visible widgets;
 * each is rendered alone into a recording device, and its texts, laid-out children and scroll bars
 * are compared with the room they have. The checks share one list of fault messages, which become
 * test failures at the end. The zoom, the scale and the focus belong to the running program, so
 * they are put back before the faults are reported.
 */
#include "apoyo_capturas.h"

#include "escala.h"
#include "esperar.h"
#include "pantallas/arranque/ajuste_pantalla.h"
#include "rutas.h"
#include "tema.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace prueba_capturas {
namespace {
// A pixel of slack: rounding of fractional layouts is no fault.
constexpr double holgura = 1.0;

// What a widget drew: the text, its ink in the widget's pixels and the clip in force, if any.
struct TextoDibujado {
    // One entry per text item the painter hands over, so a line drawn in several runs gives
    // several entries.
    QString texto;
    QRectF tinta;
    // In the same device pixels as tinta, so the two compare directly; empty when the painter had
    // no clipping.
    std::optional<QRectF> recorte;
};

// A paint engine that draws nothing and notes every text.
class MotorRegistro : public QPaintEngine {
public:
    // Claiming every feature leaves QPainter no reason to emulate one, which could turn text into
    // paths that drawPath then drops.
    MotorRegistro() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QList<TextoDibujado> textos;

    // QPainter becomes active only if this returns true; with false no text would ever arrive.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawTextItem(const QPointF& p, const QTextItem& ti) override {
        const QString texto = ti.text();
        // Blanks leave nothing to see, so trailing spaces beyond the edge are no fault.
        if (texto.trimmed().isEmpty())
            return;
        QPainter* pintor = painter();
        // Icons are glyphs of the icon font: what they show is no text.
        if (ti.font().family() == tema::familiaIconos())
            return;
        // The box the text was laid out in: its advance, from the ascent above the baseline to the descent.
        const QTransform t = pintor->deviceTransform();
        // Text is placed by its baseline: with p.y() 20, ascent 12 and descent 4, the box starts
        // at y 8 and is 16 high.
        const QRectF caja(p.x(), p.y() - ti.ascent(), ti.width(), ti.ascent() + ti.descent());
        TextoDibujado d{texto, t.mapRect(caja), std::nullopt};
        // The clip comes in the painter's logical coordinates, so it goes through the same
        // transform as the text box.
        if (pintor->hasClipping())
            d.recorte = t.mapRect(pintor->clipBoundingRect());
        textos << d;
    }
    Type type() const override { return User; }
};

// Stands in for the screen when a widget is rendered: it has the widget's size and resolution, so
// fonts measure as they would there, and its engine keeps the texts.
class DispositivoRegistro : public QPaintDevice {
public:
    DispositivoRegistro(QSize tamano, int dpi) : _tamano(tamano), _dpi(dpi) {}
    QPaintEngine* paintEngine() const override { return &motor; }
    // Mutable because paintEngine() is const but must hand out a pointer to an engine that can be
    // changed.
    mutable MotorRegistro motor;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return _tamano.width();
        case PdmHeight: return _tamano.height();
        // Pixels to whole millimetres at 25.4 to the inch, in integers: 96 pixels at 96 dpi give
        // 96 * 254 / 960 = 25.
        case PdmWidthMM: return _tamano.width() * 254 / (_dpi * 10);
        case PdmHeightMM: return _tamano.height() * 254 / (_dpi * 10);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return _dpi;
        // A ratio of 1 makes a device pixel equal a widget pixel, so recorded boxes compare
        // directly with w->rect().
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize _tamano;
    int _dpi;
};

QList<TextoDibujado> textosDe(QWidget* w) {
    DispositivoRegistro d(w->size(), w->logicalDpiX());
    // Empty render flags leave out DrawChildren, so a text is charged to the widget that paints it
    // and not again to its parents. The zero offset keeps the boxes in the widget's own
    // coordinates.
    w->render(&d, QPoint(), QRegion(), QWidget::RenderFlags());
    return d.motor.textos;
}

// "Clase#nombre" of w and of its named or own-class ancestors up to raiz, innermost last.
QString nombreDe(const QWidget* w, const QWidget* raiz) {
    QStringList partes;
    // The limit of four counts the names kept, not the ancestors passed over. The walk ends after
    // raiz, which may itself be named.
    for (const QWidget* x = w; x && partes.size() < 4; x = x->parentWidget()) {
        const QString clase = QString::fromLatin1(x->metaObject()->className());
        const bool propia = !clase.startsWith(QLatin1Char('Q'));
        if (x == w || propia || !x->objectName().isEmpty())
            partes.prepend(x->objectName().isEmpty() ? clase : clase + "#" + x->objectName());
        if (x == raiz)
            break;
    }
    return partes.join(QStringLiteral(" > "));
}

// The texts the widget means to show in full, to tell an ellipsis it added from one in its text.
QStringList textosCompletos(const QWidget* w) {
    QStringList r;
    if (auto* l = qobject_cast<const QLabel*>(w))
        r << l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        r << b->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        r << e->placeholderText();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        r << c->currentText();
    r << w->accessibleName() << w->toolTip();
    // Empty strings say nothing about shortening, and an empty one would match a lone ellipsis in
    // acortado.
    r.removeAll(QString());
    return r;
}

// True when the drawn text ends in an ellipsis that its source lacks. From "Precio total",
// "Precio…" is shortened: the source holds "Precio" but not "Precio…". A source that reads
// "Buscar…" itself holds the drawn text, so it is not.
bool acortado(const QString& dibujado, const QStringList& completos) {
    const QChar puntos(0x2026);
    const QString t = dibujado.trimmed();
    if (!t.endsWith(puntos))
        return false;
    const QString antes = t.chopped(1);
    for (const QString& c : completos)
        if (!c.contains(t) && c.contains(antes))
            return true;
    return false;
}

// A property that was never set reads as false, so an unmarked widget gets the strict check.
bool marcado(const QWidget* w, const char* marca) { return w->property(marca).toBool(); }

// The scroll area whose viewport w is, if it is one.
const QAbstractScrollArea* areaDeVista(const QWidget* w) {
    auto* a = w->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    // Being a child of a scroll area is not enough: its scroll bars are children too.
    return a && a->viewport() == w ? a : nullptr;
}

// Typed text may be longer than its field and scroll inside it, so it is not judged. A line edit's
// placeholder is the program's own text and still is; in the text editors, whatever the viewport
// paints counts as the user's.
bool textoDelUsuario(const QWidget* w, const QString& texto) {
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->placeholderText().contains(texto.trimmed());
    if (const QAbstractScrollArea* a = areaDeVista(w))
        return qobject_cast<const QTextEdit*>(a) || qobject_cast<const QPlainTextEdit*>(a);
    return false;
}

// simplified() turns line breaks into single spaces, so a fault stays on one line.
QString entreComillas(const QString& t) { return QStringLiteral("«") + t.simplified() + QStringLiteral("»"); }

void revisarTextos(QWidget* w, const QWidget* raiz, QStringList& fallas) {
    const QString nombre = nombreDe(w, raiz);
    const QAbstractScrollArea* area = areaDeVista(w);
    // A range above zero means the user can scroll to what lies outside the view, so text there is
    // not lost.
    const bool bajaSola = area && area->verticalScrollBar()->maximum() > 0;
    const bool correSola = area && area->horizontalScrollBar()->maximum() > 0;
    const QRectF propio = QRectF(w->rect()).adjusted(-holgura, -holgura, holgura, holgura);
    const QStringList completos = textosCompletos(w);
    for (const TextoDibujado& d : textosDe(w)) {
        if (textoDelUsuario(w, d.texto))
            continue;
        // A mark of no advance (the variation selector after an emoji, shaped as a run of its own) draws nothing:
        // its empty box is inside or outside nothing.
        if (d.tinta.width() <= 0)
            continue;
        // The allowed area grows just in the directions that scroll. In a view 200 high that
        // scrolls down, text from y 340 to 356 passes because the bottom edge moves to 356, but
        // text past the right edge still fails unless the view scrolls sideways too.
        QRectF dentro = propio;
        if (bajaSola) {
            dentro.setTop(std::min(dentro.top(), d.tinta.top()));
            dentro.setBottom(std::max(dentro.bottom(), d.tinta.bottom()));
        }
        if (correSola) {
            dentro.setLeft(std::min(dentro.left(), d.tinta.left()));
            dentro.setRight(std::max(dentro.right(), d.tinta.right()));
        }
        // The clip is looked at only when the text fits the widget, so one text gives one of these
        // two faults, not both.
        if (!dentro.contains(d.tinta))
            fallas << QStringLiteral("%1 %2: el texto no cabe en %3×%4 (ocupa %5,%6 %7×%8)")
                          .arg(nombre, entreComillas(d.texto))
                          .arg(w->width())
                          .arg(w->height())
                          .arg(d.tinta.x(), 0, 'f', 1)
                          .arg(d.tinta.y(), 0, 'f', 1)
                          .arg(d.tinta.width(), 0, 'f', 1)
                          .arg(d.tinta.height(), 0, 'f', 1);
        else if (d.recorte && !d.recorte->adjusted(-holgura, -holgura, holgura, holgura).contains(d.tinta))
            fallas << QStringLiteral("%1 %2: el texto queda cortado por el recorte del dibujo").arg(nombre,
                                                                                                   entreComillas(d.texto));
        // acortado returns true only after matching an entry, so completos is not empty when
        // front() is read.
        if (!marcado(w, "recorta") && acortado(d.texto, completos))
            fallas << QStringLiteral("%1 %2: el texto se acorta con puntos suspensivos (completo: %3)")
                          .arg(nombre, entreComillas(d.texto), entreComillas(completos.front()));
    }
}

// The widgets a layout places, through its nested layouts.
void colocados(QLayout* l, QList<QWidget*>& r) {
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        // Spacers are neither widget nor layout and fall through both tests.
        if (QWidget* w = item->widget())
            r << w;
        else if (QLayout* sub = item->layout())
            colocados(sub, r);
    }
}

void revisarHijos(QWidget* p, const QWidget* raiz, QStringList& fallas) {
    // Children placed by hand, without a layout, may overlap on purpose and are not compared.
    if (!p->layout())
        return;
    QList<QWidget*> hijos;
    colocados(p->layout(), hijos);
    // Hidden children and separate windows take no room in the parent, so their geometry would
    // give false overlaps.
    hijos.removeIf([](QWidget* h) { return h->isWindow() || !h->isVisible(); });
    const QRect propio = p->rect().adjusted(-1, -1, 1, 1);
    for (int i = 0; i < hijos.size(); ++i) {
        const QRect g = hijos[i]->geometry();
        if (!g.isEmpty() && !propio.contains(g))
            fallas << QStringLiteral("%1: queda cortado por su contenedor (%2,%3 %4×%5 en %6×%7)")
                          .arg(nombreDe(hijos[i], raiz))
                          .arg(g.x())
                          .arg(g.y())
                          .arg(g.width())
                          .arg(g.height())
                          .arg(p->width())
                          .arg(p->height());
        // Starting at i + 1 compares each pair once and no widget with itself.
        for (int j = i + 1; j < hijos.size(); ++j) {
            const QRect c = g.intersected(hijos[j]->geometry());
            // An overlap one pixel wide or high passes as rounding: a child 100 wide at x 0 and a
            // neighbour at x 99 share 1 pixel, but at x 98 they share 2 and are reported if the
            // shared height is also above 1.
            if (c.width() > 1 && c.height() > 1)
                fallas << QStringLiteral("%1 y %2 se tapan (%3×%4)")
                              .arg(nombreDe(hijos[i], raiz), nombreDe(hijos[j], raiz))
                              .arg(c.width())
                              .arg(c.height());
        }
    }
}

// The deepest widget inside contenido whose least width is more than ancho: what makes it too wide.
QString masAncho(const QWidget* contenido, int ancho, const QWidget* raiz) {
    const QWidget* culpable = contenido;
    // The culprit moves only to one of its own descendants, so the search narrows down a single
    // branch; wide widgets in other branches are passed over.
    for (const QWidget* w : contenido->findChildren<QWidget*>())
        if (w->isVisible() && !w->isWindow() && w->minimumSizeHint().width() > ancho &&
            culpable->isAncestorOf(w))
            culpable = w;
    if (culpable != contenido)
        return nombreDe(culpable, raiz) + QStringLiteral(" (%1)").arg(culpable->minimumSizeHint().width());
    // No child alone is too wide: the sum of a row is. Follow the widest child down to show which row.
    QString cadena;
    const QWidget* w = contenido;
    // At most eight levels, to keep the message readable; it stops sooner at a widget with no
    // visible children.
    for (int n = 0; w && n < 8; ++n) {
        // Inside this loop ancho is the widest child found so far and hides the width parameter of
        // the same name.
        const QWidget* ancho = nullptr;
        for (const QWidget* h : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (h->isVisible() && !h->isWindow() && (!ancho || h->minimumSizeHint().width() > ancho->minimumSizeHint().width()))
                ancho = h;
        if (!ancho)
            break;
        cadena += QStringLiteral(" > %1 %2").arg(QString::fromLatin1(ancho->metaObject()->className()), ancho->objectName()) +
                  QStringLiteral(" (%1)").arg(ancho->minimumSizeHint().width());
        w = ancho;
    }
    return nombreDe(contenido, raiz) + cadena;
}

// Two ways of being too wide, at most one reported: a visible sideways bar with something to
// scroll, or, failing that, a QScrollArea whose widget is over one pixel wider than the viewport.
void revisarDesplazamiento(QAbstractScrollArea* a, const QWidget* raiz, QStringList& fallas) {
    QScrollBar* h = a->horizontalScrollBar();
    if (marcado(a, "desplazaLados"))
        return;
    if (h->isVisible() && h->maximum() > 0)
        fallas << QStringLiteral("%1: se desplaza hacia los lados").arg(nombreDe(a, raiz));
    // Without its sideways bar, content wider than the view is simply cut at the right edge.
    else if (auto* s = qobject_cast<QScrollArea*>(a); s && s->widget() && s->widget()->isVisible() &&
                                                      s->widget()->width() > a->viewport()->width() + 1)
        fallas << QStringLiteral("%1: su contenido (%2 de ancho) no cabe en %3 y se corta a la derecha (%4)")
                      .arg(nombreDe(a, raiz))
                      .arg(s->widget()->width())
                      .arg(a->viewport()->width())
                      .arg(masAncho(s->widget(), a->viewport()->width(), raiz));
}

// Any bar, a scroll area's or a list's own: shown, it has something to scroll.
void revisarBarra(const QScrollBar* b, const QWidget* raiz, QStringList& fallas) {
    // The caller skips hidden widgets, so a bar that gets here is on screen; equal ends leave it
    // nothing to move over.
    if (b->maximum() == b->minimum())
        fallas << QStringLiteral("%1: muestra una barra de desplazamiento sin nada que desplazar")
                      .arg(nombreDe(b, raiz));
}

bool tieneTexto(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().isEmpty();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return !b->text().isEmpty();
    return false;
}

QSize tamanoDe(const QWidget* w) { return w->window()->size(); }

void informar(const QString& donde, const QString& falla) {
    // ADD_FAILURE does not stop the test, so the remaining faults are still reported.
    ADD_FAILURE() << (donde + QStringLiteral(": ") + falla).toStdString();
}

void asentarDisposicion() {
    // Repeated so that a layout change set off by one round can be taken up by the next.
    for (int i = 0; i < 3; ++i)
        pruebas::asentar();
}
}  // namespace


// raiz must be on screen: with it hidden, its children count as not visible either and the list
// comes back empty without anything having been checked.
QStringList revisarDisposicion(QWidget* raiz) {
    QStringList fallas;
    QList<QWidget*> todos{raiz};
    todos << raiz->findChildren<QWidget*>();
    for (QWidget* w : todos) {
        // raiz may be a window itself, but windows below it, such as dialogs, have a layout of
        // their own and are left out.
        if (!w->isVisible() || (w != raiz && w->isWindow()))
            continue;
        // A widget without area has nothing to render, so its text would go unnoticed; labels and
        // buttons are asked for it directly.
        if (w->width() <= 0 || w->height() <= 0) {
            if (tieneTexto(w))
                fallas << QStringLiteral("%1: no tiene espacio para su texto").arg(nombreDe(w, raiz));
            continue;
        }
        revisarTextos(w, raiz, fallas);
        revisarHijos(w, raiz, fallas);
        if (auto* a = qobject_cast<QAbstractScrollArea*>(w))
            revisarDesplazamiento(a, raiz, fallas);
        if (auto* b = qobject_cast<QScrollBar*>(w))
            revisarBarra(b, raiz, fallas);
    }
    // Alike widgets can give the same message word for word; the first stays, in its place.
    fallas.removeDuplicates();
    return fallas;
}

// Changes the zoom of the running program while it works, then restores it before reporting. With
// conZooms false, or for a pop-up, it checks the present state and touches nothing.
void revisarEnZooms(QWidget* ventana, const QString& estado, bool conZooms) {
    asentarDisposicion();
    const QSize t = tamanoDe(ventana);
    const QString tamano = QStringLiteral("%1×%2").arg(t.width()).arg(t.height());
    // A pop-up (a drop-down's list) lives only as long as nothing else happens: checked as it is, like a state
    // the caller says a zoom change would not keep.
    if (ventana->windowType() == Qt::Popup || !conZooms) {
        for (const QString& f : revisarDisposicion(ventana))
            informar(QStringLiteral("%1, %2").arg(estado, tamano), f);
        return;
    }
    // The test goes on from the state it showed: the focus comes back where it was.
    const QPointer<QWidget> foco = QApplication::focusWidget();
    // With an AjustePantalla in the window the zoom goes through it; without one the global scale
    // is set directly, which is why both earlier values are kept.
    auto* ajuste = ventana->findChild<AjustePantalla*>();
    const double zoomAntes = ajuste ? ajuste->zoom() : 1.0;
    const double escalaAntes = Escala::instancia().valor();
    auto ponerZoom = [&](double z) {
        if (ajuste)
            ajuste->ponerZoom(z);
        else
            Escala::instancia().poner(AjustePantalla::escalaPara(QSizeF(t), 1.0, z));
        asentarDisposicion();
    };
    // Each fault once, with the zooms it shows at.
    QMap<QString, QStringList> zoomsPorFalla;
    // The map sorts by message, so this list keeps the order in which the faults were found.
    QStringList orden;
    for (const double z : {1.0, 0.8, 1.6}) {
        ponerZoom(z);
        // The other zooms are kept to be looked at too, beside the picture at the zoom in force.
        if (std::abs(z - zoomAntes) > 1e-9)
            ventana->grab().save(pruebas::binarios() + "/" + estado + "_zoom" +
                                 QString::number(qRound(z * 100)) + ".png");
        for (const QString& f : revisarDisposicion(ventana)) {
            const QString donde = QStringLiteral("%1, %2, zoom %3").arg(estado, tamano).arg(z, 0, 'f', 1);
            // The whole message is the key, sizes included: the same words at 1.0 and 1.6 give one
            // failure marked "1.0/1.6", but a different measured size makes a separate one.
            if (!zoomsPorFalla.contains(f))
                orden << f;
            zoomsPorFalla[f] << QString::number(z, 'f', 1);
        }
    }
    if (ajuste)
        ajuste->ponerZoom(zoomAntes);
    else
        Escala::instancia().poner(escalaAntes);
    asentarDisposicion();
    // Focus is set only if it moved, to spare the window a needless focus event.
    if (foco && QApplication::focusWidget() != foco) {
        foco->setFocus(Qt::OtherFocusReason);
        asentarDisposicion();
    }
    for (const QString& f : orden)
        informar(QStringLiteral("%1, %2, zoom %3").arg(estado, tamano, zoomsPorFalla[f].join(QStringLiteral("/"))), f);
}

void guardar(QWidget* ventana, const QString& carpeta, const QString& nombre, bool conZooms) {
    asentarDisposicion();
    const QString ruta = pruebas::binarios() + "/" + carpeta + "/" + nombre + ".png";
    // QPixmap::save does not create folders, so the path must exist first; the zoom pictures saved
    // later go into the same folder.
    QDir().mkpath(QFileInfo(ruta).path());
    // A failed save leaves this function at once, so the layout is not checked; a file that is
    // merely too small fails the test but the check still runs.
    ASSERT_TRUE(ventana->grab().save(ruta)) << ruta.toStdString();
    EXPECT_GT(QFileInfo(ruta).size(), 1000) << ruta.toStdString();
    // The folder and name serve both as the state in the messages and as the start of the zoom
    // files' names: zoom 0.8 adds "_zoom80.png".
    revisarEnZooms(ventana, carpeta + "/" + nombre, conZooms);
}
}  // namespace prueba_capturas
