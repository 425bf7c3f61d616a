/*
 * Stacks a title label over a description label, both wrapping long text, and reads the texts back
 * from the labels themselves, so no second copy exists.
 */
#include "pantallas/configuracion/titulo_panel.h"

#include "escala.h"

#include <QLabel>
#include <QVBoxLayout>

Titulo::Titulo(const QString& titulo, const QString& descripcion, QWidget* padre) : QWidget(padre) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    _titulo = new QLabel(titulo, this);
    _titulo->setObjectName(QStringLiteral("tituloPanel"));
    _titulo->setProperty("estilo", "tituloMedio");
    _titulo->setWordWrap(true);
    _descripcion = new QLabel(descripcion, this);
    _descripcion->setObjectName(QStringLiteral("descripcionPanel"));
    _descripcion->setProperty("estilo", "secundario");
    _descripcion->setWordWrap(true);
    col->addWidget(_titulo);
    col->addWidget(_descripcion);
    // The gap depends on px, so it is set in a callback instead of once with a fixed number.
    alAjustar(this, [col] { col->setSpacing(px(4)); });
}

QString Titulo::titulo() const { return _titulo->text(); }
QString Titulo::descripcion() const { return _descripcion->text(); }
