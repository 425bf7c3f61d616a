#pragma once
// What every part of the register shares: its icons, its modes, and the size step the parts are built at with
// the small pieces (texts, icon buttons, outlined buttons) they build at that step.
#include "widgets/iconos.h"

#include <QColor>
#include <QString>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// What the right panel of the register shows: the sale being rung up, its payment or the sale just registered.
enum class Modo { venta, cobro, lista };

namespace tarvo_iconos {
inline constexpr Icono lupa{0xe8b6, "search"};
inline constexpr Icono cerrar{0xe5cd, "close"};
inline constexpr Icono cuadricula{0xe5c3, "apps"};
inline constexpr Icono lupaTachada{0xea76, "search_off"};
inline constexpr Icono billetes{0xef63, "payments"};
inline constexpr Icono tarjeta{0xe870, "credit_card"};
inline constexpr Icono flechasCruzadas{0xe8d4, "swap_horiz"};
inline constexpr Icono pausa{0xe034, "pause"};
inline constexpr Icono basurero{0xe872, "delete"};
inline constexpr Icono personaContorno{0xe7ff, "person_outline"};
inline constexpr Icono personaAgregar{0xe7fe, "person_add"};
inline constexpr Icono persona{0xe7fd, "person"};
inline constexpr Icono menos{0xe15b, "remove"};
inline constexpr Icono mas{0xe145, "add"};
inline constexpr Icono letraMenor{0xeadd, "text_decrease"};
inline constexpr Icono letraMayor{0xeae2, "text_increase"};
inline constexpr Icono flechaAtras{0xe5c4, "arrow_back"};
inline constexpr Icono escaner{0xf206, "qr_code_scanner"};
inline constexpr Icono agregarAlCarro{0xe854, "add_shopping_cart"};
inline constexpr Icono inventario{0xe179, "inventory"};
inline constexpr Icono boleta{0xef6e, "receipt_long"};
}  // namespace tarvo_iconos

// The size step a part of the register is built at (1.0 the normal one; the cashier's A− / A+ change it) and the
// pieces it builds with it. A part inherits it; a new step builds the part's widgets again.
class PasoTarvo {
protected:
    double d(double n) const;  // a length at the step in force, in window pixels
    QLabel* _texto(const QString& t, double tamano, int peso, QColor color, QWidget* padre) const;
    QToolButton* _botonIcono(Icono icono, double tamano, QColor color, const QString& ayuda, QWidget* padre) const;
    QPushButton* _botonContorno(const QString& t, std::optional<Icono> icono, QWidget* padre) const;

    double _k = 1.0;  // the step the widgets were built for
};

class QScrollArea;
namespace tarvo_piezas {
// Fills a view with one scroll area (which never takes the focus): the view scrolls when its panel is shorter.
QScrollArea* llenarConDesplazable(QWidget* vista);
}  // namespace tarvo_piezas

namespace tarvo_piezas {
// Takes out a part's layout and every widget in it, before the part is built again at another step.
void vaciar(QWidget* parte);
}  // namespace tarvo_piezas
