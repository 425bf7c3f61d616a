#pragma once
// The receipt of a confirmed sale, made only when someone asks for it: printed through the print service or
// saved as a PDF where the person chooses. Built each time from the sale as stored and the receipt settings in
// force; nothing is kept between presses.
#include "modelos.h"
#include "pdf/boleta_pdf.h"
#include "widgets/comunes.h"
// The notice and the buttons come along, for the screens that take them from here.
#include "widgets/aviso_guardar.h"
#include "widgets/botones_boleta.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class EstadoApp;

namespace boleta {
inline const QString kErrorImprimir = QStringLiteral(
    "No se pudo imprimir. Revisa que la impresora esté encendida y conectada, o usa «Boleta en PDF».");
inline const QString kErrorArchivo = QStringLiteral(
    "No se pudo guardar la boleta ahí. Si ya la tienes abierta, ciérrala. Si no, elige otra carpeta.");
inline const QString kErrorGuardar = QStringLiteral("No se pudo guardar la boleta. Vuelve a intentarlo.");

// The receipt of the sale with the settings datos_boleta and papel_boleta read now and the shop's name.
QCoro::Task<ResultadoBoleta> armar(QPointer<EstadoApp> estado, Venta venta,
                                    std::optional<double> altoMaximo = std::nullopt);
// Prints through the print service; ends when its dialog has closed. Never fails toward the caller: a failure
// becomes a message in contexto's window while contexto lives.
QCoro::Task<void> imprimirBoleta(QPointer<QWidget> contexto, QPointer<EstadoApp> estado, Venta venta);
// Saves the receipt where the person chooses and opens it. Never fails toward the caller.
QCoro::Task<void> guardarBoletaPdf(QPointer<QWidget> contexto, QPointer<EstadoApp> estado, Venta venta);
}  // namespace boleta
