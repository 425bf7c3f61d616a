#pragma once
class QWidget;

// Whether the keyboard put the focus where it is: a focus ring belongs only there, never where a click or the
// program moved it (a focused widget that goes away hands the focus on, and a click must not light that up).
namespace foco {
// Starts watching keys and clicks for the whole application (once; also done on first use).
void vigilar();
bool deTeclado(const QWidget* w);
}  // namespace foco
