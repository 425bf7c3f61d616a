/*
 * Builds the menu's widgets once, in the constructor, and from then on copies the state of
 * EstadoApp into them. A click on an entry does not change the menu: it calls irA on the state,
 * and the selection mark moves when refrescar next reads the current section. refrescar is the one
 * place that sets the name, logo, entries shown, selection and low-stock badge, so whoever changes
 * one of these in the state has to see that it runs. Compact mode changes the width and the
 * entries first and then goes through refrescar too.
 */
#include "pantallas/marco/menu_lateral.h"

#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "letras.h"
#include "pantallas/marco/marco_comun.h"
#include "pantallas/marco/item_menu.h"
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

MenuLateral::MenuLateral(EstadoApp& estado, QWidget* padre) : QWidget(padre), _estado(estado) {
    setObjectName(QStringLiteral("menuLateral"));
    auto* col = new QVBoxLayout(this);
    // The lambda reads _compacto when it runs, so a later run gives the width of the mode then in
    // force. ponerCompacto repeats the same 84 and 232, and the two places must agree.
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
    // This order is the order on screen. The "F1" is a text handed to the entry; no key is bound
    // here.
    const Def defs[] = {{Seccion::tarvo, iconos::cajaRegistradora, QStringLiteral("F1")},
                        {Seccion::inventario, iconos::caja, std::nullopt},
                        {Seccion::ventas, iconos::recibo, std::nullopt},
                        {Seccion::clientes, iconos::personas, std::nullopt},
                        {Seccion::cierre, iconos::relojCandado, std::nullopt},
                        {Seccion::configuracion, iconos::engranaje, std::nullopt}};
    EstadoApp* e = &estado;
    for (const Def& d : defs) {
        // The stretch goes in just before the last entry, which pushes it to the bottom of the
        // menu.
        if (d.s == Seccion::configuracion)
            col->addStretch(1);
        auto* item = new ItemMenu(d.s, d.i, marco::tituloSeccion(d.s), d.atajo, this);
        const Seccion s = d.s;
        // The lambda holds a pointer to the state, which must therefore outlive the menu; with
        // `this` as context the connection ends with the menu.
        connect(item, &QAbstractButton::clicked, this, [e, s] { errores::proteger([e, s] { e->irA(s); }); });
        col->addWidget(item);
        _items[d.s] = item;
    }
    // Has to come after the loop, as refrescar uses the inventory's entry without testing that it
    // exists.
    refrescar();
}

// The order is that of the Seccion values, by which the map is sorted. isHidden tells what
// refrescar asked for, so the entries count even while the menu itself is not on screen.
QList<ItemMenu*> MenuLateral::entradas() const {
    QList<ItemMenu*> r;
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
    refrescar();
}

void MenuLateral::refrescar() {
    const QString nombre = _estado.nombreTienda();
    _nombre->setText(nombre);
    // At most two lines, cut with an ellipsis.
    const QFontMetrics m(_nombre->font());
    // Measured for the wide menu in both modes: 232 - 24 - 56 = 152 logical pixels, the 24 being
    // the two side margins of 12.
    const int ancho = std::max(px(100), px(232 - 24 - 56));
    QString corto = nombre;
    if (m.boundingRect(QRect(0, 0, ancho, 10000), Qt::TextWordWrap, nombre).height() > m.lineSpacing() * 2) {
        // The ellipsis is measured along with the text, so adding it afterwards cannot open a
        // third line.
        while (!corto.isEmpty() &&
               m.boundingRect(QRect(0, 0, ancho, 10000), Qt::TextWordWrap, corto + QStringLiteral("…")).height() >
                   m.lineSpacing() * 2)
            corto = letras::sinUltima(corto);
        corto += QStringLiteral("…");
    }
    _nombre->setText(corto);
    // The parent holds both the name and the line under it, so the two hide together; the logo's
    // tooltip then gives the uncut name.
    _nombre->parentWidget()->setVisible(!_compacto);
    static_cast<Logo3D*>(_logo)->ponerIcono(IconoTienda::porId(_estado.iconoTiendaId()).icono);
    _logo->setToolTip(_compacto ? nombre : QString());
    const bool admin = _estado.usuario() && _estado.usuario()->esAdmin();
    for (auto& [s, item] : _items) {
        // With nobody logged in `admin` is false, so these two entries hide as they do for a
        // person who is not an administrator.
        item->setVisible(admin || (s != Seccion::clientes && s != Seccion::configuracion));
        // A current section with a value above 5 marks the configuration entry too: 6 would light
        // it.
        item->ponerSeleccionado(_estado.seccion() == s ||
                                (s == Seccion::configuracion && static_cast<int>(_estado.seccion()) > 5));
    }
    // Counted anew at each refresh. With 1200 products the badge reads "999+" while the text
    // beside it keeps the exact number.
    const qint64 n = _estado.pos().productos().contarStockBajo();
    _items[Seccion::inventario]->ponerInsignia(marco::textoInsignia(n),
                                               QString::number(n) + QStringLiteral(" productos con stock bajo"));
}

void MenuLateral::paintEvent(QPaintEvent*) { marco::pintarFondoBlanco(this, true, false); }
