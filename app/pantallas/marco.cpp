/*
 * Lays out the frame around a signed-in person's screens: a side menu, a top bar, a strip of
 * notices and the area where the current section is shown. EstadoApp is the shared state: clicks
 * only ask it for a change, and the frame's refresh then reads it back and updates the menu, the
 * bar, the notices and, if the section differs, the screen. A section change fades between two
 * images while the real widgets are swapped underneath, and two of the sections stay alive between
 * visits. The update runs as a coroutine that may outlive the frame, so it checks its pointers
 * after the waits.
 */
#include "pantallas/marco.h"

#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "letras.h"
#include "pantallas/ajuste_pantalla.h"
#include "plataforma/actualizar_nativo.h"
#include "plataforma/arranque_nativo.h"
#include "plataforma/respaldo.h"
#include "pos.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/comunes.h"
#include "widgets/control_zoom.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/logo_3d.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace marco {
// Takes the first character of the first and of the last word and skips the ones between: "Ana
// María Soto" gives "AS", "ana" gives "A", and an empty or blank name gives "?".
QString iniciales(const QString& nombre) {
    const QStringList palabras = nombre.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (palabras.isEmpty())
        return QStringLiteral("?");
    // A whole character as a person sees it, so an emoji or a flag is never cut in half.
    auto primera = [](const QString& p) {
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, p);
        const qsizetype fin = f.toNextBoundary();
        // toNextBoundary gives -1 when there is no boundary ahead; one code unit is taken then,
        // since left(-1) would return the whole word.
        return p.left(fin > 0 ? fin : 1);
    };
    if (palabras.size() == 1)
        return primera(palabras.first()).toUpper();
    return (primera(palabras.first()) + primera(palabras.last())).toUpper();
}

// No value means no badge, so zero and negative counts draw nothing. 999 is written out and 1000
// becomes "999+", which keeps the badge at four characters or fewer.
std::optional<QString> textoInsignia(qint64 n) {
    if (n < 1)
        return std::nullopt;
    if (n >= 1000)
        return QStringLiteral("999+");
    return QString::number(n);
}

// The table of section factories, returned by reference so that callers can fill it. Being a
// static inside the function, it is made at its first use, so code that registers a screen during
// static initialization finds it ready whatever the order of the files.
std::map<Seccion, std::function<QWidget*(EstadoApp&)>>& pantallas() {
    static std::map<Seccion, std::function<QWidget*(EstadoApp&)>> m;
    return m;
}

QString tituloSeccion(Seccion s) {
    switch (s) {
    case Seccion::tarvo: return QStringLiteral("Tarvo");
    case Seccion::inventario: return QStringLiteral("Inventario");
    case Seccion::ventas: return QStringLiteral("Ventas");
    case Seccion::clientes: return QStringLiteral("Clientes");
    case Seccion::cierre: return QStringLiteral("Cierre de tarvo");
    // Leaves the switch for the return below, which also gives a title to a value that has no case
    // here.
    case Seccion::configuracion: break;
    }
    return QStringLiteral("Configuración");
}
}  // namespace marco

namespace {
// Used by ponerSeccion when a section has no factory in the table. It is made without a parent;
// the layout of the area adopts it when it is added there.
QWidget* pantallaProvisoria(Seccion s) {
    auto* w = new QWidget;
    w->setProperty("fondo", QStringLiteral("pagina"));
    auto* col = new QVBoxLayout(w);
    alAjustar(w, [col] { col->setContentsMargins(px(24), px(24), px(24), px(24)); });
    col->addWidget(new Encabezado(marco::tituloSeccion(s), QString(), {}, w));
    col->addWidget(new EstadoVacio(iconos::caja, QStringLiteral("Nada que mostrar todavía"), std::nullopt, nullptr, w), 1);
    return w;
}

// The lines go on the last pixel column and row, at width - 1 and height - 1, because one at width
// or height would fall outside the widget and not be seen.
void pintarFondoBlanco(QWidget* w, bool bordeDerecho, bool bordeInferior) {
    QPainter p(w);
    p.fillRect(w->rect(), Qt::white);
    p.setPen(colores::borde);
    if (bordeDerecho)
        p.drawLine(w->width() - 1, 0, w->width() - 1, w->height());
    if (bordeInferior)
        p.drawLine(0, w->height() - 1, w->width(), w->height() - 1);
}
}  // namespace

// ------------------------------------------------------------------------------------------------- ItemMenu
ItemMenu::ItemMenu(Seccion seccion, Icono icono, const QString& texto, std::optional<QString> atajo, QWidget* padre)
    : QAbstractButton(padre), _seccion(seccion), _icono(icono), _texto(texto), _atajo(std::move(atajo)) {
    // The name carries the section's numeric value, so renumbering Seccion also renames the
    // entries for whatever looks them up by name.
    setObjectName(QStringLiteral("itemMenu_%1").arg(static_cast<int>(seccion)));
    setText(texto);
    // Only Tab gives it the focus: a click on the menu leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Not a checkable button: the mark comes from ponerSeleccionado, as the app state says, and a
    // click by itself does not move it.
    setCheckable(false);
    alAjustar(this, [this] { setFixedHeight(px(50)); updateGeometry(); });
    aplicarDescripcion();
}

void ItemMenu::ponerSeleccionado(bool s) {
    if (s == _seleccionado)
        return;
    _seleccionado = s;
    aplicarDescripcion();
    update();
}

void ItemMenu::ponerCompacto(bool c) {
    _compacto = c;
    aplicarDescripcion();
    updateGeometry();
    update();
}

// The detail is the tooltip's text and shows only while there is a badge and the menu is wide, so
// both are given together.
void ItemMenu::ponerInsignia(std::optional<QString> insignia, std::optional<QString> detalle) {
    _insignia = std::move(insignia);
    _detalle = std::move(detalle);
    aplicarDescripcion();
    update();
}

