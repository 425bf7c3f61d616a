/*
 * Exercises the shared interface pieces against a real window: modal dialogs and their keyboard
 * rules, the wait dialog around a coroutine, passing messages, buttons, money and PIN fields,
 * animations, the clock and the drawing of figures. Tests that open a question start its task
 * first, find the dialog through the window, act on it with synthetic keys or clicks, and then
 * wait for the task to read the answer. Key events often carry hand-made timestamps, because
 * whether a dialog accepts an Enter depends on its distance from earlier keys. The motion and
 * scale settings are global to the process, so tests that change them put them back at their end.
 */
#include "apoyo_texto_dibujado.h"
#include "apoyo_widgets.h"
#include "error_pos.h"
#include "errores.h"
#include "esperar.h"
#include "modelos.h"
#include "widgets/comunes.h"

#include <QComboBox>
#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include "escala.h"
#include "widgets/iconos.h"

namespace test_comunes {

using prueba_widgets::prepararTema;

namespace {
// gtest builds a new fixture for each test, so every test starts with its own empty window and no
// dialog from an earlier one is listed under it.
struct Pantalla : ::testing::Test {
    QWidget ventana;
    void SetUp() override {
        prepararTema();
        ventana.resize(1200, 800);
        ventana.show();
        // Runs the events that show() queued, so that layout and activation have had a turn before
        // a test reads geometry or focus.
        QCoreApplication::processEvents();
    }
};

QList<Dialogo*> dialogos(QWidget* w) { return Dialogo::abiertos(w); }
// Focus depends on window activation, which arrives through events, so it is polled for rather
// than read once after opening.
bool esperarFocoEn(QWidget* w) {
    return prueba_widgets::esperarQue([w] { return w->hasFocus(); });
}

// Waits for the dialog that a started task opened.
Dialogo* elDialogo(QWidget* w) {
    prueba_widgets::esperarQue([w] { return !dialogos(w).isEmpty(); });
    // With several dialogs open the last of the list is taken. If none appeared during the wait
    // the result is nullptr, so callers check it before use.
    return dialogos(w).isEmpty() ? nullptr : dialogos(w).back();
}

// The steps come by value, so they live in the coroutine frame across suspensions; the progress
// object, the list and the window are only referred to and must outlive the task.
QCoro::Task<int> tareaConProgreso(Progreso& p, QList<std::optional<double>> pasos, QStringList* lineas,
                                  QWidget* ventana) {
    for (auto f : pasos) {
        p.poner(f);
        auto* d = qobject_cast<DialogoEspera*>(elDialogo(ventana));
        // A missing dialog is written down as a marker instead of crashing, so the final
        // comparison of the list shows at which step it was absent.
        lineas->append(d ? d->textoLinea() : QStringLiteral("(sin diálogo)"));
        QTimer t;
        // The timer has to be running before the co_await: QCoro does not suspend on an inactive
        // timer, and the event loop would get no turn between steps.
        t.start(1);
        co_await t;
    }
    // An arbitrary value that the caller compares, to show that the task's result comes through
    // conEspera unchanged.
    co_return 7;
}

// Tries Escape and a click on the scrim while the wait dialog is up.
QCoro::Task<int> intentarCerrar(Progreso& p, QWidget* ventana, bool* sigueAbierto) {
    // If no dialog is found, the flag behind sigueAbierto keeps the false it was given by the
    // caller, and the test fails there.
    auto* d = qobject_cast<DialogoEspera*>(elDialogo(ventana));
    if (d) {
        EXPECT_EQ(d->barra()->maximum(), 0);  // indeterminate while no fraction is known
        QTest::keyClick(d, Qt::Key_Escape);
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
        // A close that was merely queued by the key or the click takes effect here, before the
        // dialog is looked for again.
        QCoreApplication::processEvents();
        *sigueAbierto = !Dialogo::abiertos(ventana).isEmpty();
    }
    // Progress goes on after the attempts to close, so the test also covers a task that keeps
    // reporting and runs to its own end.
    p.poner(0.5);
    QTimer t;
    t.start(1);
    co_await t;
    co_return 1;
}

// Fails after a suspension, so the exception is raised while the event loop is resuming the
// coroutine and not during the call that started it.
QCoro::Task<int> tareaQueFalla(Progreso&) {
    QTimer t;
    t.start(1);
    co_await t;
    throw ErrorPos("No se pudo copiar.");
}

// Fails before any suspension point, the other moment at which the wait dialog has to be taken
// down.
QCoro::Task<int> tareaQueFallaAntes(Progreso&) {
    throw ErrorPos("Falla inmediata.");
    // Control does not get here, but the co_return is what makes this function a coroutine.
    // Without it the exception would leave the plain call instead of being kept in the task.
    co_return 0;
}
}  // namespace

// The percentage is cut, not rounded, so 100 % is announced when the fraction reaches 1.0 and not
// before: 0.426 gives 42 and 0.999 gives 99.
TEST(ConEspera, TextoDelProgreso) {
    EXPECT_EQ(comunes::textoEspera(std::nullopt), "Espera un momento. No cierres la tarvo.");
    EXPECT_EQ(comunes::textoEspera(0.0), "0 % listo. No cierres la tarvo.");
    EXPECT_EQ(comunes::textoEspera(0.426), "42 % listo. No cierres la tarvo.");
    // In binary floating point 0.29 * 100 comes out slightly under 29, so a bare truncation would
    // show 28. This case requires the conversion to allow for that.
    EXPECT_EQ(comunes::textoEspera(0.29), "29 % listo. No cierres la tarvo.");
    EXPECT_EQ(comunes::textoEspera(0.999), "99 % listo. No cierres la tarvo.");
    EXPECT_EQ(comunes::textoEspera(1.0), "100 % listo. No cierres la tarvo.");
}

TEST_F(Pantalla, ConEsperaMuestraElProgresoYSeVaAlTerminar) {
    QStringList lineas;
    QWidget* v = &ventana;
    // The lambda is an ordinary function that passes its captures on as arguments, so the
    // coroutine it starts does not depend on the lambda object staying alive.
    auto tarea = [&lineas, v](Progreso& p) {
        return tareaConProgreso(p, {std::nullopt, 0.426, 0.999, 1.0}, &lineas, v);
    };
    const int r = pruebas::esperar(comunes::conEspera(&ventana, "Copiando", tarea));
    EXPECT_EQ(r, 7);
    EXPECT_EQ(lineas, QStringList({"Espera un momento. No cierres la tarvo.", "42 % listo. No cierres la tarvo.",
                                   "99 % listo. No cierres la tarvo.", "100 % listo. No cierres la tarvo."}));
    EXPECT_TRUE(dialogos(&ventana).isEmpty());
    // Looks for the object itself and not just for an open dialog: a wait dialog that was hidden
    // but left as a child of the window would fail here.
    EXPECT_TRUE(ventana.findChildren<DialogoEspera*>().isEmpty());
}

TEST_F(Pantalla, ConEsperaNoSeCierraConEscapeNiFuera) {
    bool sigueAbierto = false;
    QWidget* v = &ventana;
    auto tarea = [v, &sigueAbierto](Progreso& p) { return intentarCerrar(p, v, &sigueAbierto); };
    EXPECT_EQ(pruebas::esperar(comunes::conEspera(&ventana, "Guardando", tarea)), 1);
    EXPECT_TRUE(sigueAbierto);
    EXPECT_TRUE(dialogos(&ventana).isEmpty());
}

TEST_F(Pantalla, ConEsperaPasaLaFallaIntactaYQuitaElDialogo) {
    // Both functions have the same signature, so the list holds plain function pointers: one
    // throws after suspending, the other straight away.
    for (auto tarea : {&tareaQueFalla, &tareaQueFallaAntes}) {
        try {
            pruebas::esperar(comunes::conEspera(&ventana, "Copiando", tarea));
            // Reached when no exception came out. Without this line an error swallowed by
            // conEspera would let the test pass.
            ADD_FAILURE() << "debió fallar";
        } catch (const ErrorPos& e) {
            EXPECT_TRUE(e.mensaje() == "No se pudo copiar." || e.mensaje() == "Falla inmediata.");
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialogos(&ventana).isEmpty());
        EXPECT_TRUE(ventana.findChildren<DialogoEspera*>().isEmpty());
    }
}

TEST_F(Pantalla, ConfirmarRespondeSegunComoSeCierra) {
    struct Caso {
        const char* nombre;
        std::function<void(Dialogo*)> cerrar;
        bool esperado;
    };
    // Two ways answer yes: the action button and an Enter sent to whatever has the focus. The last
    // row deletes the dialog under a pending question, and the task must then finish with a no
    // instead of waiting for ever.
    const Caso casos[] = {
        {"acción", [](Dialogo* d) { d->findChild<QPushButton*>("botonAccion")->click(); }, true},
        {"cancelar", [](Dialogo* d) { d->findChild<QPushButton*>("botonCancelar")->click(); }, false},
        {"escape", [](Dialogo* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {"fuera", [](Dialogo* d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5)); }, false},
        {"enter", [](Dialogo*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, true},
        {"destruido", [](Dialogo* d) { delete d; }, false},
    };
    for (const auto& c : casos) {
        // The task is kept and not awaited yet: waiting here would block, since the button press
        // that ends it comes further down.
        auto t = comunes::confirmar(&ventana, "Borrar", "¿Seguro?", "Borrar producto");
        auto* d = elDialogo(&ventana);
        ASSERT_NE(d, nullptr) << c.nombre;
        EXPECT_EQ(d->titulo(), "Borrar producto");
        EXPECT_EQ(d->findChild<QLabel*>("textoDialogo")->text(), "¿Seguro?");
        // The pointer must not be used after this call, as the "destruido" case deletes the
        // dialog.
        c.cerrar(d);
        // Task objects can be moved but not copied, so the question is handed over to the wait and
        // is spent afterwards.
        EXPECT_EQ(pruebas::esperar(std::move(t)), c.esperado) << c.nombre;
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialogos(&ventana).isEmpty()) << c.nombre;
    }
}

TEST_F(Pantalla, ConfirmarPeligrosoEsRojoYNoEsElPredeterminado) {
    // The final true marks the action as dangerous, which changes its colour and takes away its
    // role as the default button.
    auto t = comunes::confirmar(&ventana, "Descartar cambios", "Se pierden.", "Cambios sin guardar",
                                QStringLiteral("Seguir editando"), true);
    auto* d = elDialogo(&ventana);
    ASSERT_NE(d, nullptr);
    auto* si = d->findChild<QPushButton*>("botonAccion");
    auto* no = d->findChild<QPushButton*>("botonCancelar");
    ASSERT_TRUE(si && no);
    EXPECT_EQ(no->text(), "Seguir editando");
    // With no default button, an Enter pressed while some other part of the dialog has the focus
    // cannot accept the loss.
    EXPECT_EQ(d->predeterminado(), nullptr);
    EXPECT_FALSE(si->hasFocus());
    // The button is painted red.
    QCoreApplication::processEvents();
    // The sample point lies an eighth of the way across at half height, for instance column 20 of
    // a button 160 wide, to hit the fill and not the label.
    const QImage img = si->grab().toImage();
    EXPECT_EQ(img.pixelColor(img.width() / 8, img.height() / 2).rgb(), QColor(0xB3261E).rgb());
    // Order: the cancel button comes first.
    EXPECT_LT(no->mapTo(d, QPoint()).x(), si->mapTo(d, QPoint()).x());
    // Enter answers no.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(pruebas::esperar(std::move(t)));
}

// A question is never answered by an Enter that is not a person's answer to it: a bounce or second press right
// after the key that opened it, a held-down Enter, or the Enter that ends a scanner burst.
TEST_F(Pantalla, ConfirmarNoSeRespondePorReflejo) {
    // Stands for the field a person was typing in: it receives the key that comes right before
    // each question opens.
    auto* campo = new QLineEdit(&ventana);
    campo->show();
    // The event is built by hand because the tests need to choose its timestamp and its
    // auto-repeat flag. sendEvent delivers it at once to the widget that has the focus at that
    // moment.
    const auto enviar = [](int key, const QString& texto, ulong ms, bool repetida = false) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, texto, repetida);
        e.setTimestamp(ms);
        QApplication::sendEvent(QApplication::focusWidget(), &e);
    };
    const auto enter = [&](ulong ms, bool repetida = false) { enviar(Qt::Key_Return, "\r", ms, repetida); };
    struct Caso {
        const char* nombre;
        // Receives the time of the key that opened the question, so each case can place its own
        // keys relative to it.
        std::function<void(ulong abierta)> teclas;
        bool responde;
    };
    // The rows enclose the reaction limit: an Enter 250 ms after the opening key is ignored and
    // one at 300 ms counts. The held Enter comes at 900 ms, well past that limit, so its repeat
    // flag alone must be enough to refuse it.
    const Caso casos[] = {
        {"rebote a los 30 ms", [&](ulong t) { enter(t + 30); }, false},
        {"segundo Enter a los 250 ms", [&](ulong t) { enter(t + 250); }, false},
        {"Enter mantenido", [&](ulong t) { enter(t + 900, true); }, false},
        {"escáner",
         [&](ulong t) {
             // The burst begins long after the opening key: thirteen digits from t + 1010 to t +
             // 1130, then Enter at t + 1140. The reaction limit is over by then, so the refusal
             // has to come from the closeness to the digits.
             ulong ms = t + 1000;
             for (QChar c : QString("7809902060000"))
                 enviar(Qt::Key_0 + c.digitValue(), QString(c), ms += 10);
             enter(ms + 10);
         },
         false},
        {"Enter leído", [&](ulong t) { enter(t + 300); }, true},
    };
    ulong reloj = 50000;
    for (const auto& c : casos) {
        campo->setFocus();
        // Ten seconds pass between cases on this made-up clock, so the keys of one case cannot
        // count as recent in the next; the first case runs at 60000.
        reloj += 10000;
        enviar(Qt::Key_A, "a", reloj);  // the key that opens the question
        auto t = comunes::confirmar(&ventana, "Sí, está bien", "El vuelto sería de $100.000.", "¿Entregó $101.000?");
        auto* d = elDialogo(&ventana);
        ASSERT_NE(d, nullptr) << c.nombre;
        c.teclas(reloj);
        QCoreApplication::processEvents();
        // An empty list means the keys answered the question, so it is compared directly with what
        // the case expects.
        EXPECT_EQ(dialogos(&ventana).isEmpty(), c.responde) << c.nombre;
        // A question that rightly ignored its keys is still pending. Closing it with 0, which is
        // read as no, lets the wait below finish with the expected false.
        if (!dialogos(&ventana).isEmpty())
            d->cerrar(0);
        EXPECT_EQ(pruebas::esperar(std::move(t)), c.responde) << c.nombre;
    }
}

