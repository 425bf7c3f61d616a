/*
 * Builds the row of filter controls above the sales history and turns what they hold into a
 * FiltroVentas. The two dates and the payment method are kept in members, while the folio and
 * customer searches live only in their text fields; filtro() combines both sources on demand and
 * texto() puts its result into words. User edits, date setters and the "Hoy" button all end in the
 * cambio signal, emitted once the state is already updated. No handler here calls actualizar(), so
 * the date buttons, clear icons and hint keep their old look until the owner calls it.
 */
#include "pantallas/ventas/barra_filtros_ventas.h"

#include "errores.h"
#include "escala.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/comunes.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {
constexpr Icono iconoBuscar{0xe8b6, "search"};
constexpr Icono iconoBuscarPersona{0xf106, "person_search"};

// The date picker: a calendar between two dates, the current one chosen.
class DialogoFecha : public Dialogo {
public:
    // The result leaves through elegida, which is filled before cerrar() so that a listener of the
    // closing finds it there. "Cancelar" closes without touching it.
    DialogoFecha(QWidget* contexto, const QString& ayuda, QDate actual, QDate primera, QDate ultima)
        : Dialogo(contexto, ayuda, true, 380) {
        setObjectName(QStringLiteral("dialogoFecha"));
        calendario = new QCalendarWidget(tarjeta());
        calendario->setObjectName(QStringLiteral("calendario"));
        calendario->setLocale(QLocale(QLocale::Spanish, QLocale::Chile));
        calendario->setFirstDayOfWeek(Qt::Monday);
        calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendario->setDateRange(primera, ultima);
        calendario->setSelectedDate(actual);
        // Days outside the range cannot be chosen, so they are drawn faded, on whatever month is shown.
        auto marcarFuera = [this, primera, ultima](int anio, int mes) {
            // A null date removes all the per-date formats, so marks left by the month shown
            // before do not pile up.
            calendario->setDateTextFormat(QDate(), QTextCharFormat());
            QTextCharFormat fuera;
            QColor tenue = colores::secundario;
            tenue.setAlphaF(0.4);
            fuera.setForeground(tenue);
            // The grid shows 42 cells, with days of the neighbouring months, and a whole week of
            // the previous month when the 1st falls on the first column. These 51 days cover every
            // cell: for January 2025 they run from 25 December to 13 February.
            const QDate inicio = QDate(anio, mes, 1).addDays(-7);
            for (QDate d = inicio; d <= inicio.addDays(50); d = d.addDays(1))
                if (d < primera || d > ultima)
                    calendario->setDateTextFormat(d, fuera);
        };
        // Called by hand once because the page was already set before the connection below exists;
        // from then on the signal passes the year and month.
        marcarFuera(actual.year(), actual.month());
        QObject::connect(calendario, &QCalendarWidget::currentPageChanged, this, marcarFuera);
        cuerpo()->addWidget(calendario);
        auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), tarjeta());
        cancelar->setObjectName(QStringLiteral("botonCancelar"));
        cancelar->setProperty("tipo", "texto");
        cancelar->setFocusPolicy(Qt::TabFocus);
        QObject::connect(cancelar, &QPushButton::clicked, this, [this] { cerrar(0); });
        acciones()->addWidget(cancelar);
        auto* aceptar = new QPushButton(QStringLiteral("Aceptar"), tarjeta());
        aceptar->setObjectName(QStringLiteral("botonAccion"));
        aceptar->setProperty("tipo", "principal");
        aceptar->setFocusPolicy(Qt::TabFocus);
        QObject::connect(aceptar, &QPushButton::clicked, this, [this] {
            elegida = calendario->selectedDate();
            cerrar(1);
        });
        // Activating a day in the grid (double click or Enter) accepts it at once, with no need
        // for "Aceptar".
        QObject::connect(calendario, &QCalendarWidget::activated, this, [this](QDate d) {
            elegida = d;
            cerrar(1);
        });
        acciones()->addWidget(aceptar);
        ponerPredeterminado(aceptar);
    }
    QCalendarWidget* calendario;
    // Empty unless a date was accepted, which is how the caller tells a cancelled dialog from a
    // choice.
    std::optional<QDate> elegida;
};
}  // namespace

