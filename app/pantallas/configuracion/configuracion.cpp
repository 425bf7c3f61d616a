/*
 * Registers the settings page in the marco's table of screens and builds it. The constructor first
 * looks at who is logged in: without an administrator it leaves only a notice and returns, so no
 * section is created. Otherwise it stacks one panel per section in a scrolling column, and hands
 * each section the same EstadoApp. The page keeps no pointers to the sections. The scaled margins,
 * spacings and width come last, in the alAjustar callback.
 */
#include "pantallas/configuracion/configuracion.h"

#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/marco/marco.h"
#include "pantallas/configuracion/respaldo.h"
#include "pantallas/configuracion/seccion_apariencia.h"
#include "pantallas/configuracion/seccion_boleta.h"
#include "pantallas/configuracion/seccion_personas.h"
#include "pantallas/configuracion/seccion_sincronizacion.h"
#include "pantallas/configuracion/seccion_tienda.h"
#include "pantallas/configuracion/titulo_panel.h"
#include "plataforma/respaldo.h"
#include "widgets/area_desplazable.h"
#include "widgets/comunes.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The constant exists only so that its initialiser runs at program start and fills in the table
// entry. The page is created later, when the stored function is called; it gets no parent there,
// so the caller has to place it.
const bool registradaConfiguracion = [] {
    marco::pantallas()[Seccion::configuracion] = [](EstadoApp& e) -> QWidget* { return new PantallaConfiguracion(e); };
    return true;
}();
}  // namespace

PantallaConfiguracion::PantallaConfiguracion(EstadoApp& estado, QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("pantallaConfiguracion"));
    auto* exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    const std::optional<Usuario>& u = AlcanceApp::leer(estado).usuario();
    // The optional is empty when nobody is logged in, so it is tested before its content is read.
    if (!u || !u->esAdmin()) {
        exterior->addWidget(new EstadoVacio(iconos::candado, QStringLiteral("Solo para administradores"),
                                            QStringLiteral("Pide a un administrador que entre con su PIN."),
                                            nullptr, this));
        return;
    }
    auto* desplazable = area_desplazable::vertical(this);
    desplazable->setObjectName(QStringLiteral("desplazableConfiguracion"));
    exterior->addWidget(desplazable);
    auto* pagina = new QWidget;
    pagina->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(pagina);
    col->addWidget(new Encabezado(QStringLiteral("Configuración"), QStringLiteral("Solo administradores"), {}, pagina));
    auto* columna = new QWidget(pagina);
    columna->setObjectName(QStringLiteral("columnaConfiguracion"));
    auto* paneles = new QVBoxLayout(columna);
    paneles->setContentsMargins(0, 0, 0, 0);
    // Appends to the column, so the order of the calls below is the order of the panels from top
    // to bottom.
    auto panel = [columna, paneles](QWidget* contenido) {
        auto* p = new Panel(contenido, 24, columna);
        paneles->addWidget(p);
        return p;
    };
    // The section is passed as a function, not as a finished widget, so an exception in its
    // constructor arises inside construirParte.
    panel(errores::construirParte([&] { return new SeccionTienda(estado); }));
    panel(errores::construirParte([&] { return new SeccionApariencia(estado); }));
    panel(errores::construirParte([&] { return new SeccionBoleta(estado); }));
    panel(errores::construirParte([&] { return new SeccionPersonas(estado); }));
    // Without a Respaldos object this panel is left out and the next one moves up.
    if (Respaldos* r = estado.respaldos()) {
        panel(errores::construirParte([&]() -> QWidget* {
            auto* titulo = new Titulo(
                QStringLiteral("Respaldo"),
                QStringLiteral("La tarvo guarda sola una copia de productos, ventas, clientes y PIN cada dos horas y al "
                               "cerrar el turno. De vez en cuando guarda también una en un pendrive, por si el "
                               "computador se echa a perder. Las fotos de productos no van en la copia."));
            return new SeccionRespaldo(estado, *r, titulo);
        }));
    }
    panel(errores::construirParte([&] { return new SeccionSincronizacion(estado); }));
    // In a row with a stretch, so the page's height is worked out for the column's real width (capped at its
    // maximum), not for the whole page's width; otherwise wrapped texts take more height than was reserved.
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(columna, 1);
    fila->addStretch(0);
    col->addLayout(fila);
    col->addStretch(1);
    // The page's layout must be in place before this call, which also gives the page, created
    // without a parent, to the scroll area.
    desplazable->setWidget(pagina);
    pagina->setAutoFillBackground(false);  // setWidget turns it on
    // With px(n) equal to n, a page 1000 wide leaves 952 between its margins: the column takes 760
    // and the stretch beside it 192. On a page 600 wide the column gets all 552.
    alAjustar(this, [col, paneles, columna] {
        col->setContentsMargins(px(24), px(24), px(24), px(24));
        col->setSpacing(px(20));
        paneles->setSpacing(px(20));
        columna->setMaximumWidth(px(760));
    });
    // The column takes the page's width up to its maximum.
    columna->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}
