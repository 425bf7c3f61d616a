/*
 * Reads a product workbook into raw rows and gives the tools that interpret them. leerFilasExcel
 * lets the reader choose columns through buscarTitulos, which asks mapearEncabezado about the
 * first rows, and returns the first sheet with values or a message for the person. texto and
 * leerCantidad turn single cells into text and thousandths; the analysis calls them, and finds the
 * titles again, on the rows returned here. The counting and filtering of an analysed result come
 * at the end.
 */
#include "excel/importar.h"

#include "dinero.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace importar {

namespace {

// Values beyond this many thousandths are refused, so that rounding and sums never overflow.
constexpr qint64 kMaxMilesimas = 9'000'000'000'000'000'000LL;

// A value below the last row read that follows more empty rows than this is not part of the list.
constexpr qint64 kFilasVaciasDeHueco = 1000;

}  // namespace

// ---- Reading ----

QString errorDatoLejano(qint64 fila) {
    // formatearCantidad takes thousandths, hence the factor: row 250000 is passed as 250000000 and
    // shown as 250.000.
    return QStringLiteral("Hay datos en la fila ") + dinero::formatearCantidad(fila * 1000) +
           QStringLiteral(", muy por debajo de la lista, y solo se leen las primeras 200.000 filas. Borra lo que "
                          "haya en esa fila (o súbelo junto a la lista), guarda el archivo y vuelve a cargarlo.");
}

QString errorTituloLejano(const QString& titulo, const QString& columna) {
    return QStringLiteral("El título «") + titulo + QStringLiteral("» está en la columna ") + columna +
           QStringLiteral(", más allá de la IV, la última que se lee. Mueve esa columna más a la izquierda, "
                          "junto a las demás, y vuelve a cargar el archivo.");
}

LecturaExcel leerFilasExcel(const QByteArray& bytes) {
    LecturaExcel r;
    // The analysis looks at the columns that the title row maps, and at nothing below the first rows when
    // there is no title row; the reading keeps only that.
    xlsx::Recorte recorte;
    recorte.filasCabecera = kFilasParaTitulos;
    // Called by the reader with the first rows of a sheet. With titles found, only the mapped
    // columns are asked for; without them, the columns of the non-empty cells in those rows are
    // enough, since the analysis will stop there.
    recorte.elegir = [](const std::vector<xlsx::Fila>& primeras) {
        xlsx::Seleccion s;
        if (auto t = buscarTitulos(primeras)) {
            for (const auto& [clave, columna] : t->columnas)
                s.columnas.push_back(columna);
            return s;
        }
        s.masFilas = false;
        for (const auto& fila : primeras)
            for (size_t c = 0; c < fila.size(); ++c)
                if (!fila[c].vacia())
                    s.columnas.push_back(static_cast<int>(c));
        return s;
    };
    try {
        xlsx::LectorXlsx libro(bytes);
        const int n = static_cast<int>(libro.hojas().size());
        // The first sheet with values decides the result, rows or error; later sheets are not
        // read.
        for (int i = 0; i < n; ++i) {
            xlsx::Hoja h = libro.leerHoja(i, recorte);
            if (!h.conValores)
                continue;
            // Products below the last row read would be lost without a word. The list itself runs past it
            // when its rows reach that far; a value after a long run of empty rows is a stray one, whose row
            // the person can go and clear.
            if (h.filaDeMas > 0) {
                // The rows start at the first of the sheet, so their count is the number of the
                // last one read. With 500 rows and a value in row 250000 the gap is 249500, over
                // 1000, and the message names the row; with 200000 rows and more data in row
                // 200001 the gap is 1 and the list is too long.
                const qint64 ultimaConDatos = static_cast<qint64>(h.filas.size());
                r = {};
                r.error = h.filaDeMas - ultimaConDatos > kFilasVaciasDeHueco ? errorDatoLejano(h.filaDeMas)
                                                                             : kErrorTamano;
                return r;
            }
            r.filas = std::move(h.filas);
            r.formulas = std::move(h.formulas);
            r.columnas = std::move(h.columnas);
            r.lejanas = std::move(h.lejanas);
            return r;
        }
        r.error = QStringLiteral("El archivo no tiene datos.");
    } catch (const xlsx::ErrorXlsxGrande& e) {
        r = {};
        r.error = e.exceso() == xlsx::ErrorXlsxGrande::Exceso::imagenes ? kErrorImagenes : kErrorPeso;
    } catch (const std::exception&) {
        // Damaged, foreign, encrypted or oversized: all the same to the person who picked the file.
        r = {};
        r.error = kErrorLectura;
    }
    return r;
}

