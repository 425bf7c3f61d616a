#include "widgets/encabezado.h"

#include "escala.h"
#include "tema.h"
#include "widgets/disposicion_fluida.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
// A wrapping label that asks for the width of its text on one line, so a flowing row gives it the room there
// is and it wraps only when the row is narrower than that (a plain wrapping label asks for a narrow column).
class TextoEnUnaLinea : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        const int ancho = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 1;
        return QSize(ancho, heightForWidth(ancho));
    }
};
}  // namespace

Encabezado::Encabezado(const QString& titulo, const QString& subtitulo, const QList<QWidget*>& acciones,
                       QWidget* padre)
    : QWidget(padre) {
    auto* fila = new DisposicionFluida(12, 12, true, this);
    auto* bloque = new QWidget(this);
    auto* columna = new QVBoxLayout(bloque);
    columna->setContentsMargins(0, 0, 0, 0);
    _titulo = new QLabel(titulo, bloque);
    _titulo->setObjectName(QStringLiteral("tituloEncabezado"));
    _subtitulo = new TextoEnUnaLinea(subtitulo, bloque);
    _subtitulo->setObjectName(QStringLiteral("subtituloEncabezado"));
    _subtitulo->setWordWrap(true);
    columna->addWidget(_titulo);
    columna->addWidget(_subtitulo);
    fila->addWidget(bloque);
    QWidget* grupo = nullptr;
    if (!acciones.isEmpty()) {
        grupo = new QWidget(this);
        auto* fa = new DisposicionFluida(10, 10, false, grupo);
        for (auto* a : acciones)
            fa->addWidget(a);
        fila->addWidget(grupo);
    }
    alAjustar(this, [this, fila, columna] {
        QFont t = fuente(24, QFont::Bold);
        t.setLetterSpacing(QFont::AbsoluteSpacing, pxf(-0.3));
        _titulo->setFont(t);
        _titulo->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(t.pixelSize()));
        _subtitulo->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                                      .arg(colores::secundario.name())
                                      .arg(fuente(16).pixelSize()));
        columna->setSpacing(px(2));
        fila->setContentsMargins(0, 0, 0, px(16));
    });
}
