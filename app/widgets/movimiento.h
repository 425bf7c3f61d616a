#pragma once
#include <QEasingCurve>
#include <optional>

class QVariant;
class QVariantAnimation;
class QWidget;

// Every animation takes its duration from here, so reduced motion turns all of them off at once.
class Movimiento {
public:
    Movimiento() = delete;
    // Zero when animations are off (TARVO_SIN_ANIMACIONES=1 or forced), else ms unchanged.
    static int duracion(const QWidget* contexto, int ms);
    static bool reducido(const QWidget* contexto);
    // Tests and screenshots: force reduced motion on or off; nullopt goes back to the environment.
    static void forzarReducido(std::optional<bool> valor);
    // The entry curve cubic (0.16, 1.0, 0.3, 1.0).
    static QEasingCurve curvaEntrada();
    // Runs a from desde to hasta in ms; with no time at all it jumps to hasta at once (Qt would still wait for a
    // timer tick).
    static void animar(QVariantAnimation& a, QVariant desde, QVariant hasta, int ms);
};
