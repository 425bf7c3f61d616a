/*
 * Shows the marked catalogue items as editable rows, with a placeholder when there are none and a
 * footer button to add them. Data comes in through actualizar, which sets the title and
 * visibility, then reconciles the rows, then the button. User actions go out as the signals
 * quitar, quitarTodos and agregar; the panel does not change the elections itself, so its owner
 * has to call actualizar again after a change. Rows are kept in _filas by item code, while
 * _columna holds their order on screen.
 */
#include "pantallas/inventario/panel_elegidos.h"

#include "errores.h"
#include "escala.h"
#include "pantallas/inventario/eleccion_catalogo.h"
#include "pantallas/inventario/fila_elegida.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/iconos.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr Icono kMasElegidos{0xe145, "add"};
}  // namespace

// Builds the fixed frame; the title's text and the choice between placeholder and list are left to
// actualizar. The placeholder and the list share the same stretch, as they take turns in the same
// space. construirLista has to run before the alAjustar callback is set up, because that callback
// uses _columna.
PanelElegidos::PanelElegidos(QWidget* padre) : QWidget(padre) {
    auto* ce = new QVBoxLayout(this);
    ce->setContentsMargins(0, 0, 0, 0);
    ce->setSpacing(0);
    auto* cabecera = new QHBoxLayout;
    _titulo = etiquetaEstilada(QString(), 18, 600);
    _titulo->setObjectName(QStringLiteral("tituloElegidos"));
    cabecera->addWidget(_titulo, 1);
    _quitarTodos = new QPushButton(QStringLiteral("Quitar todos"));
    _quitarTodos->setObjectName(QStringLiteral("quitarTodos"));
    _quitarTodos->setProperty("tipo", QStringLiteral("texto"));
    _quitarTodos->setFocusPolicy(Qt::TabFocus);
    errores::conectar(_quitarTodos, &QPushButton::clicked, this, [this] { emit quitarTodos(); });
    cabecera->addWidget(_quitarTodos);
    ce->addLayout(cabecera);
    auto* divisor = new QFrame;
    divisor->setProperty("divisor", true);
    divisor->setFixedHeight(1);
    ce->addWidget(divisor);
    _vacio = new EstadoVacio(iconos::dedoTocando, QStringLiteral("Toca un producto de la lista"),
                             QStringLiteral("Aparecerá aquí para que pongas tu precio y cuántos tienes."));
    _vacio->setObjectName(QStringLiteral("vacioElegidos"));
    ce->addWidget(_vacio, 1);
    ce->addWidget(construirLista(), 1);
    ce->addWidget(construirPie());
    alAjustar(this, [this, cabecera] {
        cabecera->setContentsMargins(px(20), px(16), px(12), px(8));
        _columna->setContentsMargins(0, px(8), 0, px(8));
    });
}

QWidget* PanelElegidos::construirLista() {
    auto* desplazable = new QScrollArea;
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidgetResizable(true);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's white shows through: a scroll area fills its viewport with the page grey.
    desplazable->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    desplazable->viewport()->setAutoFillBackground(false);
    auto* lista = new QWidget;
    _columna = new QVBoxLayout(lista);
    _columna->setSpacing(0);
    // The stretch at the end takes the spare height, so a few rows stay together at the top.
    _columna->addStretch(1);
    desplazable->setWidget(lista);
    lista->setAutoFillBackground(false);  // setWidget turns it on
    _desplazable = desplazable;
    return desplazable;
}

QWidget* PanelElegidos::construirPie() {
    _pie = new QWidget;
    auto* cp = new QVBoxLayout(_pie);
    cp->addWidget(new Aviso(QStringLiteral("Los precios son de referencia. Cámbialos por los de tu tienda si es necesario."),
                            TipoAviso::info));
    // A provisional caption with no action: actualizarBoton swaps the button for one with the
    // right text and sets what a press does.
    _agregar = new BotonPrincipal(QStringLiteral("Agregar"), {});
    _agregar->setObjectName(QStringLiteral("agregarElegidos"));
    _agregar->ponerIcono(kMasElegidos);
    _agregar->ponerGrande(true);
    _agregar->ponerAnchoCompleto(true);
    cp->addWidget(_agregar);
    alAjustar(_pie, [cp] {
        cp->setContentsMargins(px(20), px(8), px(20), px(20));
        cp->setSpacing(px(12));
    });
    return _pie;
}

// Returns null for a code with no row. The pointer should not be kept across a call to actualizar,
// which may retire the row.
FilaElegida* PanelElegidos::fila(const QString& codigo) const {
    auto it = _filas.find(codigo);
    return it == _filas.end() ? nullptr : it->second.data();
}

void PanelElegidos::mostrarErrores() {
    for (const auto& [codigo, fila] : _filas)
        if (fila)
            fila->mostrarErrores();
}

