/*
 * Lays out two wrapping labels beside a switch, which holds the only copy of the value: valor
 * reads it and ponerValor writes it. A click on the row is passed on as a click of the switch, so
 * both ways of flipping it end in cambiado.
 */
#include "widgets/fila_interruptor.h"

#include "escala.h"
#include "tema.h"
#include "widgets/estilo_texto.h"
#include "widgets/interruptor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

FilaInterruptor::FilaInterruptor(const QString& titulo, const QString& subtitulo, QWidget* padre) : QWidget(padre) {
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    _titulo = new QLabel(titulo, this);
    _titulo->setWordWrap(true);
    estiloTexto(_titulo, 16, 500);
    _subtitulo = new QLabel(subtitulo, this);
    _subtitulo->setWordWrap(true);
    _subtitulo->setVisible(!subtitulo.isEmpty());
    estiloTexto(_subtitulo, 14, 400, colores::secundario);
    textos->addWidget(_titulo);
    textos->addWidget(_subtitulo);
    fila->addLayout(textos, 1);
    _interruptor = new Interruptor(this);
    _interruptor->setAccessibleName(titulo);
    fila->addWidget(_interruptor, 0, Qt::AlignVCenter);
    alAjustar(this, [fila] { fila->setSpacing(px(12)); });
    // Tied to clicked, not toggled, because a change of state made by the program does not emit
    // clicked.
    connect(_interruptor, &QAbstractButton::clicked, this, [this](bool v) { emit cambiado(v); });
}

bool FilaInterruptor::valor() const { return _interruptor->isChecked(); }

void FilaInterruptor::ponerValor(bool valor) { _interruptor->ponerSinAviso(valor); }

void FilaInterruptor::mouseReleaseEvent(QMouseEvent* e) {
    // A release outside the row cancels the click, and a disabled switch cannot be flipped through
    // its row.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _interruptor->isEnabled())
        _interruptor->click();
    QWidget::mouseReleaseEvent(e);
}
