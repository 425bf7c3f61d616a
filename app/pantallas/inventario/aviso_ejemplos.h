#pragma once
// The inventory's notice about the sample products.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The notice about the sample products, with its button to remove them.
class AvisoEjemplos : public QWidget {
    Q_OBJECT
public:
    explicit AvisoEjemplos(std::function<void()> alBorrar, QWidget* padre = nullptr);
    void ponerCantidad(int n);
    QString texto() const;
    QPushButton* boton() const { return _boton; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* _texto;
    QPushButton* _boton;
};
