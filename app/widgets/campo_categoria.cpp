/*
 * Runs a category chooser made of a drop-down, a pencil and a line of help or error. _valor holds
 * the choice, and reconstruir rebuilds the drop-down, help text and pencil from it and from the
 * names that ofrecidas merges. elegir and corregir may wait for a dialog; a new choice or name
 * then goes through poner, which rebuilds and emits cambio if the value differs. ponerValor also
 * rebuilds, but emits nothing.
 */
#include "widgets/campo_categoria.h"

#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "tema.h"
#include "widgets/campo_texto.h"
#include "widgets/dialogo_nueva_categoria.h"
#include "widgets/dialogo_renombrar_categoria.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

const QString CampoCategoria::kCrear = QString(QChar(0)) + QStringLiteral("crear");

namespace campo_categoria {
Usuario actor(EstadoApp& estado) { return estado.usuario().value_or(Usuario{}); }
}  // namespace campo_categoria

namespace {
QLabel* lineaBajoCampo(QWidget* padre, const char* estilo, int lineas) {
    auto* l = new QLabel(padre);
    l->setProperty("estilo", estilo);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    // Caps the label at the given number of lines, rounded up with 2 to spare: two lines with a
    // spacing of 18.4 give 37 + 2 = 39.
    alAjustar(l, [l, lineas] { l->setMaximumHeight(qCeil(QFontMetricsF(fuente(14)).lineSpacing() * lineas) + 2); });
    return l;
}
}  // namespace

