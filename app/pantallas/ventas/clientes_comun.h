#pragma once
// What the customers' section and the register's customer picker share.
#include "modelos.h"
#include "widgets/iconos.h"

#include <QString>

class EstadoApp;
class QLineEdit;
class QPushButton;
class QWidget;

namespace clientes_ui {
inline constexpr Icono personaAgregar{0xe7fe, "person_add"};

// The first user-perceived character of the name in upper case, "?" for an empty name.
QString inicial(const QString& nombre);
// "RUT …", the telephone and "Desactivado", the present ones joined by " · ".
QString subtitulo(const Cliente& c);
// A search field with its icon and, while it holds text, a clear button.
QLineEdit* campoBusqueda(QWidget* padre, double tamanoTexto);
// Whether the logged-in person is an administrator.
bool esAdmin(EstadoApp& estado);
// An outlined button with its icon, the icon following the scale.
QPushButton* botonContorno(const QString& texto, Icono icono, QWidget* padre);
}  // namespace clientes_ui