void PanelElegidos::actualizar(const std::vector<std::unique_ptr<Eleccion>>& elecciones, bool agregando) {
    const auto marcados = elecciones.size();
    // With 3 marked items the title reads "Para agregar (3)"; with none, the number is dropped and
    // the placeholder replaces list and footer.
    _titulo->setText(marcados == 0 ? QStringLiteral("Para agregar")
                                   : QStringLiteral("Para agregar (") + QString::number(marcados) + QLatin1Char(')'));
    _quitarTodos->setVisible(marcados > 0);
    _vacio->setVisible(marcados == 0);
    _desplazable->setVisible(marcados > 0);
    _pie->setVisible(marcados > 0);
    actualizarFilas(elecciones);
    actualizarBoton(static_cast<qsizetype>(marcados), agregando);
}

// Works in two passes: first it drops rows whose item is gone, then it empties the column and
// refills it in the order of elecciones. The map is sorted by code, so it cannot supply that
// order. Codes must be distinct within elecciones, since two equal ones would share a row.
void PanelElegidos::actualizarFilas(const std::vector<std::unique_ptr<Eleccion>>& elecciones) {
    // Rows by item code: kept while their item stays marked, so typed values and focus survive.
    for (auto it = _filas.begin(); it != _filas.end();) {
        const bool sigue = std::any_of(elecciones.begin(), elecciones.end(),
                                       [&](const auto& e) { return e->item.codigo == it->first; });
        // The same code is not enough: an item unmarked and marked again has a new Eleccion, while
        // the old row was made from the previous one. The address stored in "eleccion" tells them
        // apart, and the unique_ptr keeps that address steady when the vector grows.
        const bool misma = sigue && it->second &&
                           std::any_of(elecciones.begin(), elecciones.end(), [&](const auto& e) {
                               return e->item.codigo == it->first && it->second->property("eleccion").value<void*>() == e.get();
                           });
        if (!misma) {
            if (it->second) {
                _columna->removeWidget(it->second);
                // Hidden at once but deleted later, because this call may come from the row's own
                // callback through quitar, with the row's code still running.
                it->second->hide();
                it->second->deleteLater();
            }
            it = _filas.erase(it);
        } else {
            ++it;
        }
    }
    // Lay the rows out in marking order, dividers between them.
    while (_columna->count() > 0) {
        // takeAt hands over the layout item but not its widget. Rows therefore survive as children
        // of the list, dividers are thrown away to be made again, and the stretch has no widget.
        QLayoutItem* item = _columna->takeAt(0);
        if (item->widget() && item->widget()->property("divisorElegidos").toBool())
            item->widget()->deleteLater();
        delete item;
    }
    bool primero = true;
    for (const auto& e : elecciones) {
        // A divider goes before each row but the first: three rows get two dividers.
        if (!primero) {
            auto* marco = new QWidget;
            marco->setProperty("divisorElegidos", true);
            auto* l = new QHBoxLayout(marco);
            l->setContentsMargins(px(20), 0, px(20), 0);
            auto* d = new QFrame;
            d->setProperty("divisor", true);
            d->setFixedHeight(1);
            l->addWidget(d);
            _columna->addWidget(marco);
        }
        primero = false;
        // For a new code the lookup inserts a null pointer, which the test below turns into a new
        // row; a kept row is reused as it is.
        auto& fila = _filas[e->item.codigo];
        if (!fila) {
            // The code is copied into the callback, so it does not depend on the Eleccion still
            // existing when the row is removed.
            const QString codigo = e->item.codigo;
            QPointer<PanelElegidos> yo(this);
            fila = new FilaElegida(*e, [yo, codigo] {
                if (yo)
                    emit yo->quitar(codigo);
            });
            fila->setProperty("eleccion", QVariant::fromValue<void*>(e.get()));
        }
        _columna->addWidget(fila);
        fila->show();
    }
    // Emptying the column also removed the stretch, so it is put back after the last row.
    _columna->addStretch(1);
}

void PanelElegidos::actualizarBoton(qsizetype marcados, bool agregando) {
    // agregando wins over the count. Otherwise 1 gives "Agregar 1 producto" and 5 gives "Agregar 5
    // productos".
    const QString textoBoton = agregando      ? QStringLiteral("Agregando…")
                               : marcados == 1 ? QStringLiteral("Agregar 1 producto")
                                               : QStringLiteral("Agregar ") + QString::number(marcados) +
                                                     QStringLiteral(" productos");
    if (_agregar->texto() != textoBoton) {
        // The main button's caption is fixed when it is made: a new one takes its place.
        auto* nuevo = new BotonPrincipal(textoBoton, {});
        nuevo->setObjectName(QStringLiteral("agregarElegidos"));
        nuevo->ponerIcono(kMasElegidos);
        nuevo->ponerGrande(true);
        nuevo->ponerAnchoCompleto(true);
        // replaceWidget returns the old button's layout item, which the caller must delete. The
        // button itself goes through deleteLater, since its own click may have led here. Pointers
        // obtained earlier from botonAgregar then refer to the retired button.
        delete _pie->layout()->replaceWidget(_agregar, nuevo);
        _agregar->hide();
        _agregar->deleteLater();
        _agregar = nuevo;
    }
    QPointer<PanelElegidos> yo(this);
    // Set on each update, because a replacement button starts without an action. While agregando
    // the empty function keeps a second press from emitting agregar again.
    _agregar->ponerAlPresionar(agregando ? std::function<void()>() : std::function<void()>([yo] {
        if (yo)
            emit yo->agregar();
    }));
}
