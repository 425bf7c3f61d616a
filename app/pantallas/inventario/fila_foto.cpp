/*
 * Shows a product's picture with the actions to choose or remove its photo, and emits cambio()
 * after either one. The constructor creates no picture and leaves the photo button without text,
 * so redibujar() must be called once with the name and category before the row is complete.
 * Choosing a photo runs as a coroutine: pick a file, read it on a worker thread, have it copied
 * into the data folder, then adopt the copy's path. The widget may be gone after any of those
 * waits, so it is checked before its members are used again.
 */
#include "pantallas/inventario/fila_foto.h"

#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "plataforma/archivos_nativo.h"
#include "plataforma/complementos.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/icono_producto.h"

#include <QCoroFuture>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {
// Reads a chosen file off the interface thread; an empty result when it cannot be read.
QByteArray leerArchivo(const QString& ruta) {
    QFile f(ruta);
    // A failed open and an empty file both give empty bytes, and _elegirFoto() treats the two
    // alike.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
}  // namespace

// The picture and a wrapping group of its actions.
FilaFoto::FilaFoto(EstadoApp& estado, std::optional<QString> foto, QWidget* padre)
    : QWidget(padre), _estado(estado), _foto(std::move(foto)) {
    auto* hf = new QHBoxLayout(this);
    hf->setContentsMargins(0, 0, 0, 0);
    auto* cajaIcono = new QWidget;
    _filaIcono = new QVBoxLayout(cajaIcono);
    _filaIcono->setContentsMargins(0, 0, 0, 0);
    hf->addWidget(cajaIcono, 0, Qt::AlignTop);
    _cajaFoto = new QWidget;
    auto* grupo = new DisposicionFluida(8, 8, false, _cajaFoto);
    _botonFoto = new QPushButton;
    _botonFoto->setObjectName(QStringLiteral("botonFoto"));
    // Focus by Tab only: a click on the button does not take the keyboard focus from the field
    // being edited.
    _botonFoto->setFocusPolicy(Qt::TabFocus);
    alAjustar(_botonFoto, [b = _botonFoto] {
        b->setIcon(iconos::qicon(iconos::agregarFoto, px(20), colores::texto));
        b->setIconSize(QSize(px(20), px(20)));
    });
    connect(_botonFoto, &QPushButton::clicked, this, [this] { errores::lanzar(_elegirFoto()); });
    _notaFoto = new QLabel(QStringLiteral("Sin foto se muestra un dibujo según el nombre."));
    _notaFoto->setObjectName(QStringLiteral("notaFoto"));
    _notaFoto->setProperty("estilo", "secundario");
    _notaFoto->setWordWrap(true);
    _quitarFoto = new QPushButton(QStringLiteral("Quitar foto"));
    _quitarFoto->setProperty("tipo", QStringLiteral("texto"));
    _quitarFoto->setFocusPolicy(Qt::TabFocus);
    _quitarFoto->setObjectName(QStringLiteral("botonQuitarFoto"));
    connect(_quitarFoto, &QPushButton::clicked, this, [this] {
        // Only the path held here is dropped; no file is deleted. The row is redrawn before the
        // signal, so a listener finds it already up to date.
        _foto.reset();
        _redibujar();
        emit cambio();
    });
    grupo->addWidget(_botonFoto);
    grupo->addWidget(_notaFoto);
    grupo->addWidget(_quitarFoto);
    hf->addWidget(_cajaFoto, 1);
    alAjustar(this, [hf] { hf->setSpacing(px(14)); });
}

// Gives the path only when its file can be used. _foto is left as it is, so foto() still returns a
// path whose file is missing while the row shows the drawing.
std::optional<QString> FilaFoto::_fotoDisponible() const {
    if (_foto && archivos_nativo::fotoDisponible(*_foto))
        return _foto;
    return std::nullopt;
}

void FilaFoto::redibujar(const QString& nombre, const QString& categoria) {
    _nombre = nombre;
    _categoria = categoria;
    _redibujar();
}

// Replaces the picture widget with a new one and sets the button text, note and remove button to
// match whether a usable photo exists.
void FilaFoto::_redibujar() {
    while (QLayoutItem* it = _filaIcono->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            // deleteLater() waits for the event loop, so the old picture is hidden now to keep it
            // from showing beside the new one.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, which does not own its widget, so the item is
        // deleted separately.
        delete it;
    }
    const std::optional<QString> disponible = _fotoDisponible();
    _filaIcono->addWidget(new IconoProducto(_nombre, _categoria, disponible, 64));
    _botonFoto->setText(disponible ? QStringLiteral("Cambiar foto") : QStringLiteral("Agregar foto"));
    _notaFoto->setVisible(!disponible);
    _quitarFoto->setVisible(disponible.has_value());
    // The button's text and the set of visible children have changed, so the group's layout has to
    // be worked out again.
    _cajaFoto->layout()->invalidate();
}

QCoro::Task<void> FilaFoto::_elegirFoto() {
    // Becomes null if the row is destroyed during a wait, which a plain this would not reveal.
    QPointer<FilaFoto> yo(this);
    plataforma::PeticionArchivo peticion;
    peticion.tipos = {plataforma::TipoArchivo{QStringLiteral("Imágenes"),
                                              {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                               QStringLiteral("webp")}}};
    peticion.textoConfirmar = QStringLiteral("Usar foto");
    auto eleccion = plataforma::selectorArchivos()->abrir(peticion);
    const std::optional<QString> ruta = co_await eleccion;
    if (!ruta || !yo || !yo->isVisible())
        co_return;
    // Copied before the next wait, so that saving does not need _estado once the row may have been
    // destroyed.
    const QString carpeta = _estado.carpeta();
    QString copia;
    try {
        auto lectura = QtConcurrent::run(leerArchivo, *ruta);
        const QByteArray bytes = co_await lectura;
        // Thrown to share the handler below with a failed copy, so both end in the same message.
        if (bytes.isEmpty())
            throw std::runtime_error("archivo vacío o ilegible");
        auto guardado = archivos_nativo::guardarFoto(*ruta, bytes, carpeta);
        copia = co_await guardado;
    } catch (const std::runtime_error&) {
        // The earlier photo stays in place, as _foto is only assigned after a successful copy. The
        // message needs a live widget to attach to.
        if (yo)
            comunes::mostrarMensaje(yo, QStringLiteral("No se pudo copiar la foto. Prueba con otra imagen."), true);
        co_return;
    }
    // Reading and copying took time, so the row is checked again; if it was closed meanwhile, the
    // result is dropped and no signal is sent.
    if (!yo || !yo->isVisible())
        co_return;
    _foto = copia;
    _redibujar();
    emit cambio();
}