// A question about money opens on its safe answer: Enter there corrects, it never says yes.
TEST_F(Pantalla, ConfirmarConFocoEnCancelar) {
    // The last two arguments say that the action is not dangerous and that the focus starts on the
    // cancel button.
    auto t = comunes::confirmar(&ventana, "Sí, está bien", "Texto", "Título", QStringLiteral("Corregir"), false, true);
    auto* d = elDialogo(&ventana);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->findChild<QPushButton*>("botonCancelar")->hasFocus());
    // A default button here would compete with the focused one for the same Enter, so there must
    // be none.
    EXPECT_EQ(d->predeterminado(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(pruebas::esperar(std::move(t)));
}

// In any dialog, a scan's Enter reaches neither its buttons nor its fields; a person's Enter in a field does.
TEST_F(Pantalla, DialogoNoTomaElEnterDelEscaner) {
    auto* d = new Dialogo(&ventana, "Código", true, 400);
    auto* campo = new QLineEdit(d->tarjeta());
    d->cuerpo()->addWidget(campo);
    // The dialog closes with 1 as soon as the field accepts an Enter, which makes the result a
    // direct sign of whether the key got through.
    QObject::connect(campo, &QLineEdit::returnPressed, d, [d] { d->cerrar(1); });
    d->open();
    // The result is held apart from the dialog, so it can still be asked after the dialog has
    // closed.
    auto resultado = d->resultado();
    ASSERT_TRUE(campo->hasFocus());
    // The digits fall at 900010 to 900130 and the scanner's Enter at 900140; the person's Enter
    // comes two seconds later, at 902140.
    ulong ms = 900000;
    for (QChar c : QString("7809902060000")) {
        auto e = prueba_widgets::tecla(Qt::Key_0 + c.digitValue(), QString(c), ms += 10);
        QApplication::sendEvent(campo, e.get());
    }
    auto fin = prueba_widgets::tecla(Qt::Key_Return, "\r", ms += 10);
    QApplication::sendEvent(campo, fin.get());
    QCoreApplication::processEvents();
    // The digits of the burst belong in the field: the dialog drops the Enter behind them and not
    // the scanned code.
    EXPECT_EQ(campo->text(), "7809902060000");
    EXPECT_FALSE(resultado.cumplida());
    auto leido = prueba_widgets::tecla(Qt::Key_Return, "\r", ms += 2000);
    QApplication::sendEvent(campo, leido.get());
    EXPECT_TRUE(resultado.cumplida());
}

// Only the Enter a scanner sends right behind its burst is dropped in a dialog, and never in a field for figures:
// digits typed quickly and an Enter after a visible pause are the person's.
TEST_F(Pantalla, DialogoSoloDescartaElEnterPegadoALaRafaga) {
    const struct {
        const char* nombre;
        bool cifras;   // the field takes figures (a PIN, an amount)
        ulong cada;    // ms between the digits
        ulong pausa;   // ms from the last digit to Enter
        bool acepta;
    } casos[] = {
        {"texto, ráfaga del escáner", false, 10, 10, false},
        {"texto, cifras rápidas y Enter tras una pausa", false, 50, 800, true},
        {"cifras, ráfaga del escáner", true, 10, 10, true},
        {"cifras rápidas y Enter tras una pausa", true, 50, 800, true},
    };
    ulong ms = 2'000'000;
    for (const auto& c : casos) {
        auto* d = new Dialogo(&ventana, "Código", true, 400);
        auto* campo = new QLineEdit(d->tarjeta());
        // This hint is the sole difference between the two kinds of field in the table, so it is
        // what must tell the dialog that typed digits are expected.
        if (c.cifras)
            campo->setInputMethodHints(Qt::ImhDigitsOnly);
        d->cuerpo()->addWidget(campo);
        QObject::connect(campo, &QLineEdit::returnPressed, d, [d] { d->cerrar(1); });
        d->open();
        auto resultado = d->resultado();
        ASSERT_TRUE(esperarFocoEn(campo)) << c.nombre;
        // Five seconds of silence separate the cases, so no burst carries over from the previous
        // dialog.
        ms += 5000;
        for (QChar ch : QString("7809902060000")) {
            prueba_widgets::teclaVentana(&ventana, Qt::Key_0 + ch.digitValue(), QString(ch), ms);
            ms += c.cada;
        }
        // After the loop the clock already stands one digit interval past the last digit, so that
        // interval is subtracted. With 50 and 800, a last digit at T leaves the clock at T + 50,
        // and adding 750 puts Enter at T + 800.
        prueba_widgets::teclaVentana(&ventana, Qt::Key_Return, "\r", ms += c.pausa - c.cada);
        QCoreApplication::processEvents();
        EXPECT_EQ(resultado.cumplida(), c.acepta) << c.nombre;
        // A dialog that refused its Enter is closed by hand, or it would remain open underneath
        // the one of the next case.
        if (!resultado.cumplida())
            d->cerrar(0);
        QCoreApplication::processEvents();
    }
    // A notice with nothing to type in: digits pressed by mistake, then Enter after a pause, answer it.
    auto t = comunes::confirmar(&ventana, "Entendido", "Listo.", "Aviso", std::nullopt);
    ASSERT_NE(elDialogo(&ventana), nullptr);
    ms += 5000;
    for (QChar ch : QString("123456789")) {
        prueba_widgets::teclaVentana(&ventana, Qt::Key_0 + ch.digitValue(), QString(ch), ms);
        ms += 50;
    }
    // The clock is 50 ms past the last digit here, so this Enter arrives 850 ms after it, far from
    // any burst.
    prueba_widgets::teclaVentana(&ventana, Qt::Key_Return, "\r", ms += 800);
    EXPECT_TRUE(pruebas::esperar(std::move(t)));
}

// A held Enter's repeats press no default button and send no form of a dialog; a fresh press does.
TEST_F(Pantalla, DialogoNoObedeceAlEnterRepetido) {
    auto* d = new Dialogo(&ventana, "PIN", true, 400);
    auto* campo = new QLineEdit(d->tarjeta());
    d->cuerpo()->addWidget(campo);
    int enviado = 0;
    // Counts instead of closing, so an Enter taken by the field can be told from one that reached
    // the default button, which closes with 1.
    QObject::connect(campo, &QLineEdit::returnPressed, d, [&enviado] { ++enviado; });
    auto* aceptar = new QPushButton("Aceptar", d->tarjeta());
    aceptar->setFocusPolicy(Qt::TabFocus);
    QObject::connect(aceptar, &QPushButton::clicked, d, [d] { d->cerrar(1); });
    d->acciones()->addWidget(aceptar);
    d->ponerPredeterminado(aceptar);
    d->open();
    auto resultado = d->resultado();
    ulong ms = 3'000'000;
    // The two passes try both routes of an Enter: with the focus in the field it could send the
    // form, and with the focus on the card it could press the default button.
    for (bool enCampo : {true, false}) {
        if (enCampo)
            campo->setFocus();
        else
            d->tarjeta()->setFocus();
        QCoreApplication::processEvents();
        for (int i = 0; i < 10; ++i) {
            // Qt reports a held key as pairs of release and press, both flagged as auto-repeat.
            // Sending the releases too checks that a repeated release does not make the following
            // press look fresh.
            prueba_widgets::teclaVentana(&ventana, Qt::Key_Return, "\r", ms += 40, true, Qt::NoModifier,
                                         QEvent::KeyRelease);
            prueba_widgets::teclaVentana(&ventana, Qt::Key_Return, "\r", ms, true);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(enviado, 0) << enCampo;
        // Stops the test if the dialog has closed, because the next pass uses its widgets again.
        ASSERT_FALSE(resultado.cumplida()) << enCampo;
    }
    // The focus is still on the card from the second pass, so this unflagged press has to close
    // the dialog through the default button.
    prueba_widgets::teclaVentana(&ventana, Qt::Key_Return, "\r", ms += 500);
    QCoreApplication::processEvents();
    EXPECT_TRUE(resultado.cumplida());
}

// The key that closes an open drop-down list is the list's: Esc closes the list and not the dialog, Enter picks the
// item and presses no default button. The next key is the dialog's again.
TEST_F(Pantalla, LaTeclaQueCierraUnaListaAbiertaNoLlegaAlDialogo) {
    const struct {
        const char* nombre;
        int tecla;
        const char* texto;
        int resultado;  // of the dialog after the second press
    } casos[] = {{"Esc", Qt::Key_Escape, "\x1b", 0}, {"Enter", Qt::Key_Return, "\r", 1}};
    ulong ms = 4'000'000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto* d = new Dialogo(&ventana, "Medio", true, 400);
        auto* lista = new QComboBox(d->tarjeta());
        lista->addItems({"Efectivo", "Tarjeta", "Transferencia"});
        d->cuerpo()->addWidget(lista);
        auto* aceptar = new QPushButton("Aceptar", d->tarjeta());
        QObject::connect(aceptar, &QPushButton::clicked, d, [d] { d->cerrar(1); });
        d->acciones()->addWidget(aceptar);
        d->ponerPredeterminado(aceptar);
        d->ponerFocoInicial(lista);
        // Empty means the dialog has not closed. A plain integer could not tell that state from a
        // close with 0, which is the result Esc gives.
        std::optional<int> cerrado;
        QObject::connect(d, &Dialogo::cerrado, d, [&cerrado](int r) { cerrado = r; });
        d->open();
        // The window that had the list may not be active again yet: its own focus is what keys go to.
        ASSERT_TRUE(prueba_widgets::esperarQue([&] { return ventana.focusWidget() == lista; }));
        lista->showPopup();
        // The popup has to be up before any key is sent; otherwise the keys would act on the
        // closed list or on the dialog itself.
        ASSERT_TRUE(prueba_widgets::esperarQue([] { return QApplication::activePopupWidget() != nullptr; }));
        // Moves the highlight from "Efectivo" to "Tarjeta". Enter then keeps the move and Esc
        // drops it, which the text of the list shows below.
        prueba_widgets::teclaVentana(&ventana, Qt::Key_Down, QString(), ms += 1000);
        prueba_widgets::teclaVentana(&ventana, c.tecla, c.texto, ms += 1000);
        ASSERT_TRUE(prueba_widgets::esperarQue([] { return QApplication::activePopupWidget() == nullptr; }));
        QCoreApplication::processEvents();
        // The first press was spent on the list. An assert is used because a second press sent to
        // a closed dialog would prove nothing.
        ASSERT_FALSE(cerrado.has_value());
        EXPECT_EQ(lista->currentText(), c.tecla == Qt::Key_Escape ? "Efectivo" : "Tarjeta");
        // The same key again, one second later, now belongs to the dialog: Esc closes it with 0
        // and Enter presses the default button, which gives 1.
        prueba_widgets::teclaVentana(&ventana, c.tecla, c.texto, ms += 1000);
        ASSERT_TRUE(prueba_widgets::esperarQue([&] { return cerrado.has_value(); }));
        EXPECT_EQ(cerrado, c.resultado);
        QCoreApplication::processEvents();
    }
}

TEST_F(Pantalla, ConfirmarSinCancelarTieneUnSoloBoton) {
    // An empty option in place of the cancel text leaves that button out altogether; leaving the
    // argument out gives a question with two buttons.
    auto t = comunes::confirmar(&ventana, "Entendido", "Listo.", "Aviso", std::nullopt);
    auto* d = elDialogo(&ventana);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChildren<QPushButton*>().size(), 1);
    const QImage img = d->findChild<QPushButton*>("botonAccion")->grab().toImage();
    // An ordinary action is painted in the brand colour, the counterpart of the red of a dangerous
    // one.
    EXPECT_EQ(img.pixelColor(img.width() / 8, img.height() / 2).rgb(), Colores::marca().rgb());
    d->findChild<QPushButton*>("botonAccion")->click();
    EXPECT_TRUE(pruebas::esperar(std::move(t)));
}

