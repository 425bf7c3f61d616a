#pragma once
// The host's native plug-ins on Linux: Qt's file dialogs and print dialog, each handed to the app through the
// registrar it gives for the plug-in's name.
#include "plataforma/complementos.h"

class QPrinter;

namespace anfitrion {

class SelectorArchivosQt final : public plataforma::SelectorArchivos {
public:
    QCoro::Task<std::optional<QString>> guardar(plataforma::PeticionArchivo peticion) override;
    QCoro::Task<std::optional<QString>> abrir(plataforma::PeticionArchivo peticion) override;
};

class ImpresionQt final : public plataforma::Impresion {
public:
    QCoro::Task<void> imprimir(plataforma::FormatoPagina formato, QString nombreTrabajo,
                               plataforma::ArmarPdf armar) override;
};

// Puts every page of a PDF on the printer, one printer page per document page, each asked of the printer at its
// own size and printed at 100 %.
// Throws plataforma::ErrorImpresion for bytes that are no PDF and when the printer cannot be started.
void imprimirPdf(QPrinter& impresora, const QByteArray& pdf);

// The plug-ins' registration entries; a null registrar registers nothing.
void registrarComplementoArchivos(plataforma::Registrador* registrador);
void registrarComplementoImpresion(plataforma::Registrador* registrador);

}  // namespace anfitrion
