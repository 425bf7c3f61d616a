/*
 * Builds the form that creates a unit or, when actual holds one, corrects it. abrir opens it and
 * waits; in create mode, typing a name keeps guessing the decimals switch until the user sets it
 * by hand. The name field's alEnviar and the main button both lead to guardar, which either stores
 * the unit, writes it to the shared _salida and closes, or shows the error under the name and
 * stays open. Cancelling leaves _salida empty, so abrir returns none.
 */
#include "widgets/dialogo_unidad.h"

#include "catalogo.h"
#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "pos.h"
#include "tema.h"
#include "widgets/boton_principal.h"
#include "widgets/campo_texto.h"
#include "widgets/campo_unidad.h"
#include "widgets/estilo_texto.h"
#include "widgets/fila_interruptor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* botonTextoUnidad(const QString& texto, QWidget* padre = nullptr) {
    auto* b = new QPushButton(texto, padre);
    b->setProperty("tipo", QStringLiteral("texto"));
    // Reachable with Tab but not focused by a click, so pressing it with the mouse leaves the
    // focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
}  // namespace

// The base class is built before the members, so the title reads actual before the last
// initializer moves it away. Past that point the body must use _actual.
DialogoUnidad::DialogoUnidad(QWidget* contexto, Pos& pos, Usuario usuario, std::optional<Unidad> actual)
    : Dialogo(contexto,
              actual ? QStringLiteral("Corregir «") + actual->nombre + QStringLiteral("»")
                     : QStringLiteral("Crear unidad nueva"),
              true, 420),
      _pos(pos), _usuario(std::move(usuario)), _actual(std::move(actual)) {
    setObjectName(QStringLiteral("dialogoUnidad"));
    const bool corrigiendo = _actual.has_value();
    _decimales = corrigiendo && _actual->decimales;
    // A unit being corrected already has its decimals decided, so it counts as touched and
    // retyping the name cannot flip them.
    _decimalesTocado = corrigiendo;
    _nombre = new CampoTexto(corrigiendo ? QStringLiteral("Nombre correcto") : QStringLiteral("Nombre de la unidad"));
    _nombre->setObjectName(QStringLiteral("campoNombreUnidad"));
    _nombre->ponerSugerencia(QStringLiteral("Ej.: Litro, Docena, Paquete"));
    _nombre->ponerMaximoLetras(30);
    _nombre->ponerLineasError(3);
    _nombre->entrada()->setInputMethodHints(Qt::ImhPreferUppercase);
    if (corrigiendo)
        _nombre->ponerTexto(_actual->nombre);
    _nombre->alEnviar = [this] { errores::proteger([this] { guardar(); }); };
    cuerpo()->addWidget(_nombre);
    if (corrigiendo) {
        // Counted once, when the dialog is built. The plural text passes the count times 1000 to
        // formatearCantidad: 12 products go in as 12000.
        const qint64 n = _pos.productos().contarConUnidad(*_actual);
        QString t;
        if (n == 0)
            t = QStringLiteral("Ningún producto la usa todavía.");
        else if (n == 1)
            t = QStringLiteral("Se cambia también en el producto que la usa. No se borra nada.");
        else
            t = QStringLiteral("Se cambia también en los ") + dinero::formatearCantidad(n * 1000) +
                QStringLiteral(" productos que la usan. No se borra nada.");
        _uso = new QLabel(t);
        _uso->setObjectName(QStringLiteral("usoUnidad"));
        _uso->setWordWrap(true);
        estiloTexto(_uso, 14, 400, colores::secundario);
        cuerpo()->addWidget(_uso);
    }
    _fila = new FilaInterruptor(QStringLiteral("Se vende en partes"),
                                QStringLiteral("Acepta decimales, por ejemplo 1,5 litros. Apágalo si siempre se vende "
                                               "entero (rollo, saco)."));
    _fila->setObjectName(QStringLiteral("filaDecimales"));
    _fila->ponerValor(_decimales);
    auto* envoltura = new QWidget;
    auto* ev = new QVBoxLayout(envoltura);
    ev->addWidget(_fila);
    alAjustar(envoltura, [ev] { ev->setContentsMargins(0, px(4), 0, 0); });
    cuerpo()->addWidget(envoltura);
    connect(_nombre, &CampoTexto::cambio, this, [this](const QString& t) {
        _nombre->ponerError(std::nullopt);
        // This relies on ponerValor not emitting cambiado: the handler below would set
        // _decimalesTocado and the guess would stop following the name after the first letter.
        if (!_decimalesTocado) {
            _decimales = Unidad::seVendeEnPartes(t);
            _fila->ponerValor(_decimales);
        }
    });
    connect(_fila, &FilaInterruptor::cambiado, this, [this](bool v) {
        _nombre->ponerError(std::nullopt);
        _decimales = v;
        _decimalesTocado = true;
    });

    auto* cancelar = botonTextoUnidad(QStringLiteral("Cancelar"));
    connect(cancelar, &QPushButton::clicked, this, [this] { cerrar(0); });
    acciones()->addWidget(cancelar);
    auto* botonGuardar =
        new BotonPrincipal(corrigiendo ? QStringLiteral("Guardar unidad") : QStringLiteral("Crear unidad"),
                           [this] { errores::proteger([this] { guardar(); }); });
    botonGuardar->setObjectName(QStringLiteral("botonGuardarUnidad"));
    botonGuardar->ponerIcono(iconos::check);
    acciones()->addWidget(botonGuardar);
}

QString DialogoUnidad::lineaUso() const { return _uso ? _uso->text() : QString(); }

// Correcting goes through the shop's catalogue and creating through the product repository. Only
// ErrorPos is handled here; other exceptions reach the errores::proteger wrapped around both
// callers in the constructor.
void DialogoUnidad::guardar() {
    std::optional<Unidad> r;
    try {
        if (_actual)
            r = CatalogoDeLaTienda::catalogo(_pos).corregirUnidad(*_actual, _nombre->texto(), _decimales, _usuario);
        else
            r = _pos.productos().crearUnidad(_nombre->texto(), _decimales, _usuario);
    } catch (const ErrorPos& e) {
        _nombre->ponerError(e.mensaje());
        return;
    }
    *_salida = r;
    // Closing comes after the result is stored, because abrir reads _salida once resultado()
    // completes.
    cerrar(1);
}

QCoro::Task<std::optional<Unidad>> DialogoUnidad::abrir(QWidget* contexto, Pos& pos, Usuario usuario,
                                                        std::optional<Unidad> actual) {
    auto* d = new DialogoUnidad(contexto, pos, std::move(usuario), std::move(actual));
    // A second owner of the result: after the wait only this pointer is read, never d, so the
    // value outlives the dialog if that is destroyed on closing.
    auto salida = d->_salida;
    d->open();
    d->_nombre->entrada()->setFocus();
    auto espera = d->resultado();
    co_await espera;
    std::optional<Unidad> r = *salida;
    co_return r;
}
