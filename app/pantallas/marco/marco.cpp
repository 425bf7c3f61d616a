#include "pantallas/marco/marco.h"

#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "letras.h"
#include "pantallas/arranque/ajuste_pantalla.h"
#include "pantallas/marco/barra_superior.h"
#include "pantallas/marco/menu_lateral.h"
#include "plataforma/actualizar_nativo.h"
#include "plataforma/arranque_nativo.h"
#include "plataforma/respaldo.h"
#include "pos.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/comunes.h"
#include "widgets/control_zoom.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/logo_3d.h"
#include "widgets/reloj_chile.h"

#include <QCoreApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QTextBoundaryFinder>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace marco {
QString iniciales(const QString& nombre) {
    const QStringList palabras = nombre.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (palabras.isEmpty())
        return QStringLiteral("?");
    // A whole character as a person sees it, so an emoji or a flag is never cut in half.
    auto primera = [](const QString& p) {
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, p);
        const qsizetype fin = f.toNextBoundary();
        return p.left(fin > 0 ? fin : 1);
    };
    if (palabras.size() == 1)
        return primera(palabras.first()).toUpper();
    return (primera(palabras.first()) + primera(palabras.last())).toUpper();
}

std::optional<QString> textoInsignia(qint64 n) {
    if (n < 1)
        return std::nullopt;
    if (n >= 1000)
        return QStringLiteral("999+");
    return QString::number(n);
}

std::map<Seccion, std::function<QWidget*(EstadoApp&)>>& pantallas() {
    static std::map<Seccion, std::function<QWidget*(EstadoApp&)>> m;
    return m;
}

std::map<Seccion, std::function<QWidget*(EstadoApp&)>>& pantallasPorPiezas() {
    static std::map<Seccion, std::function<QWidget*(EstadoApp&)>> m;
    return m;
}

QString tituloSeccion(Seccion s) {
    switch (s) {
    case Seccion::tarvo: return QStringLiteral("Tarvo");
    case Seccion::inventario: return QStringLiteral("Inventario");
    case Seccion::ventas: return QStringLiteral("Ventas");
    case Seccion::clientes: return QStringLiteral("Clientes");
    case Seccion::cierre: return QStringLiteral("Cierre de tarvo");
    case Seccion::configuracion: break;
    }
    return QStringLiteral("Configuración");
}

void pintarFondoBlanco(QWidget* w, bool bordeDerecho, bool bordeInferior) {
    QPainter p(w);
    p.fillRect(w->rect(), Qt::white);
    p.setPen(colores::borde);
    if (bordeDerecho)
        p.drawLine(w->width() - 1, 0, w->width() - 1, w->height());
    if (bordeInferior)
        p.drawLine(0, w->height() - 1, w->width(), w->height() - 1);
}
}  // namespace marco

