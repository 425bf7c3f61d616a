// The inventory's product table: the column titles over the long list holding the rows.
#include "pantallas/inventario/tabla_productos.h"

#include "error_pos.h"
#include "escala.h"
#include "pantallas/inventario/columnas_productos.h"
#include "pantallas/inventario/fila_producto.h"
#include "pos.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/lista_larga.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

// The table's column widths, shared by its header and its rows.
namespace colp = columnas_productos;

namespace {
class CabeceraProductos : public QWidget {
public:
    // reserva: the width the list's scrollbar takes at the right of the rows, so the titles stand over them.
    std::function<int()> reserva;
    explicit CabeceraProductos(bool compacto) : _compacto(compacto) {
        alAjustar(this, [this] { setFixedHeight(QFontMetrics(fuente(15, QFont::Bold)).height() + px(28)); });
    }
    void ponerCompacto(bool c) {
        _compacto = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath forma;
        const double r = pxf(12);
        forma.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
        p.fillPath(forma, colores::neutro);
        p.fillRect(QRect(0, height() - 1, width(), 1), colores::borde);
        const QFont f = fuente(15, QFont::Bold);
        p.setFont(f);
        p.setPen(colores::texto);
        const double h = height();
        const double x = pxf(colp::kIzq);
        p.drawText(QRectF(x, 0, pxf(colp::kCodigo), h), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Código"));
        double derecha = width() - (reserva ? reserva() : 0) - pxf(colp::kDer);
        p.drawText(QRectF(derecha - pxf(colp::kStock), 0, pxf(colp::kStock), h), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Stock"));
        derecha -= pxf(colp::kStock);
        p.drawText(QRectF(derecha - pxf(colp::kPrecio), 0, pxf(colp::kPrecio), h), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Precio"));
        derecha -= pxf(colp::kPrecio);
        if (!_compacto) {
            derecha -= pxf(colp::kUnidad);
            p.drawText(QRectF(derecha, 0, pxf(colp::kUnidad), h), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Unidad"));
            derecha -= pxf(colp::kHueco) + pxf(colp::kCategoria);
            p.drawText(QRectF(derecha, 0, pxf(colp::kCategoria), h), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Categoría"));
            derecha -= pxf(colp::kHueco);
        }
        const double xNombre = x + pxf(colp::kCodigo + colp::kFoto);
        p.drawText(QRectF(xNombre, 0, std::max(0.0, derecha - xNombre), h), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Producto"));
    }

private:
    bool _compacto;
};

bool compactoPara(const QWidget* w) { return w->width() / Escala::instancia().valor() < 1100; }
}  // namespace

TablaProductos::TablaProductos(std::shared_ptr<ListaProductos> productos, std::optional<QString> seleccionado,
                                 std::function<void(const QString&)> accion, QWidget* padre)
    : QWidget(padre), _productos(std::move(productos)), _seleccionado(std::move(seleccionado)),
      _accion(std::move(accion)) {
    setObjectName(QStringLiteral("tablaProductos"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    _compacto = compactoPara(this);
    auto* cabecera = new CabeceraProductos(_compacto);
    cabecera->reserva = [this] { return _lista ? _lista->width() - _lista->vista()->width() : 0; };
    _cabecera = cabecera;
    columna->addWidget(_cabecera);
    construirLista();
}

double TablaProductos::anchoMinimo() {
    return colp::kIzq + colp::kCodigo + colp::kFoto + colp::kNombreMinimo + colp::kHueco + colp::kPrecio +
           colp::kStock + colp::kDer;
}

void TablaProductos::construirLista() {
    // The new rows have another height: the row under the pointer's last press stays under the pointer (a click
    // that opened the side panel must find its product where it was), and the list keeps the keyboard focus.
    double offset = 0, toque = 0, extension = 0, arriba = 0;
    bool teniaFoco = false;
    ListaLarga* anterior = _lista;
    if (anterior) {
        offset = anterior->desplazamiento();
        toque = anterior->ultimoToque();
        extension = anterior->extension();
        arriba = anterior->y();
        QWidget* foco = QApplication::focusWidget();
        teniaFoco = foco && (foco == anterior || anterior->isAncestorOf(foco));
    }
    QPointer<TablaProductos> yo(this);
    const bool compacto = _compacto;
    _lista = new ListaLarga(static_cast<int>(_productos->length()), compacto ? 76 : 60, [yo, compacto](int i) -> QWidget* {
        if (!yo)
            return new QWidget;
        std::optional<Producto> p;
        try {
            p = (*yo->_productos)[i];
        } catch (const ErrorEstado&) {
            // The database was closed under the list (a restore): the row draws empty.
        }
        return new FilaProducto(
            std::move(p), compacto,
            [yo](const QString& id) { return yo && yo->_seleccionado == id; },
            [yo](const QString& id) {
                if (yo && yo->_accion)
                    yo->_accion(id);
            });
    });
    _lista->setObjectName(QStringLiteral("listaProductos"));
    static_cast<QVBoxLayout*>(layout())->addWidget(_lista, 1);
    if (anterior) {
        layout()->removeWidget(anterior);
        // The new list's top, which a header of another height moves. Shown first: a layout gives no place to a
        // hidden widget, and one added to a shown table stays hidden until the queued events run (its top would
        // read 0 and the row under the pointer move by the header's height).
        _lista->show();
        layout()->activate();
        const double y = toque + arriba - _lista->y();
        const double nueva = extension > 0 ? (offset + toque) / extension * _lista->extension() - y : offset;
        _lista->ponerUltimoToque(y);
        if (nueva > 0)
            _lista->saltarA(nueva);
        // Handed over before the old list hides, which would pass the focus on to whatever comes next.
        if (teniaFoco && isVisible())
            _lista->setFocus(Qt::OtherFocusReason);
        anterior->hide();
        anterior->deleteLater();
    }
}

void TablaProductos::ponerProductos(std::shared_ptr<ListaProductos> productos) {
    _productos = std::move(productos);
    _lista->ponerCantidad(static_cast<int>(_productos->length()));  // builds the rows in view again
}

void TablaProductos::ponerSeleccionado(std::optional<QString> id) {
    if (id == _seleccionado)
        return;
    _seleccionado = std::move(id);
    for (int i : _lista->filasConstruidas())
        if (QWidget* f = _lista->fila(i))
            f->update();
}

void TablaProductos::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool c = compactoPara(this);
    if (c == _compacto)
        return;
    _compacto = c;
    static_cast<CabeceraProductos*>(_cabecera)->ponerCompacto(c);
    construirLista();
}