TEST_F(Pantalla, DialogoRetieneElTecladoYLosClicsDeAtras) {
    auto* detras = new QLineEdit(&ventana);
    detras->setGeometry(10, 10, 200, 40);
    detras->show();
    auto t = comunes::confirmar(&ventana, "Sí", "Texto", "Título");
    auto* d = elDialogo(&ventana);
    ASSERT_NE(d, nullptr);
    // Five presses are more than the two buttons, so the focus has to wrap round inside the
    // dialog. isAncestorOf is false for the dialog itself, so the focus must rest on something
    // within it.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(d->isAncestorOf(QApplication::focusWidget()));
    }
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    EXPECT_EQ(detras->text(), QString());
    // The letters typed above must not have answered the question either: it is still open here
    // and is closed with 0, a no.
    d->cerrar(0);
    EXPECT_FALSE(pruebas::esperar(std::move(t)));
}

TEST_F(Pantalla, MensajesUnoALaVezConSuDuracion) {
    comunes::mostrarMensaje(&ventana, "Guardado");
    // One area serves the whole window, so the pointer taken here stays good for the messages that
    // follow.
    auto* area = AreaMensajes::de(&ventana);
    EXPECT_EQ(area->textoActual(), "Guardado");
    EXPECT_EQ(area->duracionMs(), 3000);
    EXPECT_FALSE(area->esError());
    comunes::mostrarMensaje(&ventana, "No se pudo guardar", true);
    EXPECT_EQ(area->textoActual(), "No se pudo guardar");
    EXPECT_EQ(area->duracionMs(), 6000);
    EXPECT_TRUE(area->esError());
    // Labels of replaced messages may still exist as children of the window, so those not visible
    // are left out before checking that a single message shows.
    QStringList visibles;
    for (auto* l : ventana.findChildren<QLabel*>("textoMensaje"))
        if (l->isVisible())
            visibles << l->text();
    EXPECT_EQ(visibles, QStringList{"No se pudo guardar"});
    // A third from an inner widget lands in the same window's area.
    auto* hijo = new QWidget(&ventana);
    comunes::mostrarMensaje(hijo, "Otro");
    EXPECT_EQ(AreaMensajes::de(hijo), area);
    EXPECT_EQ(area->textoActual(), "Otro");
    // The global message target shows through the same area.
    ASSERT_TRUE(errores::mostrarEnArea);
    errores::mostrarEnArea(area, "Desde afuera", true);
    EXPECT_EQ(area->textoActual(), "Desde afuera");
}

