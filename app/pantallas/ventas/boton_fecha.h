#pragma once
#include <QPushButton>
#include <QString>

class QDate;

// An outlined button "Desde: 05-01-2025" that opens the date picker.
class BotonFecha : public QPushButton {
    Q_OBJECT
public:
    BotonFecha(const QString& etiqueta, QWidget* padre = nullptr);
    void ponerFecha(const QDate& fecha);

private:
    QString _etiqueta;
};
