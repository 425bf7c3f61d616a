/*
 * Asks for a name and stores it as a category through _pos.productos(). The field's alEnviar and
 * the main button both lead to crear, which either closes the dialog with 1 or shows the error and
 * leaves it open. The result travels to abrir in the shared _salida, because the dialog deletes
 * itself once closed.
 */
#include "widgets/dialogo_nueva_categoria.h"

#include "errores.h"
#include "pos.h"
#include "rubros.h"
#include "widgets/boton_principal.h"
#include "widgets/campo_texto.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DialogoNuevaCategoria::DialogoNuevaCategoria(QWidget* contexto, Pos& pos, Usuario usuario)
    : Dialogo(contexto, QStringLiteral("Crear categoría nueva"), true, 420), _pos(pos), _usuario(std::move(usuario)) {
    setObjectName(QStringLiteral("dialogoNuevaCategoria"));
    _campo = new CampoTexto(QStringLiteral("Nombre de la categoría"));
    _campo->setObjectName(QStringLiteral("campoNuevaCategoria"));
    _campo->ponerMaximoLetras(40);
    _campo->ponerSugerencia(AyudasDelRubro::ejemploCategorias(RubroDeLaTienda::rubro(_pos)));
    _campo->entrada()->setInputMethodHints(Qt::ImhPreferUppercase);
    _campo->alEnviar = [this] { errores::proteger([this] { crear(); }); };
    // An error belongs to the text that was sent, so the next change removes it.
    connect(_campo, &CampoTexto::cambio, this, [this] { _campo->ponerError(std::nullopt); });
    cuerpo()->addWidget(_campo);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"));
    cancelar->setProperty("tipo", QStringLiteral("texto"));
    cancelar->setFocusPolicy(Qt::TabFocus);
    connect(cancelar, &QPushButton::clicked, this, [this] { cerrar(0); });
    acciones()->addWidget(cancelar);
    auto* botonCrear = new BotonPrincipal(QStringLiteral("Crear categoría"),
                                     [this] { errores::proteger([this] { crear(); }); });
    botonCrear->setObjectName(QStringLiteral("botonCrearCategoria"));
    botonCrear->ponerIcono(iconos::check);
    acciones()->addWidget(botonCrear);
}

void DialogoNuevaCategoria::crear() {
    QString nombre;
    try {
        // The name handed back is the one crearCategoria returns, which need not equal the typed
        // text.
        nombre = _pos.productos().crearCategoria(_campo->texto(), _usuario);
    } catch (const ErrorPos& e) {
        _campo->ponerError(e.mensaje());
        return;
    }
    *_salida = nombre;
    // Comes after _salida is filled: cerrar fulfils the promise that abrir waits for, and abrir
    // then reads the name.
    cerrar(1);
}

QCoro::Task<std::optional<QString>> DialogoNuevaCategoria::abrir(QWidget* contexto, Pos& pos, Usuario usuario) {
    auto* d = new DialogoNuevaCategoria(contexto, pos, std::move(usuario));
    // Own share of the result, taken before waiting: d may already be deleted when the coroutine
    // resumes.
    auto salida = d->_salida;
    d->open();
    d->_campo->entrada()->setFocus();
    auto espera = d->resultado();
    co_await espera;
    std::optional<QString> r = *salida;
    co_return r;
}