// --------------------------------------------------------------------------------------------- CampoCategoria
CampoCategoria::CampoCategoria(EstadoApp& estado, QStringList categorias, QWidget* padre)
    : QWidget(padre), _estado(estado), _categorias(std::move(categorias)) {
    setObjectName(QStringLiteral("campo_categoria"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto* etiqueta = new QLabel(QStringLiteral("Categoría *"), this);
    etiqueta->setProperty("estilo", "etiquetaCampo");
    col->addWidget(etiqueta);
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    _desplegable = campo_texto::nuevoDesplegable(this);
    _desplegable->setObjectName(QStringLiteral("desplegableCategoria"));
    _desplegable->setAccessibleName(QStringLiteral("Categoría"));
    etiqueta->setBuddy(_desplegable);
    fila->addWidget(_desplegable, 1);
    _lapiz = new QToolButton(this);
    _lapiz->setObjectName(QStringLiteral("lapizCategoria"));
    _lapiz->setToolTip(QStringLiteral("Corregir nombre de la categoría"));
    _lapiz->setAccessibleName(_lapiz->toolTip());
    _lapiz->setFocusPolicy(Qt::TabFocus);
    fila->addWidget(_lapiz, 0, Qt::AlignTop);
    col->addLayout(fila);
    _ayuda = lineaBajoCampo(this, "secundario", 2);
    _error = lineaBajoCampo(this, "error", 2);
    _error->hide();
    col->addWidget(_ayuda);
    col->addWidget(_error);
    alAjustar(this, [this, col, fila] {
        col->setSpacing(px(4));
        fila->setSpacing(px(4));
        fila->setContentsMargins(0, 0, 0, 0);
        _lapiz->setContentsMargins(0, px(4), 0, 0);
    });
    iconos::ponerEnBoton(_lapiz, iconos::lapiz, 22, colores::secundario);
    // activated fires only for a choice made by the user, even of the entry already current, so
    // the index set in reconstruir never opens the creation dialog.
    connect(_desplegable, &QComboBox::activated, this, [this](int i) { errores::lanzar(elegir(i)); });
    connect(_lapiz, &QToolButton::clicked, this, [this] { errores::lanzar(corregir()); });
    reconstruir();
}

QStringList CampoCategoria::ofrecidas() const {
    QStringList r;
    // Keeps the first occurrence of a name. If the caller's list has A and B and A was corrected
    // to B, B is offered once.
    auto agregar = [&r](const QString& n) {
        if (!r.contains(n))
            r.append(n);
    };
    for (const QString& c : _categorias)
        agregar(_renombradas.value(c, c));
    for (const QString& c : _creadas)
        agregar(c);
    // The current value is offered even when no list holds it, so reconstruir can always find its
    // index.
    const QString actual = _valor.trimmed();
    if (!actual.isEmpty())
        agregar(actual);
    return r;
}

void CampoCategoria::reconstruir() {
    const QString actual = _valor.trimmed();
    const QStringList nombres = ofrecidas();
    // Clearing and refilling moves the current index; the blocker keeps the combo's listeners from
    // seeing those steps.
    const QSignalBlocker b(_desplegable);
    _desplegable->clear();
    // The name is stored as item data as well as label, because elegir compares the data with
    // kCrear and not the visible text.
    for (const QString& n : nombres)
        _desplegable->addItem(n, n);
    const QColor marca = Colores::marca();
    _desplegable->addItem(iconos::qicon(iconos::mas, px(20), marca), QStringLiteral("Crear categoría nueva…"), kCrear);
    const int ultimo = _desplegable->count() - 1;
    _desplegable->setItemData(ultimo, marca, Qt::ForegroundRole);
    _desplegable->setItemData(ultimo, fuente(16, QFont::DemiBold), Qt::FontRole);
    _desplegable->setPlaceholderText(nombres.isEmpty() ? QStringLiteral("Primero crea una categoría")
                                                       : QStringLiteral("Elige una categoría"));
    // Index -1 leaves nothing chosen and shows the placeholder. Any other value is found, since
    // ofrecidas added the same trimmed name.
    _desplegable->setCurrentIndex(actual.isEmpty() ? -1 : static_cast<int>(nombres.indexOf(actual)));
    _ayuda->setText(nombres.isEmpty() ? QStringLiteral("No hay categorías: elige «Crear categoría nueva…»")
                                      : QStringLiteral("Elige de la lista o crea una nueva al final"));
    _lapiz->setVisible(!actual.isEmpty());
}

void CampoCategoria::ponerValor(const QString& valor) {
    _valor = valor;
    reconstruir();
}

void CampoCategoria::poner(const QString& valor) {
    // Compared before _valor is overwritten. The list is rebuilt even for an equal value, but
    // cambio is emitted only for a different one.
    const bool distinto = valor != _valor;
    _valor = valor;
    reconstruir();
    if (distinto)
        emit cambio(_valor);
}

void CampoCategoria::ponerError(std::optional<QString> error) {
    // Error and help take turns: a present error hides the help line, and nullopt brings it back.
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
    _ayuda->setVisible(!error.has_value());
    campo_texto::marcarError(_desplegable, error.has_value());
}

QString CampoCategoria::error() const { return campo_texto::errorMostrado(_error, this); }
// isVisibleTo ignores whether the window itself is on screen, so the help can be read before the
// field is first shown.
QString CampoCategoria::ayuda() const { return _ayuda->isVisibleTo(this) ? _ayuda->text() : QString(); }

QCoro::Task<void> CampoCategoria::elegir(int i) {
    if (i < 0 || i >= _desplegable->count())
        co_return;
    const QString v = _desplegable->itemData(i).toString();
    if (v != kCrear) {
        poner(v);
        co_return;
    }
    // The field may be destroyed while the dialog is open, so this pointer is tested after the
    // await before any member is used.
    QPointer<CampoCategoria> yo(this);
    auto tarea = DialogoNuevaCategoria::abrir(this, _estado.pos(), campo_categoria::actor(_estado));
    const std::optional<QString> nombre = co_await tarea;
    if (!yo)
        co_return;
    // Counts a closed creation dialog even when it gave no name; corregir raises it only after a
    // real correction.
    ++_version;
    if (nombre) {
        if (!_creadas.contains(*nombre))
            _creadas.append(*nombre);
        poner(*nombre);
    } else {
        // Back to the chosen category instead of the creation entry.
        reconstruir();
    }
}

QCoro::Task<void> CampoCategoria::corregir() {
    // Copied before the await, so the correction is recorded under the name the dialog was opened
    // for even if _valor changes meanwhile.
    const QString actual = _valor.trimmed();
    if (actual.isEmpty())
        co_return;
    QPointer<CampoCategoria> yo(this);
    auto tarea = DialogoRenombrarCategoria::abrir(this, _estado.pos(), campo_categoria::actor(_estado), actual);
    const std::optional<QString> nuevo = co_await tarea;
    if (!yo || !nuevo)
        co_return;
    _renombradas[actual] = *nuevo;
    // ofrecidas looks a name up only once, so earlier corrections must point to the newest
    // spelling. If the caller gave A and it became B, correcting B to C stores B to C here and
    // also turns A to B into A to C.
    for (auto it = _renombradas.begin(); it != _renombradas.end(); ++it)
        if (it.value() == actual)
            it.value() = *nuevo;
    _creadas.removeAll(actual);
    ++_version;
    poner(*nuevo);
}