// The setters call this after their change, since the tooltip depends on all of them. In the
// compact menu the text is not drawn, so the tooltip gives it with its shortcut, as in "Tarvo
// (F1)"; in the wide one it is left for the badge's detail.
void ItemMenu::aplicarDescripcion() {
    if (_compacto)
        setToolTip(_texto + (_atajo ? QStringLiteral(" (") + *_atajo + QStringLiteral(")") : QString()));
    else
        setToolTip(_insignia ? _detalle.value_or(QString()) : QString());
    setAccessibleName(_texto);
    setAccessibleDescription(_seleccionado ? QStringLiteral("seleccionado") : QString());
}

QSize ItemMenu::sizeHint() const { return QSize(_compacto ? px(60) : px(200), px(50)); }

// Paints from back to front: the selected fill, the hover wash, the ring, then the contents.
// Nothing is kept between calls, so a change of state needs only update().
void ItemMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath forma;
    forma.addRoundedRect(r, pxf(12), pxf(12));
    if (_seleccionado)
        p.fillPath(forma, Colores::marca());
    const bool anillo = foco::deTeclado(this);
    // Hover and keyboard focus share the same wash. On a selected entry it is a thin white veil
    // over the brand colour, and that veil is also its only sign of keyboard focus, as the ring
    // below is left out for it.
    if (underMouse() || anillo)
        p.fillPath(forma, _seleccionado ? QColor(255, 255, 255, 30) : Colores::marcaSuave());
    if (anillo && !_seleccionado) {
        // The keyboard ring just outside the entry.
        p.setPen(QPen(colores::texto, pxf(3)));
        p.drawPath(forma);
    }
    const QColor frente = _seleccionado ? QColor(Qt::white) : colores::texto;
    const double lado = pxf(24);
    if (_compacto) {
        const QRectF ic(width() / 2.0 - lado / 2, height() / 2.0 - lado / 2, lado, lado);
        iconos::dibujar(p, ic, _icono, frente);
        // There is no room for the number here, so the badge becomes a plain dot at the icon's top
        // right corner.
        if (_insignia) {
            p.setPen(Qt::NoPen);
            p.setBrush(colores::alertaTexto);
            p.drawEllipse(QPointF(ic.right() + pxf(2), ic.top() + pxf(2)), pxf(4), pxf(4));
        }
        return;
    }
    double x = pxf(14);
    iconos::dibujar(p, QRectF(x, height() / 2.0 - lado / 2, lado, lado), _icono, frente);
    x += lado + pxf(12);
    // The right limit for what is still to be drawn; the badge and then the shortcut move it left.
    // With pxf(n) taken as n, an entry 208 wide starts at 196; a badge text 20 wide makes a pill
    // of 34, from 162 to 196, and leaves the limit at 154. The title starts at 14 + 24 + 12 = 50,
    // so it gets 104.
    double derecha = width() - pxf(12);
    if (_insignia) {
        QFont f = fuente(12, QFont::Bold);
        const QFontMetricsF m(f);
        const double w = m.horizontalAdvance(*_insignia) + pxf(14);
        const QRectF pastilla(derecha - w, height() / 2.0 - pxf(11), w, pxf(22));
        QPainterPath pp;
        pp.addRoundedRect(pastilla, pxf(11), pxf(11));
        p.fillPath(pp, colores::alertaFondo);
        p.setFont(f);
        p.setPen(colores::alertaTexto);
        p.drawText(pastilla, Qt::AlignCenter, *_insignia);
        derecha = pastilla.left() - pxf(8);
    }
    // The selected entry drops its shortcut, which leaves that width to its bold title.
    if (_atajo && !_seleccionado) {
        QFont f = fuente(12);
        p.setFont(f);
        p.setPen(colores::secundario);
        const double w = QFontMetricsF(f).horizontalAdvance(*_atajo);
        p.drawText(QRectF(derecha - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, *_atajo);
        derecha -= w + pxf(8);
    }
    QFont f = fuente(16, _seleccionado ? QFont::Bold : QFont::Medium);
    p.setFont(f);
    p.setPen(frente);
    // The limit can end up left of the title's start in a very narrow entry; the width then stays
    // at 0 instead of going negative, and the title is elided to what there is.
    const QRectF zona(x, 0, std::max(0.0, derecha - x), height());
    p.drawText(zona, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(f).elidedText(_texto, Qt::ElideRight, zona.width()));
}

// ---------------------------------------------------------------------------------------------- MenuLateral
MenuLateral::MenuLateral(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("menuLateral"));
    auto* col = new QVBoxLayout(this);
    // Reads _compacto each time it runs, so a change of scale keeps the menu in its present mode.
    // The widths match the entries' own: 84 is 60 plus two margins of 12, and 232 leaves 208 for a
    // wide entry.
    alAjustar(this, [this, col] {
        setFixedWidth(px(_compacto ? 84 : 232));
        col->setContentsMargins(px(12), px(16), px(12), px(16));
        col->setSpacing(px(4));
    });
    _cabecera = new QWidget(this);
    auto* fila = new QHBoxLayout(_cabecera);
    fila->setContentsMargins(0, 0, 0, 0);
    auto* logo = new Logo3D(IconoTienda::porId(estado.iconoTiendaId()).icono, 44, MovimientoLogo::alPasar, false,
                            nullptr, _cabecera);
    _logo = logo;
    fila->addWidget(logo);
    auto* textos = new QWidget(_cabecera);
    auto* tc = new QVBoxLayout(textos);
    tc->setContentsMargins(0, 0, 0, 0);
    tc->setSpacing(0);
    _nombre = new QLabel(textos);
    _nombre->setObjectName(QStringLiteral("nombreTiendaMenu"));
    _nombre->setWordWrap(true);
    estiloTexto(_nombre, 16, 700);
    _sub = new QLabel(QStringLiteral("Punto de venta"), textos);
    _sub->setProperty("estilo", QStringLiteral("secundario"));
    tc->addWidget(_nombre);
    tc->addWidget(_sub);
    fila->addWidget(textos, 1);
    col->addWidget(_cabecera);
    col->addSpacing(px(16));

    struct Def {
        Seccion s;
        Icono i;
        std::optional<QString> atajo;
    };
    const Def defs[] = {{Seccion::tarvo, iconos::cajaRegistradora, QStringLiteral("F1")},
                        {Seccion::inventario, iconos::caja, std::nullopt},
                        {Seccion::ventas, iconos::recibo, std::nullopt},
                        {Seccion::clientes, iconos::personas, std::nullopt},
                        {Seccion::cierre, iconos::relojCandado, std::nullopt},
                        {Seccion::configuracion, iconos::engranaje, std::nullopt}};
    EstadoApp* e = &estado;
    for (const Def& d : defs) {
        // The stretch goes in just before this entry, which pushes it to the bottom of the menu.
        // It relies on configuracion being the last in the list.
        if (d.s == Seccion::configuracion)
            col->addStretch(1);
        auto* item = new ItemMenu(d.s, d.i, marco::tituloSeccion(d.s), d.atajo, this);
        const Seccion s = d.s;
        // The section is captured by value because the list of definitions is gone by the time of
        // a click. The click only asks the state to change; refrescar marks the entry afterwards.
        connect(item, &QAbstractButton::clicked, this, [e, s] { errores::proteger([e, s] { e->irA(s); }); });
        col->addWidget(item);
        _items[d.s] = item;
    }
    // Goes last: it writes to the labels, the logo and every entry, so all of them must exist by
    // now.
    refrescar();
}