namespace {
// The part `zona` of `w` painted into `destino` at the same place, as QWidget::grab paints it: what was there is
// cleared first (all transparent), so an image painted again and again shows nothing of its earlier contents.
void pintarZona(QWidget* w, QPaintDevice& destino, const QRect& zona) {
    {
        QPainter p(&destino);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(zona, Qt::transparent);
    }
    w->render(&destino, zona.topLeft(), QRegion(zona), QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
}

QWidget* pantallaProvisoria(Seccion s) {
    auto* w = new QWidget;
    w->setProperty("fondo", QStringLiteral("pagina"));
    auto* col = new QVBoxLayout(w);
    alAjustar(w, [col] { col->setContentsMargins(px(24), px(24), px(24), px(24)); });
    col->addWidget(new Encabezado(marco::tituloSeccion(s), QString(), {}, w));
    col->addWidget(new EstadoVacio(iconos::caja, QStringLiteral("Nada que mostrar todavía"), std::nullopt, nullptr, w), 1);
    return w;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------- Marco
Marco::Marco(EstadoApp& estado, QWidget* padre) : Marco(estado, PorPiezas{}, padre) {
    _porPiezas = false;  // the section's screen comes whole, in the same turn
    while (construirPieza()) {
    }
}

Marco::Marco(EstadoApp& estado, PorPiezas, QWidget* padre) : QWidget(padre), _estado(estado), _porPiezas(true) {
    setObjectName(QStringLiteral("marco"));
    setProperty("fondo", QStringLiteral("pagina"));
    setAttribute(Qt::WA_StyledBackground);
    if (!estado.usuario())
        _pieza = -1;  // on its way out: an empty area
}

namespace {
// Pieces of a frame before its section's screen: the menu, the bar with the notices' place and the area.
constexpr int kPiezasMarco = 2;
// Bands of the hidden rehearsal of the first paint, as many between two frames as fit the pieces' time.
constexpr int kBandasEnsayo = 16;
// Before them: the children marked shown, then rounds of laying out.
constexpr int kVueltasEnsayo = 3;
constexpr int kPasosEnsayo = 1 + kVueltasEnsayo + kBandasEnsayo;
// Times the rehearsal starts again after a change told during it, at most (changes may keep coming).
constexpr int kEnsayosRehechos = 2;
}  // namespace

bool Marco::construirPieza() {
    if (_pieza < 0)
        return false;
    if (_pieza < kPiezasMarco) {
        armar(_pieza++);
        return true;
    }
    if (_pieza == kPiezasMarco) {
        // The section's screen, and the frame's own refresh (menu, bar, notices) with it.
        ++_pieza;
        refrescar();
        return true;
    }
    if (auto* p = dynamic_cast<PiezasPorConstruir*>(_pantalla.data()); p && !_seccionEntera) {
        // The section's last piece is a piece of its own too: what follows starts at the next call.
        _seccionEntera = !p->construirPieza();
        return true;
    }
    if (_porPiezas && _banda < kPasosEnsayo) {
        ensayarBanda();
        return true;
    }
    if (_porPiezas && _estado.avisos() != _avisosEnsayo && _ensayosRehechos < kEnsayosRehechos) {
        // A change was told while the first paint was rehearsed (the sync's state, a sale): the image may no longer
        // be the frame as it shows, and the switch would paint the live frame on every frame of its fade instead.
        // It is rehearsed again, into the same image.
        ++_ensayosRehechos;
        _banda = 0;
        return true;
    }
    _pieza = -1;
    _porPiezas = false;
    // The inventory's first list (its count of products on sale, the name order) and its first change to the
    // lowest price walk whole indexes, which a first use reads page by page from the operating system while the
    // person waits. They are read here instead, a stretch at a time between frames, while no switch is drawn.
    _calentar = new QTimer(this);
    _calentar->setInterval(40);
    connect(_calentar, &QTimer::timeout, this, [this] { errores::proteger([this] { calentarPaso(); }, false); });
    _calentar->start();
    return false;
}

void Marco::ensayarBanda() {
    // The first paint of the register draws its texts and pictures for the first time in the process (shaping,
    // glyphs, icons): painted at the switch, that took longer than a frame. It is rehearsed here, hidden, a band
    // at a time into an image: the children are marked shown (as showing the frame would) so that the layouts
    // place them at the real size, and the real first paint finds all of it ready. The image is the frame as it
    // will show, and the switch fades it in.
    if (_banda == 0) {
        ++_banda;
        // What the changes told so far call for, done first: the image starts from the frame as it shows them.
        AlcanceApp::alDia(this);
        _avisosEnsayo = _estado.avisos();
        _horaEnsayo = _barra ? _barra->reloj()->hora() : QString();
        for (QWidget* w : findChildren<QWidget*>())
            if (!w->isWindow() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                w->setVisible(true);
        return;
    }
    if (_banda <= kVueltasEnsayo) {
        // Laid out as showing it would: the pending resizes are told (a rendering tells them; the bar, for one,
        // refreshes at its real width), which may change sizes again, so until nothing moves: a round per call.
        ++_banda;
        QImage punto(1, 1, QImage::Format_ARGB32_Premultiplied);
        render(&punto, QPoint(), QRegion(0, 0, 1, 1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QWidget* w : findChildren<QWidget*>())
            if (w->layout())
                w->layout()->activate();
        if (layout())
            layout()->activate();
        if (_banda <= kVueltasEnsayo)
            return;
        // At the screen's pixel ratio, so the glyphs and pictures drawn are the ones the screen will need.
        const qreal dpr = devicePixelRatioF();
        if (_ensayo.size() != size() * dpr || _ensayo.devicePixelRatio() != dpr) {
            _ensayo = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
            _ensayo.setDevicePixelRatio(dpr);
        }
        _lugaresEnsayo.clear();
        for (const auto& [w, lugar] : lugaresVisibles())
            _lugaresEnsayo[w] = {w, lugar};
        return;
    }
    const int alto = (height() + kBandasEnsayo - 1) / kBandasEnsayo;
    const QRect banda = QRect(0, (_banda - 1 - kVueltasEnsayo) * alto, width(), alto) & rect();
    ++_banda;
    if (!_ensayo.isNull() && !banda.isEmpty())
        pintarZona(this, _ensayo, banda);
}

// Each widget of the frame that shows (as the frame's own children go), with its place in the frame.
std::map<QWidget*, QRect> Marco::lugaresVisibles() const {
    std::map<QWidget*, QRect> r;
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->isWindow() && w->isVisibleTo(this))
            r[w] = QRect(w->mapTo(this, QPoint(0, 0)), w->size());
    return r;
}

QPixmap Marco::tomarEnsayo() {
    QImage imagen = std::move(_ensayo);
    _ensayo = QImage();
    auto lugares = std::move(_lugaresEnsayo);
    _lugaresEnsayo.clear();
    if (imagen.isNull() || _banda < kPasosEnsayo || _estado.avisos() != _avisosEnsayo ||
        imagen.deviceIndependentSize().toSize() != size() || imagen.devicePixelRatio() != devicePixelRatioF())
        return {};
    // Shown now: what showing it changed (a row that fits its content to its real height as it is shown, a
    // place the layouts moved, the clock turned to a new minute) is painted again where it was and where it is,
    // the rest is the frame as it shows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QRegion otraVez;
    if (RelojChile* reloj = _barra ? _barra->reloj() : nullptr; reloj && reloj->hora() != _horaEnsayo)
        otraVez += QRect(reloj->mapTo(this, QPoint(0, 0)), reloj->size());
    for (const auto& [w, lugar] : lugaresVisibles()) {
        const auto antes = lugares.find(w);
        if (antes == lugares.end() || !antes->second.first) {
            otraVez += lugar;
            continue;
        }
        if (antes->second.second != lugar)
            otraVez += antes->second.second | lugar;
        lugares.erase(antes);
    }
    for (const auto& [w, antes] : lugares)
        otraVez += antes.second;  // no longer shown
    otraVez &= rect();
    const QRect caja = otraVez.boundingRect();
    if (qint64(caja.width()) * caja.height() * 3 > qint64(width()) * height())
        return {};  // much of it moved: the frame itself is faded in
    for (const QRect& r : otraVez)
        pintarZona(this, imagen, r);
    return QPixmap::fromImage(std::move(imagen), Qt::NoFormatConversion);
}

void Marco::armar(int pieza) {
    if (pieza == 0) {
        auto* fila = new QHBoxLayout(this);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(0);
        _menu = new MenuLateral(_estado, this);
        fila->addWidget(_menu);
        return;
    }
    auto* columna = new QWidget(this);
    _columna = new QVBoxLayout(columna);
    _columna->setContentsMargins(0, 0, 0, 0);
    _columna->setSpacing(0);
    _barra = new BarraSuperior(_estado, columna);
    _columna->addWidget(_barra);
    auto* avisos = new QWidget(columna);
    _avisos = new QVBoxLayout(avisos);
    alAjustar(avisos, [this] { _avisos->setContentsMargins(px(16), 0, px(16), 0); });
    _columna->addWidget(avisos);
    _area = new QWidget(columna);
    auto* capaArea = new QVBoxLayout(_area);
    capaArea->setContentsMargins(0, 0, 0, 0);
    _columna->addWidget(_area, 1);
    static_cast<QHBoxLayout*>(layout())->addWidget(columna, 1);
    AlcanceApp::de(_estado, this, [this] { refrescar(); });
    // A zoom step changes the logical width without resizing anything.
    alAjustar(this, [this] {
        _menu->ponerCompacto(AjustePantalla::anchoLogico(this) < 1200);
        _barra->refrescar();
    });
}

void Marco::calentarPaso() {
    // The switch's frames first: this frame's own, and the one that brings the frame in (it is hidden while built
    // behind a progress screen, then faded in over it).
    if (_transicion || !isVisible() ||
        (parentWidget() && parentWidget()->findChild<Fundido*>(QString(), Qt::FindDirectChildrenOnly)))
        return;
    if (_partesLienzo < kPartesLienzo && _area && !_area->size().isEmpty()) {
        // The first switch paints the old screen into an image of the area's size, memory the system hands over
        // page by page at its first touch: more than a frame's time for a full-HD image. One is touched here first,
        // a part per step, and kept for that switch.
        QPixmap* lienzo = lienzoLibre();
        const QSizeF tamano = lienzo->deviceIndependentSize();
        const qreal alto = tamano.height() / kPartesLienzo;
        QPainter p(lienzo);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRectF(0, alto * _partesLienzo, tamano.width(), alto), Qt::transparent);
        ++_partesLienzo;
        return;
    }
    try {
        calentarOrdenes(_estado.pos().base().db(), _pasoCalentar, kCalentarFilas);
    } catch (...) {
        _pasoCalentar.fin = true;  // once: a closed till has nothing more to read
        _calentar->stop();
        throw;
    }
    if (_pasoCalentar.fin)
        _calentar->stop();
}

void Marco::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    traerGuardada();
    terminarArmado(true);
    delete _transicion.data();  // its images no longer fit the area
    _imagenesGuardadas.clear();
    _enCurso = nullptr;
    _lienzos.clear();
    if (_menu)
        _menu->ponerCompacto(AjustePantalla::anchoLogico(this) < 1200);
}

void Marco::refrescar() {
    if (!_estado.usuario() || !_area || (_pieza > 0 && _pieza <= kPiezasMarco))
        return;
    _menu->ponerCompacto(AjustePantalla::anchoLogico(this) < 1200);
    _menu->refrescar();
    _barra->refrescar();
    if (_seccion != _estado.seccion())
        ponerSeccion(_estado.seccion());

    // Update notice.
    const auto& a = _estado.actualizacion();
    const QString claveAct = a && !_estado.actualizacionPostergada()
                                 ? a->version + QLatin1Char('|') + a->nota.value_or(QString())
                                 : QString();
    if (claveAct != _claveAvisoActualizacion) {
        _claveAvisoActualizacion = claveAct;
        delete _avisoActualizacion.data();
        if (!claveAct.isEmpty()) {
            auto* acciones = new QWidget;
            auto* fa = new QHBoxLayout(acciones);
            fa->setContentsMargins(0, 0, 0, 0);
            auto* despues = new QPushButton(QStringLiteral("Más tarde"), acciones);
            despues->setObjectName(QStringLiteral("botonMasTarde"));
            despues->setProperty("tipo", QStringLiteral("texto"));
            EstadoApp* e = &_estado;
            connect(despues, &QPushButton::clicked, this, [e] { errores::proteger([e] { e->postergarActualizacion(); }); });
            fa->addWidget(despues);
            auto* ahora = new BotonPrincipal(QStringLiteral("Actualizar ahora"), [this] { errores::lanzar(_actualizarAhora()); },
                                             acciones);
            ahora->setObjectName(QStringLiteral("botonActualizarAhora"));
            ahora->ponerIcono(iconos::actualizar);
            fa->addWidget(ahora);
            QString texto = QStringLiteral("Hay una versión nueva de la tarvo (") + a->version + QStringLiteral("). ");
            if (a->nota && !a->nota->isEmpty())
                texto += *a->nota + QLatin1Char(' ');
            texto += QStringLiteral("Tus productos, ventas y clientes no se borran.");
            _avisoActualizacion = new Aviso(texto, TipoAviso::info, acciones);
            _avisoActualizacion->setObjectName(QStringLiteral("avisoActualizacion"));
            _avisos->insertWidget(0, _avisoActualizacion);
        }
    }
    // Backup notice, for administrators.
    const std::optional<QString> fallo = _estado.respaldos() ? _estado.respaldos()->ultimoError() : std::nullopt;
    const QString claveResp = fallo && _estado.usuario()->esAdmin() ? *fallo : QString();
    if (claveResp != _claveAvisoRespaldo) {
        _claveAvisoRespaldo = claveResp;
        delete _avisoRespaldo.data();
        if (!claveResp.isEmpty()) {
            auto* reintentar = new QPushButton(QStringLiteral("Reintentar"));
            reintentar->setObjectName(QStringLiteral("botonReintentarRespaldo"));
            reintentar->setProperty("tipo", QStringLiteral("texto"));
            EstadoApp* e = &_estado;
            connect(reintentar, &QPushButton::clicked, this, [e] { errores::lanzar(e->respaldar()); });
            _avisoRespaldo = new Aviso(QStringLiteral("No se pudo guardar la copia de respaldo. ") + claveResp +
                                           QStringLiteral(" Ve a Configuración y guarda una copia en un pendrive."),
                                       TipoAviso::alerta, reintentar);
            _avisoRespaldo->setObjectName(QStringLiteral("avisoRespaldo"));
            _avisos->addWidget(_avisoRespaldo);
        }
    }
    _avisos->parentWidget()->setVisible(_avisos->count() > 0);
    if (_avisos->count() > 0)
        _avisos->setContentsMargins(px(16), px(12), px(16), 0);
}

bool Marco::seGuarda(Seccion s) { return s == Seccion::tarvo || s == Seccion::inventario; }

void Marco::ponerSeccion(Seccion s) {
    _seccion = s;
    const int ms = Movimiento::duracion(this, 320);
    const bool animar = ms > 0 && _area->isVisible() && !_area->size().isEmpty();
    // The old screen as it looks now, painted once: the switch fades it out from this image.
    QPixmap imagenVieja;
    if (animar && _pantalla && _pantalla == _porArmar)
        imagenVieja = _imagenEnEspera;  // what the switch held while this screen was being built
    else if (animar && _pantalla && _pantalla->isVisible())
        imagenVieja = imagenDe(_pantalla);
    _porTraer = nullptr;  // a kept screen left before its first frame stays aside, as it was
    _porPintar = nullptr;
    _enCurso = nullptr;
    _imagenEnEspera = QPixmap();
    delete _transicion.data();
    if (QPointer<QWidget> vieja = _pantalla) {
        _pantalla = nullptr;
        if (vieja == _porArmar) {
            // Left before it was whole: it goes, and a later visit builds it anew.
            _porArmar = nullptr;
            for (auto g = _guardadas.begin(); g != _guardadas.end();)
                g = g->second == vieja ? _guardadas.erase(g) : std::next(g);
        }
        const auto guardada = std::find_if(_guardadas.begin(), _guardadas.end(),
                                           [&vieja](const auto& g) { return g.second == vieja; });
        if (guardada != _guardadas.end()) {
            AlcanceApp::apartar(vieja, true);
            vieja->hide();
            if (imagenVieja.isNull())
                _imagenesGuardadas.erase(guardada->first);
            else
                _imagenesGuardadas[guardada->first] = imagenVieja;
        } else {
            // Set aside on its way out: a refresh the same change already asked of it (the section's own change
            // among them) would read its data once more just before it goes.
            AlcanceApp::apartar(vieja, true);
            _area->layout()->removeWidget(vieja);
            vieja->hide();
            vieja->deleteLater();
        }
    }
    QWidget* nueva = nullptr;
    QPixmap imagenNueva;
    if (auto g = _guardadas.find(s); g != _guardadas.end() && g->second) {
        nueva = g->second;
        // Kept from an earlier visit. With the switch drawn, its first frame shows the screen's image from when
        // it was left (at that moment the new screen barely shows) and what changed meanwhile is read right
        // after that frame, when the switch takes a new image; the click answers within a frame however much
        // the screen has to read. Without the switch it is read before it is shown.
        const auto imagen = _imagenesGuardadas.find(s);
        if (animar && imagen != _imagenesGuardadas.end() &&
            imagen->second.deviceIndependentSize().toSize() == _area->size() &&
            imagen->second.devicePixelRatio() == _area->devicePixelRatioF()) {
            imagenNueva = imagen->second;
            _imagenesGuardadas.erase(imagen);  // the switch holds it now; a new one is taken when it is left
        } else {
            AlcanceApp::apartar(nueva, false);
        }
    } else {
        // Made for the first time while the switch is drawn: built between its frames, so that the click answers
        // within a frame however much the screen has to build and read.
        const bool porPiezas = _porPiezas || animar;
        auto& fabricas = porPiezas && marco::pantallasPorPiezas().count(s) ? marco::pantallasPorPiezas() : marco::pantallas();
        nueva = errores::construirParte(
            [this, s, &fabricas]() -> QWidget* {
                auto it = fabricas.find(s);
                return it != fabricas.end() && it->second ? it->second(_estado) : pantallaProvisoria(s);
            },
            _area);
        nueva->setObjectName(QStringLiteral("seccion_%1").arg(static_cast<int>(s)));
        if (animar && !_porPiezas && dynamic_cast<PiezasPorConstruir*>(nueva)) {
            nueva->hide();  // until whole: the layout would show it in the next turn
            _porArmar = nueva;
            _armadoEntero = false;
        }
        _area->layout()->addWidget(nueva);
        if (seGuarda(s))
            _guardadas[s] = nueva;
    }
    _pantalla = nueva;
    _seccionEntera = false;
    if (nueva != _porArmar)
        nueva->show();
    if (!animar)
        return;
    if (nueva == _porArmar) {
        // The switch holds its first frame (the old screen whole) until the new screen's image comes.
        _imagenEnEspera = imagenVieja;
        _transicion = new TransicionSeccion(_area, imagenVieja, Fundido::NuevaLuego{}, ms, Movimiento::duracion(this, 150));
        connect(_transicion, &Fundido::cuadroPintado, this, [this] { errores::proteger([this] { seguirArmando(); }, false); });
        // A switch cut short (the area resized) leaves the screen built at once and shown.
        connect(_transicion, &Fundido::termino, this, [this] { errores::proteger([this] { terminarArmado(true); }, false); });
        if (!_pausaArmar) {
            _pausaArmar = new QTimer(this);
            _pausaArmar->setSingleShot(true);
            connect(_pausaArmar, &QTimer::timeout, this, [this] { errores::proteger([this] { seguirArmando(); }, false); });
        }
        _pausaArmar->start(kPausaArmarMs);
        return;
    }
    const bool traerLuego = !imagenNueva.isNull();
    if (!traerLuego) {
        // The new screen in place and painted once, under the switch that shows its image.
        _area->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);  // inner layouts too, before the image
        imagenNueva = imagenDe(nueva);
    }
    _transicion = new TransicionSeccion(_area, imagenVieja, imagenNueva, ms, Movimiento::duracion(this, 150));
    if (traerLuego) {
        _porTraer = nueva;
        connect(_transicion, &Fundido::cuadroPintado, this, [this] { errores::proteger([this] { seguirTrayendo(); }, false); });
        // A switch that ends without a frame (a hidden window, the area resized) brings the screen up to date too.
        connect(_transicion, &Fundido::termino, this, [this] { errores::proteger([this] { traerGuardada(); }, false); });
    }
}

// A free image of the area's size and scale: one of those kept, else a new one kept from now on.
QPixmap* Marco::lienzoLibre() {
    const qreal dpr = _area->devicePixelRatioF();
    const QSize tamano = (QSizeF(_area->size()) * dpr).toSize();
    for (auto l = _lienzos.begin(); l != _lienzos.end();) {
        if (l->size() != tamano || l->devicePixelRatio() != dpr) {
            if (&*l == _enCurso)
                _enCurso = nullptr;
            l = _lienzos.erase(l);
        } else if (l->isDetached() && &*l != _enCurso) {
            return &*l;
        } else {
            ++l;
        }
    }
    // With an alpha channel from the start, as a grabbed screen with see-through parts has: filling one without it
    // with transparency would convert it into a new image.
    QImage imagen(tamano, QImage::Format_ARGB32_Premultiplied);
    imagen.setDevicePixelRatio(dpr);
    QPixmap& nuevo = _lienzos.emplace_back(QPixmap::fromImage(std::move(imagen), Qt::NoFormatConversion));
    return &nuevo;
}

// The image of a screen of the area, painted whole into a free image.
QPixmap Marco::imagenDe(QWidget* w) {
    if (w->size() != _area->size())
        return w->grab();
    QPixmap* lienzo = lienzoLibre();
    pintarZona(w, *lienzo, QRect(QPoint(0, 0), lienzo->deviceIndependentSize().toSize()));
    return *lienzo;
}

// One step between two frames of the switch to a screen built for the first time: its next pieces, as many as fit
// a few milliseconds; once whole it is shown under the switch and its image is painted in bands from the next
// step on, as a kept screen's is, and the switch runs from its start once that image is whole.
void Marco::seguirArmando() {
    if (_transicion && _transicion->esperaNueva())
        _pausaArmar->start(kPausaArmarMs);  // the next step after the next frame, or after this pause
    if (!_porArmar) {
        seguirTrayendo();
        return;
    }
    QPointer<QWidget> w = _porArmar;
    auto* piezas = dynamic_cast<PiezasPorConstruir*>(w.data());
    if (_armadoEntero || !piezas) {
        terminarArmado(false);  // shown in a step of its own, after the one of its last piece
        return;
    }
    QElapsedTimer reloj;
    reloj.start();
    qint64 antes = 0;
    while (w && w == _porArmar) {
        // A piece that fails is told like any other failure and the screen goes on with the next one.
        bool quedan = true;
        errores::proteger([&] { quedan = piezas->construirPieza(); }, false);
        if (!quedan)
            _armadoEntero = true;
        const qint64 hecho = reloj.nsecsElapsed();
        if (!quedan || hecho + (hecho - antes) > kMsArmarPorCuadro * 1000000LL)
            break;
        antes = hecho;
    }
}

// The screen built between the switch's frames is whole (the rest built now when `deUnaVez`) and shown.
void Marco::terminarArmado(bool deUnaVez) {
    QPointer<QWidget> w = _porArmar;
    if (!w)
        return;
    if (deUnaVez)
        if (auto* piezas = dynamic_cast<PiezasPorConstruir*>(w.data())) {
            bool quedan = true;
            while (quedan && w == _porArmar)
                errores::proteger([&] { quedan = piezas->construirPieza(); }, false);
        }
    if (!w || w != _porArmar)
        return;
    _porArmar = nullptr;
    _imagenEnEspera = QPixmap();
    w->show();
    if (_transicion && w == _pantalla) {
        _porPintar = w;  // its image from the next step on
        _enCurso = nullptr;
    }
}

// The kept screen shown from its image reads what changed while it was away (once).
void Marco::traerGuardada() {
    QPointer<QWidget> w = _porTraer;
    _porTraer = nullptr;
    _porPintar = nullptr;
    _enCurso = nullptr;
    if (w && w == _pantalla)
        AlcanceApp::apartar(w, false);
}

// One step between two frames of the switch back to a kept screen. After the first frame the screen reads what
// changed; from then on its new image is painted in bands, as many as fit a few milliseconds, so that no frame
// waits for the whole screen to be painted at once; the switch shows it once whole.
void Marco::seguirTrayendo() {
    if (_porTraer) {
        traerGuardada();
        if (_pantalla && _transicion)
            _porPintar = _pantalla;
        return;  // its image from the next turn on
    }
    QPointer<QWidget> w = _porPintar;
    if (!w || w != _pantalla || !_transicion) {
        _porPintar = nullptr;
        _enCurso = nullptr;
        return;
    }
    if (!_enCurso) {
        _area->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!w || w != _pantalla || !_transicion)
            return;
        if (w->size() != _area->size()) {
            _porPintar = nullptr;
            _transicion->ponerNueva(w->grab());
            return;
        }
        _enCurso = lienzoLibre();
        _filasHechas = 0;
    }
    QElapsedTimer reloj;
    reloj.start();
    QPixmap& lienzo = *_enCurso;
    const int alto = w->height();
    const int franja = std::max(1, (alto + kFranjas - 1) / kFranjas);
    do {
        const QRect banda(0, _filasHechas, w->width(), std::min(franja, alto - _filasHechas));
        pintarZona(w, lienzo, banda);
        _filasHechas += banda.height();
    } while (_filasHechas < alto && reloj.nsecsElapsed() < kMsPorCuadro * 1000000LL);
    if (_filasHechas < alto)
        return;
    _porPintar = nullptr;
    QPixmap hecha = lienzo;
    _enCurso = nullptr;
    _transicion->ponerNueva(std::move(hecha));
}

