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
#include "widgets/estilo_texto.h"
#include "widgets/interruptor.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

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

namespace {

QPushButton* botonTextoUnidad(const QString& texto, QWidget* padre = nullptr) {
    auto* b = new QPushButton(texto, padre);
    b->setProperty("tipo", QStringLiteral("texto"));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
}  // namespace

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
    connect(_desplegable, &QComboBox::activated, this, [this](int i) { errores::lanzar(_elegir(i)); });
    connect(_lapiz, &QToolButton::clicked, this, [this] { errores::lanzar(_corregir()); });
    _reconstruir();
}

void CampoUnidad::_reconstruir() {
    // Read at every build: a unit created or hidden elsewhere shows here the next time.
    RepoProductos& repo = _estado.pos().productos();
    _ofrecidas = repo.unidades(false);
    if (!_ofrecidas.contains(_unidad))
        _ofrecidas.append(_unidad);
    const QSignalBlocker b(_desplegable);
    _desplegable->clear();
    for (const Unidad& u : _ofrecidas)
        _desplegable->addItem(campo_unidad::texto(u), u.codigo);
    const QColor marca = Colores::marca();
    _desplegable->addItem(iconos::qicon(iconos::mas, px(20), marca), QStringLiteral("Crear unidad nueva…"), kCrear);
    const int ultimo = _desplegable->count() - 1;
    _desplegable->setItemData(ultimo, marca, Qt::ForegroundRole);
    _desplegable->setItemData(ultimo, fuente(16, QFont::DemiBold), Qt::FontRole);
    _desplegable->setCurrentIndex(_desplegable->findData(_unidad.codigo));
    _lapiz->setVisible(!_unidad.integrada());
}

void CampoUnidad::ponerUnidad(const Unidad& unidad) {
    _unidad = unidad;
    _reconstruir();
}

void CampoUnidad::_cambiar(const Unidad& u) {
    _unidad = u;
    _reconstruir();
    if (alCambiar)
        alCambiar(u);
}

QCoro::Task<void> CampoUnidad::_elegir(int i) {
    if (i < 0 || i >= _desplegable->count())
        co_return;
    const QString codigo = _desplegable->itemData(i).toString();
    if (codigo != kCrear) {
        _cambiar(Unidad::desdeCodigo(codigo));
        co_return;
    }
    QPointer<CampoUnidad> yo(this);
    auto tarea = DialogoUnidad::abrir(this, _estado.pos(), campo_categoria::actor(_estado), std::nullopt);
    const std::optional<Unidad> nueva = co_await tarea;
    if (!yo)
        co_return;
    ++_version;
    if (nueva)
        _cambiar(*nueva);
    else
        _reconstruir();
}

QCoro::Task<void> CampoUnidad::_corregir() {
    if (_unidad.integrada())
        co_return;
    QPointer<CampoUnidad> yo(this);
    auto tarea = DialogoUnidad::abrir(this, _estado.pos(), campo_categoria::actor(_estado), _unidad);
    const std::optional<Unidad> nueva = co_await tarea;
    if (!yo)
        co_return;
    ++_version;
    if (nueva)
        _cambiar(*nueva);
    else
        _reconstruir();
}