QList<ItemMenu*> MenuLateral::entradas() const {
    QList<ItemMenu*> r;
    // isHidden tells whether the entry itself was hidden, while isVisible would also be false for
    // all of them before the window is shown. So the list is right even for a menu not yet on
    // screen.
    for (const auto& [s, item] : _items)
        if (!item->isHidden())
            r << item;
    return r;
}

void MenuLateral::ponerCompacto(bool c) {
    if (c == _compacto)
        return;
    _compacto = c;
    setFixedWidth(px(_compacto ? 84 : 232));
    for (auto& [s, item] : _items)
        item->ponerCompacto(c);
    // The name's block and the logo's tooltip also depend on the mode, and refrescar is what sets
    // them.
    refrescar();
}

void MenuLateral::refrescar() {
    const QString nombre = _estado.nombreTienda();
    _nombre->setText(nombre);
    // At most two lines, cut with an ellipsis.
    const QFontMetrics m(_nombre->font());
    // The room for the name in the wide menu: 232 less 24 of margins less 56 for the logo of 44
    // and its gap, which gives 152. It is the wide figure in compact mode too, so the cut is the
    // same in both.
    const int ancho = std::max(px(100), px(232 - 24 - 56));
    QString corto = nombre;
    // The height of 10000 stands for "no limit", so the result tells how many lines the wrapped
    // name takes. The loop drops one character at a time and measures with the ellipsis included,
    // since the ellipsis alone could start a third line; it ends at an empty text at the latest.
    if (m.boundingRect(QRect(0, 0, ancho, 10000), Qt::TextWordWrap, nombre).height() > m.lineSpacing() * 2) {
        while (!corto.isEmpty() &&
               m.boundingRect(QRect(0, 0, ancho, 10000), Qt::TextWordWrap, corto + QStringLiteral("…")).height() >
                   m.lineSpacing() * 2)
            corto = letras::sinUltima(corto);
        corto += QStringLiteral("…");
    }
    _nombre->setText(corto);
    // Hides the widget that holds both labels, so the line under the name goes with it.
    _nombre->parentWidget()->setVisible(!_compacto);
    // The cast holds because the constructor puts a Logo3D in _logo; keep the two together if the
    // logo's type changes.
    static_cast<Logo3D*>(_logo)->ponerIcono(IconoTienda::porId(_estado.iconoTiendaId()).icono);
    _logo->setToolTip(_compacto ? nombre : QString());
    // With nobody signed in this is false, so the entries for administrators stay hidden as well.
    const bool admin = _estado.usuario() && _estado.usuario()->esAdmin();
    for (auto& [s, item] : _items) {
        item->setVisible(admin || (s != Seccion::clientes && s != Seccion::configuracion));
        // Sections numbered above 5 light up the configuration entry. The test is on the number,
        // so a section added to Seccion after that point is marked there too.
        item->ponerSeleccionado(_estado.seccion() == s ||
                                (s == Seccion::configuracion && static_cast<int>(_estado.seccion()) > 5));
    }
    // Counted again at each refresh. A count of 0 gives no text and so clears the badge; with 1500
    // the badge says "999+" and the detail still gives the exact number.
    const qint64 n = _estado.pos().productos().contarStockBajo();
    _items[Seccion::inventario]->ponerInsignia(marco::textoInsignia(n),
                                               QString::number(n) + QStringLiteral(" productos con stock bajo"));
}

void MenuLateral::paintEvent(QPaintEvent*) { pintarFondoBlanco(this, true, false); }

// ------------------------------------------------------------------------------------------------ Indicador
Indicador::Indicador(QWidget* padre) : QWidget(padre) {
    // The width may shrink below the hint, down to minimumSizeHint, when the bar runs out of room;
    // the height stays at the hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    alAjustar(this, [] {});  // the width follows the font
}

// The size hint depends on the text and on the icon-only mode, so the layout is told with
// updateGeometry; with update alone the new text would be drawn in the old width.
void Indicador::poner(Icono icono, QColor color, QString texto, std::optional<QString> detalle, bool soloIcono) {
    _icono = icono;
    _color = color;
    _texto = std::move(texto);
    _detalle = std::move(detalle);
    _soloIcono = soloIcono;
    aplicarDescripcion();
    updateGeometry();
    update();
}

// Icon only when asked for, or when the layout has squeezed it: 95 logical pixels show the icon,
// 96 the pill. Painting and tooltip both ask here, so they cannot disagree.
bool Indicador::muestraSoloIcono() const { return _soloIcono || AjustePantalla::anchoLogico(this) < 96; }

// With the icon alone the tooltip has to say the text too, as in "text. detail". The pill already
// shows its text, so it gives the detail, or the text again when there is none, which helps if the
// pill has been elided.
void Indicador::aplicarDescripcion() {
    if (muestraSoloIcono()) {
        setToolTip(_detalle ? _texto + QStringLiteral(". ") + *_detalle : _texto);
        setAccessibleName(_texto);
    } else {
        setToolTip(_detalle.value_or(_texto));
        setAccessibleName(_texto);
    }
}

