/*
 * Builds the receipt of a sale and prints it or saves it as a PDF, in coroutines that do not block
 * the window. Both paths first re-read the sale and then get the bytes from armar, which reads the
 * receipt settings at each call. Printing lays the receipt out once to measure it, and again when
 * the print service asks for a given page format. Failures go to the error log and end as a fixed
 * message, shown only while the context's window is still there.
 */
#include "widgets/boleta.h"

#include "db/ajustes.h"
#include "db/base_local.h"
#include "db/ventas.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "plataforma/archivos_nativo.h"
#include "plataforma/arranque_nativo.h"
#include "plataforma/complementos.h"
#include "pos.h"
#include "tema.h"
#include "widgets/aviso_guardar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QCoroTimer>
#include <chrono>
#include <cmath>
#include <limits>

namespace {
// The sale as stored now (it may have changed since the caller read it), or the caller's copy.
Venta releer(EstadoApp& estado, const Venta& venta) {
    if (auto guardada = estado.pos().ventas().detalle(venta.id))
        return *guardada;
    return venta;
}

PapelBoleta papelActual(EstadoApp& estado) {
    return PapelBoleta::desde(ajustes::papelBoleta.leer(estado.pos().base()));
}

// The print service's callback: the receipt laid out for the page height the dialog settled on.
QCoro::Task<QByteArray> armarParaFormato(QPointer<EstadoApp> estado, Venta venta, plataforma::FormatoPagina f) {
    // An infinite, NaN, zero or negative height leaves alto empty, which armar takes as no maximum
    // height.
    std::optional<double> alto;
    if (std::isfinite(f.alto) && f.alto > 0)
        alto = f.alto;
    QCoro::Task<ResultadoBoleta> tarea = boleta::armar(estado, std::move(venta), alto);
    ResultadoBoleta r = co_await tarea;
    co_return r.bytes;
}

// Into the error log; the person gets one of the fixed messages instead.
void anotar(std::exception_ptr falla) {
    // Called from inside catch blocks of coroutines that must not fail, so an error while logging
    // is swallowed here.
    try {
        arranque_nativo::anotarError(falla, errores::trazaActual());
    } catch (...) {
    }
}

// The QPointer turns null when the widget is destroyed, so it is tested before window() is called.
// isHidden covers a window that was closed but not deleted; a minimized one still counts as
// present.
bool sigue(const QPointer<QWidget>& contexto) { return contexto && !contexto->window()->isHidden(); }
}  // namespace

namespace boleta {
QCoro::Task<ResultadoBoleta> armar(QPointer<EstadoApp> estado, Venta venta, std::optional<double> altoMaximo) {
    if (!estado || estado->desechado())
        throw ErrorEstado(QStringLiteral("La tarvo ya no está abierta"));
    // Settings, paper and shop name are all taken from estado before the await, because the app
    // state may be gone when the coroutine resumes.
    const QString datos = ajustes::datosBoleta.leer(estado->pos().base()).value_or(QString());
    const PapelBoleta papel = papelActual(*estado);
    const QString tienda = estado->nombreTienda();
    QCoro::Task<ResultadoBoleta> tarea =
        boleta_pdf::boletaPdfConAlto(std::move(venta), altoMaximo, datos, papel, tienda);
    ResultadoBoleta r = co_await tarea;
    co_return ResultadoBoleta{r.alto, r.bytes};
}

QCoro::Task<void> imprimirBoleta(QPointer<QWidget> contexto, QPointer<EstadoApp> estado, Venta venta) {
    try {
        if (!estado)
            throw ErrorEstado(QStringLiteral("La tarvo ya no está abierta"));
        const Venta actual = releer(AlcanceApp::leer(*estado), venta);
        const diseno_pdf::FormatoPagina papel = papelActual(*estado).formato();
        QCoro::Task<ResultadoBoleta> medir = armar(estado, actual);
        const ResultadoBoleta medida = co_await medir;
        const QString trabajo =
            QStringLiteral("Boleta folio ") + (actual.folio ? QString::number(*actual.folio) : QString());
        // Infinity marks a roll with free height until the measured height replaces it below. For
        // a roll 200 wide, a receipt measured at 150 gives a page of 201, and one measured at 600
        // gives 600.
        plataforma::FormatoPagina formato{papel.ancho, papel.altoLibre()
                                                           ? std::numeric_limits<double>::infinity()
                                                           : papel.alto};
        // A roll page is at least 1 point taller than it is wide.
        if (!std::isfinite(formato.alto))
            formato.alto = std::max(medida.alto, formato.ancho + 1);
        // The callback owns copies of the sale and the guarded pointer, so each layout uses the
        // same sale that was measured. If the app state is gone by then, armar throws.
        plataforma::ArmarPdf armar = [estado, actual](plataforma::FormatoPagina f) {
            return armarParaFormato(estado, actual, f);
        };
        QCoro::Task<void> impresion = plataforma::impresion()->imprimir(formato, trabajo, std::move(armar));
        co_await impresion;
    } catch (...) {
        anotar(std::current_exception());
        if (sigue(contexto))
            comunes::mostrarMensaje(contexto, kErrorImprimir, true);
    }
}

QCoro::Task<void> guardarBoletaPdf(QPointer<QWidget> contexto, QPointer<EstadoApp> estado, Venta venta) {
    // Guarded because the dialog can be destroyed during the awaits below; it also stays null when
    // there is no contexto.
    QPointer<Dialogo> aviso;
    if (contexto) {
        aviso = new AvisoGuardar(contexto);
        aviso->open();
    }
    QString mensaje;
    bool error = false;
    try {
        if (!estado)
            throw ErrorEstado(QStringLiteral("La tarvo ya no está abierta"));
        const Venta actual = releer(AlcanceApp::leer(*estado), venta);
        QCoro::Task<ResultadoBoleta> armado = armar(estado, actual);
        const ResultadoBoleta r = co_await armado;
        // Waiting gives control back to the event loop for 200 ms, time in which the notice can be
        // painted before the save dialog appears.
        QCoro::Task<> pausa = QCoro::sleepFor(std::chrono::milliseconds(200));
        co_await pausa;
        QCoro::Task<std::optional<QString>> guardado =
            archivos_nativo::guardarYAbrirPdf(r.bytes, boleta_pdf::nombreArchivoBoleta(actual));
        const std::optional<QString> ruta = co_await guardado;
        // When no path comes back, mensaje stays empty and error stays false, so the run ends
        // without a message.
        if (ruta)
            mensaje = QStringLiteral("Boleta lista. Quedó guardada en: ") + *ruta;
    } catch (const archivos_nativo::ErrorArchivo&) {
        anotar(std::current_exception());
        mensaje = kErrorArchivo;
        error = true;
    } catch (...) {
        anotar(std::current_exception());
        mensaje = kErrorGuardar;
        error = true;
    }
    // The notice goes in every case, also when showing the message fails.
    if (aviso)
        aviso->cerrar(0);
    // The context is tested again here, since its window may have closed during the awaits. An
    // exception from showing the message stops here, which keeps the promise not to fail toward
    // the caller.
    try {
        if (!mensaje.isEmpty() && sigue(contexto))
            comunes::mostrarMensaje(contexto, mensaje, error);
    } catch (...) {
    }
}
}  // namespace boleta
