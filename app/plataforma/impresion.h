#pragma once
// The system's print dialog as the app reaches it: only through what the host registered (complementos.h).
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <stdexcept>

namespace plataforma {

// A page format in PDF points; `alto` is +infinity for paper rolls.
struct FormatoPagina {
    double ancho = 0;
    double alto = 0;
};

// Builds the document's PDF bytes for a page format (the document's own: it is printed at its size, at 100 %,
// whatever paper the dialog shows). May fail.
using ArmarPdf = std::function<QCoro::Task<QByteArray>(FormatoPagina)>;

// What a print plug-in throws when the job cannot be done (bad page format, bytes that are no PDF, a printer that
// will not start). The text is for the log; the person sees the app's own message.
class ErrorImpresion : public std::runtime_error {
public:
    explicit ErrorImpresion(const QString& mensaje) : std::runtime_error(mensaje.toStdString()) {}
};

class Impresion {
public:
    virtual ~Impresion() = default;
    // Shows the print dialog for a document of the given format and job name; ends when the dialog has closed and
    // the job, if any, was handed to the printer. Failures (of `armar` too) propagate.
    virtual QCoro::Task<void> imprimir(FormatoPagina formato, QString nombreTrabajo, ArmarPdf armar) = 0;
};

}  // namespace plataforma
