// What the inventory screen does on request: select, create, close the editor, open the lists, delete
// the samples, download a spreadsheet and load one (choose the file, preview, apply).
#include "pantallas/inventario/inventario.h"
#include "pantallas/inventario/barra_filtros.h"
#include "pantallas/inventario/inventario_comun.h"
#include "pantallas/inventario/vista_lista_inventario.h"

#include "catalogo.h"
#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "excel/exportar.h"
#include "pantallas/inventario/vista_catalogo.h"
#include "pantallas/inventario/dialogo_categorias.h"
#include "pantallas/inventario/editor_producto.h"
#include "pantallas/inventario/importacion.h"
#include "pantallas/marco/marco.h"
#include "plataforma/archivos_nativo.h"
#include "plataforma/complementos.h"
#include "pos.h"
#include "rubros.h"
#include "tema.h"
#include "widgets/campo_unidad.h"
#include "widgets/cifras.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/iconos.h"
#include "widgets/lista_larga.h"

#include <QCoroFuture>
#include <QFile>
#include <QLineEdit>
#include <QtConcurrent>

namespace {
QCoro::Task<QByteArray> libroProductos(Pos* pos) {
    // Read here, on this thread; only the plain list goes to the worker.
    const QList<Producto> productos = pos->productos().buscar(1000000);
    // The list is captured by value, so the worker thread has its own copy and does not touch the
    // database. The coroutine resumes with the bytes when the workbook is ready.
    auto trabajo = [productos] { return exportar::exportarProductos(productos); };
    QFuture<QByteArray> futuro = QtConcurrent::run(trabajo);
    QByteArray bytes = co_await futuro;
    co_return bytes;
}

QCoro::Task<QByteArray> libroCatalogo(Pos* pos) {
    // Same division as for the products: the catalogue's items are taken on the calling thread and
    // only their copy goes to the worker.
    const QList<ItemCatalogo> items = CatalogoDeLaTienda::catalogo(*pos).items();
    auto trabajo = [items] { return exportar::exportarCatalogo(items); };
    QFuture<QByteArray> futuro = QtConcurrent::run(trabajo);
    QByteArray bytes = co_await futuro;
    co_return bytes;
}

// Generated on the calling thread with no worker. It is still a coroutine, so guardarExcel can
// take the three workbooks in the same form.
QCoro::Task<QByteArray> libroPlantilla(Pos* pos) { co_return exportar::generarPlantilla(RubroDeLaTienda::rubro(*pos)); }

// What the worker gives back after reading a chosen file: none when the file could not be read.
std::optional<importar::LecturaExcel> leerArchivoAcciones(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    // readAll returns whatever it got even when it fails midway, so the error state is checked
    // afterwards to keep a truncated file from being parsed.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return importar::leerFilasExcel(bytes);
}
}  // namespace