TEST_F(Pantalla, MensajesMostradosQuedanAnotadosConSuTipo) {
    auto* area = AreaMensajes::de(&ventana);
    const struct {
        QString texto;
        bool error;
    } mostrados[] = {{"Guardado", false}, {"No se pudo guardar", true}, {"Guardado", false}};
    for (const auto& m : mostrados)
        comunes::mostrarMensaje(&ventana, m.texto, m.error);
    // The first and the third message have the same text and are still counted apart: repeats are
    // not merged in the record.
    ASSERT_EQ(area->cuenta(), 3);
    // Still there once the bar has hidden the last one.
    ASSERT_TRUE(prueba_widgets::esperarQue([&] { return area->textoActual().isEmpty(); }));
    for (int n = 0; n < 3; ++n) {
        const auto m = area->mostrado(n);
        ASSERT_TRUE(m.has_value()) << n;
        EXPECT_EQ(m->texto, mostrados[n].texto) << n;
        EXPECT_EQ(m->error, mostrados[n].error) << n;
    }
    // Valid numbers run from 0 to the count less one; anything outside gives an empty option and
    // not an error.
    EXPECT_FALSE(area->mostrado(3).has_value());
    EXPECT_FALSE(area->mostrado(-1).has_value());
    // Only the newest are kept: the count goes on, the oldest fall off.
    for (int i = 0; i < AreaMensajes::guardados; ++i)
        comunes::mostrarMensaje(&ventana, QString::number(i));
    // A message keeps its running number for good. After these additions numbers 0 to 2 have been
    // dropped, number 3 holds "0", and the newest number is the count less one.
    EXPECT_EQ(area->cuenta(), 3 + AreaMensajes::guardados);
    EXPECT_FALSE(area->mostrado(2).has_value());
    EXPECT_EQ(area->mostrado(3)->texto, "0");
    EXPECT_EQ(area->mostrado(area->cuenta() - 1)->texto, QString::number(AreaMensajes::guardados - 1));
}

