/*
 * Reads .xlsx workbooks into grids of typed cells with libzip and QXmlStreamReader, and writes
 * them with libxlsxwriter. Constructing the reader opens the archive and loads the relationships,
 * shared strings, date styles and sheet list, which leerHoja then needs to turn one sheet's XML
 * into rows. Parts are decompressed through Datos::parte, under a limit for each part and a
 * running total for the whole reader. Damaged content raises ErrorXlsx, and the size limits raise
 * ErrorXlsxGrande with the kind of excess. Writing uses none of the reader's state and shares only
 * the _xHHHH_ escape rules with it.
 */
#include "excel/libro_xlsx.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTime>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <optional>
#include <xlsxwriter.h>
#include <zip.h>

namespace xlsx {

namespace {

[[noreturn]] void fallar(const char* porque) { throw ErrorXlsx(QString::fromUtf8(porque)); }
[[noreturn]] void fallarGrande(ErrorXlsxGrande::Exceso exceso, const char* porque) {
    throw ErrorXlsxGrande(exceso, QString::fromUtf8(porque));
}

// Bytes of a (too large) file that are pictures or other embedded files rather than the workbook's own XML
// parts; reads only the archive's directory. 0 when the file is not a readable ZIP.
qint64 bytesIncrustados(const QByteArray& bytes) {
    zip_error_t err;
    zip_error_init(&err);
    // The 0 means libzip borrows the buffer instead of freeing it, so bytes must stay alive until
    // the archive is discarded.
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &err);
    zip_t* zip = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
    zip_error_fini(&err);
    if (!zip) {
        // A successful open hands the source over to the archive; after a failed one it still
        // belongs to this function.
        if (src)
            zip_source_free(src);
        return 0;
    }
    qint64 total = 0;
    const zip_int64_t n = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Entries whose name or compressed size is unknown are left out of the sum, which can only
        // make the embedded share look smaller.
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_COMP_SIZE))
            continue;
        const QString nombre = QString::fromUtf8(st.name).toLower();
        // Compressed sizes are added because the caller subtracts the sum from the size of the
        // file itself, which is compressed too.
        if (!nombre.endsWith(QLatin1String(".xml")) && !nombre.endsWith(QLatin1String(".rels")))
            total += static_cast<qint64>(st.comp_size);
    }
    zip_discard(zip);
    return total;
}

