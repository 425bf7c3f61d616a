#pragma once
// Small pieces the inventory's parts share: the count with its word, the look of a toggle chip and of the
// section's buttons, and names drawn on a few lines.
#include "widgets/iconos.h"

#include <QFont>
#include <QString>
#include <optional>

class QPainter;
class QPushButton;
class QRectF;

namespace inventario {
// "1 producto", "2.500 productos": the count with "." every three digits and the word for it.
QString plural(qint64 n, const QString& singular, const QString& plural);
// The look of a toggle chip (filters of the inventory, the import preview).
void estiloChip(QPushButton* chip);
// A button with a border and an icon in the text's colour (the section's header actions).
QPushButton* botonContorno(const QString& texto, Icono icono, const QString& nombre);
// A button drawn as text, with an optional icon in the focus colour ("Limpiar filtros", the order).
QPushButton* botonTexto(const QString& texto, std::optional<Icono> icono, const QString& nombre);
// How many lines (1..maximo) texto takes at width ancho.
int lineas(const QString& texto, const QFont& f, double ancho, int maximo);
// Draws texto in r on at most `lineas` lines, the last one cut with an ellipsis when the rest does not fit;
// vertically centred in r.
void dibujarLineas(QPainter& p, const QRectF& r, const QString& texto, const QFont& f, int lineas,
                    Qt::Alignment horizontal);
}  // namespace inventario
