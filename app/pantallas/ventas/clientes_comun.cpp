/*
 * Small helpers for customer views: the administrator check, an outlined button, the search field
 * and the short texts that describe a customer. They keep no state of their own. Icons and font
 * sizes that depend on px() are set inside alAjustar callbacks, so they can be worked out again
 * for another scale.
 */
#include "pantallas/ventas/clientes_comun.h"

#include "db/clientes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pos.h"
#include "tema.h"
#include "widgets/campo_texto.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/interruptor.h"
#include "widgets/lista_larga.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
inline constexpr Icono lupa{0xe8b6, "search"};
}  // namespace

namespace clientes_ui {
// False when nobody is logged in; the first test also keeps the second from using a missing user.
bool esAdmin(EstadoApp& estado) { return estado.usuario() && estado.usuario()->esAdmin(); }

// Takes focus by Tab but not by click, so clicking it leaves the keyboard focus where it was.
// padre may be null if the caller places the button in a layout.
QPushButton* botonContorno(const QString& texto, Icono icono, QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setFocusPolicy(Qt::TabFocus);
    alAjustar(b, [b, icono] {
        b->setIcon(iconos::qicon(icono, px(20), colores::texto));
        b->setIconSize(QSize(px(20), px(20)));
    });
    return b;
}

QString inicial(const QString& nombre) {
    const QString t = nombre.trimmed();
    if (t.isEmpty())
        return QStringLiteral("?");
    // Cuts at the first grapheme boundary, not after one QChar: an "n" followed by a combining
    // tilde is two units but gives one whole "Ñ".
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, t);
    const qsizetype fin = f.toNextBoundary();
    return t.left(fin > 0 ? fin : 1).toUpper();
}

// An empty RUT or phone is treated like a missing one, so no stray separator appears. A
// deactivated customer with RUT 1-9 and no phone gives "RUT 1-9 · Desactivado"; an active one with
// neither gives an empty string.
QString subtitulo(const Cliente& c) {
    QStringList partes;
    if (c.rut && !c.rut->isEmpty())
        partes << QStringLiteral("RUT ") + *c.rut;
    if (c.telefono && !c.telefono->isEmpty())
        partes << *c.telefono;
    if (!c.activo)
        partes << QStringLiteral("Desactivado");
    return partes.join(QStringLiteral(" · "));
}

QLineEdit* campoBusqueda(QWidget* padre, double tamanoTexto) {
    auto* e = new QLineEdit(padre);
    e->setPlaceholderText(QStringLiteral("Buscar por nombre, RUT o teléfono"));
    iconos::alInicio(e, lupa, 22, colores::secundario);
    auto* limpiar = e->addAction(QIcon(), QLineEdit::TrailingPosition);
    limpiar->setToolTip(QStringLiteral("Borrar búsqueda"));
    limpiar->setObjectName(QStringLiteral("borrarBusqueda"));
    // The field starts empty and textChanged has not fired yet, so the action is hidden by hand.
    limpiar->setVisible(false);
    QObject::connect(limpiar, &QAction::triggered, e, [e] {
        // clear() emits textChanged, which hides this action and lets the owner's search run
        // again.
        e->clear();
        e->setFocus();
    });
    QObject::connect(e, &QLineEdit::textChanged, limpiar, [limpiar](const QString& t) { limpiar->setVisible(!t.isEmpty()); });
    alAjustar(e, [e, limpiar, tamanoTexto] {
        limpiar->setIcon(iconos::qicon(iconos::cerrar, px(20), colores::secundario));
        e->setStyleSheet(QStringLiteral("QLineEdit { font-size: %1px; }").arg(px(tamanoTexto)));
    });
    return e;
}
}  // namespace clientes_ui