// A change of width can cross the limit between icon and pill without a call to poner, so the
// tooltip is worked out again here.
void Indicador::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    aplicarDescripcion();
}

// Adds margin, icon, gap, text and margin. With px(n) taken as n, a text 100.4 wide gives 12 + 18
// + 8 + 101 + 12 = 151; rounding the text up keeps its last letter from being cut. paintEvent must
// use the same pieces.
QSize Indicador::sizeHint() const {
    if (_soloIcono)
        return QSize(px(28), px(36));
    const QFontMetricsF m(fuente(14, QFont::DemiBold));
    return QSize(px(12) + px(18) + px(8) + qCeil(m.horizontalAdvance(_texto)) + px(12), px(36));
}

QSize Indicador::minimumSizeHint() const { return QSize(px(28), px(36)); }

void Indicador::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (muestraSoloIcono()) {
        const double l = pxf(20);
        iconos::dibujar(p, QRectF(width() / 2.0 - l / 2, height() / 2.0 - l / 2, l, l), _icono, _color);
        return;
    }
    QPainterPath pp;
    pp.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(pp, colores::conOpacidad(_color, 0.09));
    // The same whole-pixel lengths as sizeHint, so the pill at its size hint shows its whole text.
    const int l = px(18);
    iconos::dibujar(p, QRectF(px(12), height() / 2.0 - l / 2.0, l, l), _icono, _color);
    const QFont f = fuente(14, QFont::DemiBold);
    p.setFont(f);
    p.setPen(_color);
    const int x = px(12) + l + px(8);
    const QRectF zona(x, 0, width() - x - px(12), height());
    // The extra half pixel keeps a text that fits exactly from being elided by a rounding
    // difference.
    p.drawText(zona, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(_texto, Qt::ElideRight, zona.width() + 0.5));
}

// -------------------------------------------------------------------------------------------------- Persona
namespace {
// The initials in a filled circle as wide as the shorter side. The text is a plain field, so
// whoever changes it must call update() as well, as Persona::poner does.
class CirculoIniciales : public QWidget {
public:
    using QWidget::QWidget;
    QString texto;
    QSize sizeHint() const override { return QSize(px(36), px(36)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::marcaSuave());
        const double r = std::min(width(), height()) / 2.0;
        p.drawEllipse(QPointF(width() / 2.0, height() / 2.0), r, r);
        p.setPen(Colores::marcaHover());
        p.setFont(fuente(14, QFont::ExtraBold));
        p.drawText(rect(), Qt::AlignCenter, texto);
    }
};
}  // namespace

Persona::Persona(QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("persona"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    auto* c = new CirculoIniciales(this);
    alAjustar(c, [c] { c->setFixedSize(px(36), px(36)); });
    _circulo = c;
    fila->addWidget(c);
    _textos = new QWidget(this);
    auto* col = new QVBoxLayout(_textos);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _nombre = new QLabel(_textos);
    _nombre->setObjectName(QStringLiteral("nombrePersona"));
    estiloTexto(_nombre, 14, 700);
    _rol = new QLabel(_textos);
    _rol->setObjectName(QStringLiteral("rolPersona"));
    _rol->setProperty("estilo", QStringLiteral("secundario"));
    col->addWidget(_nombre);
    col->addWidget(_rol);
    // The same 200 at which poner cuts the name, so the label never asks for more than the block
    // allows.
    alAjustar(_textos, [this] { _textos->setMaximumWidth(px(200)); });
    fila->addWidget(_textos);
}

// Safe to call again at each refresh, as it replaces everything it shows. The name is cut to
// px(200) on screen, so the tooltip carries it whole with the role, which is also the only place
// to read them in compact mode.
void Persona::poner(const Usuario& u, bool compacto) {
    _iniciales = marco::iniciales(u.nombre);
    static_cast<CirculoIniciales*>(_circulo)->texto = _iniciales;
    _circulo->update();
    const QString rol = u.rol.etiqueta();
    setToolTip(u.nombre + QStringLiteral(" · ") + rol);
    _nombre->setText(QFontMetrics(_nombre->font()).elidedText(u.nombre, Qt::ElideRight, px(200)));
    _rol->setText(rol);
    // When the name and the role come out equal after normalizarTexto, the second line would only
    // repeat the first, so it is hidden.
    _rol->setVisible(dinero::normalizarTexto(u.nombre) != dinero::normalizarTexto(rol));
    _textos->setVisible(!compacto);
}

// -------------------------------------------------------------------------------------------- BarraSuperior
BarraSuperior::BarraSuperior(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("barraSuperior"));
    auto* fila = new QHBoxLayout(this);
    alAjustar(this, [this, fila] {
        setFixedHeight(px(64));
        fila->setContentsMargins(px(16), 0, px(16), 0);
        fila->setSpacing(px(12));
    });
    _turno = new Indicador(this);
    _turno->setObjectName(QStringLiteral("indicadorTurno"));
    _sync = new Indicador(this);
    _sync->setObjectName(QStringLiteral("indicadorSync"));
    fila->addWidget(_turno, 0);
    fila->addWidget(_sync, 0);
    fila->addStretch(1);
    _zoom = new ControlZoom(false, estado.zoom(), this);
    EstadoApp* e = &estado;
    // The control does not change its own figure: the step goes to the state, and the state's
    // zoomCambio brings back the zoom that was really set. That way it also follows a zoom changed
    // from elsewhere.
    connect(_zoom, &ControlZoom::cambiarZoom, this, [e](int paso) { errores::proteger([e, paso] { e->cambiarZoom(paso); }); });
    connect(&estado, &EstadoApp::zoomCambio, _zoom, [this](double z) { _zoom->ponerZoom(z); });
    fila->addWidget(_zoom);
    _reloj = new RelojChile(false, this);
    fila->addWidget(_reloj);
    auto* divisor = new QFrame(this);
    divisor->setFrameShape(QFrame::VLine);
    divisor->setStyleSheet(QStringLiteral("color: %1;").arg(colores::borde.name()));
    alAjustar(divisor, [divisor] { divisor->setFixedHeight(px(28)); });
    fila->addWidget(divisor);
    _persona = new Persona(this);
    fila->addWidget(_persona);
    _salir = new QPushButton(this);
    _salir->setObjectName(QStringLiteral("botonSalir"));
    _salir->setFocusPolicy(Qt::TabFocus);
    connect(_salir, &QPushButton::clicked, this, [e] { errores::proteger([e] { e->salir(); }); });
    fila->addWidget(_salir);
    // Last, because it fills the pills, the clock, the person and the exit button made above.
    refrescar();
}

