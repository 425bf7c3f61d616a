/*
 * Places a label and a value side by side and turns their box vertical when the row is too narrow.
 * acomodar makes that choice after each resize and each layout request, so a longer value or a new
 * scale is measured again. With a prefix the pair sits in a nested box, the outer layout's second
 * item, and only that box turns.
 */
#include "widgets/fila_valor.h"

#include "escala.h"
#include "tema.h"
#include "widgets/cifras.h"

#include <QEvent>
#include <QHBoxLayout>

FilaValor::FilaValor(const QString& etiqueta, const QString& valor, bool fuerte, std::optional<QColor> color,
                     std::optional<QString> prefijo, QWidget* padre)
    : QWidget(padre) {
    auto* fila = new QHBoxLayout(this);
    const double tam = fuerte ? 20 : 16;
    const auto peso = fuerte ? QFont::Bold : QFont::Normal;
    const QColor c = color.value_or(colores::texto);
    TextoCifras* pre = nullptr;
    // Label and value share a box of their own, which a prefix stays beside when they stack.
    QBoxLayout* par = fila;
    if (prefijo) {
        pre = new TextoCifras(*prefijo, tam, peso, colores::secundario, this);
        fila->addWidget(pre, 0, Qt::AlignTop);
        _conPrefijo = true;
        par = new QHBoxLayout;
        par->setContentsMargins(0, 0, 0, 0);
        fila->addLayout(par, 1);
    }
    _etiqueta = new TextoCifras(etiqueta, tam, peso, c, this);
    _etiqueta->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _valor = new TextoCifras(valor, tam, peso, c, this);
    _valor->ponerAlineacion(Qt::AlignRight | Qt::AlignVCenter);
    par->addWidget(_etiqueta, 1);
    par->addWidget(_valor);
    alAjustar(this, [fila, par, pre] {
        fila->setContentsMargins(0, px(6), 0, px(6));
        fila->setSpacing(px(8));
        par->setSpacing(px(8));
        if (pre)
            pre->setFixedWidth(px(22));
    });
}

void FilaValor::ponerValor(const QString& valor) { _valor->ponerTexto(valor); }

bool FilaValor::event(QEvent* e) {
    if (e->type() == QEvent::LayoutRequest)
        acomodar();
    return QWidget::event(e);
}

void FilaValor::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    acomodar();
}

void FilaValor::acomodar() {
    auto* exterior = qobject_cast<QBoxLayout*>(layout());
    if (!exterior || width() <= 0)
        return;
    QBoxLayout* fila = exterior;
    int antes = 0;  // the prefix and its gap
    if (_conPrefijo) {
        fila = exterior->count() > 1 ? qobject_cast<QBoxLayout*>(exterior->itemAt(1)->layout()) : nullptr;
        if (!fila)
            return;
        antes = exterior->itemAt(0)->sizeHint().width() + exterior->spacing();
    }
    const QMargins m = exterior->contentsMargins();
    // Built from size hints, not current widths, so the result is the same whichever way the box
    // now runs. A label of 100, a gap of 8 and a value of 80 need 188; a prefix of 22 with its gap
    // of 8 makes it 218, and a row of 217 stacks.
    const int necesita = antes + _etiqueta->sizeHint().width() + fila->spacing() + _valor->sizeHint().width() +
                         m.left() + m.right();
    const auto direccion = width() < necesita ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Turning the box can bring another layout request back here; that pass finds the same
    // direction and stops.
    if (fila->direction() != direccion)
        fila->setDirection(direccion);
}
