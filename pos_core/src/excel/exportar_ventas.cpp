/*
 * Builds the sales workbook in two or three sheets: one row per confirmed sale with a total and
 * the footer, one row per line of those sales, and, when there are pending sales, one row per line
 * of them. The first sheet uses the sales as given, while the second reads each one again through
 * the repository by its id. Pending sales must arrive with their lines already loaded.
 */
#include "excel/exportar.h"
#include "excel/exportar_comun.h"

#include "db/ventas.h"
#include "dinero.h"
#include "tiempo.h"

namespace exportar {

using namespace comun;

QByteArray exportarVentas(const QList<Venta>& ventas, RepoVentas& repo, const QList<Venta>& pendientes,
                          const QString& pie) {
    Libro libro = libroCon(QStringLiteral("Ventas"));
    {
        // This reference must not outlive the block: the later push_back calls on the book may
        // move its sheets.
        auto& h = libro[0];
        encabezado(h,
                    {QStringLiteral("Folio"), QStringLiteral("Fecha"), QStringLiteral("Hora"),
                     QStringLiteral("Medio de pago"), QStringLiteral("Total"), QStringLiteral("Recibido"),
                     QStringLiteral("Vuelto"), QStringLiteral("Cajero"), QStringLiteral("Cliente")},
                    {10, 12, 8, 16, 12, 12, 12, 18, 28});
        qint64 suma = 0;
        for (const Venta& v : ventas) {
            // A sale without a folio shows 0, but a missing amount received or change leaves the
            // cell empty, so that it is not mistaken for a real 0.
            h.filas.push_back({entero(v.folio.value_or(0)), texto(HoraChile::fecha(v.momento())),
                               texto(HoraChile::hora(v.momento())), texto(v.medio ? v.medio->etiqueta() : QString()),
                               entero(v.total), v.recibido ? entero(*v.recibido) : Celda{},
                               v.vuelto ? entero(*v.vuelto) : Celda{}, texto(v.usuarioNombre.value_or(QString())),
                               texto(v.clienteNombre.value_or(QString()))});
            suma = dinero::sumar(suma, v.total);
        }
        h.filas.push_back({});
        // The empty cells hold the places of date and hour, so that the count falls under the
        // payment method and the sum under Total.
        h.filas.push_back({texto(QStringLiteral("Total")), Celda{}, Celda{},
                           texto(QString::number(ventas.size()) + QStringLiteral(" ventas")), entero(suma)});
        h.filas.push_back({texto(pie)});
    }
    {
        xlsx::HojaSalida h{QStringLiteral("Detalle"), {}, {}};
        encabezado(h,
                    {QStringLiteral("Folio"), QStringLiteral("Fecha"), QStringLiteral("Cliente"), QStringLiteral("Cajero"),
                     QStringLiteral("Código"), QStringLiteral("Producto"), QStringLiteral("Cantidad"),
                     QStringLiteral("Unidad"), QStringLiteral("Precio unitario"), QStringLiteral("Total línea")},
                    {10, 12, 28, 18, 12, 40, 10, 10, 14, 14});
        for (const Venta& resumen : ventas) {
            // A sale that is gone by now still counts in the first sheet and its total, which were
            // built from the list.
            auto v = repo.detalle(resumen.id);
            if (!v)
                continue;  // deleted since the list was read
            for (const LineaVenta& l : v->lineas) {
                // Four cells of the sale plus the six of celdasLinea fill the ten columns titled
                // above.
                xlsx::Fila f{entero(v->folio.value_or(0)), texto(HoraChile::fecha(v->momento())),
                             texto(v->clienteNombre.value_or(QString())), texto(v->usuarioNombre.value_or(QString()))};
                for (auto& c : celdasLinea(l))
                    f.push_back(std::move(c));
                h.filas.push_back(std::move(f));
            }
        }
        libro.push_back(std::move(h));
    }
    if (!pendientes.isEmpty()) {
        xlsx::HojaSalida h{QStringLiteral("Pendientes"), {}, {}};
        encabezado(h,
                    {QStringLiteral("Guardada el"), QStringLiteral("Hora"), QStringLiteral("Cliente"),
                     QStringLiteral("Cajero"), QStringLiteral("Código"), QStringLiteral("Producto"),
                     QStringLiteral("Cantidad"), QStringLiteral("Unidad"), QStringLiteral("Precio unitario"),
                     QStringLiteral("Total línea"), QStringLiteral("Total venta")},
                    {12, 8, 28, 18, 12, 40, 10, 10, 14, 14, 14});
        qint64 suma = 0;
        for (const Venta& v : pendientes) {
            bool primera = true;
            for (const LineaVenta& l : v.lineas) {
                xlsx::Fila f{texto(HoraChile::fecha(v.creadaMs)), texto(HoraChile::hora(v.creadaMs)),
                             texto(v.clienteNombre.value_or(QStringLiteral("Sin cliente"))),
                             texto(v.usuarioNombre.value_or(QString()))};
                for (auto& c : celdasLinea(l))
                    f.push_back(std::move(c));
                // The sale total goes on its first line only, so that adding up the column does
                // not count it twice: a sale of 3000 with two lines gives 3000 and an empty cell.
                f.push_back(primera ? entero(v.total) : Celda{});
                primera = false;
                h.filas.push_back(std::move(f));
            }
            suma = dinero::sumar(suma, v.total);
        }
        h.filas.push_back({});
        // Eleven empty cells, one per title, let the sum go straight to index 10, under the sale
        // total.
        xlsx::Fila total(11);
        total[0] = texto(QStringLiteral("Total"));
        total[2] = texto(QString::number(pendientes.size()) + QStringLiteral(" pendientes (aún no cobradas)"));
        total[10] = entero(suma);
        h.filas.push_back(std::move(total));
        libro.push_back(std::move(h));
    }
    return xlsx::escribir(libro);
}

}  // namespace exportar