// Two steps of narrowing, in logical pixels. At 1000 the person's name and the exit button's text
// are gone and the clock stays; at 800 the clock goes too.
bool BarraSuperior::compacta() const { return AjustePantalla::anchoLogico(this) < 1150; }
bool BarraSuperior::angosta() const { return AjustePantalla::anchoLogico(this) < 820; }

// Both limits depend on the width, so a resize has to work out again what is shown.
void BarraSuperior::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    refrescar();
}

// Rebuilds what the bar shows from the state, keeping nothing from the last time, so it may be
// called at any moment and in any number. It reads the open shift from the till on each call.
void BarraSuperior::refrescar() {
    if (const std::optional<Turno> t = _estado.pos().turnos().abierto())
        _turno->poner(iconos::candadoAbierto, colores::okTexto,
                      QStringLiteral("Turno ") + QString::number(t->numero) + QStringLiteral(" abierto · ") +
                          HoraChile::hora(t->abiertoMs),
                      std::nullopt, false);
    else
        _turno->poner(iconos::candado, colores::alertaTexto, QStringLiteral("Sin turno abierto"), std::nullopt, false);

    const InfoSync& info = _estado.infoSync();
    const QString n = QString::number(info.pendientes);
    // An empty time of last sending means nothing was ever sent, and the text says so instead of
    // giving a date.
    const QString ultima = info.ultimoEnvioMs
                               ? QStringLiteral("Última sincronización: ") + HoraChile::fechaHora(*info.ultimoEnvioMs)
                               : QStringLiteral("Nunca sincronizado");
    switch (info.estado) {
    // The one state drawn as an icon alone; its text and advice are in the tooltip.
    case EstadoSync::noConfigurado:
        _sync->poner(iconos::nubeTachada, colores::secundario, QStringLiteral("Sin nube"),
                     QStringLiteral("Trabajando solo en este equipo. Para ver las ventas en el teléfono, configura la "
                                    "nube en Configuración."),
                     true);
        break;
    case EstadoSync::sincronizado:
        _sync->poner(iconos::nubeCheck, colores::okTexto, QStringLiteral("Sincronizado"), ultima, false);
        break;
    case EstadoSync::pendiente:
        _sync->poner(iconos::nubeSubir, colores::alertaTexto,
                     QStringLiteral("Pendiente de sincronizar (") + n + QStringLiteral(")"), ultima, false);
        break;
    case EstadoSync::sinConexion:
        _sync->poner(iconos::nubeTachada, colores::peligro,
                     QStringLiteral("Sin conexión · ") + n + QStringLiteral(" pendientes"),
                     QStringLiteral("Las ventas se guardan en este equipo y se enviarán al volver internet. ") + ultima,
                     false);
        break;
    case EstadoSync::error:
        // Same wording as the pending state, since the sales are waiting either way; the colour
        // sets it apart, and the tooltip gives the last error, or the last sending when no error
        // was kept.
        _sync->poner(iconos::sincronizarProblema, colores::peligro,
                     QStringLiteral("Pendiente de sincronizar (") + n + QStringLiteral(")"),
                     info.ultimoError.value_or(ultima), false);
        break;
    }
    const bool compacta = this->compacta();
    _reloj->setVisible(!angosta());
    // A resize reaches this without passing through Marco::refrescar, so the user may already be
    // gone; the person then stays as last drawn.
    if (_estado.usuario())
        _persona->poner(*_estado.usuario(), compacta);
    // Without its text the button is only an icon, so the word moves to the tooltip. The
    // accessible name keeps it in both modes.
    _salir->setToolTip(compacta ? QStringLiteral("Salir") : QString());
    _salir->setText(compacta ? QString() : QStringLiteral("Salir"));
    _salir->setAccessibleName(QStringLiteral("Salir"));
    // Made again at each refresh, so the icon is drawn at the present scale instead of being
    // stretched.
    _salir->setIcon(iconos::qicon(iconos::salir, px(20), colores::texto));
    _salir->setIconSize(QSize(px(20), px(20)));
}

void BarraSuperior::paintEvent(QPaintEvent*) { pintarFondoBlanco(this, false, true); }

// -------------------------------------------------------------------------------------- TransicionSeccion
TransicionSeccion::TransicionSeccion(QWidget* area, QPixmap vieja, QPixmap nueva, int msEntrada, int msSalida)
    : Fundido(area, std::move(vieja), std::move(nueva),
              Fundido::Forma::con(msEntrada, msSalida, QPointF(0.0, 0.012))) {
    setObjectName(QStringLiteral("transicionSeccion"));
}