TEST_F(Pantalla, BotonPrincipalEstados) {
    int veces = 0;
    // The buttons live on the stack with the window as parent. They are destroyed when the test
    // returns, before the fixture's window, and take themselves off its list of children, so they
    // are not deleted twice.
    BotonPrincipal b("Cobrar", [&] { ++veces; }, &ventana);
    b.show();
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(veces, 1);

    // Pressed: 0.97 at once with animations off, back on release.
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_TRUE(b.presionado());
    EXPECT_DOUBLE_EQ(b.escalaPresion(), 0.97);
    QTest::mouseRelease(&b, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(b.escalaPresion(), 1.0);
    // The press and release above make a full click, so the action has now run twice.
    EXPECT_EQ(veces, 2);

    // Loading: enabled look, no label, presses do nothing.
    b.ponerCargando(true);
    // The button stays enabled while loading so that it does not turn grey; the click has to be
    // ignored by the button's own state instead.
    EXPECT_TRUE(b.isEnabled());
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(veces, 2);
    const QImage cargando = b.grab().toImage();
    b.ponerCargando(false);
    const QImage normal = b.grab().toImage();
    // Comparing whole images shows that loading changes the painting, without fixing how it looks.
    EXPECT_NE(cargando, normal);

    // Without an action: disabled, never shrinks.
    BotonPrincipal sin("Cobrar", nullptr, &ventana);
    sin.show();
    EXPECT_FALSE(sin.isEnabled());
    QTest::mousePress(&sin, Qt::LeftButton);
    EXPECT_FALSE(sin.presionado());
    EXPECT_DOUBLE_EQ(sin.escalaPresion(), 1.0);
    const QImage gris = sin.grab().toImage();
    EXPECT_EQ(gris.pixelColor(4, gris.height() / 2).rgb(), QColor(0xDDE0E5).rgb());
}

TEST(Movimiento, DuracionCeroConMovimientoReducido) {
    Movimiento::forzarReducido(true);
    EXPECT_EQ(Movimiento::duracion(nullptr, 150), 0);
    Movimiento::forzarReducido(false);
    EXPECT_EQ(Movimiento::duracion(nullptr, 150), 150);
    // An empty option removes the forced value, so the tests that follow go back to the ordinary
    // setting.
    Movimiento::forzarReducido(std::nullopt);
}

TEST_F(Pantalla, PresionAnimadaCuandoHayMovimiento) {
    // Motion has to be forced on here: with reduced motion the button reaches 0.97 at once and the
    // next check would fail.
    Movimiento::forzarReducido(false);
    BotonPrincipal b("Cobrar", [] {}, &ventana);
    b.show();
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_GT(b.escalaPresion(), 0.97);  // starts its 150 ms way down
    // An exact comparison is sound because the animation must land on the end value itself and not
    // merely close to it.
    EXPECT_TRUE(prueba_widgets::esperarQue([&] { return b.escalaPresion() == 0.97; }));
    QTest::mouseRelease(&b, Qt::LeftButton);
    Movimiento::forzarReducido(std::nullopt);
}

TEST(FormatoMiles, Ediciones) {
    struct Caso {
        const char* nuevo;
        const char* resultado;
    };
    // Characters other than 0 to 9 are dropped, the text is cut at a comma, and at most eleven
    // digits are kept: 123456789012345 becomes 12345678901 and is shown as 12.345.678.901. Leading
    // zeros go, but a lone 0 stays.
    const Caso casos[] = {
        {"5a8", "58"},
        {"$ 9.876.543", "9.876.543"},
        {"123456789012345", "12.345.678.901"},
        {"0005", "5"},
        {"0", "0"},
        {"007", "7"},
        {"", ""},
        {"abc", ""},
        {"1.990,50", "1.990"},   // what follows the comma is not more pesos
        {"1.990,", "1.990"},
        {",50", ""},
        {"١٢٣", ""},             // only the digits 0 to 9
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatoMiles::formatEditUpdate("", QString::fromUtf8(c.nuevo)), QString::fromUtf8(c.resultado))
            << c.nuevo;
}

TEST_F(Pantalla, CampoPesosAlEscribirYPegar) {
    CampoPesos campo("Precio", false, &ventana);
    campo.show();
    // Keeps each value reported to alCambiar; an empty option stands for an empty field, which is
    // different from 0.
    QList<std::optional<qint64>> recibidos;
    campo.alCambiar = [&](std::optional<qint64> v) { recibidos.append(v); };
    int enviados = 0;
    campo.alEnviar = [&] { ++enviados; };
    campo.entrada()->setFocus();

    QTest::keyClicks(campo.entrada(), "5a8");
    EXPECT_EQ(campo.texto(), "58");
    EXPECT_EQ(recibidos.back(), 58);

    // Selecting everything first makes the insertion replace the old text, so the whole pasted
    // string goes through the formatting in one edit.
    campo.entrada()->selectAll();
    campo.entrada()->insert("$ 9.876.543");  // what a paste does
    EXPECT_EQ(campo.texto(), "9.876.543");
    EXPECT_EQ(recibidos.back(), 9876543);
    EXPECT_EQ(campo.entrada()->cursorPosition(), campo.texto().size());

    campo.entrada()->selectAll();
    campo.entrada()->insert("1.990,50");
    EXPECT_EQ(campo.texto(), "1.990");
    EXPECT_EQ(recibidos.back(), 1990);

    campo.entrada()->selectAll();
    campo.entrada()->insert("123456789012345");
    EXPECT_EQ(campo.texto(), "12.345.678.901");
    // Eleven digits do not fit in 32 bits, which is why the amount travels as qint64.
    EXPECT_EQ(recibidos.back(), 12345678901);

    // An edit in the middle regroups and puts the caret at the end.
    campo.entrada()->setCursorPosition(2);
    QTest::keyClick(campo.entrada(), Qt::Key_Backspace);
    EXPECT_EQ(campo.texto(), "1.345.678.901");
    EXPECT_EQ(campo.entrada()->cursorPosition(), campo.texto().size());

    campo.entrada()->selectAll();
    QTest::keyClick(campo.entrada(), Qt::Key_Delete);
    EXPECT_EQ(campo.texto(), "");
    EXPECT_EQ(recibidos.back(), std::nullopt);

    // Typed key by key, each further zero collapses to a single 0, and the 5 then replaces it.
    QTest::keyClicks(campo.entrada(), "0005");
    EXPECT_EQ(campo.texto(), "5");
    QTest::keyClick(campo.entrada(), Qt::Key_Return);
    EXPECT_EQ(enviados, 1);

    campo.ponerError(QStringLiteral("Ingresa un precio"));
    EXPECT_EQ(campo.error(), "Ingresa un precio");
    campo.ponerError(std::nullopt);
    EXPECT_EQ(campo.error(), "");
}

TEST_F(Pantalla, CampoPinSeisDigitosOcultos) {
    CampoPin pin("PIN", true, &ventana);
    pin.show();
    QCoreApplication::processEvents();
    // The second constructor argument asks for the focus, so the field can be typed in without a
    // click.
    EXPECT_TRUE(pin.entrada()->hasFocus());
    int enviados = 0;
    pin.alEnviar = [&] { ++enviados; };
    // The letter is skipped without using up a place, and the digits after the sixth are refused,
    // which leaves 123456.
    QTest::keyClicks(pin.entrada(), "12a3456789");
    EXPECT_EQ(pin.texto(), "123456");
    // The mask shows one bullet for each digit, while texto() still gives the real ones.
    EXPECT_EQ(pin.entrada()->displayText(), QString(6, QChar(0x2022)));
    QTest::keyClick(pin.entrada(), Qt::Key_Return);
    EXPECT_EQ(enviados, 1);
}

TEST_F(Pantalla, MontoAnimadoTerminaEnElMontoExacto) {
    // The second argument chooses whether the first amount rolls up from zero; with false the
    // widget shows its amount from the start.
    MontoAnimado fijo(1000, false, 20, QFont::Bold, Qt::black, Qt::AlignLeft, &ventana);
    EXPECT_EQ(fijo.textoMostrado(), "$1.000");
    fijo.ponerMonto(1500);
    EXPECT_EQ(fijo.textoMostrado(), "$1.500");  // animations off: at once
    EXPECT_EQ(fijo.accessibleName(), "$1.500");

    Movimiento::forzarReducido(false);
    MontoAnimado rueda(1000, false, 20, QFont::Bold, Qt::black, Qt::AlignLeft, &ventana);
    rueda.show();
    EXPECT_EQ(rueda.textoMostrado(), "$1.000");  // not from zero on first build
    rueda.ponerMonto(1500);
    // The accessible name takes the final amount at once, while the painted text is still rolling,
    // so a screen reader is not given the values in between.
    EXPECT_EQ(rueda.accessibleName(), "$1.500");
    QSet<QString> vistos;
    // The condition also collects what it sees: each poll before the end stores the text on show,
    // and the set counts a value seen twice once.
    EXPECT_TRUE(prueba_widgets::esperarQue([&] {
        if (rueda.textoMostrado() == "$1.500")
            return true;
        vistos.insert(rueda.textoMostrado());
        return false;
    }));
    EXPECT_GT(vistos.size(), 1);  // it rolled through values in between

    MontoAnimado cero(2000, true, 20, QFont::Bold, Qt::black, Qt::AlignLeft, &ventana);
    // Read right after construction, before the roll has moved, so the starting point of zero is
    // still visible.
    EXPECT_EQ(cero.textoMostrado(), "$0");
    Movimiento::forzarReducido(std::nullopt);
}

TEST_F(Pantalla, DestelloSoloConClaveNueva) {
    Movimiento::forzarReducido(false);
    Destello d(1000, new QLabel("Línea"), &ventana);
    d.show();
    EXPECT_GT(d.opacidad(), 0.5);  // a first appearance flashes
    EXPECT_TRUE(prueba_widgets::esperarQue([&] { return d.opacidad() == 0.0; }));
    // The same key again is no change, so the flash that has died away must not start over.
    d.ponerClave(1000);
    EXPECT_EQ(d.opacidad(), 0.0);
    d.ponerClave(2000);
    EXPECT_GT(d.opacidad(), 0.5);
    // With reduced motion the flash is left out entirely, both on the first appearance and for a
    // new key.
    Movimiento::forzarReducido(true);
    Destello sin(1000, new QLabel("Línea"), &ventana);
    EXPECT_EQ(sin.opacidad(), 0.0);
    sin.ponerClave(3000);
    EXPECT_EQ(sin.opacidad(), 0.0);
    Movimiento::forzarReducido(std::nullopt);
}

TEST_F(Pantalla, ApareceUnaSolaVez) {
    Movimiento::forzarReducido(true);
    Aparece quieto(new QLabel("Hola"), true, &ventana);
    quieto.show();
    EXPECT_EQ(quieto.progreso(), 1.0);
    Movimiento::forzarReducido(false);
    // With false as second argument the content is in place from the start, even though motion is
    // on.
    Aparece no(new QLabel("Hola"), false, &ventana);
    no.show();
    EXPECT_EQ(no.progreso(), 1.0);
    Aparece si(new QLabel("Hola"), true, &ventana);
    si.show();
    // Checked before the event loop runs again, while the entrance has barely begun.
    EXPECT_LT(si.progreso(), 1.0);
    EXPECT_TRUE(prueba_widgets::esperarQue([&] { return si.progreso() == 1.0; }));
    si.hide();
    si.show();
    EXPECT_EQ(si.progreso(), 1.0);  // not replayed
    Movimiento::forzarReducido(std::nullopt);
}

TEST(TextosComunes, StockYFechaDeCopia) {
    Producto p;
    p.unidad = Unidad::kilo();
    struct Caso {
        qint64 stock;
        const char* texto;
    };
    // Stock is held in thousandths of the unit, so 1500 is 1,5 kg and 1 is 0,001 kg. Zero and
    // negative amounts read alike as out of stock.
    const Caso casos[] = {{1500, "Stock: 1,5 kg"}, {0, "Sin stock"}, {-2000, "Sin stock"}, {1, "Stock: 0,001 kg"}};
    for (const auto& c : casos) {
        p.stockMilesimas = c.stock;
        EXPECT_EQ(comunes::textoStock(p), QString::fromUtf8(c.texto));
    }
    // 2025-01-05 13:07:30.999 UTC is 10:07 on Sunday 5 January in Santiago (summer time, UTC-3).
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1736082450999, QTimeZone::utc());
    // The seconds are cut off, not rounded: 10:07:30.999 still reads 10:07. The instant is given
    // in UTC and the text must convert it.
    EXPECT_EQ(comunes::fechaCopia(t), "Domingo 5 de enero de 2025, 10:07");
}

