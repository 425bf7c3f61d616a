/*
 * Shows one person as a circle with initials beside two lines of text. The constructor makes the
 * widgets empty and poner fills them, so it has to be called once before there is anything to see
 * and again when the person or the compact mode changes. The circle draws itself from a plain text
 * field that poner writes.
 */
#include "pantallas/marco/persona_barra.h"

#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "letras.h"
#include "pantallas/marco/marco_comun.h"
#include "pantallas/arranque/ajuste_pantalla.h"
#include "plataforma/actualizar_nativo.h"
#include "plataforma/arranque_nativo.h"
#include "plataforma/respaldo.h"
#include "pos.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/comunes.h"
#include "widgets/control_zoom.h"
#include "widgets/estilo_texto.h"
#include "widgets/icono_producto.h"
#include "widgets/logo_3d.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
class CirculoIniciales : public QWidget {
public:
    using QWidget::QWidget;
    // A plain field with no setter: whoever writes it must call update() afterwards, as poner
    // does, or the old initials stay on screen.
    QString texto;
    QSize sizeHint() const override { return QSize(px(36), px(36)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colores::marcaSuave());
        // The smaller side sets the radius, so the shape stays a whole circle even if the widget
        // is not square.
        const double r = std::min(width(), height()) / 2.0;
        p.drawEllipse(QPointF(width() / 2.0, height() / 2.0), r, r);
        p.setPen(Colores::marcaHover());
        p.setFont(fuente(14, QFont::ExtraBold));
        p.drawText(rect(), Qt::AlignCenter, texto);
    }
};
}  // namespace

Persona::Persona(QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("persona"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    auto* c = new CirculoIniciales(this);
    alAjustar(c, [c] { c->setFixedSize(px(36), px(36)); });
    _circulo = c;
    fila->addWidget(c);
    _textos = new QWidget(this);
    auto* col = new QVBoxLayout(_textos);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _nombre = new QLabel(_textos);
    _nombre->setObjectName(QStringLiteral("nombrePersona"));
    estiloTexto(_nombre, 14, 700);
    _rol = new QLabel(_textos);
    _rol->setObjectName(QStringLiteral("rolPersona"));
    _rol->setProperty("estilo", QStringLiteral("secundario"));
    col->addWidget(_nombre);
    col->addWidget(_rol);
    // The same 200 at which poner cuts the name; change both together.
    alAjustar(_textos, [this] { _textos->setMaximumWidth(px(200)); });
    fila->addWidget(_textos);
}

void Persona::poner(const Usuario& u, bool compacto) {
    _iniciales = marco::iniciales(u.nombre);
    static_cast<CirculoIniciales*>(_circulo)->texto = _iniciales;
    _circulo->update();
    const QString rol = u.rol.etiqueta();
    // Carries the whole name and the role, which may be cut or hidden in the bar.
    setToolTip(u.nombre + QStringLiteral(" · ") + rol);
    _nombre->setText(QFontMetrics(_nombre->font()).elidedText(u.nombre, Qt::ElideRight, px(200)));
    _rol->setText(rol);
    // A person named like their role would show the same word twice. Both sides are normalized
    // before they are compared, so a difference that normalizing removes does not bring the second
    // line back.
    _rol->setVisible(dinero::normalizarTexto(u.nombre) != dinero::normalizarTexto(rol));
    // Hides name and role at once through their parent, whatever the line above decided for the
    // role.
    _textos->setVisible(!compacto);
}