// ---------------------------------------------------------------------------------------------------- Marco
Marco::Marco(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("marco"));
    setProperty("fondo", QStringLiteral("pagina"));
    setAttribute(Qt::WA_StyledBackground);
    // Nothing is built in this case and _menu stays null; refrescar and resizeEvent test it for
    // that reason, and a new method that uses the parts must do the same.
    if (!estado.usuario())
        return;  // on its way out: an empty area
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    _menu = new MenuLateral(estado, this);
    fila->addWidget(_menu);
    auto* columna = new QWidget(this);
    _columna = new QVBoxLayout(columna);
    _columna->setContentsMargins(0, 0, 0, 0);
    _columna->setSpacing(0);
    _barra = new BarraSuperior(estado, columna);
    _columna->addWidget(_barra);
    auto* avisos = new QWidget(columna);
    _avisos = new QVBoxLayout(avisos);
    alAjustar(avisos, [this] { _avisos->setContentsMargins(px(16), 0, px(16), 0); });
    _columna->addWidget(avisos);
    _area = new QWidget(columna);
    auto* capaArea = new QVBoxLayout(_area);
    capaArea->setContentsMargins(0, 0, 0, 0);
    _columna->addWidget(_area, 1);
    fila->addWidget(columna, 1);
    AlcanceApp::de(estado, this, [this] { refrescar(); });
    // A zoom step changes the logical width without resizing anything.
    alAjustar(this, [this] {
        // Compact below 1200 logical pixels. The same limit is written in resizeEvent and in
        // refrescar, so the three must change together.
        _menu->ponerCompacto(AjustePantalla::anchoLogico(this) < 1200);
        _barra->refrescar();
    });
    refrescar();
    // The inventory's first change to the lowest price walks that order's whole index, which the first use
    // reads page by page from the operating system while the person waits. It is read here instead, a stretch
    // at a time between frames, while no switch is being drawn.
    _calentar = new QTimer(this);
    _calentar->setInterval(40);
    connect(_calentar, &QTimer::timeout, this, [this] { errores::proteger([this] { calentarPaso(); }, false); });
    _calentar->start();
}

// One short piece of the reading per timer tick. _pasoCalentar carries the progress from one call
// to the next, and the timer stops itself when fin is set.
void Marco::calentarPaso() {
    if (_transicion)
        return;  // the switch's frames first
    try {
        calentarOrdenPrecio(_estado.pos().base().db(), _pasoCalentar, kCalentarFilas);
    } catch (...) {
        _pasoCalentar.fin = true;  // once: a closed till has nothing more to read
        _calentar->stop();
        // Passed on only after the timer has been stopped, so the caller's errores::proteger gets
        // the failure once and not at every tick.
        throw;
    }
    if (_pasoCalentar.fin)
        _calentar->stop();
}

void Marco::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Before the switch is deleted: a kept screen still waiting for its first frame is brought up
    // to date now. That empties _porTraer, so a signal from the switch as it ends finds nothing
    // left to do.
    traerGuardada(false);
    delete _transicion.data();  // its images no longer fit the area
    _imagenesGuardadas.clear();
    if (_menu)
        _menu->ponerCompacto(AjustePantalla::anchoLogico(this) < 1200);
}

// Brings the whole frame in line with the state. The screen and the notices are touched only if
// their section or key has changed, so a refresh with no news leaves the widgets, and whatever the
// person is doing in them, alone.
void Marco::refrescar() {
    if (!_estado.usuario() || !_menu)
        return;
    _menu->ponerCompacto(AjustePantalla::anchoLogico(this) < 1200);
    _menu->refrescar();
    _barra->refrescar();
    if (_seccion != _estado.seccion())
        ponerSeccion(_estado.seccion());

    // Update notice.
    const auto& a = _estado.actualizacion();
    // The key says which notice should be on screen: version and note joined by a bar, or empty
    // for none. An equal key keeps the present widget; postponing the update empties the key and
    // so removes the notice.
    const QString claveAct = a && !_estado.actualizacionPostergada()
                                 ? a->version + QLatin1Char('|') + a->nota.value_or(QString())
                                 : QString();
    if (claveAct != _claveAvisoActualizacion) {
        _claveAvisoActualizacion = claveAct;
        // Deleted at once and not with deleteLater, because the layout drops it at that moment and
        // the count of notices below must no longer include it.
        delete _avisoActualizacion.data();
        if (!claveAct.isEmpty()) {
            auto* acciones = new QWidget;
            auto* fa = new QHBoxLayout(acciones);
            fa->setContentsMargins(0, 0, 0, 0);
            auto* despues = new QPushButton(QStringLiteral("Más tarde"), acciones);
            despues->setObjectName(QStringLiteral("botonMasTarde"));
            despues->setProperty("tipo", QStringLiteral("texto"));
            EstadoApp* e = &_estado;
            connect(despues, &QPushButton::clicked, this, [e] { errores::proteger([e] { e->postergarActualizacion(); }); });
            fa->addWidget(despues);
            auto* ahora = new BotonPrincipal(QStringLiteral("Actualizar ahora"), [this] { errores::lanzar(_actualizarAhora()); },
                                             acciones);
            ahora->setObjectName(QStringLiteral("botonActualizarAhora"));
            ahora->ponerIcono(iconos::actualizar);
            fa->addWidget(ahora);
            QString texto = QStringLiteral("Hay una versión nueva de la tarvo (") + a->version + QStringLiteral("). ");
            if (a->nota && !a->nota->isEmpty())
                texto += *a->nota + QLatin1Char(' ');
            texto += QStringLiteral("Tus productos, ventas y clientes no se borran.");
            _avisoActualizacion = new Aviso(texto, TipoAviso::info, acciones);
            _avisoActualizacion->setObjectName(QStringLiteral("avisoActualizacion"));
            // Always first, while the backup notice is added at the end, so the order is the same
            // whichever appears first.
            _avisos->insertWidget(0, _avisoActualizacion);
        }
    }
    // Backup notice, for administrators.
    const std::optional<QString> fallo = _estado.respaldos() ? _estado.respaldos()->ultimoError() : std::nullopt;
    // The error's text is the key, so a different failure replaces the notice and the same one
    // leaves it be. For anyone but an administrator it is empty.
    const QString claveResp = fallo && _estado.usuario()->esAdmin() ? *fallo : QString();
    if (claveResp != _claveAvisoRespaldo) {
        _claveAvisoRespaldo = claveResp;
        delete _avisoRespaldo.data();
        if (!claveResp.isEmpty()) {
            auto* reintentar = new QPushButton(QStringLiteral("Reintentar"));
            reintentar->setObjectName(QStringLiteral("botonReintentarRespaldo"));
            reintentar->setProperty("tipo", QStringLiteral("texto"));
            EstadoApp* e = &_estado;
            connect(reintentar, &QPushButton::clicked, this, [e] { errores::lanzar(e->respaldar()); });
            _avisoRespaldo = new Aviso(QStringLiteral("No se pudo guardar la copia de respaldo. ") + claveResp +
                                           QStringLiteral(" Ve a Configuración y guarda una copia en un pendrive."),
                                       TipoAviso::alerta, reintentar);
            _avisoRespaldo->setObjectName(QStringLiteral("avisoRespaldo"));
            _avisos->addWidget(_avisoRespaldo);
        }
    }
    // The strip is hidden when it has no notices, so that its margins take no height from the
    // screen.
    _avisos->parentWidget()->setVisible(_avisos->count() > 0);
    if (_avisos->count() > 0)
        _avisos->setContentsMargins(px(16), px(12), px(16), 0);
}

