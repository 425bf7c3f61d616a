#pragma once
// Text size, weight and colour of a label of the shell. The application style sheet sets every widget's font
// size, which overrides setFont, so labels with their own size carry it in their own style sheet, re-applied
// when the scale changes.
#include "escala.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

inline void estiloTexto(QWidget* w, double tamano, int peso, QColor color = QColor(0xFF1C2128u)) {
    alAjustar(w, [w, tamano, peso, color] {
        w->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                             .arg(px(tamano))
                             .arg(peso)
                             .arg(color.name()));
    });
}

// A new label with that size, weight and colour.
inline QLabel* etiquetaEstilada(const QString& t, double tamano, int peso, QColor color = QColor(0xFF1C2128u)) {
    auto* l = new QLabel(t);
    estiloTexto(l, tamano, peso, color);
    return l;
}
