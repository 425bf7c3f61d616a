#pragma once
// The small visual parts and dialog routines every screen uses, so notices, buttons, cards, headers, messages,
// confirmations and waits look and behave the same everywhere. None of them reads the database. Each widget has
// its own header, included here so that a screen takes them all at once; this file itself declares the free
// routines of namespace comunes.
#include "widgets/aparece.h"
#include "widgets/area_mensajes.h"
#include "widgets/aviso.h"
#include "widgets/boton_principal.h"
#include "widgets/campo_pesos.h"
#include "widgets/campo_pin.h"
#include "widgets/cifras.h"
#include "widgets/dato.h"
#include "widgets/destello.h"
#include "widgets/dialogo.h"
#include "widgets/dialogo_espera.h"
#include "widgets/disposicion_fluida.h"
#include "widgets/encabezado.h"
#include "widgets/estado_vacio.h"
#include "widgets/etiqueta.h"
#include "widgets/fila_valor.h"
#include "widgets/foco.h"
#include "widgets/formato_miles.h"
#include "widgets/iconos.h"
#include "widgets/monto_animado.h"
#include "widgets/movimiento.h"
#include "widgets/panel.h"
#include "widgets/progreso.h"
#include "widgets/promesa.h"
#include "widgets/reloj_chile.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <type_traits>

class QFrame;
class QLabel;
class QLayout;
class QWidget;
struct Producto;

namespace comunes {
void mostrarMensaje(QWidget* contexto, const QString& texto, bool error = false);
void mostrarMensajeEn(QWidget* area, const QString& texto, bool error = false);

// A screen just shown keeps the focus it gave to its own field; only when nothing inside it holds the focus
// does the screen itself take it, so that keys reach it. A dialog open over the window keeps the keyboard.
void enfocarPantalla(QWidget* pantalla);

// Yes (true) or no. cancelar absent: a one-button notice. peligroso: the yes button is red and never the
// default. enfocarCancelar: the question opens with the focus on the cancel button (a question about money,
// where an Enter must not say yes).
QCoro::Task<bool> confirmar(QWidget* contexto, QString accion, QString texto, QString titulo,
                            std::optional<QString> cancelar = QStringLiteral("Cancelar"), bool peligroso = false,
                            bool enfocarCancelar = false);

// The line under the wait dialog's bar.
QString textoEspera(std::optional<double> fraccion);

// A wrapping plain text of at most `lineas` lines: what does not fit ends the last line with an ellipsis.
QLabel* textoAcotado(const QString& texto, int lineas, QWidget* padre = nullptr);
// A one-pixel dividing line in the divider colour.
QFrame* divisor(QWidget* padre);
// Takes every item out of the layout, nested layouts included; their widgets are hidden and deleted later, so a
// widget whose own signal is being handled survives until it returns.
void vaciarCapa(QLayout* capa);

namespace detalle {
QPointer<DialogoEspera> abrirEspera(QWidget* contexto, const QString& titulo, Progreso* progreso);
void quitarEspera(QPointer<DialogoEspera>& d);
}  // namespace detalle

// Runs tarea(progreso) under a wait dialog that nothing can close, and returns its result. The dialog is gone
// when this returns or throws; a failure of the task reaches the caller unchanged.
template <typename F>
auto conEspera(QWidget* contexto, QString titulo, F tarea) -> std::invoke_result_t<F, Progreso&> {
    using R = typename std::invoke_result_t<F, Progreso&>::value_type;
    auto progreso = std::make_unique<Progreso>();
    QPointer<DialogoEspera> d = detalle::abrirEspera(contexto, titulo, progreso.get());
    try {
        if constexpr (std::is_void_v<R>) {
            co_await tarea(*progreso);
            detalle::quitarEspera(d);
        } else {
            R r = co_await tarea(*progreso);
            detalle::quitarEspera(d);
            co_return r;
        }
    } catch (...) {
        detalle::quitarEspera(d);
        throw;
    }
}

// "Stock: 1,5 kg", or "Sin stock" when the stock is 0 or below.
QString textoStock(const Producto& producto);
// Long date, ", " and time of day in Chile of a backup copy's time (its CopiaRespaldo::fecha).
QString fechaCopia(const QDateTime& fecha);
}  // namespace comunes