// These sections are set aside and kept alive when the person leaves them; the others are
// destroyed and built anew at each visit, so whatever they hold only in their widgets is lost.
bool Marco::seGuarda(Seccion s) { return s == Seccion::tarvo || s == Seccion::inventario; }

// Swaps the current screen in order: image of the old one, old one set aside or destroyed, new one
// brought back or built, then the fade over it. With animation off, or an area hidden or empty, it
// swaps the widgets and stops there.
void Marco::ponerSeccion(Seccion s) {
    // Set before anything is built, so a refresh that arrives meanwhile sees the section as
    // current and does not start a second change.
    _seccion = s;
    const int ms = Movimiento::duracion(this, 320);
    const bool animar = ms > 0 && _area->isVisible() && !_area->size().isEmpty();
    // The old screen as it looks now, painted once: the switch fades it out from this image.
    QPixmap imagenVieja;
    if (animar && _pantalla && _pantalla->isVisible())
        imagenVieja = _pantalla->grab();
    _porTraer = nullptr;  // a kept screen left before its first frame stays aside, as it was
    // _porTraer is already null here, so if the old switch signals its end while it goes,
    // traerGuardada does nothing.
    delete _transicion.data();
    if (QPointer<QWidget> vieja = _pantalla) {
        _pantalla = nullptr;
        // Looked up by its widget and not by section, because _seccion already names the new one.
        const auto guardada = std::find_if(_guardadas.begin(), _guardadas.end(),
                                           [&vieja](const auto& g) { return g.second == vieja; });
        if (guardada != _guardadas.end()) {
            AlcanceApp::apartar(vieja, true);
            vieja->hide();
            // Without a new image the older one must go too, as it would show the screen from an
            // earlier visit. The next visit then reads the data before showing the screen.
            if (imagenVieja.isNull())
                _imagenesGuardadas.erase(guardada->first);
            else
                _imagenesGuardadas[guardada->first] = imagenVieja;
        } else {
            // Set aside on its way out: a refresh the same change already asked of it (the section's own change
            // among them) would read its data once more just before it goes.
            AlcanceApp::apartar(vieja, true);
            _area->layout()->removeWidget(vieja);
            vieja->hide();
            // Not deleted on the spot: the change of section may have been started by a button of
            // this very screen, whose code is still running.
            vieja->deleteLater();
        }
    }
    QWidget* nueva = nullptr;
    QPixmap imagenNueva;
    if (auto g = _guardadas.find(s); g != _guardadas.end() && g->second) {
        nueva = g->second;
        // Kept from an earlier visit. With the switch drawn, its first frame shows the screen's image from when
        // it was left (at that moment the new screen barely shows) and what changed meanwhile is read right
        // after that frame, when the switch takes a new image; the click answers within a frame however much
        // the screen has to read. Without the switch it is read before it is shown.
        const auto imagen = _imagenesGuardadas.find(s);
        // The image serves only if it matches the area in logical size and in pixel ratio. At a
        // ratio of 1.5, one of 1500 by 1050 pixels counts as 1000 by 700, and it is used only if
        // the area has that size and that ratio now.
        if (animar && imagen != _imagenesGuardadas.end() &&
            imagen->second.deviceIndependentSize().toSize() == _area->size() &&
            imagen->second.devicePixelRatio() == _area->devicePixelRatioF()) {
            imagenNueva = imagen->second;
        } else {
            AlcanceApp::apartar(nueva, false);
        }
    } else {
        auto& fabricas = marco::pantallas();
        nueva = errores::construirParte(
            [this, s, &fabricas]() -> QWidget* {
                // A missing entry and an empty function are treated alike: both get the
                // placeholder page.
                auto it = fabricas.find(s);
                return it != fabricas.end() && it->second ? it->second(_estado) : pantallaProvisoria(s);
            },
            _area);
        nueva->setObjectName(QStringLiteral("seccion_%1").arg(static_cast<int>(s)));
        _area->layout()->addWidget(nueva);
        if (seGuarda(s))
            _guardadas[s] = nueva;
    }
    _pantalla = nueva;
    nueva->show();
    if (!animar)
        return;
    const bool traerLuego = !imagenNueva.isNull();
    if (!traerLuego) {
        // The new screen in place and painted once, under the switch that shows its image.
        _area->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);  // inner layouts too, before the image
        imagenNueva = nueva->grab();
    }
    _transicion = new TransicionSeccion(_area, imagenVieja, imagenNueva, ms, Movimiento::duracion(this, 150));
    if (traerLuego) {
        // The two signals below lead to the same method, and the first to arrive empties
        // _porTraer, so the screen is brought up to date once.
        _porTraer = nueva;
        connect(_transicion, &Fundido::primerCuadro, this, [this] { errores::proteger([this] { traerGuardada(true); }, false); });
        // A switch that ends without a frame (a hidden window, the area resized) brings the screen up to date too.
        connect(_transicion, &Fundido::termino, this, [this] { errores::proteger([this] { traerGuardada(false); }, false); });
    }
}

