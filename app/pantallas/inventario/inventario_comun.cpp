/*
 * Formats counts, dresses buttons and lays out wrapped text for the inventory's widgets. The
 * button helpers compute their pixel sizes inside an alAjustar callback, so px is read when that
 * callback runs. The two text functions wrap with the same mode, so lineas predicts what
 * dibujarLineas paints as long as font, width and line limit match.
 */
#include "pantallas/inventario/inventario_comun.h"

#include "dinero.h"
#include "escala.h"
#include "tema.h"
#include "widgets/comunes.h"

#include <QPainter>
#include <QPushButton>
#include <QTextLayout>

namespace inventario {
QString plural(qint64 n, const QString& singular, const QString& plural) {
    // The count is passed in thousandths: 2500 goes in as 2500000. Exactly 1 takes the singular,
    // so 0 takes the plural.
    return dinero::formatearCantidad(n * 1000) + QLatin1Char(' ') + (n == 1 ? singular : plural);
}

void estiloChip(QPushButton* b) {
    b->setCheckable(true);
    b->setFocusPolicy(Qt::TabFocus);
    alAjustar(b, [b] {
        b->setIconSize(QSize(px(18), px(18)));
        // The first three arg calls fill %1 to %3; the last fills the four lowest markers left, in
        // order, so the colour for %7 stays last although the first rule uses it.
        b->setStyleSheet(QStringLiteral("QPushButton { border-radius: %1px; min-height: %2px; min-width: 0px;"
                                        " padding: 0 %3px; font-weight: 600; border: 1px solid %7; }"
                                        "QPushButton:checked { background: %4; border: 2px solid %5; color: %6; }")
                             .arg(px(18))
                             .arg(px(36))
                             .arg(px(14))
                             .arg(Colores::marcaSuave().name(), Colores::marca().name(), Colores::marcaHover().name(),
                                  colores::borde.name()));
    });
}

QPushButton* botonContorno(const QString& t, Icono icono, const QString& nombre) {
    auto* b = new QPushButton(t);
    b->setObjectName(nombre);
    b->setFocusPolicy(Qt::TabFocus);
    alAjustar(b, [b, icono] {
        b->setIcon(iconos::qicon(icono, px(20), colores::texto));
        b->setIconSize(QSize(px(20), px(20)));
    });
    return b;
}

QPushButton* botonTexto(const QString& t, std::optional<Icono> icono, const QString& nombre) {
    auto* b = new QPushButton(t);
    b->setObjectName(nombre);
    b->setProperty("tipo", QStringLiteral("texto"));
    b->setFocusPolicy(Qt::TabFocus);
    // Without an icon no callback is registered, which is why the lambda can dereference icono
    // unchecked.
    if (icono)
        alAjustar(b, [b, icono] {
            b->setIcon(iconos::qicon(*icono, px(20), colores::foco));
            b->setIconSize(QSize(px(20), px(20)));
        });
    return b;
}

void dibujarLineas(QPainter& p, const QRectF& r, const QString& t, const QFont& f, int lineas, Qt::Alignment h) {
    const QFontMetricsF m(f);
    QTextLayout capa(t, f);
    QTextOption op;
    op.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa.setTextOption(op);
    capa.beginLayout();
    QStringList partes;
    while (true) {
        QTextLine l = capa.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(r.width());
        // The last permitted line takes all the remaining text, so elidedText can mark the cut.
        // With lineas 3, two wrapped lines are stored and the third gets the rest; lineas must be
        // at least 1 for this test to match.
        if (partes.size() == lineas - 1) {
            const QString resto = t.mid(l.textStart());
            const QString corto = m.elidedText(resto.simplified(), Qt::ElideRight, r.width());
            partes << corto;
            break;
        }
        partes << t.mid(l.textStart(), l.textLength()).trimmed();
    }
    capa.endLayout();
    const double alto = partes.size() * m.lineSpacing();
    // Two lines of 20 in a height of 60 start 10 below the top.
    double y = r.top() + (r.height() - alto) / 2;
    p.setFont(f);
    for (const QString& parte : partes) {
        p.drawText(QRectF(r.left(), y, r.width(), m.lineSpacing()), h | Qt::AlignVCenter, parte);
        y += m.lineSpacing();
    }
}

int lineas(const QString& t, const QFont& f, double ancho, int maximo) {
    QTextLayout capa(t, f);
    QTextOption op;
    op.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    capa.setTextOption(op);
    capa.beginLayout();
    int n = 0;
    for (QTextLine l = capa.createLine(); l.isValid() && n < maximo; l = capa.createLine()) {
        l.setLineWidth(ancho);
        ++n;
    }
    capa.endLayout();
    // An empty result still counts as one line, so callers can reserve height from it.
    return std::max(1, n);
}
}  // namespace inventario
