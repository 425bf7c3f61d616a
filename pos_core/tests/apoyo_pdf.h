#pragma once
// Reads a PDF back with poppler-utils, independently of the code that wrote it.
#include "esperar.h"
#include "imprimir.h"
#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>


namespace pruebas_pdf {

struct PdfLeido {
    QTemporaryDir dir;
    QString ruta;

    explicit PdfLeido(const QByteArray& bytes) {
        ruta = dir.filePath(QStringLiteral("doc.pdf"));
        // TARVO_CONSERVAR_PDF=1 keeps the files to look at them (their paths go to stderr).
        if (qEnvironmentVariableIsSet("TARVO_CONSERVAR_PDF")) {
            dir.setAutoRemove(false);
            fprintf(stderr, "PDF: %s\n", qPrintable(ruta));
        }
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QString correr(const QString& programa, const QStringList& args) {
        QProcess p;
        p.start(programa, args);
        EXPECT_TRUE(p.waitForFinished(pruebas::limiteEsperaMs)) << programa.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << programa.toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The text with its layout kept (a row's left and right texts stay on one line); pages split at \f.
    QString texto() const { return correr(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", ruta, "-"}); }
    QStringList paginas() const {
        QStringList p = texto().split(QLatin1Char('\f'));
        if (!p.isEmpty() && p.last().trimmed().isEmpty())
            p.removeLast();
        return p;
    }
    QString info() const { return correr(QStringLiteral("pdfinfo"), {"-enc", "UTF-8", "-f", "1", "-l", "9999", ruta}); }
    QString campo(const QString& nombre) const {
        QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(nombre)),
                              QRegularExpression::MultilineOption);
        auto m = re.match(info());
        return m.hasMatch() ? m.captured(1).trimmed() : QString();
    }
    int numeroPaginas() const { return campo(QStringLiteral("Pages")).toInt(); }
    // Width and height in points of each page.
    std::vector<std::pair<double, double>> tamanos() const {
        std::vector<std::pair<double, double>> r;
        QRegularExpression re(QStringLiteral("Page\\s+\\d+ size:\\s*([0-9.]+) x ([0-9.]+) pts"));
        auto it = re.globalMatch(info());
        while (it.hasNext()) {
            auto m = it.next();
            r.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
        }
        return r;
    }
    struct Palabra {
        QString texto;
        double x0, y0, x1, y1;  // points, y from the top of the page
        int pagina;             // from 1
        double anchoPagina;
    };
    // Every word with its box, as poppler finds it.
    std::vector<Palabra> palabras() const {
        std::vector<Palabra> r;
        const QString html = correr(QStringLiteral("pdftotext"), {"-bbox", "-enc", "UTF-8", ruta, "-"});
        QRegularExpression re(QStringLiteral(
            "<page width=\"([0-9.]+)\"|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
            "yMax=\"([0-9.]+)\">([^<]*)</word>"));
        int pagina = 0;
        double ancho = 0;
        auto it = re.globalMatch(html);
        while (it.hasNext()) {
            auto m = it.next();
            if (!m.captured(1).isEmpty()) {
                ++pagina;
                ancho = m.captured(1).toDouble();
                continue;
            }
            QString t = m.captured(6);
            t.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&lt;"), QLatin1String("<"));
            t.replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&amp;"), QLatin1String("&"));
            r.push_back({t, m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(),
                         m.captured(5).toDouble(), pagina, ancho});
        }
        return r;
    }
    // Height of the box of the first word equal to `texto` (proportional to its font size).
    double altoPalabra(const QString& texto) const {
        for (const Palabra& p : palabras())
            if (p.texto == texto)
                return p.y1 - p.y0;
        ADD_FAILURE() << "no word " << texto.toStdString();
        return 0;
    }
    // Each font used as "name encoding embedded", for example "Helvetica WinAnsi no".
    QStringList fuentes() const {
        QStringList r;
        const QStringList lineas = correr(QStringLiteral("pdffonts"), {ruta}).split(QLatin1Char('\n'));
        for (int i = 2; i < lineas.size(); ++i) {
            const QStringList c = lineas[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (c.size() >= 5)  // name, type "Type 1", encoding, embedded
                r << c[0] + QLatin1Char(' ') + c[3] + QLatin1Char(' ') + c[4];
        }
        return r;
    }
};

// The lines of a text with their blanks collapsed, for comparisons that do not depend on column positions.
inline QStringList lineasCompactas(const QString& texto) {
    QStringList r;
    for (const QString& l : texto.split(QLatin1Char('\n'))) {
        const QString c = l.simplified();
        if (!c.isEmpty())
            r << c;
    }
    return r;
}

// True when some line holds `a` and, further right, `b`.
inline bool enLaMismaLinea(const QString& texto, const QString& a, const QString& b) {
    for (const QString& l : texto.split(QLatin1Char('\n'))) {
        const qsizetype i = l.indexOf(a);
        if (i >= 0 && l.indexOf(b, i + a.size()) >= 0)
            return true;
    }
    return false;
}

}  // namespace pruebas_pdf