TEST_F(Pantalla, RelojChileProgramaElMinuto) {
    // 10:15:59.990 in Santiago → the redraw comes 60 ms later, at 10:16:00.050.
    const qint64 instante = QDateTime(QDate(2025, 1, 6), QTime(10, 15, 59, 990), HoraChile::zona()).toMSecsSinceEpoch();
    // The wait is what remains of the minute plus a margin of 50 ms: at second 59.990 that is 10 +
    // 50 = 60, and exactly on the minute it is 60000 + 50 = 60050.
    EXPECT_EQ(RelojChile::esperaHasta(instante), 60);
    EXPECT_EQ(RelojChile::esperaHasta(instante - 59990), 60050);
    // A signed remainder of -10 would give 60060. Taken as non-negative it is 59990, which leads
    // to 60 again.
    EXPECT_EQ(RelojChile::esperaHasta(-10), 60);  // the remainder is taken as non-negative
    // The fixed time has to be in place before the clock widget is built, since the widget reads
    // the time for its first text.
    prueba_widgets::RelojFijoGui reloj(instante);
    RelojChile r(false, &ventana);
    r.show();
    EXPECT_EQ(r.hora(), "10:15");
    EXPECT_EQ(r.fecha(), "Lunes 6 de enero de 2025");
    EXPECT_EQ(r.accessibleName(), "Hoy es Lunes 6 de enero de 2025, son las 10:15");
    EXPECT_EQ(r.proximoMs(), 60);
    r.hide();
    // A hidden clock has no redraw pending, and -1 stands for that.
    EXPECT_EQ(r.proximoMs(), -1);
}

