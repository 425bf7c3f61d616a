/*
 * Paints a customer row by hand and uses the button base class for clicks and keys. The
 * constructor takes over the optional widget on the right, resizeEvent places it, and paintEvent
 * keeps the text clear of it, so both must use the same margin of 20.
 */
#include "pantallas/ventas/fila_cliente.h"

#include "db/clientes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/ventas/clientes_comun.h"
#include "pos.h"
#include "tema.h"
#include "widgets/campo_texto.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/interruptor.h"
#include "widgets/lista_larga.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

FilaCliente::FilaCliente(const Cliente& cliente, std::function<void()> alTocar, bool seleccionado, QWidget* derecha,
                         QWidget* padre)
    : QAbstractButton(padre), _cliente(cliente), _alTocar(std::move(alTocar)), _seleccionado(seleccionado),
      _derecha(derecha) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(cliente.nombre);
    if (_derecha)
        _derecha->setParent(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_alTocar)
            errores::proteger(_alTocar);
    });
}

QSize FilaCliente::sizeHint() const { return {px(320), px(64)}; }
QSize FilaCliente::minimumSizeHint() const { return {px(160), px(64)}; }

void FilaCliente::resizeEvent(QResizeEvent* e) {
    QAbstractButton::resizeEvent(e);
    if (_derecha) {
        const QSize s = _derecha->sizeHint();
        // Centred vertically at its preferred size, with 20 left free at the right edge.
        _derecha->setGeometry(width() - px(20) - s.width(), (height() - s.height()) / 2, s.width(), s.height());
    }
}

void FilaCliente::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tint of a selected row takes precedence over the one for the pointer.
    if (_seleccionado)
        p.fillRect(rect(), Colores::marcaSuave());
    else if (underMouse())
        p.fillRect(rect(), colores::conOpacidad(colores::texto, 0.03));
    if (foco::deTeclado(this)) {
        p.setPen(QPen(colores::foco, 2));
        // Pulled in by 1 because a pen 2 wide reaches 1 to each side of the line; the frame would
        // otherwise be cut at the edge.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const double lado = pxf(40);
    const double x0 = pxf(20);
    const QRectF circulo(x0, (height() - lado) / 2, lado, lado);
    p.setPen(Qt::NoPen);
    p.setBrush(_cliente.activo ? colores::neutro : colores::fondoPagina);
    p.drawEllipse(circulo);
    p.setPen(Colores::marca());
    p.setFont(fuente(17, QFont::Bold));
    p.drawText(circulo, Qt::AlignCenter, clientes_ui::inicial(_cliente.nombre));

    const double xTexto = circulo.right() + pxf(16);
    // The text ends 12 before the widget on the right. At zoom 1, a row 600 wide with a 24 wide
    // icon ends it at 544; it starts at 76, which leaves 468.
    const double derecha = width() - pxf(20) - (_derecha ? _derecha->sizeHint().width() + pxf(12) : 0);
    // Never negative, even when the row is narrower than its margins and icon.
    const double ancho = std::max(0.0, derecha - xTexto);
    const QFont fNombre = fuente(17, QFont::DemiBold);
    const QFont fSub = fuente(14);
    const QString sub = clientes_ui::subtitulo(_cliente);
    const QFontMetricsF mn(fNombre), ms(fSub);
    // Name and details are centred as one block; without details the name alone is centred.
    const double alto = mn.height() + (sub.isEmpty() ? 0 : pxf(2) + ms.height());
    double y = (height() - alto) / 2;
    p.setFont(fNombre);
    p.setPen(_cliente.activo ? colores::texto : colores::secundario);
    p.drawText(QRectF(xTexto, y, ancho, mn.height()), Qt::AlignLeft | Qt::AlignVCenter,
               mn.elidedText(_cliente.nombre, Qt::ElideRight, ancho));
    if (!sub.isEmpty()) {
        y += mn.height() + pxf(2);
        p.setFont(fSub);
        p.setPen(colores::secundario);
        p.drawText(QRectF(xTexto, y, ancho, ms.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   ms.elidedText(sub, Qt::ElideRight, ancho));
    }
    // Painted last so that the tints do not cover it.
    if (_divisor)
        p.fillRect(QRect(0, height() - 1, width(), 1), colores::borde);
}
