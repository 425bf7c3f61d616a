#pragma once
#include <QFrame>
#include <QMarginsF>

// A white card with rounded corners and a thin border.
class Panel : public QFrame {
    Q_OBJECT
public:
    Panel(QWidget* hijo, QMarginsF relleno, QWidget* padre = nullptr);
    Panel(QWidget* hijo, double relleno, QWidget* padre = nullptr);
    QWidget* hijo() const { return _hijo; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* _hijo;
    QMarginsF _relleno;
};