TEST_F(Pantalla, EncabezadoBajaLasAccionesEnPantallaAngosta) {
    auto* a = new QPushButton("Exportar");
    Encabezado e("Ventas", "Historial de ventas confirmadas", {a}, &ventana);
    // heightForWidth can return a value that is not positive when a widget offers no such height,
    // so 100 is used as a fallback.
    e.resize(1100, e.heightForWidth(1100) > 0 ? e.heightForWidth(1100) : 100);
    e.show();
    QCoreApplication::processEvents();
    // The layout is placed by hand, here and for the narrow width, so the positions follow from
    // the chosen widths and not from the window.
    e.layout()->setGeometry(QRect(0, 0, 1100, e.layout()->heightForWidth(1100)));
    const int ancho = e.layout()->heightForWidth(1100);
    // Compares the vertical centres of the action and of the block that holds the title; one pixel
    // is allowed for integer division.
    EXPECT_NEAR(a->mapTo(&e, QPoint()).y() + a->height() / 2, e.titulo()->parentWidget()->geometry().center().y(), 1);
    EXPECT_GT(a->mapTo(&e, QPoint()).x(), 900);  // space between: the action sits at the right end
    const int angosto = e.layout()->heightForWidth(200);
    EXPECT_GT(angosto, ancho);
    e.layout()->setGeometry(QRect(0, 0, 200, angosto));
    // When narrow, the action must start below the bottom edge of the title, not merely lower than
    // its top.
    EXPECT_GT(a->mapTo(&e, QPoint()).y(), e.titulo()->mapTo(&e, QPoint()).y() + e.titulo()->height());
}

TEST_F(Pantalla, DialogoCreceConSuContenido) {
    auto* d = new Dialogo(&ventana, "Categorías", true, 460);
    auto* linea = new QLabel("Una línea", d->tarjeta());
    linea->setWordWrap(true);
    d->cuerpo()->addWidget(linea);
    d->open();
    QCoreApplication::processEvents();
    // Measured once the open dialog has settled, as the base for the growth caused by the label
    // added below.
    const int antes = d->tarjeta()->height();
    auto* error = new QLabel("Ya existe una categoría con ese nombre. Elige otro nombre para la categoría nueva.",
                             d->tarjeta());
    // A wrapped label gets its height from its width, so the card has to ask for its height again
    // when the content changes.
    error->setWordWrap(true);
    d->cuerpo()->addWidget(error);
    QCoreApplication::processEvents();
    EXPECT_GT(d->tarjeta()->height(), antes);
    // Growing must not push the lower edge of the card out of the window.
    EXPECT_LE(d->tarjeta()->geometry().bottom(), ventana.height());
    d->cerrar(0);
}

