#include "excel/importar.h"

#include "db/productos.h"
#include "dinero.h"
#include "letras.h"

#include <QHash>
#include <algorithm>

namespace importar {

namespace {

// Codes and barcodes are unique ignoring letter case the way the database compares them (COLLATE NOCASE
// folds ASCII letters only), so the analysis folds them the same way.
QString plegar(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return r;
}

QString unirFilas(const std::vector<int>& filas) {
    QStringList t;
    for (int f : filas)
        t << QString::number(f);
    return t.join(QStringLiteral(", "));
}

const xlsx::Celda* celdaEn(const xlsx::Fila& fila, const std::map<QString, int>& columnas, const char* clave) {
    auto it = columnas.find(QLatin1String(clave));
    if (it == columnas.end() || it->second >= static_cast<int>(fila.size()))
        return nullptr;
    return &fila[static_cast<size_t>(it->second)];
}

std::optional<QString> textoDe(const xlsx::Fila& fila, const std::map<QString, int>& columnas, const char* clave) {
    return texto(celdaEn(fila, columnas, clave));
}

}  // namespace

// ---- Analysis ----

namespace {

// One analysis of a read sheet against the stored products: the title row, then each row on its own, then the
// checks across rows and against the stored products. Its state is what the steps share (the columns, the
// stored products looked up so far, the units the file creates).
class AnalisisImportacion {
public:
    AnalisisImportacion(const LecturaExcel& l, RepoProductos& r) : lectura(l), repo(r) {}
    ResultadoImportacion analizar();

private:
    std::optional<QString> tituloLejano(std::optional<qint64> enFila, const std::map<QString, int>& mapeadas) const;
    bool leerTitulos();
    void cargarTodos();
    void prepararBusqueda();
    QList<Producto> guardadosCon(const QString& codigo, const std::optional<QString>& barras);
    const Producto* buscarPorNombre(const QString& nombre);
    QString codigoSiguiente();
    void analizarFila(size_t i);
    void leerUnidad(FilaImportacion& f, const std::optional<QString>& unidad);
    void leerStock(FilaImportacion& f, const xlsx::Fila& fila) const;
    void leerPrecio(FilaImportacion& f, const xlsx::Fila& fila) const;
    void leerCosto(FilaImportacion& f, const xlsx::Fila& fila) const;
    void unidadesEnPartes();
    template <typename Clave>
    void repetidos(const QString& etiqueta, Clave clave);
    void cruces();
    static const Producto* otroCon(const QList<Producto>& guardados, const QString& valor, const QString& codigoFila);
    void contraGuardados();

