#pragma once
// A frame on the register over a real till with the hardware-store sample products, and keys with time stamps
// as a person or a barcode scanner would send them.
#include "apoyo_shell.h"
#include "pantallas/marco/marco.h"
#include "pantallas/caja/tarvo.h"
#include "pos.h"

#include <QApplication>
#include <QTest>

namespace prueba_tarvo {
struct ConTarvo {
    prueba_shell::Carpeta c;
    prueba_shell::Ventana v;
    PantallaTarvo* t = nullptr;
    ulong ms = 100000;  // the clock of the key events

    explicit ConTarvo(QSize tamano = {1920, 1080}, bool admin = true, bool conTurno = true) : v(tamano) {
        EXPECT_TRUE(v.esperarEstado());
        EstadoApp& e = v.estado();
        e.elegirRubro("ferreteria", std::nullopt, true, "Ferretería");
        for (const Usuario& u : e.pos().usuarios().activos())
            if (u.esAdmin() == admin)
                e.entrar(u);
        if (conTurno) {
            e.pos().turnos().abrir(0, *e.usuario());
            e.huboCambios();
        }
        t = v.esperar<PantallaTarvo>();
        if (t)
            prueba_widgets::esperarQue([this] { return t->buscar()->hasFocus(); });
    }
    EstadoApp& estado() { return v.estado(); }
    Pos& pos() { return v.estado().pos(); }
    Carrito& carrito() { return v.estado().carrito(); }
    Producto producto(const QString& sku) { return *pos().productos().porSku(sku); }

    // Lets queued refreshes and focus changes run.
    void asentar() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // One key-down to the focus widget, through the application like a real one.
    void tecla(int key, const QString& texto, ulong cuando, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        auto ev = prueba_widgets::tecla(key, texto, cuando, mods);
        QWidget* destino = QApplication::focusWidget() ? QApplication::focusWidget() : v.w.get();
        QApplication::sendEvent(destino, ev.get());
    }
    // A scanner: the characters 10 ms apart, Enter right after.
    void escanear(const QString& codigo) {
        ms += 1000;
        for (QChar ch : codigo) {
            tecla(ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_A, QString(ch), ms);
            ms += 10;
            asentar();
        }
        tecla(Qt::Key_Return, QStringLiteral("\r"), ms);
        asentar();
    }
    // A person: 200 ms between keys.
    void escribir(const QString& texto) {
        for (QChar ch : texto) {
            ms += 200;
            tecla(Qt::Key_A, QString(ch), ms);
        }
        asentar();
    }
    void enter() {
        ms += 300;
        tecla(Qt::Key_Return, QStringLiteral("\r"), ms);
        asentar();
    }
    // Through the window system, as the keyboard sends them: digits `cada` ms apart, then Enter `pausa` ms after
    // the last one.
    void cifrasYEnter(const QString& cifras, ulong cada, ulong pausa) {
        ms += 1000;
        for (QChar ch : cifras) {
            prueba_widgets::teclaVentana(v.w.get(), Qt::Key_0 + ch.digitValue(), QString(ch), ms);
            ms += cada;
            asentar();
        }
        ms += pausa - cada;
        prueba_widgets::teclaVentana(v.w.get(), Qt::Key_Return, QStringLiteral("\r"), ms);
        asentar();
    }
    // Enter pressed and held for about a second: the keyboard's repeats follow the press.
    void mantenerEnter() {
        ms += 300;
        ms = prueba_widgets::mantenerTecla(v.w.get(), Qt::Key_Return, QStringLiteral("\r"), ms, 25);
        asentar();
    }
    void f(int n) {
        ms += 300;
        tecla(Qt::Key_F1 + n - 1, QString(), ms);
        asentar();
    }
    void esc() {
        ms += 300;
        tecla(Qt::Key_Escape, QStringLiteral("\x1b"), ms);
        asentar();
    }
    // The messages the register's window showed (see prueba_widgets::Mensajes).
    prueba_widgets::Mensajes mensajes{[this] { return static_cast<QWidget*>(t); }};
    QString mensaje() { return mensajes.texto(); }
    template <typename T> T* hijo(const QString& nombre) {
        for (T* w : t->findChildren<T*>(nombre))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    Dialogo* dialogo() {
        const QList<Dialogo*> d = Dialogo::abiertos(t);
        return d.isEmpty() ? nullptr : d.last();
    }
};
}  // namespace prueba_tarvo