TEST(Cifras, DigitosDeIgualAncho) {
    // These tests do not use the window fixture, so they prepare the theme themselves before
    // asking for its font.
    prepararTema();
    // Inter's own digits differ in width ("1" is narrow); amounts must line up anyway.
    const QFont f = fuente(20, QFont::Bold);
    EXPECT_DOUBLE_EQ(cifras::ancho(f, "$1.111"), cifras::ancho(f, "$8.888"));
    EXPECT_DOUBLE_EQ(cifras::ancho(f, "10:11"), cifras::ancho(f, "20:48"));
    QImage a(200, 40, QImage::Format_ARGB32), b(200, 40, QImage::Format_ARGB32);
    for (auto [img, texto] : {std::pair{&a, "$1.111"}, std::pair{&b, "$8.888"}}) {
        img->fill(Qt::white);
        // The painter is destroyed at the end of each turn of the loop, which finishes its work on
        // the image before the pixels are read.
        QPainter p(img);
        p.setPen(Qt::black);
        cifras::dibujar(p, QRectF(0, 0, 200, 40), Qt::AlignRight | Qt::AlignVCenter, texto, f);
    }
    // Right-aligned, the "$" of both starts at the same column.
    auto primeraColumna = [](const QImage& img) {
        // Goes column by column from the left and returns the first one holding a dark pixel; a
        // blank image gives -1.
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 128)
                    return x;
        return -1;
    };
    EXPECT_NEAR(primeraColumna(a), primeraColumna(b), 1);
}

// Figures of equal width next to a unit made of emoji: each emoji is measured and drawn whole, and a text too
// long for its box is cut a whole character at a time, so no half of one is ever drawn as a replacement mark.
TEST(Cifras, UnTextoConEmojiSeMideYSeAcortaPorLetras) {
    prepararTema();
    const QFont f = fuente(16);
    // This character lies outside the basic plane, so a QString stores it as two QChar units.
    // Cutting the text at any unit could split it in half.
    const QString manzana = QString::fromUtf8("\U0001F34E");
    QString texto = QStringLiteral("0 ");
    for (int i = 0; i < 30; ++i)
        texto += manzana;
    EXPECT_DOUBLE_EQ(cifras::ancho(f, manzana), QFontMetricsF(f).horizontalAdvance(manzana));
    // The three small widths make the cut fall at different points of the row of emoji, while 5000
    // has room for the whole text.
    for (const double ancho : {50.0, 61.0, 90.0, 5000.0}) {
        const QStringList dibujados = prueba_texto::textosDe(QSize(6000, 40), [&](QPainter& p) {
            cifras::dibujar(p, QRectF(0, 0, ancho, 40), Qt::AlignRight | Qt::AlignVCenter, texto, f);
        });
        EXPECT_TRUE(prueba_texto::enteros(dibujados)) << ancho << ": " << dibujados.join("|").toStdString();
        const QString junto = dibujados.join(QString());
        EXPECT_TRUE(junto.startsWith(QStringLiteral("0 "))) << ancho;
        // The drawn text equals the original just for the wide box; in the narrow ones something
        // must have been cut.
        EXPECT_EQ(junto == texto, ancho == 5000.0) << ancho << ": " << junto.toStdString();
    }
}

// The rows where a field's icons leave ink, top and bottom, within the columns [desde, hasta).
std::pair<int, int> filasConTinta(QLineEdit* e, int desde, int hasta) {
    const QImage img = e->grab().toImage();
    int arriba = -1, abajo = -1;
    // Rows are read from top to bottom, so the first with ink fixes the top and each later one
    // moves the bottom down. With no ink at all both stay at -1, which callers test for before
    // using the rows.
    for (int y = 0; y < img.height(); ++y)
        for (int x = std::max(0, desde); x < std::min(hasta, img.width()); ++x)
            if (qGray(img.pixel(x, y)) < 200) {
                if (arriba < 0)
                    arriba = y;
                abajo = y;
            }
    return {arriba, abajo};
}

TEST_F(Pantalla, IconosDelCampoCentradosEnSuAlto) {
    for (const double escala : {1.0, 1.6}) {
        Escala::instancia().poner(escala);
        for (const int alto : {48, 64}) {
            auto* e = new QLineEdit(&ventana);
            iconos::alInicio(e, iconos::info, 20, Qt::black);
            auto* borrar = e->addAction(iconos::qicon(iconos::cerrar, px(20), Qt::black), QLineEdit::TrailingPosition);
            // A space makes the field non-empty without leaving ink that could be taken for part
            // of an icon.
            e->setText(QStringLiteral(" "));
            e->setFixedSize(px(300), px(alto));
            e->show();
            pruebas::asentar();
            ASSERT_TRUE(borrar->isVisible());
            // Rows count from 0, so the middle of a field 48 high is 23.5 and not 24.
            const double centro = (e->height() - 1) / 2.0;
            // The columns start a little inside the edge, so the field's border is not counted as
            // ink of the icon.
            const auto [arriba, abajo] = filasConTinta(e, px(4), px(34));
            ASSERT_GE(arriba, 0) << escala << " " << alto;
            EXPECT_NEAR((arriba + abajo) / 2.0, centro, 1.5) << escala << " " << alto;
            EXPECT_GE(abajo - arriba + 1, px(14)) << "the glyph follows the scale";
            // The clear button at the other end, inside the border.
            const auto [arribaB, abajoB] = filasConTinta(e, e->width() - px(40), e->width() - px(4));
            ASSERT_GE(arribaB, 0) << escala << " " << alto;
            EXPECT_NEAR((arribaB + abajoB) / 2.0, centro, 1.5) << escala << " " << alto;
            // Deleted before the next turn, so a field built for one size or scale does not stay
            // in the window during the next measurement.
            delete e;
        }
    }
    Escala::instancia().poner(1.0);
}

// A row too narrow for a large amount beside its label puts the amount under the label, whole, with or without
// a prefix ("=" before "Efectivo esperado" of the closing).
TEST(FilaValorEstrecha, ElMontoBajaEnteroConYSinPrefijo) {
    prueba_widgets::prepararTema();
    for (const std::optional<QString>& prefijo : {std::optional<QString>(), std::optional<QString>(QStringLiteral("="))}) {
        QWidget ventana;
        auto* capa = new QVBoxLayout(&ventana);
        auto* f = new FilaValor(QStringLiteral("Efectivo esperado"), QStringLiteral("$999.000.000.024.001"), true,
                                std::nullopt, prefijo);
        capa->addWidget(f);
        // The stretch takes the spare height of the window, so the row keeps the height it asks
        // for.
        capa->addStretch(1);
        // The window is 60 units wider than the amount needs: enough for the amount alone but not
        // for the label beside it, which forces the second line.
        ventana.resize(f->valor()->sizeHint().width() + px(60), 400);
        ventana.show();
        prueba_widgets::asentar();
        const std::string caso = prefijo ? "con prefijo" : "sin prefijo";
        // A width no smaller than the size hint means the amount is not cut; one pixel is allowed
        // for rounding.
        EXPECT_GE(f->valor()->width(), f->valor()->sizeHint().width() - 1) << caso;
        EXPECT_GT(f->valor()->y(), f->etiqueta()->y()) << caso;
    }
}

}  // namespace test_comunes