    const LecturaExcel& lectura;
    RepoProductos& repo;
    ResultadoImportacion res;
    int filaTitulos = -1;
    std::map<QString, int> cols;
    bool hayCodigo = false;
    bool hayStock = false;
    size_t filasDeDatos = 0;
    std::optional<QMap<QString, Producto>> todos;
    QHash<QString, std::vector<const Producto*>> porSkuPlegado, porBarrasPlegado;  // folded key -> products
    bool leerTodos = false;
    QHash<QString, const Producto*> porNombre;
    bool porNombreListo = false;
    std::optional<qint64> siguienteP;
    // The stored products whose code or barcode is the row's code or barcode (ignoring case), when looked up in
    // the loop; the checks against stored products use them again.
    std::vector<std::optional<QList<Producto>>> conCodigo;
    QHash<QString, Unidad> conocidas;
    QHash<QString, Unidad> creadas;  // by normalised name
    std::vector<QString> ordenCreadas;
};

ResultadoImportacion AnalisisImportacion::analizar() {
    if (lectura.error) {
        res.errores << *lectura.error;
        return res;
    }
    if (!leerTitulos())
        return res;
    prepararBusqueda();
    conCodigo.reserve(filasDeDatos);
    res.filas.reserve(filasDeDatos);

    for (const Unidad& u : repo.unidades(true))
        conocidas.insert(dinero::normalizarTexto(u.nombre), u);

    for (size_t i = static_cast<size_t>(filaTitulos) + 1; i < lectura.filas.size(); ++i)
        analizarFila(i);

    unidadesEnPartes();

    // Repeated keys within the file. Codes and barcodes ignore letter case, as the database does.
    repetidos(QStringLiteral("Código"), [](const FilaImportacion& f) -> std::optional<QString> { return plegar(f.codigo); });
    repetidos(QStringLiteral("Producto"), [](const FilaImportacion& f) -> std::optional<QString> {
        if (!f.porNombre)
            return std::nullopt;
        return dinero::normalizarTexto(f.nombre);
    });
    repetidos(QStringLiteral("Código de barras"), [](const FilaImportacion& f) -> std::optional<QString> {
        if (!f.codigoBarras)
            return std::nullopt;
        return plegar(*f.codigoBarras);
    });
    cruces();
    contraGuardados();

    if (res.filas.empty())
        res.errores << QStringLiteral("El archivo no tiene productos debajo del encabezado.");
    for (const QString& norm : ordenCreadas)
        res.unidadesNuevas.push_back(creadas.value(norm));
    return res;
}

// A title right of the last column read: that column is not read at all, so the file cannot be taken as
// it is (a missing price column, or a stock column dropped without a word). In the title row (1-based) when
// given, else in any of the first rows; titles of keys that a column to its left already has do not count.
std::optional<QString> AnalisisImportacion::tituloLejano(std::optional<qint64> enFila,
                                                         const std::map<QString, int>& mapeadas) const {
    for (const auto& l : lectura.lejanas) {
        if (enFila && l.fila != *enFila)
            continue;
        const auto m = mapearEncabezado(xlsx::Fila{xlsx::Celda::deTexto(l.texto)});
        if (!m.empty() && !mapeadas.count(m.begin()->first))
            return errorTituloLejano(l.texto.trimmed(), xlsx::letrasColumna(l.columna));
    }
    return std::nullopt;
}

// Finds the title row and its columns; false, with the file's error in the result, when the file cannot be read.
bool AnalisisImportacion::leerTitulos() {
    if (auto t = buscarTitulos(lectura.filas)) {
        filaTitulos = t->fila;
        cols = std::move(t->columnas);
    } else if (auto lejano = tituloLejano(std::nullopt, {})) {
        res.errores << *lejano;
        return false;
    } else {
        res.errores << QStringLiteral(
            "No se encontró la fila de títulos. Basta con dos columnas: «Producto» y «Precio». También se leen "
            "Código, Categoría, Unidad, Stock y Código de barras. Descarga la plantilla para ver un ejemplo.");
        return false;
    }
    QStringList faltan;
    if (!cols.count(QStringLiteral("producto")))
        faltan << QStringLiteral("Producto");
    if (!cols.count(QStringLiteral("precio")))
        faltan << QStringLiteral("Precio");
    std::optional<QString> lejano = tituloLejano(filaTitulos + 1, cols);
    if (!lejano && !faltan.isEmpty())
        lejano = tituloLejano(std::nullopt, cols);
    if (lejano) {
        res.errores << *lejano;
        return false;
    }
    if (!faltan.isEmpty()) {
        res.errores << QStringLiteral("Faltan columnas en el archivo: ") + faltan.join(QStringLiteral(", ")) +
                           QLatin1Char('.');
        return false;
    }
    hayCodigo = cols.count(QStringLiteral("codigo"));
    hayStock = cols.count(QStringLiteral("stock"));
    return true;
}

void AnalisisImportacion::cargarTodos() {
    if (!todos)
        todos = repo.todosPorSku();
}

// Stored products (active or not). A large till has a hundred thousand of them and a file usually far fewer
// rows: each row then looks its code and barcode up with one indexed query. A file with at least a quarter as
// many rows as there are stored products reads them all once instead, which costs less; both ways give the
// same products. Rows without a code need every product in any case, for the by-name table and the next
// free P code, built at the first such row.
void AnalisisImportacion::prepararBusqueda() {
    filasDeDatos = lectura.filas.size() - static_cast<size_t>(filaTitulos) - 1;
    leerTodos = static_cast<qint64>(filasDeDatos) * 4 >= repo.contar();
    if (!leerTodos)
        return;
    cargarTodos();
    porSkuPlegado.reserve(todos->size());
    for (const Producto& p : std::as_const(*todos)) {
        porSkuPlegado[plegar(p.sku)].push_back(&p);
        if (p.codigoBarras && !p.codigoBarras->isEmpty())
            porBarrasPlegado[plegar(*p.codigoBarras)].push_back(&p);
    }
}

// The stored products whose code or barcode is, ignoring case, the row's code or its barcode; in code order.
QList<Producto> AnalisisImportacion::guardadosCon(const QString& codigo, const std::optional<QString>& barras) {
    if (!leerTodos)
        return codigo.isEmpty() ? repo.porCodigoOBarrasSinMayusculas(*barras)
                                : repo.porCodigoOBarrasSinMayusculas(codigo, barras);
    std::vector<const Producto*> v;
    for (const QString* valor : {&codigo, barras ? &*barras : nullptr}) {
        if (!valor || valor->isEmpty())
            continue;
        const QString k = plegar(*valor);
        for (const auto* mapa : {&porSkuPlegado, &porBarrasPlegado}) {
            auto it = mapa->constFind(k);
            if (it != mapa->constEnd())
                v.insert(v.end(), it->begin(), it->end());
        }
    }
    std::sort(v.begin(), v.end(), [](const Producto* a, const Producto* b) { return a->sku < b->sku; });
    v.erase(std::unique(v.begin(), v.end()), v.end());
    QList<Producto> r;
    for (const Producto* p : v)
        r << *p;
    return r;
}

const Producto* AnalisisImportacion::buscarPorNombre(const QString& nombre) {
    if (!porNombreListo) {
        cargarTodos();
        porNombre.reserve(todos->size());
        for (const Producto& p : std::as_const(*todos))
            porNombre.insert(dinero::normalizarTexto(p.nombre), &p);
        porNombreListo = true;
    }
    return porNombre.value(dinero::normalizarTexto(nombre), nullptr);
}

QString AnalisisImportacion::codigoSiguiente() {
    if (!siguienteP) {
        cargarTodos();
        QStringList codigos;
        codigos.reserve(todos->size());
        for (const Producto& p : std::as_const(*todos))
            codigos << p.sku;
        if (hayCodigo)
            for (size_t i = static_cast<size_t>(filaTitulos) + 1; i < lectura.filas.size(); ++i)
                if (auto t = textoDe(lectura.filas[i], cols, "codigo"))
                    codigos << *t;
        siguienteP = productos::siguienteNumeroCodigoP(codigos);
    }
    return productos::codigoP((*siguienteP)++);
}

void AnalisisImportacion::analizarFila(size_t i) {
    const xlsx::Fila& fila = lectura.filas[i];
    bool conDatos = false;
    for (const auto& [clave, col] : cols)
        if (col < static_cast<int>(fila.size()) && !vacio(texto(&fila[static_cast<size_t>(col)])))
            conDatos = true;
    if (!conDatos)
        return;

    FilaImportacion f;
    std::optional<QList<Producto>> guardados;
    f.fila = static_cast<int>(i) + 1;
    f.nombre = textoDe(fila, cols, "producto").value_or(QString());
    if (auto b = textoDe(fila, cols, "barras"); !vacio(b))
        f.codigoBarras = *b;

    const auto codigo = hayCodigo ? textoDe(fila, cols, "codigo") : std::nullopt;
    if (!vacio(codigo)) {
        f.codigo = *codigo;
        QList<Producto> hallados = guardadosCon(f.codigo, f.codigoBarras);
        for (const Producto& p : hallados)
            if (p.sku == f.codigo)
                f.existente = p;
        guardados = std::move(hallados);
    } else if (!f.nombre.isEmpty()) {
        f.porNombre = true;
        if (const Producto* p = buscarPorNombre(f.nombre)) {
            f.existente = *p;
            f.codigo = p->sku;
        } else {
            f.codigo = codigoSiguiente();
        }
    }
    if (f.nombre.isEmpty())
        f.errores << QStringLiteral("Falta el nombre del producto.");

    const auto categoria = textoDe(fila, cols, "categoria");
    f.categoria = !vacio(categoria) ? *categoria : f.existente ? f.existente->categoria : QStringLiteral("General");

    leerUnidad(f, textoDe(fila, cols, "unidad"));
    leerStock(f, fila);
    leerPrecio(f, fila);
    leerCosto(f, fila);
    res.filas.push_back(std::move(f));
    conCodigo.push_back(std::move(guardados));
}

void AnalisisImportacion::leerUnidad(FilaImportacion& f, const std::optional<QString>& unidad) {
    if (vacio(unidad)) {
        f.unidad = f.existente ? f.existente->unidad : Unidad::desdeCodigo(QStringLiteral("unidad"));
        return;
    }
    const QString norm = dinero::normalizarTexto(*unidad);
    if (auto u = Unidad::desdeTexto(*unidad)) {
        f.unidad = *u;
    } else if (conocidas.contains(norm)) {
        f.unidad = conocidas.value(norm);
    } else if (creadas.contains(norm)) {
        f.unidad = creadas.value(norm);
        f.unidadNueva = true;
    } else if (letras::contar(*unidad) > 30) {
        f.errores << QStringLiteral("Unidad «") + *unidad + QStringLiteral("» muy larga (máximo ") +
                         QString::number(30) + QStringLiteral(" letras).");
    } else if (!Unidad::cabeCodigo(*unidad)) {
        // Thirty letters, but flags or toned emoji make its code too long for a product to store it:
        // refused here, row by row, instead of failing the whole file when it is applied.
        f.errores << QStringLiteral("Unidad «") + *unidad +
                         QStringLiteral("» no se puede guardar: sus banderas o emoji con tono de piel ocupan "
                                        "más que una letra. Acórtala o usa menos emoji.");
    } else {
        Unidad u = Unidad::otra(*unidad, Unidad::seVendeEnPartes(*unidad));
        creadas.insert(norm, u);
        ordenCreadas.push_back(norm);
        f.unidad = u;
        f.unidadNueva = true;
    }
}

void AnalisisImportacion::leerStock(FilaImportacion& f, const xlsx::Fila& fila) const {
    if (!hayStock) {
        f.conservaStock = true;
        return;
    }
    const auto texto = textoDe(fila, cols, "stock");
    const auto l = leerCantidad(celdaEn(fila, cols, "stock"), texto);
    using L = LecturaCantidad::Tipo;
    if (l.tipo == L::vacio) {
        f.errores << QStringLiteral("Falta el stock (escribe 0 si no hay existencias).");
    } else if (l.tipo == L::invalido) {
        f.errores << QStringLiteral("Stock «") + l.texto + QStringLiteral("» no es un número válido.");
    } else if (l.milesimas < 0 && f.existente && l.milesimas == f.existente->stockMilesimas) {
        f.conservaStock = true;
    } else if (l.milesimas < 0) {
        f.errores << QStringLiteral("El stock no puede ser negativo.");
    } else if (f.unidad && !f.unidadNueva && !f.unidad->decimales && l.milesimas % 1000 != 0) {
        f.errores << QStringLiteral("Stock con decimales no válido para la unidad ") + f.unidad->nombre.toLower() +
                         QLatin1Char('.');
    } else {
        f.stockMilesimas = l.milesimas;
    }
}

void AnalisisImportacion::leerPrecio(FilaImportacion& f, const xlsx::Fila& fila) const {
    const auto texto = textoDe(fila, cols, "precio");
    const auto l = leerCantidad(celdaEn(fila, cols, "precio"), texto, true);
    using L = LecturaCantidad::Tipo;
    const int columnaPrecio = cols.at(QStringLiteral("precio"));
    const QString ref = xlsx::letrasColumna(lectura.columnas.empty() ? columnaPrecio
                                                                     : lectura.columnas.at(static_cast<size_t>(columnaPrecio))) +
                        QString::number(f.fila);
    if (l.tipo == L::vacio) {
        f.errores << QStringLiteral("Falta el precio.");
    } else if (l.tipo == L::invalido) {
        f.errores << QStringLiteral("Precio «") + l.texto +
                         QStringLiteral("» no es válido (usa solo números, sin decimales).");
    } else {
        const qint64 p = l.milesimas;
        if (p % 1000 != 0 && p >= 1 && (lectura.formulas.contains(ref) || p >= 1000000)) {
            f.precio = std::max<qint64>(1, (p + 500) / 1000);
            f.avisos << QStringLiteral("El precio traía decimales: queda en ") + dinero::formatearPesos(*f.precio) +
                            QLatin1Char('.');
        } else if (p % 1000 != 0) {
            f.errores << QStringLiteral("El precio no puede tener decimales (pesos chilenos).");
        } else if (p > 0) {
            f.precio = p / 1000;
        } else {
            f.errores << QStringLiteral("El precio debe ser mayor que cero.");
        }
    }
}

void AnalisisImportacion::leerCosto(FilaImportacion& f, const xlsx::Fila& fila) const {
    const auto texto = textoDe(fila, cols, "costo");
    const auto l = leerCantidad(celdaEn(fila, cols, "costo"), texto, true);
    using L = LecturaCantidad::Tipo;
    if (l.tipo == L::numero) {
        if (l.milesimas < 0)
            f.errores << QStringLiteral("El precio de compra no puede ser negativo.");
        else if (l.milesimas > 499)
            f.costo = (l.milesimas + 500) / 1000;
    } else if (l.tipo == L::invalido) {
        f.errores << QStringLiteral("Precio de compra «") + l.texto +
                         QStringLiteral("» no es válido (usa solo números, o déjalo vacío).");
    }
}

// A new unit that some row stocks in parts is sold in parts.
void AnalisisImportacion::unidadesEnPartes() {
    for (const QString& norm : ordenCreadas) {
        Unidad u = creadas.value(norm);
        if (u.decimales)
            continue;
        bool enPartes = false;
        for (const auto& f : res.filas)
            if (f.unidad && f.unidad->codigo == u.codigo && f.stockMilesimas && *f.stockMilesimas % 1000 != 0)
                enPartes = true;
        if (!enPartes)
            continue;
        Unidad nueva = Unidad::otra(u.nombre, true);
        creadas.insert(norm, nueva);
        for (auto& f : res.filas)
            if (f.unidad && f.unidad->codigo == u.codigo)
                f.unidad = nueva;
    }
}

template <typename Clave>
void AnalisisImportacion::repetidos(const QString& etiqueta, Clave clave) {
    QHash<QString, std::vector<int>> grupos;  // in file order through `orden`
    std::vector<QString> orden;
    for (size_t i = 0; i < res.filas.size(); ++i) {
        auto k = clave(res.filas[i]);
        if (!k || k->isEmpty())
            continue;
        auto& g = grupos[*k];
        if (g.empty())
            orden.push_back(*k);
        g.push_back(static_cast<int>(i));
    }
    for (const QString& k : orden) {
        const auto& g = grupos[k];
        if (g.size() < 2)
            continue;
        std::vector<int> numeros;
        for (int i : g)
            numeros.push_back(res.filas[static_cast<size_t>(i)].fila);
        const QString msg = etiqueta + QStringLiteral(" repetido en las filas ") + unirFilas(numeros) + QLatin1Char('.');
        for (int i : g)
            res.filas[static_cast<size_t>(i)].errores << msg;
    }
}

// A code of one row that is the barcode of another: the database would refuse the second save.
void AnalisisImportacion::cruces() {
    QHash<QString, std::vector<int>> comoCodigo, comoBarras;  // in file order through `orden`
    std::vector<QString> orden;
    for (size_t i = 0; i < res.filas.size(); ++i) {
        const auto& f = res.filas[i];
        if (!f.codigo.isEmpty()) {
            const QString k = plegar(f.codigo);
            if (!comoCodigo.contains(k) && !comoBarras.contains(k))
                orden.push_back(k);
            comoCodigo[k].push_back(static_cast<int>(i));
        }
        if (f.codigoBarras) {
            const QString k = plegar(*f.codigoBarras);
            if (!comoCodigo.contains(k) && !comoBarras.contains(k))
                orden.push_back(k);
            comoBarras[k].push_back(static_cast<int>(i));
        }
    }
    for (const QString& k : orden) {
        if (!comoCodigo.contains(k) || !comoBarras.contains(k))
            continue;
        const auto& a = comoCodigo[k];
        const auto& b = comoBarras[k];
        bool cruce = false;
        for (int i : a)
            for (int j : b)
                cruce = cruce || i != j;
        if (!cruce)
            continue;
        std::vector<int> todas(a);
        todas.insert(todas.end(), b.begin(), b.end());
        std::sort(todas.begin(), todas.end());
        todas.erase(std::unique(todas.begin(), todas.end()), todas.end());
        std::vector<int> numeros;
        for (int i : todas)
            numeros.push_back(res.filas[static_cast<size_t>(i)].fila);
        const QString msg =
            QStringLiteral("Código y código de barras repetidos en las filas ") + unirFilas(numeros) + QLatin1Char('.');
        for (int i : todas)
            res.filas[static_cast<size_t>(i)].errores << msg;
    }
}

// Against the stored products: neither value may be, ignoring case, the code or barcode of another one (a
// product with that barcode first, then one with that code; the first in code order).
const Producto* AnalisisImportacion::otroCon(const QList<Producto>& guardados, const QString& valor,
                                             const QString& codigoFila) {
    const QString clave = plegar(valor);
    for (const Producto& p : guardados)
        if (p.codigoBarras && !p.codigoBarras->isEmpty() && plegar(*p.codigoBarras) == clave && p.sku != codigoFila)
            return &p;
    for (const Producto& p : guardados)
        if (plegar(p.sku) == clave && p.sku != codigoFila)
            return &p;
    return nullptr;
}

void AnalisisImportacion::contraGuardados() {
    for (size_t i = 0; i < res.filas.size(); ++i) {
        auto& f = res.filas[i];
        if (f.codigo.isEmpty() && !f.codigoBarras)
            continue;
        if (!conCodigo[i])
            conCodigo[i] = guardadosCon(f.codigo, f.codigoBarras);
        const QList<Producto>& guardados = *conCodigo[i];
        if (f.codigoBarras) {
            const QString& b = *f.codigoBarras;
            if (const Producto* p = otroCon(guardados, b, f.codigo))
                f.errores << QStringLiteral("El código de barras ") + b + QStringLiteral(" ya está guardado en «") +
                                 p->nombre + QStringLiteral("» (código ") + p->sku + QStringLiteral(").");
        }
        if (!f.codigo.isEmpty()) {
            if (const Producto* p = otroCon(guardados, f.codigo, f.codigo))
                f.errores << QStringLiteral("El código ") + f.codigo + QStringLiteral(" ya está guardado en «") +
                                 p->nombre + QStringLiteral("».");
        }
    }
}

}  // namespace

ResultadoImportacion analizarFilas(const LecturaExcel& lectura, RepoProductos& repo) {
    // Every row looks stored products up: one snapshot for all of them.
    return repo.base.lectura([&] { return AnalisisImportacion(lectura, repo).analizar(); });
}

}  // namespace importar
