/*
 * Shows one end of the date range as a labelled button, sizing its calendar icon to the scale.
 */
#include "pantallas/ventas/boton_fecha.h"

#include "escala.h"
#include "pantallas/ventas/barra_filtros_ventas.h"
#include "tema.h"
#include "widgets/comunes.h"

#include <QDate>

namespace {
constexpr Icono iconoCalendario{0xe935, "calendar_today"};
}  // namespace

BotonFecha::BotonFecha(const QString& etiqueta, QWidget* padre) : QPushButton(padre), _etiqueta(etiqueta) {
    setProperty("tipo", "contorno");
    setFocusPolicy(Qt::TabFocus);
    alAjustar(this, [this] {
        setIcon(iconos::qicon(iconoCalendario, px(20), colores::texto));
        setIconSize(QSize(px(20), px(20)));
    });
}

// The button has no text until this is called. The date format is shared with the bar's texto(),
// so both read alike.
void BotonFecha::ponerFecha(const QDate& fecha) {
    setText(_etiqueta + QStringLiteral(": ") + BarraFiltrosVentas::fecha(fecha));
}
