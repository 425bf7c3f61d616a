/*
 * Stacks a secondary label over a bold value, of size 26 when grande and 20 otherwise; ponerValor
 * replaces the value and leaves the label alone.
 */
#include "widgets/dato.h"

#include "escala.h"
#include "tema.h"
#include "widgets/cifras.h"

#include <QLabel>
#include <QVBoxLayout>

Dato::Dato(const QString& etiqueta, const QString& valor, bool grande, QWidget* padre) : QWidget(padre) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto* e = new QLabel(etiqueta, this);
    e->setProperty("estilo", "secundario");
    _valor = new TextoCifras(valor, grande ? 26 : 20, QFont::Bold, colores::texto, this);
    col->addWidget(e);
    col->addWidget(_valor);
    // Only the gap between the two lines is set here; the outer margins stay 0 at any scale.
    alAjustar(this, [col] { col->setSpacing(px(2)); });
}

void Dato::ponerValor(const QString& valor) { _valor->ponerTexto(valor); }
