#pragma once
#include <QWidget>

class QLabel;

// A panel's title with its description in grey under it.
class Titulo : public QWidget {
    Q_OBJECT
public:
    Titulo(const QString& titulo, const QString& descripcion, QWidget* padre = nullptr);
    QString titulo() const;
    QString descripcion() const;

private:
    QLabel* _titulo;
    QLabel* _descripcion;
};
