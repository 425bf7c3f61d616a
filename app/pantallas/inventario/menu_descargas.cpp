/*
 * Fills a popup menu with rows of icon, title and subtitle, and reports the chosen one as a
 * Descarga value through the signal descargar. The menu is empty until aboutToShow runs llenar,
 * which discards the old entries and builds new ones from the current state. Producing the
 * spreadsheet is left to whoever receives the signal.
 */
#include "pantallas/inventario/menu_descargas.h"

#include "errores.h"
#include "escala.h"
#include "pos.h"
#include "rubros.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/iconos.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {
constexpr Icono kLibroDescargas{0xea19, "menu_book"};
constexpr Icono kTabla{0xe873, "description"};
constexpr Icono kCuadricula{0xe3ec, "grid_on"};

// The row of a menu entry: an icon before a title over a grey subtitle.
QWidget* entradaMenu(Icono icono, const QString& titulo, const QString& subtitulo) {
    auto* w = new QWidget;
    auto* fila = new QHBoxLayout(w);
    // These sizes are read once, without alAjustar: the rows are rebuilt at each opening and so
    // take the scale of that moment.
    fila->setContentsMargins(px(16), px(10), px(20), px(10));
    fila->setSpacing(px(14));
    fila->addWidget(new VistaIcono(icono, 24, colores::texto), 0, Qt::AlignVCenter);
    auto* col = new QVBoxLayout;
    col->setSpacing(px(2));
    col->addWidget(etiquetaEstilada(titulo, 16, 600));
    col->addWidget(etiquetaEstilada(subtitulo, 14, 400, colores::secundario));
    fila->addLayout(col, 1);
    w->setAttribute(Qt::WA_Hover);
    w->setStyleSheet(QStringLiteral("QWidget:hover { background: %1; }").arg(colores::neutro.name()));
    return w;
}
}  // namespace

// Gives the entry's object name in llenar, so changing a text changes the name by which the action
// is found.
QString textoDescarga(Descarga d) {
    switch (d) {
    case Descarga::misProductos:
        return QStringLiteral("_Descarga.misProductos");
    case Descarga::catalogo:
        return QStringLiteral("_Descarga.catalogo");
    case Descarga::plantilla:
        return QStringLiteral("_Descarga.plantilla");
    }
    return {};
}

MenuDescargas::MenuDescargas(EstadoApp& estado, QWidget* padre) : QMenu(padre), _estado(estado) {
    setObjectName(QStringLiteral("menuDescargas"));
    // aboutToShow comes before the menu appears, so the entries exist by the time it is displayed.
    // The state is kept by reference and must outlive the menu.
    errores::conectar(this, &QMenu::aboutToShow, this, [this] { llenar(); });
}

void MenuDescargas::llenar() {
    // clear deletes the actions this menu owns, and each action owns its row widget, so repeated
    // openings do not pile up entries.
    clear();
    const std::optional<Rubro> rubro = RubroDeLaTienda::rubro(_estado.pos());
    const std::tuple<Descarga, Icono, QString, QString> entradas[] = {
        {Descarga::misProductos, kTabla, QStringLiteral("Mis productos"),
         QStringLiteral("Para cambiar precios o stock en Excel y volver a cargarlo")},
        {Descarga::catalogo, kLibroDescargas, AyudasDelRubro::nombreCatalogo(rubro),
         QStringLiteral("Borra lo que no vendes, pon tus precios y cárgalo")},
        {Descarga::plantilla, kCuadricula, QStringLiteral("Plantilla vacía"),
         QStringLiteral("Ejemplo del formato, para armar tu lista desde cero")}};
    for (const auto& [d, icono, titulo, subtitulo] : entradas) {
        auto* a = new QWidgetAction(this);
        a->setDefaultWidget(entradaMenu(icono, titulo, subtitulo));
        a->setText(titulo);
        a->setObjectName(textoDescarga(d));
        // A plain copy for the lambda: C++17 does not let it capture a structured binding, and the
        // array is gone when the action is triggered.
        const Descarga valor = d;
        errores::conectar(a, &QAction::triggered, this, [this, valor] { emit descargar(valor); });
        addAction(a);
    }
}
