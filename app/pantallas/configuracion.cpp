#include "pantallas/configuracion.h"

#include "db/ajustes.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "pantallas/marco.h"
#include "pantallas/respaldo.h"
#include "plataforma/respaldo.h"
#include "pos.h"
#include "tema.h"
#include "widgets/area_desplazable.h"
#include "widgets/campo_texto.h"
#include "widgets/estilo_texto.h"
#include "widgets/interruptor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace configuracion {
bool esClaveDeServidor(const QString& texto) {
    const QString t = texto.trimmed();
    // The prefix with which the service marks its secret API keys.
    if (t.startsWith(QLatin1String("sb_secret_")))
        return true;
    const QStringList partes = t.split(QLatin1Char('.'));
    if (partes.size() != 3)
        return false;
    QByteArray medio = partes[1].toLatin1();
    if (partes[1].size() != medio.size())
        return false;
    while (medio.size() % 4 != 0)
        medio.append('=');
    const auto decodificado = QByteArray::fromBase64Encoding(
        medio, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString json = utf8(*decodificado);
    if (utf8.hasError())
        return false;
    const Json j = Json::parse(json.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return false;
    const auto rol = j.find("role");
    return rol != j.end() && rol->is_string() && rol->get<std::string>() == "service_role";
}

Usuario exigirAdmin(EstadoApp& estado) {
    const std::optional<Usuario>& u = estado.usuario();
    if (!u || !u->esAdmin())
        throw ErrorPos(QStringLiteral("Solo un administrador puede cambiar la configuración."));
    return *u;
}
}  // namespace configuracion

namespace {
const bool registradaConfiguracion = [] {
    marco::pantallas()[Seccion::configuracion] = [](EstadoApp& e) -> QWidget* { return new PantallaConfiguracion(e); };
    return true;
}();

QLabel* lineaError(QWidget* padre) {
    auto* l = new QLabel(padre);
    l->setProperty("estilo", "error");
    l->setWordWrap(true);
    l->hide();
    return l;
}

QVBoxLayout* columnaPanel(QWidget* w, double espacio = 14) {
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    alAjustar(w, [col, espacio] { col->setSpacing(px(espacio)); });
    return col;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------- Titulo
Titulo::Titulo(const QString& titulo, const QString& descripcion, QWidget* padre) : QWidget(padre) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    _titulo = new QLabel(titulo, this);
    _titulo->setObjectName(QStringLiteral("tituloPanel"));
    _titulo->setProperty("estilo", "tituloMedio");
    _titulo->setWordWrap(true);
    _descripcion = new QLabel(descripcion, this);
    _descripcion->setObjectName(QStringLiteral("descripcionPanel"));
    _descripcion->setProperty("estilo", "secundario");
    _descripcion->setWordWrap(true);
    col->addWidget(_titulo);
    col->addWidget(_descripcion);
    alAjustar(this, [col] { col->setSpacing(px(4)); });
}

QString Titulo::titulo() const { return _titulo->text(); }
QString Titulo::descripcion() const { return _descripcion->text(); }

// ------------------------------------------------------------------------------------- PantallaConfiguracion
PantallaConfiguracion::PantallaConfiguracion(EstadoApp& estado, QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("pantallaConfiguracion"));
    auto* exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    const std::optional<Usuario>& u = AlcanceApp::leer(estado).usuario();
    if (!u || !u->esAdmin()) {
        exterior->addWidget(new EstadoVacio(iconos::candado, QStringLiteral("Solo para administradores"),
                                            QStringLiteral("Pide a un administrador que entre con su PIN."),
                                            nullptr, this));
        return;
    }
    auto* desplazable = area_desplazable::vertical(this);
    desplazable->setObjectName(QStringLiteral("desplazableConfiguracion"));
    exterior->addWidget(desplazable);
    auto* pagina = new QWidget;
    pagina->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(pagina);
    col->addWidget(new Encabezado(QStringLiteral("Configuración"), QStringLiteral("Solo administradores"), {}, pagina));
    auto* columna = new QWidget(pagina);
    columna->setObjectName(QStringLiteral("columnaConfiguracion"));
    auto* paneles = new QVBoxLayout(columna);
    paneles->setContentsMargins(0, 0, 0, 0);
    auto panel = [columna, paneles](QWidget* contenido) {
        auto* p = new Panel(contenido, 24, columna);
        paneles->addWidget(p);
        return p;
    };
    panel(errores::construirParte([&] { return new SeccionTienda(estado); }));
    panel(errores::construirParte([&] { return new SeccionApariencia(estado); }));
    panel(errores::construirParte([&] { return new SeccionBoleta(estado); }));
    panel(errores::construirParte([&] { return new SeccionPersonas(estado); }));
    if (Respaldos* r = estado.respaldos()) {
        panel(errores::construirParte([&]() -> QWidget* {
            auto* titulo = new Titulo(
                QStringLiteral("Respaldo"),
                QStringLiteral("La tarvo guarda sola una copia de productos, ventas, clientes y PIN cada dos horas y al "
                               "cerrar el turno. De vez en cuando guarda también una en un pendrive, por si el "
                               "computador se echa a perder. Las fotos de productos no van en la copia."));
            return new SeccionRespaldo(estado, *r, titulo);
        }));
    }
    panel(errores::construirParte([&] { return new SeccionSincronizacion(estado); }));
    // In a row with a stretch, so the page's height is worked out for the column's real width (capped at its
    // maximum), not for the whole page's width; otherwise wrapped texts take more height than was reserved.
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(columna, 1);
    fila->addStretch(0);
    col->addLayout(fila);
    col->addStretch(1);
    desplazable->setWidget(pagina);
    pagina->setAutoFillBackground(false);  // setWidget turns it on
    alAjustar(this, [col, paneles, columna] {
        col->setContentsMargins(px(24), px(24), px(24), px(24));
        col->setSpacing(px(20));
        paneles->setSpacing(px(20));
        columna->setMaximumWidth(px(760));
    });
    // The column takes the page's width up to its maximum.
    columna->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// --------------------------------------------------------------------------------------------- SeccionTienda
SeccionTienda::SeccionTienda(EstadoApp& estado, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("seccionTienda"));
    auto* col = columnaPanel(this);
    col->addWidget(new Titulo(QStringLiteral("Tienda"),
                               QStringLiteral("Se muestra en el menú y en los comprobantes internos."), this));
    auto* fila = new QHBoxLayout;
    auto* campo = new QVBoxLayout;
    campo->setSpacing(4);
    campo->addWidget(campo_texto::etiquetaCampo(QStringLiteral("Nombre de la tienda"), this));
    _nombre = new QLineEdit(_estado.nombreTienda(), this);
    _nombre->setObjectName(QStringLiteral("campoNombreTienda"));
    _nombre->setAccessibleName(QStringLiteral("Nombre de la tienda"));
    campo->addWidget(_nombre);
    _error = lineaError(this);
    _error->setObjectName(QStringLiteral("errorNombreTienda"));
    campo->addWidget(_error);
    fila->addLayout(campo, 1);
    _guardar = new QPushButton(QStringLiteral("Guardar nombre"), this);
    _guardar->setObjectName(QStringLiteral("botonGuardarNombre"));
    _guardar->setProperty("tipo", "principal");
    _guardar->setFocusPolicy(Qt::TabFocus);
    auto* columnaBoton = new QVBoxLayout;
    columnaBoton->addSpacing(QFontMetrics(fuente(16)).height() + 4);
    columnaBoton->addWidget(_guardar);
    columnaBoton->addStretch(1);
    fila->addLayout(columnaBoton);
    col->addLayout(fila);
    _redondeo = new FilaInterruptor(QStringLiteral("Redondear pagos en efectivo (Ley 20.956)"),
                                 QStringLiteral("El total en efectivo se ajusta a la decena: 1 a 5 baja, 6 a 9 sube. "
                                                "Tarjeta y transferencia se cobran exactas."),
                                 this);
    _redondeo->setObjectName(QStringLiteral("interruptorRedondeo"));
    col->addWidget(_redondeo);
    alAjustar(this, [fila] { fila->setSpacing(px(12)); });

    errores::conectar(_nombre, &QLineEdit::textChanged, this, [this] { refrescar(); });
    connect(_nombre, &QLineEdit::returnPressed, this, [this] { errores::proteger([this] { _guardarNombre(); }); });
    connect(_guardar, &QPushButton::clicked, this, [this] { errores::proteger([this] { _guardarNombre(); }); });
    connect(_redondeo, &FilaInterruptor::cambiado, this,
            [this](bool marcado) { errores::proteger([this, marcado] { _cambiarRedondeo(marcado); }); });
    refrescar();
}

QString SeccionTienda::error() const { return campo_texto::errorMostrado(_error, this); }

void SeccionTienda::ponerError(std::optional<QString> e) {
    _error->setText(e.value_or(QString()));
    _error->setVisible(e.has_value());
    campo_texto::marcarError(_nombre, e.has_value());
}

void SeccionTienda::refrescar() {
    _guardar->setEnabled(_nombre->text().trimmed() != _estado.nombreTienda());
    _redondeo->ponerValor(_estado.pos().redondearEfectivo());
}

void SeccionTienda::_guardarNombre() {
    try {
        _estado.pos().cambiarNombreTienda(_nombre->text(), configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        ponerError(e.mensaje());
        return;
    }
    ponerError(std::nullopt);
    _estado.avisarCambio();
    comunes::mostrarMensaje(this, QStringLiteral("Nombre de la tienda guardado."));
}

void SeccionTienda::_cambiarRedondeo(bool redondear) {
    try {
        _estado.pos().cambiarRedondeoEfectivo(redondear, configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        refrescar();
        comunes::mostrarMensaje(this, e.mensaje(), true);
        return;
    }
    _estado.avisarCambio();
}

// ----------------------------------------------------------------------------------------------------- Muestra
Muestra::Muestra(const PaletaMarca& paleta, QWidget* padre)
    : QAbstractButton(padre), _id(paleta.id), _color(paleta.marca) {
    setObjectName(QStringLiteral("muestra_") + paleta.id);
    setToolTip(paleta.nombre);
    setAccessibleName(QStringLiteral("Color ") + paleta.nombre);
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    _anim.setEasingCurve(QEasingCurve::OutQuint);
    connect(&_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _check = v.toDouble();
        update();
    });
    alAjustar(this, [this] { setFixedSize(px(58), px(58)); });
}

QSize Muestra::sizeHint() const { return {px(58), px(58)}; }

void Muestra::ponerActual(bool actual) {
    if (actual == _actual)
        return;
    _actual = actual;
    // Selected state for assistive technology.
    setAccessibleDescription(actual ? QStringLiteral("seleccionado") : QString());
    _anim.stop();
    if (!actual) {
        _check = 0;
    } else {
        const int ms = Movimiento::duracion(this, 200);
        if (ms == 0) {
            _check = 1;
        } else {
            _anim.setDuration(ms);
            _anim.setStartValue(0.0);
            _anim.setEndValue(1.0);
            _anim.start();
        }
    }
    update();
}

void Muestra::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centro = QRectF(rect()).center();
    const double radio = pxf(24);
    if (_actual) {
        p.setPen(QPen(_color, pxf(2.5)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centro, radio + pxf(3.5), radio + pxf(3.5));
    }
    if (foco::deTeclado(this)) {
        p.setPen(QPen(colores::foco, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centro, radio + pxf(1.5), radio + pxf(1.5));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(_color);
    p.drawEllipse(centro, radio, radio);
    if (_check > 0) {
        const double lado = pxf(26) * _check;
        iconos::dibujar(p, QRectF(centro.x() - lado / 2, centro.y() - lado / 2, lado, lado), iconos::check, Qt::white);
    }
}

// ----------------------------------------------------------------------------------------- SeccionApariencia
SeccionApariencia::SeccionApariencia(EstadoApp& estado, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("seccionApariencia"));
    auto* col = columnaPanel(this);
    col->addWidget(new Titulo(QStringLiteral("Apariencia"),
                               QStringLiteral("El color de tu tienda. Se ve en el menú, los botones y el ingreso."),
                               this));
    _linea = new QLabel(this);
    _linea->setObjectName(QStringLiteral("lineaColorMarca"));
    _linea->setProperty("estilo", "tituloPequeno");
    col->addWidget(_linea);
    auto* contenedor = new QWidget(this);
    auto* flujo = new DisposicionFluida(10, 10, false, contenedor);
    for (const PaletaMarca& p : PaletaMarca::todas()) {
        auto* m = new Muestra(p, contenedor);
        flujo->addWidget(m);
        _muestras << m;
        const QString id = p.id;
        connect(m, &QAbstractButton::clicked, this, [this, id] { errores::proteger([this, id] { _aplicar(id); }); });
    }
    col->addWidget(contenedor);
    refrescar();
}

void SeccionApariencia::refrescar() {
    const PaletaMarca& actual = Colores::paleta();
    _linea->setText(QStringLiteral("Color de la marca · ") + actual.nombre);
    for (Muestra* m : _muestras)
        m->ponerActual(m->paletaId() == actual.id);
}

void SeccionApariencia::_aplicar(const QString& paletaId) {
    try {
        configuracion::exigirAdmin(_estado);
        _estado.cambiarApariencia(paletaId);
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
    }
}

// --------------------------------------------------------------------------------------------- SeccionBoleta
SeccionBoleta::SeccionBoleta(EstadoApp& estado, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("seccionBoleta"));
    auto* col = columnaPanel(this);
    col->addWidget(new Titulo(QStringLiteral("Boleta"),
                               QStringLiteral("Lo que sale impreso en la boleta de cada venta."), this));
    auto* campo = new QVBoxLayout;
    campo->setSpacing(4);
    campo->addWidget(campo_texto::etiquetaCampo(QStringLiteral("Datos bajo el nombre (opcional)"), this));
    _datos = new QPlainTextEdit(this);
    _datos->setObjectName(QStringLiteral("campoDatosBoleta"));
    _datos->setAccessibleName(QStringLiteral("Datos bajo el nombre (opcional)"));
    _datos->setTabChangesFocus(true);
    _datos->setPlaceholderText(
        QStringLiteral("RUT 76.123.456-7\nAv. Principal 123, Santiago\nFono +56 9 1234 5678"));
    _datos->setPlainText(ajustes::datosBoleta.leer(_estado.pos().base()).value_or(QString()));
    campo->addWidget(_datos);
    auto* ayuda = new QLabel(QStringLiteral("Una línea por dato, máximo 5."), this);
    ayuda->setProperty("estilo", "secundario");
    campo->addWidget(ayuda);
    _error = lineaError(this);
    _error->setObjectName(QStringLiteral("errorDatosBoleta"));
    campo->addWidget(_error);
    col->addLayout(campo);
    _guardar = new QPushButton(QStringLiteral("Guardar datos"), this);
    _guardar->setObjectName(QStringLiteral("botonGuardarDatos"));
    _guardar->setProperty("tipo", "principal");
    _guardar->setFocusPolicy(Qt::TabFocus);
    col->addWidget(_guardar, 0, Qt::AlignRight);
    auto* papel = new QVBoxLayout;
    papel->setSpacing(4);
    papel->addWidget(campo_texto::etiquetaCampo(QStringLiteral("Papel de la impresora"), this));
    _papel = new QComboBox(this);
    _papel->setObjectName(QStringLiteral("papelBoleta"));
    _papel->setAccessibleName(QStringLiteral("Papel de la impresora"));
    for (const PapelBoleta& p : {PapelBoleta(PapelBoleta::rollo80), PapelBoleta(PapelBoleta::rollo58),
                                 PapelBoleta(PapelBoleta::carta)})
        _papel->addItem(p.etiqueta(), p.codigo());
    papel->addWidget(_papel);
    col->addLayout(papel);
    alAjustar(this, [this] {
        // Three lines high at first, growing to five.
        const int linea = QFontMetrics(fuente(16)).lineSpacing();
        _datos->setMinimumHeight(linea * 3 + px(24));
        _datos->setMaximumHeight(linea * 5 + px(24));
        _papel->setMinimumHeight(px(44));
    });

    errores::conectar(_datos, &QPlainTextEdit::textChanged, this, [this] { refrescar(); });
    connect(_guardar, &QPushButton::clicked, this, [this] { errores::proteger([this] { _guardarDatos(); }); });
    connect(_papel, &QComboBox::activated, this, [this](int i) { errores::proteger([this, i] { _elegirPapel(i); }); });
    refrescar();
}

QString SeccionBoleta::error() const { return campo_texto::errorMostrado(_error, this); }

void SeccionBoleta::ponerError(std::optional<QString> e) {
    _error->setText(e.value_or(QString()));
    _error->setVisible(e.has_value());
    campo_texto::marcarError(_datos, e.has_value());
}

void SeccionBoleta::refrescar() {
    _guardar->setEnabled(_datos->toPlainText().trimmed() != _estado.pos().datosBoleta());
    const QString papel = _estado.pos().papelBoleta().codigo();
    const QSignalBlocker b(_papel);
    _papel->setCurrentIndex(std::max(0, _papel->findData(papel)));
}

void SeccionBoleta::_guardarDatos() {
    try {
        _estado.pos().cambiarDatosBoleta(_datos->toPlainText(), configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        ponerError(e.mensaje());
        return;
    }
    _datos->setPlainText(_estado.pos().datosBoleta());
    ponerError(std::nullopt);
    _estado.avisarCambio();
    comunes::mostrarMensaje(this, QStringLiteral("Datos de la boleta guardados."));
}

void SeccionBoleta::_elegirPapel(int indice) {
    try {
        const PapelBoleta papel = PapelBoleta::desde(_papel->itemData(indice).toString());
        _estado.pos().cambiarPapelBoleta(papel, configuracion::exigirAdmin(_estado));
    } catch (const ErrorPos& e) {
        refrescar();
        comunes::mostrarMensaje(this, e.mensaje(), true);
        return;
    }
    _estado.avisarCambio();
}
