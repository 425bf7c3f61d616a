/*
 * Feeds LectorCodigos key events whose timestamps are set by hand, so burst timing is checked
 * without waiting for real time. Characters build up in the reader, where parcial() shows them,
 * and an Enter either returns the finished code or nullopt. Most tests go through procesar() with
 * millisecond events; the threshold test calls tecla() and terminar() directly to reach single
 * microseconds.
 */
#include "apoyo_widgets.h"
#include "widgets/lector.h"

namespace test_lector {

using prueba_widgets::tecla;

namespace {
// Feeds the characters of texto starting at ms t0, one every paso ms, then Enter after enter ms.
std::optional<QString> rafaga(LectorCodigos& l, const QString& texto, ulong t0, ulong paso, ulong enter) {
    ulong t = t0;
    for (int i = 0; i < texto.size(); ++i) {
        if (i)
            t += paso;
        // Every character is sent as Key_A, so the expected codes can only come from the event's
        // text, not from its key code.
        auto e = tecla(Qt::Key_A, texto.mid(i, 1), t);
        EXPECT_EQ(l.procesar(*e), std::nullopt);
    }
    auto e = tecla(Qt::Key_Return, "\r", t + enter);
    return l.procesar(*e);
}
}  // namespace

TEST(LectorCodigos, RafagasPausasYEnter) {
    struct Caso {
        const char* nombre;
        QString texto;
        ulong paso, enter;
        std::optional<QString> codigo;
    };
    // Gaps of up to 50 ms keep a burst together. Five characters need Enter within 120 ms of the
    // last one, while eight are accepted even after 500 ms. Length counts after trimming: " 780 "
    // has five characters but leaves three, below the four that pass.
    const Caso casos[] = {
        {"3 rápidos", "780", 1, 1, std::nullopt},
        {"4 rápidos", "7801", 10, 20, "7801"},
        {"7 rápidos", "7801234", 10, 20, "7801234"},
        {"8 con Enter tardío", "78012345", 10, 500, "78012345"},
        {"5 con Enter a 100", "78012", 10, 100, "78012"},
        {"5 con Enter a 150", "78012", 10, 150, std::nullopt},
        {"5 con Enter a 120", "78012", 10, 120, "78012"},
        {"5 con Enter a 121", "78012", 10, 121, std::nullopt},
        {"8 a 49 ms", "78012345", 49, 10, "78012345"},
        {"8 a 50 ms", "78012345", 50, 10, "78012345"},
        {"8 a 51 ms: cada tecla empieza de nuevo", "78012345", 51, 10, std::nullopt},
        {"espacios en los bordes", "  780 12  ", 5, 10, "780 12"},
        {"3 más espacios", " 780 ", 5, 10, std::nullopt},
    };
    for (const auto& c : casos) {
        // A new reader for each case keeps leftover characters and times out of the next, since
        // every burst starts at 1000.
        LectorCodigos l;
        EXPECT_EQ(rafaga(l, c.texto, 1000, c.paso, c.enter), c.codigo) << c.nombre;
    }
}

TEST(LectorCodigos, PausaLargaDescartaLoAnterior) {
    LectorCodigos l;
    for (auto [t, ch] : {std::pair{1000ul, "a"}, {1010ul, "b"}, {1020ul, "c"}}) {
        auto e = tecla(Qt::Key_A, ch, t);
        l.procesar(*e);
    }
    EXPECT_EQ(l.parcial(), "abc");
    EXPECT_EQ(rafaga(l, "12345678", 1080, 10, 10), "12345678");  // 60 ms after "c"
}

TEST(LectorCodigos, TeclasSinTextoYDeControl) {
    LectorCodigos l;
    ulong t = 1000;
    for (int i = 0; i < 8; ++i) {
        auto e = tecla(Qt::Key_A, QString::number(i), t);
        l.procesar(*e);
        // Shift between characters: neither restarts the burst nor moves the clock.
        auto shift = tecla(Qt::Key_Shift, QString(), t + 30);
        l.procesar(*shift);
        t += 45;
    }
    EXPECT_EQ(l.parcial(), "01234567");
    // A control character moves the clock but adds nothing.
    auto tab = tecla(Qt::Key_Tab, "\t", t);
    l.procesar(*tab);
    EXPECT_EQ(l.parcial(), "01234567");
    // The loop leaves t at 1360, so the tab comes 45 ms after the "7" and Enter at 1860. Eight
    // characters make that late Enter valid, and the keypad key ends a burst as Return does.
    auto enter = tecla(Qt::Key_Enter, "\r", t + 500, Qt::KeypadModifier);
    EXPECT_EQ(l.procesar(*enter), "01234567");
}

TEST(LectorCodigos, DosEnterSeguidos) {
    LectorCodigos l;
    EXPECT_EQ(rafaga(l, "12345678", 1000, 5, 5), "12345678");
    auto otro = tecla(Qt::Key_Return, "\r", 1100);
    EXPECT_EQ(l.procesar(*otro), std::nullopt);
    EXPECT_EQ(l.terminar(std::chrono::microseconds(0)), std::nullopt);  // nothing fed at all
}

TEST(LectorCodigos, UmbralesEnMicrosegundos) {
    using std::chrono::microseconds;
    LectorCodigos l;
    l.tecla("1", microseconds(0));
    l.tecla("2", microseconds(50'000));
    l.tecla("3", microseconds(100'001));  // 50.001 ms: a new burst
    EXPECT_EQ(l.parcial(), "3");
    // These land at 101,001, 102,001 and 103,001 µs, so the Enter below falls exactly 120,000 µs
    // after the "6", still in time for a four-character code.
    for (auto [i, ch] : {std::pair{1, "4"}, {2, "5"}, {3, "6"}})
        l.tecla(ch, microseconds(100'001 + i * 1000));
    EXPECT_EQ(l.terminar(microseconds(103'001 + 120'000)), "3456");
}

TEST(LectorCodigos, MaximaCantidad) { EXPECT_EQ(lector::maximaCantidad(), 99'999'000); }

}  // namespace test_lector