// ------------------------------------------------------------------------------------------------ operations
QCoro::Task<bool> PantallaInventario::puedeDescartar() {
    // Without unsaved edits the answer is yes and no dialog appears.
    if (!_cambios)
        co_return true;
    // The screen can be destroyed while the question is open. The guard is taken before the wait,
    // and nothing of the object may be touched afterwards until it has been checked.
    QPointer<PantallaInventario> yo(this);
    auto pregunta = comunes::confirmar(
        this, QStringLiteral("Descartar cambios"),
        QStringLiteral("El producto tiene cambios que no se han guardado. ¿Quieres descartarlos?"),
        QStringLiteral("Cambios sin guardar"), QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    if (!si || !yo)
        co_return false;
    // Cleared once the user agrees to discard, so later steps do not ask about the same edits
    // again.
    _cambios = false;
    co_return true;
}

// The id is taken by value because the coroutine outlives the call that started it, and a
// reference could point to a string already gone. Choosing the product already open changes
// nothing and asks nothing.
QCoro::Task<void> PantallaInventario::seleccionar(QString id) {
    if (_seleccionado == id && !_creando)
        co_return;
    co_await cambiarPanel(id, false);
}

// No id plus true means a blank product. The same call with false, in cerrarPanel, means an empty
// panel.
QCoro::Task<void> PantallaInventario::nuevo() { co_await cambiarPanel(std::nullopt, true); }

QCoro::Task<void> PantallaInventario::cerrarPanel() { co_await cambiarPanel(std::nullopt, false); }

// What the side panel shows next (a product, a new one, or nothing), once unsaved edits may be left.
QCoro::Task<void> PantallaInventario::cambiarPanel(std::optional<QString> id, bool creando) {
    QPointer<PantallaInventario> yo(this);
    auto puede = puedeDescartar();
    const bool si = co_await puede;
    if (!si || !yo)
        co_return;
    // Selection and mode change together, after the wait, so a refused question leaves the panel
    // exactly as it was.
    _seleccionado = std::move(id);
    _creando = creando;
    if (creando)
        ++_nuevos;
    refrescar();
}

void PantallaInventario::productoGuardado(const Producto& producto) {
    // Kept before the flag is cleared, because the message at the end depends on whether the
    // product was created or changed.
    const bool creado = _creando;
    _cambios = false;
    // The count is part of both the list's key and the panel's, so the list is read again and the
    // panel changes from «nuevo-1-4» to the stored product's id followed by «-5».
    ++_recargas;
    _creando = false;
    _seleccionado = producto.id;
    refrescar();
    _estado.huboCambios();
    comunes::mostrarMensaje(this, creado ? QStringLiteral("Producto «") + producto.nombre + QStringLiteral("» creado.")
                                         : QStringLiteral("Cambios guardados."));
}

void PantallaInventario::productoEliminado(const Producto& producto) {
    _cambios = false;
    _creando = false;
    // With nothing selected and nothing being created, actualizarPanel has no product to show and
    // closes the panel.
    _seleccionado.reset();
    refrescar();
    _estado.huboCambios();
    comunes::mostrarMensaje(this, QStringLiteral("Producto «") + producto.nombre + QStringLiteral("» eliminado."));
}

void PantallaInventario::limpiarFiltros() {
    _soloStockBajo = false;
    _incluirInactivos = false;
    // Text and category live in the bar itself, so they are cleared there and the two chips here.
    // The chosen order is not a filter and stays.
    _vistaLista->barra()->limpiar();
    refrescar();
}

QCoro::Task<void> PantallaInventario::abrirCatalogo() {
    QPointer<PantallaInventario> yo(this);
    auto puede = puedeDescartar();
    const bool si = co_await puede;
    if (!si || !yo)
        co_return;
    // refrescar shows the catalogue while this is set. The selection is dropped with it, so coming
    // back to the list finds the side panel closed.
    _enCatalogo = true;
    _seleccionado.reset();
    _creando = false;
    refrescar();
}

QCoro::Task<void> PantallaInventario::abrirCategorias() {
    auto abrir = abrirLista([](QWidget* contexto, EstadoApp& estado) -> QWidget* {
        // Without a signed-in user there is no dialog to build, and abrirLista accepts the null.
        // The user is looked up when this function runs, after the question about unsaved edits.
        return estado.usuario() ? new DialogoCategorias(contexto, estado.pos(), *estado.usuario()) : nullptr;
    });
    co_await abrir;
}

QCoro::Task<void> PantallaInventario::abrirUnidades() {
    auto abrir = abrirLista([](QWidget* contexto, EstadoApp& estado) -> QWidget* {
        return estado.usuario() ? new DialogoUnidades(contexto, estado.pos(), *estado.usuario()) : nullptr;
    });
    co_await abrir;
}

// Shared path for the dialogs that edit a list: ask about unsaved edits, build the dialog, wait
// until it closes and read everything again.
QCoro::Task<void> PantallaInventario::abrirLista(std::function<QWidget*(QWidget*, EstadoApp&)> construir) {
    QPointer<PantallaInventario> yo(this);
    auto puede = puedeDescartar();
    const bool si = co_await puede;
    if (!si || !yo)
        co_return;
    EstadoApp& estado = AlcanceApp::leer(_estado);
    // The cast also accepts a null pointer and gives null back, so the case without a dialog skips
    // the wait.
    auto* d = qobject_cast<Dialogo*>(construir(this, estado));
    if (d) {
        d->open();
        auto cierre = d->resultado();
        co_await cierre;
    }
    // Checked a second time because the screen may have gone while the dialog was open, after the
    // first check had passed.
    if (!yo)
        co_return;
    // The dialog may have changed categories or units used by the filters and the editor. Raising
    // the count changes the keys of the list and of the panel, so neither keeps what was read
    // before.
    ++_recargas;
    refrescar();
    _estado.huboCambios();
}

QCoro::Task<void> PantallaInventario::borrarEjemplos() {
    QPointer<PantallaInventario> yo(this);
    // This count is only for the question. The final message uses the number quitarEjemplos
    // returns, which can differ if the data changed while the dialog was open.
    const int n = RubroDeLaTienda::contarEjemplos(_estado.pos());
    auto pregunta = comunes::confirmar(this, QStringLiteral("Borrar ejemplos"),
                                       QStringLiteral("Se borran los ") + QString::number(n) +
                                           QStringLiteral(" productos de ejemplo. Tus productos y las ventas ya hechas "
                                                          "no cambian."),
                                       QStringLiteral("Borrar productos de ejemplo"));
    const bool si = co_await pregunta;
    if (!si || !yo)
        co_return;
    EstadoApp& estado = AlcanceApp::leer(_estado);
    // The session may have ended during the question, and the deletion needs a user to act for.
    if (!estado.usuario())
        co_return;
    const int m = RubroDeLaTienda::quitarEjemplos(estado.pos(), *estado.usuario());
    estado.huboCambios();
    comunes::mostrarMensaje(this, QStringLiteral("Se borraron ") + QString::number(m) + QStringLiteral(" productos de ejemplo."));
}

void PantallaInventario::cambiarOrden(OrdenProductos orden) {
    Pos& pos = AlcanceApp::leer(_estado).pos();
    // Choosing the order already in force saves nothing and reads nothing.
    if (pos.ordenInventario() == orden)
        return;
    // The list shown gives way to the new order at once: saving the choice must not first read the rest of the
    // old order (a whole index, cold, while the person waits for the new one).
    if (_productos)
        _productos->soltarDelArchivo();
    // The order is stored in the shop's data and not in this screen. refrescarLista reads it back
    // from there, so it must be saved before the refresh.
    pos.setOrdenInventario(orden);
    refrescar();
}

// Each case hands over a function that makes the workbook, not the workbook itself, so the work
// begins only inside the waiting dialog. This method returns as soon as the download has been
// started.
void PantallaInventario::descargar(Descarga d) {
    Pos* pos = &AlcanceApp::leer(_estado).pos();
    switch (d) {
    case Descarga::misProductos:
        errores::lanzar(guardarExcel(exportar::nombreArchivoConFecha(), [pos] { return libroProductos(pos); },
                                      QStringLiteral("Excel con tus productos")));
        break;
    case Descarga::catalogo:
        errores::lanzar(guardarExcel(AyudasDelRubro::archivoCatalogo(RubroDeLaTienda::rubro(*pos)),
                                      [pos] { return libroCatalogo(pos); }, QStringLiteral("Catálogo")));
        break;
    case Descarga::plantilla:
        errores::lanzar(guardarExcel(QStringLiteral("plantilla_productos.xlsx"), [pos] { return libroPlantilla(pos); },
                                      QStringLiteral("Plantilla")));
        break;
    }
}

// Prepares the bytes behind a waiting dialog and then has them saved. Once started, the saving
// goes on even if the screen disappears, and only the messages depend on it still being there.
QCoro::Task<void> PantallaInventario::guardarExcel(QString nombre, std::function<QCoro::Task<QByteArray>()> tarea,
                                                   QString palabra) {
    QPointer<PantallaInventario> yo(this);
    try {
        // The function is copied into the lambda, so it does not depend on the parameter. The
        // progress object goes unused because these workbooks report no partial progress.
        auto preparar = comunes::conEspera(this, QStringLiteral("Preparando el Excel…"),
                                           [tarea](Progreso&) { return tarea(); });
        QByteArray bytes = co_await preparar;
        auto guardar = archivos_nativo::guardarExcel(std::move(bytes), nombre);
        const std::optional<QString> ruta = co_await guardar;
        // No path means nothing was written, so no message is shown.
        if (ruta && yo)
            comunes::mostrarMensaje(this, palabra + QStringLiteral(" guardado en ") + *ruta);
    } catch (const xlsx::ErrorXlsx&) {
        if (yo)
            comunes::mostrarMensaje(this, QStringLiteral("No se pudo guardar el archivo. Si está abierto en Excel, "
                                                         "ciérralo y vuelve a intentarlo."),
                                    true);
    } catch (const std::runtime_error&) {
        // Writing the chosen file failed (typically it is open in a spreadsheet program).
        if (yo)
            comunes::mostrarMensaje(this, QStringLiteral("No se pudo guardar el archivo. Si está abierto en Excel, "
                                                         "ciérralo y vuelve a intentarlo."),
                                    true);
    }
}

// Leads from the choice of a file to its preview without storing any product: the rows are
// analysed and kept in _importacion until aplicarImportacion is confirmed.
QCoro::Task<void> PantallaInventario::elegirExcel() {
    QPointer<PantallaInventario> yo(this);
    auto puede = puedeDescartar();
    const bool si = co_await puede;
    if (!si || !yo)
        co_return;
    plataforma::PeticionArchivo peticion;
    peticion.tipos = {plataforma::TipoArchivo{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}};
    peticion.textoConfirmar = QStringLiteral("Abrir");
    auto selector = plataforma::selectorArchivos();
    auto eleccion = selector->abrir(peticion);
    const std::optional<QString> ruta = co_await eleccion;
    if (!ruta || !yo)
        co_return;
    // The name shown is the last part of the path, whichever separator it uses.
    const QString nombre = ruta->mid(std::max(ruta->lastIndexOf(QLatin1Char('\\')), ruta->lastIndexOf(QLatin1Char('/'))) + 1);
    // Shown at once by the refresh that follows, and taken back below whether the reading succeeds
    // or fails.
    _leyendo = true;
    refrescar();
    // A failure is held here so that both outcomes pass through the same cleanup before it is
    // thrown again.
    std::exception_ptr falla;
    try {
        const QString camino = *ruta;
        auto leer = comunes::conEspera(
            this, QStringLiteral("Leyendo «") + nombre + QStringLiteral("»…"),
            [camino](Progreso&) -> QCoro::Task<std::optional<importar::LecturaExcel>> {
                // The inner coroutine captures nothing and receives the path as a parameter.
                // Parameters are copied into the coroutine's frame, while captures stay in the
                // lambda object, which may be gone when the coroutine resumes.
                return [](QString c) -> QCoro::Task<std::optional<importar::LecturaExcel>> {
                    auto trabajo = [c] { return leerArchivoAcciones(c); };
                    QFuture<std::optional<importar::LecturaExcel>> futuro = QtConcurrent::run(trabajo);
                    std::optional<importar::LecturaExcel> r = co_await futuro;
                    co_return r;
                }(camino);
            });
        const std::optional<importar::LecturaExcel> lectura = co_await leer;
        // If the screen went away during the reading, the result is dropped.
        if (yo) {
            if (!lectura) {
                comunes::mostrarMensaje(this, QStringLiteral("No se pudo abrir el archivo. Si está abierto en Excel, "
                                                             "ciérralo y vuelve a intentarlo."),
                                        true);
            } else {
                // The worker only parses the file. Comparing its rows with the stored products
                // needs the database and is done here, back on the screen's thread.
                ResultadoImportacion resultado = importar::analizarFilas(*lectura, _estado.pos());
                _importacion = Importacion{nombre, std::move(resultado)};
                // Tells refrescar that a preview of an earlier file is out of date, even when the
                // new file has the same name. If the file could not be opened this is not reached,
                // and a preview already on screen stays.
                ++_generacionImportacion;
                _seleccionado.reset();
                _creando = false;
            }
        }
    } catch (...) {
        falla = std::current_exception();
    }
    if (yo) {
        _leyendo = false;
        // One refresh covers both changes: reading has ended and, if it went well, the new preview
        // takes the place of the list.
        refrescar();
    }
    if (falla)
        std::rethrow_exception(falla);
}

QCoro::Task<void> PantallaInventario::aplicarImportacion(bool soloBuenas) {
    if (!_importacion)
        co_return;
    QPointer<PantallaInventario> yo(this);
    // Copies, because another file may be loaded or the preview closed during the waits below.
    // What is applied is then exactly what the question described.
    const ResultadoImportacion pendiente = _importacion->resultado;
    const QString archivo = _importacion->archivo;
    const ResultadoImportacion aplicar = soloBuenas ? pendiente.soloBuenas() : pendiente;
    QString texto;
    if (soloBuenas) {
        const int c = pendiente.conError();
        // The verb agrees with the count: one row with errors gives «carga», three give «cargan».
        texto += inventario::plural(c, QStringLiteral("fila"), QStringLiteral("filas")) +
                 QStringLiteral(" con error NO se ") + (c == 1 ? QStringLiteral("carga") : QStringLiteral("cargan")) +
                 QStringLiteral(": anótalas para agregarlas después.\n\n");
    }
    // The counts come from the set to be applied, so when only good rows are loaded the figures
    // leave out those with errors.
    texto += QStringLiteral("Se crearán ") +
             inventario::plural(aplicar.nuevos(), QStringLiteral("producto"), QStringLiteral("productos")) +
             QStringLiteral(" y se actualizarán ") +
             inventario::plural(aplicar.actualizaciones(), QStringLiteral("producto"), QStringLiteral("productos")) +
             QStringLiteral(".\n\nEl stock del archivo reemplazará la existencia actual de esos productos (no se suma). "
                            "Cada cambio quedará registrado con el origen «Importación Excel: ") +
             archivo + QStringLiteral("».");
    auto pregunta = comunes::confirmar(this, QStringLiteral("Aplicar importación"), texto,
                                       QStringLiteral("Aplicar importación"), QStringLiteral("Cancelar"));
    const bool si = co_await pregunta;
    if (!si || !yo)
        co_return;
    EstadoApp& estado = AlcanceApp::leer(_estado);
    if (!estado.usuario())
        co_return;
    QPointer<EstadoApp> vivo(&estado);
    // The user is copied so the changes keep their author even if the session ends while the
    // import runs. The application state is followed through a guarded pointer for the same
    // reason.
    const Usuario usuario = *estado.usuario();
    // The engine is held still for exactly the application (the core stops it after its own refusals and
    // starts it again whatever happens).
    importar::PausaSync pausa{[vivo]() -> QCoro::Task<void> {
                                  if (vivo)
                                      return vivo->motor().detener();
                                  // With the state gone there is no engine to stop, but the caller
                                  // still needs something to wait for, so it gets a coroutine that
                                  // finishes at once.
                                  return []() -> QCoro::Task<void> { co_return; }();
                              },
                              [vivo] {
                                  // A state that has been discarded must not get its engine
                                  // running again, so being alive is not enough.
                                  if (vivo && !vivo->desechado())
                                      vivo->motor().iniciar();
                              }};
    Pos* pos = &estado.pos();
    try {
        auto trabajo = comunes::conEspera(
            this, QStringLiteral("Guardando productos…"),
            [pos, aplicar, usuario, archivo, pausa](Progreso& progreso) {
                Progreso* pr = &progreso;
                return importar::aplicarImportacionPorPartes(
                    *pos, aplicar, usuario, archivo,
                    [pr](int hechas, int total) { pr->poner(total > 0 ? double(hechas) / total : 0.0); }, pausa);
            });
        const importar::ResultadoAplicacion r = co_await trabajo;
        // Announced even if this screen is gone, because the products have changed for the rest of
        // the application too.
        if (vivo)
            vivo->huboCambios();
        if (yo) {
            // Dropped only after success, and before the refresh, so the list comes back. After a
            // failure the preview stays on screen.
            _importacion.reset();
            refrescar();
            comunes::mostrarMensaje(
                this, QStringLiteral("Importación aplicada: ") +
                          inventario::plural(r.nuevos, QStringLiteral("nuevo"), QStringLiteral("nuevos")) +
                          QStringLiteral(", ") +
                          inventario::plural(r.actualizados, QStringLiteral("actualizado"),
                                              QStringLiteral("actualizados")) +
                          QLatin1Char('.'));
        }
    } catch (const ErrorPos& e) {
        // These errors carry a text meant for the user, so it is shown as it comes. The handler
        // below covers everything else with a general message.
        if (yo)
            comunes::mostrarMensaje(this, e.mensaje(), true);
    } catch (...) {
        if (yo)
            comunes::mostrarMensaje(this, QStringLiteral("No se pudo aplicar la importación. El inventario no cambió. "
                                                         "Vuelve a cargar el archivo e inténtalo otra vez."),
                                    true);
    }
}
