/*
 * Paints a menu entry by hand over QAbstractButton, which supplies the clicks and keyboard
 * activation. The setters store the state, rebuild the tooltip and accessible texts through
 * aplicarDescripcion and ask for a repaint. Selection is separate from the button's checked state,
 * so a click does not alter it: the owner has to call ponerSeleccionado.
 */
#include "pantallas/marco/item_menu.h"

#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "letras.h"
#include "pantallas/marco/marco_comun.h"
#include "pantallas/arranque/ajuste_pantalla.h"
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

ItemMenu::ItemMenu(Seccion seccion, Icono icono, const QString& texto, std::optional<QString> atajo, QWidget* padre)
    : QAbstractButton(padre), _seccion(seccion), _icono(icono), _texto(texto), _atajo(std::move(atajo)) {
    // The name carries the enum's number, so the section with value 2 is "itemMenu_2"; reordering
    // Seccion changes these names.
    setObjectName(QStringLiteral("itemMenu_%1").arg(static_cast<int>(seccion)));
    setText(texto);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setCheckable(false);
    alAjustar(this, [this] { setFixedHeight(px(50)); updateGeometry(); });
    aplicarDescripcion();
}

void ItemMenu::ponerSeleccionado(bool s) {
    // Setting the same value again costs no repaint. The size hint does not depend on the
    // selection, so the layout is left alone.
    if (s == _seleccionado)
        return;
    _seleccionado = s;
    aplicarDescripcion();
    update();
}

void ItemMenu::ponerCompacto(bool c) {
    _compacto = c;
    aplicarDescripcion();
    // The hinted width switches between 60 and 200, so the layout has to ask again.
    updateGeometry();
    update();
}

void ItemMenu::ponerInsignia(std::optional<QString> insignia, std::optional<QString> detalle) {
    _insignia = std::move(insignia);
    _detalle = std::move(detalle);
    aplicarDescripcion();
    update();
}

void ItemMenu::aplicarDescripcion() {
    // A compact entry hides its label, so the tooltip gives it with the shortcut, as in "A (F1)".
    // A full entry uses the tooltip for the badge's detail, and ignores a detail that comes
    // without a badge.
    if (_compacto)
        setToolTip(_texto + (_atajo ? QStringLiteral(" (") + *_atajo + QStringLiteral(")") : QString()));
    else
        setToolTip(_insignia ? _detalle.value_or(QString()) : QString());
    setAccessibleName(_texto);
    // Selection is otherwise shown only by colour and weight, so it is also put into words for
    // screen readers.
    setAccessibleDescription(_seleccionado ? QStringLiteral("seleccionado") : QString());
}

QSize ItemMenu::sizeHint() const { return QSize(_compacto ? px(60) : px(200), px(50)); }

void ItemMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath forma;
    forma.addRoundedRect(r, pxf(12), pxf(12));
    if (_seleccionado)
        p.fillPath(forma, Colores::marca());
    const bool anillo = foco::deTeclado(this);
    // Hover and keyboard focus share this fill. Over a selected entry it is a translucent white,
    // which lightens the brand colour instead of covering it.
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
        // There is no room for the badge's text, so a dot at the icon's upper right corner only
        // tells that there is one.
        if (_insignia) {
            p.setPen(Qt::NoPen);
            p.setBrush(colores::alertaTexto);
            p.drawEllipse(QPointF(ic.right() + pxf(2), ic.top() + pxf(2)), pxf(4), pxf(4));
        }
        return;
    }
    // From here x is the left edge still free and derecha the right one; badge and shortcut take
    // their share from the right and the label gets the rest. At scale 1 and width 200, x becomes
    // 50 and derecha starts at 188; a badge text 10 wide makes a 24 wide pill from 164, which
    // leaves derecha at 156 and 106 for the label if no shortcut is drawn.
    double x = pxf(14);
    iconos::dibujar(p, QRectF(x, height() / 2.0 - lado / 2, lado, lado), _icono, frente);
    x += lado + pxf(12);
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
    // A selected entry leaves out the shortcut, which also gives its bolder label more room.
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
    // Badge and shortcut may use up the row; the zone then has zero width, not a negative one.
    const QRectF zona(x, 0, std::max(0.0, derecha - x), height());
    p.drawText(zona, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(f).elidedText(_texto, Qt::ElideRight, zona.width()));
}
