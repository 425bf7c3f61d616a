#pragma once
// Keys and pastes through the platform's path: the window system's queue of the widget's window, as a real
// keyboard sends them, to whatever widget holds the focus there.
#include "esperar.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <stdexcept>

namespace prueba_teclado {

// Activates w's window and gives w the focus; the window that then receives the keys.
inline QWindow* enfocar(QWidget* w) {
    QWidget* ventana = w->window();
    ventana->activateWindow();
    if (!pruebas::esperarQue([&] { return QApplication::activeWindow() == ventana; }))
        throw std::runtime_error("la ventana no se activó");
    w->setFocus(Qt::OtherFocusReason);
    return ventana->windowHandle();
}

inline void tecla(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(enfocar(w), k, m);
}

// Pastes texto (Ctrl+V) into w, as when a name is copied from elsewhere.
inline void pegar(QWidget* w, const QString& texto) {
    QGuiApplication::clipboard()->setText(texto);
    tecla(w, Qt::Key_V, Qt::ControlModifier);
}

}  // namespace prueba_teclado
