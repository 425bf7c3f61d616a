#pragma once
// What the frame's pieces share: the sections' screens and titles, initials, the low-stock badge's text and
// the white background of the bars.
#include "estado.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace marco {
// Initials of a name: first character of the first and last words, upper-cased; "?" without words.
QString iniciales(const QString& nombre);
// The low-stock badge: none below 1, the number up to 999, "999+" beyond.
std::optional<QString> textoInsignia(qint64 n);
// Screens of the sections, by section; a section without one shows its title and an empty state.
std::map<Seccion, std::function<QWidget*(EstadoApp&)>>& pantallas();
// Sections whose screen can also be made without its widgets (a PiezasPorConstruir), for a frame built by pieces.
std::map<Seccion, std::function<QWidget*(EstadoApp&)>>& pantallasPorPiezas();
QString tituloSeccion(Seccion s);
// A bar's white background with its border line on the right, at the bottom, or both.
void pintarFondoBlanco(QWidget* w, bool bordeDerecho, bool bordeInferior);
}  // namespace marco

// A screen made without its widgets and built a piece per call, so that whatever waits for it keeps drawing
// between the pieces.
class PiezasPorConstruir {
public:
    virtual ~PiezasPorConstruir() = default;
    // Builds the next piece; false once the screen is whole.
    virtual bool construirPieza() = 0;
};
