#pragma once
#include <QWidget>

// The progress screen on the brand colour: a white spinner above "Abriendo la tarvo…".
class Abriendo : public QWidget {
    Q_OBJECT
public:
    explicit Abriendo(QWidget* padre = nullptr);
    // It has been drawn at least once.
    bool pintado() const { return _pintado; }

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    int _angulo = 0;
    int _reloj = 0;
    bool _pintado = false;
};
