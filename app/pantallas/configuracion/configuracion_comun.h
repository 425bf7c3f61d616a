#pragma once
// What the panels of the settings share: the administrator check every change makes, the check of a pasted
// project key, and the small pieces of layout the panels and their dialogs are built from.
#include "modelos.h"

#include <QString>
#include <functional>

class EstadoApp;
class Dialogo;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace configuracion {
// Whether a key pasted as the project's public key is in fact a server key (secret or service_role).
bool esClaveDeServidor(const QString& texto);
// The logged-in person when an administrator; otherwise ErrorPos. Every change of this section asks, so a
// screen left open after a change of person cannot act with rights the person does not have.
Usuario exigirAdmin(EstadoApp& estado);

// A panel's error line: red, wrapped, hidden until it has something to say.
QLabel* lineaError(QWidget* padre);
// A panel's column without margins, its spacing following the scale.
QVBoxLayout* columnaPanel(QWidget* w, double espacio = 14);
QPushButton* botonContornoPersonas(const QString& texto, QWidget* padre);
// "Cancelar" and the dialog's own action (its default button), which runs `aceptar` under the error guard.
void ponerAcciones(Dialogo* d, const QString& accion, std::function<void()> aceptar);
}  // namespace configuracion