std::optional<QString> texto(const xlsx::Celda* c) {
    if (!c)
        return std::nullopt;
    using T = xlsx::Celda::Tipo;
    switch (c->tipo) {
    case T::Vacia:
        return std::nullopt;
    case T::Texto:
    case T::Fecha:
        // A text of blanks gives an empty string, not nullopt; vacio covers both.
        return c->texto.trimmed();
    case T::Entero:
        return QString::number(c->entero);
    case T::Real:
        // A code or barcode may be stored as a real: 7801234567890.0 must give 7801234567890, with
        // no exponent. Below 1e15 the conversion to qint64 is exact.
        if (std::isfinite(c->real) && std::trunc(c->real) == c->real && std::fabs(c->real) < 1e15)
            return QString::number(static_cast<qint64>(c->real));
        return QString::number(c->real, 'g', QLocale::FloatingPointShortest);
    case T::Booleano:
        return c->booleano ? QStringLiteral("VERDADERO") : QStringLiteral("FALSO");
    }
    return std::nullopt;
}

// The text must be the one texto gives for the same cell: it decides whether the cell is empty, is
// what gets parsed for a text cell, and is handed back when the value is refused. Dates and
// booleans are refused.
LecturaCantidad leerCantidad(const xlsx::Celda* c, const std::optional<QString>& texto, bool esPrecio) {
    using L = LecturaCantidad;
    auto invalido = [&] { return L{L::Tipo::invalido, 0, texto.value_or(QString())}; };
    if (!c || vacio(texto))
        return {};
    using T = xlsx::Celda::Tipo;
    if (c->tipo == T::Entero) {
        // Tested before multiplying: 9e15 times 1000 is 9e18, which still fits in a qint64.
        if (c->entero > kMaxMilesimas / 1000 || c->entero < -kMaxMilesimas / 1000)
            return invalido();
        return {L::Tipo::numero, c->entero * 1000, {}};
    }
    if (c->tipo == T::Real) {
        const double x = c->real * 1000.0;
        if (!std::isfinite(x) || std::fabs(x) > static_cast<double>(kMaxMilesimas))
            return invalido();
        const qint64 p = std::llround(x);  // halves away from zero
        // A price is rounded to thousandths: 1990.4567 becomes 1990457. A quantity must already be
        // whole thousandths: 1.005 passes, though its product falls just under 1005, while 0.3335
        // gives 333.5 and is refused.
        if (esPrecio || std::fabs(x - static_cast<double>(p)) <= 1e-6)
            return {L::Tipo::numero, p, {}};
        return invalido();
    }
    if (c->tipo != T::Texto)
        return invalido();

    QString s;
    for (QChar ch : *texto)
        if (!ch.isSpace() && ch != QLatin1Char('$'))
            s += ch;
    bool negativo = false;
    if (s.startsWith(QLatin1Char('-'))) {
        negativo = true;
        s.remove(0, 1);
    }
    static const QRegularExpression agrupado(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,3}(\\.[0-9]{3})+(,[0-9]+)?")));
    static const QRegularExpression puntoDecimal(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+\\.[0-9]{1,3}")));
    static const QRegularExpression numero(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+)(?:,([0-9]+))?")));
    // Grouping is tested before the decimal point, so 1.500 is 1500 even as a quantity. 1.234,5
    // becomes 1234,5; 2.5 becomes 2,5 as a quantity, but as a price it keeps its point and is
    // refused below.
    if (agrupado.match(s).hasMatch())
        s.remove(QLatin1Char('.'));
    else if (!esPrecio && puntoDecimal.match(s).hasMatch())
        s.replace(QLatin1Char('.'), QLatin1Char(','));
    auto m = numero.match(s);
    if (!m.hasMatch() || m.captured(2).size() > 3)
        return invalido();
    bool ok = false;
    const qint64 entero = m.captured(1).toLongLong(&ok);
    if (!ok || entero > kMaxMilesimas / 1000)
        return invalido();
    // Padding on the right makes the decimals thousandths: in 2,5 the 5 becomes 500 and the value
    // 2500; with no decimals the padding gives 000.
    const qint64 decimales = m.captured(2).leftJustified(3, QLatin1Char('0')).toLongLong();
    const qint64 v = entero * 1000 + decimales;
    return {L::Tipo::numero, negativo ? -v : v, {}};
}

std::map<QString, int> mapearEncabezado(const xlsx::Fila& fila) {
    static const std::vector<std::pair<QString, QStringList>> sinonimos = {
        {QStringLiteral("codigo"),
         {QStringLiteral("codigo"), QStringLiteral("sku"), QStringLiteral("cod"), QStringLiteral("codigo interno"),
          QStringLiteral("codigo producto"), QStringLiteral("item"), QStringLiteral("n°"), QStringLiteral("nro")}},
        {QStringLiteral("producto"),
         {QStringLiteral("producto"), QStringLiteral("nombre"), QStringLiteral("descripcion"),
          QStringLiteral("nombre producto"), QStringLiteral("nombre del producto"), QStringLiteral("articulo"),
          QStringLiteral("detalle"), QStringLiteral("glosa")}},
        {QStringLiteral("categoria"),
         {QStringLiteral("categoria"), QStringLiteral("familia"), QStringLiteral("rubro"), QStringLiteral("seccion"),
          QStringLiteral("tipo"), QStringLiteral("linea")}},
        {QStringLiteral("unidad"),
         {QStringLiteral("unidad"), QStringLiteral("unidad de venta"), QStringLiteral("um"), QStringLiteral("u/m"),
          QStringLiteral("medida"), QStringLiteral("unidad de medida")}},
        {QStringLiteral("stock"),
         {QStringLiteral("stock"), QStringLiteral("existencia"), QStringLiteral("existencias"),
          QStringLiteral("cantidad"), QStringLiteral("stock actual"), QStringLiteral("cant"),
          QStringLiteral("inventario")}},
        {QStringLiteral("precio"),
         {QStringLiteral("precio"), QStringLiteral("precio venta"), QStringLiteral("precio de venta"),
          QStringLiteral("valor"), QStringLiteral("precio unitario"), QStringLiteral("pvp"),
          QStringLiteral("precio publico"), QStringLiteral("valor venta"), QStringLiteral("precio final")}},
        {QStringLiteral("costo"),
         {QStringLiteral("precio de compra"), QStringLiteral("precio compra"), QStringLiteral("valor compra"),
          QStringLiteral("costo"), QStringLiteral("costo unitario"), QStringLiteral("precio costo"),
          QStringLiteral("precio de costo")}},
        {QStringLiteral("barras"),
         {QStringLiteral("codigo de barras"), QStringLiteral("codigo barras"), QStringLiteral("ean"),
          QStringLiteral("barras"), QStringLiteral("cod barras")}},
    };
    std::map<QString, int> r;
    for (size_t i = 0; i < fila.size(); ++i) {
        auto t = texto(&fila[i]);
        if (vacio(t))
            continue;
        QString n = dinero::normalizarTexto(*t);
        // Lets Cod. or Precio * match; the second trim drops the space left before a removed mark.
        n.remove(QLatin1Char('.')).remove(QLatin1Char(':')).remove(QLatin1Char('*'));
        n = n.trimmed();
        // A key keeps the leftmost column that names it: with Nombre at index 1 and Detalle at
        // index 3, producto is 1.
        for (const auto& [clave, lista] : sinonimos)
            if (!r.count(clave) && lista.contains(n))
                r[clave] = static_cast<int>(i);
    }
    return r;
}

// Code or price is required besides the product, so that a lone word such as Detalle above the
// list is not taken for the title row. A row with code but no price is accepted, and the analysis
// then reports the missing column.
std::optional<Titulos> buscarTitulos(const std::vector<xlsx::Fila>& filas) {
    const int limite = std::min<int>(kFilasParaTitulos, static_cast<int>(filas.size()));
    for (int i = 0; i < limite; ++i) {
        auto m = mapearEncabezado(filas[static_cast<size_t>(i)]);
        if (m.count(QStringLiteral("producto")) && (m.count(QStringLiteral("codigo")) || m.count(QStringLiteral("precio"))))
            return Titulos{i, std::move(m)};
    }
    return std::nullopt;
}

}  // namespace importar

int ResultadoImportacion::contar(TipoFila t) const {
    // The kind is worked out from the row at every call, so errors added later change the counts.
    return static_cast<int>(std::count_if(filas.begin(), filas.end(), [t](const FilaImportacion& f) { return f.tipo() == t; }));
}

ResultadoImportacion ResultadoImportacion::soloBuenas() const {
    ResultadoImportacion r;
    // File errors are kept, so that a file refused as a whole does not become applicable by
    // dropping rows.
    r.errores = errores;
    for (const auto& f : filas)
        if (f.errores.isEmpty())
            r.filas.push_back(f);
    // Units are matched by code; one used only by rows with errors is left out, and the rest keep
    // their order.
    for (const Unidad& u : unidadesNuevas) {
        const bool usada = std::any_of(r.filas.begin(), r.filas.end(),
                                       [&](const FilaImportacion& f) { return f.unidad && f.unidad->codigo == u.codigo; });
        if (usada)
            r.unidadesNuevas.push_back(u);
    }
    return r;
}