namespace {
// The wait while the update downloads and installs, which nothing can close: the bar and, under it, what must
// not happen meanwhile (the till closes and opens again by itself, so nobody may switch the computer off).
QCoro::Task<void> esperarDescarga(QWidget* contexto, std::function<QCoro::Task<void>(Progreso&)> tarea) {
    auto progreso = std::make_unique<Progreso>();
    QPointer<Dialogo> d = new Dialogo(contexto, QStringLiteral("Descargando la versión nueva…"), false, 380);
    d->setObjectName(QStringLiteral("dialogoDescarga"));
    auto* barra = new QProgressBar(d->tarjeta());
    barra->setTextVisible(false);
    barra->setRange(0, 0);  // moving without a value until the first progress report
    auto* linea = new QLabel(QStringLiteral("No apagues el computador. La tarvo se cierra y se abre sola."), d->tarjeta());
    linea->setObjectName(QStringLiteral("lineaEspera"));
    linea->setWordWrap(true);
    d->cuerpo()->addWidget(barra);
    d->cuerpo()->addWidget(linea);
    Progreso* p = progreso.get();
    QObject::connect(p, &Progreso::cambio, barra, [barra, p] {
        if (const auto v = p->valor()) {
            barra->setRange(0, 1000);
            barra->setValue(qRound(*v * 1000));
        }
    });
    d->open();
    auto quitar = [&d] {
        if (d) {
            d->cerrar(1);
            delete d.data();
        }
    };
    try {
        auto trabajo = tarea(*p);
        co_await trabajo;
    } catch (...) {
        quitar();
        throw;
    }
    quitar();
}
}  // namespace

