/*
 * Lets the user choose a unit, create one or correct a custom one. The list is rebuilt from the
 * repository after each choice or dialog, with the current unit selected again by its code.
 * Choosing and correcting are coroutines that wait for a dialog, so the widget may be gone when
 * they resume. Accepted results pass through cambiar(), which updates the field before telling the
 * owner.
 */
#include "widgets/campo_unidad.h"

#include "catalogo.h"
#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pos.h"
#include "tema.h"
#include "widgets/campo_categoria.h"
#include "widgets/campo_texto.h"
#include "widgets/dialogo_unidad.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

// Stored as item data in the same place as the unit codes, so elegir() can tell the creation entry
// from a real unit.
const QString CampoUnidad::kCrear = QStringLiteral("__crear__");

namespace campo_unidad {
QString texto(const Unidad& u) {
    return u.integrada() ? u.nombre + QStringLiteral(" (") + u.abreviatura + QLatin1Char(')') : u.nombre;
}

QString textoUso(qint64 n) {
    if (n == 0)
        return QStringLiteral("Sin productos");
    if (n == 1)
        return QStringLiteral("1 producto");
    return dinero::formatearCantidad(n * 1000) + QStringLiteral(" productos");
}
}  // namespace campo_unidad

// ------------------------------------------------------------------------------------------------ CampoUnidad
CampoUnidad::CampoUnidad(EstadoApp& estado, Unidad unidad, QString etiqueta, QWidget* padre)
    : QWidget(padre), _estado(estado), _unidad(std::move(unidad)) {
    setObjectName(QStringLiteral("campo_unidad"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto* l = new QLabel(etiqueta, this);
    l->setProperty("estilo", "etiquetaCampo");
    col->addWidget(l);
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    _desplegable = campo_texto::nuevoDesplegable(this);
    _desplegable->setObjectName(QStringLiteral("desplegableUnidad"));
    _desplegable->setAccessibleName(etiqueta);
    l->setBuddy(_desplegable);
    fila->addWidget(_desplegable, 1);
    _lapiz = iconos::boton(iconos::lapiz, colores::secundario, QStringLiteral("Corregir nombre de la unidad"), this);
    _lapiz->setObjectName(QStringLiteral("lapizUnidad"));
    fila->addWidget(_lapiz, 0, Qt::AlignTop);
    col->addLayout(fila);
    alAjustar(this, [col, fila] {
        col->setSpacing(px(4));
        fila->setSpacing(px(4));
    });
    // activated comes only from the user's choice, so the setCurrentIndex in reconstruir() does
    // not start elegir() again.
    connect(_desplegable, &QComboBox::activated, this, [this](int i) { errores::lanzar(elegir(i)); });
    connect(_lapiz, &QToolButton::clicked, this, [this] { errores::lanzar(corregir()); });
    reconstruir();
}

void CampoUnidad::reconstruir() {
    // Read at every build: a unit created or hidden elsewhere shows here the next time.
    RepoProductos& repo = _estado.pos().productos();
    _ofrecidas = repo.unidades(false);
    // A unit hidden from the choosers may still be the current one; adding it here lets findData
    // select it below instead of leaving the field blank.
    if (!_ofrecidas.contains(_unidad))
        _ofrecidas.append(_unidad);
    // Clearing and refilling moves the current index several times; blocking signals keeps those
    // passing states from listeners.
    const QSignalBlocker b(_desplegable);
    _desplegable->clear();
    for (const Unidad& u : _ofrecidas)
        _desplegable->addItem(campo_unidad::texto(u), u.codigo);
    const QColor marca = Colores::marca();
    _desplegable->addItem(iconos::qicon(iconos::mas, px(20), marca), QStringLiteral("Crear unidad nueva…"), kCrear);
    const int ultimo = _desplegable->count() - 1;
    // The drop-down's delegate reads these two roles, which is how this entry gets its own colour
    // and weight.
    _desplegable->setItemData(ultimo, marca, Qt::ForegroundRole);
    _desplegable->setItemData(ultimo, fuente(16, QFont::DemiBold), Qt::FontRole);
    _desplegable->setCurrentIndex(_desplegable->findData(_unidad.codigo));
    _lapiz->setVisible(!_unidad.integrada());
}

void CampoUnidad::ponerUnidad(const Unidad& unidad) {
    _unidad = unidad;
    reconstruir();
}

void CampoUnidad::cambiar(const Unidad& u) {
    _unidad = u;
    // Rebuilt before the callback, so an owner that reads the field from alCambiar already finds
    // the new unit.
    reconstruir();
    if (alCambiar)
        alCambiar(u);
}

QCoro::Task<void> CampoUnidad::elegir(int i) {
    // The method is public, so the index may come from outside; one out of range does nothing.
    if (i < 0 || i >= _desplegable->count())
        co_return;
    const QString codigo = _desplegable->itemData(i).toString();
    if (codigo != kCrear) {
        cambiar(Unidad::desdeCodigo(codigo));
        co_return;
    }
    QPointer<CampoUnidad> yo(this);
    auto tarea = DialogoUnidad::abrir(this, _estado.pos(), campo_categoria::actor(_estado), std::nullopt);
    const std::optional<Unidad> nueva = co_await tarea;
    // The field can be destroyed while the dialog is open. After the wait no member may be touched
    // until this check has passed.
    if (!yo)
        co_return;
    ++_version;
    // On cancel the drop-down still stands on the creation entry; rebuilding selects the previous
    // unit again, without calling alCambiar.
    if (nueva)
        cambiar(*nueva);
    else
        reconstruir();
}

QCoro::Task<void> CampoUnidad::corregir() {
    // The pencil is hidden for built-in units, but this public method can be called directly, so
    // it refuses them itself.
    if (_unidad.integrada())
        co_return;
    QPointer<CampoUnidad> yo(this);
    // Passing the current unit opens the dialog to correct it, where elegir() passes nullopt to
    // create one.
    auto tarea = DialogoUnidad::abrir(this, _estado.pos(), campo_categoria::actor(_estado), _unidad);
    const std::optional<Unidad> nueva = co_await tarea;
    if (!yo)
        co_return;
    ++_version;
    if (nueva)
        cambiar(*nueva);
    else
        reconstruir();
}
