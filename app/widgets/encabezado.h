#pragma once
#include <QList>
#include <QWidget>

class QLabel;

// The page header of a screen: title, subtitle and actions that drop below the title when space runs out.
class Encabezado : public QWidget {
    Q_OBJECT
public:
    Encabezado(const QString& titulo, const QString& subtitulo, const QList<QWidget*>& acciones,
               QWidget* padre = nullptr);
    QLabel* titulo() const { return _titulo; }
    QLabel* subtitulo() const { return _subtitulo; }

private:
    QLabel* _titulo;
    QLabel* _subtitulo;
};