// Ends the wait of a kept screen: lets it take in what changed while it was aside and, if asked,
// gives the running switch a fresh image of it. With nothing waiting, or with another screen now
// current, it does nothing.
void Marco::traerGuardada(bool conImagen) {
    QPointer<QWidget> w = _porTraer;
    _porTraer = nullptr;
    if (!w || w != _pantalla)
        return;
    AlcanceApp::apartar(w, false);
    // Asked again because bringing the screen up to date runs its own code, which may have changed
    // the section, ended the switch or destroyed the screen.
    if (!conImagen || !_transicion || !w || w != _pantalla)
        return;
    _area->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    _transicion->ponerNueva(w->grab());
}

namespace {
// The wait while the update downloads and installs, which nothing can close: the bar and, under it, what must
// not happen meanwhile (the till closes and opens again by itself, so nobody may switch the computer off).
QCoro::Task<void> esperarDescarga(QWidget* contexto, std::function<QCoro::Task<void>(Progreso&)> tarea) {
    // Lives in the coroutine's frame until the work ends, so the reference given to the task and
    // the pointer in the connection below stay valid throughout the wait.
    auto progreso = std::make_unique<Progreso>();
    QPointer<Dialogo> d = new Dialogo(contexto, QStringLiteral("Descargando la versión nueva…"), false, 380);
    d->setObjectName(QStringLiteral("dialogoDescarga"));
    auto* barra = new QProgressBar(d->tarjeta());
    barra->setTextVisible(false);
    barra->setRange(0, 0);  // moving without a value until the first progress report
    auto* linea = new QLabel(QStringLiteral("No apagues el computador. La tarvo se cierra y se abre sola."), d->tarjeta());
    linea->setObjectName(QStringLiteral("lineaEspera"));
    linea->setWordWrap(true);
    d->cuerpo()->addWidget(barra);
    d->cuerpo()->addWidget(linea);
    Progreso* p = progreso.get();
    // The first value turns the moving bar into a measured one with 1000 steps: 0.4237 becomes
    // 424. The bar is the connection's context, so if it is destroyed the reports simply stop
    // reaching it.
    QObject::connect(p, &Progreso::cambio, barra, [barra, p] {
        if (const auto v = p->valor()) {
            barra->setRange(0, 1000);
            barra->setValue(qRound(*v * 1000));
        }
    });
    // open returns at once, unlike exec, so the coroutine goes on to start the work with the
    // dialog on screen.
    d->open();
    // Runs on success and on failure. The pointer is checked because the dialog may have gone
    // during the wait, and again by way of the delete, which does nothing on null if closing
    // already destroyed it.
    auto quitar = [&d] {
        if (d) {
            d->cerrar(1);
            delete d.data();
        }
    };
    try {
        auto trabajo = tarea(*p);
        co_await trabajo;
    } catch (...) {
        quitar();
        throw;
    }
    quitar();
}
}  // namespace

// Goes from the check for an open sale to the question, the wait and, only if it fails, a message.
// The person can go on using the app between those steps, so what was true before a co_await is
// not taken for granted after it.
QCoro::Task<void> Marco::_actualizarAhora() {
    QPointer<Marco> yo(this);
    EstadoApp& estado = AlcanceApp::leer(_estado);
    if (!estado.actualizacion())
        co_return;
    // A copy, since the state may replace or drop its notice of the update while the question is
    // open; what gets installed is what was offered.
    const Actualizacion a = *estado.actualizacion();
    // The app is about to close, so a sale with lines in it stops the update here, before the
    // question is even asked.
    if (!estado.carrito().lineas.isEmpty()) {
        auto aviso = comunes::confirmar(this, QStringLiteral("Entendido"),
                                        QStringLiteral("Hay una venta en la pantalla de Tarvo. Cóbrala o bórrala y "
                                                       "después aprieta «Actualizar ahora»."),
                                        QStringLiteral("Primero termina la venta"), std::nullopt);
        co_await aviso;
        co_return;
    }
    auto pregunta = comunes::confirmar(
        this, QStringLiteral("Actualizar ahora"),
        QStringLiteral("La tarvo se va a cerrar y se abre sola en uno o dos minutos, ya actualizada.\n\n"
                       "Si Windows pregunta «¿Quieres permitir que esta aplicación haga cambios?», aprieta «Sí».\n\n"
                       "Tus productos, ventas y clientes no se borran."),
        QStringLiteral("Actualizar la tarvo"), QStringLiteral("Cancelar"));
    const bool si = co_await pregunta;
    // The frame may be destroyed while the question is open, and from then on no member may be
    // touched.
    if (!si || !yo)
        co_return;
    QPointer<EstadoApp> e(&estado);
    std::exception_ptr falla;
    try {
        // Named locals: a capturing lambda built inside the awaited expression is destroyed twice by GCC 12.
        auto instalar = [a, e](Progreso& progreso) {
            Progreso* pr = &progreso;
            return actualizar_nativo::instalarActualizacion(
                a,
                [e] {
                    // The engine and the database close only on the way to a started installer.
                    if (e) {
                        // The engine is disposed of before the database is closed; keep this
                        // order, so that it is not left running over a closed database.
                        e->motor().dispose();
                        e->pos().cerrar();
                    }
                },
                [pr](double f) { pr->poner(f); });
        };
        auto espera = esperarDescarga(this, instalar);
        co_await espera;
    } catch (...) {
        // Kept for later because co_await is not allowed inside a catch block, and the message to
        // the person has to be awaited.
        falla = std::current_exception();
    }
    if (!falla)
        co_return;
    QString texto = QStringLiteral("Algo falló al actualizar. Puedes seguir usando la tarvo e intentarlo más tarde.");
    // Thrown again only to sort it by type. An ErrorActualizacion brings its own text for the
    // person; anything else is written to the log and the general text above stays.
    try {
        std::rethrow_exception(falla);
    } catch (const ErrorActualizacion& ea) {
        texto = ea.mensaje();
    } catch (...) {
        arranque_nativo::anotarError(falla, errores::trazaActual());
    }
    // Comes after the log, so the failure is recorded even when there is no frame left to show it
    // on.
    if (!yo)
        co_return;
    auto aviso = comunes::confirmar(this, QStringLiteral("Entendido"), texto, QStringLiteral("No se pudo actualizar"),
                                    std::nullopt);
    co_await aviso;
}