// ------------------------------------------------------------------------------------------ BarraFiltrosVentas
BarraFiltrosVentas::BarraFiltrosVentas(QWidget* padre)
    : QWidget(padre), _desde(HoraChile::hoy()), _hasta(HoraChile::hoy()) {
    auto* flujo = new DisposicionFluida(12, 12, false, this);
    _botonDesde = new BotonFecha(QStringLiteral("Desde"), this);
    _botonDesde->setObjectName(QStringLiteral("botonDesde"));
    _botonHasta = new BotonFecha(QStringLiteral("Hasta"), this);
    _botonHasta->setObjectName(QStringLiteral("botonHasta"));
    // _elegirFecha() is a coroutine: the click handler hands over its task and returns while the
    // dialog is still open.
    connect(_botonDesde, &QPushButton::clicked, this, [this] { errores::lanzar(_elegirFecha(true)); });
    connect(_botonHasta, &QPushButton::clicked, this, [this] { errores::lanzar(_elegirFecha(false)); });
    flujo->addWidget(_botonDesde);
    flujo->addWidget(_botonHasta);
    // The drop-down reads "Todos" when no method is chosen, so its name stands beside it.
    auto* grupoMedio = new QWidget(this);
    auto* filaMedio = new QHBoxLayout(grupoMedio);
    filaMedio->setContentsMargins(0, 0, 0, 0);
    alAjustar(grupoMedio, [filaMedio] { filaMedio->setSpacing(px(8)); });
    auto* etiquetaMedio = new QLabel(QStringLiteral("Medio de pago"), grupoMedio);
    etiquetaMedio->setObjectName(QStringLiteral("etiquetaMedioPago"));
    etiquetaMedio->setStyleSheet(QStringLiteral("color: %1;").arg(colores::secundario.name()));
    filaMedio->addWidget(etiquetaMedio);
    _medio = new QComboBox(grupoMedio);
    _medio->setObjectName(QStringLiteral("medioPago"));
    _medio->setAccessibleName(QStringLiteral("Medio de pago"));
    // The item data carries the choice: -1 for no method, otherwise the enum value. The items go
    // in before the handler is connected because the first one added moves the index from -1 to 0,
    // which would emit cambio during construction.
    _medio->addItem(QStringLiteral("Todos"), -1);
    for (const MedioPago m : {MedioPago(MedioPago::efectivo), MedioPago(MedioPago::tarjeta),
                              MedioPago(MedioPago::transferencia)})
        _medio->addItem(m.etiqueta(), static_cast<int>(m));
    errores::conectar(_medio, &QComboBox::currentIndexChanged, this, [this](int i) {
        const int v = _medio->itemData(i).toInt();
        _medioElegido = v < 0 ? std::nullopt : std::optional<MedioPago>(static_cast<MedioPago::Valor>(v));
        emit cambio();
    });
    etiquetaMedio->setBuddy(_medio);
    filaMedio->addWidget(_medio);
    flujo->addWidget(grupoMedio);

    _folio = new QLineEdit(this);
    _folio->setObjectName(QStringLiteral("campoFolio"));
    _folio->setPlaceholderText(QStringLiteral("Buscar folio"));
    _folio->setAccessibleName(QStringLiteral("Buscar folio"));
    _folio->setInputMethodHints(Qt::ImhDigitsOnly);
    // Eighteen digits always fit in a qint64, whose maximum has nineteen, so the conversion in
    // filtro() cannot overflow.
    _folio->setMaxLength(18);
    // The input hint only suggests a keyboard; this is what keeps typed or pasted text to digits.
    // The pattern also accepts the empty text, so the field can be emptied.
    _folio->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]*"))), _folio));
    iconos::alInicio(_folio, iconoBuscar, 20, colores::secundario);
    _borrarFolio = _folio->addAction(iconos::qicon(iconos::cerrar, 20, colores::secundario), QLineEdit::TrailingPosition);
    _borrarFolio->setObjectName(QStringLiteral("borrarFolio"));
    _borrarFolio->setToolTip(QStringLiteral("Borrar folio"));
    _borrarFolio->setText(QStringLiteral("Borrar folio"));
    connect(_borrarFolio, &QAction::triggered, _folio, &QLineEdit::clear);
    // textChanged also fires for changes made in code, so the clear action needs no cambio of its
    // own.
    errores::conectar(_folio, &QLineEdit::textChanged, this, [this] { emit cambio(); });
    flujo->addWidget(_folio);

    auto* bloqueCliente = new QWidget(this);
    auto* cc = new QVBoxLayout(bloqueCliente);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(2);
    _cliente = new QLineEdit(bloqueCliente);
    _cliente->setObjectName(QStringLiteral("campoCliente"));
    _cliente->setPlaceholderText(QStringLiteral("Buscar cliente"));
    _cliente->setAccessibleName(QStringLiteral("Buscar cliente"));
    iconos::alInicio(_cliente, iconoBuscarPersona, 20, colores::secundario);
    _borrarCliente =
        _cliente->addAction(iconos::qicon(iconos::cerrar, 20, colores::secundario), QLineEdit::TrailingPosition);
    _borrarCliente->setObjectName(QStringLiteral("borrarCliente"));
    _borrarCliente->setToolTip(QStringLiteral("Borrar cliente"));
    _borrarCliente->setText(QStringLiteral("Borrar cliente"));
    connect(_borrarCliente, &QAction::triggered, _cliente, &QLineEdit::clear);
    errores::conectar(_cliente, &QLineEdit::textChanged, this, [this] { emit cambio(); });
    cc->addWidget(_cliente);
    _pistaCliente = new QLabel(QStringLiteral("Todas sus compras, sin importar la fecha"), bloqueCliente);
    _pistaCliente->setObjectName(QStringLiteral("pistaCliente"));
    _pistaCliente->setProperty("estilo", "secundario");
    cc->addWidget(_pistaCliente);
    flujo->addWidget(bloqueCliente);

    _hoy = new QPushButton(QStringLiteral("Hoy"), this);
    _hoy->setObjectName(QStringLiteral("botonHoy"));
    _hoy->setProperty("tipo", "texto");
    _hoy->setFocusPolicy(Qt::TabFocus);
    errores::conectar(_hoy, &QPushButton::clicked, this, [this] {
        // Today is asked for at each click, so a bar left open past midnight moves to the new day.
        _desde = _hasta = HoraChile::hoy();
        _medioElegido.reset();
        {
            // Without the blockers each control that changes would emit cambio on its own, the
            // first ones with the filter half reset. They also mute the handler of the drop-down,
            // which is why _medioElegido is reset by hand above.
            const QSignalBlocker b1(_medio), b2(_folio), b3(_cliente);
            _medio->setCurrentIndex(0);
            _folio->clear();
            _cliente->clear();
        }
        emit cambio();
    });
    flujo->addWidget(_hoy);

    // Comes after the three fields are created because the function sizes them all, not just the
    // drop-down.
    alAjustar(_medio, [this] {
        _medio->setFixedWidth(px(220));
        _medio->setMinimumHeight(px(48));
        _folio->setFixedWidth(px(200));
        _cliente->setFixedWidth(px(260));
    });
}