QCoro::Task<void> Marco::_actualizarAhora() {
    QPointer<Marco> yo(this);
    EstadoApp& estado = AlcanceApp::leer(_estado);
    if (!estado.actualizacion())
        co_return;
    const Actualizacion a = *estado.actualizacion();
    if (!estado.carrito().lineas.isEmpty()) {
        auto aviso = comunes::confirmar(this, QStringLiteral("Entendido"),
                                        QStringLiteral("Hay una venta en la pantalla de Tarvo. Cóbrala o bórrala y "
                                                       "después aprieta «Actualizar ahora»."),
                                        QStringLiteral("Primero termina la venta"), std::nullopt);
        co_await aviso;
        co_return;
    }
    auto pregunta = comunes::confirmar(
        this, QStringLiteral("Actualizar ahora"),
        QStringLiteral("La tarvo se va a cerrar y se abre sola en uno o dos minutos, ya actualizada.\n\n"
                       "Si Windows pregunta «¿Quieres permitir que esta aplicación haga cambios?», aprieta «Sí».\n\n"
                       "Tus productos, ventas y clientes no se borran."),
        QStringLiteral("Actualizar la tarvo"), QStringLiteral("Cancelar"));
    const bool si = co_await pregunta;
    if (!si || !yo)
        co_return;
    QPointer<EstadoApp> e(&estado);
    std::exception_ptr falla;
    try {
        // Named locals: a capturing lambda built inside the awaited expression is destroyed twice by GCC 12.
        auto instalar = [a, e](Progreso& progreso) {
            Progreso* pr = &progreso;
            return actualizar_nativo::instalarActualizacion(
                a,
                [e] {
                    // The engine and the database close only on the way to a started installer.
                    if (e) {
                        e->motor().dispose();
                        e->pos().cerrar();
                    }
                },
                [pr](double f) { pr->poner(f); });
        };
        auto espera = esperarDescarga(this, instalar);
        co_await espera;
    } catch (...) {
        falla = std::current_exception();
    }
    if (!falla)
        co_return;
    QString texto = QStringLiteral("Algo falló al actualizar. Puedes seguir usando la tarvo e intentarlo más tarde.");
    try {
        std::rethrow_exception(falla);
    } catch (const ErrorActualizacion& ea) {
        texto = ea.mensaje();
    } catch (...) {
        arranque_nativo::anotarError(falla, errores::trazaActual());
    }
    if (!yo)
        co_return;
    auto aviso = comunes::confirmar(this, QStringLiteral("Entendido"), texto, QStringLiteral("No se pudo actualizar"),
                                    std::nullopt);
    co_await aviso;
}