// The code of the _xHHHH_ form that starts at i, or -1 when none starts there.
int formaEscapada(const QString& s, qsizetype i) {
    // The form takes exactly seven characters: an underscore, an x, four hex digits and a closing
    // underscore. Callers rely on that length when they step over it.
    if (i + 7 > s.size() || s[i] != QLatin1Char('_') || s[i + 1] != QLatin1Char('x') || s[i + 6] != QLatin1Char('_'))
        return -1;
    int v = 0;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        const char16_t c = s[k].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// An optional minus sign and at least one ASCII digit, nothing else: a whole number as written.
bool esEnteroEscrito(QStringView n) {
    // The sign alone is not enough: "-" leaves an empty view and is refused, as are "1.0" and
    // "1E3", which leerHoja then reads as real numbers.
    if (n.startsWith(QLatin1Char('-')))
        n = n.mid(1);
    return !n.isEmpty() && std::all_of(n.begin(), n.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Only the local names matter: transitional and strict workbooks use different namespaces.
bool es(const QXmlStreamReader& x, const char* nombre) { return x.name() == QLatin1String(nombre); }

QString atributo(const QXmlStreamAttributes& atributos, const char* nombre) {
    for (const auto& a : atributos)
        if (a.name() == QLatin1String(nombre) && a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

// Each call builds the element's attribute list anew: an element read for several takes the list once.
QString atributo(const QXmlStreamReader& x, const char* nombre) { return atributo(x.attributes(), nombre); }

// The r:id of a sheet: an attribute named id in the relationships namespace (whatever its prefix).
QString atributoRelacion(const QXmlStreamReader& x) {
    for (const auto& a : x.attributes())
        if (a.name() == QLatin1String("id") && a.namespaceUri().endsWith(QLatin1String("relationships")))
            return a.value().toString();
    return {};
}

// Reads the next token; refuses document type declarations (entity tricks have no place in a workbook).
QXmlStreamReader::TokenType siguiente(QXmlStreamReader& x) {
    auto t = x.readNext();
    if (t == QXmlStreamReader::DTD)
        fallar("declaración DTD en el libro");
    return t;
}

// The reading loops stop at atEnd(), which is also true after a parse error. Calling this after
// each loop is what tells a truncated or malformed part from one read to its end.
void revisar(const QXmlStreamReader& x) {
    if (x.hasError())
        throw ErrorXlsx(QStringLiteral("XML dañado: ") + x.errorString());
}

// The text of a shared or inline string: every <t>, runs included, phonetic hints left out.
QString textoRico(QXmlStreamReader& x) {
    QString r;
    // Starts inside the <si> or <is> element, so depth 1 is that element and its end tag finishes
    // the loop. Reading a <t> or skipping an <rPh> consumes its end tag too, so neither changes
    // the depth; a run <r> adds one and its end tag takes it away.
    int prof = 1;
    while (prof > 0 && !x.atEnd()) {
        auto t = siguiente(x);
        if (t == QXmlStreamReader::StartElement) {
            if (es(x, "rPh")) {
                x.skipCurrentElement();
            } else if (es(x, "t")) {
                r += decodificarEscapes(x.readElementText(QXmlStreamReader::IncludeChildElements));
            } else {
                ++prof;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --prof;
        }
    }
    revisar(x);
    return r;
}

// Part names inside the archive: a target relative to its source's folder, or absolute from the root.
QString resolver(const QString& carpeta, QString destino) {
    // With folder "xl", "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both give
    // "xl/worksheets/sheet1.xml". A ".." at the root is ignored, so the result never climbs above
    // the archive.
    destino.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList partes;
    if (!destino.startsWith(QLatin1Char('/')))
        partes = carpeta.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& p : destino.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (!partes.isEmpty())
                partes.removeLast();
            continue;
        }
        partes << p;
    }
    return partes.join(QLatin1Char('/'));
}

QString carpetaDe(const QString& parte) {
    int i = parte.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? QString() : parte.left(i);
}

// Relationships sit in a _rels folder beside their source: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels". An empty name gives "_rels/.rels", the relationships of the whole
// package, which the constructor reads first.
QString relsDe(const QString& parte) {
    int i = parte.lastIndexOf(QLatin1Char('/'));
    return (i < 0 ? QString() : parte.left(i + 1)) + QStringLiteral("_rels/") + parte.mid(i + 1) +
           QStringLiteral(".rels");
}

struct Relacion {
    QString tipo;
    QString destino;  // resolved part name
};

// Built-in number formats that show a date or a time.
bool formatoFechaIncorporado(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A custom format shows a date or time when, outside quoted text, escapes and [..] sections, it uses
// one of the letters d m y h s.
bool formatoFechaPropio(const QString& codigo) {
    // "dd/mm/yyyy" is a date at its first letter, while 0.00"m" is not, because its m is quoted.
    bool enComillas = false;
    for (int i = 0; i < codigo.size(); ++i) {
        QChar c = codigo[i];
        if (enComillas) {
            if (c == QLatin1Char('"'))
                enComillas = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            enComillas = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // Each of these marks takes the next character as an argument, so that character is
            // stepped over and a letter there does not count as a date part.
            ++i;
        } else if (c == QLatin1Char('[')) {
            int fin = codigo.indexOf(QLatin1Char(']'), i);
            if (fin < 0)
                return false;
            // Colours, conditions and locales go by unread: the d in "[Red]0.00" does not make it
            // a date.
            i = fin;
        } else if (c == QLatin1Char(';')) {
            break;  // the first section decides
        } else {
            QChar m = c.toLower();
            if (m == QLatin1Char('d') || m == QLatin1Char('m') || m == QLatin1Char('y') || m == QLatin1Char('h') ||
                m == QLatin1Char('s'))
                return true;
        }
    }
    return false;
}

// A serial date number as text: yyyy-MM-dd, HH:mm:ss, or both.
QString textoFecha(double serie, bool base1904) {
    // Values outside the range of dates stay as numbers in text form; 17 significant digits are
    // enough to recover the same double. NaN and infinity must leave here, before the conversions
    // to integers below.
    if (!std::isfinite(serie) || serie < 0 || serie > 2958466.0)
        return QString::number(serie, 'g', 17);
    double dias = std::floor(serie);
    // Milliseconds are rounded to undo the binary error of the fraction: 45292.75 gives 64800000
    // ms, and the result is "2024-01-01 18:00:00". Rounding can reach a full day, which QTime
    // cannot hold, so it is carried into the date.
    qint64 ms = std::llround((serie - dias) * 86400000.0);
    if (ms >= 86400000) {
        dias += 1;
        ms -= 86400000;
    }
    QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Serials before 1900-03-01 count a 29 February 1900 that never was.
    if (!base1904 && dias < 61 && dias > 0)
        base = QDate(1899, 12, 31);
    QDate fecha = base.addDays(static_cast<qint64>(dias));
    QTime hora = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    // In the 1900 system a serial below 1 has no day part, so 0.75 reads as "18:00:00" alone. In
    // the 1904 system day 0 is a real date, 1904-01-01, and is kept.
    if (serie < 1 && !base1904)
        return hora.toString(QStringLiteral("HH:mm:ss"));
    if (ms == 0)
        return fecha.toString(QStringLiteral("yyyy-MM-dd"));
    return fecha.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + hora.toString(QStringLiteral("HH:mm:ss"));
}

// "AB12" -> column 27 (0-based), row 12. Columns beyond 16384 are clamped above any limit.
bool leerReferencia(const QString& r, int& columna, qint64& fila) {
    int i = 0;
    qint64 col = 0;
    while (i < r.size() && r[i].isLetter()) {
        QChar c = r[i].toUpper();
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
        // Letters are digits from 1 to 26 in base 26: in "AB", A gives 1 and B makes it 1 * 26 + 2
        // = 28, which is 27 once made 0-based. The cap keeps a long run of letters from
        // overflowing.
        col = std::min<qint64>(col * 26 + (c.unicode() - 'A' + 1), 1 << 20);
        ++i;
    }
    // Both parts are required: "12" has no letters and "AB" has no row.
    if (i == 0 || i == r.size())
        return false;
    qint64 f = 0;
    for (; i < r.size(); ++i) {
        if (!r[i].isDigit() || r[i].unicode() > '9')
            return false;
        // Capped like the column, so a long run of digits ends as a huge row number instead of an
        // overflow.
        f = std::min<qint64>(f * 10 + (r[i].unicode() - '0'), 1LL << 40);
    }
    if (f < 1)
        return false;
    columna = static_cast<int>(col - 1);
    fila = f;
    return true;
}

}  // namespace

// The inverse of the column part of leerReferencia. There is no zero digit, hence the n - 1: for
// 27, n = 28 gives B, then n = 1 gives A, so the result is "AB".
QString letrasColumna(int indice) {
    QString r;
    for (int n = indice + 1; n > 0; n = (n - 1) / 26)
        r.prepend(QChar('A' + (n - 1) % 26));
    return r;
}

// Decodes in one pass from left to right and never looks again at what it has produced. That is
// why "_x005F_x000D_" becomes the plain text "_x000D_" and not a carriage return.
QString decodificarEscapes(const QString& s) {
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        const int v = formaEscapada(s, i);
        if (v >= 0 && QChar::isHighSurrogate(static_cast<char32_t>(v))) {
            // A character outside the basic plane is written as two forms in a row, 14 characters
            // in all. A high half counts only with a low half right after it, so no lone surrogate
            // is ever decoded into the text.
            const int bajo = formaEscapada(s, i + 7);
            if (bajo >= 0 && QChar::isLowSurrogate(static_cast<char32_t>(bajo))) {
                r += QChar(static_cast<char16_t>(v));
                r += QChar(static_cast<char16_t>(bajo));
                i += 14;
                continue;
            }
        } else if (v >= 0 && !QChar::isLowSurrogate(static_cast<char32_t>(v))) {
            r += QChar(static_cast<char16_t>(v));
            i += 7;
            continue;
        }
        r += s[i++];  // no form here, or half of a pair: as written
    }
    return r;
}

// Makes text that happens to look like an escape survive a write and a read: "_x000D_" is written
// as "_x005F_x000D_", which decodificarEscapes turns back. Only the opening underscore is escaped,
// and text without such a form is returned as it came.
QString protegerEscapes(const QString& s) {
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString r;
    r.reserve(s.size() + 7);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (formaEscapada(s, i) >= 0)
            r += QLatin1String("_x005F");
        r += s[i];
    }
    return r;
}

// State behind LectorXlsx. The constructor fills it once; later sheet reads change only the count
// of decompressed bytes.
struct LectorXlsx::Datos {
    Limites lim;
    QByteArray bytes;  // zip_source_buffer reads from here; kept alive with the archive
    zip_t* zip = nullptr;
    // Decompressed bytes of all parts so far. It is never reset, so reading the same sheet twice
    // counts twice towards bytesTotales.
    qint64 leidos = 0;
    bool base1904 = false;
    struct HojaLibro {
        QString nombre;
        QString parte;  // empty when it is not a worksheet (a chart sheet)
    };
    // In workbook order, chart sheets included, so a position in hojas() is the index leerHoja
    // expects.
    std::vector<HojaLibro> hojas;
    // Position matters: a cell of type "s" holds an index into this list.
    QStringList compartidos;
    std::vector<bool> estiloFecha;  // by cellXfs index

    ~Datos() {
        if (zip)
            zip_discard(zip);
    }

    // Decompresses one part whole. A missing part gives nullopt and the caller decides whether
    // that matters; an entry that is unreadable, encrypted, damaged or too large throws.
    std::optional<QByteArray> parte(const QString& nombre) {
        QByteArray n = nombre.toUtf8();
        zip_int64_t i = zip_name_locate(zip, n.constData(), ZIP_FL_NOCASE);
        if (i < 0)
            return std::nullopt;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            fallar("entrada ilegible");
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            fallar("entrada cifrada");
        // The declared size is not trusted: reading stops at the limit whatever the header says.
        zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        if (!f)
            fallar("entrada ilegible");
        QByteArray r;
        char buf[65536];
        for (;;) {
            zip_int64_t n = zip_fread(f, buf, sizeof buf);
            if (n < 0) {
                zip_fclose(f);
                fallar("entrada dañada");
            }
            if (n == 0)
                break;
            leidos += n;
            // Checked before the append, so memory for the part never passes its limit by more
            // than this one buffer. The file handle is closed by hand on each failing path because
            // nothing else owns it.
            if (r.size() + n > lim.bytesParte || leidos > lim.bytesTotales) {
                zip_fclose(f);
                fallarGrande(ErrorXlsxGrande::Exceso::parte, "entrada demasiado grande");
            }
            r.append(buf, static_cast<qsizetype>(n));
        }
        if (zip_fclose(f) != 0)
            fallar("entrada dañada");
        return r;
    }

    // A source without a relationships part has an empty list, which is not an error.
    std::vector<std::pair<QString, Relacion>> relaciones(const QString& fuente) {
        std::vector<std::pair<QString, Relacion>> r;
        auto xml = parte(relsDe(fuente));
        if (!xml)
            return r;
        QXmlStreamReader x(*xml);
        while (!x.atEnd()) {
            if (siguiente(x) == QXmlStreamReader::StartElement && es(x, "Relationship")) {
                // External targets point outside the archive, so they have no part name to
                // resolve.
                if (atributo(x, "TargetMode").compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
                    continue;
                r.push_back({atributo(x, "Id"),
                             {atributo(x, "Type"), resolver(carpetaDe(fuente), atributo(x, "Target"))}});
            }
        }
        revisar(x);
        return r;
    }

    void leerCompartidos(const QString& nombre) {
        auto xml = parte(nombre);
        if (!xml)
            return;
        QXmlStreamReader x(*xml);
        while (!x.atEnd()) {
            if (siguiente(x) == QXmlStreamReader::StartElement && es(x, "si")) {
                // Checked before the text is read, so the list never holds more than the limit
                // allows.
                if (compartidos.size() >= lim.textosCompartidos)
                    fallarGrande(ErrorXlsxGrande::Exceso::textos, "demasiados textos");
                compartidos << textoRico(x);
            }
        }
        revisar(x);
    }

    void leerEstilos(const QString& nombre) {
        auto xml = parte(nombre);
        if (!xml)
            return;
        // Custom formats by id. The format puts numFmts ahead of cellXfs, so this is complete when
        // the cell styles are read.
        QHash<int, bool> propios;
        QXmlStreamReader x(*xml);
        // Other lists in the styles part also hold <xf> elements, such as cellStyleXfs. Counting
        // those would shift the indexes that the cells' s attribute refers to.
        bool enCellXfs = false;
        while (!x.atEnd()) {
            auto t = siguiente(x);
            if (t == QXmlStreamReader::StartElement) {
                if (es(x, "numFmt")) {
                    propios[atributo(x, "numFmtId").toInt()] = formatoFechaPropio(atributo(x, "formatCode"));
                } else if (es(x, "cellXfs")) {
                    enCellXfs = true;
                } else if (enCellXfs && es(x, "xf")) {
                    int id = atributo(x, "numFmtId").toInt();
                    // A format defined in the workbook wins over the built-in meaning of the same
                    // id.
                    estiloFecha.push_back(propios.contains(id) ? propios.value(id) : formatoFechaIncorporado(id));
                    x.skipCurrentElement();
                }
            } else if (t == QXmlStreamReader::EndElement && es(x, "cellXfs")) {
                enCellXfs = false;
            }
        }
        revisar(x);
    }
};

// If anything below throws, the already built _d is destroyed and its destructor closes the
// archive, so no path here has to do it.
LectorXlsx::LectorXlsx(const QByteArray& bytes, Limites limites) : _d(std::make_unique<Datos>()) {
    _d->lim = limites;
    if (bytes.isEmpty())
        fallar("archivo vacío");
    if (bytes.size() > _d->lim.bytesArchivo) {
        // Tells the user's likely remedy apart: with a limit of 10 MB, a 14 MB file holding 6 MB
        // of pictures leaves 8 MB, so the pictures are to blame; with 2 MB of them it leaves 12 MB
        // and the file itself is too large.
        const bool porImagenes = bytes.size() - bytesIncrustados(bytes) <= _d->lim.bytesArchivo;
        fallarGrande(porImagenes ? ErrorXlsxGrande::Exceso::imagenes : ErrorXlsxGrande::Exceso::archivo,
                     "archivo demasiado grande");
    }
    // Copied before the source is made, since the source reads from this member for as long as the
    // archive is open.
    _d->bytes = bytes;
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(_d->bytes.constData(), static_cast<zip_uint64_t>(_d->bytes.size()), 0, &err);
    if (!src) {
        zip_error_fini(&err);
        fallar("archivo ilegible");
    }
    _d->zip = zip_open_from_source(src, ZIP_RDONLY, &err);
    zip_error_fini(&err);
    if (!_d->zip) {
        // The failed open did not take the source, and _d->zip is null, so the destructor has
        // nothing to discard.
        zip_source_free(src);
        fallar("no es un archivo ZIP");
    }
    zip_int64_t n = zip_get_num_entries(_d->zip, 0);
    if (n < 0 || n > _d->lim.partes)
        fallar("demasiadas entradas");

    // The usual place, used when the package names no main document of its own.
    QString libro = QStringLiteral("xl/workbook.xml");
    for (const auto& [id, rel] : _d->relaciones(QString()))
        if (rel.tipo.endsWith(QLatin1String("/officeDocument"))) {
            libro = rel.destino;
            break;
        }
    auto xmlLibro = _d->parte(libro);
    if (!xmlLibro)
        fallar("falta el libro");

    auto rels = _d->relaciones(libro);
    QHash<QString, Relacion> porId;
    for (const auto& [id, rel] : rels) {
        porId.insert(id, rel);
        // Only the first part that yields texts or styles is used; appending a second one would
        // break the indexes that cells use.
        if (rel.tipo.endsWith(QLatin1String("/sharedStrings")) && _d->compartidos.isEmpty())
            _d->leerCompartidos(rel.destino);
        else if (rel.tipo.endsWith(QLatin1String("/styles")) && _d->estiloFecha.empty())
            _d->leerEstilos(rel.destino);
    }

    QXmlStreamReader x(*xmlLibro);
    while (!x.atEnd()) {
        if (siguiente(x) != QXmlStreamReader::StartElement)
            continue;
        if (es(x, "workbookPr")) {
            QString v = atributo(x, "date1904");
            _d->base1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (es(x, "sheet")) {
            // An unknown id gives an empty relation, so the sheet is still listed but has no part,
            // like a chart sheet, and reads as empty.
            Relacion rel = porId.value(atributoRelacion(x));
            Datos::HojaLibro h{atributo(x, "name"), {}};
            if (rel.tipo.endsWith(QLatin1String("/worksheet")))
                h.parte = rel.destino;
            _d->hojas.push_back(h);
        }
    }
    revisar(x);
    if (_d->hojas.empty())
        fallar("el libro no tiene hojas");
}

LectorXlsx::~LectorXlsx() = default;

QStringList LectorXlsx::hojas() const {
    QStringList r;
    for (const auto& h : _d->hojas)
        r << h.nombre;
    return r;
}

// Streams the sheet once and keeps only cells with a value that fall within the limits and the
// chosen columns. Non-const because decompressing the part adds to the reader's running total.
Hoja LectorXlsx::leerHoja(int indice, const Recorte& recorte) {
    if (indice < 0 || indice >= static_cast<int>(_d->hojas.size()))
        throw ErrorArgumento(QStringLiteral("Hoja inexistente"));
    const auto& hl = _d->hojas[static_cast<size_t>(indice)];
    Hoja hoja;
    hoja.nombre = hl.nombre;
    if (hl.parte.isEmpty())
        return hoja;
    auto xml = _d->parte(hl.parte);
    if (!xml)
        fallar("falta una hoja");

    const Limites& lim = _d->lim;
    // Rows are kept as read (each only as wide as its last value) and made rectangular at the end, so a
    // value far away costs one cell, not a row or a column of empty ones.
    std::vector<Fila>& filas = hoja.filas;
    qint64 guardadas = 0;
    // Takes a 0-based row and a grid column. Callers must have checked both against the limits,
    // since the vectors grow to reach them.
    const auto guardar = [&](int f0, int columna, Celda c) {
        if (static_cast<size_t>(f0) >= filas.size())
            filas.resize(static_cast<size_t>(f0) + 1);
        Fila& fila = filas[static_cast<size_t>(f0)];
        if (static_cast<size_t>(columna) >= fila.size())
            fila.resize(static_cast<size_t>(columna) + 1);
        Celda& destino = fila[static_cast<size_t>(columna)];
        // Only the first value put in a cell counts; the && keeps a repeated cell from being
        // counted again.
        if (destino.vacia() && ++guardadas > lim.celdas)
            fallarGrande(ErrorXlsxGrande::Exceso::celdas, "demasiadas celdas");
        destino = std::move(c);  // a cell written twice keeps its last value
    };

    // With a Recorte, the first rows are kept whole (in sheet columns) until it chooses; from then on only the
    // chosen columns are kept, renumbered in order.
    const bool conRecorte = static_cast<bool>(recorte.elegir);
    const int cabecera = std::max(0, recorte.filasCabecera);
    // Without a Recorte the choice counts as made: elegir never runs, aGrilla stays empty and
    // sheet columns are grid columns.
    bool elegido = !conRecorte;
    bool masFilas = true;
    std::vector<int> aGrilla;  // sheet column -> grid column, -1 when left out; empty: the same column
    std::vector<std::pair<qint64, int>> conFormula;  // (row, sheet column) of the formula cells read
    // Runs at most once, at the first cell below the header rows or at the end of a sheet that has
    // none. It cleans the chosen columns, builds the map and moves the rows kept so far into the
    // new numbering. Choosing {5, 2, 5} leaves {2, 5}, so sheet column 2 becomes grid column 0 and
    // column 5 becomes 1.
    const auto elegir = [&] {
        Seleccion s = recorte.elegir(filas);
        std::sort(s.columnas.begin(), s.columnas.end());
        s.columnas.erase(std::unique(s.columnas.begin(), s.columnas.end()), s.columnas.end());
        std::erase_if(s.columnas, [&](int c) { return c < 0 || c >= lim.columnas; });
        aGrilla.assign(static_cast<size_t>(lim.columnas), -1);
        for (size_t g = 0; g < s.columnas.size(); ++g)
            aGrilla[static_cast<size_t>(s.columnas[g])] = static_cast<int>(g);
        // Counted afresh, so header values in columns left out do not use up the cell limit.
        guardadas = 0;
        for (Fila& fila : filas) {
            Fila nueva;
            for (size_t c = 0; c < fila.size(); ++c) {
                // In range because cells at or past lim.columnas are never stored, so no row is
                // wider than the map.
                const int g = aGrilla[c];
                if (g < 0 || fila[c].vacia())
                    continue;
                if (static_cast<size_t>(g) >= nueva.size())
                    nueva.resize(static_cast<size_t>(g) + 1);
                nueva[static_cast<size_t>(g)] = std::move(fila[c]);
                ++guardadas;
            }
            fila = std::move(nueva);
        }
        hoja.columnas = std::move(s.columnas);
        masFilas = s.masFilas;
        elegido = true;
    };
    const auto columnaEnGrilla = [&](int columna) { return aGrilla.empty() ? columna : aGrilla[static_cast<size_t>(columna)]; };

    qint64 filaActual = 0;  // 1-based; 0 before the first row
    int columnaSiguiente = 0;

    QXmlStreamReader x(*xml);
    while (!x.atEnd()) {
        if (siguiente(x) != QXmlStreamReader::StartElement)
            continue;
        if (es(x, "row")) {
            QString r = atributo(x, "r");
            bool ok = true;
            // The row number is optional in the format; a row without one follows the previous
            // row.
            qint64 f = r.isEmpty() ? filaActual + 1 : r.toLongLong(&ok);
            if (!ok || f < 1)
                fallar("fila dañada");
            filaActual = f;
            columnaSiguiente = 0;
            continue;
        }
        if (!es(x, "c"))
            continue;
        if (filaActual == 0)
            fallar("celda fuera de una fila");
        // A cell without a reference sits right after the previous one. When it has one, the
        // reference decides both column and row, even over the enclosing row element.
        int columna = columnaSiguiente;
        qint64 fila = filaActual;
        const QXmlStreamAttributes atributos = x.attributes();
        QString ref = atributo(atributos, "r");
        if (!ref.isEmpty() && !leerReferencia(ref, columna, fila))
            fallar("referencia de celda dañada");
        columnaSiguiente = columna + 1;
        const QString tipo = atributo(atributos, "t");
        const QString estilo = atributo(atributos, "s");

        std::optional<QString> v;
        std::optional<QString> enLinea;
        bool formula = false;
        // Each child is consumed up to its end tag, so the first closing c seen here is the cell's
        // own and the outer loop goes on with the next cell.
        while (!x.atEnd()) {
            auto t = siguiente(x);
            if (t == QXmlStreamReader::EndElement && es(x, "c"))
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (es(x, "v")) {
                v = x.readElementText();
            } else if (es(x, "f")) {
                formula = true;
                x.skipCurrentElement();
            } else if (es(x, "is")) {
                enLinea = textoRico(x);
            } else {
                x.skipCurrentElement();
            }
        }
        revisar(x);

        // The value; a formula without a cached value reads as an empty cell.
        std::optional<Celda> c;
        if (tipo == QLatin1String("inlineStr")) {
            if (enLinea)
                c = Celda::deTexto(*enLinea);
            else if (v)
                c = Celda::deTexto(decodificarEscapes(*v));
        } else if (v) {
            // Type "s" is an index into the shared texts, which were decoded when loaded; "str" is
            // a formula's own text and is decoded here.
            if (tipo == QLatin1String("s")) {
                bool ok = false;
                qint64 i = v->trimmed().toLongLong(&ok);
                if (!ok || i < 0 || i >= _d->compartidos.size())
                    fallar("texto compartido inexistente");
                c = Celda::deTexto(_d->compartidos[static_cast<qsizetype>(i)]);
            } else if (tipo == QLatin1String("str")) {
                c = Celda::deTexto(decodificarEscapes(*v));
            } else if (tipo == QLatin1String("e")) {
                c = Celda::deTexto(*v);
            } else if (tipo == QLatin1String("b")) {
                QString b = v->trimmed();
                c = Celda::deBooleano(b == QLatin1String("1") || b.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
            } else if (tipo == QLatin1String("d")) {
                c = Celda::deFecha(v->trimmed());
            } else {
                QString n = v->trimmed();
                if (!n.isEmpty()) {
                    bool esFecha = false;
                    if (!estilo.isEmpty()) {
                        int s = estilo.toInt();
                        // A style index outside the table means no date format, so the cell stays
                        // a plain number.
                        esFecha = s >= 0 && s < static_cast<int>(_d->estiloFecha.size()) && _d->estiloFecha[static_cast<size_t>(s)];
                    }
                    // A whole number that fits is kept as such; it always reads as a number too.
                    qint64 e = 0;
                    bool cabe = false;
                    // "007" gives the whole number 7. A number of 20 digits does not fit in 64
                    // bits, so cabe stays false and it is read as a real number.
                    if (esEnteroEscrito(n))
                        e = n.toLongLong(&cabe);
                    double d = 0;
                    // A date needs the double even when it is whole, since textoFecha takes a
                    // serial; 45292 becomes "2024-01-01".
                    if (esFecha || !cabe) {
                        bool ok = false;
                        d = n.toDouble(&ok);
                        if (!ok)
                            fallar("número dañado");
                    }
                    if (esFecha)
                        c = Celda::deFecha(textoFecha(d, _d->base1904));
                    else
                        c = cabe ? Celda::deEntero(e) : Celda::deReal(d);
                }
            }
        }
        // Set before anything is filtered out, so it tells a sheet with no values from one whose
        // values were all left out.
        if (c)
            hoja.conValores = true;
        // Must come before this cell is placed, because its grid column depends on the choice. The
        // choice therefore sees the header rows only.
        if (!elegido && fila > cabecera)
            elegir();
        // Values right of the last column, in a column left out, or in rows left out are not kept.
        if (columna >= lim.columnas && fila <= cabecera && c && c->tipo == Celda::Tipo::Texto &&
            hoja.lejanas.size() < static_cast<size_t>(Hoja::kLejanasMaximo))
            hoja.lejanas.push_back({fila, columna, c->texto});
        // The limit is tested first because columnaEnGrilla indexes a map of exactly lim.columnas
        // entries.
        if (columna >= lim.columnas || columnaEnGrilla(columna) < 0 || (!masFilas && fila > cabecera))
            continue;
        if (fila > lim.filas) {
            // Remembers the first row past the limit that holds a value and goes on reading, so
            // the caller can report it instead of getting an exception.
            if (c && hoja.filaDeMas == 0)
                hoja.filaDeMas = fila;
            continue;
        }
        if (formula)
            conFormula.emplace_back(fila, columna);
        // Only cells with a value count, so styled cells far away are harmless.
        if (c)
            guardar(static_cast<int>(fila - 1), columnaEnGrilla(columna), std::move(*c));
    }
    revisar(x);
    // A sheet that ends within the header rows never triggered the choice, yet its columns must
    // still be cut and renumbered.
    if (!elegido)
        elegir();

    // Header formulas were noted before the choice, so columns left out are dropped now. Names use
    // sheet positions, not grid ones: row 3 and column 27 give "AB3".
    for (const auto& [fila, columna] : conFormula)
        if (columnaEnGrilla(columna) >= 0)
            hoja.formulas.insert(letrasColumna(columna) + QString::number(fila));
    while (!filas.empty() && filas.back().empty())
        filas.pop_back();
    size_t ancho = 0;
    for (const Fila& f : filas)
        ancho = std::max(ancho, f.size());
    // The cell count alone does not bound the grid: two values, one in row 50000 and one in column
    // 200, make a rectangle of 10 million cells. It is checked before the rows are widened, in 64
    // bits so the product does not overflow.
    if (static_cast<qint64>(filas.size()) * static_cast<qint64>(ancho) > lim.celdas)
        fallarGrande(ErrorXlsxGrande::Exceso::celdas, "la hoja es demasiado grande");
    for (Fila& f : filas)
        f.resize(ancho);
    return hoja;
}

// ---- Writing ----

QByteArray escribir(const std::vector<HojaSalida>& hojas) {
    // libxlsxwriter writes to a path, so the workbook goes through a temporary folder, which is
    // removed with everything in it when this object goes out of scope, also on an exception.
    QTemporaryDir dir;
    if (!dir.isValid())
        fallar("sin carpeta temporal");
    const QByteArray ruta = QFile::encodeName(dir.filePath(QStringLiteral("libro.xlsx")));
    QByteArray tmp = QFile::encodeName(dir.path());
    lxw_workbook_options op{};
    op.constant_memory = LXW_FALSE;
    // Puts the library's own temporary files in the same folder, so they are removed with it.
    op.tmpdir = tmp.data();
    op.use_zip64 = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(ruta.constData(), &op);
    if (!wb)
        fallar("no se pudo crear el libro");
    // Errors are noted here and thrown only after workbook_close, which also frees the workbook
    // and its formats; throwing earlier would leak them.
    bool bien = true;
    lxw_format* titulo = workbook_add_format(wb);
    format_set_bold(titulo);
    format_set_pattern(titulo, LXW_PATTERN_SOLID);
    format_set_bg_color(titulo, 0xD9E7EA);
    for (const auto& h : hojas) {
        QByteArray nombre = h.nombre.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, nombre.constData());
        if (!ws) {
            bien = false;
            break;
        }
        for (size_t i = 0; i < h.anchos.size(); ++i)
            worksheet_set_column(ws, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), h.anchos[i], nullptr);
        for (size_t r = 0; r < h.filas.size() && bien; ++r) {
            // Only the first row can be a title, and only when the sheet asks for it.
            lxw_format* fmt = r == 0 && h.conTitulo ? titulo : nullptr;
            for (size_t c = 0; c < h.filas[r].size(); ++c) {
                const Celda& celda = h.filas[r][c];
                auto fila = static_cast<lxw_row_t>(r);
                auto col = static_cast<lxw_col_t>(c);
                lxw_error e = LXW_NO_ERROR;
                switch (celda.tipo) {
                // Nothing is written, so an empty cell in the title row gets no title format
                // either.
                case Celda::Tipo::Vacia:
                    break;
                case Celda::Tipo::Texto:
                // Dates go out as their text, not as serial numbers, so they read back as text
                // cells.
                case Celda::Tipo::Fecha: {
                    QByteArray t = protegerEscapes(celda.texto).toUtf8();
                    e = worksheet_write_string(ws, fila, col, t.constData(), fmt);
                    break;
                }
                case Celda::Tipo::Entero:
                    // Spreadsheet numbers are doubles, which hold whole numbers exactly up to
                    // 2^53.
                    e = worksheet_write_number(ws, fila, col, static_cast<double>(celda.entero), fmt);
                    break;
                case Celda::Tipo::Real:
                    e = worksheet_write_number(ws, fila, col, celda.real, fmt);
                    break;
                case Celda::Tipo::Booleano:
                    e = worksheet_write_boolean(ws, fila, col, celda.booleano ? 1 : 0, fmt);
                    break;
                }
                if (e != LXW_NO_ERROR)
                    bien = false;
            }
        }
    }
    // The file is complete only after this call, so it has to come before the read below.
    lxw_error cierre = workbook_close(wb);
    if (!bien || cierre != LXW_NO_ERROR)
        fallar("no se pudo escribir el libro");
    QFile f(QFile::decodeName(ruta));
    if (!f.open(QIODevice::ReadOnly))
        fallar("no se pudo leer el libro escrito");
    return f.readAll();
}

}  // namespace xlsx