void BarraFiltrosVentas::actualizar() {
    _botonDesde->ponerFecha(_desde);
    _botonHasta->ponerFecha(_hasta);
    _borrarFolio->setVisible(!_folio->text().isEmpty());
    _borrarCliente->setVisible(!_cliente->text().isEmpty());
    // The hint goes by the trimmed text, as filtro() does: blanks alone show the clear icon but do
    // not count as a customer search.
    _pistaCliente->setVisible(!_cliente->text().trimmed().isEmpty());
}

QString BarraFiltrosVentas::fecha(const QDate& d) { return d.toString(QStringLiteral("dd-MM-yyyy")); }

FiltroVentas BarraFiltrosVentas::filtro() const {
    FiltroVentas f;
    // Set before the early returns, so the payment method goes along with whichever search wins.
    // The dates are filled in only when neither search applies.
    f.medio = _medioElegido;
    bool ok = false;
    // An empty field makes the conversion fail, which passes the turn to the customer. Leading
    // zeros do not matter: "0042" searches folio 42.
    const qint64 folio = _folio->text().trimmed().toLongLong(&ok);
    if (ok && !_folio->text().trimmed().isEmpty()) {
        f.folio = folio;
        return f;
    }
    const QString cliente = _cliente->text().trimmed();
    if (!cliente.isEmpty()) {
        f.cliente = cliente;
        return f;
    }
    f.desde = _desde;
    f.hasta = _hasta;
    return f;
}

QString BarraFiltrosVentas::texto() const {
    const FiltroVentas f = filtro();
    if (f.folio)
        return QStringLiteral("folio ") + QString::number(*f.folio);
    // A one-day range is written once, as "05-03-2025"; a longer one reads "01-03-2025 al
    // 05-03-2025".
    QString t;
    if (f.cliente)
        t = QStringLiteral("cliente «") + *f.cliente + QStringLiteral("»");
    else
        t = _desde == _hasta ? fecha(_desde) : fecha(_desde) + QStringLiteral(" al ") + fecha(_hasta);
    if (f.medio)
        t += QStringLiteral(" · ") + f.medio->etiqueta();
    return t;
}

// Keeps _desde <= _hasta, which texto() and the date filter count on. With a range of 01-03 to
// 05-03, a start of 08-03 leaves 08-03 at both ends. The signal waits until both are settled.
void BarraFiltrosVentas::ponerDesde(const QDate& d) {
    _desde = d;
    if (_desde > _hasta)
        _hasta = _desde;
    emit cambio();
}

// The mirror case: with 05-03 to 08-03, an end of 02-03 pulls the start back to 02-03.
void BarraFiltrosVentas::ponerHasta(const QDate& d) {
    _hasta = d;
    if (_hasta < _desde)
        _desde = _hasta;
    emit cambio();
}

QCoro::Task<void> BarraFiltrosVentas::_elegirFecha(bool esDesde) {
    // The bar may be destroyed while the dialog is open, so this pointer is checked before the
    // object is used again after the wait.
    QPointer<BarraFiltrosVentas> yo(this);
    const QDate hoy = HoraChile::hoy();
    QPointer<DialogoFecha> d = new DialogoFecha(this, esDesde ? QStringLiteral("Desde") : QStringLiteral("Hasta"),
                                                  esDesde ? _desde : _hasta, QDate(2024, 1, 1), hoy.addDays(1));
    std::optional<QDate> elegida;
    // The date is copied out while the dialog is closing, so the code after the wait does not need
    // the dialog to exist. It is connected before open() so that no closing is missed.
    connect(d.data(), &Dialogo::cerrado, d.data(), [d, &elegida](int) {
        if (d)
            elegida = d->elegida;
    });
    d->open();
    co_await d->resultado();
    // No date means the dialog was closed without accepting; the range stays as it was and cambio
    // is not emitted.
    if (!elegida || !yo)
        co_return;
    if (esDesde)
        ponerDesde(*elegida);
    else
        ponerHasta(*elegida);
}
