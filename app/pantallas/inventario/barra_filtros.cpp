/*
 * Holds the search text and the chosen category, and reports user changes through one signal,
 * cambio. The owner answers by reading texto() and categoria(), then calls actualizar to bring the
 * drop-down and the clear button into line. Resetting from code is silent, so after limpiar the
 * owner has to refresh by itself.
 */
#include "pantallas/inventario/barra_filtros.h"

#include "errores.h"
#include "escala.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/iconos.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {
constexpr Icono kLupaFiltros{0xe8b6, "search"};
constexpr Icono kCerrarFiltros{0xe5cd, "close"};
}  // namespace

BarraFiltros::BarraFiltros(Opciones o, QWidget* padre) : QWidget(padre) {
    _fila = new DisposicionFluida(12, 12, false, this);
    // Both builders add to _fila, so it must exist first, and their order sets the order on
    // screen: search, then category, then whatever agregar appends.
    construirBusqueda(o);
    construirCombo(o);
}

void BarraFiltros::construirBusqueda(const Opciones& o) {
    _busqueda = new QLineEdit;
    _busqueda->setObjectName(o.nombreBusqueda);
    _busqueda->setPlaceholderText(o.textoBusqueda);
    _busqueda->setAccessibleName(o.textoBusqueda);
    iconos::alInicio(_busqueda, kLupaFiltros, 20, colores::secundario);
    _borrarBusqueda =
        _busqueda->addAction(iconos::qicon(kCerrarFiltros, px(20), colores::secundario), QLineEdit::TrailingPosition);
    _borrarBusqueda->setToolTip(QStringLiteral("Borrar búsqueda"));
    _borrarBusqueda->setObjectName(QStringLiteral("borrarBusqueda"));
    _borrarBusqueda->setVisible(false);
    // Clearing through the field emits textChanged, so this click reaches cambio by the same path
    // as typing.
    connect(_borrarBusqueda, &QAction::triggered, this, [this] { _busqueda->clear(); });
    errores::conectar(_busqueda, &QLineEdit::textChanged, this, [this] { emit cambio(); });
    // The width is copied so that the callback does not refer to o, which ends with the
    // constructor.
    const int ancho = o.anchoBusqueda;
    alAjustar(_busqueda, [this, ancho] { _busqueda->setFixedWidth(px(ancho)); });
    _fila->addWidget(_busqueda);
}

void BarraFiltros::construirCombo(const Opciones& o) {
    auto* caja = new QWidget;
    auto* lc = new QHBoxLayout(caja);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(etiquetaEstilada(QStringLiteral("Categoría"), 14, 400, colores::secundario));
    _combo = new QComboBox;
    _combo->setObjectName(o.nombreCombo);
    _combo->setAccessibleName(QStringLiteral("Categoría"));
    if (o.comboConFoco)
        _combo->setFocusPolicy(Qt::StrongFocus);
    // activated fires only for a choice by the user, not for setCurrentIndex, so filling the list
    // in actualizar cannot change _categoria. Entry 0 is "Todas" and means no category.
    errores::conectar(_combo, &QComboBox::activated, this, [this](int i) {
        _categoria = i <= 0 ? std::nullopt : std::optional<QString>(_combo->itemData(i).toString());
        emit cambio();
    });
    lc->addWidget(_combo);
    const int ancho = o.anchoCombo;
    alAjustar(caja, [this, lc, ancho] {
        _combo->setFixedWidth(px(ancho));
        _combo->setMinimumHeight(px(44));
        lc->setSpacing(px(8));
    });
    _fila->addWidget(caja);
}

void BarraFiltros::agregar(QWidget* w) { _fila->addWidget(w); }

QString BarraFiltros::texto() const { return _busqueda->text(); }

void BarraFiltros::limpiar() {
    _categoria.reset();
    // Without the blocker, clear() would emit cambio in the middle of the reset. The drop-down and
    // the clear button keep their old look until actualizar runs.
    QSignalBlocker b(_busqueda);
    _busqueda->clear();
}

void BarraFiltros::actualizar(const QStringList& categorias, const std::optional<QString>& valor) {
    _borrarBusqueda->setVisible(!_busqueda->text().isEmpty());
    // Entry 0 is "Todas", so categories are shifted by one: in {"Bebidas", "Pan"}, "Pan" is at 1
    // and gives 2. A value not in the list gives -1 + 1 = 0, which shows "Todas".
    const int indice = valor ? static_cast<int>(categorias.indexOf(*valor)) + 1 : 0;
    if (categorias == _categorias && _combo->count() > 0 && _combo->currentIndex() == indice)
        return;
    // Made again whenever its value or its entries change, so it always shows the current value.
    _categorias = categorias;
    // Clearing and refilling moves the current index several times; blocking keeps those passing
    // values from listeners.
    QSignalBlocker b(_combo);
    _combo->clear();
    _combo->addItem(QStringLiteral("Todas"));
    for (const QString& c : categorias)
        _combo->addItem(c, c);
    _combo->setCurrentIndex(indice);
}
