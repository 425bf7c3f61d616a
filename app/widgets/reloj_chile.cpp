/*
 * Shows the time above the long date and keeps both current with a single-shot timer aimed just
 * past the next minute. Showing the widget refreshes it and starts the timer, a timeout refreshes
 * and rearms it, and hiding stops it. The full date is kept in a label property because the
 * label's own text may be cut, so fecha(), the size hint and each new cut read it from there.
 */
#include "widgets/reloj_chile.h"

#include "escala.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/cifras.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

RelojChile::RelojChile(bool centrado, QWidget* padre) : QWidget(padre) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const Qt::Alignment a = centrado ? Qt::AlignHCenter : Qt::AlignRight;
    _hora = new TextoCifras(QString(), 20, QFont::Bold, colores::texto, this);
    _hora->ponerAlineacion(a | Qt::AlignVCenter);
    _fecha = new QLabel(this);
    _fecha->setProperty("recorta", true);  // one line, cut with an ellipsis when the bar is narrow
    _fecha->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // the clock asks for the full date
    _fecha->setAlignment(a | Qt::AlignVCenter);
    _fecha->setStyleSheet(QStringLiteral("color: %1;").arg(colores::secundario.name()));
    col->addWidget(_hora);
    col->addWidget(_fecha);
    _tiempo.setSingleShot(true);
    _tiempo.setTimerType(Qt::PreciseTimer);
    connect(&_tiempo, &QTimer::timeout, this, [this] {
        // Returning without rearming ends the chain; the next showEvent starts it again.
        if (!isVisible())
            return;
        refrescar();
        programar();
    });
    alAjustar(this, [this] {
        QFont f = fuente(13);
        _fecha->setFont(f);
        _fecha->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                                  .arg(colores::secundario.name())
                                  .arg(f.pixelSize()));
        _hora->setFixedHeight(qCeil(fuente(20, QFont::Bold).pixelSize() * 1.1) + 2);
    });
    refrescar();
}

qint64 RelojChile::esperaHasta(qint64 instanteMs) {
    // C++ gives a negative remainder for instants before 1970, so the second step brings it into 0
    // to 59999.
    const qint64 resto = ((instanteMs % 60000) + 60000) % 60000;
    // At 56000 ms into the minute the wait is 4050 ms; at exactly 50 ms, where a punctual timeout
    // lands, it is a full 60000.
    return 60050 - resto;
}

void RelojChile::refrescar() {
    const qint64 ahora = HoraChile::ahoraMs();
    _hora->ponerTexto(HoraChile::hora(ahora));
    const QString fecha = HoraChile::fechaLarga(ahora);
    _fecha->setProperty("fechaCompleta", fecha);
    cortarFecha();
    setAccessibleName(QStringLiteral("Hoy es ") + fecha + QStringLiteral(", son las ") + HoraChile::hora(ahora));
}

void RelojChile::cortarFecha() {
    // One line, cut with an ellipsis when the bar is narrow.
    const QString fecha = _fecha->property("fechaCompleta").toString();
    // Before the widget is shown its width says nothing useful, so the whole date is set;
    // showEvent and resizeEvent cut it later.
    _fecha->setText(width() > 0 && isVisible()
                        ? QFontMetricsF(_fecha->font()).elidedText(fecha, Qt::ElideRight, width())
                        : fecha);
}

QSize RelojChile::sizeHint() const {
    const QString fecha = _fecha->property("fechaCompleta").toString();
    // Measures the full date, not the cut text, so a clock once squeezed still asks for its whole
    // width.
    const int w = std::max(_hora->sizeHint().width(),
                           qCeil(QFontMetricsF(_fecha->font()).horizontalAdvance(fecha)) + 2);
    return QSize(w, _hora->sizeHint().height() + _fecha->sizeHint().height());
}

void RelojChile::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    cortarFecha();
}

QString RelojChile::hora() const { return _hora->texto(); }
QString RelojChile::fecha() const { return _fecha->property("fechaCompleta").toString(); }

void RelojChile::programar() {
    _tiempo.start(static_cast<int>(esperaHasta(HoraChile::ahoraMs())));
}

void RelojChile::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    refrescar();
    programar();
}

void RelojChile::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    _tiempo.stop();
}
