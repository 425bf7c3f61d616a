#pragma once
// The receipt ("boleta") of one sale as PDF bytes, for the paper kind chosen in the settings.
#include "modelos.h"
#include "pdf/diseno_pdf.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// Receipt paper kinds, stored by name in the setting papel_boleta.
class PapelBoleta {
public:
    enum Valor { rollo80, rollo58, carta };
    constexpr PapelBoleta() = default;
    constexpr PapelBoleta(Valor v) : _v(v) {}
    constexpr operator Valor() const { return _v; }

    // The kind whose name is exactly the text; rollo80 for none or any other text.
    static PapelBoleta desde(const std::optional<QString>& nombre);
    static const QList<PapelBoleta>& valores();
    QString codigo() const;
    QString etiqueta() const;
    // Width, height (0 for the unbounded roll) and margins in points.
    diseno_pdf::FormatoPagina formato() const;

private:
    Valor _v = rollo80;
};

struct ResultadoBoleta {
    double alto = 0;  // height of the page the receipt needs, or was given, in points
    QByteArray bytes;
};

namespace boleta_pdf {
// Lays the receipt out. A roll receipt is one page as tall as its content, unless `altoMaximo` (above 60 mm)
// is exceeded: then it flows over roll pages of that height. A roll page is never taller than 14 400 pt.
// `datos` is the receipt header text (setting datos_boleta).
QCoro::Task<ResultadoBoleta> boletaPdfConAlto(Venta venta, std::optional<double> altoMaximo, QString datos,
                                              PapelBoleta papel, QString nombreTienda);
// The same, built at once (the asynchronous entry point only wraps it).
ResultadoBoleta armarBoleta(const Venta& venta, std::optional<double> altoMaximo, const QString& datos,
                            PapelBoleta papel, const QString& nombreTienda);
// boleta_folio_27.pdf, or boleta_folio_sin_folio.pdf for a sale without folio.
QString nombreArchivoBoleta(const Venta& venta);
}  // namespace boleta_pdf