// ---------------------------------------------------------------------------------------------- DialogoUnidad
DialogoUnidad::DialogoUnidad(QWidget* contexto, Pos& pos, Usuario usuario, std::optional<Unidad> actual)
    : Dialogo(contexto,
              actual ? QStringLiteral("Corregir «") + actual->nombre + QStringLiteral("»")
                     : QStringLiteral("Crear unidad nueva"),
              true, 420),
      _pos(pos), _usuario(std::move(usuario)), _actual(std::move(actual)) {
    setObjectName(QStringLiteral("dialogoUnidad"));
    const bool corrigiendo = _actual.has_value();
    _decimales = corrigiendo && _actual->decimales;
    _decimalesTocado = corrigiendo;
    _nombre = new CampoTexto(corrigiendo ? QStringLiteral("Nombre correcto") : QStringLiteral("Nombre de la unidad"));
    _nombre->setObjectName(QStringLiteral("campoNombreUnidad"));
    _nombre->ponerSugerencia(QStringLiteral("Ej.: Litro, Docena, Paquete"));
    _nombre->ponerMaximoLetras(30);
    _nombre->ponerLineasError(3);
    _nombre->entrada()->setInputMethodHints(Qt::ImhPreferUppercase);
    if (corrigiendo)
        _nombre->ponerTexto(_actual->nombre);
    _nombre->alEnviar = [this] { errores::proteger([this] { _guardar(); }); };
    cuerpo()->addWidget(_nombre);
    if (corrigiendo) {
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
    auto* guardar = new BotonPrincipal(corrigiendo ? QStringLiteral("Guardar unidad") : QStringLiteral("Crear unidad"),
                                       [this] { errores::proteger([this] { _guardar(); }); });
    guardar->setObjectName(QStringLiteral("botonGuardarUnidad"));
    guardar->ponerIcono(iconos::check);
    acciones()->addWidget(guardar);
}

QString DialogoUnidad::lineaUso() const { return _uso ? _uso->text() : QString(); }

void DialogoUnidad::_guardar() {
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
    cerrar(1);
}

QCoro::Task<std::optional<Unidad>> DialogoUnidad::abrir(QWidget* contexto, Pos& pos, Usuario usuario,
                                                        std::optional<Unidad> actual) {
    auto* d = new DialogoUnidad(contexto, pos, std::move(usuario), std::move(actual));
    auto salida = d->_salida;
    d->open();
    d->_nombre->entrada()->setFocus();
    auto espera = d->resultado();
    co_await espera;
    std::optional<Unidad> r = *salida;
    co_return r;
}

// -------------------------------------------------------------------------------------------- DialogoUnidades
DialogoUnidades::DialogoUnidades(QWidget* contexto, Pos& pos, Usuario usuario)
    : Dialogo(contexto, QStringLiteral("Unidades de medida"), true, 480), _pos(pos), _usuario(std::move(usuario)) {
    setObjectName(QStringLiteral("dialogoUnidades"));
    auto* intro = new QLabel(QStringLiteral("Cómo se vende cada producto: por unidad, kilo, saco… Apaga las que tu "
                                            "tienda no usa y corrige con el lápiz las mal escritas."));
    intro->setWordWrap(true);
    intro->setProperty("estilo", "secundario");
    estiloTexto(intro, 16, 400, colores::secundario);
    auto* cabeza = new QWidget;
    auto* cc = new QVBoxLayout(cabeza);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(0);
    cc->addWidget(intro);
    auto* sep1 = new QWidget;
    cc->addWidget(sep1);
    auto* crear = new BotonPrincipal(QStringLiteral("Crear unidad nueva"), [this] { errores::lanzar(_crear()); });
    crear->setObjectName(QStringLiteral("botonCrearUnidad"));
    crear->ponerIcono(iconos::mas);
    cc->addWidget(crear, 0, Qt::AlignLeft);
    _separacionEstado = new QWidget;
    cc->addWidget(_separacionEstado);
    _lineaEstado = new QLabel;
    _lineaEstado->setObjectName(QStringLiteral("lineaEstadoUnidades"));
    _lineaEstado->setWordWrap(true);
    estiloTexto(_lineaEstado, 16, 600);
    cc->addWidget(_lineaEstado);
    _separacionEstado->hide();
    _lineaEstado->hide();
    auto* divisor = new QFrame;
    divisor->setProperty("divisor", true);
    divisor->setFrameShape(QFrame::HLine);
    auto* cajaDivisor = new QWidget;
    auto* cd = new QVBoxLayout(cajaDivisor);
    cd->setContentsMargins(0, 0, 0, 0);
    cd->addWidget(divisor);
    cc->addWidget(cajaDivisor);
    alAjustar(cabeza, [sep1, cd, this] {
        sep1->setFixedHeight(px(12));
        _separacionEstado->setFixedHeight(px(10));
        cd->setContentsMargins(0, px(12) - 1, 0, px(12));
    });
    cuerpo()->addWidget(cabeza);
    _contenido = new QWidget;
    _filas = new QVBoxLayout(_contenido);
    _filas->setContentsMargins(0, 0, 0, 0);
    _filas->setSpacing(0);
    cuerpo()->addWidget(campo_texto::listaAjustada(_contenido), 1);
    auto* listo = new BotonPrincipal(QStringLiteral("Listo"), [this] { cerrar(1); });
    listo->setObjectName(QStringLiteral("botonListo"));
    acciones()->addWidget(listo);
    _reconstruir();
}

QWidget* DialogoUnidades::fila(const QString& codigo) const {
    for (QWidget* w : _contenido->findChildren<QWidget*>(QStringLiteral("filaUnidad:") + codigo,
                                                         Qt::FindDirectChildrenOnly))
        if (!w->property("retirada").toBool())
            return w;
    return nullptr;
}

void DialogoUnidades::_ponerEstado(std::optional<QString> e) {
    _estado = std::move(e);
    _lineaEstado->setText(_estado.value_or(QString()));
    _lineaEstado->setVisible(_estado.has_value());
    _separacionEstado->setVisible(_estado.has_value());
}

void DialogoUnidades::_reconstruir() {
    // Rows are made anew at every change, with their counts read again.
    while (QLayoutItem* it = _filas->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->setProperty("retirada", true);
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    RepoProductos& repo = _pos.productos();
    const QSet<QString> ocultas = repo.unidadesOcultas();
    QList<Unidad> lista;
    for (const Unidad& u : repo.unidades(true))
        if (!u.integrada())
            lista.append(u);
    lista.append(Unidad::integradas());
    for (const Unidad& u : lista) {
        const bool oculta = ocultas.contains(u.codigo);
        const qint64 n = repo.contarConUnidad(u);
        auto* fila = new QWidget(_contenido);
        fila->setObjectName(QStringLiteral("filaUnidad:") + u.codigo);
        auto* h = new QHBoxLayout(fila);
        auto* icono = new VistaIcono(iconos::huincha, 24, colores::secundario, fila);
        h->addWidget(icono);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(0);
        auto* titulo = new QLabel(campo_unidad::texto(u), fila);
        titulo->setObjectName(QStringLiteral("tituloUnidad"));
        titulo->setWordWrap(true);
        estiloTexto(titulo, 16, 500);
        auto* sub = new QLabel(campo_unidad::textoUso(n) + QStringLiteral(" · ") +
                                   (u.decimales ? QStringLiteral("se vende en partes") : QStringLiteral("solo enteros")) +
                                   (oculta ? QStringLiteral(" · oculta") : QString()),
                               fila);
        sub->setObjectName(QStringLiteral("subtituloUnidad"));
        sub->setWordWrap(true);  // long texts wrap instead of widening the list past the dialog
        estiloTexto(sub, 14, 400, colores::secundario);
        textos->addWidget(titulo);
        textos->addWidget(sub);
        h->addLayout(textos, 1);
        auto* sw = new Interruptor(fila);
        sw->setObjectName(QStringLiteral("interruptorUnidad"));
        sw->ponerSinAviso(!oculta);
        sw->setToolTip(oculta ? QStringLiteral("Mostrar al elegir unidad") : QStringLiteral("Ocultar al elegir unidad"));
        sw->setAccessibleName(sw->toolTip());
        connect(sw, &QAbstractButton::clicked, this,
                [this, u](bool on) { errores::proteger([this, u, on] { _mostrar(u, on); }); });
        h->addWidget(sw);
        if (!u.integrada()) {
            auto* lapiz = iconos::boton(iconos::lapiz, colores::secundario, QStringLiteral("Cambiar nombre"), fila);
            lapiz->setObjectName(QStringLiteral("lapizUnidad"));
            connect(lapiz, &QToolButton::clicked, this, [this, u] { errores::lanzar(_corregir(u)); });
            h->addWidget(lapiz);
            if (n == 0) {
                auto* bin = iconos::boton(iconos::papelero, colores::peligro, QStringLiteral("Quitar unidad"), fila);
                bin->setObjectName(QStringLiteral("quitarUnidad"));
                connect(bin, &QToolButton::clicked, this, [this, u] { errores::lanzar(_quitar(u)); });
                h->addWidget(bin);
            }
        }
        alAjustar(fila, [h] {
            h->setContentsMargins(0, px(6), 0, px(6));
            h->setSpacing(px(12));
        });
        // Hidden units stay in the list, faded; the change of opacity is animated. A row at full opacity
        // carries no effect (it would be drawn through an off-screen copy for nothing).
        const double destino = oculta ? 0.55 : 1.0;
        const double desde = _opacidades.value(u.codigo, destino);
        _opacidades[u.codigo] = destino;
        if (desde != 1.0 || destino != 1.0) {
            auto* efecto = new QGraphicsOpacityEffect(fila);
            efecto->setOpacity(desde);
            fila->setGraphicsEffect(efecto);
            const int ms = Movimiento::duracion(this, 200);
            if (ms > 0 && desde != destino) {
                auto* anim = new QVariantAnimation(fila);
                anim->setStartValue(desde);
                anim->setEndValue(destino);
                anim->setDuration(ms);
                connect(anim, &QVariantAnimation::valueChanged, efecto,
                        [efecto](const QVariant& v) { efecto->setOpacity(v.toDouble()); });
                if (destino == 1.0)
                    connect(anim, &QVariantAnimation::finished, fila, [fila] { fila->setGraphicsEffect(nullptr); });
                anim->start(QAbstractAnimation::DeleteWhenStopped);
            } else if (destino == 1.0) {
                fila->setGraphicsEffect(nullptr);
            } else {
                efecto->setOpacity(destino);
            }
        }
        _filas->addWidget(fila);
    }
    _filas->addStretch(0);
}

void DialogoUnidades::_mostrar(const Unidad& u, bool mostrar) {
    try {
        _pos.productos().mostrarUnidad(u, mostrar, _usuario);
        _ponerEstado(QStringLiteral("«") + u.nombre +
                     (mostrar ? QStringLiteral("» se ofrece al elegir.") : QStringLiteral("» quedó oculta.")));
    } catch (const ErrorPos& e) {
        _ponerEstado(e.mensaje());
    }
    _reconstruir();
}

QCoro::Task<void> DialogoUnidades::_crear() {
    QPointer<DialogoUnidades> yo(this);
    auto tarea = DialogoUnidad::abrir(this, _pos, _usuario, std::nullopt);
    const std::optional<Unidad> u = co_await tarea;
    if (!yo || !u)
        co_return;
    _ponerEstado(QStringLiteral("Unidad «") + u->nombre + QStringLiteral("» creada."));
    _reconstruir();
}

QCoro::Task<void> DialogoUnidades::_corregir(Unidad actual) {
    QPointer<DialogoUnidades> yo(this);
    auto tarea = DialogoUnidad::abrir(this, _pos, _usuario, actual);
    const std::optional<Unidad> u = co_await tarea;
    if (!yo || !u)
        co_return;
    _ponerEstado(QStringLiteral("Unidad «") + u->nombre + QStringLiteral("» guardada."));
    _reconstruir();
}

QCoro::Task<void> DialogoUnidades::_quitar(Unidad u) {
    QPointer<DialogoUnidades> yo(this);
    auto pregunta = comunes::confirmar(
        this, QStringLiteral("Quitar unidad"),
        QStringLiteral("Ningún producto usa esta unidad. Puedes volver a crearla cuando quieras."),
        QStringLiteral("¿Quitar «") + u.nombre + QStringLiteral("»?"), QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    if (!yo || !si)
        co_return;
    try {
        _pos.productos().quitarUnidad(u, _usuario);
        _ponerEstado(QStringLiteral("Unidad «") + u.nombre + QStringLiteral("» quitada."));
    } catch (const ErrorPos& e) {
        _ponerEstado(e.mensaje());
    }
    _reconstruir();
}

QCoro::Task<void> DialogoUnidades::abrir(QWidget* contexto, Pos& pos, Usuario usuario) {
    auto* d = new DialogoUnidades(contexto, pos, std::move(usuario));
    d->open();
    d->tarjeta()->setFocus();  // no button looks pressed by the keyboard at first
    auto espera = d->resultado();
    co_await espera;
}
