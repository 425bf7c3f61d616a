/*
 * Corrects a category's name: the field starts with the current one, a line below tells how many
 * products change with it, and guardar hands both names to the shop's catalogue. An ErrorPos is
 * shown in the field and the dialog stays open for another try; success fills _salida and closes
 * with 1. abrir waits for the close and reads _salida, which stays empty when cancelled.
 */
#include "widgets/dialogo_renombrar_categoria.h"

#include "catalogo.h"
#include "errores.h"
#include "pos.h"
#include "tema.h"
#include "widgets/boton_principal.h"
#include "widgets/campo_texto.h"
#include "widgets/estilo_texto.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The base class is initialised first, so the title reads nombre before it is moved into _nombre.
// The body must use _nombre, as the parameter has been emptied by then.
DialogoRenombrarCategoria::DialogoRenombrarCategoria(QWidget* contexto, Pos& pos, Usuario usuario, QString nombre)
    : Dialogo(contexto, QStringLiteral("Corregir «") + nombre + QStringLiteral("»"), true, 420), _pos(pos),
      _usuario(std::move(usuario)), _nombre(std::move(nombre)) {
    setObjectName(QStringLiteral("dialogoRenombrarCategoria"));
    _campo = new CampoTexto(QStringLiteral("Nombre correcto"));
    _campo->setObjectName(QStringLiteral("campoNombreCategoria"));
    _campo->ponerMaximoLetras(40);
    // Filled in before cambio is connected, so the handler below answers only to later changes.
    _campo->ponerTexto(_nombre);
    _campo->entrada()->setInputMethodHints(Qt::ImhPreferUppercase);
    _campo->alEnviar = [this] { errores::proteger([this] { guardar(); }); };
    connect(_campo, &CampoTexto::cambio, this, [this] { _campo->ponerError(std::nullopt); });
    cuerpo()->addWidget(_campo);
    // Counted once, while the dialog is built, to choose the wording: 0 names no products, 1 uses
    // the singular, and 3 gives "en los 3 productos que la tienen".
    const qint64 n = _pos.productos().contarEnCategoria(_nombre);
    QString texto;
    if (n == 0)
        texto = QStringLiteral("Se cambia en la lista de categorías y en el catálogo.");
    else if (n == 1)
        texto = QStringLiteral("Se cambia también en el producto que la tiene. No se borra nada.");
    else
        texto = QStringLiteral("Se cambia también en los ") + QString::number(n) +
                QStringLiteral(" productos que la tienen. No se borra nada.");
    _explicacion = new QLabel(texto);
    _explicacion->setObjectName(QStringLiteral("explicacionRenombrar"));
    _explicacion->setWordWrap(true);
    estiloTexto(_explicacion, 14, 400, colores::secundario);
    cuerpo()->addWidget(_explicacion);

    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"));
    cancelar->setProperty("tipo", QStringLiteral("texto"));
    cancelar->setFocusPolicy(Qt::TabFocus);
    // Closing with 0 leaves _salida without a value, which abrir returns as none.
    connect(cancelar, &QPushButton::clicked, this, [this] { cerrar(0); });
    acciones()->addWidget(cancelar);
    auto* botonGuardar = new BotonPrincipal(QStringLiteral("Guardar nombre"),
                                       [this] { errores::proteger([this] { guardar(); }); });
    botonGuardar->setObjectName(QStringLiteral("botonGuardarNombre"));
    botonGuardar->ponerIcono(iconos::check);
    acciones()->addWidget(botonGuardar);
}

QString DialogoRenombrarCategoria::explicacion() const { return _explicacion->text(); }

void DialogoRenombrarCategoria::guardar() {
    // The catalogue receives the text as typed; the result for the caller is simplified
    // afterwards, so "  Bebidas   frías " comes back as "Bebidas frías".
    const QString typed = _campo->texto();
    try {
        CatalogoDeLaTienda::catalogo(_pos).renombrarCategoria(_nombre, typed, _usuario);
    } catch (const ErrorPos& e) {
        _campo->ponerError(e.mensaje());
        return;
    }
    *_salida = typed.simplified();
    // Must follow the assignment to _salida, since closing is what lets abrir go on and read it.
    cerrar(1);
}

QCoro::Task<std::optional<QString>> DialogoRenombrarCategoria::abrir(QWidget* contexto, Pos& pos, Usuario usuario,
                                                                     QString nombre) {
    auto* d = new DialogoRenombrarCategoria(contexto, pos, std::move(usuario), std::move(nombre));
    // Keeps the result alive on its own: cerrar schedules the dialog's deletion, so d is not
    // touched after the wait.
    auto salida = d->_salida;
    d->open();
    // Set after open, which makes its own choice of focus and would otherwise have the last word.
    d->_campo->entrada()->setFocus();
    auto espera = d->resultado();
    co_await espera;
    std::optional<QString> r = *salida;
    co_return r;
}
