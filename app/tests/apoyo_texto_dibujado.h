#pragma once
// The texts a widget or a drawing routine hands to the painter, one per drawText, recorded by a paint device
// that draws nothing: what a person would see, to check that no half of a character is ever drawn.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <QWidget>
#include <climits>
#include <functional>

namespace prueba_texto {

class MotorTextos : public QPaintEngine {
public:
    MotorTextos() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QStringList textos;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& ti) override { textos << ti.text(); }
    Type type() const override { return User; }
};

class LienzoTextos : public QPaintDevice {
public:
    explicit LienzoTextos(QSize tamano) : _tamano(tamano) {}
    QPaintEngine* paintEngine() const override { return &motor; }
    mutable MotorTextos motor;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return _tamano.width();
        case PdmHeight: return _tamano.height();
        case PdmWidthMM: return _tamano.width() * 254 / 960;
        case PdmHeightMM: return _tamano.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize _tamano;
};

inline QStringList textosDe(QWidget* w) {
    LienzoTextos l(w->size());
    w->render(&l, QPoint(), QRegion(), QWidget::RenderFlags());
    return l.motor.textos;
}

inline QStringList textosDe(QSize tamano, const std::function<void(QPainter&)>& dibujo) {
    LienzoTextos l(tamano);
    QPainter p(&l);
    dibujo(p);
    p.end();
    return l.motor.textos;
}

// Every text is whole: no lone half of a surrogate pair, no replacement character.
inline bool enteros(const QStringList& textos) {
    for (const QString& t : textos)
        if (!QStringView(t).isValidUtf16() || t.contains(QChar::ReplacementCharacter))
            return false;
    return true;
}

}  // namespace prueba_texto
